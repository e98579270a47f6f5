// Stored log records: items, their arguments and their data written to arrays and
// read back, also through the form a stored file gives back.

#include "kvr/base/log/StorableLogItem.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/Namespaces.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "support/BaseCatalogue.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/Messages.h"
#include "kvr/base/log/StorableLogData.h"
#include "kvr/base/data/WString.h"

#include "support/StorageRoundTrip.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::LogItem;
using kvr::LogItemBase;
using test::throughStorage;
using testsupport::raisedBy;

// The number before the bar in a placeholder picks the argument, counted from 1, and the word
// after it does not appear in the formatted text. The disk message and the names logged with it
// lie in different namespaces, so that level also exercises an item whose parts disagree about
// theirs.
KVR_MESSAGE(MSG_TestDiskFull, 9001, u"Disk '[%1|Drive]' is full, [%2|Count] bytes missing.", kvr::ns::NS_kvr_util);
KVR_MESSAGE(MSG_TestCopyFailed, 9002, u"Copy failed.", kvr::ns::NS_kvr_os);
KVR_LOG_NAME(FNC_testCopy, kvr::ns::NS_kvr_os);
KVR_LOG_NAME(CLS_TestCopier, kvr::ns::NS_kvr_os);
KVR_LOG_NAME(FNC_testInstall, kvr::ns::NS_kvr_app);
KVR_LOG_NAME(CLS_TestInstaller, kvr::ns::NS_kvr_app);

class StorableLogItemTest : public ::testing::Test {
protected:
    // The translation is global state and has to be in place before an item is stored, since the
    // stored data text is expected to hold "Platte voll" beside "Disk full". TearDown resets it so
    // that later tests do not inherit it.
    void SetUp() override
    {
        initializeModule();
        kvr::setTranslation(u"Deutsch", u"de");
        kvr::addTranslation(u"Disk full", u"Platte voll");
    }
    void TearDown() override { kvr::resetTranslation(); }

    // An installer item caused by a copy failure caused by a full disk: arguments, a
    // translated data text, a developer data text, a comment and high importance.
    static LogItem nestedItem()
    {
        // Both exceptions are locals of this function, so the returned item has to hold its own
        // copies of the whole cause chain.
        const kvr::Exception disk(kvr::LogText(&MSG_TestDiskFull, u"C:", 4096), KVR_SITE(FNC_testCopy, CLS_TestCopier),
                                  std::make_unique<kvr::LogDataWString>(u"Disk full"));
        // The developer mark decides the stored form: such a text becomes one "Text" element
        // instead of an original and translated pair.
        const kvr::Exception copy(disk, kvr::LogTextBase(&MSG_TestCopyFailed), KVR_SITE(FNC_testCopy, CLS_TestCopier),
                                  std::make_unique<kvr::LogDataWString>(kvr::markDeveloperText(u"errno 28")));
        // The null argument leaves the outermost level without data, which the nested test later
        // expects as a null getData().
        return LogItem(copy, kvr::LogTextBase(&kvr::cat::MSG_AssertFailed), KVR_SITE(FNC_testInstall, CLS_TestInstaller),
                       kvr::LogTypeFailure, nullptr, kvr::LogImportanceHigh, u"while installing");
    }

    // Takes the full path: copy into a stored item, write to an array, pass that through storage,
    // read into a default-built item. The result is returned by value, so its entry pointers must
    // still refer to its own strings afterwards.
    static StorableLogItem readBack(const LogItemBase& item)
    {
        StorableLogItem stored(item);
        StorableLogItem read;
        read.fromArray(*throughStorage(*stored.toArray()), false);
        return read;
    }
};

// The report's field texts of one level, without the class name and the data text.
std::vector<std::u16string> reportFields(const LogItemBase& item)
{
    // The two omitted texts change on reading back: levels become StorableLogItem objects and wide
    // data texts become arrays. Comparing the rest as one vector shows every differing field in a
    // single failure message.
    return {item.getNumberText(),
            item.getReason(),
            item.getFunctionName(),
            item.getLogClassName(),
            item.getNamespaceName(),
            item.getSourceFileName(),
            item.getLineText(),
            kvr::logCompanyName(item.getCompany()),
            kvr::logTypeName(item.getType()),
            item.getTime().toDisplayWString(),
            item.getCountText(),
            kvr::logImportanceName(item.getImportance()),
            item.getComment()};
}

