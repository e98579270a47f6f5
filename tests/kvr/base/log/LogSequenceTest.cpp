// Log sequences, the default log handler and log files.

#include "kvr/base/log/LogSequence.h"

#include "kvr/Exception.h"
#include "kvr/Namespaces.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "support/BaseCatalogue.h"
#include "kvr/base/log/DefaultLogHandler.h"
#include "kvr/base/permission/FixedPermissions.h"
#include "kvr/base/log/LogFileData.h"
#include "kvr/base/Messages.h"
#include "kvr/base/permission/PermissionSet.h"
#include "kvr/base/log/StorableLogItem.h"
#include "kvr/Messages.h"

#include "support/StorageRoundTrip.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::LogItem;
using kvr::LogItemBase;
using test::throughStorage;

KVR_MESSAGE(MSG_TestA, 9101, u"A", kvr::ns::NS_kvr_util);
KVR_MESSAGE(MSG_TestB, 9102, u"B", kvr::ns::NS_kvr_util);
KVR_LOG_NAME(FNC_testRun, kvr::ns::NS_kvr_util);
// Differs from FNC_testRun in letter case alone; the summary test uses the pair to show that names
// are matched without regard to case.
KVR_LOG_NAME(fnc_TESTRUN, kvr::ns::NS_kvr_util);
KVR_LOG_NAME(CLS_TestRunner, kvr::ns::NS_kvr_util);

// Everything not passed in is fixed, so apart from their time two items differ just by message,
// type, comment and company. The message may be null: such an item serves as a filter pattern that
// matches any message.
LogItem item(const kvr::MessageEntry* message, std::int32_t type = kvr::LogTypeError, const std::u16string& comment = {},
             std::int32_t company = kvr::LogCompanyBrenvik)
{
    kvr::LogTextBase text(message);
    return LogItem(text, KVR_SITE(FNC_testRun, CLS_TestRunner), company, type, nullptr, kvr::LogImportanceNormal,
                   comment);
}

// The comments of the items, in iteration order.
std::vector<std::u16string> comments(LogSequence& sequence, bool direction = true)
{
    std::vector<std::u16string> result;
    // Reads through createIterator, which gives all items. getItems would leave out those that the
    // current permissions hide. For a history, direction true means newest first. An empty
    // sequence is at its end at once and gives an empty list.
    for (auto it = sequence.createIterator(direction, nullptr); !it->atEnd(); it->next())
        result.push_back(it->current().getComment());
    return result;
}

class ChangeCounter {
public:
    bool onChange(ChangeEvent& event)
    {
        // Keeps a clone, because the event belongs to the sender and need not outlive the call.
        // The list has no lock of its own, so the test with threads relies on the sequence calling
        // its listeners one at a time.
        events.push_back(kvr::cloneAs(event));
        return true;
    }
    std::vector<std::unique_ptr<ChangeEvent>> events;
};

class LogSequenceTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so initializeModule has to bear repeated calls.
    void SetUp() override { initializeModule(); }
};

TEST_F(LogSequenceTest, AHistoryKeepsTheNewestItemsNewestFirst)
{
    auto history = makeSmartPointer<LogHistory>(LogHistory::defaultCapacity);
    // Adds 2001 items, one more than the 2000 that fit, so a0 is pushed out and a1 becomes the
    // oldest. The loop and the expected size use the plain number and have to follow if
    // defaultCapacity changes.
    for (int i = 0; i <= 2000; ++i)
        EXPECT_TRUE(history->add(item(&MSG_TestA, kvr::LogTypeError, std::u16string(1, u'a') + kvr::StringConverter::intToWString(i)),
                                 kvr::Iid::null()));
    ASSERT_EQ(history->size(), 2000u);
    const std::vector<std::u16string> newestFirst = comments(*history);
    EXPECT_EQ(newestFirst.front(), u"a2000");
    EXPECT_EQ(newestFirst.back(), u"a1");
    const std::vector<std::u16string> oldestFirst = comments(*history, false);
    EXPECT_EQ(oldestFirst.front(), u"a1");
    EXPECT_EQ(oldestFirst.back(), u"a2000");

    // With room for one item, adding y pushes out x.
    auto small = makeSmartPointer<LogHistory>(0); // taken as 1
    small->add(item(&MSG_TestA, kvr::LogTypeError, u"x"), kvr::Iid::null());
    small->add(item(&MSG_TestA, kvr::LogTypeError, u"y"), kvr::Iid::null());
    EXPECT_EQ(comments(*small), std::vector<std::u16string>{u"y"});
}

