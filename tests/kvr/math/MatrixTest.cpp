/*
 * Exercises a square matrix that stores only its upper half, column by column, in one packed
 * vector. Elements below the diagonal read as zero but cannot be set. The predicates and the
 * printed form treat the matrix as complete, including those zeros. Refused calls are checked for
 * the message and for unchanged storage.
 */
#include "support/MathTestSupport.h"
#include "support/StreamTestSupport.h"

#include "kvr/math/Matrix.h"
#include "kvr/math/Messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kvr::math::UpperTriangle;
namespace mathcat = kvr::math::cat;

bool isZero(double value) { return value == 0.0; }
bool isNegative(double value) { return value < 0.0; }

TEST(UpperTriangle, StoresTheUpperHalfColumnByColumn)
{
    UpperTriangle m(3);
    EXPECT_EQ(m.getRows(), 3u);
    EXPECT_EQ(m.getColumns(), 3u);
    EXPECT_EQ(m.getElements().size(), 6u);
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            EXPECT_EQ(m.get(i, j), 0.0) << i << "," << j;
    m.set(0, 2, 5.0);
    EXPECT_EQ(m.get(0, 2), 5.0);
    // Reading below the diagonal is allowed and gives 0, although (0, 2) on the other side holds
    // 5.
    EXPECT_EQ(m.get(2, 0), 0.0);

    // (0,0), (0,1), (1,1), (0,2), (1,2), (2,2).
    const std::pair<unsigned, unsigned> order[] = {{0, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {2, 2}};
    // The packed index is column * (column + 1) / 2 + row: for (1, 2) that is 3 + 1 = 4.
    for (std::size_t k = 0; k < 6; ++k) {
        m.set(order[k].first, order[k].second, 10.0 + k);
        EXPECT_EQ(kvr::math::packedIndex(order[k].first, order[k].second), k);
    }
    EXPECT_EQ(m.getElements(), (std::vector<double>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(UpperTriangle(0).getElements().size(), 0u);
}

TEST(UpperTriangle, RefusesElementsItDoesNotHold)
{
    struct Case {
        const char* name;
        unsigned row;
        unsigned column;
        const kvr::MessageEntry& message;
    };
    const Case cases[] = {
        // (1, 0) would land on the storage of (0, 1).
        {"below the diagonal", 1, 0, mathcat::MSG_BelowDiagonal},
        {"row beyond the size", 3, 3, mathcat::MSG_OutsideMatrix},
        {"column beyond the size", 0, 3, mathcat::MSG_OutsideMatrix},
        {"far beyond", 4000000000u, 4000000000u, mathcat::MSG_OutsideMatrix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpperTriangle m(3);
        // The 2 sits in the slot that a misplaced write to (1, 0) would hit, so such a write would
        // show.
        m.set(0, 1, 2.0);
        EXPECT_RAISES(m.set(c.row, c.column, 9.0), c.message);
        EXPECT_EQ(m.getElements(), (std::vector<double>{0, 2, 0, 0, 0, 0}));
    }
    EXPECT_RAISES(UpperTriangle(3).get(3, 0), mathcat::MSG_OutsideMatrix);
    // A matrix of size 0 has no valid index, not even (0, 0).
    EXPECT_RAISES(UpperTriangle(0).get(0, 0), mathcat::MSG_OutsideMatrix);
}

TEST(UpperTriangle, PredicatesCountTheZerosBelowTheDiagonal)
{
    UpperTriangle m(3);
    EXPECT_TRUE(m.allOf(isZero));
    EXPECT_FALSE(m.anyOf(isNegative));
    m.set(1, 2, -1.0);
    EXPECT_TRUE(m.anyOf(isNegative));
    EXPECT_FALSE(m.allOf(isZero));
    // Every stored element is negative, but the zeros below the diagonal are not.
    UpperTriangle negative(1);
    negative.set(0, 0, -1.0);
    EXPECT_FALSE(negative.allOf(isNegative));
    // Zero holds below the diagonal even when no stored element is zero.
    EXPECT_TRUE(negative.anyOf(isZero));
}

TEST(UpperTriangle, PrintsRowByRow)
{
    UpperTriangle m(2);
    m.set(0, 0, 1.0);
    m.set(0, 1, 2.0);
    m.set(1, 1, 3.0);
    EXPECT_EQ(kvr::math::test::writtenText([&](auto& w) { m.print(w); }), u"2 by 2\r\n[ 1. 2. ]\r\n[ 0. 3. ]\r\n");
    // An empty matrix prints its size line and no rows.
    EXPECT_EQ(kvr::math::test::writtenText([&](auto& w) { UpperTriangle(0).print(w); }), u"0 by 0\r\n");
}

} // namespace
