#pragma once
// Conversions between texts and values, and the text utilities of the framework.
//
// Parsing is strict by default and tolerant with `noThrow`. Nothing here reads the
// process locale: numbers use a decimal point and the exponent letter "e", narrow
// text is Latin-1, and case mapping is the simple Unicode mapping of one code unit.

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class QString;

namespace kvr {

class StringConverter {
public:
    StringConverter() = delete;

    // --- text to value -----------------------------------------------------------
    static bool stringToBool(const char* text, bool noThrow = false);
    static bool stringToBool(const std::string& text, bool noThrow = false);
    static bool wstringToBool(const char16_t* text, bool noThrow = false);
    static bool wstringToBool(const std::u16string& text, bool noThrow = false);

    static char stringToChar(const char* text, bool noThrow = false);
    static char stringToChar(const std::string& text, bool noThrow = false);
    static char wstringToChar(const char16_t* text, bool noThrow = false);
    static char wstringToChar(const std::u16string& text, bool noThrow = false);
    static char16_t stringToWChar(const char* text, bool noThrow = false);
    static char16_t stringToWChar(const std::string& text, bool noThrow = false);
    static char16_t wstringToWChar(const char16_t* text, bool noThrow = false);
    static char16_t wstringToWChar(const std::u16string& text, bool noThrow = false);

    static std::int32_t stringToInt(const char* text, bool noThrow = false);
    static std::int32_t stringToInt(const std::string& text, bool noThrow = false);
    static std::int32_t wstringToInt(const char16_t* text, bool noThrow = false);
    static std::int32_t wstringToInt(const std::u16string& text, bool noThrow = false);
    static std::int32_t stringToLong(const char* text, bool noThrow = false);
    static std::int32_t stringToLong(const std::string& text, bool noThrow = false);
    static std::int32_t wstringToLong(const char16_t* text, bool noThrow = false);
    static std::int32_t wstringToLong(const std::u16string& text, bool noThrow = false);
    static std::int16_t stringToShort(const char* text, bool noThrow = false);
    static std::int16_t stringToShort(const std::string& text, bool noThrow = false);
    static std::int16_t wstringToShort(const char16_t* text, bool noThrow = false);
    static std::int16_t wstringToShort(const std::u16string& text, bool noThrow = false);
    static std::uint32_t stringToUInt(const char* text, bool noThrow = false);
    static std::uint32_t stringToUInt(const std::string& text, bool noThrow = false);
    static std::uint32_t wstringToUInt(const char16_t* text, bool noThrow = false);
    static std::uint32_t wstringToUInt(const std::u16string& text, bool noThrow = false);
    static std::uint32_t stringToULong(const char* text, bool noThrow = false);
    static std::uint32_t stringToULong(const std::string& text, bool noThrow = false);
    static std::uint32_t wstringToULong(const char16_t* text, bool noThrow = false);
    static std::uint32_t wstringToULong(const std::u16string& text, bool noThrow = false);
    static std::uint8_t stringToUChar(const char* text, bool noThrow = false);
    static std::uint8_t stringToUChar(const std::string& text, bool noThrow = false);
    static std::uint8_t wstringToUChar(const char16_t* text, bool noThrow = false);
    static std::uint8_t wstringToUChar(const std::u16string& text, bool noThrow = false);

    static float stringToFloat(const char* text, bool noThrow = false, char decimalSeparator = '.');
    static float stringToFloat(const std::string& text, bool noThrow = false, char decimalSeparator = '.');
    static float wstringToFloat(const char16_t* text, bool noThrow = false, char16_t decimalSeparator = u'.');
    static float wstringToFloat(const std::u16string& text, bool noThrow = false, char16_t decimalSeparator = u'.');
    static double stringToDouble(const char* text, bool noThrow = false, char decimalSeparator = '.');
    static double stringToDouble(const std::string& text, bool noThrow = false, char decimalSeparator = '.');
    static double wstringToDouble(const char16_t* text, bool noThrow = false, char16_t decimalSeparator = u'.');
    static double wstringToDouble(const std::u16string& text, bool noThrow = false, char16_t decimalSeparator = u'.');

    // "[n]" to n.
    static std::uint32_t wstringToIndex(const std::u16string& text);
    // Hexadecimal texts ("ff", "0xFF", " -1"); never fail, nothing read gives 0.
    static std::uint32_t hexWStringToInt(const std::u16string& text);
    static std::uint16_t hexStringToUShort(const std::u16string& text);
    static std::uint8_t hexStringToUChar(const std::u16string& text);

    // --- value to text -----------------------------------------------------------
    static std::string boolToString(bool value);
    static std::u16string boolToWString(bool value);
    static std::string intToString(std::int32_t value);
    static std::u16string intToWString(std::int32_t value);
    static std::string shortToString(std::int16_t value);
    static std::u16string shortToWString(std::int16_t value);
    static std::string longToString(std::int32_t value);
    static std::u16string longToWString(std::int32_t value);
    static std::string ucharToString(std::uint8_t value);
    static std::u16string ucharToWString(std::uint8_t value);
    static std::u16string ushortToWString(std::uint16_t value);
    static std::string uintToString(std::uint32_t value);
    static std::u16string uintToWString(std::uint32_t value);
    static std::string ulongToString(std::uint32_t value);
    static std::u16string ulongToWString(std::uint32_t value);
    static std::u16string int64ToWString(std::int64_t value);
    static std::u16string uint64ToWString(std::uint64_t value);
    static std::string charToString(char value);
    static std::u16string charToWString(char value);
    static std::u16string wcharToWString(char16_t value);
    static std::string wcharToString(char16_t value);

