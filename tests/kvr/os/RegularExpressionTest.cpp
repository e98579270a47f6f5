/*
 * Searches UTF-16 texts with expressions built from a pattern and a case flag, and checks both the
 * position and the captured groups. indexIn gives the start of the first match or -1, and cap then
 * reads the groups of that latest search, so the search has to come first. Group 0 is the whole
 * match. A group that took no part, or one read after a failed search, is expected as empty text.
 */
#include "kvr/os/RegularExpression.h"

#include <gtest/gtest.h>

namespace kvr::os {
namespace {

// The pattern by which version texts are found in file names.
const std::u16string versionPattern =
    u"(\\d+\\.\\d+\\.\\d+(?:-\\d+)?)(?:\\s(Pre-alpha|Alpha|Beta|Gamma|RC1|RC2|RC3|RC4|RC5))?";

TEST(RegularExpressionTest, VersionTextsAreFoundWithTheirGroups)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::int32_t position;
        std::u16string whole, version, stage;
    };
    // In the row with two blanks, \s takes one blank and no stage name starts with the other, so
    // the optional tail is dropped and the match ends after 1.3.0.
    const Case cases[] = {
        {"stage before the extension", u"Vorn 1.5.0 Beta.uopt", 5, u"1.5.0 Beta", u"1.5.0", u"Beta"},
        {"build number, no stage", u"x1.6.2-83.uopt", 1, u"1.6.2-83", u"1.6.2-83", u""},
        {"release candidate", u"1.3.0 RC3", 0, u"1.3.0 RC3", u"1.3.0", u"RC3"},
        {"stage in the wrong case", u"1.3.0 rc3", 0, u"1.3.0", u"1.3.0", u""},
        {"two numbers only", u"1.3 Beta", -1, u"", u"", u""},
        {"two blanks before the stage", u"1.3.0  Beta", 0, u"1.3.0", u"1.3.0", u""},
        {"stage with a hyphen", u"1.3.0 Pre-alpha", 0, u"1.3.0 Pre-alpha", u"1.3.0", u"Pre-alpha"},
        {"first of two versions", u"from 10.20.30-400 Gamma to 2.0.0", 5, u"10.20.30-400 Gamma", u"10.20.30-400",
         u"Gamma"},
        {"empty text", u"", -1, u"", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegularExpression expression(versionPattern, true);
        EXPECT_EQ(expression.indexIn(c.text), c.position);
        EXPECT_EQ(expression.cap(0), c.whole);
        EXPECT_EQ(expression.cap(1), c.version);
        EXPECT_EQ(expression.cap(2), c.stage);
        // The pattern has two groups, so this index lies past the last one and still has to give
        // empty text.
        EXPECT_EQ(expression.cap(3), u"");
    }
}

TEST(RegularExpressionTest, AFailedSearchForgetsTheGroupsOfTheLastMatch)
{
    // One object serves both searches, because a new one would have no groups to forget.
    RegularExpression expression(versionPattern, true);
    ASSERT_EQ(expression.indexIn(u"1.2.3 Beta"), 0);
    EXPECT_EQ(expression.indexIn(u"none"), -1);
    EXPECT_EQ(expression.cap(0), u"");
    EXPECT_EQ(expression.cap(2), u"");
}

TEST(RegularExpressionTest, CaseSensitivityFollowsTheFlag)
{
    RegularExpression sensitive(u"Beta\\s(\\w+)", true);
    RegularExpression insensitive(u"Beta\\s(\\w+)", false);
    EXPECT_EQ(sensitive.indexIn(u"a BETA Łukasz"), -1);
    EXPECT_EQ(insensitive.indexIn(u"a BETA Łukasz"), 2);
    // The first letter lies outside ASCII, so \w has to match by Unicode letter classes.
    EXPECT_EQ(insensitive.cap(1), u"Łukasz");
}

TEST(RegularExpressionTest, AnInvalidPatternMatchesNothing)
{
    for (const std::u16string pattern : {u"(\\d+", u"[a-", u"a{2,1}"}) {
        // The patterns are plain ASCII, so narrowing each unit to char loses nothing.
        SCOPED_TRACE(std::string(pattern.begin(), pattern.end()));
        RegularExpression expression(pattern, true);
        for (const std::u16string text : {u"", u"(12", u"[a-", u"aa"})
            EXPECT_EQ(expression.indexIn(text), -1);
        EXPECT_EQ(expression.cap(0), u"");
    }
}

} // namespace
} // namespace kvr::os
