/*
 * Builds an XML document as UTF-16 text in buffer_ and passes it through the encoder to the
 * stream. state_ holds what was written last and depth_ the number of open elements; together they
 * decide how a tag is closed and where line breaks and spaces go. A start tag stays open for
 * attributes until text or a child closes it with '>' or endElement makes it '/>'. Output leaves
 * when the buffer reaches its threshold or the root element ends; the destructor does not flush.
 */
#include "kvr/xml/XmlWriter.h"

#include "kvr/Exception.h"
#include "kvr/xml/Messages.h"
#include "kvr/xml/XmlCharacters.h"

#include <charconv>

namespace kvr::xml {

namespace {

// Counted in UTF-16 units of buffer_, not in bytes of the stream.
constexpr std::size_t flushThreshold = 64 * 1024;

void appendDecimal(std::u16string& out, std::int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    for (const char* p = digits; p != result.ptr; ++p)
        out.push_back(static_cast<char16_t>(*p));
}

// The format's escape ends a text at a NUL: what follows it would be lost. Every other
// code unit is written, as a reference where XML has no character for it.
void checkWritable(std::u16string_view text)
{
    const std::size_t at = text.find(u'\0');
    if (at != std::u16string_view::npos)
        throw Exception(
            LogText(&cat::MSG_CharacterNotWritable, characterName(text[at]), static_cast<std::uint32_t>(at)),
            KVR_SITE(cat::FNC_writeText, cat::CLS_XmlWriter));
}

} // namespace

XmlWriter::XmlWriter(const base::StreamPointer& stream)
    : stream_(stream), encoder_(std::make_unique<base::Utf16Encoder>())
{
    buffer_.reserve(flushThreshold + 1024);
}

XmlWriter::~XmlWriter() = default;

void XmlWriter::writeHeader(bool preamble, const std::u16string& doctype)
{
    if (preamble) {
        // The preamble goes straight to the stream, so buffered text must leave first to keep the
        // order.
        flushBuffer();
        encoder_->writePreamble(*stream_);
    }
    buffer_ += u"<?xml version=\"1.0\" encoding=\"";
    for (const char* name = encoder_->getName(); *name; ++name)
        buffer_.push_back(static_cast<char16_t>(static_cast<unsigned char>(*name)));
    buffer_ += u"\"?>";
    lineEnd();
    if (!doctype.empty()) {
        buffer_ += u"<!DOCTYPE ";
        buffer_ += doctype;
        buffer_.push_back(u'>');
        lineEnd();
    }
}

// The text goes in unescaped, so the caller must keep "--" out of it. An open start tag is not
// closed here, so a comment must not directly follow startElement or an attribute.
void XmlWriter::writeComment(const std::u16string& text)
{
    buffer_ += u"<!-- ";
    buffer_ += text;
    buffer_ += u" -->";
    lineEnd();
}

void XmlWriter::startElement(std::u16string_view name)
{
    if (depth_ > 0) {
        closeStartTag();
        lineEnd();
    } else if (state_ == ElementEnded) {
        lineEnd();
    }
    ++depth_;
    indent(depth_);
    buffer_.push_back(u'<');
    buffer_ += name;
    state_ = StartOpen;
}

void XmlWriter::attributeHead(std::u16string_view name)
{
    buffer_.push_back(u' ');
    buffer_ += name;
    buffer_ += u"=\"";
}

void XmlWriter::writeAttribute(std::u16string_view name, std::u16string_view value)
{
    // Checked before the buffer is touched, so a refused value leaves no half attribute behind.
    checkWritable(value);
    attributeHead(name);
    appendEscaped(buffer_, value);
    buffer_.push_back(u'"');
    state_ = StartWithAttributes;
}

void XmlWriter::attributeNumber(std::u16string_view name, std::int64_t value)
{
    attributeHead(name);
    appendDecimal(buffer_, value);
    buffer_.push_back(u'"');
    state_ = StartWithAttributes;
}

void XmlWriter::writeAttribute(std::u16string_view name, std::uint32_t value) { attributeNumber(name, value); }

void XmlWriter::writeAttribute(std::u16string_view name, std::int32_t value) { attributeNumber(name, value); }

void XmlWriter::writeAttribute(std::u16string_view name, std::int16_t value) { attributeNumber(name, value); }

void XmlWriter::writeAttribute(std::u16string_view name, std::uint8_t value) { attributeNumber(name, value); }

void XmlWriter::writeAttribute(std::u16string_view name, bool value)
{
    // The explicit views matter: a plain char16_t pointer would convert to bool and pick this
    // overload again without end.
    writeAttribute(name, value ? std::u16string_view(u"true") : std::u16string_view(u"false"));
}

void XmlWriter::writeText(std::u16string_view text)
{
    // Leaves the start tag open, so an element given only empty text still ends as '/>'.
    if (text.empty())
        return;
    checkWritable(text);
    closeStartTag();
    appendEscaped(buffer_, text);
    state_ = TextWritten;
    maybeFlush();
}

void XmlWriter::writeText(std::uint32_t value)
{
    closeStartTag();
    appendDecimal(buffer_, value);
    state_ = TextWritten;
}

void XmlWriter::endElement(std::u16string_view name)
{
    if (state_ == StartOpen || state_ == StartWithAttributes) {
        buffer_ += u"/>";
    } else {
        // After a child the end tag gets its own line; after text it follows at once, since added
        // space would become part of the text.
        if (state_ == ElementEnded) {
            lineEnd();
            indent(depth_);
        }
        buffer_ += u"</";
        buffer_ += name;
        buffer_.push_back(u'>');
    }
    if (depth_ > 0)
        --depth_;
    state_ = ElementEnded;
    if (depth_ == 0)
        flushBuffer();
    else
        maybeFlush();
}

void XmlWriter::flushBuffer()
{
    if (buffer_.empty())
        return;
    encoder_->write(buffer_, *stream_);
    buffer_.clear();
}

void XmlWriter::closeStartTag()
{
    if (state_ == StartOpen || state_ == StartWithAttributes) {
        buffer_.push_back(u'>');
        state_ = StartClosed;
    }
}

void XmlWriter::lineEnd() { buffer_ += u"\r\n"; }

void XmlWriter::indent(std::uint32_t depth)
{
    // The root has depth 1 and no indent; an element at depth 3 gets two spaces.
    if (depth > 1)
        buffer_.append(depth - 1, u' ');
}

void XmlWriter::maybeFlush()
{
    if (buffer_.size() >= flushThreshold)
        flushBuffer();
}

} // namespace kvr::xml
