/*
 * Checks the cache and the background writer of PersistentSettings against a storage kept in
 * memory, which counts reads, lists writes and mode changes and fails on demand. Restoring goes
 * from the cache to the storage and then to its defaults. Storing fills the cache and writes
 * either before the call returns or later on a background thread; flush waits for that thread and
 * the destructor writes what is still pending. Because both threads call the fake storage, its
 * overrides take a mutex.
 */
#include "kvr/util/Messages.h"
#include "kvr/util/PersistentSettings.h"
#include "support/ArrayTestSupport.h"
#include "support/LogRecorder.h"
#include "support/Raises.h"

#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace kvr::util {
namespace {

using base::Array;
using base::ItemPath;
using base::SmartPointer;
using test::arrayOf;

// A storage in memory that records what it is asked and can be told to fail.
class FakeBehavior : public PersistentSettingsBehavior {
public:
    enum class Failure { None, Exception, Other };

    SmartPointer<Array> readSettings(const ItemPath& key) override
    {
        std::lock_guard<std::mutex> locker(lock);
        ++reads;
        fail(readFailure);
        auto found = stored.find(key.toWString());
        return found == stored.end() ? nullptr : arrayOf({{u"v", found->second}});
    }
    void writeSettings(const ItemPath& key, const Array& settings) override
    {
        std::lock_guard<std::mutex> locker(lock);
        // failingWrites fails the next writes of whatever key and is used up first; a write
        // refused here is not counted in failedWrites. Either way the throw comes before stored
        // and writes change, so both hold successful writes only.
        if (failingWrites > 0) {
            --failingWrites;
            fail(Failure::Exception);
        }
        if (auto failing = failingKeys.find(key.toWString()); failing != failingKeys.end()) {
            ++failedWrites[key.toWString()];
            fail(failing->second);
        }
        stored[key.toWString()] = settings.getInt(u"v");
        // The value becomes a single character, so only 0 to 9 give a readable entry.
        writes.push_back(key.toWString() + u"=" + std::u16string(1, char16_t(u'0' + settings.getInt(u"v"))));
    }
    SmartPointer<Array> getDefaultSettings(const ItemPath& key) override
    {
        std::lock_guard<std::mutex> locker(lock);
        ++defaultReads;
        fail(defaultFailure);
        auto found = defaults.find(key.toWString());
        return found == defaults.end() ? nullptr : arrayOf({{u"v", found->second}});
    }
    void changeMode(std::int32_t newMode, std::int32_t oldMode) override
    {
        std::lock_guard<std::mutex> locker(lock);
        // Recorded as old, then new, the reverse of the parameters: {0, 2} is a change from 0 to
        // 2.
        modes.push_back({oldMode, newMode});
        PersistentSettingsBehavior::changeMode(newMode, oldMode);
    }

    static void fail(Failure failure)
    {
        if (failure == Failure::Exception)
            throw Exception(LogTextBase(&cat::MSG_WrongFormat), KVR_SITE(cat::FNC_read, cat::CLS_Zipfile));
        if (failure == Failure::Other)
            throw std::runtime_error("storage");
    }

    std::mutex lock;
    std::map<std::u16string, std::int32_t> stored;
    std::map<std::u16string, std::int32_t> defaults;
    Failure readFailure = Failure::None;
    Failure defaultFailure = Failure::None;
    int failingWrites = 0;
    std::map<std::u16string, Failure> failingKeys; // every write of these keys fails
    std::map<std::u16string, int> failedWrites;
    int reads = 0;
    int defaultReads = 0;
    std::vector<std::u16string> writes;
    std::vector<std::pair<std::int32_t, std::int32_t>> modes;
};

struct Fixture {
    explicit Fixture(bool logErrors = false) : settings(new PersistentSettings(behavior, logErrors)) {}
    // behavior must stay declared before settings, because members are initialised in this order
    // and settings is constructed from it. The reference held here also lets tests look into the
    // storage after settings has been reset.
    SmartPointer<FakeBehavior> behavior{new FakeBehavior};
    SmartPointer<PersistentSettings> settings;
};

std::int32_t valueOf(const SmartPointer<Array>& array) { return array ? array->getInt(u"v") : -1; }

TEST(PersistentSettingsTest, RestoringAsksTheStorageOnceForWhatItHasAndAgainForWhatItLacks)
{
    Fixture f;
    f.behavior->stored[u"dialog.geometry"] = 3;
    f.behavior->defaults[u"dialog.page"] = 5;

    const auto first = f.settings->restoreSettings(ItemPath(u"dialog.geometry"));
    EXPECT_EQ(valueOf(first), 3);
    EXPECT_EQ(f.settings->restoreSettings(ItemPath(u"dialog.geometry")).get(), first.get());
    EXPECT_EQ(f.behavior->reads, 1);
    EXPECT_EQ(f.behavior->defaultReads, 0);

    EXPECT_EQ(valueOf(f.settings->restoreSettings(ItemPath(u"dialog.page"))), 5);
    EXPECT_EQ(valueOf(f.settings->restoreSettings(ItemPath(u"dialog.page"))), 5);
    EXPECT_EQ(f.behavior->defaultReads, 1);

    EXPECT_FALSE(f.settings->restoreSettings(ItemPath(u"unknown")));
    EXPECT_FALSE(f.settings->restoreSettings(ItemPath(u"unknown")));
    // One read for dialog.geometry, one for dialog.page and two for unknown; the defaults were
    // asked once for the page and twice for unknown. A default that was found is cached like
    // stored settings, a miss is not.
    EXPECT_EQ(f.behavior->reads, 4);
    EXPECT_EQ(f.behavior->defaultReads, 3);
    // Reading opened the storage once for reading.
    EXPECT_EQ(f.behavior->modes, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}}));
}

