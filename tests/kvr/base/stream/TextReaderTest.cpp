/*
 * Tests how text is read: a decoder turns bytes into UTF-16 characters block by block, TextReader
 * cuts those into lines at a chosen line end, and Tokenizer splits a string into fields. The table
 * tests loop until isAtEnd and then require that one more read raises the end-of-file error. Lists
 * are compared as one string with brackets around each item, so an empty item or a wrong cut can
 * be seen in the failure text.
 */
#include "support/StreamTestSupport.h"

#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/stream/TextReader.h"
#include "kvr/base/stream/Tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::base::streamtest::RecordingStream;

const std::u16string crlf = u"\r\n";

// Copies the characters as they lie in memory, so the byte order is that of the machine. The
// explicit length keeps the zero bytes.
std::string utf16Bytes(const std::u16string& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), 2 * text.size());
}

// Asking isAtEnd before each line is what keeps a text that finishes with a line end from giving
// an extra empty line.
std::vector<std::u16string> linesOf(TextReader& reader)
{
    std::vector<std::u16string> lines;
    while (!reader.isAtEnd())
        lines.push_back(reader.readLine());
    return lines;
}

std::string show(const std::vector<std::u16string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text.append("[").append(kvr::StringConverter::toUtf8(line)).append("]");
    return text;
}

TEST(TextReader, CutsTextIntoLinesAtTheLineEnd)
{
    struct Case {
        std::u16string text;
        bool strip;
        std::u16string lineEnd;
        std::vector<std::u16string> lines;
    };
    // A failed partial match must not throw away characters that can start the next one. In
    // "ababac" with line end "abac", "aba" matches and then b comes instead of c; the last "ab"
    // still fits, so the match completes from offset 2 and leaves the line "ab". An incomplete
    // line end at the end of the text, as in "end\r", belongs to the line.
    const Case cases[] = {
        {u"a\r\nb", true, crlf, {u"a", u"b"}},
        {u"a\r\nb", false, crlf, {u"a\r\n", u"b"}},
        {u"a\r\n", true, crlf, {u"a"}},
        {u"\r\n\r\n", true, crlf, {u"", u""}},
        {u"", true, crlf, {}},
        {u"a\rb\nc\r\n", true, crlf, {u"a\rb\nc"}},
        {u"a\r\r\nb", true, crlf, {u"a\r", u"b"}},
        {u"a\r\r\nb", false, crlf, {u"a\r\r\n", u"b"}},
        {u"end\r", true, crlf, {u"end\r"}},
        {u"x\tyy\t", true, u"\t", {u"x", u"yy"}},
        // Overlapping line ends: the match goes on from what still fits.
        {u"xaaab y", true, u"aab", {u"xa", u" y"}},
        {u"ababac", true, u"abac", {u"ab"}},
        // Without a line end the rest of the stream is one line.
        {u"a\r\nb", true, u"", {u"a\r\nb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        // Runs each case with one byte and with two bytes per character; the lines must not depend
        // on the decoder.
        for (const bool ascii : {true, false}) {
            SCOPED_TRACE(std::string("ascii ") + (ascii ? "true" : "false"));
            const std::string bytes = ascii ? kvr::StringConverter::toString(c.text) : utf16Bytes(c.text);
            auto* stream = new RecordingStream(bytes);
            TextReader reader = ascii ? TextReader(stream, new Ascii7BitDecoder(0), c.strip, c.lineEnd)
                                      : TextReader(stream, c.strip, c.lineEnd);
            EXPECT_EQ(show(linesOf(reader)), show(c.lines)) << show({c.text}) << (ascii ? " ascii" : " utf-16");
            EXPECT_TRUE(reader.isAtEnd());
            EXPECT_RAISES(reader.readLine(), cat::MSG_EndOfFileReached);
        }
    }
}

TEST(TextReader, ReadingUntilTheEndOfFileErrorGivesOneLastEmptyLine)
{
    TextReader reader(new RecordingStream("a\r\n"), new Ascii7BitDecoder(0), true, crlf);
    EXPECT_EQ(reader.readLine(), u"a");
    // Without a call to isAtEnd the reader has not yet noticed the end, so this read gives an
    // empty line. In the table test isAtEnd had found the end, and readLine raised the error at
    // once.
    EXPECT_EQ(reader.readLine(), u"");
    EXPECT_RAISES(reader.readLine(), cat::MSG_EndOfFileReached);
}

TEST(TextReader, FindsLineEndsAndLinesAcrossDecodeBlocks)
{
    // 0D is the last character of the first block of 4096, 0A the first of the next.
    const std::string head(4095, 'x');
    // Longer than two blocks, so the line has to be collected over several decodes.
    const std::string longLine(10000, 'y');
    for (const bool ascii : {true, false}) {
        SCOPED_TRACE(std::string("ascii ") + (ascii ? "true" : "false"));
        const std::u16string text =
            kvr::StringConverter::toWString(head + "\r\nnext\r\n" + longLine + "\r\n" + std::string(4094, 'z') + "\r\r\n");
        const std::string bytes = ascii ? kvr::StringConverter::toString(text) : utf16Bytes(text);
        auto* stream = new RecordingStream(bytes);
        TextReader reader = ascii ? TextReader(stream, new Ascii7BitDecoder(0), true, crlf)
                                  : TextReader(stream, true, crlf);
        const auto lines = linesOf(reader);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], kvr::StringConverter::toWString(head));
        EXPECT_EQ(lines[1], u"next");
        EXPECT_EQ(lines[2], kvr::StringConverter::toWString(longLine));
        EXPECT_EQ(lines[3], kvr::StringConverter::toWString(std::string(4094, 'z') + "\r"));
        // A block is 4096 characters, not bytes, so UTF-16 input is requested in pieces of 8192
        // bytes.
        const std::uint32_t blockBytes = ascii ? 4096 : 8192;
        EXPECT_EQ(stream->calls.front(), "read " + std::to_string(blockBytes) + "=" + std::to_string(blockBytes));
    }
}

