/*
 * Checks the range of file versions that is blocked between two transitions of one type. A valid
 * range includes its start and excludes its end. An invalid range blocks everything, so a badly
 * formed pair of ends can never let a version through. The first test walks along the edges of a
 * valid range, and the second spoils one condition at a time.
 */
#include "kvr/base/version/BlockingRange.h"

#include "kvr/StringConverter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::Vrm;
using TransitionKind = VersionTransitionKind;

constexpr std::int32_t uid = 0x20010;

TEST(BlockingRange, ValidRangeBlocksFromItsStartUpToItsEnd)
{
    // A pre-release build lies before its finished release.
    const VersionTransition from(TransitionKind::Transition, uid, {1, 5, 1, 3}, 1);
    // The end is the finished 1.6.0, so its builds 1.6.0-5 and even 1.6.0-255 are still blocked,
    // while 1.6.0 itself is not.
    const VersionTransition to(TransitionKind::Rebirth, uid, {1, 6, 0}, 1);
    const BlockingRange range(&from, &to);
    ASSERT_TRUE(range.isValid());
    EXPECT_EQ(range.toWString(), u"1.5.1-3<=vrm<1.6.0");
    const std::vector<std::pair<Vrm, bool>> saved{
        {{1, 5, 1, 2}, false}, {{1, 5, 1, 3}, true}, {{1, 5, 1}, true},   {{1, 5, 9, 99}, true},
        {{1, 6, 0, 5}, true},  {{1, 6, 0}, false},   {{1, 6, 0, 255}, true}, {{1, 6, 1, 1}, false},
        {{1, 5, 0, 61}, false},
    };
    for (const auto& [vrm, blocked] : saved)
        EXPECT_EQ(range.contains(vrm), blocked) << kvr::StringConverter::toString(vrm.toWString());
}

TEST(BlockingRange, InvalidRangeBlocksEveryVersion)
{
    const VersionTransition start(TransitionKind::Transition, uid, {1, 3, 0, 50}, 1);
    const VersionTransition end(TransitionKind::Retransition, uid, {1, 3, 0, 170}, 1);
    const VersionTransition otherType(TransitionKind::Retransition, uid + 1, {1, 3, 0, 170}, 1);
    const VersionTransition beyondLine(TransitionKind::Retransition, uid, {1, 3, 0, 173}, 1);
    // Start and end both lie before the first global line, so only the null version of the start
    // makes this range invalid.
    const VersionTransition atNull(TransitionKind::Birth, uid, {0, 0, 0}, 1);
    const VersionTransition beforeFirstLine(TransitionKind::Rebirth, uid, {0, 80, 0}, 1);
    // From 1.3.0-40 to 1.4.0 would cross eleven global transition lines.
    const VersionTransition oldBuild(TransitionKind::Transition, uid, {1, 3, 0, 40}, 1);
    const VersionTransition release(TransitionKind::Rebirth, uid, {1, 4, 0}, 1);

    // The control case: start and end form a valid range, so the pairs below that replace one of
    // them fail because of the replacement.
    ASSERT_TRUE(BlockingRange(&start, &end).isValid());
    const std::vector<std::pair<const char*, BlockingRange>> ranges{
        {"no ends", BlockingRange()},
        {"no start", BlockingRange(nullptr, &end)},
        {"no end", BlockingRange(&start, nullptr)},
        {"ends of two types", BlockingRange(&start, &otherType)},
        {"ends in two segments", BlockingRange(&start, &beyondLine)},
        {"ends in two segments, far apart", BlockingRange(&oldBuild, &release)},
        {"start at 0.0.0.0", BlockingRange(&atNull, &beforeFirstLine)},
        {"equal ends", BlockingRange(&start, &start)},
        {"reversed ends", BlockingRange(&end, &start)},
    };
    for (const auto& [what, range] : ranges) {
        EXPECT_FALSE(range.isValid()) << what;
        EXPECT_EQ(range.toWString(), u"Invalid") << what;
        // The samples lie below, inside and above the span from 1.3.0-50 to 1.3.0-170, and all are
        // blocked.
        for (const Vrm& vrm : {Vrm(0, 0, 0), Vrm(1, 3, 0, 60), Vrm(1, 3, 0, 40), Vrm(1, 6, 2, 97), Vrm(9, 9, 9)})
            EXPECT_TRUE(range.contains(vrm)) << what;
    }
}

} // namespace