TEST(PersistentSettingsTest, StorageFailuresWhileRestoringAreRaisedOrLogged)
{
    using Failure = FakeBehavior::Failure;
    struct Case {
        const char* name;
        bool logErrors;
        Failure read, defaults;
        int raised;                // message id raised, 0 for none
        bool raisedWithCause;      // the storage's exception is the cause
        std::vector<int> logged;   // message ids of the logged items
        std::int32_t result;       // -1 for none
    };
    // Without logging, a failed read is raised as 14 and the default 7 is not used; a failed
    // default is raised as 12. With logging, the same ids go to the log and the search goes on, so
    // the result is empty only when the default fails as well.
    const Case cases[] = {
        {"read fails", false, Failure::Exception, Failure::None, 14, true, {}, -1},
        {"read fails with a foreign exception", false, Failure::Other, Failure::None, 14, false, {}, -1},
        {"default fails", false, Failure::None, Failure::Exception, 12, true, {}, -1},
        {"read fails, logged, default used", true, Failure::Exception, Failure::None, 0, false, {14}, 7},
        {"both fail, logged", true, Failure::Other, Failure::Exception, 0, false, {14, 12}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.logErrors);
        f.behavior->defaults[u"k"] = 7;
        f.behavior->readFailure = c.read;
        f.behavior->defaultFailure = c.defaults;
        test::LogRecorder log;
        SmartPointer<Array> result;
        const auto raised = testsupport::raisedBy([&] { result = f.settings->restoreSettings(ItemPath(u"k")); });
        EXPECT_EQ(raised ? raised->getMessageEntry()->id : 0, c.raised);
        if (raised) {
            EXPECT_EQ(raised->getCause() != nullptr, c.raisedWithCause);
        }
        EXPECT_EQ(valueOf(result), c.result);
        std::vector<int> logged;
        for (const auto& item : log.items()) {
            logged.push_back(item->getMessageEntry()->id);
            EXPECT_EQ(item->getType(), LogTypeDevelopment);
        }
        EXPECT_EQ(logged, c.logged);
    }
}

TEST(PersistentSettingsTest, StoringWritesChangesOnlyAndFromASnapshot)
{
    Fixture f;
    // With true the write is done when the call returns, so no flush is needed before looking. The
    // mode goes from 0 to 2 for it and back.
    f.settings->storeSettings(ItemPath(u"a"), arrayOf({{u"v", 1}}), true);
    EXPECT_EQ(f.behavior->writes, std::vector<std::u16string>{u"a=1"});
    EXPECT_EQ(f.behavior->modes, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 2}, {2, 0}}));

    // Equal to the cached settings: neither written now nor later.
    f.settings->storeSettings(ItemPath(u"a"), arrayOf({{u"v", 1}}), true);
    f.settings->storeSettings(ItemPath(u"a"), arrayOf({{u"v", 1}}), false);
    f.settings->flush();
    EXPECT_EQ(f.behavior->writes.size(), 1u);

    // The caller goes on changing its array; the writer writes it as it was stored.
    const auto live = arrayOf({{u"v", 2}});
    f.settings->storeSettings(ItemPath(u"a"), live, false);
    // The change to 9 reaches the cache, which holds this very array, but not the pending write,
    // which kept the 2 from the time of the store.
    live->setInt(0, 9, test::silent);
    f.settings->flush();
    EXPECT_EQ(f.behavior->writes, (std::vector<std::u16string>{u"a=1", u"a=2"}));
    EXPECT_EQ(f.settings->restoreSettings(ItemPath(u"a")).get(), live.get());
    EXPECT_EQ(f.behavior->reads, 0);
}

TEST(PersistentSettingsTest, PendingSettingsAreWrittenAtDestruction)
{
    Fixture f;
    f.behavior->failingWrites = 1; // the background writer fails and leaves the rest pending
    f.settings->storeSettings(ItemPath(u"a"), arrayOf({{u"v", 1}}), false);
    f.settings->storeSettings(ItemPath(u"b"), arrayOf({{u"v", 2}}), false);
    f.settings->storeSettings(ItemPath(u"c"), arrayOf({{u"v", 3}}), false);
    // Dropping the reference runs the destructor, which has to write the key whose write failed
    // along with the others. The result is the same however far the background writer got before.
    f.settings = nullptr;
    EXPECT_EQ(f.behavior->stored, (std::map<std::u16string, std::int32_t>{{u"a", 1}, {u"b", 2}, {u"c", 3}}));
}

