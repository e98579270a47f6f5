/*
 * Writes versions as storage text or display text and reads the storage text back. Reading cuts
 * the text into four parts, passes each through readVersionNumber and assigns the object only when
 * all four are numbers, so a failure changes nothing. Display text is for showing only: it carries
 * the developer marker, which fromWString would refuse.
 */
#include "kvr/Vrm.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/Vrm_p.h"

#include <algorithm>
#include <array>

namespace kvr {

namespace detail {

std::optional<unsigned long> readVersionNumber(std::u16string_view text, unsigned long maximum)
{
    // The converter tolerates blanks, signs and decimals; a version number has none.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    try {
        const std::u16string number(text);
        const unsigned long value = maximum <= 255 ? StringConverter::wstringToUChar(number)
                                                   : StringConverter::wstringToUInt(number);
        // A maximum such as 1000 goes through the wider converter, so the limit itself is enforced
        // here.
        if (value > maximum)
            return std::nullopt;
        return value;
    } catch (const Exception&) {
        // A number the converter refuses is reported like any other malformed text, so callers
        // handle one kind of failure.
        return std::nullopt;
    }
}

} // namespace detail

std::u16string Vrm::toWString() const
{
    std::u16string text = StringConverter::formatString(u"%1.%2.%3", StringConverter::ucharToWString(version_),
                                                        StringConverter::ucharToWString(release_),
                                                        StringConverter::ucharToWString(modification_));
    // Build 0 is left out, and reading supplies it again as the default.
    if (build_ != 0) {
        text += u'-';
        text += StringConverter::ucharToWString(build_);
    }
    return text;
}

bool Vrm::fromWString(const std::u16string& text)
{
    const auto firstPoint = text.find(u'.');
    if (firstPoint == std::u16string::npos)
        return false;
    const std::u16string_view all(text);
    // Modification and build default to zero, so "1.2" reads as 1, 2, 0, 0.
    std::array<std::u16string_view, 4> parts{all.substr(0, firstPoint), {}, u"0", u"0"};
    const auto secondPoint = text.find(u'.', firstPoint + 1);
    if (secondPoint == std::u16string::npos) {
        parts[1] = all.substr(firstPoint + 1);
    } else {
        parts[1] = all.substr(firstPoint + 1, secondPoint - firstPoint - 1);
        // A dash counts only after the second point: "1.2-4" leaves "2-4" as the release, which is
        // not a number and is refused.
        const auto dash = text.find(u'-', secondPoint + 1);
        if (dash == std::u16string::npos) {
            parts[2] = all.substr(secondPoint + 1);
        } else {
            parts[2] = all.substr(secondPoint + 1, dash - secondPoint - 1);
            // Everything after the dash must be the build, so "1.2.3-4-5" fails here; Vrmbc cuts
            // off its counter before calling.
            parts[3] = all.substr(dash + 1);
        }
    }
    std::array<std::uint8_t, 4> numbers{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto number = detail::readVersionNumber(parts[i], 255);
        if (!number)
            return false;
        numbers[i] = static_cast<std::uint8_t>(*number);
    }
    *this = Vrm(numbers[0], numbers[1], numbers[2], numbers[3]);
    return true;
}

std::u16string Vrm::toDisplayWString(int level, const std::u16string& infix) const
{
    // Translated now, because the marker on the finished text keeps tr() from looking up any of it
    // later.
    const std::u16string translatedInfix = tr(infix);
    std::u16string text = StringConverter::ucharToWString(version_) + u"." + StringConverter::ucharToWString(release_);
    // An infix shows even at level 0: version 1.5.0 with infix "x" gives "1.5.x" there and
    // "1.5.x0" at level 1.
    if (!translatedInfix.empty() || level != 0)
        text += u"." + translatedInfix;
    if (level != 0)
        text += StringConverter::ucharToWString(modification_);
    // Any level other than 0 and 1 shows the build, negative ones included.
    if (level != 0 && level != 1 && build_ != 0)
        text += u"-" + StringConverter::ucharToWString(build_);
    return markDeveloperText(text);
}

} // namespace kvr