TEST_F(LogSequenceTest, AHistoryStoresCopiesOfTheirOwnClass)
{
    auto history = makeSmartPointer<LogHistory>(5);
    const kvr::Exception exception(kvr::LogTextBase(&MSG_TestA), KVR_SITE(FNC_testRun, CLS_TestRunner));
    history->add(exception, kvr::Iid::null());
    history->add(StorableLogItem(exception), kvr::Iid::null());
    // Direction false goes from oldest to newest, so the exception comes first and the
    // StorableLogItem second.
    auto it = history->createIterator(false, nullptr);
    EXPECT_EQ(it->current().getUid(), kvr::Exception::uid);
    // The stored item is a different object of the same class: a history does not keep a reference
    // to the caller's exception, which may end its life right after the call.
    EXPECT_NE(&it->current(), &exception);
    it->next();
    EXPECT_EQ(it->current().getUid(), StorableLogItem::uid);
}

// An item whose copies come out as another class.
class BrokenItem : public LogItem {
public:
    BrokenItem() : LogItem(item(&MSG_TestA)) {}
    // The class claims a uid of its own, but doClone below returns a plain LogItem with another
    // uid. That mismatch makes the copy fail with MSG_CloneNotImplemented.
    kvr::Uid getUid() const override { return 0x7F0002; }
    bool isOfType(kvr::Uid u) const override { return u == getUid() || LogItem::isOfType(u); }

protected:
    LogItem* doClone() const override { return new LogItem(*this); }
};

TEST_F(LogSequenceTest, AnItemThatCannotBeCopiedLeavesAFullHistoryAsItWas)
{
    auto history = makeSmartPointer<LogHistory>(2);
    // Two items fill the history, so adding a third would have to drop the oldest. The copy must
    // therefore be made before anything is removed; in the other order, item 1 would be lost when
    // the copy fails.
    history->add(item(&MSG_TestA, kvr::LogTypeError, u"1"), kvr::Iid::null());
    history->add(item(&MSG_TestA, kvr::LogTypeError, u"2"), kvr::Iid::null());
    EXPECT_TRUE(
        testsupport::raises([&] { history->add(BrokenItem(), kvr::Iid::null()); }, kvr::cat::MSG_CloneNotImplemented));
    EXPECT_EQ(comments(*history), (std::vector<std::u16string>{u"2", u"1"}));
}

