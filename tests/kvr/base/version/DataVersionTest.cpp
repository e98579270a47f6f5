/*
 * Checks how versions are ordered, grouped into branches and placed against the two built-in
 * tables of lines. The whole rests on one ordering rule: a fourth number of 0 means the finished
 * release, which comes after all numbered builds of the same version. Segments, counts and table
 * checks all follow from that order. The tests use versions directly beside a line, where an error
 * of one build would show.
 */
#include "kvr/base/version/DataVersion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::Vrm;

std::string text(const Vrm& vrm)
{
    // Copying character by character is enough here, since a version prints as digits, dots and a
    // hyphen.
    const std::u16string wide = vrm.toWString();
    return std::string(wide.begin(), wide.end());
}

TEST(DataVersion, VersionsOrderWithFinishedReleasesAfterTheirBuilds)
{
    const std::vector<Vrm> ascending{
        {0, 80, 0},      {0, 81, 0, 5},  {0, 81, 0},      {1, 3, 0, 42},  {1, 3, 0, 227},
        {1, 3, 2, 25},   {1, 6, 2, 3},   {1, 6, 2, 97},   {1, 6, 2},      {1, 6, 3, 1},
    };
    // Compares every pair in both directions, and each element with itself, so a new version has
    // to be inserted at its sorted place.
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        for (std::size_t j = 0; j < ascending.size(); ++j) {
            EXPECT_EQ(ascending[i] < ascending[j], i < j) << text(ascending[i]) << " < " << text(ascending[j]);
            EXPECT_EQ(ascending[i] == ascending[j], i == j) << text(ascending[i]) << " == " << text(ascending[j]);
        }
    }
}

TEST(DataVersion, SubNumbersOrderWithinOneVersionAndPrintAfterAColon)
{
    // Sub-numbers compare as numbers, so 10 follows 2. They matter only within one version:
    // 1.3.1-1 with sub-number 0 still comes after 1.3.0 with sub-number 1.
    const std::vector<DataVersion> ascending{
        {{1, 3, 0, 46}, 1}, {{1, 3, 0, 46}, 2}, {{1, 3, 0, 46}, 10}, {{1, 3, 0}, 1}, {{1, 3, 1, 1}, 0},
    };
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        for (std::size_t j = 0; j < ascending.size(); ++j) {
            EXPECT_EQ(ascending[i] < ascending[j], i < j) << i << " < " << j;
            EXPECT_EQ(ascending[i] == ascending[j], i == j) << i << " == " << j;
        }
    }
    EXPECT_EQ(DataVersion({1, 3, 0, 46}, 2).toWString(), u"1.3.0-46:2");
    EXPECT_EQ(DataVersion({0, 81, 0}, 12).toWString(), u"0.81.0:12");
}

TEST(DataVersion, Branches)
{
    // The key holds the first number in the high byte and the second in the low byte: 1.3 gives
    // 0x0103 and 3.1 gives 0x0301, so swapped numbers do not collide.
    EXPECT_EQ(branchKey({1, 3, 0, 46}), 0x0103);
    EXPECT_EQ(branchKey({255, 255, 9, 9}), 0xFFFF);
    EXPECT_TRUE(isSameBranch({1, 3, 0, 46}, {1, 3, 6, 5}));
    EXPECT_FALSE(isSameBranch({1, 3, 6, 5}, {1, 4, 0, 5}));
    EXPECT_FALSE(isSameBranch({1, 3, 0}, {3, 1, 0}));
}

