/*
 * Drives writers and readers that pass values through an exchangeable encoder or decoder to a
 * stream, then compares the bytes or text that arrive. Text writers turn values into characters
 * for a UTF-16 or 7-bit encoder; the binary pair moves raw little-endian values. Write and read
 * calls return byte counts, which the tests check alongside the stream contents. The binary form
 * carries no types or lengths, so reading back needs a rewound stream, the same order of types and
 * strings sized beforehand. Replacement counts are state of the encoder, and attaching it to a
 * text writer sets them back to 0.
 */
#include "support/StreamTestSupport.h"

#include "kvr/base/stream/BinaryEncoding.h"
#include "kvr/base/stream/CharacterEncoder.h"
#include "kvr/base/stream/Writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace {

using namespace kvr::base;
using kvr::base::streamtest::bytesOf;
using kvr::base::streamtest::hex;

// The returned count is in bytes, not characters: -12 becomes three UTF-16 code units, so the
// write has to report 6.
TEST(TextWriter, RendersEveryValueKindAsText)
{
    // The value sits inside a callable because its static type picks the write overload. A table
    // of plain values would need one common type and would lose the difference between char,
    // unsigned char and short.
    struct Case {
        std::function<std::uint32_t(Writer&)> write;
        std::u16string text;
    };
    // A char is written as a Latin-1 character, so '\xE9' gives U+00E9, while an unsigned char is
    // a number, so 200 gives three digits. The 64-bit extremes show that nothing is narrowed on
    // the way, the string of explicit length 3 keeps its embedded zero, and a null wide pointer
    // counts as empty text.
    const Case cases[] = {
        {[](Writer& w) { return w.write(-12); }, u"-12"},
        {[](Writer& w) { return w.write(3u); }, u"3"},
        {[](Writer& w) { return w.write(true); }, u"true"},
        {[](Writer& w) { return w.write(false); }, u"false"},
        {[](Writer& w) { return w.write('x'); }, u"x"},
        {[](Writer& w) { return w.write('\xE9'); }, u"\u00E9"},
        {[](Writer& w) { return w.write(static_cast<unsigned char>(200)); }, u"200"},
        {[](Writer& w) { return w.write(static_cast<short>(-32768)); }, u"-32768"},
        {[](Writer& w) { return w.write(static_cast<unsigned short>(65535)); }, u"65535"},
        {[](Writer& w) { return w.write(std::numeric_limits<std::int64_t>::min()); }, u"-9223372036854775808"},
        {[](Writer& w) { return w.write(std::numeric_limits<std::uint64_t>::max()); }, u"18446744073709551615"},
        {[](Writer& w) { return w.write(-5LL); }, u"-5"},
        {[](Writer& w) { return w.write(1.5); }, u"1.5"},
        {[](Writer& w) { return w.write(0.25f); }, u"0.25"},
        {[](Writer& w) { return w.write(std::numeric_limits<double>::infinity()); }, u"1.#INF"},
        {[](Writer& w) { return w.write("caf\xE9"); }, u"caf\u00E9"},
        {[](Writer& w) { return w.write(std::string("a\0b", 3)); }, std::u16string(u"a\0b", 3)},
        {[](Writer& w) { return w.write(u"wide"); }, u"wide"},
        {[](Writer& w) { return w.write(std::u16string(u"\u20AC")); }, u"\u20AC"},
        {[](Writer& w) { return w.write(u""); }, u""},
        {[](Writer& w) { return w.write(static_cast<const char16_t*>(nullptr)); }, u""},
    };
    for (const Case& c : cases) {
        // The index comes from subtracting addresses, which works because c is a reference into
        // the array; iterating by value would break it.
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        // A new writer per case keeps earlier output out of the comparison below.
        WStringWriter writer;
        EXPECT_EQ(c.write(writer), 2 * c.text.size()) << kvr::StringConverter::toUtf8(c.text);
        EXPECT_EQ(writer.getWString(), c.text);
    }
}

