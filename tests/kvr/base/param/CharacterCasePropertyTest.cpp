// The character-case rule of text parameters: conversion of wide and narrow texts,
// the report of a new rule, and the stored rule.

#include "kvr/base/param/CharacterCaseProperty.h"

#include "kvr/base/data/Array.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kvr::base;

// Gives the rule an owner whose hook records the key of each report, so the tests can count
// reports as well as compare rules. The originator is ignored.
class CaseOwner : public CharacterCaseProperty {
public:
    explicit CaseOwner(std::int32_t rule = KeepCase) : CharacterCaseProperty(rule) {}
    std::vector<std::u16string> reports;

protected:
    void onCharacterCaseChanged(const std::u16string& key, const kvr::Iid&) override { reports.push_back(key); }
};

TEST(CharacterCaseProperty, RulesConvertWideAndNarrowTexts)
{
    // The wide texts contain an accented and a Greek letter, so a conversion limited to ASCII
    // would fail on them.
    const struct {
        std::int32_t rule;
        std::u16string wide;
        std::u16string wideExpected;
        std::string narrow;
        std::string narrowExpected;
    } cases[] = {
        {0, u"MiXed \u00e9", u"MiXed \u00e9", "MiXed", "MiXed"},
        {1, u"MiXed \u00e9\u03b1", u"MIXED \u00c9\u0391", "MiXed 1", "MIXED 1"},
        {2, u"MiXed \u00c9\u0391", u"mixed \u00e9\u03b1", "MiXed 1", "mixed 1"},
        // Every other rule lowers.
        {7, u"ABC", u"abc", "ABC", "abc"},
        {-1, u"ABC", u"abc", "ABC", "abc"},
        // Narrow texts change their ASCII letters only, whatever the process locale.
        {1, u"\u00e9", u"\u00c9", "\xe9x", "\xe9X"},
    };
    for (const auto& c : cases) {
        const CaseOwner owner(c.rule);
        // The text is converted in place, so a copy is passed and c.wide stays available for the
        // comparison. The returned flag tells whether any character changed, not whether a rule
        // was applied.
        std::u16string wide = c.wide;
        EXPECT_EQ(owner.applyCharacterCase(wide), c.wide != c.wideExpected) << c.rule;
        EXPECT_EQ(wide, c.wideExpected) << c.rule;
        std::string narrow = c.narrow;
        EXPECT_EQ(owner.applyCharacterCase(narrow), c.narrow != c.narrowExpected) << c.rule;
        EXPECT_EQ(narrow, c.narrowExpected) << c.rule;
    }
    // A text that already obeys the rule gives false, even though the rule is not KeepCase.
    std::u16string unchanged = u"abc 1";
    EXPECT_FALSE(CaseOwner(CharacterCaseProperty::LowerCase).applyCharacterCase(unchanged));
}

TEST(CharacterCaseProperty, OnlyANewRuleIsReported)
{
    CaseOwner owner;
    // The owner starts with KeepCase, so this call sets nothing new. Of the two UpperCase calls
    // below, the first alone is reported.
    owner.setCharacterCase(CharacterCaseProperty::KeepCase, kvr::Iid::null());
    EXPECT_TRUE(owner.reports.empty());
    owner.setCharacterCase(CharacterCaseProperty::UpperCase, kvr::Iid::null());
    owner.setCharacterCase(CharacterCaseProperty::UpperCase, kvr::Iid::null());
    EXPECT_EQ(owner.getCharacterCase(), CharacterCaseProperty::UpperCase);
    EXPECT_EQ(owner.reports, std::vector<std::u16string>{u"characterCase"});
}

TEST(CharacterCaseProperty, StoredRulesOutsideTheKnownOnesReadAsKeep)
{
    const kvr::Iid silent = kvr::Iid::silent();
    // Reading is stricter than the constructor: 7 and -1 lower a text when given directly, as
    // shown above, but are read from an array as 0.
    const std::pair<std::int32_t, std::int32_t> stored[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {7, 0}, {-1, 0}};
    for (const auto& [written, read] : stored) {
        Array array;
        array.addInt(u"characterCase", written, silent);
        // Starting from UpperCase makes a result of 0 come from the array and not from the initial
        // state.
        CaseOwner owner(CharacterCaseProperty::UpperCase);
        owner.readCharacterCaseFromArray(array);
        EXPECT_EQ(owner.getCharacterCase(), read) << written;
        // Reading replaces the rule without a report, even where it differs from the former one.
        EXPECT_TRUE(owner.reports.empty());
    }
    CaseOwner owner(CharacterCaseProperty::LowerCase);
    // A missing entry also resets the rule to KeepCase; the LowerCase set before is not kept.
    owner.readCharacterCaseFromArray(Array());
    EXPECT_EQ(owner.getCharacterCase(), CharacterCaseProperty::KeepCase);

    Array written;
    CaseOwner(CharacterCaseProperty::LowerCase).addCharacterCaseToArray(written);
    ASSERT_EQ(written.getSize(), 1u);
    EXPECT_EQ(written.getInt(u"characterCase"), 2);
}

} // namespace
