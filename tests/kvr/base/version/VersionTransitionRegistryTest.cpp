/*
 * Runs version transition tables through a registry in two steps, registration and then closing,
 * and checks what comes out. Inconsistent tables must fail with a particular message id;
 * consistent ones must afterwards answer lookups for conversions, blocking ranges and known
 * versions. The small builders make records for the UIDs A and B, and registerAndClose reduces a
 * run to one message id. The registry hands back pointers into the caller's tables, so a table has
 * to stay in place and alive for as long as its registry is used.
 */
#include "kvr/base/version/VersionTransitionRegistry.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/version/BaseModule.h"
#include "kvr/base/Messages.h"
#include "kvr/base/log/StorableLogData.h"
#include "kvr/base/version/VersionTransitionContext.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kvr::base;
using kvr::Vrm;
using testsupport::raisedBy;
using testsupport::raisedMessageId;
using TransitionKind = VersionTransitionKind;

// The tables built in these tests use just these two UIDs. Lookups for an unknown UID use 0x7F0FFF
// instead, so keep that one unregistered.
constexpr std::int32_t A = 0x7F0001;
constexpr std::int32_t B = 0x7F0002;

void returnsNormally(VersionTransitionContext&) {}
// A transition that a later Rebirth or Retransition supersedes has to end in this exception. The
// cases below close the same table with this function and refuse it with message 164 when the
// function returns normally.
void blockedMarked(VersionTransitionContext&) { VersionTransitionRegistry::throwTransitionBlockedException(); }

VersionTransition birth(std::int32_t uid, Vrm vrm, std::int32_t sub = 1)
{
    return {TransitionKind::Birth, uid, vrm, sub};
}
// The function has a default, so a record made here counts as a conversion. sub comes last because
// just one test needs two records of one UID under different subs.
VersionTransition transition(std::int32_t uid, Vrm vrm, VersionTransitionFunction f = returnsNormally,
                             std::int32_t sub = 1)
{
    return {TransitionKind::Transition, uid, vrm, sub, f};
}
// The record and its original both get sub 1, so the two are told apart by version alone. The
// function stays null by default because a reference converts with its original's function.
VersionTransition ref(TransitionKind kind, std::int32_t uid, Vrm vrm, Vrm original,
                      VersionTransitionFunction f = nullptr)
{
    return {kind, uid, vrm, 1, f, original, 1};
}

// Registers every table in order into a fresh registry, then closes it; the id of the
// message of the first failure, or 0.
int registerAndClose(std::vector<std::vector<VersionTransition>>& tables, VersionTransitionRegistry& registry,
                     bool close = true)
{
    // The first exception leaves the lambda, so tables after a failing one are not registered and
    // closing is not reached. An id therefore may come from either step.
    return raisedMessageId([&] {
        for (auto& table : tables)
            registry.registerTransitions(table.data(), static_cast<std::uint32_t>(table.size()));
        if (close)
            registry.closeRegistration(true);
    });
}

TEST(VersionTransitionRegistry, TheBaseLibraryTableRegistersAndCloses)
{
    VersionTransitionRegistry registry;
    const std::span<const VersionTransition> table = getBaseTransitions();
    registry.registerTransitions(table.data(), static_cast<std::uint32_t>(table.size()));
    // Before closing, even 1.5.0-33 is unknown, although log histories convert at that version.
    EXPECT_FALSE(registry.isKnownDataVersion(Vrm(1, 5, 0, 33)));
    registry.closeRegistration(true);

    // The limit of known versions lies between 1.6.2-93 and 1.6.3-0. The case "newer than this
    // build" below refuses a birth at that same 1.6.3-0.
    EXPECT_TRUE(registry.isKnownDataVersion(Vrm(1, 6, 2, 93)));
    EXPECT_FALSE(registry.isKnownDataVersion(Vrm(1, 6, 3, 0)));
    EXPECT_FALSE(registry.isKnownDataVersion(Vrm(1, 7, 0, 1)));

    const auto e = raisedBy([&] {
        Vrm r, v;
        // An unregistered UID raises here instead of leaving the outputs empty. The reason text
        // pads the UID to eight hex digits.
        registry.getMaximumVrm(0x7F0FFF, false, r, v);
    });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getMessageEntry()->id, 153);
    EXPECT_EQ(e->getReason(), u"Maximum VRM for UID 0x007F0FFF is not found.");

    // Log histories convert at 1.3.0-86, 1.5.0-33 and 1.6.1-81.
    const VersionTransitionRegistry::Conversions* conversions = registry.getConversions(0x20040);
    ASSERT_NE(conversions, nullptr);
    std::vector<Vrm> versions;
    for (const auto& [vrm, t] : *conversions)
        versions.push_back(vrm);
    EXPECT_EQ(versions, (std::vector<Vrm>{{1, 3, 0, 86}, {1, 5, 0, 33}, {1, 6, 1, 81}}));
    // r starts with a marker value so that a write to it would show. With true as the second
    // argument it comes back unchanged, and v receives the last of the three conversion versions
    // above, 1.6.1-81.
    Vrm r{9, 0, 0, 0}, v;
    registry.getMaximumVrm(0x20040, true, r, v);
    EXPECT_EQ(r, Vrm(9, 0, 0, 0));
    EXPECT_EQ(v, Vrm(1, 6, 1, 81));
}