TEST(DataVersion, GlobalTransitionLineSegments)
{
    // The index is the number of lines at or before the version, so a line opens its own segment:
    // 1.5.0-60 gives 19 and 1.5.0-61 gives 20. The first line is the finished 0.81.0, which leaves
    // its build 0.81.0-5 in segment 0.
    const std::vector<std::pair<Vrm, int>> cases{
        {{0, 0, 0}, 0},     {{0, 80, 0}, 0},   {{0, 81, 0, 5}, 0},  {{0, 81, 0}, 1},     {{0, 81, 1}, 1},
        {{1, 3, 0, 42}, 8}, {{1, 3, 0, 43}, 8}, {{1, 3, 0, 46}, 9}, {{1, 3, 0, 47}, 9},  {{1, 3, 0, 44}, 8},
        {{1, 3, 0, 50}, 9}, {{1, 4, 0}, 19},   {{1, 5, 0, 60}, 19}, {{1, 5, 0, 61}, 20}, {{1, 6, 2}, 20},
        {{255, 255, 255, 0}, 20},
    };
    for (const auto& [vrm, segment] : cases)
        EXPECT_EQ(indexOfGlobalTransitionLine(vrm), segment) << text(vrm);

    for (const Vrm& line : globalTransitionLineTable)
        EXPECT_TRUE(isGlobalTransitionLine(line)) << text(line);
    // Only an exact match counts. 1.3.0-45 is one build short of a line, and 1.3.3-1 is a line of
    // the other table.
    for (const Vrm& other : {Vrm(1, 3, 0, 45), Vrm(1, 3, 0), Vrm(1, 4, 0), Vrm(0, 81, 0, 1), Vrm(1, 3, 3, 1)})
        EXPECT_FALSE(isGlobalTransitionLine(other)) << text(other);
}

TEST(DataVersion, DataBranchLines)
{
    EXPECT_TRUE(isDataBranchLine({1, 3, 3, 1}));
    EXPECT_TRUE(isDataBranchLine({1, 5, 0, 78}));
    EXPECT_FALSE(isDataBranchLine({1, 3, 3}));
    EXPECT_FALSE(isDataBranchLine({1, 5, 0, 61}));

    // True needs a line in the version's own branch and a version strictly after it. 1.6.2-97 is
    // newer than both lines, but its branch has none, so the answer is false.
    const std::vector<std::pair<Vrm, bool>> after{
        {{1, 3, 3, 1}, false}, {{1, 3, 2, 25}, false}, {{1, 3, 0, 46}, false}, {{1, 3, 3, 2}, true},
        {{1, 3, 3}, true},     {{1, 3, 6, 19}, true},  {{1, 4, 0, 5}, false},  {{1, 5, 0, 78}, false},
        {{1, 5, 0, 79}, true}, {{1, 5, 1}, true},      {{1, 6, 2, 97}, false}, {{0, 81, 0}, false},
    };
    for (const auto& [vrm, expected] : after)
        EXPECT_EQ(isAfterDataBranchLine(vrm), expected) << text(vrm);
}

TEST(DataVersion, CountingLinesInARangeWithAndWithoutTheEndBranches)
{
    struct Case {
        Vrm low;
        bool includeLow;
        Vrm high;
        bool includeHigh;
        int globalLines;
        int branchLines;
    };
    // A false flag drops the whole branch of that end, not just the end itself. The first three
    // rows show it: 9 global lines in all, 8 without branch 1.4 and 1 without branch 1.3. Moving
    // each end inwards by one build, from 1.3.3-1 to 1.3.3-2 and from 1.5.0-78 to 1.5.0-77, loses
    // both branch lines.
    const std::vector<Case> cases{
        {{1, 3, 0, 42}, true, {1, 4, 0, 149}, true, 9, 1},
        {{1, 3, 0, 42}, true, {1, 4, 0, 149}, false, 8, 1},
        {{1, 3, 0, 42}, false, {1, 4, 0, 149}, true, 1, 0},
        {{1, 3, 6, 19}, true, {1, 4, 0, 149}, false, 0, 0},
        {{1, 3, 4, 3}, true, {1, 4, 0, 5}, true, 0, 0},
        {{1, 3, 0, 46}, true, {1, 4, 0, 5}, true, 8, 1},
        {{1, 3, 0, 46}, true, {1, 3, 0, 46}, true, 1, 0},   // both ends are closed
        {{1, 3, 3, 1}, true, {1, 5, 0, 78}, true, 4, 2},
        {{1, 3, 3, 2}, true, {1, 5, 0, 77}, true, 4, 0},
        {{0, 0, 0}, true, {255, 255, 255}, true, 20, 2},
        {{1, 6, 0}, true, {1, 2, 0}, true, 0, 0},           // an empty range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << text(c.low) << (c.includeLow ? " [" : " (") << text(c.high)
                                        << (c.includeHigh ? "]" : ")"));
        EXPECT_EQ(countGlobalTransitionLines(c.low, c.includeLow, c.high, c.includeHigh), c.globalLines);
        EXPECT_EQ(countDataBranchLines(c.low, c.includeLow, c.high, c.includeHigh), c.branchLines);
    }
}

