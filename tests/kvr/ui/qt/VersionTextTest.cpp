// Product versions read from texts such as the folder names of earlier installations.

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/ui/qt/VersionText.h"
#include "kvr/Messages.h"

#include <clocale>
#include "support/Raises.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using kvr::DevelopmentPhase;
using kvr::ProductVersion;
using kvr::ReleaseState;
using kvr::Vrm;
using kvr::ui::qt::parseVersionText;

// What a text must yield besides the module id 2 and both years 2008, which checkCases passes in
// itself.
struct Expected {
    Vrm vrm;
    DevelopmentPhase::Enum phase;
    ReleaseState::Enum state;
};

struct Case {
    const char* name;
    std::u16string text;
    std::optional<Expected> expected; // nothing: no version
};

// A stage word gives its phase with ReleaseState::None, an RC word gives Gamma with that
// candidate, and a text without a recognised word gives Gamma with Release. An odd build number
// needs a stage word: 1.6.2-83 yields nothing, yet 1.6.2-83 Beta is a version. This is also why
// the largest released build in the table is 254.
const Case cases[] = {
    {"stage word before the extension", u"Vorn 1.5.0 Beta.uopt",
     Expected{Vrm(1, 5, 0), DevelopmentPhase::Beta, ReleaseState::None}},
    {"released build", u"Vantrel 1.6.2-82",
     Expected{Vrm(1, 6, 2, 82), DevelopmentPhase::Gamma, ReleaseState::Release}},
    {"release candidate", u"1.3.0 RC2", Expected{Vrm(1, 3, 0), DevelopmentPhase::Gamma, ReleaseState::RC2}},
    {"development build with stage", u"1.6.2-83 Beta",
     Expected{Vrm(1, 6, 2, 83), DevelopmentPhase::Beta, ReleaseState::None}},
    {"pre-alpha", u"x1.0.0-4 Pre-alpha", Expected{Vrm(1, 0, 0, 4), DevelopmentPhase::PreAlpha, ReleaseState::None}},
    {"alpha", u"1.0.0 Alpha", Expected{Vrm(1, 0, 0), DevelopmentPhase::Alpha, ReleaseState::None}},
    {"gamma", u"1.6.1-9 Gamma", Expected{Vrm(1, 6, 1, 9), DevelopmentPhase::Gamma, ReleaseState::None}},
    {"RC5", u"1.5.0-84 RC5", Expected{Vrm(1, 5, 0, 84), DevelopmentPhase::Gamma, ReleaseState::RC5}},
    {"tab before the stage word", u"1.5.0\tBeta", Expected{Vrm(1, 5, 0), DevelopmentPhase::Beta, ReleaseState::None}},
    {"two blanks: no stage word", u"1.5.0  Beta",
     Expected{Vrm(1, 5, 0), DevelopmentPhase::Gamma, ReleaseState::Release}},
    {"stage words are case-sensitive", u"1.5.0 beta",
     Expected{Vrm(1, 5, 0), DevelopmentPhase::Gamma, ReleaseState::Release}},
    {"unknown candidate", u"1.5.0 RC6", Expected{Vrm(1, 5, 0), DevelopmentPhase::Gamma, ReleaseState::Release}},
    {"the first version counts", u"1.2.3 then 2.0.0 Beta",
     Expected{Vrm(1, 2, 3), DevelopmentPhase::Gamma, ReleaseState::Release}},
    {"largest numbers", u"255.255.255-254",
     Expected{Vrm(255, 255, 255, 254), DevelopmentPhase::Gamma, ReleaseState::Release}},
    {"two numbers only", u"Vorn 1.5 Beta", std::nullopt},
    {"no version", u"Settings.cmm", std::nullopt},
    {"empty", u"", std::nullopt},
    {"number above 255", u"1.256.0", std::nullopt},
    {"build above 255", u"1.6.2-300", std::nullopt},
    {"released odd build", u"1.6.2-83", std::nullopt},
    {"candidate of an odd build", u"1.5.0-83 RC1", std::nullopt},
};

// Shared by two tests, so that the same table runs under the default and under a German locale.
void checkCases()
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kvr::AutoPointer<ProductVersion> version = parseVersionText(c.text, 2, 2008, 2008);
        if (!c.expected) {
            EXPECT_FALSE(version.get());
            // There is no object to look into for these rows, so the checks below must not be
            // reached.
            continue;
        }
        // A failure here leaves checkCases and drops the remaining rows, but the calling test goes
        // on, so the locale test still gets to restore its locale.
        ASSERT_TRUE(version.get());
        EXPECT_EQ(version->getModuleId(), 2);
        EXPECT_EQ(version->getFirstYear(), 2008);
        EXPECT_EQ(version->getReleaseYear(), 2008);
        EXPECT_EQ(version->getVrm(), c.expected->vrm);
        EXPECT_EQ(version->getDevelopmentPhase(), c.expected->phase);
        EXPECT_EQ(version->getReleaseState(), c.expected->state);
    }
}

TEST(VersionText, ReadsVersionsAndStageWords) { checkCases(); }

TEST(VersionText, TheProcessLocaleDoesNotMatter)
{
    // The null argument asks for the current locale without changing it. The answer is copied
    // because a later setlocale call may overwrite the returned buffer.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // On failure setlocale returns null and leaves the locale as it was, so skipping needs no
    // restore. German uses the dot to group thousands and not as decimal point, which would upset
    // number reading that follows the locale.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup generates it)";
    checkCases();
    std::setlocale(LC_ALL, old.c_str());
}

TEST(VersionText, ReadsTheDisplayTextOfADevelopmentBuild)
{
    for (const auto phase : {DevelopmentPhase::PreAlpha, DevelopmentPhase::Alpha, DevelopmentPhase::Beta,
                             DevelopmentPhase::Gamma}) {
        SCOPED_TRACE(phase);
        const ProductVersion written(2, Vrm(1, 6, 2, 7), 2008, 2008, phase, ReleaseState::None);
        // A round trip: the display text sits inside a path, so the parser must find the version
        // after other text and end the stage word at the backslash.
        const kvr::AutoPointer<ProductVersion> read =
            parseVersionText(u"C:\\Vantrel\\" + kvr::tr(written.toWString(1)) + u"\\Vorn.uopt", 2, 2008, 2008);
        ASSERT_TRUE(read.get());
        // Compares the whole record, not just the three parts that the table covers.
        EXPECT_TRUE(*read == written);
    }
}

TEST(VersionText, InconsistentCallerNumbersAreTheRecordsError)
{
    // The text itself is well formed, but the first year 2009 lies after the release year 2008.
    // That raises an exception instead of giving the null result used for texts without a version.
    EXPECT_TRUE(
        testsupport::raises([&] { parseVersionText(u"1.5.0", 2, 2009, 2008); }, kvr::cat::MSG_InternalErrorVersion28));
}

} // namespace