TEST(VersionTransitionRegistry, TheProcessRegistryReceivesTheLibraryTables)
{
    // This fills the process-wide registry, which outlives the test, so the check asks just for
    // presence and not for an exact content.
    initializeModule();
    EXPECT_NE(VersionTransitionRegistry::global().findHistory(0x20040), nullptr);
}

// One run of registerAndClose. The outer vector holds one table per registerTransitions call,
// which lets a case spread a reference and its original over two calls.
struct RegistrationCase {
    const char* name;
    std::vector<std::vector<VersionTransition>> tables;
    int expected; // message id, 0 for none
};

TEST(VersionTransitionRegistry, RegistrationAndClosingRefuseInconsistentTables)
{
    const Vrm after133{1, 3, 4, 2}; // after the DBL 1.3.3-1
    const Vrm in14{1, 4, 0, 85};
    // Neighbouring cases differ in one detail, which is what selects the id. After the DBL a
    // Rebirth gives 181 and a Retransition 182, while a transition on the DBL itself gives 180. A
    // transition at 1.5.0-80 that nothing refers to gives 189; add a second table whose reference
    // at 1.6.0-10 names 1.5.0-80 and the registry closes. Two references, at 1.4.0-85 and
    // 1.4.0-90, to the one original 1.3.4-2 give 187.
    std::vector<RegistrationCase> cases = {
        {"unknown kind", {{birth(A, {1, 2, 0, 0}), {static_cast<TransitionKind>(13), A, {1, 2, 0, 5}, 1}}}, 194},
        {"transition on a checked GTL", {{birth(A, {1, 2, 0, 5}), transition(A, {1, 3, 0, 46})}}, 179},
        {"old birth on a GTL", {{birth(A, {1, 0, 0, 0})}}, 0},
        {"transition on a DBL", {{birth(A, {1, 3, 3, 1})}}, 180},
        {"rebirth after a DBL", {{birth(A, {1, 3, 2, 30}), {TransitionKind::Rebirth, A, {1, 3, 6, 7}, 1}}}, 181},
        {"retransition after a DBL",
         {{birth(A, {1, 3, 2, 30}), {TransitionKind::Retransition, A, {1, 3, 6, 7}, 1, returnsNormally}}},
         182},
        {"reference without original",
         {{birth(A, after133), ref(TransitionKind::TransitionRef, A, in14, {1, 3, 5, 0})}},
         188},
        {"original before the DBL",
         {{birth(A, {1, 3, 2, 30}), transition(A, {1, 3, 2, 40}),
           ref(TransitionKind::TransitionRef, A, in14, {1, 3, 2, 40})}},
         184},
        {"two references to one original",
         {{birth(A, {1, 3, 2, 30}), transition(A, after133), ref(TransitionKind::TransitionRef, A, in14, after133),
           ref(TransitionKind::TransitionRef, A, {1, 4, 0, 90}, after133)}},
         187},
        {"kinds of reference and original differ",
         {{birth(A, {1, 3, 2, 30}), transition(A, after133), ref(TransitionKind::BirthRef, A, in14, after133)}},
         183},
        {"unreferenced transition after a DBL", {{birth(A, {1, 5, 0, 20}), transition(A, {1, 5, 0, 80})}}, 189},
        {"referenced in the next branch",
         {{birth(A, {1, 5, 0, 20}), transition(A, {1, 5, 0, 80})},
          {ref(TransitionKind::TransitionRef, A, {1, 6, 0, 10}, {1, 5, 0, 80})}},
         0},
        {"blocked function returns",
         {{birth(A, {1, 4, 0, 5}), transition(A, {1, 4, 0, 10}), {TransitionKind::Rebirth, A, {1, 4, 0, 20}, 1}}},
         164},
        {"blocked function marked",
         {{birth(A, {1, 4, 0, 5}),
           transition(A, {1, 4, 0, 10}, blockedMarked),
           {TransitionKind::Rebirth, A, {1, 4, 0, 20}, 1}}},
         0},
        {"newer than this build", {{birth(A, {1, 6, 3, 0})}}, 167},
        {"broken line", {{birth(A, {1, 4, 0, 5}), {TransitionKind::Write, A, {1, 4, 0, 10}, 1}}}, 160},
    };
    for (RegistrationCase& c : cases) {
        // The cases share UID A, so each needs its own registry; records of an earlier case would
        // otherwise change the outcome.
        VersionTransitionRegistry registry;
        EXPECT_EQ(registerAndClose(c.tables, registry), c.expected) << c.name;
    }
}

