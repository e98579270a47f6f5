// The XML text writer's layout and escaping, the parser report's text and the failure
// store of the adapters.

#include "kvr/base/Messages.h"
#include "kvr/xml/ExceptionHandler.h"
#include "kvr/xml/Messages.h"
#include "kvr/xml/ParseInfo.h"
#include "kvr/xml/XmlWriter.h"
#include "support/Raises.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

namespace kvr::xml::test {
namespace {

// A text in UTF-16 and the exact escape expected for it. Both are strings with a length of their
// own, so a case may hold NUL or half of a surrogate pair.
struct EscapeCase {
    const char* name;
    std::u16string text;
    std::u16string escaped;
};

TEST(XmlWriter, EscapesMarkupControlsAndEverythingAboveZAsReferences)
{
    // Code units above 'z' become decimal references, so '{' gives &#123; while 'z' stays as it
    // is. The escape works on units, not characters: U+1F600 is the pair D83D DE00 and gives
    // &#55357;&#56832;. The NUL case passes its length of 3, because the literal alone would end
    // at the NUL.
    const EscapeCase cases[] = {
        {"markup", u"a<b>&\"'", u"a&lt;b&gt;&amp;&quot;&apos;"},
        {"tab and line break", u"a\tb\r\n", u"a&#9;b&#13;&#10;"},
        {"braces and tilde", u"{|}~z", u"&#123;&#124;&#125;&#126;z"},
        {"latin and greek", u"\u00E9\u03A9", u"&#233;&#937;"},
        {"NUL keeps the rest", std::u16string(u"a\0b", 3), u"a&#0;b"},
        {"surrogate pair, one reference per unit", u"\U0001F600", u"&#55357;&#56832;"},
        {"U+0001, U+FFFE and U+FFFF", u"\x01\uFFFE\uFFFF", u"&#1;&#65534;&#65535;"},
        {"lone high surrogate", std::u16string(1, char16_t(0xD83D)) + u"x", u"&#55357;x"},
        {"lone low surrogate", std::u16string(1, char16_t(0xDE00)), u"&#56832;"},
        {"reversed pair", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, u"&#56832;&#55357;"},
        {"empty", u"", u""},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // appendEscaped adds to what the string already holds, so each case needs an empty one.
        std::u16string out;
        XmlWriter::appendEscaped(out, c.text);
        EXPECT_EQ(utf8(out), utf8(c.escaped));
    }
}

// The text that the writer calls produce, without the mark.
template <class Calls>
std::u16string written(Calls calls)
{
    SmartPointer<base::MemoryStream> stream(new base::MemoryStream(256));
    {
        XmlWriter writer{base::StreamPointer(stream.get())};
        calls(writer);
        // Hands the buffered text on to the stream. It has to run before the bytes are read below,
        // or the end of the document could be missing.
        writer.flushBuffer();
    }
    const std::string bytes = bytesOf(*stream);
    std::u16string text;
    // Two bytes make one code unit, the low one first: 3C 00 gives '<'. The casts to unsigned char
    // keep a byte such as E9 from being sign-extended, which would fill the upper half of the unit
    // with ones.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
}

// Each level indents by one space. A start tag stays open for attributes until content or the end
// of the element follows, so an element without content closes as "/>". An element with text keeps
// its end tag on the same line, whereas one with child elements puts it on a line of its own.
TEST(XmlWriter, LaysOutElementsByDepth)
{
    const std::u16string text = written([](XmlWriter& w) {
        w.writeHeader(false, u"data");
        // Comment text is written as given: the '<' is not escaped here, unlike in the attribute
        // value further down.
        w.writeComment(u"a < b");
        w.startElement(u"data");
        w.writeAttribute(u"sep", u"<&\".");
        w.writeAttribute(u"n", std::int16_t(-2));
        w.writeAttribute(u"f", true);
        w.startElement(u"empty");
        w.endElement(u"empty");
        w.startElement(u"text");
        // An empty text counts as no content, so this element comes out as <text/>, just like the
        // one that never had a text.
        w.writeText(u"");
        w.endElement(u"text");
        w.startElement(u"outer");
        w.startElement(u"inner");
        w.writeText(std::uint32_t(42));
        w.endElement(u"inner");
        w.endElement(u"outer");
        w.endElement(u"data");
    });
    EXPECT_EQ(utf8(text), utf8(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
                               u"<!DOCTYPE data>\r\n"
                               u"<!-- a < b -->\r\n"
                               u"<data sep=\"&lt;&amp;&quot;.\" n=\"-2\" f=\"true\">\r\n"
                               u" <empty/>\r\n"
                               u" <text/>\r\n"
                               u" <outer>\r\n"
                               u"  <inner>42</inner>\r\n"
                               u" </outer>\r\n"
                               u"</data>"));
}

// Gives the expected form of a text and also its label in the trace. The escaped form has nothing
// above 'z', so even half a surrogate pair can be shown.
std::u16string escaped(std::u16string_view text)
{
    std::u16string out;
    XmlWriter::appendEscaped(out, text);
    return out;
}

// The escape would end a text at a NUL and lose the rest: such a text is refused, in a
// text and in an attribute value alike, and nothing of it reaches the document. Every
// other code unit is written, those that XML 1.0 does not allow as their references.
TEST(XmlWriter, RefusesOnlyATextHoldingNul)
{
    // NUL in the middle, alone, and after a surrogate pair. The lengths are given explicitly, as a
    // plain literal would stop at the NUL.
    const std::u16string refused[] = {std::u16string(u"a\0b", 3), std::u16string(1, u'\0'),
                                      u"\U0001F600" + std::u16string(1, u'\0')};
    for (const std::u16string& text : refused) {
        SCOPED_TRACE(utf8(escaped(text)));
        const auto raised = testsupport::raisedBy([&] {
            written([&](XmlWriter& w) {
                w.startElement(u"a");
                w.writeText(text);
            });
        });
        // Stops the test when nothing was raised, since the next line reads the exception. The
        // chain must hold exactly this one message, with no cause beneath it.
        ASSERT_TRUE(raised);
        EXPECT_EQ(messageChain(*raised), std::vector<int>{cat::MSG_CharacterNotWritable.id});
        const auto inAttribute = testsupport::raisedBy([&] {
            written([&](XmlWriter& w) {
                w.startElement(u"a");
                w.writeAttribute(u"b", text);
            });
        });
        ASSERT_TRUE(inAttribute);
        EXPECT_EQ(messageChain(*inAttribute), std::vector<int>{cat::MSG_CharacterNotWritable.id});
    }
    // The first text touches the borders of the ranges: the units just below and above the
    // surrogates, then the first and last characters that need a pair. The others are control
    // characters, noncharacters and surrogates without a proper partner.
    const std::u16string kept[] = {
        u"\t\r\n \uD7FF\uE000\uFFFD\U00010000\U0010FFFF",
        u"a\x01",
        u"\x1F",
        std::u16string(1, char16_t(0xFFFE)),
        std::u16string(1, char16_t(0xFFFF)),
        std::u16string(1, char16_t(0xD83D)) + u"x",
        u"x" + std::u16string(1, char16_t(0xD83D)),
        std::u16string(1, char16_t(0xDE00)),
        std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
    };
    for (const std::u16string& text : kept) {
        SCOPED_TRACE(utf8(escaped(text)));
        // The same text goes through the attribute and the element content in one document, so the
        // two paths must escape it alike.
        EXPECT_EQ(utf8(written([&](XmlWriter& w) {
                      w.startElement(u"a");
                      w.writeAttribute(u"b", text);
                      w.writeText(text);
                      w.endElement(u"a");
                  })),
                  utf8(u"<a b=\"" + escaped(text) + u"\">" + escaped(text) + u"</a>"));
    }
}

TEST(XmlWriter, WritesTheMarkOnlyWithThePreamble)
{
    SmartPointer<base::MemoryStream> stream(new base::MemoryStream(256));
    XmlWriter writer{base::StreamPointer(stream.get())};
    writer.writeHeader(true);
    writer.flushBuffer();
    // The mark FF FE comes first, then '<' with its low byte first. The length of 4 is needed
    // because the last expected byte is zero.
    EXPECT_EQ(bytesOf(*stream).substr(0, 4), std::string("\xFF\xFE<\0", 4));
}

TEST(ParseInfo, ListsTheKnownFieldsLineByLine)
{
    EXPECT_EQ(utf8(ParseInfo(u"tag mismatch", 7, 3, u"pub", u"sys").toWString()),
              "Message ... = tag mismatch\nLine ..... = 3\nColumn ... = 7\nPublic ID ... = pub\nSystem ID ... = sys\n");
    EXPECT_EQ(utf8(ParseInfo(u"", 0, -1, u"", u"").toWString()), "Column ... = 0\n");
    EXPECT_EQ(utf8(ParseInfo().toWString()), "There is no information available.\n");
}

// Builds exceptions that differ only in their message, so the chains below can be told apart by
// message number alone.
Exception failure(const MessageEntry& message)
{
    return Exception(LogTextBase(&message), KVR_SITE(cat::FNC_parse, cat::CLS_XmlReader));
}

TEST(ExceptionHandler, KeepsTheLatestFailureOutermostAndTheEarlierOnesAsCauses)
{
    ExceptionHandler store;
    EXPECT_FALSE(store.hasException());
    store.storeException(failure(cat::MSG_InvalidDataTag));
    store.storeException(failure(cat::MSG_InvalidArrayTag));
    // A failure with a cause of its own keeps it ahead of the earlier failures.
    store.storeException(Exception(failure(cat::MSG_AttributeNotFound), LogTextBase(&cat::MSG_InvalidValueTag),
                                   KVR_SITE(cat::FNC_parse, cat::CLS_XmlReader)));
    ASSERT_TRUE(store.hasException());
    // Read from the outside in: 15 was stored last and brought its own cause 2 along. The earlier
    // failures 11 and 10 follow behind that cause, the first one stored being innermost.
    EXPECT_EQ(messageChain(*store.getException()), (std::vector<int>{15, 2, 11, 10}));
    EXPECT_TRUE(store.getException()->getCause()->isOfType(Exception::uid));
    store.clearException();
    EXPECT_FALSE(store.hasException());
}

} // namespace
} // namespace kvr::xml::test
