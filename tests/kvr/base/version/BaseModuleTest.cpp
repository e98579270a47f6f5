// The base library's class catalogue, its transition table and its conversions.

#include "kvr/base/version/BaseModule.h"
#include "kvr/base/settings/ColorParameter.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/version/BaseConversions.h"
#include "kvr/base/textparam/CharParameter.h"
#include "kvr/base/custom/CustomizableParameter.h"
#include "kvr/base/log/DefaultLogHandler.h"
#include "kvr/base/custom/FilteredListData.h"
#include "kvr/base/custom/FilteredListParameter.h"
#include "kvr/base/log/LogFileData.h"
#include "kvr/base/Messages.h"
#include "kvr/base/numberparam/BoolParameter.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/numberparam/IntParameter.h"
#include "kvr/base/numberparam/LongParameter.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/param/SeparatorParameter.h"
#include "kvr/base/numberparam/ShortParameter.h"
#include "kvr/base/numberparam/UCharParameter.h"
#include "kvr/base/numberparam/UIntParameter.h"
#include "kvr/base/numberparam/ULongParameter.h"
#include "kvr/base/param/SimpleNameGenerator.h"
#include "kvr/base/log/StorableLogData.h"
#include "kvr/base/textparam/StringParameter.h"
#include "kvr/base/custom/PSetParameter.h"
#include "kvr/base/custom/Structured.h"
#include "kvr/base/settings/TranslationTable.h"
#include "kvr/base/version/TransitionTables.h"
#include "kvr/base/version/VersionTransitionClassification.h"
#include "kvr/base/version/VersionTransitionContext.h"
#include "kvr/base/textparam/WCharParameter.h"
#include "kvr/base/textparam/WStringParameter.h"

#include "support/Raises.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using namespace kvr::base;
using testsupport::raises;

using kvr::test::silent;