// Depth 0 is the item itself, 1 its cause, 2 the cause of that. There is no null check on the way,
// so the chain must be longer than the given depth. The result belongs to the item and must not
// outlive it.
const kvr::LogDataBase* dataOf(const LogItemBase& item, int depth)
{
    const LogItemBase* level = &item;
    for (int i = 0; i < depth; ++i)
        level = level->getCause();
    return level->getData();
}

TEST_F(StorableLogItemTest, NestedCausesReadBackAsStoredItemsAndReportTheSame)
{
    const LogItem original = nestedItem();
    const StorableLogItem read = readBack(original);

    // The chain keeps its length; every level is now a stored item with stored parts.
    int depth = 0;
    // The depth rises in the loop step, so it ends as the number of levels: 0, 1 and 2 are visited
    // and 3 remains.
    for (const LogItemBase* level = &read; level; level = level->getCause(), ++depth)
        EXPECT_TRUE(level->isOfType(StorableLogItem::uid)) << depth;
    EXPECT_EQ(depth, 3);
    // Two steps down is the disk-full level, the one built with arguments ("C:" and 4096).
    EXPECT_TRUE(read.getCause()->getCause()->getArguments()->isOfType(StorableLogArguments::uid));

    // Every field of the report but the class names and the data texts is the same.
    const LogItemBase* before = &original;
    // Only the read chain bounds this loop. The original is walked in step without a check of its
    // own, which relies on both chains having three levels.
    for (const LogItemBase* after = &read; after; after = after->getCause(), before = before->getCause())
        EXPECT_EQ(reportFields(*after), reportFields(*before));
    // The stored message text keeps its placeholders, so this line appears only if the arguments
    // came back too: "[%1|Drive]" gives C: and "[%2|Count]" gives 4096.
    EXPECT_NE(read.toWString().find(u"Reason..... Disk 'C:' is full, 4096 bytes missing."), std::u16string::npos);

    // Wide data texts became arrays: both forms of a translated text, the text alone
    // of a developer text; other data (none here) is not written.
    const auto* diskData = dynamic_cast<const LogDataArray*>(dataOf(read, 2));
    ASSERT_NE(diskData, nullptr);
    EXPECT_EQ(diskData->getArray()->getWString(u"Original Text"), u"Disk full");
    EXPECT_EQ(diskData->getArray()->getWString(u"Translated Text"), u"Platte voll");
    const auto* copyData = dynamic_cast<const LogDataArray*>(dataOf(read, 1));
    ASSERT_NE(copyData, nullptr);
    // A size of one shows that no translated counterpart was written for the developer text.
    EXPECT_EQ(copyData->getArray()->getSize(), 1u);
    EXPECT_EQ(copyData->getArray()->getWString(u"Text"), u"errno 28");
    EXPECT_EQ(read.getData(), nullptr);

    // A stored item stored again reports exactly the same, data texts included.
    const StorableLogItem again = readBack(read);
    // The complete reports can be compared here, because both sides already consist of stored
    // items and array data.
    EXPECT_EQ(again.toWString(), read.toWString());
}

