/*
 * Converts between texts and numbers, booleans, characters and hexadecimal, and offers comparison,
 * splitting, replacing, formatting and XML escaping on top. Number parsing takes one path: TextArg
 * widens narrow text, parseNumber checks it and has readNumber read it as a double, and a small
 * function converts that double to the target type. The noThrow flag of the parsers turns errors
 * into a fallback value; without it they go through raise, which names the public function that
 * was called. Writing ends in decimal, hexDigits, generalForm or roundedDigits. Apart from
 * constant statics no state is kept.
 */
#include "kvr/StringConverter.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/Utf8.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <optional>

namespace kvr {
namespace {

using Fnc = LogNameEntry;

// The function entry is handed down from the public method to this point, so the exception names
// the method the caller used and not the shared helper that found the error. Being noreturn, it
// lets callers such as toBool end without a return.
[[noreturn]] void raise(const MessageEntry& message, const Fnc& function)
{
    throw Exception(LogTextBase(&message), KVR_SITE(function, cat::CLS_StringConverter));
}

// Created once and kept for the life of the process. With it strtod_l expects '.' as the decimal
// point whatever locale the program has set.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

std::u16string latin1ToWide(std::string_view text)
{
    std::u16string wide(text.size(), u'\0');
    // The cast through unsigned char matters where char is signed: byte 0xE9 has to become U+00E9,
    // and sign extension would make it U+FFE9.
    std::transform(text.begin(), text.end(), wide.begin(), [](char c) { return char16_t(static_cast<unsigned char>(c)); });
    return wide;
}

std::u16string asciiToWide(std::string_view text) { return latin1ToWide(text); }

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// Only the ASCII digits count, so readNumber can narrow the characters it accepted to char without
// loss.
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Only a to z are folded, on both sides; other characters must match exactly. The length test
// comes first, so the loop can index both texts with one counter.
bool equalsAsciiIgnoreCase(std::u16string_view text, std::string_view ascii)
{
    if (text.size() != ascii.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t a = text[i];
        char16_t b = static_cast<unsigned char>(ascii[i]);
        if (a >= u'a' && a <= u'z')
            a = a - u'a' + u'A';
        if (b >= u'a' && b <= u'z')
            b = b - u'a' + u'A';
        if (a != b)
            return false;
    }
    return true;
}

// --- number reading ---------------------------------------------------------------

struct NumberReading {
    // Stays 0 when the text holds no number, so "abc" read with noThrow gives 0.
    double value = 0.0;
    // These two flags mark an overflow inside strtod, as for "1e400". The token "1.#INF" does not
    // set them, so it can be told from an overflow.
    bool tooBig = false;
    bool tooSmall = false;
    // Set when text remains after the number, trailing blanks included: "12 " is a wrong format
    // unless noThrow is given.
    bool charactersLeft = false;
};

// Reads a decimal number the way the C library's strtod does in the "C" locale,
// except that hexadecimal notation and the words inf and nan are not accepted;
// then the framework's special tokens ("1.#INF", "#NaN#", ...).
NumberReading readNumber(std::u16string_view text)
{
    NumberReading reading;
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // Counts digits on both sides of the point, so ".5" and "5." are numbers, while "." and "+"
    // are not.
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    // Stays 0 without digits, so the rest below is then the whole text, with its leading blanks
    // and sign. That is how "#NaN#" is recognised and how a text of blanks ends up with characters
    // left.
    std::size_t stop = 0;
    if (digits > 0) {
        if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
            // The exponent is scanned with a second index and taken over only if it has digits.
            // "12e+" is therefore read as 12 with "e+" left over.
            std::size_t j = i + 1;
            if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
                ++j;
            std::size_t exponentDigits = 0;
            while (j < text.size() && isDigit(text[j]))
                ++j, ++exponentDigits;
            if (exponentDigits > 0)
                i = j;
        }
        stop = i;
        std::string ascii(stop - start, '\0');
        // Copying the checked range gives strtod_l a terminated text holding nothing but sign,
        // digits, point and exponent, so it cannot take hexadecimal or words that the scan
        // refused.
        for (std::size_t k = start; k < stop; ++k)
            ascii[k - start] = static_cast<char>(text[k]);
        reading.value = strtod_l(ascii.c_str(), nullptr, cLocale());
        // An underflow sets no flag: "1e-400" simply reads as 0.
        reading.tooBig = reading.value == HUGE_VAL;
        reading.tooSmall = reading.value == -HUGE_VAL;
    }