// Checks two separate things: the ordered list that getCatalogueUids returns, and what
// createObject does with a UID. The two sets differ, because a UID can be listed and still give
// null here: listed holds 44 UIDs while made names 41. A class added to the library therefore
// needs its UID in listed, and also in made if createObject builds it.
TEST(BaseModule, TheCatalogueMakesItsClassesAndRefusesEveryOtherUid)
{
    const std::vector<kvr::Uid> listed = {
        0x20002, 0x20003, 0x20004, 0x20005, 0x20006, 0x20007, 0x20008, 0x20009, 0x2000a, 0x2000b, 0x2000c,
        0x2000d, 0x2000e, 0x2000f, 0x20010, 0x20011, 0x20012, 0x20035, 0x20037, 0x2003a, 0x2003b, 0x2003c,
        0x2003d, 0x20040, 0x20042, 0x20044, 0x20046, 0x2004c, 0x2004f, 0x20050, 0x20051, 0x20053, 0x2005c,
        0x2006c, 0x2006f, 0x20070, 0x20073, 0x20077, 0x20078, 0x20079, 0x20084, 0x20087, 0x2008f, 0x20090};
    // Vector equality compares order as well as content, so a new UID has to be inserted at its
    // place in the ascending sequence and not appended.
    EXPECT_EQ(getCatalogueUids(), listed);

    // The classes of this library that the catalogue makes, each of its own UID; no
    // other UID gives an object here (the stored path and the file and directory
    // parameters are provided by the OS layer at start-up).
    const std::set<kvr::Uid> made = {DefaultLogHandler::uid, LogHistory::uid,       LogSummary::uid,
                                     LogDataArray::uid,      LogFileData::uid,      LogInteractive::uid,
                                     ParameterSet::uid,      SimpleNameGenerator::uid, BoolParameter::uid,
                                     DoubleParameter::uid,   IntParameter::uid,     LongParameter::uid,
                                     ShortParameter::uid,    UCharParameter::uid,   UIntParameter::uid,
                                     ULongParameter::uid,    SeparatorParameter::uid, CharParameter::uid,
                                     WCharParameter::uid,    StringParameter::uid,  WStringParameter::uid,
                                     Structured::uid,        TranslationTable::uid, ColorParameter::uid,
                                     // collections and settings objects
                                     0x20037, 0x2003a, 0x2004f, 0x20050, 0x20051, 0x2005c, 0x2006c, 0x20077,
                                     0x20079, 0x20084, 0x20087, 0x2008f, 0x20090,
                                     PSetParameter::uid,     CustomizableParameter::uid,
                                     FilteredListParameter::uid, FilteredListData::uid};
    // The scan starts 18 UIDs below the first listed one, 0x20002, and ends 16 past the last,
    // 0x20090, so the gaps inside the list and both of its edges are tried as well.
    for (kvr::Uid uid = 0x1FFF0; uid <= 0x200A0; ++uid) {
        const std::unique_ptr<kvr::Identifiable> object = createObject(uid);
        if (made.contains(uid)) {
            // An ASSERT, because the next line dereferences the object; a null here ends the test
            // instead of crashing it.
            ASSERT_NE(object, nullptr) << std::hex << uid;
            EXPECT_EQ(object->getUid(), uid);
        } else {
            // Reached both for unlisted UIDs and for listed ones that are not in made;
            // createObject answers both with null and does not throw.
            EXPECT_EQ(object, nullptr) << std::hex << uid;
        }
    }
    // The middle value is 0x30040, the listed UID 0x20040 with one higher bit set. A lookup that
    // compared only the low 16 bits would take the two for the same UID.
    for (kvr::Uid uid : {0x20001u, 0x20040u | 0x10000u, 0xFFFFFFFFu})
        EXPECT_EQ(createObject(uid), nullptr) << std::hex << uid;

    // The cast to a reference throws std::bad_cast if the object is not a LogHistory, so this loop
    // also requires LogSummary and LogInteractive to be kinds of LogHistory. The dereference
    // relies on the scan above, which has already ended the test if one of these UIDs gave null.
    for (kvr::Uid uid : {LogHistory::uid, LogSummary::uid, LogInteractive::uid}) {
        SCOPED_TRACE(testing::Message() << "uid " << uid);
        const std::unique_ptr<kvr::Identifiable> object = createObject(uid);
        EXPECT_EQ(dynamic_cast<LogHistory&>(*object).getCapacity(), LogHistory::defaultCapacity);
    }
}

TEST(BaseModule, OnlyClassesOfOtherLibrariesMayBeProvided)
{
    // The first UID belongs to a class that this library makes itself; the second lies in the gap
    // between 0x20012 and 0x20035 and is not in the catalogue at all. Both are refused with an
    // exception, not silently ignored.
    EXPECT_THROW(provideCatalogueMaker(LogHistory::uid, nullptr), kvr::FatalException);
    EXPECT_THROW(provideCatalogueMaker(0x20013, nullptr), kvr::FatalException);
}

TEST(BaseModule, InitializingTwiceRegistersFactoryAndTableOnce)
{
    // The registrations are process-wide, so another test may already have made them. The test
    // therefore expects a final count of one and does not compare the counts before and after.
    initializeModule();
    initializeModule();
    const std::span<const VersionTransition> table = getBaseTransitions();
    int registrations = 0;
    // A table is recognised by the address of its first line, not by its content. Tables
    // registered by other modules are skipped, and a second registration of this one would raise
    // the count to 2.
    for (const TransitionTable& registered : getRegisteredTransitionTables())
        if (registered.data() == table.data()) {
            ++registrations;
            EXPECT_EQ(registered.size(), table.size());
        }
    EXPECT_EQ(registrations, 1);
    // Goes through the global factory rather than createObject, which shows that initializeModule
    // connected the catalogue to it.
    const std::unique_ptr<kvr::Identifiable> made = kvr::GlobalObjectFactory::make(LogFileData::uid, true);
    EXPECT_EQ(made->getUid(), LogFileData::uid);
}