TEST(VersionTransitionRegistry, UnreferencedBranchVersionsAreListedInOrder)
{
    // Version 90 is registered before 80, and under another sub, so the ascending list expected
    // below proves sorting by version rather than registration order.
    std::vector<VersionTransition> table = {birth(A, {1, 5, 0, 20}), transition(A, {1, 5, 0, 90}),
                                            transition(A, {1, 5, 0, 80}, returnsNormally, 2)};
    VersionTransitionRegistry registry;
    registry.registerTransitions(table.data(), 3);
    const auto e = raisedBy([&] { registry.closeRegistration(true); });
    ASSERT_TRUE(e);
    const auto* data = dynamic_cast<const LogDataArray*>(e->getData());
    ASSERT_NE(data, nullptr);
    const kvr::base::SmartPointer<Array> versions = data->getArray();
    ASSERT_EQ(versions->getSize(), 2u);
    // The id of the entry at index 0 is 1, so ids and indexes are not interchangeable here.
    EXPECT_EQ(versions->getId(0), u"1");
    EXPECT_EQ(versions->getWString(0), u"1.5.0-80");
    EXPECT_EQ(versions->getWString(1), u"1.5.0-90");
}

TEST(VersionTransitionRegistry, ClosingBuildsConversionsAndBlockingRanges)
{
    std::vector<VersionTransition> table = {
        birth(A, {1, 4, 0, 5}),
        transition(A, {1, 4, 0, 10}, blockedMarked),
        {TransitionKind::Retransition, A, {1, 4, 0, 20}, 1, returnsNormally},
        transition(A, {1, 4, 0, 30}),
        {TransitionKind::Read, A, {1, 4, 0, 40}, 1},
        birth(B, {1, 4, 0, 6}),
        {TransitionKind::Rebirth, B, {1, 4, 0, 50}, 1},
    };
    VersionTransitionRegistry registry;
    registry.registerTransitions(table.data(), static_cast<std::uint32_t>(table.size()));
    registry.closeRegistration(true);

    std::vector<Vrm> converting;
    for (const auto& [vrm, t] : *registry.getConversions(A))
        converting.push_back(vrm);
    // The transition at 1.4.0-10 is missing because the Retransition at 1.4.0-20 supersedes it.
    // The birth and the Read have no function and do not convert.
    EXPECT_EQ(converting, (std::vector<Vrm>{{1, 4, 0, 20}, {1, 4, 0, 30}}));
    // A registered UID without conversions yields an empty map, not null, so the dereference
    // holds.
    EXPECT_TRUE(registry.getConversions(B)->empty());

    const BlockingRange* range = registry.findBlockingRange(A, {1, 4, 0, 15});
    ASSERT_NE(range, nullptr);
    // The range starts at the superseded transition and ends just before the Retransition:
    // 1.4.0-15 is blocked, 1.4.0-20 no longer is.
    EXPECT_EQ(range->toWString(), u"1.4.0-10<=vrm<1.4.0-20");
    EXPECT_EQ(registry.findBlockingRange(A, {1, 4, 0, 20}), nullptr);
    const BlockingRange* rebirth = registry.findBlockingRange(B, {1, 4, 0, 45});
    ASSERT_NE(rebirth, nullptr);
    // A Rebirth blocks from the birth onwards, here from 1.4.0-6 up to but not including 1.4.0-50.
    EXPECT_EQ(rebirth->toWString(), u"1.4.0-6<=vrm<1.4.0-50");
    // An unknown UID gives null here, whereas getMaximumVrm raises for it.
    EXPECT_EQ(registry.findBlockingRange(0x7F0FFF, {1, 4, 0, 45}), nullptr);
}

TEST(VersionTransitionRegistry, ReferencesLinkToTheirOriginals)
{
    std::vector<VersionTransition> table = {birth(A, {1, 3, 2, 30}), transition(A, {1, 3, 4, 2}),
                                            ref(TransitionKind::TransitionRef, A, {1, 4, 0, 85}, {1, 3, 4, 2})};
    VersionTransitionRegistry registry;
    registry.registerTransitions(table.data(), 3);
    registry.closeRegistration(false);
    // The link is the address of the caller's own element, so the vector must not grow or move
    // once it is registered.
    EXPECT_EQ(table[2].getOriginal(), &table[1]);
    // The reference converts with its original's function, so it is among the conversions.
    EXPECT_EQ(registry.getConversions(A)->at(Vrm(1, 4, 0, 85)), &table[2]);
    // Both ends are counted: the neighbouring branches 0x0103 and 0x0104 make 2.
    EXPECT_EQ(registry.countBranchesBetween(0x0103, 0x0104), 2);
}

} // namespace
