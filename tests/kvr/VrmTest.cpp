/*
 * Checks the version types: Vrm holds four numbers, and Vrmbc adds a counter to a Vrm. The rule
 * behind many cases is that a fourth number, the build, of 0 marks the finished version: it ranks
 * above the other builds, is left out of the text and allows no counter. Texts are parsed, written
 * and parsed again. Tests that use display texts or the current language reset the global
 * translation state themselves, since there is no fixture here.
 */
#include "kvr/Vrm.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "support/Raises.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using kvr::Vrm;
using kvr::Vrmbc;

using kvr::test::utf8;

TEST(Vrm, OrderRanksTheFinishedBuildHighest)
{
    struct Case {
        Vrm lower;
        Vrm higher;
    };
    // The first three numbers compare in the usual way; only in the fourth does 0 rank highest, so
    // 1.2.3-200 is below 1.2.3. That holds within one version only: 1.2.3 is still below 1.2.4-1.
    const Case cases[] = {
        {{1, 2, 3, 5}, {1, 2, 3, 9}},   {{1, 2, 3, 9}, {1, 2, 3, 0}},     {{1, 2, 3, 0}, {1, 2, 4, 1}},
        {{1, 2, 3, 200}, {1, 2, 3, 0}}, {{1, 2, 3, 1}, {1, 2, 3, 0}},     {{1, 2, 255, 0}, {1, 3, 0, 1}},
        {{1, 255, 0, 0}, {2, 0, 0, 1}}, {{0, 0, 0, 255}, {0, 0, 0, 0}},   {{9, 0, 0, 0}, {10, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.lower.toWString() + u" < " + c.higher.toWString()));
        EXPECT_TRUE(c.lower < c.higher);
        EXPECT_FALSE(c.higher < c.lower);
        EXPECT_TRUE(c.higher > c.lower && c.lower <= c.higher && c.higher >= c.lower);
        EXPECT_FALSE(c.lower == c.higher);
    }
    const Vrm same(1, 2, 3, 0);
    // An equal value must not be less than itself, or sorting and ordered containers would break.
    EXPECT_FALSE(same < same);
    EXPECT_FALSE(Vrm(1, 2, 3, 4) < Vrm(1, 2, 3, 4));
}

TEST(Vrm, ParsesOnlyStorageTextsAndLeavesTheValueOnFailure)
{
    struct Case {
        const char16_t* text;
        std::optional<Vrm> expected;
    };
    // Two or three numbers joined by points, and a build after a dash only when there are three.
    // Each number is at most 255. Leading zeros are accepted; signs, blanks and exponents are not,
    // although a general number reader may take them.
    const Case cases[] = {
        {u"1.2", Vrm(1, 2, 0, 0)},
        {u"1.2.3", Vrm(1, 2, 3, 0)},
        {u"1.2.3-4", Vrm(1, 2, 3, 4)},
        {u"255.255.255-255", Vrm(255, 255, 255, 255)},
        {u"01.002.3", Vrm(1, 2, 3, 0)},
        {u"7", std::nullopt},
        {u"", std::nullopt},
        {u"1.2.3-256", std::nullopt},
        {u"256.0", std::nullopt},
        {u"1.2.", std::nullopt},
        {u".2", std::nullopt},
        {u"1.", std::nullopt},
        {u"1.2-3", std::nullopt},
        {u"1.2.3-", std::nullopt},
        {u"1.2.3.4", std::nullopt},
        {u"1.2.3-4-5", std::nullopt},
        {u" 1.2.3", std::nullopt},
        {u"1.2.3 ", std::nullopt},
        {u"+1.2.3", std::nullopt},
        {u"1.2.3e0", std::nullopt},
        {u"a.b.c", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.text));
        // A start value that no row expects, so that a parse that fails halfway and has already
        // stored a number shows up below.
        Vrm vrm(9, 8, 7, 6);
        EXPECT_EQ(vrm.fromWString(c.text), c.expected.has_value());
        EXPECT_EQ(vrm, c.expected.value_or(Vrm(9, 8, 7, 6)));
    }
}