TEST(BaseModule, TheTransitionTableHoldsTheGivenLinesInOrder)
{
    const std::span<const VersionTransition> table = getBaseTransitions();
    // The three counts below add up to this size: 47 + 9 + 36 = 92. A line added to the table
    // changes the size and the count of its kind. The ASSERT also protects front() and back(),
    // which need a table that is not empty.
    ASSERT_EQ(table.size(), 92u); // rows 49, 57 and 63 of the library's history are not given
    std::map<VersionTransitionKind, int> kinds;
    for (const VersionTransition& t : table)
        ++kinds[t._type];
    EXPECT_EQ(kinds[VersionTransitionKind::Birth], 47);
    EXPECT_EQ(kinds[VersionTransitionKind::Transition], 9);
    EXPECT_EQ(kinds[VersionTransitionKind::Read], 36);

    const VersionTransition& first = table.front();
    EXPECT_EQ(first._type, VersionTransitionKind::Birth);
    EXPECT_EQ(first._uid, 0x20002);
    // A fourth number of 0 stands for the finished release, so this is 0.81.0 with sub-number 1.
    EXPECT_EQ(first.getDataVersion(), DataVersion(kvr::Vrm(0, 81, 0, 0), 1));
    const VersionTransition& last = table.back();
    EXPECT_EQ(last._type, VersionTransitionKind::Read);
    EXPECT_EQ(last._uid, 0x20012);
    EXPECT_EQ(last.getDataVersion(), DataVersion(kvr::Vrm(1, 6, 2, 93), 1));

    // Exactly the transitions convert; no two lines share a data version; each type's
    // lines rise in version and follow each other by the order rules.
    std::set<DataVersion> versions;
    // Holds the latest line seen so far for each type, so that each line can be compared with its
    // predecessor of the same type even when lines of other types stand between them.
    std::map<std::int32_t, const VersionTransition*> previous;
    for (const VersionTransition& t : table) {
        // Holds in both directions: a Transition without a function fails, and so does a Birth or
        // Read that has one.
        EXPECT_EQ(t.hasFunction(), t._type == VersionTransitionKind::Transition) << t._uid;
        // insert reports false in second when the data version is already in the set, which is how
        // a duplicate between two lines, even of different types, is found.
        EXPECT_TRUE(versions.insert(t.getDataVersion()).second) << kvr::StringConverter::toUtf8(t.getDataVersion().toWString());
        EXPECT_EQ(t._vrmOfOriginal, nullVrm);
        EXPECT_EQ(t._subOfOriginal, 0);
        // For a type not met before, operator[] inserts a null pointer. The version comparison is
        // then skipped, and classify receives null as the sign that the line has no predecessor.
        const VersionTransition* before = previous[t._uid];
        if (before) {
            EXPECT_LT(before->getDataVersion(), t.getDataVersion()) << std::hex << t._uid;
        }
        EXPECT_NO_THROW(VersionTransitionClassification::classify(t, before)) << std::hex << t._uid;
        // Must come after the checks; if it were set earlier, the line would be compared with
        // itself. The stored pointer stays usable because t refers to the element in the table,
        // not to a copy.
        previous[t._uid] = &t;
    }
    // Every class of the catalogue is born.
    for (kvr::Uid uid : getCatalogueUids())
        // The birth of 0x20079 is among the lines not given; the array holder 0x20084 is
        // stored only as the classes derived from it, which have their own lines.
        if (uid != 0x20079 && uid != 0x20084) {
            // By now the keys of previous are the types that have at least one line in the table.
            // They are signed, hence the cast of the UID.
            EXPECT_TRUE(previous.contains(static_cast<std::int32_t>(uid))) << std::hex << uid;
        }
}

// A log item of the older form: "important", "function", "class", "description".
SmartPointer<Array> oldItem(bool important)
{
    // The item has no "previous" element; a test that needs a cause adds it afterwards.
    auto item = makeSmartPointer<Array>();
    item->addBool(u"important", important, silent);
    item->addString(u"function", "FNC_f", silent);
    item->addString(u"class", "CLS_C", silent);
    item->addWString(u"description", u"d", silent);
    return item;
}