TEST(WStringWriter, CollectsEverythingWrittenWhateverThePosition)
{
    WStringWriter writer;
    writer << -12 << u" by " << 3u;
    EXPECT_EQ(writer.getWString(), u"-12 by 3");
    // Moving the position back to the start must not shorten the result: the text is taken from
    // what was written, not from what lies before or after the current position.
    writer.getStream()->setPosition(0);
    EXPECT_EQ(writer.getWString(), u"-12 by 3");
    EXPECT_STREQ(writer.getEncoder().getName(), "UTF-16");
}

// The preamble reaches the stream through its own call, and the text writes add none. U+20AC shows
// the byte order: the low byte AC comes before 20.
TEST(Utf16Encoder, WritesLittleEndianCodeUnitsAfterAnOptionalPreamble)
{
    MemoryStream stream(16);
    Utf16Encoder encoder;
    EXPECT_EQ(encoder.writePreamble(stream), 2u);
    EXPECT_EQ(encoder.write(std::u16string(u"\u00E9\u20AC"), stream), 4u);
    EXPECT_EQ(encoder.write(std::u16string(), stream), 0u);
    EXPECT_EQ(hex(stream), "FF FE E9 00 AC 20");
    // UTF-16 can hold both characters, so nothing counts as replaced.
    EXPECT_EQ(encoder.getNumberOfReplacements(), 0u);
}