TEST_F(StorableLogItemTest, EntriesPointIntoTheItemAndShareItsOneNamespace)
{
    // Message of module 1, names of module 48.
    const LogItem mixed(kvr::LogText(&kvr::cat::MSG_AssertFailed, u"x"), KVR_SITE(FNC_testCopy, CLS_TestCopier),
                        kvr::LogTypeError);
    // Three ways to obtain a stored item: converted from a plain one, copied from a stored one,
    // and read from storage. Every one of them has to set up its entry pointers anew.
    const StorableLogItem assigned(mixed);
    const StorableLogItem copied(assigned);
    const StorableLogItem read = readBack(mixed);

    for (const StorableLogItem* item : {&assigned, &copied, &read}) {
        const kvr::MessageNamespaceEntry* ns = item->getNamespaceEntry();
        ASSERT_NE(ns, nullptr);
        // The message's namespace wins. FNC_testCopy and CLS_TestCopier were declared in
        // NS_kvr_os, yet their stored entries report module 1 as well.
        EXPECT_EQ(ns->moduleNumber, 1);
        EXPECT_STREQ(ns->name, "NS_kvr");
        EXPECT_EQ(item->getMessageEntry()->ns, ns);
        EXPECT_EQ(item->getFunctionEntry()->ns, ns);
        EXPECT_EQ(item->getClassEntry()->ns, ns);
        EXPECT_EQ(item->getMessageEntry()->id, kvr::cat::MSG_AssertFailed.id);
        EXPECT_EQ(std::u16string(item->getMessageEntry()->text), kvr::cat::MSG_AssertFailed.text);
        EXPECT_STREQ(item->getFunctionEntry()->name, "FNC_testCopy");
        EXPECT_STREQ(item->getClassEntry()->name, "CLS_TestCopier");
        // Own copies, never the catalogue's records or another item's.
        EXPECT_NE(item->getMessageEntry(), &kvr::cat::MSG_AssertFailed);
        // Compares addresses, not contents: the entry's text is the buffer of the item's own
        // reason string. Whatever replaces or moves that string must also reset the entry.
        EXPECT_EQ(item->getMessageEntry()->text, item->getReasonText().c_str());
    }
    // Had the copy kept the source's pointers, they would dangle once the source is destroyed.
    EXPECT_NE(copied.getNamespaceEntry(), assigned.getNamespaceEntry());
    EXPECT_NE(copied.getFunctionEntry()->name, assigned.getFunctionEntry()->name);
}

TEST_F(StorableLogItemTest, AnItemWithoutCatalogueEntriesWritesNoneOfThem)
{
    const StorableLogItem empty;
    const SmartPointer<Array> array = empty.toArray();
    // Absent parts are left out of the array altogether, not written as empty or nil elements.
    for (const char16_t* key :
         {u"reasonId", u"reasonText", u"functionText", u"classText", u"namespaceId", u"namespaceText", u"data",
          u"arguments", u"previous"})
        EXPECT_FALSE(array->contains(key)) << kvr::StringConverter::toUtf8(key);
    // The item's own array carries no class id, unlike those of its arguments and data, so it
    // looks like a plain array to a reader.
    EXPECT_EQ(array->getTypeUid(), 0u);

    // Reading into a filled item shows that parts missing from the array are cleared and do not
    // survive from the earlier content.
    StorableLogItem read = readBack(nestedItem());
    read.fromArray(*array, false);
    EXPECT_EQ(read.getMessageEntry(), nullptr);
    EXPECT_EQ(read.getFunctionEntry(), nullptr);
    EXPECT_EQ(read.getClassEntry(), nullptr);
    EXPECT_EQ(read.getNamespaceEntry(), nullptr);
    // "file" is a required element, so it is written even without a source file and then reads
    // back as null.
    EXPECT_EQ(read.getSourceFile(), nullptr);
    EXPECT_EQ(read.getCause(), nullptr);
    // This value comes from the array, where the default-built item wrote its type. Without a type
    // element the result would be 0, as the next test shows.
    EXPECT_EQ(read.getType(), kvr::LogTypeError);
    EXPECT_EQ(read.getCompany(), kvr::LogCompanyNone);
}

// A stored item with only the required elements; the rest have defaults.
SmartPointer<Array> minimalItem()
{
    // The time is a plain number here, the packed form, whereas toArray() writes a time as an
    // array of its own. Reading accepts both.
    auto array = makeSmartPointer<Array>();
    array->addUInt(u"time", 0, kvr::Iid::silent());
    array->addUInt(u"count", 3, kvr::Iid::silent());
    array->addWString(u"comment", u"c", kvr::Iid::silent());
    array->addString(u"file", "f.cpp", kvr::Iid::silent());
    return array;
}

TEST_F(StorableLogItemTest, MissingOptionalElementsReadAsTheirDefaults)
{
    SmartPointer<Array> array = minimalItem();
    array->addNil(u"previous", kvr::Iid::silent());
    // The target starts with causes, arguments and high importance, so the defaults below must
    // actively replace old values.
    StorableLogItem read(nestedItem());
    read.fromArray(*array, false);
    EXPECT_EQ(read.getCompany(), 0);
    EXPECT_EQ(read.getType(), 0);
    EXPECT_EQ(read.getLine(), 0);
    EXPECT_EQ(read.getImportance(), kvr::LogImportanceNormal);
    EXPECT_EQ(read.getCount(), 3u);
    EXPECT_EQ(read.getComment(), u"c");
    EXPECT_STREQ(read.getSourceFile(), "f.cpp");
    EXPECT_EQ(read.getCause(), nullptr); // Nil "previous"
    EXPECT_EQ(read.getArguments(), nullptr);
    EXPECT_EQ(read.getData(), nullptr);
}