TEST(Vrm, StorageAndDisplayTexts)
{
    EXPECT_EQ(Vrm().toWString(), u"0.0.0");
    EXPECT_EQ(Vrm(1, 3, 0, 0).toWString(), u"1.3.0");
    EXPECT_EQ(Vrm(1, 5, 0, 2).toWString(), u"1.5.0-2");
    // One version with a build and one without, as the second form has to give the 0 back without
    // it being in the text.
    for (const Vrm& vrm : {Vrm(1, 5, 0, 2), Vrm(255, 0, 17, 0)}) {
        Vrm back;
        ASSERT_TRUE(back.fromWString(vrm.toWString()));
        EXPECT_EQ(back, vrm);
    }

    // An entry for "SP" left by an earlier test would change the expected texts.
    kvr::resetTranslation();
    const Vrm product(1, 5, 0, 2);
    struct Case {
        Vrm vrm;
        int level;
        const char16_t* infix;
        const char16_t* expected;
    };
    // Level 0 shows two numbers, 1 adds the third and 2 the build; 3 shows no more than 2, and a
    // build of 0 is left out. The infix stands before the third number, and at level 0 it appears
    // without that number.
    const Case cases[] = {
        {product, 0, u"", u"1.5"},          {product, 1, u"", u"1.5.0"},
        {product, 2, u"", u"1.5.0-2"},      {product, 3, u"", u"1.5.0-2"},
        {Vrm(1, 5, 0), 2, u"", u"1.5.0"},   {product, 0, u"SP", u"1.5.SP"},
        {product, 2, u"SP", u"1.5.SP0-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        const std::u16string text = c.vrm.toDisplayWString(c.level, c.infix);
        EXPECT_TRUE(kvr::isDeveloperText(text));
        EXPECT_EQ(kvr::tr(text), c.expected);
    }
    // tr does not look up a text marked as a developer text, so the infix must be translated while
    // toDisplayWString builds the text. The entry therefore has to exist before that call.
    kvr::addTranslation(u"SP", u"Service Pack ");
    EXPECT_EQ(kvr::tr(product.toDisplayWString(1, u"SP")), u"1.5.Service Pack 0");
    kvr::resetTranslation();
}

TEST(Vrmbc, AFinishedVersionCannotHaveACounter)
{
    EXPECT_NO_THROW(Vrmbc(Vrm(1, 2, 3, 4), 5));
    EXPECT_NO_THROW(Vrmbc(Vrm(1, 2, 3, 0), 0));
    // The only difference from the accepted call above is the counter of 1 beside build 0.
    const auto e = testsupport::raisedBy([&] { Vrmbc(Vrm(1, 2, 3, 0), 1); });
    ASSERT_TRUE(e) << "a counter with build 0 must raise";
    EXPECT_EQ(e->getMessageEntry(), &kvr::cat::MSG_VrmbcNotCompleted);
    EXPECT_EQ(e->getReason(), u"Vrmbc is finalized but not completed");
    EXPECT_EQ(e->getFunctionName(), u"FNC_validate");
    EXPECT_EQ(e->getLogClassName(), u"CLS_Vrmbc");
    EXPECT_EQ(e->getType(), kvr::LogTypeError);
}

TEST(Vrmbc, ParsesTheCounterAfterTheSecondDash)
{
    struct Case {
        const char16_t* text;
        std::optional<Vrmbc> expected;
    };
    // The counter goes up to 4294967295, the largest 32-bit value, and one more is refused.
    // "1.2.3-0-5" breaks the rule on finished versions; the parser answers false here, while the
    // constructor raises.
    const Case cases[] = {
        {u"1.2.3-4-5", Vrmbc(Vrm(1, 2, 3, 4), 5)},
        {u"1.2.3-4", Vrmbc(Vrm(1, 2, 3, 4), 0)},
        {u"1.2.3", Vrmbc(Vrm(1, 2, 3, 0), 0)},
        {u"1.2.3-4-4294967295", Vrmbc(Vrm(1, 2, 3, 4), 4294967295u)},
        {u"1.2.3-0-5", std::nullopt},
        {u"1.2.3-4-4294967296", std::nullopt},
        {u"1.2.3-4-", std::nullopt},
        {u"1.2.3-4-x", std::nullopt},
        {u"1.2.3-4-5-6", std::nullopt},
        {u"1.2-3-4", std::nullopt},
    };
    const Vrmbc before(Vrm(9, 9, 9, 9), 9);
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.text));
        // A fresh copy for each row, so that a failed parse can be compared with the untouched
        // value.
        Vrmbc value = before;
        EXPECT_EQ(value.fromWString(c.text), c.expected.has_value());
        EXPECT_EQ(value, c.expected.value_or(before));
        if (c.expected) {
            Vrmbc back;
            // Writing and reading again must also work where the counter or the build is 0.
            ASSERT_TRUE(back.fromWString(value.toWString()));
            EXPECT_EQ(back, value);
        }
    }
}

TEST(Vrmbc, TranslationStateKeepsTheVersionUntilReset)
{
    kvr::resetTranslation();
    EXPECT_EQ(kvr::currentTranslationVersion(), Vrmbc());
    kvr::addTranslation(u"Open", u"Öffnen");
    // The version comes with the language, and the entry added just before is gone afterwards, as
    // the lookup of "Open" shows.
    kvr::setTranslation(u"Deutsch", u"de", Vrmbc(Vrm(1, 6, 2, 97), 3));
    EXPECT_EQ(kvr::currentTranslationVersion(), Vrmbc(Vrm(1, 6, 2, 97), 3));
    EXPECT_EQ(kvr::currentLanguageCode(), u"de");
    EXPECT_EQ(kvr::tr(u"Open"), u"Open");
    kvr::resetTranslation();
    EXPECT_EQ(kvr::currentTranslationVersion(), Vrmbc());
    EXPECT_EQ(kvr::currentLanguageName(), u"English");
}

} // namespace