TEST(TextReader, ReadAllJoinsTheRemainingLines)
{
    TextReader reader(new RecordingStream("one\r\ntwo\r\nthree"), new Ascii7BitDecoder(0), true, crlf);
    EXPECT_EQ(reader.readLine(), u"one");
    // With stripped line ends nothing separates the joined lines. Only a reader that keeps line
    // ends gives the text back unchanged.
    EXPECT_EQ(reader.readAll(), u"twothree");
    EXPECT_TRUE(reader.isAtEnd());

    TextReader keeping(new RecordingStream("one\r\ntwo\r\n"), new Ascii7BitDecoder(0), false, crlf);
    EXPECT_EQ(keeping.readAll(), u"one\r\ntwo\r\n");
}

TEST(TextReader, WithoutStreamOrDecoderIsAFatalError)
{
    TextReader withoutStream(nullptr, true, crlf);
    // The constructor accepts null, and the fatal error comes with the first use.
    EXPECT_FATAL(withoutStream.isAtEnd());
    TextReader withoutDecoder(new MemoryStream(16), nullptr, true, crlf);
    EXPECT_FATAL(withoutDecoder.readLine());
}

TEST(Ascii7BitDecoder, ReplacesOrRefusesBytesAbove127)
{
    char16_t out[8] = {};
    {
        RecordingStream stream("a\xE9z");
        Ascii7BitDecoder decoder('?');
        ASSERT_EQ(decoder.decode(out, 8, stream), 3u);
        EXPECT_EQ(std::u16string(out, 3), u"a?z");
    }
    {
        RecordingStream stream("ab\xE9zq");
        // 0 is no replacement character but the setting that refuses bytes above 127.
        Ascii7BitDecoder decoder(0);
        EXPECT_RAISES(decoder.decode(out, 4, stream), cat::MSG_IllegalCharacter);
        EXPECT_EQ(stream.getPosition(), 4u); // the whole chunk is consumed
        // Decoding can go on after the error, but "a", "b" and "z" from the failed chunk are not
        // delivered again.
        EXPECT_EQ(decoder.decode(out, 4, stream), 1u);
        EXPECT_EQ(out[0], u'q');
        EXPECT_EQ(decoder.decode(out, 4, stream), 0u);
    }
}

