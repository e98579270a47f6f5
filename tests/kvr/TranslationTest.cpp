/*
 * Checks how tr turns a source text into the shown one: developer texts lose their marker, other
 * texts are looked up in the dictionary, and what is not found is shown without its suffix.
 * Dictionary and current language are global state that addTranslation, setTranslation and
 * resetTranslation change, so each test here starts and ends with a reset.
 */
#include "kvr/Translation.h"

#include <gtest/gtest.h>

namespace {

class Translation : public ::testing::Test {
protected:
    // Resetting before as well as after keeps a test independent of whatever ran earlier in the
    // process.
    void SetUp() override { kvr::resetTranslation(); }
    void TearDown() override { kvr::resetTranslation(); }
};

TEST_F(Translation, DeveloperTextsLoseTheirMarkerAndAreNeverLookedUp)
{
    // Added so that a lookup would show: "Öffnen" below would mean the marked text had been looked
    // up.
    kvr::addTranslation(u"Open", u"Öffnen");
    EXPECT_EQ(kvr::tr(u"\uE000Open"), u"Open");
    EXPECT_EQ(kvr::tr(u"\uE000"), u"");
    // Only the first marker is removed.
    EXPECT_EQ(kvr::tr(u"\uE000\uE000x"), u"\uE000x");
    EXPECT_EQ(kvr::tr(kvr::devText(u"Open")), u"(dev) Open");
    EXPECT_EQ(kvr::tr(kvr::devText(u"")), u"(dev) ");
    EXPECT_TRUE(kvr::isDeveloperText(kvr::markDeveloperText(u"x")));
    EXPECT_FALSE(kvr::isDeveloperText(u""));
}

TEST_F(Translation, SuffixTakesPartInTheLookupButIsNeverShown)
{
    EXPECT_EQ(kvr::tr(u""), u"");
    EXPECT_EQ(kvr::tr(u"Open|^|menu"), u"Open");
    EXPECT_EQ(kvr::tr(u"Open|^|"), u"Open");
    EXPECT_EQ(kvr::tr(u"|^|only suffix"), u"");
    kvr::addTranslation(u"Open|^|menu", u"Öffnen");
    EXPECT_EQ(kvr::tr(u"Open|^|menu"), u"Öffnen");
    // The whole text with its suffix is the key, so the entry for the menu does not serve the
    // button.
    EXPECT_EQ(kvr::tr(u"Open|^|button"), u"Open");
}

TEST_F(Translation, FirstTranslationWinsAndSetTranslationEmptiesTheDictionary)
{
    kvr::addTranslation(u"Yes", u"Ja");
    kvr::addTranslation(u"Yes", u"Jawohl");
    EXPECT_EQ(kvr::tr(u"Yes"), u"Ja");

    kvr::setTranslation(u"Deutsch", u"de");
    EXPECT_EQ(kvr::currentLanguageName(), u"Deutsch");
    EXPECT_EQ(kvr::currentLanguageCode(), u"de");
    EXPECT_EQ(kvr::tr(u"Yes"), u"Yes");

    kvr::resetTranslation();
    EXPECT_EQ(kvr::currentLanguageName(), u"English");
    EXPECT_EQ(kvr::currentLanguageCode(), u"en");
}

TEST_F(Translation, LanguageCodes)
{
    EXPECT_EQ(kvr::languageToCode(0), u"cs");
    EXPECT_EQ(kvr::languageToCode(kvr::Language::German), u"de");
    EXPECT_EQ(kvr::languageToCode(9), u"zh_CN");
    // 11 is the last valid number; 12 and -1 give "Unknown" instead of failing.
    EXPECT_EQ(kvr::languageToCode(11), u"zh_TW");
    EXPECT_EQ(kvr::languageToCode(12), u"Unknown");
    EXPECT_EQ(kvr::languageToCode(-1), u"Unknown");
}

} // namespace