TEST_F(StorableLogItemTest, AFailedReadLeavesTheItemAsItWas)
{
    for (const char16_t* required : {u"time", u"count", u"comment", u"file"}) {
        SCOPED_TRACE(kvr::StringConverter::toUtf8(required));
        // Built afresh for each key, because the removal below alters the array.
        SmartPointer<Array> array = minimalItem();
        array->remove(std::u16string_view(required), kvr::Iid::silent());
        StorableLogItem item(nestedItem());
        // The report covers the causes as well, so a read that fails halfway would show up at any
        // level. fromArray() therefore may not change the item before its last step that can fail.
        const std::u16string before = item.toWString();

        const auto e = raisedBy([&] { item.fromArray(*array, false); });
        ASSERT_TRUE(e.has_value()) << kvr::StringConverter::toUtf8(required);
        EXPECT_EQ(e->getMessageEntry(), &cat::MSG_ItemNotFound);
        EXPECT_EQ(item.toWString(), before);
    }
    // A reason id needs its text, a namespace id its name.
    for (const char16_t* id : {u"reasonId", u"namespaceId"}) {
        SCOPED_TRACE(kvr::StringConverter::toUtf8(id));
        SmartPointer<Array> array = minimalItem();
        // The id is added without its companion text, and that alone makes the read fail; an array
        // with neither of the two is accepted.
        array->addUInt(std::u16string_view(id), 5, kvr::Iid::silent());
        StorableLogItem item;
        EXPECT_EQ(raisedBy([&] { item.fromArray(*array, false); })->getMessageEntry(), &cat::MSG_ItemNotFound);
    }
}

