/*
 * Runs the controller over small transition tables and compares which conversion functions were
 * called, for which item and in which order. The functions get a context with the item's uid, key
 * and version and append a line to the shared list calls, which the tests empty before a run whose
 * calls they compare. One function also adds an object to the controller while it is running,
 * through the global pointer running, so that pointer must be set before a run that can reach it.
 * Further tests cover the comparison of versions with sub numbers and runs that end with an
 * exception.
 */
#include "kvr/base/version/VersionTransitionController.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/Messages.h"
#include "kvr/base/version/VersionTransitionContext.h"
#include "kvr/base/version/VersionTransitionRegistry.h"

#include "support/Raises.h"
#include "support/ClosedRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::Vrm;
using testsupport::raisedBy;
using TransitionKind = VersionTransitionKind;

// The last hexadecimal digit must differ between these ids, since record() writes only that digit.
constexpr std::int32_t controllerA = 0x7E0001;
constexpr std::int32_t controllerB = 0x7E0002;
constexpr std::int32_t X = 0x7E0003;

// What the conversion functions did, as "uid@version#item".
std::vector<std::string> calls;
// Null outside a run; recordAndAddX dereferences it without a check.
VersionTransitionController* running = nullptr;

void record(VersionTransitionContext& context)
{
    calls.push_back(std::to_string(context.getUid() & 0xF) + "@" +
                    std::to_string(context.getVersion().getRelease()) + "." +
                    std::to_string(context.getVersion().getBuild()) + "#" + std::to_string(context.getItemKey()));
}
void recordAndAddX(VersionTransitionContext& context)
{
    record(context);
    // Runs once for each A item, so with two of them the same key 99 is added twice.
    running->addObject(X, 99, {});
}
void impossible(VersionTransitionContext& context)
{
    context.setImpossible(true);
}
void impossibleRevoked(VersionTransitionContext& context)
{
    // The second call takes the declaration back before the function returns.
    context.setImpossible(true);
    context.setImpossible(false);
}
void blocked(VersionTransitionContext&) { VersionTransitionRegistry::throwTransitionBlockedException(); }

// A: 1.3.0-181 (B), 1.3.0-224 and 1.4.0-5 interleave by key; X gains objects at run time.
std::vector<VersionTransition> table = {
    {TransitionKind::Birth, controllerA, {1, 3, 0, 100}, 1},
    {TransitionKind::Birth, controllerB, {1, 3, 0, 100}, 2},
    {TransitionKind::Birth, X, {1, 3, 0, 100}, 3},
    {TransitionKind::Transition, controllerB, {1, 3, 0, 181}, 1, record},
    {TransitionKind::Transition, X, {1, 3, 0, 181}, 2, record},
    {TransitionKind::Transition, controllerA, {1, 3, 0, 224}, 1, recordAndAddX},
    {TransitionKind::Transition, X, {1, 3, 0, 224}, 2, record},
    {TransitionKind::Transition, X, {1, 4, 0, 2}, 1, record},
    {TransitionKind::Transition, controllerA, {1, 4, 0, 5}, 1, record},
};

// The registry is built from the table on the first call and then shared by the tests that use it,
// so a change to the table affects all of them.
const VersionTransitionRegistry& registry()
{
    static const kvr::test::ClosedRegistry instance(table);
    return instance.get();
}

// Each item gets its own empty array as content. A uid of 0 ties the item to no type in the table,
// so it can run only if something adds it later.
VersionTransitionController::Items makeItems(const std::vector<std::pair<std::uint32_t, std::int32_t>>& keysAndUids)
{
    VersionTransitionController::Items items;
    for (const auto& [key, uid] : keysAndUids) {
        auto item = std::make_unique<DynamicDependencyItem>(key);
        item->define(ArrayDependencyItemType::Customizable, SmartPointer<Array>(new Array()), uid, 0);
        items.emplace(key, std::move(item));
    }
    return items;
}

TEST(VersionTransitionController, TransitionsRunInKeyOrderObjectByObject)
{
    calls.clear();
    // Item 99 is scheduled only when A's function adds it as an X object at 1.3.0-224:1;
    // it then gets X's transitions after that key (1.3.0-224:2, 1.4.0-2), not 1.3.0-181,
    // and only once although both A objects add it.
    const auto items = makeItems({{7, controllerA}, {3, controllerA}, {5, controllerB}, {99, 0}, {4, 0}});
    VersionTransitionController controller(registry());
    running = &controller;
    // The saved version lies between the births at build 100 and the first transition at build
    // 181, so nothing is left out because of its age.
    EXPECT_TRUE(controller.performTransitions(nullptr, items, {1, 3, 0, 150}, 0, {}, {}));
    running = nullptr;
    // At 1.3.0-224 the A items run in key order, 3 before 7, although they were listed the other
    // way round. Item 4 is missing because nobody adds it as an object.
    EXPECT_EQ(calls, (std::vector<std::string>{"2@3.181#5", "1@3.224#3", "1@3.224#7", "0@3.224#99", "0@4.2#99",
                                               "1@4.5#3", "1@4.5#7"}));
}

