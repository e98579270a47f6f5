// Documents made to exhaust memory or stack, or to reach outside the document: each
// must end in a clear kvr::Exception. Every case runs in a child process with a bound
// on its address space (not under the address or thread sanitizer, whose shadow memory
// is mapped already and counts against any such bound), so that a reader that expands
// or copies without bound fails the test instead of the machine.

#include "kvr/xml/DefaultHandler.h"
#include "kvr/xml/Messages.h"
#include "kvr/xml/qt/ArrayReader.h"
#include "kvr/xml/qt/XmlReader.h"
#include "support/XmlTestSupport.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace kvr::xml::test {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool boundAddressSpace = false;
#else
constexpr bool boundAddressSpace = true;
#endif

// The message id of the kvr::Exception that `run` raises in a child process; 0 when it
// returns, -1 for any other exception, -2 when the child dies.
int childFailure(const std::function<void()>& run)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -3;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (boundAddressSpace) {
            const rlimit limit{1536ull << 20, 1536ull << 20};
            setrlimit(RLIMIT_AS, &limit);
        }
        int id = 0;
        try {
            run();
        } catch (const Exception& e) {
            id = e.getMessageEntry() ? e.getMessageEntry()->id : -1;
        } catch (...) {
            id = -1;
        }
        (void)!write(channel[1], &id, sizeof id);
        _exit(0);
    }
    close(channel[1]);
    int id = -2;
    if (::read(channel[0], &id, sizeof id) != sizeof id)
        id = -2;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return id;
}

void readArray(const std::string& bytes) { ArrayReader::readArray(streamOf(bytes), false, {}, {}, {}); }

void readGeneric(const std::string& bytes)
{
    DefaultHandler handler;
    XmlReader reader;
    reader.setContentHandler(&handler);
    reader.setDtdHandler(&handler);
    reader.setEntityResolver(&handler);
    reader.setErrorHandler(&handler);
    reader.parse(streamOf(bytes));
}

std::string laughs()
{
    std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE data [\n<!ENTITY l0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i)
        doc += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
            std::string s;
            for (int k = 0; k < 10; ++k)
                s += "&l" + std::to_string(i - 1) + ";";
            return s;
        }() + "\">\n";
    return doc + "]>\n<data>&l9;</data>";
}

// Two levels: an entity of 4,000 characters referred to 1,000 times by a second one,
// itself referred to 300 times: a few kilobytes expanding to 1.2 G characters.
std::string quadraticBomb()
{
    const std::string refs = [] {
        std::string s;
        for (int i = 0; i < 1000; ++i)
            s += "&a;";
        return s;
    }();
    std::string doc = "<!DOCTYPE data [<!ENTITY a \"" + std::string(4000, 'x') + "\"><!ENTITY b \"" + refs + "\">]><data>";
    for (int i = 0; i < 300; ++i)
        doc += "&b;";
    return doc + "</data>";
}

std::string nested(std::size_t depth)
{
    std::string doc;
    doc.reserve(depth * 7 + 16);
    for (std::size_t i = 0; i < depth; ++i)
        doc += "<a>";
    for (std::size_t i = 0; i < depth; ++i)
        doc += "</a>";
    return doc;
}

// `count` pieces of 1,023 characters, each followed by `separator`: over the limit of
// one text or tag in all, under it between two separators.
std::string split(const std::string& separator, std::size_t count = 4200)
{
    std::string text;
    text.reserve(count * (1023 + separator.size()));
    for (std::size_t i = 0; i < count; ++i)
        text += std::string(1023, 'x') + separator;
    return text;
}

const std::string dataTag = "<data ver=\"0.81.0\" root=\"1\">";

struct Hostile {
    const char* name;
    std::function<void()> run;
    int message;
};

