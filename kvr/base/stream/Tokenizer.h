#pragma once
// Splits one line of text into fields.

#include "kvr/base/pointer/SmartBody.h"

#include <string>

namespace kvr::base {

// Fields end at the separator. A field that starts with the quote character is
// quoted up to the next single quote character (a doubled one stands for one quote);
// separators inside are ordinary characters, and text after the closing quote is
// appended unquoted up to the separator. A quote character anywhere else is an
// ordinary character. Quote 0: no quoting.
class Tokenizer : public SmartBody {
public:
    Tokenizer(const std::u16string& text, char16_t separator, char16_t quote);
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    // Starts again at the new text's beginning.
    void setText(const std::u16string& text);
    // The next field. A text that is empty or ends with a separator yields one last
    // empty field; after the last field, raises "End of file reached.".
    std::u16string next();
    // True when next would raise.
    bool isAtEnd() const { return position_ > length_; }

private:
    std::uint32_t position_ = 0;
    std::uint32_t length_;
    std::u16string text_;
    char16_t separator_;
    char16_t quote_;
    std::u16string accumulator_;
};

} // namespace kvr::base
