/*
 * Holds one case rule and applies it to wide and narrow texts through a shared template. A rule
 * set by a caller is reported to the derived class, while one read from an array is stored without
 * a report.
 */
#include "kvr/base/param/CharacterCaseProperty.h"

#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"

namespace kvr::base {

namespace {

constexpr char16_t characterCaseKey[] = u"characterCase";

template <class Text>
bool applyRule(std::int32_t rule, Text& text)
{
    if (rule == CharacterCaseProperty::KeepCase)
        return false;
    Text changed = rule == CharacterCaseProperty::UpperCase ? StringConverter::toUpper(text)
                                                            : StringConverter::toLower(text);
    // True means a real change: with UpperCase, "Ab" becomes "AB" and answers true, but "AB" stays
    // and answers false.
    if (changed == text)
        return false;
    text = std::move(changed);
    return true;
}

} // namespace

void CharacterCaseProperty::setCharacterCase(std::int32_t characterCase, const Iid& originator)
{
    if (characterCase == characterCase_)
        return;
    characterCase_ = characterCase;
    onCharacterCaseChanged(characterCaseKey, originator);
}

bool CharacterCaseProperty::applyCharacterCase(std::u16string& text) const
{
    return applyRule(characterCase_, text);
}

bool CharacterCaseProperty::applyCharacterCase(std::string& text) const
{
    return applyRule(characterCase_, text);
}

void CharacterCaseProperty::addCharacterCaseToArray(Array& array) const
{
    array.addInt(characterCaseKey, characterCase_, Iid::silent());
}

void CharacterCaseProperty::readCharacterCaseFromArray(const Array& array)
{
    // As unsigned, a negative number becomes a large one (-1 turns into 4294967295), so a single
    // comparison rejects both ends.
    const auto stored = static_cast<std::uint32_t>(array.getInt(characterCaseKey, KeepCase));
    characterCase_ = stored <= LowerCase ? static_cast<std::int32_t>(stored) : KeepCase;
}

} // namespace kvr::base
