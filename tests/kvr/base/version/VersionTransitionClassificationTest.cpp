/*
 * Checks the rules for which transition of a type may follow which, by comparing the classifier
 * with a table of all pairs of kinds. One loop keeps both versions between the same global
 * transition lines and so tests the order alone. A second loop takes the pairs that passed and
 * puts a line between the versions, where the last column of the table decides. The remaining
 * tests cover a type without a previous transition and kind values outside the table.
 */
#include "kvr/base/version/VersionTransitionClassification.h"

#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using testsupport::raisedBy;
using testsupport::raises;
using TransitionKind = VersionTransitionKind;

// A position in this list is both the row and the column of that kind in orderTable. Moving or
// adding a kind therefore means changing the rows and the characters within every row in the same
// way.
const std::vector<TransitionKind> tableOrder{
    TransitionKind::Birth,        TransitionKind::Rebirth,       TransitionKind::BirthRef, TransitionKind::Transition,
    TransitionKind::Retransition, TransitionKind::TransitionRef, TransitionKind::Limited,  TransitionKind::Relimited,
    TransitionKind::LimitedRef,   TransitionKind::Read,          TransitionKind::ReadRef,  TransitionKind::Write,
    TransitionKind::WriteRef,
};

// Rows: the current kind; columns: the previous kind, in table order, then whether
// the current transition may lie beyond a global transition line.
const std::vector<std::string> orderTable{
    "------------- y", // Birth
    "yy-yy-------- -", // Rebirth
    "------------- y", // BirthRef
    "yyyyyyyyyyyyy y", // Transition
    "---yy-------- -", // Retransition
    "--y--y--y-y-y y", // TransitionRef
    "yyyyyyyyyyyyy y", // Limited
    "------yy----- -", // Relimited
    "--y--y--y-y-y y", // LimitedRef
    "yyyyyyyyyyyyy y", // Read
    "--y--y--yyy-y y", // ReadRef
    "yyyyyyyyyyyyy y", // Write
    "--y--y--y-y-y y", // WriteRef
};

// Both records share the type id and the sub number, so a failure can come only from the kinds or
// the versions. The previous record is passed by address and lives until the call returns.
void classify(TransitionKind current, const kvr::Vrm& currentVrm, TransitionKind previous, const kvr::Vrm& previousVrm)
{
    const VersionTransition previousRecord(previous, 0x20001, previousVrm, 1);
    const VersionTransition currentRecord(current, 0x20001, currentVrm, 1);
    VersionTransitionClassification::classify(currentRecord, &previousRecord);
}

TEST(VersionTransitionClassification, OrderOfEveryPairOfKindsWithinOneSegment)
{
    for (std::size_t row = 0; row < tableOrder.size(); ++row) {
        for (std::size_t column = 0; column < tableOrder.size(); ++column) {
            // Builds 47 and 50 both lie above the line at 1.3.0-46, so no pair is refused here
            // because of a crossing.
            const VersionTransition previous(tableOrder[column], 0x20001, {1, 3, 0, 47}, 1);
            const VersionTransition current(tableOrder[row], 0x20001, {1, 3, 0, 50}, 1);
            const auto e = raisedBy([&] { VersionTransitionClassification::classify(current, &previous); });
            SCOPED_TRACE(testing::Message() << kvr::StringConverter::toString(current.getTypeName()) << " after "
                                            << kvr::StringConverter::toString(previous.getTypeName()));
            // Row 1, column 0 is 'y': a Rebirth may follow a Birth. Row 1, column 2 is '-': it may
            // not follow a BirthRef. Among the reference kinds with permitted predecessors,
            // ReadRef alone also accepts one that is not a reference, namely Read.
            if (orderTable[row][column] == 'y') {
                EXPECT_FALSE(e);
            } else {
                // The assertion ends the test when nothing was raised, since the lines after it
                // dereference e.
                ASSERT_TRUE(e);
                EXPECT_TRUE(e->matches(&cat::MSG_InvalidTransitionOrder, &cat::FNC_classify,
                                       &cat::CLS_VersionTransitionClassification, nullptr, 0, 0));
                EXPECT_EQ(e->getReason(), u"Invalid transition order.");
            }
        }
    }
}

