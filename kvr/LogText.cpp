/*
 * Fills the placeholders of a message text and turns argument values into text. format() reads the
 * text once, holding back a possible placeholder until it is complete or fails, and sends each
 * inserted argument through tr(). For that reason the integer helpers mark their digits, so that
 * translation leaves them alone.
 */
#include "kvr/LogText.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"

namespace kvr {

std::u16string LogArgumentsBase::format(const std::u16string& text) const
{
    enum class State { Plain, Bracket, Number, Description };

    const std::size_t count = getCount();
    std::u16string out;
    out.reserve(text.size() + 10 * count);

    State state = State::Plain;
    // Position of the "[" that opened the part held back; everything before it is already in out.
    std::size_t candidateStart = 0;
    std::uint64_t number = 0;
    bool haveDigit = false;

    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        // Writes the held-back part as it stands but leaves i alone. In "[[%1|x]" the second
        // bracket is thus read again and opens the real placeholder.
        auto reject = [&] {
            out.append(text, candidateStart, i - candidateStart);
            state = State::Plain; // the current character is handled again as plain text
        };
        switch (state) {
        case State::Plain:
            if (c == u'[') {
                candidateStart = i;
                state = State::Bracket;
            } else {
                out.push_back(c);
            }
            ++i;
            break;
        case State::Bracket:
            if (c == u'%') {
                number = 0;
                haveDigit = false;
                state = State::Number;
                ++i;
            } else {
                reject();
            }
            break;
        case State::Number:
            if (c >= u'0' && c <= u'9') {
                // Saturate: a number too large for 32 bits counts as above the argument count.
                number = number > 0xFFFFFFFFull ? number : number * 10 + (c - u'0');
                haveDigit = true;
                ++i;
            } else if (c == u'|' && haveDigit && number >= 1 && number <= count) {
                state = State::Description;
                ++i;
            } else {
                reject();
            }
            break;
        case State::Description:
            if (c == u']') {
                // The inserted text is not scanned again, so a "[%2|x]" inside an argument stays
                // literal. The number was checked to be at least 1, so the subtraction cannot
                // wrap.
                out += tr(getArgument(static_cast<std::size_t>(number - 1)));
                state = State::Plain;
                ++i;
            } else if (c == u'[' || c == u'|') {
                reject();
            } else {
                ++i;
            }
            break;
        }
    }
    // The text ended inside a candidate, as in "[%1|x", which is kept unchanged.
    if (state != State::Plain)
        out.append(text, candidateStart, std::u16string::npos);
    return out;
}

namespace detail {

std::u16string logArgumentText(const std::u16string& text) { return text; }
// A null pointer counts as an empty text.
std::u16string logArgumentText(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

std::u16string logArgumentSignedText(long long value)
{
    return markDeveloperText(StringConverter::int64ToWString(value));
}

std::u16string logArgumentUnsignedText(unsigned long long value)
{
    return markDeveloperText(StringConverter::uint64ToWString(value));
}

} // namespace detail
} // namespace kvr
