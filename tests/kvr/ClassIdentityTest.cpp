/*
 * Covers how classes and objects are identified: Iid draws process-wide consecutive numbers, and
 * GlobalObjectFactory turns a class UID into an object through the factory registered for its
 * upper 16 bits. The counter is tested across threads and at its limits. The factory tests follow
 * a UID from registration to the made object, a null result or a raised report, and check the
 * texts and function names in those reports.
 */
#include "kvr/GlobalObjectFactory.h"
#include "kvr/Iid.h"

#include "kvr/Exception.h"
#include "kvr/Iid_p.h"
#include "kvr/Messages.h"
#include "kvr/Translation.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace {

using kvr::GlobalObjectFactory;
using kvr::Iid;

TEST(Iid, IdentitiesAreConsecutiveAndUniqueAcrossThreads)
{
    const Iid first;
    const Iid second;
    EXPECT_EQ(second.getHigh(), first.getHigh());
    // Holds only while no other thread makes an Iid, so this check comes before the threads start.
    EXPECT_EQ(second.getLow(), first.getLow() + 1);
    EXPECT_GE(first.getLow(), 2u); // the first one of a process is Iid(0.2)
    EXPECT_EQ(Iid(0, 2).toWString(), u"Iid(0.2)");
    EXPECT_EQ(Iid(4294967295u, 7).toWString(), u"Iid(4294967295.7)");
    EXPECT_EQ(Iid::fromUInt64(Iid(3, 9).toUInt64()), Iid(3, 9));
    // 0.1 is taken by the silent identity, which is why generated ones start at 0.2.
    EXPECT_EQ(Iid::silent().toWString(), u"Iid(0.1)");

    constexpr int threadCount = 4;
    constexpr int perThread = 5000;
    std::vector<std::vector<std::uint64_t>> made(threadCount);
    std::vector<std::thread> threads;
    // Each thread appends only to its own inner vector and the outer one is sized beforehand, so
    // no lock is needed. The index is captured by value because the loop goes on changing it.
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < perThread; ++i)
                made[t].push_back(Iid().toUInt64());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<std::uint64_t> unique;
    for (const auto& values : made)
        unique.insert(values.begin(), values.end());
    // A number handed out twice would make the set smaller than 4 * 5000 = 20000.
    EXPECT_EQ(unique.size(), std::size_t(threadCount * perThread));
}

TEST(Iid, LowCounterOverflowsIntoTheHighOneUntilBothAreExhausted)
{
    // A local counter reaches the limits without using up the one of the process. The high part
    // sits in the upper 32 bits, so adding one to 7.4294967295 carries over to 8.0.
    std::atomic<std::uint64_t> counter = Iid(7, 0xFFFFFFFFu).toUInt64();
    EXPECT_EQ(Iid::fromUInt64(kvr::detail::nextIidValue(counter)), Iid(8, 0));
    EXPECT_EQ(Iid::fromUInt64(kvr::detail::nextIidValue(counter)), Iid(8, 1));

    counter = std::numeric_limits<std::uint64_t>::max();
    const auto e = testsupport::raisedBy([&] { kvr::detail::nextIidValue(counter); });
    ASSERT_TRUE(e) << "an exhausted counter must raise";
    EXPECT_EQ(e->getMessageEntry(), &kvr::cat::MSG_UnableToGenerateIid);
    EXPECT_EQ(e->getFunctionName(), u"FNC_Iid");
    EXPECT_EQ(e->getLogClassName(), u"CLS_Iid");
    // The failed call must leave the counter at its maximum; wrapping to 0 would hand out old
    // identities again.
    EXPECT_EQ(counter.load(), std::numeric_limits<std::uint64_t>::max());
}

// Smallest possible Identifiable: it reports the UID it was made with, so a test can see which UID
// reached the factory.
class Made : public kvr::Identifiable {
public:
    explicit Made(kvr::Uid uid) : uid_(uid) {}
    kvr::Uid getUid() const override { return uid_; }
    bool isOfType(kvr::Uid u) const override { return u == uid_; }

private:
    kvr::Uid uid_;
};

// Knows the classes 1 and 2 of namespace 140.
std::unique_ptr<kvr::Identifiable> sampleFactory(kvr::Uid uid)
{
    // Only the object ID in the lower 16 bits matters here, since the registry has already chosen
    // the factory by the upper ones.
    if ((uid & 0xFFFF) == 1 || (uid & 0xFFFF) == 2)
        return std::make_unique<Made>(uid);
    return nullptr;
}

