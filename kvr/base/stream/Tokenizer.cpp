/*
 * Walks the text once from left to right and returns one field for each call. position_ is where
 * the next field starts; the value length_ + 1 means that the last field has been returned, which
 * tells the empty field after a final separator from the real end. Quoted pieces collect in
 * accumulator_ without their enclosing quotes.
 */
#include "kvr/base/stream/Tokenizer.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

Tokenizer::Tokenizer(const std::u16string& text, char16_t separator, char16_t quote)
    : length_(static_cast<std::uint32_t>(text.size())), text_(text), separator_(separator), quote_(quote)
{
}

void Tokenizer::setText(const std::u16string& text)
{
    if (&text != &text_)
        text_ = text;
    length_ = static_cast<std::uint32_t>(text_.size());
    position_ = 0;
    accumulator_.clear();
}

std::u16string Tokenizer::next()
{
    accumulator_.clear();
    if (position_ > length_)
        throw Exception(LogTextBase(&cat::MSG_EndOfFileReached), KVR_SITE(cat::FNC_next, cat::CLS_Tokenizer));
    // Reached for an empty text or after a final separator: "a," has length 2 and its first field
    // leaves position_ at 2.
    if (position_ == length_) {
        position_ = length_ + 1;
        return {};
    }
    std::uint32_t p = position_;
    bool quoted = quote_ != 0 && text_[p] == quote_;
    if (quoted)
        ++p;
    std::uint32_t start = p;
    while (p < length_) {
        const char16_t c = text_[p];
        if (quoted) {
            if (c == quote_) {
                // The first quote of a pair is kept and the second skipped, so "a""b" in quotes
                // yields a"b.
                if (p + 1 < length_ && text_[p + 1] == quote_) {
                    accumulator_.append(text_, start, p + 1 - start);
                    p += 2;
                } else {
                    accumulator_.append(text_, start, p - start);
                    quoted = false;
                    ++p;
                }
                start = p;
                continue;
            }
        } else if (c == separator_) {
            break;
        }
        ++p;
    }
    std::u16string field = accumulator_;
    // Adds the text since the last quote handled. A quoted field that is never closed runs to the
    // end of the text.
    field.append(text_, start, p - start);
    position_ = p < length_ ? p + 1 : length_ + 1;
    return field;
}

} // namespace kvr::base
