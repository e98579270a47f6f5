// The XML reader over the Qt parser: handler failures passed on, parser errors, the
// attribute list, encodings, and input sources.

#include "kvr/os/FileSystem.h"
#include "kvr/xml/DefaultHandler.h"
#include "kvr/xml/Messages.h"
#include "kvr/xml/qt/XmlReader.h"
#include "support/XmlTestSupport.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace kvr::xml::test {
namespace {

// The exception carries the message entry alone, with no cause, so a test recognises it by the
// entry's id as the single item of its message chain.
Exception failure(const MessageEntry& message)
{
    return Exception(LogTextBase(&message), KVR_SITE(cat::FNC_parse, cat::CLS_XmlReader));
}

// Records the elements and texts; fails where it is told to.
class RecordingHandler : public DefaultHandler {
public:
    // Attributes are left out of the text, and an empty element such as <b/> is expected to show
    // up as both tags, <b></b>.
    void startElement(const std::u16string&, const std::u16string&, const std::u16string& qName,
                      const AttributesBase& attributes) override
    {
        events += u"<" + qName + u">";
        // Called after the tag is recorded, so an element whose callback throws still appears in
        // the events.
        if (onStart)
            onStart(qName, attributes);
    }
    void endElement(const std::u16string&, const std::u16string&, const std::u16string& qName) override
    {
        events += u"</" + qName + u">";
    }
    void characters(const std::u16string& text) override { events += text; }
    void fatalError(const ParseInfo& info) override
    {
        // Throws a different message than the tests' onStart callbacks do, so that the message
        // chain tells which of the two failures came through.
        if (failOnFatalError)
            throw failure(cat::MSG_InvalidValueTag);
        // The base class's answer stays in force otherwise; with a plain DefaultHandler the syntax
        // error test below sees it end in MSG_FatalParseError.
        DefaultHandler::fatalError(info);
    }