TEST(Utf16Decoder, DecodesCodeUnitsAndDropsOnlyALoneLastByte)
{
    char16_t out[8] = {};
    Utf16Decoder decoder;
    {
        // The literal is split because the a after \xFE would be read as another hex digit. The
        // length is given because of the zero byte inside.
        RecordingStream stream(std::string("\xFF\xFE" "a\0b", 5));
        EXPECT_EQ(decoder.decode(out, 8, stream), 2u); // 5 bytes
        // The leading FF FE is passed on as the character U+FEFF and not removed, so the caller
        // has to deal with it.
        EXPECT_EQ(std::u16string(out, 2), u"\uFEFFa");
        EXPECT_EQ(decoder.decode(out, 8, stream), 0u);
    }
    {
        // A stream that stops inside a character before its end loses nothing.
        RecordingStream stream(std::string("a\0b\0c\0", 6));
        stream.readLimit = 3;
        // The first read gives 3 bytes, one and a half characters. The decoder has to fetch the
        // missing byte before it returns 2, or the next call would start in the middle of a
        // character.
        EXPECT_EQ(decoder.decode(out, 8, stream), 2u);
        EXPECT_EQ(decoder.decode(out + 2, 8, stream), 1u);
        EXPECT_EQ(std::u16string(out, 3), u"abc");
    }
}

TEST(Tokenizer, SplitsFieldsAtTheSeparatorHonouringTheQuote)
{
    struct Case {
        std::u16string text;
        char16_t separator;
        char16_t quote;
        std::vector<std::u16string> fields;
    };
    // A quote opens quoting only at the start of a field. Inside, a doubled quote gives one quote
    // and a separator is plain text; after the closing quote, further quotes are plain characters,
    // so "a"b"c" becomes ab"c". Quote 0 turns quoting off. A separator at the end is followed by
    // one more empty field, and an empty text is one empty field, not none.
    const Case cases[] = {
        {u"1\t2\t", u'\t', 0, {u"1", u"2", u""}},
        {u"a\t\tb", u'\t', 0, {u"a", u"", u"b"}},
        {u"", u'\t', 0, {u""}},
        {u"\t", u'\t', 0, {u"", u""}},
        {u"\"a\"\"b\"c", u',', u'"', {u"a\"bc"}},
        {u"a\"b", u',', u'"', {u"a\"b"}},
        {u"\"x,y\",z", u',', u'"', {u"x,y", u"z"}},
        {u"\"open,end", u',', u'"', {u"open,end"}},
        {u"\"\"", u',', u'"', {u""}},
        {u"\"\"\"\",", u',', u'"', {u"\"", u""}},
        {u"\"a\"b\"c\",d", u',', u'"', {u"ab\"c\"", u"d"}},
        {u"\"q\"", u',', 0, {u"\"q\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        Tokenizer tokenizer(c.text, c.separator, c.quote);
        std::vector<std::u16string> fields;
        while (!tokenizer.isAtEnd())
            fields.push_back(tokenizer.next());
        EXPECT_EQ(show(fields), show(c.fields)) << show({c.text});
        EXPECT_RAISES(tokenizer.next(), cat::MSG_EndOfFileReached);
    }
}

TEST(Tokenizer, SetTextStartsAgainAtTheNewText)
{
    Tokenizer tokenizer(u"a,b", u',', 0);
    EXPECT_EQ(tokenizer.next(), u"a");
    // The unread "b" of the old text is dropped.
    tokenizer.setText(u"x,y");
    EXPECT_EQ(tokenizer.next(), u"x");
    EXPECT_EQ(tokenizer.next(), u"y");
    EXPECT_RAISES(tokenizer.next(), cat::MSG_EndOfFileReached);
    // A new text also brings back a tokenizer that has already raised the end-of-file error.
    tokenizer.setText(u"z");
    EXPECT_EQ(tokenizer.next(), u"z");
}

} // namespace