TEST(VersionTransitionController, NothingAtOrBelowTheSavedVersionRuns)
{
    calls.clear();
    // The second uid does not occur in the table; such an item is passed over without an error.
    const auto items = makeItems({{1, controllerA}, {2, 0x7E0FFF}});
    VersionTransitionController controller(registry());
    running = &controller;
    EXPECT_TRUE(controller.performTransitions(nullptr, items, {1, 3, 0, 224}, 0, {}, {}));
    EXPECT_EQ(calls, (std::vector<std::string>{"1@4.5#1"}));
    calls.clear();
    SmartPointer<LogSequence> log(new LogHistory(10));
    kvr::debug::storageLogTransition = true;
    // The saved version equals the newest transition of A, so nothing runs and the result is
    // false. With the log flag on, one entry is written all the same. The flag is global and is
    // reset right after the call.
    EXPECT_FALSE(controller.performTransitions(nullptr, items, {1, 4, 0, 5}, 0, log, {}));
    kvr::debug::storageLogTransition = false;
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(log->size(), 1u);
    running = nullptr;
}

TEST(VersionTransitionController, NewerThanComparesSubsOnlyForANonNegativeReference)
{
    const Vrm v{1, 4, 0, 5};
    // With the negative reference sub only the versions count, and they are equal, so sub 7 is not
    // newer.
    EXPECT_FALSE(VersionTransitionController::isNewer({v, 7}, {v, -1}));
    EXPECT_TRUE(VersionTransitionController::isNewer({v, 2}, {v, 1}));
    EXPECT_FALSE(VersionTransitionController::isNewer({v, 1}, {v, 1}));
    // Build 0 ranks above build 5 of the same release. The versions decide, and sub 1 is not
    // compared with 9.
    EXPECT_TRUE(VersionTransitionController::isNewer({{1, 4, 0, 0}, 1}, {v, 9})); // the release is newer
}

TEST(VersionTransitionController, ImpossibleAndBlockedConversionsStopTheRun)
{
    constexpr std::int32_t P = 0x7D0001;
    constexpr std::int32_t Q = 0x7D0002;
    // The registry receives a pointer into this vector; being static, it outlives the registry,
    // which is local to the test.
    static std::vector<VersionTransition> own = {
        {TransitionKind::Birth, P, {1, 4, 0, 1}, 1},
        {TransitionKind::Transition, P, {1, 4, 0, 3}, 1, blocked},
        {TransitionKind::Retransition, P, {1, 4, 0, 4}, 1, impossibleRevoked},
        {TransitionKind::Transition, P, {1, 4, 0, 6}, 1, impossible},
        {TransitionKind::Birth, Q, {1, 4, 0, 1}, 2},
        {TransitionKind::Transition, Q, {1, 4, 0, 3}, 2, blocked},
        {TransitionKind::Retransition, Q, {1, 4, 0, 4}, 2, record},
    };
    VersionTransitionRegistry own_registry;
    own_registry.registerTransitions(own.data(), static_cast<std::uint32_t>(own.size()));
    own_registry.closeRegistration(true);

    // The revoked declaration lets the run go on to the impossible one.
    const auto items = makeItems({{1, P}});
    VersionTransitionController controller(own_registry);
    // Of P's transitions only the one at 1.4.0-6 is newer than the saved version. Its function
    // leaves the impossible flag set, and the run ends with the exception.
    const auto e = raisedBy([&] { controller.performTransitions(nullptr, items, {1, 4, 0, 4}, 0, {}, {}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getMessageEntry(), &cat::MSG_ImpossibleConversion);

    calls.clear();
    SmartPointer<LogSequence> log(new LogHistory(10));
    const auto both = makeItems({{1, P}, {2, Q}});
    // Q's function at 1.4.0-4 would add a line to calls. The list stays empty, so the exception
    // ends the run before that function is reached.
    const auto blockedRun = raisedBy([&] { controller.performTransitions(nullptr, both, {1, 4, 0, 3}, 0, log, {}); });
    ASSERT_TRUE(blockedRun);
    EXPECT_EQ(blockedRun->getMessageEntry(), &cat::MSG_ConversionBlocked);
    EXPECT_EQ(log->size(), 2u);
    EXPECT_TRUE(calls.empty());
}

} // namespace