// Builds a sequence whose "LogItems" holds two items, one of them with a cause, and converts it in
// place. The results are read through the same pointers that went in, so the conversion has to
// change the given arrays and not replace them.
TEST(BaseModule, LogItemsOfTheOlderFormAreConvertedDownTheirCauses)
{
    const SmartPointer<Array> outer = oldItem(true);
    outer->addArray(u"previous", oldItem(false), silent);
    const SmartPointer<Array> plain = oldItem(false);
    // Two ends of a chain of causes are covered: here "previous" is present but nil, while the
    // item nested in outer has no such element. The descent has to stop at both without failing.
    plain->addNil(u"previous", silent);
    auto items = makeSmartPointer<Array>();
    items->addArray(outer, silent);
    items->addArray(plain, silent);
    auto sequence = makeSmartPointer<Array>();
    sequence->addArray(u"LogItems", items, silent);

    VersionTransitionContext context(sequence, 1, LogHistory::uid, kvr::Vrm(1, 5, 0, 33), nullptr);
    convertLogItems(context);
    EXPECT_FALSE(context.isImpossible());
    // The flag becomes a number: true gives 75 and false gives 50. The nested item was built with
    // false and is expected at 50, so it takes its value from its own flag and not from the outer
    // item.
    const struct {
        SmartPointer<Array> item;
        std::int32_t importance;
    } expected[] = {{outer, 75}, {outer->getArray(u"previous"), 50}, {plain, 50}};
    for (const auto& e : expected) {
        SCOPED_TRACE("case " + std::to_string(&e - &expected[0]));
        EXPECT_FALSE(e.item->contains(u"important"));
        EXPECT_EQ(e.item->getInt(u"importance"), e.importance);
        EXPECT_EQ(e.item->getString(u"functionText"), "FNC_f");
        EXPECT_EQ(e.item->getString(u"classText"), "CLS_C");
        EXPECT_EQ(e.item->getWString(u"comment"), u"d");
        EXPECT_FALSE(e.item->contains(u"function") || e.item->contains(u"class") || e.item->contains(u"description"));
    }

    // An item that lacks an element of the older form fails the conversion.
    const SmartPointer<Array> broken = oldItem(false);
    // The context still refers to the sequence, and the sequence to items, so refilling that list
    // is enough for a second run. It is cleared first because the converted items have lost the
    // older elements too and could cause the failure themselves.
    broken->remove(u"description", silent);
    items->clear(silent);
    items->addArray(broken, silent);
    EXPECT_TRUE(raises([&] { convertLogItems(context); }, kvr::base::cat::MSG_ItemNotFound));
}

TEST(BaseModule, TheOtherConversionsOfTheTable)
{
    // The three conversions run one after another on the same array and context, so each check
    // builds on the state left by the one before: size 1 after the first, still 1 after the
    // second.
    auto parameter = makeSmartPointer<Array>();
    VersionTransitionContext context(parameter, 1, 0x2000F, kvr::Vrm(1, 4, 0, 27), nullptr);
    addEmptyAllowed(context);
    EXPECT_EQ(parameter->getSize(), 1u);
    EXPECT_FALSE(parameter->getBool(u"emptyAllowed"));

    convertNothing(context);
    EXPECT_EQ(parameter->getSize(), 1u);
    EXPECT_FALSE(context.isImpossible());
    // The flag is set last because the checks above need a context that is still convertible.
    markConversionImpossible(context);
    EXPECT_TRUE(context.isImpossible());

    // A context made without an array counts as impossible from the start, with no call to
    // markConversionImpossible.
    const VersionTransitionContext empty;
    EXPECT_TRUE(empty.isImpossible());
    EXPECT_FALSE(empty.getArray());
    EXPECT_FALSE(empty.getLog());
}

} // namespace