// The background writer has nobody to raise to: whatever the storage throws is
// logged, and a key that cannot be written holds back none of the others.
TEST(PersistentSettingsTest, AKeyThatKeepsFailingHoldsBackNoOtherKey)
{
    using Failure = FakeBehavior::Failure;
    for (const Failure failure : {Failure::Exception, Failure::Other}) {
        SCOPED_TRACE(failure == Failure::Exception ? "kvr::Exception" : "foreign exception");
        Fixture f;
        f.behavior->failingKeys[u"a"] = failure;
        // Still recording when settings is reset below, so the item logged by the destructor's
        // attempt is counted too.
        test::LogRecorder log;
        f.settings->storeSettings(ItemPath(u"a"), arrayOf({{u"v", 1}}), false);
        f.settings->storeSettings(ItemPath(u"b"), arrayOf({{u"v", 2}}), false);
        f.settings->storeSettings(ItemPath(u"c"), arrayOf({{u"v", 3}}), false);
        f.settings->flush();
        int attempts = 0;
        {
            std::lock_guard<std::mutex> locker(f.behavior->lock);
            EXPECT_EQ(f.behavior->stored, (std::map<std::u16string, std::int32_t>{{u"b", 2}, {u"c", 3}}));
            // Once per run of the writer, and a store starts at most one run.
            attempts = f.behavior->failedWrites[u"a"];
            // Three stores lead to one to three runs, depending on how far the writer gets between
            // them. Bounds instead of an exact number keep the test independent of that timing.
            EXPECT_GE(attempts, 1);
            EXPECT_LE(attempts, 3);
        }
        ASSERT_EQ(log.items().size(), std::size_t(attempts));
        for (const auto& item : log.items()) {
            EXPECT_EQ(item->getMessageEntry()->id, 23);
            EXPECT_EQ(item->getType(), LogTypeDevelopment);
            EXPECT_EQ(item->getCause() != nullptr, failure == Failure::Exception);
        }

        // Storing the key again tries it again; the destructor tries once more.
        f.settings->storeSettings(ItemPath(u"d"), arrayOf({{u"v", 5}}), false);
        f.settings->storeSettings(ItemPath(u"a"), arrayOf({{u"v", 4}}), false);
        f.settings->flush();
        {
            std::lock_guard<std::mutex> locker(f.behavior->lock);
            EXPECT_GT(f.behavior->failedWrites[u"a"], attempts);
            attempts = f.behavior->failedWrites[u"a"];
        }
        f.settings = nullptr;
        EXPECT_EQ(f.behavior->stored, (std::map<std::u16string, std::int32_t>{{u"b", 2}, {u"c", 3}, {u"d", 5}}));
        // The failed write stayed pending after flush, so the destructor makes exactly one more
        // attempt. It logs the failure and gives up instead of raising or trying on.
        EXPECT_EQ(f.behavior->failedWrites[u"a"], attempts + 1);
        EXPECT_EQ(log.items().size(), std::size_t(attempts + 1));
    }
}

TEST(PersistentSettingsTest, ThreadsStoreAndRestoreConcurrently)
{
    Fixture f;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop goes on changing it while the threads run. What is captured
        // by reference outlives them, as they are joined below.
        threads.emplace_back([&, t] {
            const ItemPath own(u"thread" + std::u16string(1, char16_t(u'0' + t)));
            for (int i = 0; i < 50; ++i) {
                // The last round has i = 49: 49 % 7 is 0, so it is written at once, and 49 % 10 is
                // 9, the value expected at the end. An older pending value written after it would
                // show up there.
                f.settings->storeSettings(own, arrayOf({{u"v", i % 10}}), i % 7 == 0);
                f.settings->storeSettings(ItemPath(u"shared"), arrayOf({{u"v", t}}), false);
                EXPECT_EQ(valueOf(f.settings->restoreSettings(own)), i % 10);
                f.settings->restoreSettings(ItemPath(u"shared"));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    f.settings->flush();
    // This must come before the lock: the mutex is not recursive, and a restore that reached the
    // storage would lock it a second time on the same thread. Which thread stored last is open,
    // but cache and storage have to agree on it.
    const std::int32_t lastShared = valueOf(f.settings->restoreSettings(ItemPath(u"shared")));
    std::lock_guard<std::mutex> locker(f.behavior->lock);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(f.behavior->stored[u"thread" + std::u16string(1, char16_t(u'0' + t))], 9);
    EXPECT_EQ(f.behavior->stored[u"shared"], lastShared);
}

} // namespace
} // namespace kvr::util