TEST_F(LogSequenceTest, ASummaryCountsRepeatsOfEqualItems)
{
    auto summary = makeSmartPointer<LogSummary>(LogHistory::defaultCapacity);
    const LogItem a = item(&MSG_TestA, kvr::LogTypeError, u"first A");
    EXPECT_TRUE(summary->add(a, kvr::Iid::null()));
    EXPECT_TRUE(summary->add(item(&MSG_TestB, kvr::LogTypeError, u"B"), kvr::Iid::null()));
    // Differs only in comment (and time): a repeat.
    EXPECT_TRUE(summary->add(item(&MSG_TestA, kvr::LogTypeError, u"second A"), kvr::Iid::null()));

    ASSERT_EQ(summary->size(), 2u);
    // The repeat moves its entry to the front: A was added before B, but its second occurrence is
    // the most recent. The entry keeps the comment and the time of the first occurrence, and just
    // the count goes from 1 to 2.
    auto it = summary->createIterator(true, nullptr);
    EXPECT_EQ(it->current().getComment(), u"first A");
    EXPECT_EQ(it->current().getCount(), 2u);
    EXPECT_EQ(it->current().getTime().getTime(), a.getTime().getTime());
    it->next();
    EXPECT_EQ(it->current().getComment(), u"B");

    struct Case {
        LogItem newItem;
        bool repeat;
        const char* what;
    };
    kvr::LogTextBase upperText(&MSG_TestA);
    const LogItem otherCase(upperText, KVR_SITE(fnc_TESTRUN, CLS_TestRunner), kvr::LogTypeError);
    kvr::LogTextBase noText(nullptr);
    // Has no message, no names, no company and an undefined type, so there is nothing in it that
    // could differ from an existing entry.
    const LogItem blank(noText, kvr::LogLocation({nullptr, nullptr}, {nullptr, 0}), kvr::LogCompanyNone,
                        kvr::LogTypeUndefined, nullptr, kvr::LogImportanceNormal, {});
    const Case cases[] = {
        {item(&MSG_TestB, kvr::LogTypeWarning), false, "another type"},
        {item(&MSG_TestB, kvr::LogTypeError, {}, 2), false, "another company"},
        {otherCase, true, "function name in other letter case"},
        {blank, true, "an item without criteria matches the most recent"},
    };
    for (const Case& c : cases) {
        // Each case gets a summary of its own, since a repeat changes the counts and the order. B
        // goes in before A, which leaves A as the most recent entry.
        auto fresh = makeSmartPointer<LogSummary>(10);
        fresh->add(item(&MSG_TestB, kvr::LogTypeError), kvr::Iid::null());
        fresh->add(item(&MSG_TestA, kvr::LogTypeError), kvr::Iid::null());
        // append tells whether a new entry was made, so it returns false for a repeat. add, by
        // contrast, returned true for the repeat further up, where it reports that the item was
        // accepted.
        EXPECT_EQ(fresh->append(c.newItem), !c.repeat) << c.what;
        EXPECT_EQ(fresh->size(), c.repeat ? 2u : 3u) << c.what;
        if (c.repeat) {
            // Whichever entry was matched has moved to the front, so its count is found on the
            // first item.
            EXPECT_EQ(fresh->createIterator(true, nullptr)->current().getCount(), 2u) << c.what;
        }
    }
}

TEST_F(LogSequenceTest, AddAnnouncesChangesUnlessSilentOrRefused)
{
    DefaultLogHandler handler;
    // The sequences keep pointers to these counters, which are destroyed before the handler
    // because they are declared after it. That is why the listeners are removed at the end of the
    // test.
    ChangeCounter history;
    ChangeCounter notices;
    handler.getHistory()->addListener(&history, &ChangeCounter::onChange);
    handler.getNotices()->addListener(&notices, &ChangeCounter::onChange);

    const kvr::Iid originator;
    EXPECT_TRUE(handler.getHistory()->add(item(&MSG_TestA), originator));
    ASSERT_EQ(history.events.size(), 1u);
    const ChangeEvent& event = *history.events[0];
    EXPECT_EQ(event.getFlags(), LogSequence::changeEventFlags);
    EXPECT_EQ(event.getSender(), handler.getHistory()->getIid());
    EXPECT_EQ(event.getOriginator(), originator);
    EXPECT_EQ(event.getIndex(), -1);

    // The silent id suppresses the event but not the item: the history grows to 2 while the number
    // of events stays at 1.
    EXPECT_TRUE(handler.getHistory()->add(item(&MSG_TestA), kvr::Iid::silent()));
    EXPECT_EQ(history.events.size(), 1u);
    EXPECT_EQ(handler.getHistory()->size(), 2u);

    // Without a filter the notices accept nothing; with one, what it matches.
    EXPECT_FALSE(handler.getNotices()->add(item(&MSG_TestA), kvr::Iid::null()));
    EXPECT_TRUE(notices.events.empty());
    auto warnings = std::make_unique<kvr::LogItemFilter>(kvr::LogItemFilter::MatchAny);
    // The pattern has a null message, so the type decides: warnings pass and errors do not.
    warnings->add(item(nullptr, kvr::LogTypeWarning));
    handler.getNotices()->setFilter(std::move(warnings));
    // handle passes the item to the history, the summary and the notices. The error that follows
    // is refused by the filter, so the notices get neither an item nor an event for it.
    handler.handle(item(&MSG_TestA, kvr::LogTypeWarning));
    handler.handle(item(&MSG_TestA, kvr::LogTypeError));
    EXPECT_EQ(handler.getNotices()->size(), 1u);
    EXPECT_EQ(notices.events.size(), 1u);
    // Two items were added directly and two through handle, which makes 4. The summary saw just
    // the last two, and they stay separate entries because their types differ.
    EXPECT_EQ(handler.getHistory()->size(), 4u);
    EXPECT_EQ(handler.getSummary()->size(), 2u);

    handler.getHistory()->removeListener(&history, &ChangeCounter::onChange);
    handler.getNotices()->removeListener(&notices, &ChangeCounter::onChange);
}