TEST(Ascii7BitEncoder, ReplacesOrRefusesCharactersAbove127)
{
    struct Case {
        // A replacement of 0 switches from replacing to refusing: the first character above 127
        // then raises an error.
        char16_t replacement;
        std::u16string text;
        std::string bytes;        // on the stream afterwards
        std::uint32_t replaced;   // number of replacements afterwards
        bool illegal;
    };
    const Case cases[] = {
        {u'?', u"a\u00E9 b", "61 3F 20 62", 1, false},
        {u'\u00BF', u"\u00E9x\u20AC", "3F 78 3F", 2, false},
        {0, u"a\u00E9 b", "61", 0, true},
        {0, u"plain\u007F", "70 6C 61 69 6E 7F", 0, false},
        {u'?', u"", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        // The test holds its own reference to the stream, since it inspects the bytes through it
        // after the writer has used it.
        auto stream = makeSmartPointer<MemoryStream>(16);
        TextWriter writer(stream.get(), new Ascii7BitEncoder(c.replacement));
        EXPECT_STREQ(writer.getEncoder().getName(), "ascii-7bit");
        // This encoder has no preamble, so the call adds no bytes and the dump below holds the
        // text alone.
        EXPECT_EQ(writer.getEncoder().writePreamble(*stream), 0u);
        if (c.illegal)
            EXPECT_RAISES(writer.write(c.text), cat::MSG_IllegalCharacter);
        else
            EXPECT_EQ(writer.write(c.text), c.text.size());
        EXPECT_EQ(hex(*stream), c.bytes);
        EXPECT_EQ(writer.getEncoder().getNumberOfReplacements(), c.replaced);
    }
}

TEST(CharacterEncoder, CountsReplacementsUpToTheLargest32BitNumber)
{
    // The encoder is handed to the writer, which keeps it; the raw pointer stays usable here as
    // long as the writer holds on to it.
    auto* encoder = new Ascii7BitEncoder(u'?');
    TextWriter writer(new MemoryStream(16), encoder);
    // From 0xFFFFFFFE one more replacement still fits and gives 0xFFFFFFFF. The next would wrap to
    // 0, so it raises an error and leaves the count at the maximum.
    encoder->addNumberOfReplacements(0xFFFFFFFEu);
    encoder->addNumberOfReplacements(1);
    EXPECT_EQ(encoder->getNumberOfReplacements(), 0xFFFFFFFFu);
    EXPECT_RAISES(encoder->addNumberOfReplacements(1), cat::MSG_TooManyEncodingErrors);
    EXPECT_EQ(encoder->getNumberOfReplacements(), 0xFFFFFFFFu);

    // A text writer starts every encoder it is given at 0; the same encoder is kept.
    writer.setEncoder(encoder);
    // Passing back the encoder already in use must not destroy it, since the same pointer is read
    // and written through below.
    EXPECT_EQ(&writer.getEncoder(), encoder);
    EXPECT_EQ(encoder->getNumberOfReplacements(), 0u);
    writer.write(std::u16string(u"\u00E9\u00E9"));
    EXPECT_EQ(encoder->getNumberOfReplacements(), 2u);

    // From here on the first encoder is no longer touched, as the writer lets go of it when it
    // takes another.
    auto* other = new Ascii7BitEncoder(u'?');
    other->addNumberOfReplacements(5);
    writer.setEncoder(other);
    EXPECT_EQ(other->getNumberOfReplacements(), 0u);

    // The constructor resets the count just as setEncoder does, here from 3 to 0.
    auto* counted = new Ascii7BitEncoder(u'?');
    counted->addNumberOfReplacements(3);
    TextWriter fresh(new MemoryStream(16), counted);
    EXPECT_EQ(counted->getNumberOfReplacements(), 0u);
}

TEST(Writer, WithoutEncoderOrStreamOrWithAnEncoderOfAnotherKindIsAFatalError)
{
    auto stream = makeSmartPointer<MemoryStream>(16);
    TextWriter writer(stream.get());
    // The cast reaches the setEncoder of the base class, which takes an encoder of any kind. The
    // mismatch therefore shows up later, when the text writer is asked for its encoder as a
    // character encoder.
    static_cast<Writer&>(writer).setEncoder(new NativeBinaryEncoder());
    EXPECT_THROW(writer.getEncoder(), kvr::FatalException);
    EXPECT_EQ(writer.write(1), 4u); // the writer itself still writes through it

    static_cast<Writer&>(writer).setEncoder(nullptr);
    EXPECT_THROW(writer.write(1), kvr::FatalException);

    BinaryWriter binary(stream.get());
    static_cast<Writer&>(binary).setEncoder(new Utf16Encoder());
    EXPECT_THROW(binary.getEncoder(), kvr::FatalException);

    // Building a writer on a null stream is accepted; the error comes with the first write.
    TextWriter withoutStream(nullptr);
    EXPECT_FATAL(withoutStream.write(1));
    EXPECT_FALSE(withoutStream.getStream().isValid());
}

// Strings go out without length or terminator, so a reader has to know their size from elsewhere.
TEST(NativeBinaryEncoder, WritesRawLittleEndianValuesWithoutTagsOrTerminators)
{
    struct Case {
        std::function<std::uint32_t(Writer&)> write;
        std::string bytes;
    };
    // The first case adds up 4 + 1 + 2 + 8 = 15 bytes for int, bool, 16-bit and double. After
    // "abc" the four zero bytes are the int 0, not a terminator. Narrow characters take one byte
    // and wide ones two, empty strings leave no trace, and a null const void pointer takes four
    // zero bytes.
    const Case cases[] = {
        {[](Writer& w) { return w.write(1) + w.write(true) + w.write(std::uint16_t{0x1234}) + w.write(1.0); },
         "01 00 00 00 01 34 12 00 00 00 00 00 00 F0 3F"},
        {[](Writer& w) { return w.write("abc") + w.write(0); }, "61 62 63 00 00 00 00"},
        {[](Writer& w) { return w.write(u"abc"); }, "61 00 62 00 63 00"},
        {[](Writer& w) { return w.write(std::u16string(u"abc")); }, "61 00 62 00 63 00"},
        {[](Writer& w) { return w.write(std::string("a\0b", 3)); }, "61 00 62"},
        {[](Writer& w) { return w.write("") + w.write(u"") + w.write(std::string()) + w.write(std::u16string()); },
         ""},
        {[](Writer& w) { return w.getEncoder().writePreamble(*w.getStream()); }, "04 03 02 01"},
        {[](Writer& w) { return w.write(-2); }, "FE FF FF FF"},
        {[](Writer& w) { return w.write(short{-2}); }, "FE FF"},
        {[](Writer& w) { return w.write(0x0102030405060708ull); }, "08 07 06 05 04 03 02 01"},
        {[](Writer& w) { return w.write(std::int64_t{-1}); }, "FF FF FF FF FF FF FF FF"},
        {[](Writer& w) { return w.write(1.0f); }, "00 00 80 3F"},
        {[](Writer& w) { return w.write('A') + w.write(static_cast<unsigned char>(0xFF)) + w.write(false); },
         "41 FF 00"},
        {[](Writer& w) { return w.write(static_cast<const void*>(nullptr)); }, "00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        auto stream = makeSmartPointer<MemoryStream>(16);
        BinaryWriter writer(stream.get());
        // The expected count is derived from the hex text, so a case states its bytes once and
        // both checks follow from it.
        EXPECT_EQ(c.write(writer), bytesOf(c.bytes).size()) << c.bytes;
        EXPECT_EQ(hex(*stream), c.bytes);
    }
    BinaryWriter writer(new MemoryStream(16));
    EXPECT_STREQ(writer.getEncoder().getName(), "BIN-NATIVE");
}

TEST(BinaryReader, ReadsBackWhatTheWriterWroteValueByValue)
{
    auto stream = kvr::base::makeSmartPointer<MemoryStream>(64);
    BinaryWriter writer(stream.get());
    writer << 3.25 << -1.5f << 0xFFFFFFFFu << -7 << std::uint16_t{65535} << std::int16_t{-3}
           << static_cast<unsigned char>(250) << 'q' << true << false << std::string("narrow") << std::u16string(u"w\u00EFde");

    // Writing leaves the position behind the last value; without this the reader would start at
    // the end.
    stream->setPosition(0);
    BinaryReader reader(stream.get());
    // The starting values differ from the expected ones, down to the two bools, so a read that
    // does nothing is noticed.
    double d = 0;
    float f = 0;
    unsigned int u = 0;
    int i = 0;
    unsigned short us = 0;
    short s = 0;
    unsigned char uc = 0;
    char c = 0;
    bool yes = false;
    bool no = true;
    // The sizes tell the decoder how much to take: 6 narrow characters are 6 bytes, 4 wide ones
    // are 8.
    std::string narrow(6, '\0');
    std::u16string wide(4, u'\0');
    reader >> d >> f >> u >> i >> us >> s >> uc >> c >> yes >> no >> narrow >> wide;
    EXPECT_EQ(d, 3.25);
    EXPECT_EQ(f, -1.5f);
    EXPECT_EQ(u, 0xFFFFFFFFu);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(us, 65535);
    EXPECT_EQ(s, -3);
    EXPECT_EQ(uc, 250);
    EXPECT_EQ(c, 'q');
    EXPECT_TRUE(yes);
    EXPECT_FALSE(no);
    EXPECT_EQ(narrow, "narrow");
    EXPECT_EQ(wide, u"w\u00EFde");
    // The twelve values take 8+4+4+4+2+2+1+1+1+1+6+8 = 42 bytes, and reading must end exactly
    // behind the last one.
    EXPECT_EQ(stream->getPosition(), stream->getSize());
    EXPECT_TRUE(reader.getDecoder().isValid());
}

// A decoder has to gather all bytes of a value before assigning it; storing them one by one would
// leave a half-changed variable when the stream ends.
TEST(NativeBinaryDecoder, AValueCutShortByTheEndOfTheStreamIsAnErrorAndChangesNothing)
{
    struct Case {
        std::string bytes;
        // The checks live inside the callables because the type of the variable differs from case
        // to case.
        std::function<void(NativeBinaryDecoder&, StreamBase&)> read;
    };
    const auto expectUnchanged = [](auto value, auto original) { EXPECT_EQ(value, original); };
    const Case cases[] = {
        {"", [&](auto& d, auto& s) { int v = 42; EXPECT_RAISES(d.read(v, s), cat::MSG_UnexpectedEndOfStream); expectUnchanged(v, 42); }},
        {"01 02 03", [&](auto& d, auto& s) { unsigned v = 42; EXPECT_RAISES(d.read(v, s), cat::MSG_UnexpectedEndOfStream); expectUnchanged(v, 42u); }},
        {"00 00 00 00 00 00 F0", [&](auto& d, auto& s) { double v = 2; EXPECT_RAISES(d.read(v, s), cat::MSG_UnexpectedEndOfStream); expectUnchanged(v, 2.0); }},
        {"01", [&](auto& d, auto& s) { short v = 7; EXPECT_RAISES(d.read(v, s), cat::MSG_UnexpectedEndOfStream); expectUnchanged(v, short{7}); }},
        {"", [&](auto& d, auto& s) { bool v = true; EXPECT_RAISES(d.read(v, s), cat::MSG_UnexpectedEndOfStream); expectUnchanged(v, true); }},
        {"", [&](auto& d, auto& s) { char v = 'k'; EXPECT_RAISES(d.read(v, s), cat::MSG_UnexpectedEndOfStream); expectUnchanged(v, 'k'); }},
    };
    for (const Case& c : cases) {
        const std::string bytes = bytesOf(c.bytes);
        ConstMemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        NativeBinaryDecoder decoder;
        c.read(decoder, stream);
    }
}

TEST(NativeBinaryDecoder, ReadsStringsOfTheSizeTheCallerGaveThem)
{
    const std::string bytes = bytesOf("61 00 62 00 63 00");
    ConstMemoryStream stream(bytes.data(), 6);
    NativeBinaryDecoder decoder;

    // The string's current size is the request, so an empty one reads nothing and leaves the
    // position where it was.
    std::string none;
    EXPECT_EQ(decoder.read(none, stream), 0u);
    EXPECT_EQ(stream.getPosition(), 0u);

    std::u16string wide(3, u'\0');
    EXPECT_EQ(decoder.read(wide, stream), 6u);
    EXPECT_EQ(wide, u"abc");

    // A stream that ends early leaves the rest of the string as it was.
    stream.setPosition(4);
    std::string narrow = "xyzw";
    // A string reports the shortage through its count, 2 of 4 bytes here, where a single value
    // raises an error.
    EXPECT_EQ(decoder.read(narrow, stream), 2u);
    EXPECT_EQ(narrow, std::string("c\0zw", 4));
}

TEST(NativeBinaryDecoder, CollectsAValueFromAStreamThatYieldsFewBytesPerRead)
{
    streamtest::RecordingStream stream(bytesOf("78 56 34 12 61 00 62 00"));
    // With one byte per read a decoder that trusts a single call would stop after 78; it has to go
    // on until four bytes make 0x12345678.
    stream.readLimit = 1;
    NativeBinaryDecoder decoder;
    int value = 0;
    EXPECT_EQ(decoder.read(value, stream), 4u);
    EXPECT_EQ(value, 0x12345678);
    std::u16string text(2, u'\0');
    EXPECT_EQ(decoder.read(text, stream), 4u);
    EXPECT_EQ(text, u"ab");
}

TEST(BinaryReader, WithoutStreamOrDecoderIsAFatalError)
{
    int value = 0;
    BinaryReader withoutStream(nullptr);
    EXPECT_FATAL(withoutStream.read(value));
    // The explicit null replaces the decoder that the one-argument constructor supplies by itself.
    BinaryReader withoutDecoder(new MemoryStream(16), nullptr);
    EXPECT_FATAL(withoutDecoder.read(value));
    EXPECT_FALSE(withoutDecoder.getDecoder().isValid());
}

} // namespace