TEST(HostileDocument, EndsInAClearFailure)
{
    const int noDoctype = cat::MSG_DocumentTypeNotAllowed.id;
    const Hostile cases[] = {
        {"billion laughs", [] { readArray(laughs()); }, noDoctype},
        {"two-level entity expansion", [] { readArray(quadraticBomb()); }, noDoctype},
        {"external entity naming a file",
         [] {
             readArray("<!DOCTYPE data [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><data ver=\"0.81.0\" root=\"1\">&e;</data>");
         },
         noDoctype},
        {"document type without subset", [] { readGeneric("<!DOCTYPE a SYSTEM \"a.dtd\"><a/>"); }, noDoctype},
        {"million nested array elements", [] { readArray(nested(1000000)); }, cat::MSG_TagOutOfPlace.id},
        {"million nested elements, any handler", [] { readGeneric(nested(1000000)); }, cat::MSG_NestingTooDeep.id},
        {"100 MB attribute", [] { readArray("<data ver=\"" + std::string(100u << 20, '1') + "\" root=\"1\"></data>"); },
         cat::MSG_TokenTooLong.id},
        {"100 MB text", [] { readGeneric("<a>" + std::string(100u << 20, 'x') + "</a>"); }, cat::MSG_TokenTooLong.id},
        // A ">" ends no text, attribute value, comment or processing instruction: the
        // parser gathers each whole, so each is bounded whole.
        {"text split by '>'", [] { readGeneric("<a>" + split(">") + "</a>"); }, cat::MSG_TokenTooLong.id},
        {"attribute split by '>'", [] { readGeneric("<a b=\"" + split(">") + "\"/>"); }, cat::MSG_TokenTooLong.id},
        {"attribute split by '>' in apostrophes", [] { readGeneric("<a b='\"" + split(">") + "'/>"); },
         cat::MSG_TokenTooLong.id},
        {"comment split by '>'", [] { readGeneric("<a><!--" + split(">") + "--></a>"); }, cat::MSG_TokenTooLong.id},
        {"comment split by '->'", [] { readGeneric("<a><!--" + split("->") + "--></a>"); }, cat::MSG_TokenTooLong.id},
        {"instruction split by '>'", [] { readGeneric("<a><?pi " + split(">") + "?></a>"); }, cat::MSG_TokenTooLong.id},
        {"CDATA split by ']>' and '<'", [] { readGeneric("<a><![CDATA[" + split("]><") + "]]></a>"); },
         cat::MSG_TokenTooLong.id},
        // The pieces of one text between comments, instructions, CDATA sections and
        // references are gathered into one value: bounded where they are gathered.
        {"text split by comments", [] { readArray(dataTag + split("<!---->") + "</data>"); }, cat::MSG_TextTooLong.id},
        {"text split by instructions", [] { readArray(dataTag + split("<?pi?>") + "</data>"); },
         cat::MSG_TextTooLong.id},
        {"text split by CDATA", [] { readArray(dataTag + split("<![CDATA[y]]>") + "</data>"); },
         cat::MSG_TextTooLong.id},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(childFailure(c.run), c.message);
    }
}

std::u16string unit(char16_t c) { return std::u16string(1, c); }