    std::u16string events;
    std::function<void(const std::u16string&, const AttributesBase&)> onStart;
    bool failOnFatalError = false;
};

// Parses with the handler registered in every role; the failure's message chain, empty
// when the parse succeeds.
std::vector<int> parseWith(RecordingHandler& handler, const std::string& bytes)
{
    // The reader is made anew for each call, so only the handler carries state from one parse to
    // the next.
    XmlReader reader;
    reader.setContentHandler(&handler);
    reader.setDtdHandler(&handler);
    reader.setEntityResolver(&handler);
    reader.setErrorHandler(&handler);
    const auto raised = testsupport::raisedBy([&] { reader.parse(streamOf(bytes)); });
    // An empty vector stands for success, which lets the tests compare both outcomes with one
    // EXPECT_EQ.
    return raised ? messageChain(*raised) : std::vector<int>{};
}

TEST(XmlReader, PassesOnTheHandlersFailureAheadOfTheParsersReport)
{
    RecordingHandler handler;
    // Arms a second failure, which would show in the chain if the parser's own report, made after
    // the callback fails, replaced or wrapped the first one.
    handler.failOnFatalError = true;
    handler.onStart = [](const std::u16string& name, const AttributesBase&) {
        if (name == u"b")
            throw failure(cat::MSG_InvalidDataTag);
    };
    // One id means that a single failure arrives, without a cause. The events end at <b>: neither
    // its end tag nor <c> is delivered once the callback has thrown.
    EXPECT_EQ(parseWith(handler, "<a><b/><c/></a>"), (std::vector<int>{10}));
    EXPECT_EQ(utf8(handler.events), "<a><b>");

    // A second parse with the same handler does not see the first one's failure.
    handler.onStart = nullptr;
    // The events add up over parses, so they are emptied here. failOnFatalError stays set, which
    // does no harm because this document is well formed.
    handler.events.clear();
    EXPECT_EQ(parseWith(handler, "<a>x</a>"), std::vector<int>{});
    EXPECT_EQ(utf8(handler.events), "<a>x</a>");
}

TEST(XmlReader, ReportsASyntaxErrorWithItsPlace)
{
    XmlReader reader;
    DefaultHandler handler;
    reader.setContentHandler(&handler);
    reader.setErrorHandler(&handler);
    const auto e = testsupport::raisedBy([&] { reader.parse(streamOf("<a>\n<b></a>")); });
    EXPECT_TRUE(e) << "nothing raised";
    // EXPECT_TRUE lets the test go on after a miss, so the exception is looked at only when there
    // is one.
    if (e) {
        EXPECT_EQ(e->getMessageEntry(), &cat::MSG_FatalParseError);
        const std::string reason = utf8(e->getReason());
        EXPECT_NE(reason.find("Message ... = "), std::string::npos) << reason;
        EXPECT_NE(reason.find("Line ..... = 2"), std::string::npos) << reason;
        // Only the label is checked, not the number: which column a mismatched tag is reported at
        // is the parser's choice.
        EXPECT_NE(reason.find("Column ... = "), std::string::npos) << reason;
    }
}

TEST(XmlReader, FailsAParseThatStopsWithoutAnyReport)
{
    // No error handler: the parser's report reaches nobody.
    XmlReader reader;
    DefaultHandler handler;
    reader.setContentHandler(&handler);
    // The root is never closed, so the parse cannot succeed. With only a content handler set, the
    // reader itself has to turn the parser's stop into a failure instead of returning as if all
    // were read.
    EXPECT_TRUE(testsupport::raises([&] { reader.parse(streamOf("<a>")); }, cat::MSG_FatalParseError));
}

// Delivers its bytes, then fails, as an archive entry does that inflates beyond its
// bound or whose check sum is wrong.
class FailingAtEnd : public base::MemoryStream {
public:
    explicit FailingAtEnd(const std::string& bytes) : MemoryStream(4096)
    {
        MemoryStream::write(static_cast<const void*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
        // Writing moves the position to the end; without going back to 0 the first read would find
        // nothing and fail at once.
        MemoryStream::setPosition(0);
    }
    std::uint32_t read(void* buffer, std::uint32_t count) override
    {
        const std::uint32_t got = MemoryStream::read(buffer, count);
        // Throws only when nothing is left, so every byte is handed out first and the failure
        // takes the place of the usual end of input.
        if (got == 0)
            throw failure(cat::MSG_InvalidDataTag);
        return got;
    }
};

// The parser takes input that stopped for a failure as the document's end; when the
// root was complete by then, the parse still fails with that failure.
TEST(XmlReader, FailsWhenTheInputFailsAfterTheRoot)
{
    // Each case breaks off after </a>, one in the stream and one in the text, and names the single
    // message expected.
    const struct {
        const char* name;
        base::StreamPointer stream;
        int message;
    } cases[] = {
        // Long enough for the reader to start parsing before it reads on.
        {"the stream fails after the root", base::StreamPointer(new FailingAtEnd("<a>x</a>" + std::string(2000, '\n'))),
         cat::MSG_InvalidDataTag.id},
        {"a character XML does not allow after the root", streamOf("<a>x</a>\n\x01"), cat::MSG_ForbiddenCharacterAt.id},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh handler and reader per case keep the events and any failure of one case out of
        // the next.
        RecordingHandler handler;
        XmlReader reader;
        reader.setContentHandler(&handler);
        reader.setErrorHandler(&handler);
        const auto raised = testsupport::raisedBy([&] { reader.parse(c.stream); });
        EXPECT_EQ(raised ? messageChain(*raised) : std::vector<int>{}, std::vector<int>{c.message});
        // The root's events are complete although the parse fails, and the line breaks after the
        // root are not reported as characters.
        EXPECT_EQ(utf8(handler.events), "<a>x</a>");
    }
}

TEST(XmlReader, AnswersAttributesByIndexAndName)
{
    RecordingHandler handler;
    std::vector<std::string> seen;
    // The checks run inside the callback, while the parser is presenting the element, and leave
    // their results as text in one list that is compared afterwards.
    handler.onStart = [&](const std::u16string&, const AttributesBase& attributes) {
        seen.push_back(std::to_string(attributes.getLength()));
        // Index 1 is the second attribute, f, because indexes start at 0; its value arrives with
        // &lt; already resolved to <.
        seen.push_back(utf8(attributes.getQName(1)) + "=" + utf8(attributes.getValue(1)));
        // The brackets make an empty value visible. An attribute that is present but empty answers
        // with empty text, while a missing one raises a failure below.
        seen.push_back("[" + utf8(attributes.getValue(u"e")) + "]");
        // Asking for the index of an unknown name is no failure: it answers -1.
        seen.push_back(std::to_string(attributes.getIndex(u"missing")));
        seen.push_back(utf8(attributes.getType(0)));
        // Two lookups by an unknown name, then two by an index outside 0 to 1: 2 is one past the
        // last attribute and -1 lies before the first. The names give message 2 and the indexes
        // message 1, hence the list's ending 2, 2, 1, 1.
        for (const auto& access : std::vector<std::function<void()>>{
                 [&] { attributes.getValue(u"missing"); }, [&] { attributes.getType(u"missing"); },
                 [&] { attributes.getValue(2); }, [&] { attributes.getQName(-1); }}) {
            const auto raised = testsupport::raisedBy(access);
            seen.push_back(raised ? std::to_string(raised->getMessageEntry()->id) : "no failure");
        }
    };
    // The failures of the lookups are caught within the callback, so the parse itself ends without
    // one.
    EXPECT_EQ(parseWith(handler, "<a e=\"\" f=\"x &lt; y\"/>"), std::vector<int>{});
    EXPECT_EQ(seen, (std::vector<std::string>{"2", "f=x < y", "[]", "-1", "CDATA", "2", "2", "1", "1"}));
}

struct EncodingCase {
    const char* name;
    // A std::string, as the bytes may hold zeros; the UTF-32 rows give the length 8 because a
    // plain literal would end at its first zero.
    std::string bytes;
    // Compared with the handler's events, so it includes the tags.
    std::u16string text; // the element's text when read
    int message;         // the failure's message, 0 when read
};

TEST(XmlReader, ReadsTheEncodingsADocumentCanHave)
{
    // The three characters take two, three and four bytes in UTF-8, and the last needs a surrogate
    // pair in UTF-16.
    const std::u16string sample = u"<a>\u00E9\u20AC\U0001F600</a>";
    const std::u16string read = u"<a>\u00E9\u20AC\U0001F600</a>";
    // The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so it has to be told
    // apart by its two zeros. Among the bad UTF-8 rows, C3 lacks its continuation byte, C0 AF
    // spells the one-byte character / in two bytes, ED A0 80 would be the surrogate U+D800, and E2
    // 82 is a three-byte character without its last byte.
    const EncodingCase cases[] = {
        {"UTF-16LE with mark", utf16Bytes(sample), read, 0},
        {"UTF-16BE with mark", utf16Bytes(sample, true, true), read, 0},
        {"UTF-16LE without mark", utf16Bytes(u"<?xml version=\"1.0\"?>" + sample, false), read, 0},
        {"UTF-16BE without mark", utf16Bytes(u"<?xml version=\"1.0\"?>" + sample, false, true), read, 0},
        {"UTF-8 with mark", "\xEF\xBB\xBF<a>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</a>", read, 0},
        {"UTF-8 without mark", "<a>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</a>", read, 0},
        {"UTF-8 declared", "<?xml version=\"1.0\" encoding='utf-8'?><a>\xC3\xA9</a>", u"<a>\u00E9</a>", 0},
        {"ISO-8859-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", u"<a>\u00E9</a>", 0},
        {"US-ASCII declared", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>e</a>", u"<a>e</a>", 0},
        {"US-ASCII with a high byte", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>\xE9</a>", u"", 1005},
        {"UTF-32LE mark", std::string("\xFF\xFE\0\0<\0\0\0", 8), u"", 1002},
        {"UTF-32BE mark", std::string("\0\0\xFE\xFF\0\0\0<", 8), u"", 1002},
        {"invalid UTF-8", "<a>\xC3(</a>", u"", 1003},
        {"overlong UTF-8", "<a>\xC0\xAF</a>", u"", 1003},
        {"encoded surrogate", "<a>\xED\xA0\x80</a>", u"", 1003},
        {"UTF-8 cut at the end", "<a>x</a>\xE2\x82", u"", 1003},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a/>", u"", 1004},
        {"UTF-16 declared in 8-bit text", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", u"", 1004},
        {"8-bit text without mark read as UTF-8", "<a>\xE9</a>", u"", 1003},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHandler handler;
        const std::vector<int> chain = parseWith(handler, c.bytes);
        if (c.message == 0) {
            EXPECT_EQ(chain, std::vector<int>{});
            EXPECT_EQ(utf8(handler.events), utf8(c.text));
        } else {
            // The events are not compared here, since a failing document may have delivered some
            // before the bad bytes were reached.
            EXPECT_EQ(chain, std::vector<int>{c.message});
        }
    }
}

TEST(XmlReader, NamesTheByteOffsetOfAnEncodingFailure)
{
    XmlReader reader;
    RecordingHandler handler;
    reader.setContentHandler(&handler);
    reader.setErrorHandler(&handler);
    // The three bytes of <a> take offsets 0 to 2 and the x characters 3 to 100002, so FF, which
    // UTF-8 never uses, stands at 100003. The long text makes sure that the offset counts from the
    // document's start.
    std::string bytes = "<a>" + std::string(100000, 'x') + "\xFF</a>";
    const auto e = testsupport::raisedBy([&] { reader.parse(streamOf(bytes)); });
    EXPECT_TRUE(e) << "nothing raised";
    if (e) {
        EXPECT_EQ(e->getMessageEntry(), &cat::MSG_InvalidUtf8);
        EXPECT_NE(utf8(e->getReason()).find("100003"), std::string::npos) << utf8(e->getReason());
    }
}

TEST(XmlReader, ReadsTheFileASystemIdNames)
{
    const std::string prefix = std::getenv("WINEPREFIX") ? std::getenv("WINEPREFIX") : "";
    // Stops the test before it would create drive_c at the root of the file system.
    ASSERT_FALSE(prefix.empty());
    std::filesystem::create_directories(prefix + "/drive_c");
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the reader opens the file.
    std::ofstream(prefix + "/drive_c/reader.xml") << "<a>file</a>";

    RecordingHandler handler;
    XmlReader reader;
    reader.setContentHandler(&handler);
    reader.setErrorHandler(&handler);
    // The drive C: is the prefix's drive_c folder, so this names the file just written.
    reader.parse(std::u16string(u"C:\\reader.xml"));
    EXPECT_EQ(utf8(handler.events), "<a>file</a>");

    const auto e = testsupport::raisedBy([&] { reader.parse(std::u16string(u"C:\\missing.xml")); });
    EXPECT_TRUE(e) << "nothing raised";
    if (e) {
        EXPECT_EQ(e->getMessageEntry(), &cat::MSG_NoInputData);
        // The failure to open the file is kept as the cause beneath the general message.
        EXPECT_NE(e->getCause(), nullptr);
    }
    // A source with neither stream nor system id gives the same message as a file that cannot be
    // found.
    EXPECT_TRUE(testsupport::raises([&] { reader.parse(InputSource()); }, cat::MSG_NoInputData));
}

} // namespace
} // namespace kvr::xml::test
