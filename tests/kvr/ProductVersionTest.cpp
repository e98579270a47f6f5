/*
 * Checks product versions: their texts, the rules of the constructor, ordering, the lookup by
 * module id and the completion of published builds. A version combines a module id, a Vrm with its
 * build number, two years, a development phase and a release state. Lookups answer with references
 * into a table and fall back to an entry with module id 0 when nothing is found. Equality looks at
 * only some of these fields, so tests that need the others compare them one by one.
 */
#include "kvr/ProductVersion.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/SoftwareModule.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "support/Raises.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

namespace {

using kvr::DevelopmentPhase;
using kvr::ProductVersion;
using kvr::ReleaseState;
using kvr::Vrm;

using kvr::test::utf8;

// Fixes module and years for tests in which only Vrm, phase and state matter.
ProductVersion version(Vrm vrm, DevelopmentPhase::Enum phase, ReleaseState::Enum state)
{
    return ProductVersion(2, vrm, 2004, 2014, phase, state);
}

TEST(ProductVersion, TextsAtEachLevel)
{
    kvr::resetTranslation();
    struct Case {
        ProductVersion version;
        const char16_t* level0;
        const char16_t* level1;
        const char16_t* level2;
    };
    // Higher levels give shorter texts. A Release shows only the version, a candidate shows its
    // number instead of the build, and without a release state both phase and build appear: build
    // 7 in Beta runs from "1.5.0 Beta, Build 7" to "1.5.0-7" with a Greek letter. Pre-alpha has no
    // letter, so level 2 ends after the build.
    const Case cases[] = {
        {version(Vrm(1, 5, 0, 2), DevelopmentPhase::Gamma, ReleaseState::Release), u"1.5.0", u"1.5.0", u"1.5.0"},
        {version(Vrm(1, 5, 0, 70), DevelopmentPhase::Gamma, ReleaseState::RC2), u"1.5.0 Release Candidate 2",
         u"1.5.0 RC2", u"1.5.0 RC2"},
        {version(Vrm(1, 5, 0, 7), DevelopmentPhase::Beta, ReleaseState::None), u"1.5.0 Beta, Build 7",
         u"1.5.0-7 Beta", u"1.5.0-7 \u03B2"},
        {version(Vrm(1, 6, 2, 83), DevelopmentPhase::Alpha, ReleaseState::None), u"1.6.2 Alpha, Build 83",
         u"1.6.2-83 Alpha", u"1.6.2-83 \u03B1"},
        {version(Vrm(1, 3, 0, 12), DevelopmentPhase::Gamma, ReleaseState::None), u"1.3.0 Gamma, Build 12",
         u"1.3.0-12 Gamma", u"1.3.0-12 \u03B3"},
        {version(Vrm(2, 0, 1, 3), DevelopmentPhase::PreAlpha, ReleaseState::None), u"2.0.1 Pre-alpha, Build 3",
         u"2.0.1-3 Pre-alpha", u"2.0.1-3"},
        {ProductVersion(), u"0.0.0 Pre-alpha, Build 0", u"0.0.0-0 Pre-alpha", u"0.0.0-0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.level2));
        const std::u16string texts[] = {c.version.toWString(0), c.version.toWString(1), c.version.toWString(2),
                                        c.version.toWString(5)};
        // All texts carry the mark against translation, so they pass through tr() before they are
        // compared with plain text.
        for (const auto& text : texts)
            EXPECT_TRUE(kvr::isDeveloperText(text));
        EXPECT_EQ(kvr::tr(texts[0]), c.level0);
        EXPECT_EQ(kvr::tr(texts[1]), c.level1);
        EXPECT_EQ(kvr::tr(texts[2]), c.level2);
        // Levels above 2 give the same text as level 2.
        EXPECT_EQ(texts[3], texts[2]);
    }
}

TEST(ProductVersion, ConstructorRefusesInconsistentStages)
{
    struct Row {
        Vrm vrm;
        DevelopmentPhase::Enum phase;
        std::uint16_t firstYear;
        std::uint16_t releaseYear;
        const kvr::MessageEntry* message;
    };
    // Each row breaks one rule for the state Release: build 3 is refused where builds 2 and 70 are
    // accepted elsewhere in these tests, the phase must be Gamma and not Beta, and the first year
    // may not come after the release year.
    const Row rows[] = {
        {Vrm(1, 5, 0, 3), DevelopmentPhase::Gamma, 2004, 2014, &kvr::cat::MSG_InternalErrorVersion31},
        {Vrm(1, 5, 0, 2), DevelopmentPhase::Beta, 2004, 2014, &kvr::cat::MSG_InternalErrorVersion30},
        {Vrm(1, 5, 0, 2), DevelopmentPhase::Gamma, 2014, 2004, &kvr::cat::MSG_InternalErrorVersion28},
    };
    for (const auto& row : rows) {
        // The index comes from the address of the row, which works only because the loop variable
        // is a reference into the array.
        SCOPED_TRACE("case " + std::to_string(&row - &rows[0]));
        const auto e = testsupport::raisedBy(
            [&] { ProductVersion(2, row.vrm, row.firstYear, row.releaseYear, row.phase, ReleaseState::Release); });
        EXPECT_TRUE(e) << "must raise";
        // A row that raises nothing is reported above and skipped here, so the remaining rows
        // still run.
        if (e) {
            // All rows give the same reason text, so only the message entry tells which rule was
            // broken.
            EXPECT_EQ(e->getMessageEntry(), row.message);
            EXPECT_EQ(e->getReason(), u"Internal error.");
            EXPECT_EQ(e->getType(), kvr::LogTypeInternalError);
            EXPECT_EQ(e->getFunctionName(), u"FNC_ProductVersion");
            EXPECT_EQ(e->getLogClassName(), u"CLS_ProductVersion");
        }
    }
    // Build 3 is accepted without a release state, and equal years are allowed.
    EXPECT_NO_THROW(ProductVersion(2, Vrm(1, 5, 0, 3), 2014, 2014, DevelopmentPhase::Beta, ReleaseState::None));
}

TEST(ProductVersion, OrderAndEquality)
{
    // Listed in ascending order. With equal Vrm and phase the state decides: None, then RC2, then
    // Release. Build 0 comes after build 70 of the same 1.5.0, even though its phase is only
    // Alpha, so it doesn't sort as the smallest build. The next version, 1.5.1, follows after
    // that.
    const ProductVersion ordered[] = {
        version(Vrm(1, 5, 0, 7), DevelopmentPhase::Beta, ReleaseState::None),
        version(Vrm(1, 5, 0, 70), DevelopmentPhase::Gamma, ReleaseState::None),
        version(Vrm(1, 5, 0, 70), DevelopmentPhase::Gamma, ReleaseState::RC2),
        version(Vrm(1, 5, 0, 70), DevelopmentPhase::Gamma, ReleaseState::Release),
        version(Vrm(1, 5, 0, 0), DevelopmentPhase::Alpha, ReleaseState::None),
        version(Vrm(1, 5, 1, 1), DevelopmentPhase::PreAlpha, ReleaseState::None),
    };
    // Compares neighbours only. Writing i + 1 on the left keeps the last access inside the array.
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_TRUE(ordered[i] < ordered[i + 1]) << i;
        EXPECT_FALSE(ordered[i + 1] < ordered[i]) << i;
        EXPECT_FALSE(ordered[i] == ordered[i + 1]) << i;
    }
    // Module and years take no part in equality.
    EXPECT_TRUE(ProductVersion(7, Vrm(1, 2, 0, 2), 2001, 2002, DevelopmentPhase::Gamma, ReleaseState::Release) ==
                version(Vrm(1, 2, 0, 2), DevelopmentPhase::Gamma, ReleaseState::Release));
}

TEST(ProductVersion, TableAndCurrentVersion)
{
    const ProductVersion& product = kvr::getProductVersion(2);
    EXPECT_EQ(product.getModuleId(), 2);
    EXPECT_EQ(product.getVrm(), Vrm(1, 5, 0, 2));
    EXPECT_EQ(product.getFirstYear(), 2004);
    EXPECT_EQ(product.getReleaseYear(), 2014);
    EXPECT_EQ(product.getDevelopmentPhase(), DevelopmentPhase::Gamma);
    EXPECT_EQ(product.getReleaseState(), ReleaseState::Release);

    // Ids without an entry don't fail but give an empty version with module id 0. Callers
    // recognise a miss by comparing the id, as module 4 shows, which exists as a module but has no
    // version of its own.
    for (std::uint16_t moduleId : {0, 4, 99}) {
        SCOPED_TRACE(testing::Message() << "moduleId " << moduleId);
        const ProductVersion& none = kvr::getProductVersion(moduleId);
        EXPECT_EQ(none.getModuleId(), 0);
        EXPECT_EQ(none.getVrm(), Vrm());
        EXPECT_EQ(none.getReleaseState(), ReleaseState::None);
    }
    // The installer has no entry of its own and takes its parent's.
    EXPECT_EQ(&kvr::getProductVersionOrParent(4), &product);
    // Addresses are compared, so this must be the very same table entry and not an equal copy. An
    // entry of its own takes precedence over the parent's.
    EXPECT_EQ(&kvr::getProductVersionOrParent(2), &product);
    EXPECT_EQ(kvr::getProductVersionOrParent(99).getModuleId(), 0);

    // The test program does not count as a product, so the current version is the empty one.
    EXPECT_EQ(kvr::currentProductVersion().getModuleId(), 0);
    EXPECT_FALSE(kvr::isCurrentProductMainProduct());
}

TEST(ProductVersion, CompletionOfPublishedBuilds)
{
    struct Case {
        Vrm vrm;
        ReleaseState::Enum state;
        std::uint16_t releaseYear;
    };
    // Expected state and release year for each published version and build. The same version can
    // appear with several builds: 1.5.0 is RC3 with build 74 and RC4 with build 84.
    const Case published[] = {
        {Vrm(1, 4, 0, 92), ReleaseState::RC2, 2010},    {Vrm(1, 3, 0, 138), ReleaseState::Release, 2008},
        {Vrm(1, 3, 5, 26), ReleaseState::Release, 2009}, {Vrm(1, 4, 2, 2), ReleaseState::Release, 2011},
        {Vrm(1, 5, 0, 74), ReleaseState::RC3, 2012},    {Vrm(1, 5, 0, 84), ReleaseState::RC4, 2012},
        {Vrm(1, 5, 2, 8), ReleaseState::Release, 2013},  {Vrm(1, 3, 0, 102), ReleaseState::RC1, 2008},
    };
    for (const auto& c : published) {
        SCOPED_TRACE(utf8(c.vrm.toWString()));
        // Starts from phase, state and years that differ from most of the expected results, so
        // that the completion has to overwrite them.
        ProductVersion value(2, c.vrm, 2010, 2010, DevelopmentPhase::Beta, ReleaseState::None);
        // Changes its argument in place. Vrm and module id select the published build, and phase,
        // state and both years are then replaced.
        kvr::completeProductVersion(value);
        EXPECT_EQ(value.getDevelopmentPhase(), DevelopmentPhase::Gamma);
        EXPECT_EQ(value.getReleaseState(), c.state);
        EXPECT_EQ(value.getFirstYear(), 2004);
        EXPECT_EQ(value.getReleaseYear(), c.releaseYear);
    }

    // Not published, or another module: unchanged.
    const ProductVersion others[] = {
        ProductVersion(2, Vrm(1, 4, 0, 93), 2005, 2009, DevelopmentPhase::Beta, ReleaseState::None),
        ProductVersion(2, Vrm(1, 4, 0, 0), 2005, 2009, DevelopmentPhase::Gamma, ReleaseState::None),
        ProductVersion(7, Vrm(1, 4, 0, 92), 2005, 2009, DevelopmentPhase::Beta, ReleaseState::None),
    };
    for (const auto& original : others) {
        SCOPED_TRACE("case " + std::to_string(&original - &others[0]));
        ProductVersion value = original;
        kvr::completeProductVersion(value);
        EXPECT_TRUE(value == original);
        // Equality ignores module and years, so these need checks of their own to prove that
        // nothing changed.
        EXPECT_EQ(value.getModuleId(), original.getModuleId());
        EXPECT_EQ(value.getFirstYear(), original.getFirstYear());
        EXPECT_EQ(value.getReleaseYear(), original.getReleaseYear());
    }
}

} // namespace