// The stored texts of the format hold any code unit but NUL, written as a reference
// each: a reference to a control, a surrogate alone or U+FFFE/U+FFFF is read. The
// document itself may not hold such characters, whatever its encoding (its writer
// never puts them there), nor a reference to NUL or beyond U+10FFFF, which stands for
// no code unit; "&#" in a comment or a CDATA section is no reference.
TEST(HostileDocument, RefusesCharactersXmlDoesNotAllow)
{
    struct Case {
        const char* name;
        std::string bytes;
        int message; // 0: read
    };
    const int reference = cat::MSG_ReferenceToNoCharacter.id;
    const int input = cat::MSG_ForbiddenCharacterAt.id;
    const Case cases[] = {
        {"reference to NUL", "<a>a&#0;b</a>", reference},
        {"reference to NUL in hexadecimal", "<a>&#x0000;</a>", reference},
        {"reference to NUL in an attribute", "<a b=\"&#0;\"/>", reference},
        {"reference beyond U+10FFFF", "<a>&#1114112;</a>", reference},
        {"hexadecimal reference beyond U+10FFFF", "<a b='&#x110000;'/>", reference},
        {"reference far beyond U+10FFFF", "<a>&#" + std::string(40, '9') + ";</a>", reference},
        {"UTF-16 high surrogate before a letter", utf16Bytes(u"<a>" + unit(0xD83D) + u"x</a>"), input},
        {"UTF-16 lone low surrogate", utf16Bytes(u"<a>" + unit(0xDE00) + u"</a>"), input},
        {"UTF-16 high surrogate at the end", utf16Bytes(u"<a>x" + unit(0xD83D)), input},
        {"UTF-16 U+FFFF", utf16Bytes(u"<a>" + unit(0xFFFF) + u"</a>"), input},
        {"UTF-16 U+FFFE in a name", utf16Bytes(u"<a" + unit(0xFFFE) + u"/>"), input},
        {"UTF-16 control in a comment", utf16Bytes(u"<a><!-- " + unit(0x7) + u" --></a>"), input},
        {"UTF-8 control", "<a>\x01</a>", input},
        {"Latin-1 control", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\x1B</a>", input},
        {"reference to a high surrogate", "<a>&#xD800;</a>", 0},
        {"reference to a low surrogate", "<a>x&#xDC00;</a>", 0},
        {"references to a reversed pair", "<a>&#xDE00;&#xD83D;</a>", 0},
        {"reference to U+0001", "<a>&#x1;</a>", 0},
        {"references to U+FFFE and U+FFFF", "<a>&#xFFFE;&#65535;</a>", 0},
        {"references in an attribute", "<a b=\"&#x1F;&#55296;&#65535;\"/>", 0},
        {"references to a pair", "<a>&#xD83D;&#xDE00;&#128512;&#9;&#10;&#13;&#xFFFD;&#x10FFFF;</a>", 0},
        {"UTF-16 pair", utf16Bytes(u"<a b=\"\U0001F600\">\U0001F600\uFFFD</a>"), 0},
        {"'&#0;' in a comment", "<a><!-- &#0; --></a>", 0},
        {"'&#0;' in a CDATA section", "<a><![CDATA[&#0;]]></a>", 0},
        {"'&#0;' in an instruction", "<a><?pi &#0;?></a>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto raised = testsupport::raisedBy([&] { readGeneric(c.bytes); });
        if (c.message == 0) {
            EXPECT_FALSE(raised) << utf8(raised->toWString());
        } else {
            ASSERT_TRUE(raised);
            EXPECT_EQ(messageChain(*raised).front(), c.message) << utf8(raised->toWString());
        }
    }
    // The refused reference is named as written, a long one by its beginning.
    for (const auto& [reference, named] :
         {std::pair<std::string, std::string>{"&#x110000;", "'&#x110000;'"},
          {"&#" + std::string(40, '9') + ";", "'&#" + std::string(14, '9') + "\u2026;'"}}) {
        const auto raised = testsupport::raisedBy([&] { readGeneric("<a>x" + reference + "</a>"); });
        ASSERT_TRUE(raised);
        EXPECT_NE(utf8(raised->getReason()).find(named), std::string::npos) << utf8(raised->getReason());
    }
}

TEST(HostileDocument, RefusesEveryTruncationOfAValidDocument)
{
    const std::string whole = utf16Bytes(
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<data ver=\"0.81.0\" root=\"1\">\r\n <arr addr=\"1\" size=\"2\">"
        u"<elem idx=\"0\"><id>a</id><wstring>t&#233;xt</wstring></elem>"
        u"<elem idx=\"1\"><array>2</array></elem></arr>\r\n <arr addr=\"2\" size=\"0\" bwp=\"1\"/>\r\n</data>");
    readArray(whole);
    for (std::size_t length = 0; length < whole.size(); length += 7) {
        SCOPED_TRACE(length);
        EXPECT_TRUE(testsupport::raisedBy([&] { readArray(whole.substr(0, length)); }).has_value()) << "read";
    }
}

} // namespace
} // namespace kvr::xml::test