    static std::string uintToHexString(std::uint32_t value, bool upperCase = true, int width = 0);
    static std::u16string uintToHexWString(std::int32_t value, bool upperCase = true, int width = 0);
    static std::u16string uintToHexWString(std::uint32_t value, bool upperCase = true, int width = 0);
    static std::u16string uintToHexWString(std::int16_t value, bool upperCase = true, int width = 0);
    static std::u16string uintToHexWString(std::uint8_t value, bool upperCase = true, int width = 0);
    static std::u16string uintToHexWString(const void* value, bool upperCase = true, int width = 0);
    // Eight upper-case hexadecimal digits.
    static std::u16string pointerToWString(const void* pointer);

    // General form with 40 significant digits ("1.5", "100.", "6.25e-002").
    static std::u16string doubleToWString(double value);
    // Fixed-point form rounded to `decimals` places ("123,46").
    static std::u16string doubleToWString(double value, int decimals, char16_t decimalSeparator = u'.');
    static std::string doubleToString(double value, int significantDigits);
    static std::u16string floatToWString(float value);
    static std::string floatToString(float value);
    static std::u16string indexToWString(std::uint32_t index);

    // --- narrow and wide texts ---------------------------------------------------
    // Narrow text is Latin-1: a wide character above U+00FF cannot be narrowed.
    static std::string wcsToMbs(const char16_t* text);
    static std::u16string mbsToWcs(const char* text);
    static std::string wstringToSingleByteString(const std::u16string& text);
    static std::string toString(const char16_t* text);
    static std::string toString(const std::u16string& text);
    static std::u16string toWString(const char* text);
    static std::u16string toWString(const std::string& text);
    static std::u16string qStringToWString(const QString& text);
    // UTF-8, for host file names and other byte-oriented interfaces.
    static std::string toUtf8(std::u16string_view text);
    static std::u16string fromUtf8(std::string_view text);

    // --- comparison and case -----------------------------------------------------
    // -1, 0 or +1. Without case sensitivity the texts are compared after simple case
    // folding (narrow texts: ASCII letters only).
    static int compareStrings(const char* a, const char* b, bool caseSensitive);
    static int compareWStrings(const char16_t* a, const char16_t* b, bool caseSensitive);
    static int compareWStrings(const std::u16string& a, const std::u16string& b, bool caseSensitive);
    // The one case-folding function of the framework: simple Unicode case folding.
    static char16_t foldCase(char16_t c);
    static bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b);

    static std::string toUpper(const char* text);
    static std::string toUpper(const std::string& text);
    static std::string toLower(const char* text);
    static std::string toLower(const std::string& text);
    static std::u16string toUpper(const std::u16string& text);
    static std::u16string toLower(const std::u16string& text);

    // --- text utilities ----------------------------------------------------------
    // Replaces "%1".."%9" by the arguments; other '%' stay.
    static std::u16string formatString(std::u16string_view pattern, std::initializer_list<std::u16string_view> args);
    template <class... Args>
        requires(sizeof...(Args) <= 9)
    static std::u16string formatString(std::u16string_view pattern, const Args&... args)
    {
        return formatString(pattern, {std::u16string_view(args)...});
    }

    static void split(const std::u16string& text, const std::u16string& separator, std::deque<std::u16string>& out);
    static void split(const std::u16string& text, const std::u16string& separator, std::vector<std::u16string>& out);
    static std::u16string join(const std::vector<std::u16string>& elements, const std::u16string& separator,
                               const std::u16string& prefix = {}, const std::u16string& suffix = {});
    static std::u16string trim(const std::u16string& text, bool trailing = true, bool leading = true,
                               char16_t character = u' ');
    static void replaceAll(std::u16string& text, const std::u16string& search, const std::u16string& replacement);
    static std::u16string replace(const std::u16string& text, const std::u16string& search,
                                  const std::u16string& replacement, bool caseSensitive);
    // A replacement of 0 removes the control characters.
    static std::u16string replaceControlCharacters(const std::u16string& text, char16_t replacement);
    // The markup characters as entities, every other code unit below 0x20 or above 0x7A
    // as a decimal character reference; the text ends at a NUL.
    static std::u16string encodeXmlEntities(const char16_t* characters, std::size_t count);
    // The same escape, appended to `out`. With `wholeText` a NUL becomes "&#0;" instead
    // of ending the text.
    static void appendXmlEntities(std::u16string& out, std::u16string_view text, bool wholeText);
    static std::u16string encodeXmlEntities(std::u16string_view text)
    {
        return encodeXmlEntities(text.data(), text.size());
    }
    // Lays the digits of an integer into a pattern of '#', '0', '?' and quoted literals.
    static std::u16string integerNumberToNumericFormattedWString(const std::u16string& digits,
                                                                 const std::u16string& pattern);

    // Texts of non-finite doubles.
    static const std::u16string& infinityText();         // "1.#INF"
    static const std::u16string& negativeInfinityText(); // "-1.#INF"
    static const std::u16string& nanText();              // "1.#QNAN"
};

} // namespace kvr
