#pragma once
// The character-case rule of text, character and path parameters: keep texts as they
// are, or turn them into upper or lower case. Mixed into the parameter classes, which
// hear of a new rule through onCharacterCaseChanged.

#include "kvr/Iid.h"

#include <cstdint>
#include <string>

namespace kvr::base {

class Array;

class CharacterCaseProperty {
public:
    enum CharacterCase : std::int32_t {
        KeepCase = 0,
        UpperCase = 1,
        // Every other stored value acts as this one.
        LowerCase = 2,
    };

    virtual ~CharacterCaseProperty() = default;

    std::int32_t getCharacterCase() const { return characterCase_; }
    // A different rule is stored and reported to onCharacterCaseChanged("characterCase").
    virtual void setCharacterCase(std::int32_t characterCase, const Iid& originator);

    // Applies the rule to the text; true when that changed it. Wide texts by the
    // simple Unicode case mapping, narrow ones by the single-byte mapping.
    bool applyCharacterCase(std::u16string& text) const;
    bool applyCharacterCase(std::string& text) const;

    // The element "characterCase" (Int); a stored value outside 0 to 2 reads as 0.
    void addCharacterCaseToArray(Array& array) const;
    void readCharacterCaseFromArray(const Array& array);

protected:
    explicit CharacterCaseProperty(std::int32_t characterCase = KeepCase) : characterCase_(characterCase) {}
    CharacterCaseProperty(const CharacterCaseProperty&) = default;
    CharacterCaseProperty& operator=(const CharacterCaseProperty&) = default;

    virtual void onCharacterCaseChanged(const std::u16string& key, const Iid& originator) = 0;

private:
    std::int32_t characterCase_;
};

} // namespace kvr::base
