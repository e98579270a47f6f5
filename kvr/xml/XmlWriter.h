#pragma once
// A small streaming XML text writer: declaration, comment, elements with attributes and
// escaped text, one element per line indented by its depth, CR LF line ends, UTF-16
// little-endian with the mark FF FE. The text is gathered in a buffer and handed to the
// stream in large pieces; everything is in the stream once the outermost element has
// ended (or after flushBuffer). The stream itself is never flushed: it is the caller's.

#include "kvr/NonCopyable.h"
#include "kvr/StringConverter.h"
#include "kvr/base/stream/CharacterEncoder.h"
#include "kvr/base/stream/StreamBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kvr::xml {

class XmlWriter : private NonCopyable {
public:
    explicit XmlWriter(const base::StreamPointer& stream);
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;
    virtual ~XmlWriter();

    // The encoder's preamble (with `preamble`), the declaration naming the encoder, and
    // "<!DOCTYPE text>" when the text is not empty; each line ends with CR LF.
    void writeHeader(bool preamble, const std::u16string& doctype = {});
    // "<!-- text -->" and a line end; the text is written as it is.
    void writeComment(const std::u16string& text);
    void startElement(std::u16string_view name);
    // Attribute values are escaped like text, so a number, a version or "." stays as
    // it is and any other text reads back unchanged. A value or text holding a NUL,
    // at which the escape would end it, is refused before anything of it is written.
    void writeAttribute(std::u16string_view name, std::u16string_view value);
    void writeAttribute(std::u16string_view name, const char16_t* value)
    {
        writeAttribute(name, std::u16string_view(value));
    }
    void writeAttribute(std::u16string_view name, const std::u16string& value)
    {
        writeAttribute(name, std::u16string_view(value));
    }
    void writeAttribute(std::u16string_view name, std::uint32_t value);
    void writeAttribute(std::u16string_view name, std::int32_t value);
    void writeAttribute(std::u16string_view name, std::int16_t value);
    void writeAttribute(std::u16string_view name, std::uint8_t value);
    void writeAttribute(std::u16string_view name, bool value);
    // Nothing for an empty text.
    void writeText(std::u16string_view text);
    void writeText(std::uint32_t value);
    void endElement(std::u16string_view name);

    // Hands the gathered text to the stream.
    void flushBuffer();

    std::uint32_t getDepth() const { return depth_; }

    // Appends the escaped form of `text`: "&quot;", "&amp;", "&apos;", "&lt;", "&gt;"
    // for the markup characters, and a decimal character reference for every other code
    // unit below 0x20 or above 0x7A, so the document stays plain ASCII. Each code unit
    // gets a reference of its own, a surrogate of a pair too, as documents of the format
    // have always held them: controls, U+FFFE, U+FFFF and lone surrogates as well, which
    // XML 1.0 itself does not allow (so other XML tools may refuse such a document).
    // Only the escaping: the writing operations refuse a NUL before it.
    static void appendEscaped(std::u16string& out, std::u16string_view text)
    {
        StringConverter::appendXmlEntities(out, text, true);
    }

private:
    enum State : std::uint8_t { Nothing, StartOpen, StartWithAttributes, StartClosed, TextWritten, ElementEnded };

    void closeStartTag();
    void lineEnd();
    void indent(std::uint32_t depth);
    void attributeHead(std::u16string_view name);
    void attributeNumber(std::u16string_view name, std::int64_t value);
    void maybeFlush();

    base::StreamPointer stream_;
    std::unique_ptr<base::Utf16Encoder> encoder_;
    std::uint32_t depth_ = 0;
    State state_ = Nothing;
    std::u16string buffer_;
};

} // namespace kvr::xml