TEST(GlobalObjectFactory, MakesObjectsThroughTheRegisteredFactory)
{
    GlobalObjectFactory::registerPredefinedFactory(sampleFactory, 140);
    // 0x8C is 140, so this asks factory 140 for object 2. The second argument asks for an
    // exception instead of null when nothing can be made.
    auto made = GlobalObjectFactory::make(0x8C0002, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getUid(), 0x8C0002u);
    EXPECT_EQ(GlobalObjectFactory::make(0x8C0003), nullptr); // the factory does not know it
    EXPECT_EQ(GlobalObjectFactory::make(0x8D0001), nullptr); // no factory for 141
    EXPECT_EQ(GlobalObjectFactory::make(0x0001), nullptr);   // no general factory registered
    EXPECT_EQ(GlobalObjectFactory::make(0), nullptr);

    // Registrations are static and outlive the test, so 140 stays bound to this factory that makes
    // nothing.
    GlobalObjectFactory::registerPredefinedFactory([](kvr::Uid) -> std::unique_ptr<kvr::Identifiable> {
        return nullptr;
    }, 140); // replaces the earlier one
    EXPECT_EQ(GlobalObjectFactory::make(0x8C0002), nullptr);
}

TEST(GlobalObjectFactory, UnknownUidReportsItsParts)
{
    kvr::resetTranslation();
    const auto e = testsupport::raisedBy([&] { GlobalObjectFactory::make(0x20026, true); });
    ASSERT_TRUE(e) << "nothing can make 0x20026";
    EXPECT_EQ(e->getMessageEntry(), &kvr::cat::MSG_UnableToMakeObject);
    // 0x20026 splits into factory 2 and object 0x26 = 38; as a whole it is 2 * 65536 + 38 =
    // 131110.
    EXPECT_EQ(e->getReason(), u"Unable to make the specified object (UID = 131110 (0x00020026), "
                              u"factory = kvr::base, object ID = 38).");
    EXPECT_EQ(e->getType(), kvr::LogTypeInternalError);
    EXPECT_EQ(e->getFunctionName(), u"FNC_make");
    EXPECT_EQ(e->getLogClassName(), u"CLS_GlobalObjectFactory");
    // 0x13 is 19, an ID within the range that has no name.
    const auto unknown = testsupport::raisedBy([&] { GlobalObjectFactory::make(0x130001, true); });
    ASSERT_TRUE(unknown) << "nothing can make 0x130001";
    EXPECT_NE(unknown->getReason().find(u"factory = unknown, object ID = 1)"), std::u16string::npos);
}

TEST(GlobalObjectFactory, FactoryIdsOutsideTheRangeAreRefused)
{
    struct Row {
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*call)();
        const char16_t* number;
        const char16_t* function;
    };
    // 0 is refused only for registration; make returns null for it, as tested above. The UIDs
    // 0x990001 and 0x80000001 carry 153 and 32768 in their upper halves, and make raises for them
    // even without being asked to.
    const Row rows[] = {
        {[] { GlobalObjectFactory::registerPredefinedFactory(sampleFactory, 0); }, u"0",
         u"FNC_registerPredefinedFactory"},
        {[] { GlobalObjectFactory::registerPredefinedFactory(sampleFactory, 153); }, u"153",
         u"FNC_registerPredefinedFactory"},
        {[] { GlobalObjectFactory::registerPredefinedFactory(sampleFactory, -1); }, u"-1",
         u"FNC_registerPredefinedFactory"},
        {[] { (void)GlobalObjectFactory::make(0x990001); }, u"153", u"FNC_make"},
        {[] { (void)GlobalObjectFactory::make(0x80000001u); }, u"32768", u"FNC_make"},
    };
    for (const auto& row : rows) {
        // The loop binds by reference, so the address difference is the index of the row.
        SCOPED_TRACE("case " + std::to_string(&row - &rows[0]));
        const auto e = testsupport::raisedBy([&] { row.call(); });
        EXPECT_TRUE(e) << "must raise";
        // A row without an exception is reported and skipped, so the remaining rows still run.
        if (e) {
            EXPECT_EQ(e->getMessageEntry(), &kvr::cat::MSG_InvalidFactoryId);
            EXPECT_EQ(e->getReason(), u"Invalid factory ID (" + std::u16string(row.number) + u").");
            EXPECT_EQ(e->getFunctionName(), row.function);
            EXPECT_EQ(e->getType(), kvr::LogTypeError);
        }
    }
}

TEST(GlobalObjectFactory, NamespaceNames)
{
    EXPECT_EQ(GlobalObjectFactory::getFactoryName(1), u"kvr");
    EXPECT_EQ(GlobalObjectFactory::getFactoryName(52), u"kvr::app::install");
    EXPECT_EQ(GlobalObjectFactory::getFactoryName(109), u"kvr::os::win32::com");
    EXPECT_EQ(GlobalObjectFactory::getFactoryName(19), u"unknown");
    EXPECT_EQ(GlobalObjectFactory::getFactoryName(0), u"unknown");
}

} // namespace