TEST_F(LogSequenceTest, ItemsHandledOnSeveralThreadsAllArrive)
{
    auto handler = makeSmartPointer<DefaultLogHandler>();
    ChangeCounter history;
    handler->getHistory()->addListener(&history, &ChangeCounter::onChange);
    constexpr int threads = 4;
    constexpr int perThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&handler, t] {
            // The sum i + t makes every thread alternate between the two messages, with
            // neighbouring threads starting on different ones, so both summary entries are updated
            // from all threads.
            for (int i = 0; i < perThread; ++i)
                handler->handle(item((i + t) % 2 ? &MSG_TestA : &MSG_TestB));
        });
    // All workers have to end before the counts are read, and before the handler and the counter
    // that they use go away.
    for (std::thread& worker : workers)
        worker.join();

    // 4 threads with 200 items each give 800, and the history must have room for all of them. The
    // braces compile because both factors are constants, so the conversion to unsigned is checked
    // at compile time.
    EXPECT_EQ(handler->getHistory()->size(), std::uint32_t{threads * perThread});
    EXPECT_EQ(history.events.size(), std::size_t{threads * perThread});
    std::uint32_t counted = 0;
    for (auto it = handler->getSummary()->createIterator(true, nullptr); !it->atEnd(); it->next())
        counted += it->current().getCount();
    // Just two entries may exist, however the threads interleave, and their counts must add up to
    // 800. A lost increment or a doubled entry would show here.
    EXPECT_EQ(handler->getSummary()->size(), 2u);
    EXPECT_EQ(counted, std::uint32_t{threads * perThread});
    handler->getHistory()->removeListener(&history, &ChangeCounter::onChange);
}

// The current permission set holds exactly the given permissions while the object lives.
class GrantedPermissions {
public:
    explicit GrantedPermissions(std::initializer_list<const kvr::Permission*> permissions)
    {
        auto set = makeSmartPointer<MutablePermissionSet>(u"test", true);
        for (const kvr::Permission* permission : permissions)
            set->add(*permission);
        setCurrentPermissionSet(set);
    }
    // Goes back to no permission set at all, not to the one that was current before. Scopes of
    // this class must therefore follow one another and not be nested.
    ~GrantedPermissions() { setCurrentPermissionSet(nullptr); }
};