    std::u16string_view rest = text.substr(stop);
    if (!rest.empty()) {
        const double quietNaN = std::numeric_limits<double>::quiet_NaN();
        // "1.#INF" is read as 1 up to the '#', which leaves "#INF" to be matched here; multiplying
        // by infinity keeps the sign, so "-1.#INF" gives minus infinity.
        if (reading.value == 1.0 || reading.value == -1.0) {
            if (equalsAsciiIgnoreCase(rest, "#INF")) {
                reading.value *= std::numeric_limits<double>::infinity();
                rest = {};
            } else if (equalsAsciiIgnoreCase(rest, "#IND") || equalsAsciiIgnoreCase(rest, "#QNAN")) {
                reading.value = quietNaN;
                rest = {};
            }
        } else if (equalsAsciiIgnoreCase(rest, "#NaN#")) {
            reading.value = quietNaN;
            rest = {};
        }
    }
    reading.charactersLeft = !rest.empty();
    return reading;
}

// What parseNumber checks when errors are raised. The range is inclusive and is left out when low
// equals high, as in doubleBounds.
struct Bounds {
    double low = 0;
    double high = 0; // low == high: no range
    // Asks for a value without a fraction; "3.0" and "1e3" still pass, since the value is tested
    // and not its spelling.
    bool integral = false;
};

constexpr Bounds intBounds{-2147483648.0, 2147483647.0, true};
constexpr Bounds shortBounds{-32768.0, 32767.0, true};
constexpr Bounds uintBounds{0.0, 4294967295.0, true};
constexpr Bounds ucharBounds{0.0, 255.0, true};
// The limits are the largest finite float written as a double. An infinity token therefore raises
// MSG_NumberTooBig or MSG_NumberTooSmall for float, but passes for double.
constexpr Bounds floatBounds{-3.4028234663852886e38, 3.4028234663852886e38, false};
constexpr Bounds doubleBounds{};

// Replaces the first decimal separator by '.' when the caller uses another one.
std::u16string_view withDecimalPoint(std::u16string_view text, char16_t separator, std::u16string& buffer)
{
    // The result may point into the text or into the buffer, so both must outlive it. A text
    // without the separator is left as it is: with ',' as separator "1.5" still reads as 1.5. In
    // "1,234,5" only the first comma changes, and ",5" is left over.
    if (separator == u'.' || separator == 0)
        return text;
    const auto position = text.find(separator);
    if (position == std::u16string_view::npos)
        return text;
    buffer.assign(text);
    buffer[position] = u'.';
    return buffer;
}

// The common check, reading and validation of every number operation. Returns the
// value as read; with noThrow an overflow or a missing text gives 0.
double parseNumber(const std::u16string_view* text, bool noThrow, const Bounds& bounds, const Fnc& function,
                   char16_t separator = u'.')
{
    if (!text) {
        if (noThrow)
            return 0.0;
        raise(cat::MSG_NullPointer, function);
    }
    if (text->empty()) {
        if (noThrow)
            return 0.0;
        raise(cat::MSG_StringEmpty, function);
    }
    std::u16string buffer;
    // The buffer is declared outside the call because the view passed to readNumber may point into
    // it.
    const NumberReading reading = readNumber(withDecimalPoint(*text, separator, buffer));
    // With noThrow neither leftover characters nor bounds count: "12abc" gives 12, and "70000" for
    // a short arrives as 70000 and is limited only by the conversion that follows.
    if (noThrow)
        return reading.tooBig || reading.tooSmall ? 0.0 : reading.value;

    const double v = reading.value;
    // The order decides which message is raised. "1e999x" is reported as too big, not as a wrong
    // format, and "-0.5" for an unsigned type as containing decimals, not as too small.
    if (reading.tooSmall)
        raise(cat::MSG_NumberTooSmall, function);
    if (reading.tooBig)
        raise(cat::MSG_NumberTooBig, function);
    if (reading.charactersLeft)
        raise(cat::MSG_WrongFormat, function);
    // Written as a negated equality so that a NaN, which equals nothing, is refused for integral
    // types. For float and double a NaN passes, because both range comparisons are false for it.
    if (bounds.integral && !(v == std::floor(v)))
        raise(cat::MSG_NumberContainsDecimals, function);
    if (bounds.low != bounds.high) {
        if (v < bounds.low)
            raise(cat::MSG_NumberTooSmall, function);
        if (v > bounds.high)
            raise(cat::MSG_NumberTooBig, function);
    }
    return v;
}

// Truncation toward zero, saturated at the type's limits; a NaN gives 0.
template <class T>
T truncateTo(double v)
{
    // Asked first, since a NaN would fail both limit tests and reach the cast, which is undefined
    // for it.
    if (std::isnan(v))
        return 0;
    v = std::trunc(v);
    // The limits are tested before the cast because casting a double outside the type's range is
    // undefined. The test uses >= since the largest 64-bit integer is rounded up to 2^63 as a
    // double, which is already out of range.
    if (v <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (v >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// The 32-bit unsigned operations keep the low 32 bits of a 64-bit signed conversion.
std::uint32_t truncateToUInt32(double v)
{
    // Matters for values that noThrow lets past the bounds: -1 becomes 4294967295 and 4294967296
    // becomes 0. A value beyond the 64-bit range saturates first, so 1e30 gives 4294967295.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(truncateTo<std::int64_t>(v)));
}

float toFloat(double v)
{
    if (std::isnan(v))
        return std::numeric_limits<float>::quiet_NaN();
    // Values outside the finite range are turned into infinities by hand, because the cast is
    // undefined for them.
    if (v > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (v < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// Narrow arguments are widened (Latin-1) so that one reader serves all forms.
struct TextArg {
    // A null pointer is only remembered here; whether it raises or gives a fallback is decided
    // later by checkText or parseNumber.
    explicit TextArg(const char* text) : present(text != nullptr)
    {
        if (text)
            storage = latin1ToWide(text);
        view = storage;
    }
    // Keeps zero characters inside the string, while the pointer form ends at the first one. The
    // view can be built from storage because storage is declared before it.
    explicit TextArg(const std::string& text) : storage(latin1ToWide(text)), view(storage) {}
    explicit TextArg(const char16_t* text) : present(text != nullptr)
    {
        if (text)
            view = std::u16string_view(text);
    }
    explicit TextArg(const std::u16string& text) : view(text) {}
    // Keeps a missing text apart from an empty one: null here leads to MSG_NullPointer, an empty
    // view to MSG_StringEmpty.
    const std::u16string_view* get() const { return present ? &view : nullptr; }

    bool present = true;
    std::u16string storage;
    // Points either into storage or into the caller's text. A TextArg is therefore meant as a
    // temporary within one call and is not to be copied, since the copy's view would still refer
    // to the first object's storage.
    std::u16string_view view;
};

// The common check of the non-number operations: null and empty texts.
bool checkText(const TextArg& text, bool noThrow, const Fnc& function)
{
    if (!text.present) {
        if (noThrow)
            return false;
        raise(cat::MSG_NullPointer, function);
    }
    if (text.view.empty()) {
        if (noThrow)
            return false;
        raise(cat::MSG_StringEmpty, function);
    }
    // True means at least one character, which is what lets narrowChar and wideChar read view[0]
    // directly.
    return true;
}

bool toBool(const TextArg& text, bool noThrow, const Fnc& function)
{
    if (!checkText(text, noThrow, function))
        return false;
    // The whole text must match; blanks are not skipped and "1" is no boolean. With noThrow an
    // unknown word gives false, which the caller cannot tell from "no".
    for (const char* word : {"true", "yes", "on"})
        if (equalsAsciiIgnoreCase(text.view, word))
            return true;
    for (const char* word : {"false", "no", "off"})
        if (equalsAsciiIgnoreCase(text.view, word))
            return false;
    if (noThrow)
        return false;
    raise(cat::MSG_NotABoolean, function);
}

// --- number writing ---------------------------------------------------------------

template <class Int>
std::string decimal(Int value)
{
    // The longest case, a 64-bit number, takes 20 characters with its sign, so to_chars cannot run
    // out of room.
    std::array<char, 32> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

template <class Int>
std::u16string decimalW(Int value)
{
    return asciiToWide(decimal(value));
}

// A width of 0 or less writes as many digits as the value needs, at least one. A positive width
// gives exactly that many characters: 0x1234 becomes "34" at width 2, and at width 10 with
// maxDigits 8 it becomes "0000001234".
std::string hexDigits(std::uint64_t value, bool upperCase, int width, int maxDigits)
{
    const char* letters = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string digits;
    if (width <= 0) {
        // The loop runs before its test so that the value 0 still gives "0".
        do {
            digits.insert(digits.begin(), letters[value & 0xF]);
            value >>= 4;
        } while (value != 0 && static_cast<int>(digits.size()) < maxDigits);
        return digits;
    }
    const int kept = std::min(width, maxDigits);
    for (int i = 0; i < kept; ++i) {
        digits.insert(digits.begin(), letters[value & 0xF]);
        value >>= 4;
    }
    digits.insert(0, static_cast<std::size_t>(width - kept), '0');
    return digits;
}

// These spellings are the ones readNumber accepts, so a written infinity or NaN can be read back
// as a double.
const char* nonFiniteText(double value)
{
    // NaN has to be asked first: it is not below 0 and would otherwise be written as "1.#INF".
    if (std::isnan(value))
        return "1.#QNAN";
    return value < 0 ? "-1.#INF" : "1.#INF";
}

// The general form: exponential when the decimal exponent is below -1 or above
// digits - 1, fixed otherwise; trailing zeros of the fraction go, the point stays.
std::string generalForm(double value, int significantDigits)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    significantDigits = std::clamp(significantDigits, 1, 60);
    std::array<char, 512> buffer{};
    auto scientific = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific, significantDigits - 1);
    std::string text(buffer.data(), scientific.ptr);
    const auto ePos = text.find('e');
    // The exponent comes from the rounded text, not from the value. 9.99 at two digits is
    // "1.0e+01", so the exponent is 1, and the fixed form below gives "10.".
    const int exponent = std::atoi(text.c_str() + ePos + 1);

    auto stripZeros = [](std::string& number) {
        if (number.find('.') == std::string::npos) {
            number += '.';
            return;
        }
        // Ends at the point at the latest, because a number without one has returned above. 2.500
        // becomes "2.5" and 2.000 becomes "2.".
        while (number.back() == '0')
            number.pop_back();
    };

    // With three digits, 0.5 has exponent -1 and is written "0.5", 0.05 has -2 and becomes
    // "5.e-002", and 1500 has 3 and becomes "1.5e+003".
    if (exponent < -1 || exponent > significantDigits - 1) {
        std::string mantissa = text.substr(0, ePos);
        stripZeros(mantissa);
        std::string exponentDigits = std::to_string(std::abs(exponent));
        // The exponent is padded to at least three digits; to_chars itself writes at least two.
        if (exponentDigits.size() < 3)
            exponentDigits.insert(0, 3 - exponentDigits.size(), '0');
        return mantissa + 'e' + (exponent < 0 ? '-' : '+') + exponentDigits;
    }
    // Turns significant digits into decimals: with exponent 1 two digits stand before the point,
    // so five significant digits leave three decimals.
    auto fixed = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                               significantDigits - (exponent + 1));
    std::string number(buffer.data(), fixed.ptr);
    stripZeros(number);
    return number;
}

// The digits of |value| rounded to `decimals` places (half away from zero), without
// the point and without leading zeros, and the position of the point relative to
// them, as fcvt gives them. The rounding works on the exact decimal expansion of the
// double, so that ties such as 0.5 or 1.25 round the way a reader expects.
void roundedDigits(double value, int decimals, std::string& digits, int& pointPosition)
{
    constexpr int exactFractionDigits = 1074; // enough for every finite double
    // Room for the largest double: 309 digits before the point, the point itself and 1074 after
    // it.
    std::array<char, 1500> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                std::chars_format::fixed, exactFractionDigits);
    std::string text(buffer.data(), result.ptr);
    const auto point = text.find('.');
    std::string all = text.substr(0, point) + text.substr(point + 1);
    int position = static_cast<int>(point);

    // The number of leading digits of the whole expansion to keep. For 1.25 at one decimal the
    // point is at 1, so two digits stay, "12", and the 5 that follows raises them to "13". 1.005
    // at two decimals gives 1.00, because the stored double lies just below the tie.
    const int keep = position + decimals;
    std::string kept;
    // A negative count means that rounding takes place above the first digit, so nothing is kept
    // and the result is zero.
    if (keep >= 0) {
        kept = all.substr(0, std::min<std::size_t>(static_cast<std::size_t>(keep), all.size()));
        kept.resize(static_cast<std::size_t>(keep), '0');
        if (static_cast<std::size_t>(keep) < all.size() && all[static_cast<std::size_t>(keep)] >= '5') {
            int i = static_cast<int>(kept.size()) - 1;
            // Carries through trailing nines. 9.96 at one decimal keeps "99"; both turn to 0, a 1
            // goes in front and the point moves right, giving "100" with the point at 2, which is
            // 10.0. With no digit kept, as for 7 at -1 decimals, the same branch produces the 1.
            for (; i >= 0 && kept[static_cast<std::size_t>(i)] == '9'; --i)
                kept[static_cast<std::size_t>(i)] = '0';
            if (i < 0) {
                kept.insert(kept.begin(), '1');
                ++position;
            } else {
                ++kept[static_cast<std::size_t>(i)];
            }
        }
    }
    const auto firstNonZero = kept.find_first_not_of('0');
    if (firstNonZero == std::string::npos) {
        digits.clear();
        // Zero comes back as an empty digit text; the position then tells doubleToWString how many
        // zeros to write after the point.
        pointPosition = -decimals;
        return;
    }
    digits = kept.substr(firstNonZero);
    // Each leading zero dropped moves the point one place left: 0.05 at two decimals keeps "005"
    // and ends as "5" with position -1.
    pointPosition = position - static_cast<int>(firstNonZero);
}

template <class Container>
void splitInto(const std::u16string& text, const std::u16string& separator, Container& out)
{
    // An empty separator would be found at each position, so the text goes out in one piece.
    if (separator.empty()) {
        out.push_back(text);
        return;
    }
    std::size_t begin = 0;
    for (auto position = text.find(separator); position != std::u16string::npos;
         position = text.find(separator, begin)) {
        // Empty pieces are kept: "a;;b" gives three elements, "a;" gives two, and an empty text
        // gives one empty element. The container is appended to and not cleared.
        out.push_back(text.substr(begin, position - begin));
        begin = position + separator.size();
    }
    out.push_back(text.substr(begin));
}

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Never raises: reading ends at the first character that is no hexadecimal digit, and a text
// without digits gives 0. With more than 16 digits the upper ones are shifted out.
std::uint64_t readHex(const std::u16string& text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X'))
        i += 2;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    // The negative is formed in two's complement, so "-1" has all 64 bits set and the callers'
    // narrowing gives the highest value of their type.
    return negative ? ~value + 1 : value;
}

} // namespace

// --- text to value ------------------------------------------------------------------

bool StringConverter::stringToBool(const char* t, bool n) { return toBool(TextArg(t), n, cat::FNC_stringToBool); }
bool StringConverter::stringToBool(const std::string& t, bool n) { return toBool(TextArg(t), n, cat::FNC_stringToBool); }
bool StringConverter::wstringToBool(const char16_t* t, bool n) { return toBool(TextArg(t), n, cat::FNC_wstringToBool); }
bool StringConverter::wstringToBool(const std::u16string& t, bool n) { return toBool(TextArg(t), n, cat::FNC_wstringToBool); }

namespace {

// With noThrow a longer text is not refused, its first character counts, and a character above
// 0xFF loses its upper byte: U+20AC gives 0xAC.
char narrowChar(const TextArg& text, bool noThrow, const Fnc& function, bool asciiOnly)
{
    if (!checkText(text, noThrow, function))
        return 0;
    if (!noThrow) {
        if (text.view.size() > 1)
            raise(cat::MSG_StringTooLong, function);
        if (asciiOnly && text.view[0] > 0x7F)
            raise(cat::MSG_CanNotConvert, function);
    }
    return static_cast<char>(text.view[0] & 0xFF);
}

char16_t wideChar(const TextArg& text, bool noThrow, const Fnc& function, bool asciiOnly)
{
    if (!checkText(text, noThrow, function))
        return 0;
    if (!noThrow) {
        if (text.view.size() > 1)
            raise(cat::MSG_StringTooLong, function);
        if (asciiOnly && text.view[0] > 0x7F)
            raise(cat::MSG_CanNotConvert, function);
    }
    return text.view[0];
}

} // namespace

// The last argument is false where text and result have the same width. The forms that cross
// between narrow and wide pass true, and so accept only ASCII unless noThrow is set.
char StringConverter::stringToChar(const char* t, bool n) { return narrowChar(TextArg(t), n, cat::FNC_stringToChar, false); }
char StringConverter::stringToChar(const std::string& t, bool n) { return narrowChar(TextArg(t), n, cat::FNC_stringToChar, false); }
char StringConverter::wstringToChar(const char16_t* t, bool n) { return narrowChar(TextArg(t), n, cat::FNC_wstringToChar, true); }
char StringConverter::wstringToChar(const std::u16string& t, bool n) { return narrowChar(TextArg(t), n, cat::FNC_wstringToChar, true); }
char16_t StringConverter::stringToWChar(const char* t, bool n) { return wideChar(TextArg(t), n, cat::FNC_stringToWChar, true); }
char16_t StringConverter::stringToWChar(const std::string& t, bool n) { return wideChar(TextArg(t), n, cat::FNC_stringToWChar, true); }
char16_t StringConverter::wstringToWChar(const char16_t* t, bool n) { return wideChar(TextArg(t), n, cat::FNC_wstringToWChar, false); }
char16_t StringConverter::wstringToWChar(const std::u16string& t, bool n) { return wideChar(TextArg(t), n, cat::FNC_wstringToWChar, false); }

// Defines the four overloads of one number type. The function entry is formed by pasting the
// method name behind FNC_, so a new parser needs a catalogue entry with exactly that name. The
// TextArg temporary lives until the full expression ends, which covers the whole of parseNumber.
#define KVR_NUMBER_PARSERS(Type, narrowName, wideName, bounds, convert)                                        \
    Type StringConverter::narrowName(const char* t, bool n)                                                   \
    {                                                                                                         \
        return convert(parseNumber(TextArg(t).get(), n, bounds, cat::FNC_##narrowName));                       \
    }                                                                                                         \
    Type StringConverter::narrowName(const std::string& t, bool n)                                            \
    {                                                                                                         \
        return convert(parseNumber(TextArg(t).get(), n, bounds, cat::FNC_##narrowName));                       \
    }                                                                                                         \
    Type StringConverter::wideName(const char16_t* t, bool n)                                                 \
    {                                                                                                         \
        return convert(parseNumber(TextArg(t).get(), n, bounds, cat::FNC_##wideName));                         \
    }                                                                                                         \
    Type StringConverter::wideName(const std::u16string& t, bool n)                                           \
    {                                                                                                         \
        return convert(parseNumber(TextArg(t).get(), n, bounds, cat::FNC_##wideName));                         \
    }

// With errors raised the bounds leave only values that fit, so the conversion changes nothing.
// With noThrow it does the limiting: "70000" as a short gives 32767.
KVR_NUMBER_PARSERS(std::int32_t, stringToInt, wstringToInt, intBounds, truncateTo<std::int32_t>)
KVR_NUMBER_PARSERS(std::int32_t, stringToLong, wstringToLong, intBounds, truncateTo<std::int32_t>)
KVR_NUMBER_PARSERS(std::int16_t, stringToShort, wstringToShort, shortBounds, truncateTo<std::int16_t>)
KVR_NUMBER_PARSERS(std::uint32_t, stringToUInt, wstringToUInt, uintBounds, truncateToUInt32)
KVR_NUMBER_PARSERS(std::uint32_t, stringToULong, wstringToULong, uintBounds, truncateToUInt32)
KVR_NUMBER_PARSERS(std::uint8_t, stringToUChar, wstringToUChar, ucharBounds, truncateTo<std::uint8_t>)
#undef KVR_NUMBER_PARSERS

float StringConverter::stringToFloat(const char* t, bool n, char s)
{
    // The separator is widened the same way as the text, so one above 0x7F still matches.
    return toFloat(parseNumber(TextArg(t).get(), n, floatBounds, cat::FNC_stringToFloat, static_cast<unsigned char>(s)));
}
float StringConverter::stringToFloat(const std::string& t, bool n, char s)
{
    return toFloat(parseNumber(TextArg(t).get(), n, floatBounds, cat::FNC_stringToFloat, static_cast<unsigned char>(s)));
}
float StringConverter::wstringToFloat(const char16_t* t, bool n, char16_t s)
{
    return toFloat(parseNumber(TextArg(t).get(), n, floatBounds, cat::FNC_wstringToFloat, s));
}
float StringConverter::wstringToFloat(const std::u16string& t, bool n, char16_t s)
{
    return toFloat(parseNumber(TextArg(t).get(), n, floatBounds, cat::FNC_wstringToFloat, s));
}
double StringConverter::stringToDouble(const char* t, bool n, char s)
{
    // Without a range, only an overflow while reading raises a size error here.
    return parseNumber(TextArg(t).get(), n, doubleBounds, cat::FNC_stringToDouble, static_cast<unsigned char>(s));
}
double StringConverter::stringToDouble(const std::string& t, bool n, char s)
{
    return parseNumber(TextArg(t).get(), n, doubleBounds, cat::FNC_stringToDouble, static_cast<unsigned char>(s));
}
double StringConverter::wstringToDouble(const char16_t* t, bool n, char16_t s)
{
    return parseNumber(TextArg(t).get(), n, doubleBounds, cat::FNC_wstringToDouble, s);
}
double StringConverter::wstringToDouble(const std::u16string& t, bool n, char16_t s)
{
    return parseNumber(TextArg(t).get(), n, doubleBounds, cat::FNC_wstringToDouble, s);
}

std::uint32_t StringConverter::wstringToIndex(const std::u16string& text)
{
    // The shortest index is a bracket pair around one character, so "[]" fails here. The test also
    // makes front() and back() valid below.
    if (text.size() < 3)
        raise(cat::MSG_InvalidIndexFormat, cat::FNC_wstringToIndex);
    if (text.front() != u'[')
        raise(cat::MSG_ExpectedIndexBegin, cat::FNC_wstringToIndex);
    if (text.back() != u']')
        raise(cat::MSG_ExpectedIndexEnd, cat::FNC_wstringToIndex);
    const std::u16string_view inner = std::u16string_view(text).substr(1, text.size() - 2);
    // Fractions are allowed and cut off, so "[2.7]" gives 2. "[-1]" is below the range and raises,
    // since noThrow is not used here.
    constexpr Bounds indexBounds{0.0, 4294967295.0, false};
    return truncateToUInt32(parseNumber(&inner, false, indexBounds, cat::FNC_wstringToIndex));
}

std::uint32_t StringConverter::hexWStringToInt(const std::u16string& text)
{
    return static_cast<std::uint32_t>(readHex(text));
}
std::uint16_t StringConverter::hexStringToUShort(const std::u16string& text)
{
    // Keeps the low 16 bits: "12345" gives 0x2345.
    return static_cast<std::uint16_t>(readHex(text));
}
std::uint8_t StringConverter::hexStringToUChar(const std::u16string& text)
{
    return static_cast<std::uint8_t>(readHex(text));
}

// --- value to text ------------------------------------------------------------------

std::string StringConverter::boolToString(bool v) { return v ? "true" : "false"; }
std::u16string StringConverter::boolToWString(bool v) { return v ? u"true" : u"false"; }
std::string StringConverter::intToString(std::int32_t v) { return decimal(v); }
std::u16string StringConverter::intToWString(std::int32_t v) { return decimalW(v); }
std::string StringConverter::shortToString(std::int16_t v) { return decimal(v); }
std::u16string StringConverter::shortToWString(std::int16_t v) { return decimalW(v); }
std::string StringConverter::longToString(std::int32_t v) { return decimal(v); }
std::u16string StringConverter::longToWString(std::int32_t v) { return decimalW(v); }
std::string StringConverter::ucharToString(std::uint8_t v) { return decimal(static_cast<unsigned>(v)); }
std::u16string StringConverter::ucharToWString(std::uint8_t v) { return decimalW(static_cast<unsigned>(v)); }
std::u16string StringConverter::ushortToWString(std::uint16_t v) { return decimalW(v); }
std::string StringConverter::uintToString(std::uint32_t v) { return decimal(v); }
std::u16string StringConverter::uintToWString(std::uint32_t v) { return decimalW(v); }
std::string StringConverter::ulongToString(std::uint32_t v) { return decimal(v); }
std::u16string StringConverter::ulongToWString(std::uint32_t v) { return decimalW(v); }
std::u16string StringConverter::int64ToWString(std::int64_t v) { return decimalW(v); }
std::u16string StringConverter::uint64ToWString(std::uint64_t v) { return decimalW(v); }
std::string StringConverter::charToString(char v) { return std::string(1, v); }
std::u16string StringConverter::charToWString(char v) { return std::u16string(1, char16_t(static_cast<unsigned char>(v))); }
std::u16string StringConverter::wcharToWString(char16_t v) { return std::u16string(1, v); }
std::string StringConverter::wcharToString(char16_t v)
{
    // wcsToMbs wants a terminated text. A character above 0xFF raises there, and the character 0
    // gives an empty string.
    const char16_t text[2] = {v, 0};
    return wcsToMbs(text);
}

std::string StringConverter::uintToHexString(std::uint32_t v, bool upper, int width)
{
    return hexDigits(v, upper, width, 8);
}
std::u16string StringConverter::uintToHexWString(std::int32_t v, bool upper, int width)
{
    // Negative numbers show their 32-bit pattern: -1 is written as "FFFFFFFF" with upper-case
    // letters.
    return asciiToWide(hexDigits(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)) & 0xFFFFFFFFull, upper, width, 8));
}
std::u16string StringConverter::uintToHexWString(std::uint32_t v, bool upper, int width)
{
    return asciiToWide(hexDigits(v, upper, width, 8));
}
std::u16string StringConverter::uintToHexWString(std::int16_t v, bool upper, int width)
{
    return asciiToWide(hexDigits(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)) & 0xFFFFull, upper, width, 4));
}
std::u16string StringConverter::uintToHexWString(std::uint8_t v, bool upper, int width)
{
    return asciiToWide(hexDigits(v, upper, width, 2));
}
std::u16string StringConverter::uintToHexWString(const void* v, bool upper, int width)
{
    return asciiToWide(hexDigits(reinterpret_cast<std::uintptr_t>(v), upper, width, 2 * sizeof(void*)));
}
std::u16string StringConverter::pointerToWString(const void* pointer)
{
    // Two digits for each byte give pointers one fixed length, leading zeros included.
    return uintToHexWString(pointer, true, 2 * sizeof(void*));
}

// Forty digits show the stored value and not the shortest spelling: 0.1 is written beginning with
// 0.10000000000000000555.
std::u16string StringConverter::doubleToWString(double value) { return asciiToWide(generalForm(value, 40)); }

std::u16string StringConverter::doubleToWString(double value, int decimals, char16_t decimalSeparator)
{
    if (!std::isfinite(value))
        return asciiToWide(nonFiniteText(value));
    std::string digits;
    int p = 0;
    roundedDigits(value, decimals, digits, p);

    std::u16string out;
    const int n = static_cast<int>(digits.size());
    std::string used; // the digits taken from the digit string
    // The point lies left of the digits: "5" at position -1 becomes "0.05". Zero comes here as an
    // empty text with position -decimals, so at two decimals it becomes "0.00".
    if (p < 0) {
        out += u'0';
        out += decimalSeparator;
        out.append(static_cast<std::size_t>(-p), u'0');
        out += asciiToWide(digits);
        used = digits;
    } else if (p == 0) {
        out += u'0';
        if (n > 0) {
            out += decimalSeparator;
            out += asciiToWide(digits);
        }
        used = digits;
    } else {
        // With negative decimals the digits can be fewer than the position: 1234 at -2 has "12"
        // and position 4. Only the two digits are written, and the exponent below makes it
        // "12E+2".
        const int head = std::min(p, n);
        used = digits.substr(0, static_cast<std::size_t>(head));
        out += asciiToWide(used);
        if (n > head) {
            out += decimalSeparator;
            out += asciiToWide(digits.substr(static_cast<std::size_t>(head)));
            used = digits;
        }
        if (used.empty())
            out += u'0'; // zero at a negative count of decimals
    }
    if (decimals < 0)
        out += u"E+" + intToWString(-decimals);
    // A negative value that rounds to zero gets no minus sign: -0.004 at two decimals is written
    // "0.00".
    const bool allZero = used.find_first_not_of('0') == std::string::npos;
    if (std::signbit(value) && !allZero)
        out.insert(out.begin(), u'-');
    return out;
}

std::string StringConverter::doubleToString(double value, int significantDigits)
{
    return generalForm(value, significantDigits);
}
// Widening a float to double is exact, so the digits are those of the float itself.
std::u16string StringConverter::floatToWString(float value) { return asciiToWide(generalForm(value, 40)); }
std::string StringConverter::floatToString(float value) { return generalForm(value, 40); }

std::u16string StringConverter::indexToWString(std::uint32_t index)
{
    return formatString(u"[%1]", uintToWString(index));
}

const std::u16string& StringConverter::infinityText()
{
    // Must stay the same text as in nonFiniteText if written values are to be compared with it.
    static const std::u16string text = u"1.#INF";
    return text;
}
const std::u16string& StringConverter::negativeInfinityText()
{
    static const std::u16string text = u"-1.#INF";
    return text;
}
const std::u16string& StringConverter::nanText()
{
    static const std::u16string text = u"1.#QNAN";
    return text;
}

// --- narrow and wide texts -------------------------------------------------------

std::string StringConverter::wcsToMbs(const char16_t* text)
{
    if (!text)
        raise(cat::MSG_NullPointer, cat::FNC_wcsToMbs);
    std::string out;
    for (const char16_t* c = text; *c; ++c) {
        // Each character becomes one Latin-1 byte, so anything above 0xFF has no counterpart and
        // raises instead of being cut.
        if (*c > 0xFF)
            raise(cat::MSG_InvalidWideCharacters, cat::FNC_wcsToMbs);
        out.push_back(static_cast<char>(*c));
    }
    return out;
}

std::u16string StringConverter::mbsToWcs(const char* text)
{
    if (!text)
        raise(cat::MSG_NullPointer, cat::FNC_mbsToWcs);
    // The counterpart of wcsToMbs: each byte becomes one character, so UTF-8 input is not decoded
    // here; fromUtf8 is for that.
    return latin1ToWide(text);
}

std::string StringConverter::wstringToSingleByteString(const std::u16string& text)
{
    std::string out(text.size(), '\0');
    // Runs over the full length, so zero characters inside the text are kept. toString of the same
    // string passes c_str() and ends at the first zero.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] > 0xFF)
            raise(cat::MSG_InvalidSingleByteCharacters, cat::FNC_wstringToSingleByteString);
        out[i] = static_cast<char>(text[i]);
    }
    return out;
}

// Unlike wcsToMbs, a null pointer does not raise here but is written as the word NULL.
std::string StringConverter::toString(const char16_t* text) { return text ? wcsToMbs(text) : "NULL"; }
std::string StringConverter::toString(const std::u16string& text) { return wcsToMbs(text.c_str()); }
std::u16string StringConverter::toWString(const char* text) { return text ? mbsToWcs(text) : u"NULL"; }
std::u16string StringConverter::toWString(const std::string& text) { return latin1ToWide(text); }
std::u16string StringConverter::qStringToWString(const QString& text) { return text.toStdU16String(); }

std::string StringConverter::toUtf8(std::u16string_view text) { return utf8::encode(text); }

std::u16string StringConverter::fromUtf8(std::string_view text) { return utf8::decodeReplacing(text); }

// --- comparison and case -------------------------------------------------------------

char16_t StringConverter::foldCase(char16_t c) { return QChar::toCaseFolded(c); }

bool StringConverter::equalsIgnoreCase(std::u16string_view a, std::u16string_view b)
{
    // The sizes must be compared first, because std::equal reads as many characters from b as a
    // has. Folding works on single UTF-16 units, so it never changes a length.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return foldCase(x) == foldCase(y); });
}

int StringConverter::compareStrings(const char* a, const char* b, bool caseSensitive)
{
    // A null pointer compares like an empty text.
    const char* x = a ? a : "";
    const char* y = b ? b : "";
    for (;; ++x, ++y) {
        // Comparing as unsigned puts bytes above 0x7F behind the ASCII ones; as signed char they
        // would come first. Folding goes to lower case, so '_' sorts before the letters when case
        // is ignored.
        unsigned char cx = static_cast<unsigned char>(caseSensitive ? *x : asciiLower(*x));
        unsigned char cy = static_cast<unsigned char>(caseSensitive ? *y : asciiLower(*y));
        if (cx != cy)
            return cx < cy ? -1 : 1;
        // Only reached when both characters are equal, so a zero here ends both texts. A text that
        // ends earlier has already lost, as its zero is the smaller value.
        if (cx == 0)
            return 0;
    }
}

int StringConverter::compareWStrings(const char16_t* a, const char16_t* b, bool caseSensitive)
{
    const char16_t* x = a ? a : u"";
    const char16_t* y = b ? b : u"";
    for (;; ++x, ++y) {
        char16_t cx = caseSensitive ? *x : foldCase(*x);
        char16_t cy = caseSensitive ? *y : foldCase(*y);
        if (cx != cy)
            return cx < cy ? -1 : 1;
        if (cx == 0)
            return 0;
    }
}

int StringConverter::compareWStrings(const std::u16string& a, const std::u16string& b, bool caseSensitive)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char16_t cx = caseSensitive ? a[i] : foldCase(a[i]);
        char16_t cy = caseSensitive ? b[i] : foldCase(b[i]);
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    // With the common part equal the shorter text comes first. Lengths are used instead of
    // terminators, so characters behind an inner zero count as well.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string StringConverter::toUpper(const char* text) { return toUpper(std::string(text ? text : "")); }
std::string StringConverter::toLower(const char* text) { return toLower(std::string(text ? text : "")); }

std::string StringConverter::toUpper(const std::string& text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiUpper);
    return out;
}

std::string StringConverter::toLower(const std::string& text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

std::u16string StringConverter::toUpper(const std::u16string& text)
{
    std::u16string out(text);
    // Converts unit by unit and keeps the length, which replace depends on when it applies
    // positions found in the upper-case copy to the text itself.
    std::transform(out.begin(), out.end(), out.begin(), [](char16_t c) { return QChar::toUpper(c); });
    return out;
}

std::u16string StringConverter::toLower(const std::u16string& text)
{
    std::u16string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char16_t c) { return QChar::toLower(c); });
    return out;
}

// --- text utilities --------------------------------------------------------------------

std::u16string StringConverter::formatString(std::u16string_view pattern,
                                             std::initializer_list<std::u16string_view> args)
{
    // Only an estimate of the final length: an argument used once replaces its two-character
    // placeholder, hence the subtraction. Repeated or unused arguments make it inexact, which
    // affects allocation and not the result.
    std::size_t reserve = pattern.size();
    for (const auto& arg : args)
        if (!arg.empty())
            reserve += arg.size() > 2 ? arg.size() - 2 : 0;
    std::u16string out;
    out.reserve(reserve);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        // Only one digit belongs to a placeholder, so "%10" is the first argument followed by 0. A
        // '%' without a digit from 1 to 9 behind it is copied as it is.
        if (c == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'9') {
            const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - u'1');
            // A placeholder without an argument vanishes from the text. Inserted arguments are not
            // scanned again, so a "%2" inside one stays as text.
            if (n < args.size())
                out.append(*(args.begin() + n));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void StringConverter::split(const std::u16string& text, const std::u16string& separator,
                            std::deque<std::u16string>& out)
{
    splitInto(text, separator, out);
}

void StringConverter::split(const std::u16string& text, const std::u16string& separator,
                            std::vector<std::u16string>& out)
{
    splitInto(text, separator, out);
}

std::u16string StringConverter::join(const std::vector<std::u16string>& elements, const std::u16string& separator,
                                     const std::u16string& prefix, const std::u16string& suffix)
{
    // An empty list gives an empty text, without prefix and suffix; a list with one empty element
    // gives both.
    if (elements.empty())
        return {};
    std::u16string out;
    out.reserve(32);
    out += prefix;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0)
            out += separator;
        out += elements[i];
    }
    out += suffix;
    return out;
}

std::u16string StringConverter::trim(const std::u16string& text, bool trailing, bool leading, char16_t character)
{
    if (text.empty() || (!trailing && !leading))
        return text;
    std::size_t begin = 0;
    std::size_t end = text.size();
    if (leading)
        while (begin < end && text[begin] == character)
            ++begin;
    if (trailing)
        while (end > begin && text[end - 1] == character)
            --end;
    return text.substr(begin, end - begin);
}

void StringConverter::replaceAll(std::u16string& text, const std::u16string& search, const std::u16string& replacement)
{
    // An empty search text would match at each position and never come to an end.
    if (search.empty() || search == replacement)
        return;
    for (auto position = text.find(search); position != std::u16string::npos;
         position = text.find(search, position + replacement.size()))
        text.replace(position, search.size(), replacement);
}

std::u16string StringConverter::replace(const std::u16string& text, const std::u16string& search,
                                        const std::u16string& replacement, bool caseSensitive)
{
    std::u16string out(text);
    if (caseSensitive) {
        replaceAll(out, search, replacement);
        return out;
    }
    if (search.empty())
        return out;
    const std::u16string upperText = toUpper(text);
    const std::u16string upperSearch = toUpper(search);
    // Positions come from the unchanged upper-case copy, while out grows or shrinks. Replacing
    // "bc" by "x" in "abcABC" finds 1 and 4; after the first step out is "axABC" and shift is -1,
    // so the second replacement starts at 3 and gives "axAx".
    std::ptrdiff_t shift = 0;
    for (auto position = upperText.find(upperSearch); position != std::u16string::npos;
         position = upperText.find(upperSearch, position + upperSearch.size())) {
        out.replace(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(position) + shift), search.size(), replacement);
        shift += static_cast<std::ptrdiff_t>(replacement.size()) - static_cast<std::ptrdiff_t>(search.size());
    }
    return out;
}

std::u16string StringConverter::replaceControlCharacters(const std::u16string& text, char16_t replacement)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // Tabs and line breaks are in this category too. A replacement of 0 drops the characters
        // instead of exchanging them.
        if (QChar(c).category() == QChar::Other_Control) {
            if (replacement != 0)
                out.push_back(replacement);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string StringConverter::encodeXmlEntities(const char16_t* characters, std::size_t count)
{
    std::u16string out;
    out.reserve(count);
    // Passing false makes the count an upper limit: a zero character before it ends the text.
    appendXmlEntities(out, std::u16string_view(characters, count), false);
    return out;
}

void StringConverter::appendXmlEntities(std::u16string& out, std::u16string_view text, bool wholeText)
{
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t c = text[i];
        switch (c) {
        case u'"':
            out += u"&quot;";
            // Continues the loop over the characters, not the switch, so an escaped character does
            // not reach the code below.
            continue;
        case u'&':
            out += u"&amp;";
            continue;
        case u'\'':
            out += u"&apos;";
            continue;
        case u'<':
            out += u"&lt;";
            continue;
        case u'>':
            out += u"&gt;";
            continue;
        default:
            break;
        }
        // Copies the range from the blank to 'z'. What lies outside is written as a decimal
        // reference: '{' becomes "&#123;" and a line feed "&#10;".
        if (c >= 32 && c <= 122) {
            out.push_back(c);
            continue;
        }
        if (c == 0 && !wholeText)
            return;
        out += u"&#";
        out += uintToWString(c);
        out.push_back(u';');
    }
}

std::u16string StringConverter::integerNumberToNumericFormattedWString(const std::u16string& digits,
                                                                       const std::u16string& pattern)
{
    auto unsupported = [] { raise(cat::MSG_UnsupportedNumericFormat, cat::FNC_integerNumberToNumericFormattedWString); };
    std::u16string result;
    std::size_t remaining = digits.size(); // digits[0, remaining) are not placed yet
    // Length of the literal text placed since the last placeholder, which at the end is the
    // literal text in front of the number.
    std::size_t literalCount = 0;

    // Hands out the digits from the last to the first. When they are used up, '0' gives a zero,
    // '?' a blank and '#' nothing.
    auto nextDigit = [&](char16_t fallback) -> std::optional<char16_t> {
        if (remaining > 0)
            return digits[--remaining];
        if (fallback == 0)
            return std::nullopt;
        return fallback;
    };

    // The pattern is worked from right to left so that the last digit meets the last placeholder.
    // The index is signed because it runs down to -1.
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(pattern.size()) - 1;
    while (i >= 0) {
        const char16_t c = pattern[static_cast<std::size_t>(i)];
        if (c == u'#' || c == u'0' || c == u'?') {
            const char16_t fallback = c == u'#' ? 0 : (c == u'0' ? u'0' : u' ');
            if (auto digit = nextDigit(fallback))
                result.insert(result.begin(), *digit);
            literalCount = 0;
            --i;
        } else if (c == u'"') {
            std::ptrdiff_t closing = i;
            for (;;) {
                const auto opening =
                    closing == 0 ? std::u16string::npos : pattern.rfind(u'"', static_cast<std::size_t>(closing - 1));
                if (opening == std::u16string::npos)
                    unsupported();
                const std::u16string literal =
                    pattern.substr(opening + 1, static_cast<std::size_t>(closing) - opening - 1);
                result.insert(0, literal);
                literalCount += literal.size();
                if (opening > 0 && pattern[opening - 1] == u'"') {
                    // A doubled quote: one quote character, and the left one closes a further literal.
                    result.insert(result.begin(), u'"');
                    literalCount += 1;
                    closing = static_cast<std::ptrdiff_t>(opening) - 1;
                    continue;
                }
                i = static_cast<std::ptrdiff_t>(opening) - 1;
                break;
            }
        } else {
            // Has to throw: i is not moved in this branch, so the loop would never end otherwise.
            unsupported();
        }
    }
    // Digits that found no placeholder go before the placed ones but behind a leading literal. For
    // "1234" and the pattern "No " in quotes followed by 00, the loop gives "No 34" with
    // literalCount 3, and "12" inserted at 3 makes it "No 1234".
    if (remaining > 0)
        result.insert(std::min(literalCount, result.size()), digits, 0, remaining);
    return result;
}

} // namespace kvr