TEST(DataVersion, BlackListOfSavedDataVersions)
{
    // The list holds single versions, not a span: 1.5.0-5 and 1.5.0-7 are on it, and 1.5.0-6
    // between them is not.
    const std::vector<std::pair<Vrm, bool>> cases{
        {{1, 3, 0, 42}, true}, {{1, 3, 0, 43}, true}, {{1, 3, 0, 44}, true},  {{1, 5, 0, 5}, true},
        {{1, 5, 0, 7}, true},  {{1, 5, 0, 6}, false}, {{1, 3, 0, 45}, false}, {{1, 6, 0}, false},
        {{1, 3, 0}, false},
    };
    for (const auto& [vrm, expected] : cases)
        EXPECT_EQ(isConversionVersion(vrm), expected) << text(vrm);
}

TEST(DataVersion, TableChecksPassOnTheBuiltInTablesAndCatchBrokenOnes)
{
    // Without an argument the checks run on the built-in tables; the calls below pass small tables
    // of their own to reach the failures.
    EXPECT_TRUE(isDataBranchLineTableSorted());
    EXPECT_TRUE(isGlobalTransitionLineTableSorted());
    EXPECT_TRUE(checkGlobalLinesAgainstBranches());

    using Table = std::vector<Vrm>;
    EXPECT_TRUE(isGlobalTransitionLineTableSorted(Table{}));
    EXPECT_FALSE(isGlobalTransitionLineTableSorted(Table{{0, 0, 0}, {0, 81, 0}})) << "must start above 0.0.0";
    // Equal neighbours are refused, so the order has to be strictly rising.
    EXPECT_FALSE(isGlobalTransitionLineTableSorted(Table{{1, 0, 0}, {1, 0, 0}}));
    EXPECT_FALSE(isGlobalTransitionLineTableSorted(Table{{1, 0, 0}, {1, 0, 0, 5}})) << "a build precedes its release";
    EXPECT_TRUE(isGlobalTransitionLineTableSorted(Table{{1, 0, 0, 5}, {1, 0, 0}}));

    EXPECT_TRUE(isDataBranchLineTableSorted(Table{{1, 3, 3, 1}}));
    EXPECT_FALSE(isDataBranchLineTableSorted(Table{{1, 3, 3, 1}, {1, 3, 5}})) << "two lines in one branch";
    EXPECT_FALSE(isDataBranchLineTableSorted(Table{{1, 5, 0, 78}, {1, 3, 3, 1}}));

    const Table branches{{1, 3, 3, 1}, {1, 5, 0, 78}};
    // A global line may not come after the data branch line of its own branch. Here the finished
    // 1.3.3 follows the build 1.3.3-1, so the pair is refused.
    EXPECT_FALSE(checkGlobalLinesAgainstBranches(Table{{1, 3, 3}}, Table{{1, 3, 3, 1}}));
    EXPECT_FALSE(checkGlobalLinesAgainstBranches(Table{{1, 0, 0}, {1, 5, 1}}, branches));
    EXPECT_TRUE(checkGlobalLinesAgainstBranches(Table{{1, 3, 3}, {1, 4, 0}}, Table{{1, 4, 1}}));
    EXPECT_FALSE(checkGlobalLinesAgainstBranches(Table{{1, 3, 3}, {1, 4, 0}}, Table{{1, 4, 0, 1}}));
    EXPECT_TRUE(checkGlobalLinesAgainstBranches(Table{{1, 3, 2}, {1, 5, 0, 61}, {1, 6, 0}}, branches));
    EXPECT_TRUE(checkGlobalLinesAgainstBranches(Table{{1, 5, 0, 78}}, branches)) << "only newer lines are refused";
}

TEST(DataVersion, VersionConstants)
{
    // Ties the constant to the table: a new first line in the table has to move firstDataVersion
    // with it.
    EXPECT_EQ(firstDataVersion, globalTransitionLineTable.front());
    EXPECT_EQ(firstDataVersion.toWString(), u"0.81.0");
    EXPECT_EQ(firstCheckedDataVersion.toWString(), u"1.3.0-42");
    EXPECT_EQ(currentDataVersion.toWString(), u"1.6.2-97");
    EXPECT_EQ(nullVrm, Vrm());
}

} // namespace