TEST_F(LogSequenceTest, TheUserSeesOnlyTheItemTypesAndCompaniesThatThePermissionsAllow)
{
    auto history = makeSmartPointer<LogHistory>(100);
    const std::int32_t companies[] = {kvr::LogCompanyNone, kvr::LogCompanyBrenvik, kvr::LogCompanyPdfLib};
    // Every type is combined with every company. With the 11 types seen below plus Undefined and
    // Jump that makes 13 times 3, or 39 items, so the capacity of 100 drops none.
    for (std::int32_t type = kvr::LogTypeUndefined; type <= kvr::LogTypeDiagnostic; ++type)
        for (std::int32_t company : companies)
            history->add(item(&MSG_TestA, type, {}, company), kvr::Iid::null());

    // Collects pairs of type and company in a set, so the checks depend neither on the order of
    // the items nor on repeats.
    const auto visible = [&history] {
        std::set<std::pair<std::int32_t, std::int32_t>> seen;
        for (auto it = history->getItems(true); !it->atEnd(); it->next())
            seen.insert({it->current().getType(), it->current().getCompany()});
        return seen;
    };
    {
        // The object needs a name to live until the end of the block; an unnamed one would
        // withdraw the permissions at once. The error permission opens two types, Error and
        // FatalError, but for a single company.
        const GrantedPermissions granted{&permission::LogErrorView};
        EXPECT_EQ(visible(), (std::set<std::pair<std::int32_t, std::int32_t>>{
                                 {kvr::LogTypeError, kvr::LogCompanyBrenvik},
                                 {kvr::LogTypeFatalError, kvr::LogCompanyBrenvik}}));
    }
    {
        // The company permission adds no types. It widens what the error permission already shows
        // to all three companies, which gives 2 times 3 pairs.
        const GrantedPermissions granted{&permission::LogErrorView, &permission::LogAnyCompanyView};
        std::set<std::pair<std::int32_t, std::int32_t>> expected;
        for (std::int32_t company : companies) {
            expected.insert({kvr::LogTypeError, company});
            expected.insert({kvr::LogTypeFatalError, company});
        }
        EXPECT_EQ(visible(), expected);
    }
    {
        // Every view permission: all types but Undefined and Jump.
        const GrantedPermissions granted{
            &permission::LogDebugOnlyView,   &permission::LogDevelopmentView, &permission::LogDiagnosticView,
            &permission::LogErrorView,       &permission::LogFailureView,     &permission::LogInfoView,
            &permission::LogInternalErrorView, &permission::LogProfileView,   &permission::LogTraceView,
            &permission::LogWarningView};
        std::set<std::int32_t> types;
        for (const auto& [type, company] : visible()) {
            EXPECT_EQ(company, kvr::LogCompanyBrenvik);
            types.insert(type);
        }
        // Ten permissions give eleven types because the error permission covers fatal errors as
        // well. LogAnyCompanyView is not among them, so the items of the other two companies stay
        // hidden.
        EXPECT_EQ(types.size(), 11u);
        EXPECT_FALSE(types.contains(kvr::LogTypeUndefined));
        EXPECT_FALSE(types.contains(kvr::LogTypeJump));
    }
    {
        // No current set: only the maker's fatal errors.
        setCurrentPermissionSet(nullptr);
        EXPECT_EQ(visible(),
                  (std::set<std::pair<std::int32_t, std::int32_t>>{{kvr::LogTypeFatalError, kvr::LogCompanyBrenvik}}));
    }
}

TEST_F(LogSequenceTest, SequencesReadBackTheirItemsInOrderWithOneEventAtMost)
{
    auto summary = makeSmartPointer<LogSummary>(LogHistory::defaultCapacity);
    summary->setName(u"Summary");
    summary->add(item(&MSG_TestA, kvr::LogTypeError, u"a"), kvr::Iid::null());
    summary->add(item(&MSG_TestB, kvr::LogTypeError, u"b"), kvr::Iid::null());
    // Counts as a repeat of the first item and moves that entry behind b in age. The stored list
    // runs from oldest to newest, so b is found at index 0.
    summary->add(item(&MSG_TestA, kvr::LogTypeError, u"a again"), kvr::Iid::null());

    const SmartPointer<Array> stored = throughStorage(*summary->toArray());
    EXPECT_EQ(stored->getTypeUid(), LogSummary::uid);
    const SmartPointer<Array> items = stored->getArray(u"LogItems");
    ASSERT_EQ(items->getSize(), 2u);
    EXPECT_EQ(items->getArray(0)->getWString(u"comment"), u"b"); // oldest first

    for (bool notify : {false, true}) {
        SCOPED_TRACE(std::string("notify ") + (notify ? "true" : "false"));
        auto read = makeSmartPointer<LogSummary>(LogHistory::defaultCapacity);
        // This item has to disappear: fromArray replaces the content of a sequence and does not
        // add to it.
        read->add(item(&MSG_TestB), kvr::Iid::null());
        ChangeCounter first;
        ChangeCounter second;
        read->addListener(&first, &ChangeCounter::onChange);
        read->addListener(&second, &ChangeCounter::onChange);
        // Two items are read, but each listener gets a single event, and none at all without
        // notify. Two listeners are registered to show that the limit holds for each of them.
        read->fromArray(*stored, notify);
        EXPECT_EQ(read->getName(), u"Summary");
        EXPECT_EQ(comments(*read), (std::vector<std::u16string>{u"a", u"b"}));
        EXPECT_EQ(read->createIterator(true, nullptr)->current().getCount(), 2u);
        EXPECT_EQ(first.events.size(), notify ? 1u : 0u);
        EXPECT_EQ(second.events.size(), notify ? 1u : 0u);
        read->removeListener(&first, &ChangeCounter::onChange);
        read->removeListener(&second, &ChangeCounter::onChange);
    }

    // Read into a smaller history, only the newest items fit.
    auto small = makeSmartPointer<LogHistory>(1);
    // The stored summary is read into a history, so the class need not match. The items arrive
    // oldest first, b and then a, and with room for one, a pushes out b.
    small->fromArray(*stored, false);
    EXPECT_EQ(comments(*small), std::vector<std::u16string>{u"a"});
}

