#pragma once
// The parser's view of a framework stream: characters decoded from the document's
// bytes, read ahead in large blocks.
//
// The encoding comes from the document: the marks FF FE and FE FF give UTF-16 little-
// and big-endian, EF BB BF gives UTF-8, and a document without a mark is UTF-8 unless
// its declaration names ISO-8859-1 or US-ASCII (a mark-less "<?" in UTF-16 is taken as
// UTF-16 of that byte order). UTF-32 marks, invalid UTF-8, bytes above 127 in a
// US-ASCII document and unknown encoding names stop the input with an exception that
// names the byte offset. So does a character that XML does not allow (a control other
// than tab, line feed and carriage return, U+FFFE, U+FFFF, a surrogate without its
// partner), and a tag, a run of text, a comment, a processing
// instruction or a CDATA section longer than the limit, so that a hostile document
// cannot make the parser gather gigabytes into one string (a quoted attribute value is
// part of its tag, whatever it holds). A failure of the stream itself stops the input
// the same way. The exception is kept (the parser
// cannot carry it) and the reader throws it after the parse.
//
// A character reference may stand for any code unit from U+0001 to U+FFFF, a lone
// surrogate too: the stored texts of the framework's documents are written so. The
// parser resolves references itself; a reference to NUL or beyond U+10FFFF, which no
// such document holds, is stopped here, where the reference is still to be seen.

#include "kvr/base/stream/StreamBase.h"
#include "kvr/xml/ExceptionHandler.h"
#include "kvr/xml/Limits.h"

#include <QtCore5Compat/QXmlInputSource>

#include <cstdint>
#include <string>
#include <vector>

namespace kvr::xml {

class InputSource;

class QtInputSource : public QXmlInputSource, public ExceptionHandler {
public:
    enum class Encoding : std::uint8_t { Undecided, Utf8, Latin1, Ascii, Utf16Le, Utf16Be };

    // Characters in one token (tag, text run, comment, processing instruction, CDATA
    // section), at most.
    static constexpr std::size_t defaultTokenLimit = maximumTokenLength;

    explicit QtInputSource(const base::StreamPointer& stream, std::size_t tokenLimit = defaultTokenLimit);
    ~QtInputSource() override;

    // From the source's stream, else from the file its system id names; null when the
    // source has neither. A file that cannot be opened raises "The XML input source has
    // no data to read." with the failure as cause.
    static std::unique_ptr<QtInputSource> create(const InputSource& source,
                                                 std::size_t tokenLimit = defaultTokenLimit);

    void setData(const QString&) override {}
    void setData(const QByteArray&) override {}
    void fetchData() override {}
    QString data() const override { return {}; }
    // The next character; U+FFFF at the end of the document and after a failure.
    QChar next() override;
    // Back to the stream's first byte; the encoding is found again.
    void reset() override;

    Encoding getEncoding() const { return encoding_; }

private:
    bool refill();
    void detectEncoding();
    void checkDeclaration(std::size_t markLength);
    void decode(bool atEnd);
    void decodeUtf8(bool atEnd);
    void fail(const Exception& failure);
    // Follows the token the character belongs to; false when the token grew too long.
    bool countToken(char16_t c);
    // False when XML does not allow the character here.
    bool isAllowed(char16_t c);
    // Follows the character references of texts and attribute values; false when the
    // reference that `c` ends stands for no code unit a stored text can hold.
    bool followReference(char16_t c);

    // Where the parser stands between tokens, as far as the bound needs to know: a
    // token ends only where the parser's own string for it ends.
    enum class Lexer : std::uint8_t { Text, MarkupStart, Bang, BangDash, Tag, Comment, Instruction, CData };

    base::StreamPointer stream_;
    std::size_t tokenLimit_;
    Encoding encoding_ = Encoding::Undecided;
    std::vector<unsigned char> bytes_;
    // Bytes of bytes_ not decoded yet start here.
    std::size_t bytePosition_ = 0;
    // Stream offset of bytes_[0].
    std::uint64_t chunkOffset_ = 0;
    std::u16string characters_;
    std::size_t characterPosition_ = 0;
    std::size_t tokenLength_ = 0;
    Lexer lexer_ = Lexer::Text;
    // The quote that opened the attribute value the tag is in; 0 outside one.
    char16_t quote_ = 0;
    // Of the characters that end a comment ("-->"), a processing instruction ("?>") or
    // a CDATA section ("]]>"): how many of those before the ">" were just seen.
    std::uint8_t closing_ = 0;
    // How far a character reference has been read: "&", "&#", "&#" and decimal
    // digits, "&#x" and hexadecimal ones.
    enum class Reference : std::uint8_t { None, Ampersand, Number, Decimal, Hexadecimal };
    Reference reference_ = Reference::None;
    // The value of its digits so far, held at 0x110000 once beyond U+10FFFF.
    std::uint32_t referenceValue_ = 0;
    std::uint32_t referenceDigits_ = 0;
    // Its first characters, to name it.
    std::u16string referenceText_;
    // The character before was a high surrogate: a low one must follow.
    bool highSurrogate_ = false;
    bool ended_ = false;
};

} // namespace kvr::xml