// Central European time by a POSIX rule, so that no time-zone database is needed.
class FixedZone {
public:
    // Changes the time zone of the whole process until destruction, so it must outlive every
    // local-time conversion that depends on it.
    FixedZone()
    {
        // The value is copied into a string at once, since the pointer from getenv may become
        // invalid with the setenv below.
        if (const char* tz = std::getenv("TZ"))
            saved_ = tz;
        // POSIX counts offsets westwards, so -1 means one hour ahead of UTC. Summer time runs from
        // the last Sunday in March to the last Sunday in October.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    ~FixedZone()
    {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        // Needed after the environment is restored, or the C library could go on using the test's
        // rule.
        tzset();
    }

private:
    // Empty optional means TZ was not set, which differs from being set to an empty string: the
    // destructor then removes the variable.
    std::optional<std::string> saved_;
};

TEST_F(StorableLogItemTest, PackedTimesReadAsLocalTimes)
{
    const FixedZone zone;
    struct Case {
        int year, month, day, hour, minute, second; // month counted from 1
        bool daylightSaving;
        int expectedMonth, expectedDay, expectedHour;
    };
    // In the third case 14:30 winter time is 13:30 UTC, which the summer clock shows as 15:30.
    const Case cases[] = {
        {2010, 1, 20, 8, 15, 30, false, 1, 20, 8},
        {2010, 6, 15, 14, 30, 5, true, 6, 15, 14},
        // Taken as winter time in summer: one hour later on the summer clock.
        {2010, 6, 15, 14, 30, 5, false, 6, 15, 15},
        // The 31st of a 30-day month is the 1st of the next.
        {2011, 4, 31, 12, 0, 0, true, 5, 1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        // Mixed-radix packing in which every month takes 31 days. For 2010-01-20 08:15:30: 40 * 12
        // + 0 = 480 months, 480 * 31 + 19 = 14899 days, * 24 + 8 = 357584 hours, * 60 + 15 =
        // 21455055 minutes, * 60 + 30 = 1287303330 seconds.
        const std::uint32_t n =
            ((((static_cast<std::uint32_t>(c.year - 1970) * 12 + (c.month - 1)) * 31 + c.day - 1) * 24 + c.hour) * 60 +
             c.minute) * 60 + c.second;
        SmartPointer<Array> array = minimalItem();
        // The lowest bit holds the daylight-saving flag, so the first case stores 2574606660.
        // Doubling leaves 31 bits for the seconds, enough for years into 2036.
        array->setUInt(u"time", 2 * n + (c.daylightSaving ? 1 : 0), kvr::Iid::silent());
        StorableLogItem item;
        item.fromArray(*array, false);
        const kvr::AnsiTime& time = item.getTime();
        EXPECT_EQ(time.getYear(), c.year);
        EXPECT_EQ(time.getMonth(), c.expectedMonth);
        EXPECT_EQ(time.getDay(), c.expectedDay);
        EXPECT_EQ(time.getHour(), c.expectedHour);
        EXPECT_EQ(time.getMinute(), c.minute);
        EXPECT_EQ(time.getSecond(), c.second);
    }
}

TEST_F(StorableLogItemTest, TimeStampsTravelAsThirtyTwoBitSecondsOrAsNoTime)
{
    struct Case {
        std::int64_t seconds;
        std::int64_t readBack;
    };
    // Zero is a valid time and must stay distinct from -1, which stands for no time.
    const Case cases[] = {
        {0, 0},
        {1'700'000'000, 1'700'000'000},
        {4'294'967'295, 4'294'967'295},          // the last second of the stored form (2106)
        {4'294'967'296, -1},                     // beyond it: no time rather than a wrong one
        {-1, -1},                                // invalid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        StorableLogItem item;
        item.set(nullptr, nullptr, 0, 0, kvr::LogTypeInfo, nullptr, 50, {}, c.seconds, 1);
        const SmartPointer<Array> array = item.toArray();
        const SmartPointer<Array> time = array->getArray(u"time");
        EXPECT_EQ(time->getTypeUid(), 0x2005Cu);
        // No time is expressed by leaving the "Time" element unused, not by storing a special
        // number; the reader turns that into -1.
        EXPECT_EQ(time->isUsed(u"Time"), c.readBack >= 0) << c.seconds;

        StorableLogItem read;
        read.fromArray(*throughStorage(*array), false);
        EXPECT_EQ(read.getTime().getTime(), c.readBack) << c.seconds;
    }
}

TEST_F(StorableLogItemTest, ATimeOfAnotherFormIsRefused)
{
    // An array of another class, and a text (which the array's conversion turns into a
    // plain array): neither is the stored form of a time stamp.
    const std::function<std::unique_ptr<ValueType>()> forms[] = {
        [] { return std::make_unique<ArrayValue>(); },
        [] { return std::make_unique<WString>(u"now"); },
    };
    for (const auto& form : forms) {
        SCOPED_TRACE("case " + std::to_string(&form - &forms[0]));
        SmartPointer<Array> array = minimalItem();
        array->setValue(u"time", form(), kvr::Iid::silent());
        StorableLogItem item;
        EXPECT_THROW(item.fromArray(*array, false), kvr::FatalException);
    }
}

TEST_F(StorableLogItemTest, DataOfAnUnknownClassStaysAvailableAsAnArray)
{
    struct Case {
        kvr::Uid uid;
        const char* what;
    };
    // Three reasons why no log data object can be made from the id: there is none, no class
    // answers to it, or its class is of another kind. All must end in the same LogDataArray.
    for (const Case& c : {Case{0, "plain array"}, Case{0x7F0001, "class nobody makes"},
                          Case{LogHistory::uid, "class that is no log data"}}) {
        auto data = makeSmartPointer<Array>();
        data->setTypeUid(c.uid);
        data->addInt(u"a", 1, kvr::Iid::silent());
        data->addWString(u"b", u"two", kvr::Iid::silent());
        SmartPointer<Array> array = minimalItem();
        array->addArray(u"data", data, kvr::Iid::silent());

        StorableLogItem item;
        item.fromArray(*array, false);
        const auto* read = dynamic_cast<const LogDataArray*>(item.getData());
        ASSERT_NE(read, nullptr) << c.what;
        // The item holds the very array it was given, not a copy, so later changes to that array
        // show in the item.
        EXPECT_EQ(read->getArray(), data) << c.what;

        // Written and read once more, it holds the same elements.
        StorableLogItem again;
        again.fromArray(*throughStorage(*item.toArray()), false);
        const auto* reread = dynamic_cast<const LogDataArray*>(again.getData());
        ASSERT_NE(reread, nullptr);
        // Still two elements: writing and reading again must not wrap the array one level deeper.
        EXPECT_EQ(reread->getArray()->getSize(), 2u);
        EXPECT_EQ(reread->getArray()->getInt(u"a"), 1);
        EXPECT_EQ(reread->getArray()->getWString(u"b"), u"two");
    }
}

TEST_F(StorableLogItemTest, LogDataArrayReadsItsOwnFormSharedAndPlainArraysAppended)
{
    auto nested = makeSmartPointer<Array>();
    nested->addInt(1, kvr::Iid::silent());
    LogDataArray own;
    // toArray() wraps the nested array in an outer one marked with the class id. Reading that form
    // unwraps it and takes over the same nested array.
    own.fromArray(*LogDataArray(nested).toArray(), false);
    EXPECT_EQ(own.getArray(), nested);

    // Clones share the array.
    const std::unique_ptr<LogDataArray> clone = kvr::cloneAs(own);
    EXPECT_EQ(clone->getArray(), nested);

    auto plain = makeSmartPointer<Array>();
    // Without this the second "Array" element could not be added under the same key. The key
    // matches the one in the class's own form, so it is the type id, not the key, that tells the
    // two forms apart.
    plain->allowDuplicateIds();
    plain->addWString(u"Array", u"x", kvr::Iid::silent());
    plain->addWString(u"Array", u"y", kvr::Iid::silent());
    LogDataArray appended;
    // The existing element keeps index 0 and the two read ones follow at 1 and 2, giving three.
    appended.getArray()->addInt(0, kvr::Iid::silent());
    appended.fromArray(*plain, false);
    ASSERT_EQ(appended.getArray()->getSize(), 3u);
    EXPECT_EQ(appended.getArray()->getWString(1), u"x");
    EXPECT_EQ(appended.getArray()->getWString(2), u"y");

    EXPECT_EQ(own.toArray()->getTypeUid(), LogDataArray::uid);
    // The outer line shows the wrapping "Array" element; the nested element follows indented and
    // has no key to print.
    EXPECT_EQ(own.toWString(), u"\uE000[0]\t\"Array\"\t = \r\n  [0]\t = 1\r\n");
}

TEST_F(StorableLogItemTest, ArgumentsAreDeepCopiesReadAsWideTexts)
{
    StorableLogArguments arguments(kvr::LogArguments({u"a", u"b"}));
    StorableLogArguments copy(arguments);
    copy.getArray()->setWString(0, u"changed", kvr::Iid::silent());
    EXPECT_EQ(arguments.getArgument(0), u"a");
    EXPECT_EQ(copy.getArgument(0), u"changed");

    const SmartPointer<Array> stored = arguments.toArray();
    EXPECT_EQ(stored->getTypeUid(), StorableLogArguments::uid);
    // A number among the stored arguments is accepted and becomes the text "7".
    stored->addInt(7, kvr::Iid::silent());
    StorableLogArguments read;
    read.fromArray(*stored, false);
    ASSERT_EQ(read.getCount(), 3u);
    EXPECT_EQ(read.getArgument(1), u"b");
    EXPECT_EQ(read.getArgument(2), u"7");
    // Placeholders count from 1 and getArgument() from 0, so %3 is argument 2; the skipped %2 does
    // no harm.
    EXPECT_EQ(read.format(u"[%1|x]-[%3|y]"), u"a-7");

    // Assigning an item's own arguments to them changes nothing.
    read = static_cast<const kvr::LogArgumentsBase&>(read);
    EXPECT_EQ(read.getCount(), 3u);
}

TEST_F(StorableLogItemTest, AnItemTakesItsOwnCauseSafely)
{
    StorableLogItem item(nestedItem());
    // Taken beforehand, because the assignment replaces the cause that this report describes.
    const std::u16string causeReport = item.getCause()->toWString();
    // The source is owned by the target, so its content must be copied before the old cause is
    // released. The chain shrinks from three levels to two.
    item = *item.getCause();
    // Both reports are compared from their first line break on, which leaves the heading line out.
    EXPECT_EQ(item.toWString().substr(item.toWString().find(u"\r\n")),
              causeReport.substr(causeReport.find(u"\r\n")));
}

} // namespace