TEST_F(LogSequenceTest, CopyAndMoveAddEveryItemToTheTarget)
{
    auto source = makeSmartPointer<LogHistory>(10);
    source->add(item(&MSG_TestA, kvr::LogTypeError, u"1"), kvr::Iid::null());
    source->add(item(&MSG_TestA, kvr::LogTypeError, u"2"), kvr::Iid::null());
    auto copy = makeSmartPointer<LogHistory>(10);
    // copyTo leaves the source as it was, which the move below depends on.
    source->copyTo(*copy, kvr::Iid::null());
    // Added newest first, so the copy holds them the other way round.
    EXPECT_EQ(comments(*copy), (std::vector<std::u16string>{u"1", u"2"}));
    auto moved = makeSmartPointer<LogHistory>(10);
    // Unlike copyTo, this empties the source once the target has the items.
    source->moveTo(*moved, kvr::Iid::null());
    EXPECT_EQ(moved->size(), 2u);
    EXPECT_EQ(source->size(), 0u);
}

TEST_F(LogSequenceTest, TheDefaultHandlerReadsBackItsHistoryAndSummaryInPlace)
{
    auto handler = makeSmartPointer<DefaultLogHandler>();
    handler->handle(item(&MSG_TestA, kvr::LogTypeError, u"a"));
    handler->handle(item(&MSG_TestB, kvr::LogTypeError, u"b"));
    handler->handle(item(&MSG_TestA, kvr::LogTypeError, u"c"));
    const SmartPointer<Array> stored = throughStorage(*handler->toArray());
    // The notices are not written, so reading cannot restore them.
    EXPECT_FALSE(stored->contains(u"Notices"));

    auto read = makeSmartPointer<DefaultLogHandler>();
    auto notices = std::make_unique<kvr::LogItemFilter>(kvr::LogItemFilter::MatchAny);
    // Matches errors with any message, so the item handled next also lands in the notices and
    // there is something to clear in all three sequences.
    notices->add(item(nullptr));
    read->getNotices()->setFilter(std::move(notices));
    read->handle(item(&MSG_TestB));
    const SmartPointer<LogHistory> history = read->getHistory();
    // The sequences are refilled, not replaced, so pointers that others took earlier, such as
    // history here, still refer to the live object. The notices are emptied because the stored
    // data has none for them.
    read->fromArray(*stored, false);
    EXPECT_EQ(read->getHistory(), history);
    EXPECT_EQ(comments(*read->getHistory()), (std::vector<std::u16string>{u"c", u"b", u"a"}));
    // In the summary c is a repeat of a, so the entry is at the front but shows the comment of its
    // first occurrence.
    EXPECT_EQ(comments(*read->getSummary()), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(read->getNotices()->size(), 0u);
    EXPECT_EQ(read->getHistory()->getName(), u"History");
}

// Installs a default log handler for the scope.
class InstalledHandler {
public:
    InstalledHandler() : handler(makeSmartPointer<DefaultLogHandler>())
    {
        // The log owns the wrapper, while the handler inside is shared with the member below.
        // Tests can thus go on reading its sequences directly.
        kvr::Log::setHandler(std::make_unique<DefaultLogHandlerWrapper>(handler));
    }
    // Uninstalls whatever handler is set, without restoring an earlier one, so that later tests
    // start with none.
    ~InstalledHandler() { kvr::Log::setHandler(nullptr); }
    SmartPointer<DefaultLogHandler> handler;
};

TEST_F(LogSequenceTest, ALogFileWritesTheInstalledHandlerUnlessItHoldsJustItsSequences)
{
    auto other = makeSmartPointer<LogHistory>(10);
    other->setName(u"Conversion");
    other->add(item(&MSG_TestA, kvr::LogTypeError, u"x"), kvr::Iid::null());

    auto file = makeSmartPointer<LogFileData>();
    file->addSequence(other);
    // Adding the same sequence twice is not refused or merged: the file read back below has two
    // sequences.
    file->addSequence(other);
    EXPECT_FALSE(file->toArray()->contains(u"LogHandler")); // nothing installed

    {
        const InstalledHandler installed;
        kvr::Log::write(item(&MSG_TestB, kvr::LogTypeError, u"logged"));
        EXPECT_EQ(getInstalledDefaultLogHandler(), installed.handler);
        EXPECT_EQ(installed.handler->getHistory()->size(), 1u);
        EXPECT_TRUE(file->toArray()->contains(u"LogHandler"));

        // This file already holds the history and the summary of the installed handler. Writing
        // the handler as well would store the same items twice, so it is left out.
        auto own = makeSmartPointer<LogFileData>();
        own->addSequence(installed.handler->getHistory());
        own->addSequence(installed.handler->getSummary());
        EXPECT_FALSE(own->toArray()->contains(u"LogHandler"));

        // Read back, the file holds new sequences with the same content, and the handler.
        auto read = makeSmartPointer<LogFileData>();
        // Whether the handler is written is decided in toArray, so this has to run while the
        // handler is installed. The sequences are created anew, unlike those of a
        // DefaultLogHandler, which are filled in place.
        read->fromArray(*throughStorage(*file->toArray()), false);
        ASSERT_EQ(read->getSequenceCount(), 2u);
        EXPECT_NE(read->getSequence(0), other);
        EXPECT_EQ(read->getSequence(1)->getName(), u"Conversion");
        EXPECT_EQ(comments(*read->getSequence(0)), std::vector<std::u16string>{u"x"});
        ASSERT_TRUE(read->getHandler());
        EXPECT_EQ(comments(*read->getHandler()->getHistory()), std::vector<std::u16string>{u"logged"});

        // Reads into the same object again, which has a handler from the read before. Since the
        // new data contains none, the old handler must be gone and not linger.
        read->fromArray(*throughStorage(*own->toArray()), false);
        EXPECT_FALSE(read->getHandler());
        EXPECT_EQ(read->getSequence(1)->getName(), u"Summary");
    }
    EXPECT_FALSE(getInstalledDefaultLogHandler());
}

TEST_F(LogSequenceTest, ALogFileRefusesStoredObjectsOfOtherClasses)
{
    auto stored = makeSmartPointer<Array>();
    auto sequences = makeSmartPointer<Array>();
    // A LogFileData can be stored but is not a log sequence, so finding it in the list must raise.
    sequences->addStorable(u"x", makeSmartPointer<LogFileData>(), kvr::Iid::silent());
    stored->addArray(u"Sequences", sequences, kvr::Iid::silent());
    auto file = makeSmartPointer<LogFileData>();
    EXPECT_TRUE(testsupport::raises([&] { file->fromArray(*stored, false); }, cat::MSG_IncompatibleTypes));

    // The wrong sequence is taken out first, because the second case raises the same message and
    // the two could not be told apart otherwise.
    sequences->clear(kvr::Iid::silent());
    // A LogHistory is a valid sequence but not a log handler, so it is refused under this key.
    stored->addStorable(u"LogHandler", makeSmartPointer<LogHistory>(1), kvr::Iid::silent());
    EXPECT_TRUE(testsupport::raises([&] { file->fromArray(*stored, false); }, cat::MSG_IncompatibleTypes));
}

} // namespace