TEST(VersionTransitionClassification, CrossingAGlobalTransitionLine)
{
    // 1.3.0-46 lies between the two versions.
    const kvr::Vrm before{1, 3, 0, 44};
    const kvr::Vrm after{1, 3, 0, 50};
    for (std::size_t row = 0; row < tableOrder.size(); ++row) {
        for (std::size_t column = 0; column < tableOrder.size(); ++column) {
            // Pairs with a forbidden order are covered by the test above. Here a failure has to
            // name the line as its cause, so only permitted pairs are of use.
            if (orderTable[row][column] != 'y')
                continue;
            const VersionTransition previous(tableOrder[column], 0x20001, before, 1);
            const VersionTransition current(tableOrder[row], 0x20001, after, 1);
            const auto e = raisedBy([&] { VersionTransitionClassification::classify(current, &previous); });
            SCOPED_TRACE(testing::Message() << row << " after " << column);
            // Columns 0 to 12 are the previous kinds and 13 is the blank, so 14 holds the flag for
            // crossing a line. A Rebirth after a Birth, for example, passes within a segment but
            // has '-' here, so going from build 44 to 50 must fail.
            if (orderTable[row][14] == 'y') {
                EXPECT_FALSE(e);
            } else {
                ASSERT_TRUE(e);
                EXPECT_TRUE(e->matches(&cat::MSG_TransitionAfterGlobalTransitionLine, &cat::FNC_checkGlobal,
                                       &cat::CLS_VersionTransitionClassification, nullptr, 0, 0));
                EXPECT_EQ(e->getReason(), u"Transition not allowed after global transition line.");
            }
        }
    }
    // Rebirth and Retransition may not cross a line, yet they pass here because both versions lie
    // below build 46. Build 45 is the last one that still belongs to the earlier segment.
    EXPECT_NO_THROW(classify(TransitionKind::Rebirth, {1, 3, 0, 43}, TransitionKind::Birth, {1, 3, 0, 42}));
    EXPECT_NO_THROW(classify(TransitionKind::Retransition, {1, 3, 0, 45}, TransitionKind::Transition, {1, 3, 0, 44}));
    EXPECT_TRUE(raises(
        [] {
            classify(TransitionKind::Relimited, {1, 3, 0, 46}, TransitionKind::Limited, {1, 3, 0, 45});
        },
        kvr::base::cat::MSG_TransitionAfterGlobalTransitionLine))
        << "a version on the line belongs to the segment after it";
    EXPECT_NO_THROW(classify(TransitionKind::Read, {1, 6, 0}, TransitionKind::Birth, {0, 81, 0}))
        << "any number of lines";
}

TEST(VersionTransitionClassification, TheFirstTransitionOfATypeMustBeABirth)
{
    // A null previous record means that the type has no earlier transition. Every kind except
    // Birth is then refused, BirthRef included.
    for (const TransitionKind kind : tableOrder) {
        const VersionTransition first(kind, 0x20001, {1, 3, 0, 50}, 1);
        const auto e = raisedBy([&] { VersionTransitionClassification::classify(first, nullptr); });
        if (kind == TransitionKind::Birth) {
            EXPECT_FALSE(e);
            continue;
        }
        ASSERT_TRUE(e) << static_cast<int>(kind);
        EXPECT_TRUE(e->matches(&cat::MSG_TransitionWithoutBirth, &cat::FNC_checkBirth,
                               &cat::CLS_VersionTransitionClassification, nullptr, 0, 0));
        EXPECT_EQ(e->getReason(), u"Transition without birth.");
    }
}

TEST(VersionTransitionClassification, UnknownKindsHaveNoPermittedOrder)
{
    // The table knows thirteen kinds. Values on both sides of their range are tried as the current
    // kind, and 13 also as the previous one, because each of the two has to be checked by itself.
    const auto unknown = static_cast<TransitionKind>(13);
    EXPECT_TRUE(raises(
        [&] {
            classify(unknown, {1, 3, 0, 50}, TransitionKind::Birth, {1, 3, 0, 47});
        },
        kvr::base::cat::MSG_InvalidTransitionOrder));
    EXPECT_TRUE(raises(
        [&] {
            classify(TransitionKind::Transition, {1, 3, 0, 50}, unknown, {1, 3, 0, 47});
        },
        kvr::base::cat::MSG_InvalidTransitionOrder));
    EXPECT_TRUE(raises(
        [&] {
            classify(static_cast<TransitionKind>(-1), {1, 3, 0, 50}, TransitionKind::Birth, {1, 3, 0, 47});
        },
        kvr::base::cat::MSG_InvalidTransitionOrder));
}

} // namespace
