// The stored holders of the CMM settings and the class factory that makes them.

#include "kvr/mch/cmm/CmmPropertiesData.h"

#include "kvr/StringConverter.h"
#include "kvr/base/version/BaseModule.h"
#include "kvr/base/Messages.h"
#include "kvr/mch/cmm/CmmModule.h"
#include "kvr/mch/cmm/CmmProperties.h"

#include "support/CmmPermissionSets.h"
#include "support/Raises.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace kvr::base;
using namespace kvr::mch::cmm;
using kvr::mch::cmm::test::CmmPermissionSets;
using testsupport::raisedBy;
namespace cmm = kvr::mch::cmm;

using kvr::test::silent;

// Checks the factory from both sides: the uids it must answer, and the gaps around them, where it
// must give null.
TEST(CmmModule, TheFactoryMakesItsHoldersAndNothingOutsideItsClasses)
{
    struct Expected {
        kvr::Uid uid;
        const char* typeName;
        std::vector<kvr::Uid> alsoOfType;
    };
    // The uids stand here as plain numbers, not as the classes' constants, so a changed constant
    // is noticed. Stored documents carry these numbers, and a holder with a new uid could not be
    // matched to them.
    const std::vector<Expected> expected = {
        {0x8001c, "LensData", {Structured::uid}},
        {0x80022, "CmmPropertiesData", {ArraySupportStorage::uid, Structured::uid}},
        {0x80023, "ProbeData", {Structured::uid}},
    };
    // Collects the uids that have a class. Being a set it takes duplicates without harm, should
    // one appear in both lists.
    std::set<kvr::Uid> made;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.typeName);
        made.insert(e.uid);
        const std::unique_ptr<kvr::Identifiable> object = cmm::createObject(e.uid);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getUid(), e.uid);
        EXPECT_EQ(kvr::StringConverter::toUtf8(object->getTypeName()), e.typeName);
        for (kvr::Uid base : e.alsoOfType)
            EXPECT_TRUE(object->isOfType(base)) << std::hex << base;
        // The factory gives an empty holder; "Data" has to be added by whoever fills it.
        EXPECT_EQ(dynamic_cast<Array&>(*object).getSize(), 0u);
    }
    const std::vector<kvr::Uid> factoryUids = getFactoryUids();
    // A class added to or taken from the factory list must be followed by a change of this number.
    EXPECT_EQ(factoryUids.size(), 23u);
    made.insert(factoryUids.begin(), factoryUids.end());
    for (kvr::Uid uid : factoryUids)
        EXPECT_EQ(cmm::createObject(uid)->getUid(), uid) << std::hex << uid;
    // Covers the 16 uids below 0x80000 and goes on to 0x80100 inclusive, so a stray neighbour of
    // the known classes is found too.
    for (kvr::Uid uid = 0x7FFF0; uid <= 0x80100; ++uid)
        if (!made.contains(uid)) {
            EXPECT_EQ(cmm::createObject(uid), nullptr) << std::hex << uid;
        }

    // Called twice on purpose: a second registration must neither fail nor spoil the first,
    // because several callers may each ask for it.
    cmm::initializeModule();
    cmm::initializeModule();
    EXPECT_EQ(kvr::GlobalObjectFactory::make(CmmPropertiesData::uid, true)->getUid(), CmmPropertiesData::uid);
    // The holder of the base library is made there.
    EXPECT_EQ(kvr::base::createObject(ArraySupportStorage::uid)->getUid(), ArraySupportStorage::uid);
}

TEST(CmmPropertiesData, CopiesKeepTheirClass)
{
    for (kvr::Uid uid : {LensData::uid, CmmPropertiesData::uid, ProbeData::uid}) {
        SCOPED_TRACE(testing::Message() << "uid " << uid);
        // release gives up the unique pointer's ownership, and the SmartPointer takes the object
        // over.
        SmartPointer<Array> holder(dynamic_cast<Array*>(cmm::createObject(uid).release()));
        holder->addArray(u"Data", SmartPointer<Array>(new Array), silent);
        // The clone is made through the Array interface, where a class without its own copy step
        // would come back as a plain Array and lose its uid.
        const SmartPointer<Array> copy = holder->cloneWithReferences(false, false);
        EXPECT_EQ(copy->getUid(), uid) << std::hex << uid;
        EXPECT_TRUE(copy->contains(u"Data"));
    }
}

TEST(CmmPropertiesData, RestoresThePropertiesWithoutNotice)
{
    CmmPermissionSets sets({});
    SmartPointer<Array> stored(new Array);
    stored->addInt(u"Type", 7, silent);
    stored->addDouble(u"Accuracy", 0.001, silent);
    stored->addWString(u"SerialNumberSuffix", u"e4711", silent);
    // Neither device is available and no service flag is stored, so both are unusable and a
    // notified read would switch both sets off. That makes the two checks for active sets below
    // meaningful.
    stored->addBool(u"TouchProbeAvailable", false, silent);
    stored->addBool(u"VideoAvailable", false, silent);
    SmartPointer<CmmPropertiesData> holder(new CmmPropertiesData);
    // restoreObject looks for the stored form under this identifier.
    holder->addArray(u"Data", stored, silent);

    struct ChangeLog {
        bool onChange(ChangeEvent&)
        {
            ++heard;
            return true;
        }
        int heard = 0;
    } log;
    CmmProperties properties;
    properties.addListener(&log, &ChangeLog::onChange);
    holder->restoreObject(properties, false);
    properties.removeListener(&log, &ChangeLog::onChange);

    EXPECT_EQ(kvr::StringConverter::toUtf8(properties.getSerialNumber().toWString()), "QN600600300-E4711");
    EXPECT_EQ(log.heard, 0);
    EXPECT_TRUE(sets.touch->isActive());
    EXPECT_TRUE(sets.video->isActive());

    // The written form goes back under "Data", replacing what was there.
    holder->storeObject(properties, silent);
    // Still one element: storing replaced the earlier "Data" and did not add a second.
    EXPECT_EQ(holder->getSize(), 1u);
    EXPECT_EQ(holder->getArray(u"Data")->compare(*properties.toArray(), false, true,
                                                 ArrayCompareMode::ByPositionAndIdentifier),
              0);
}

TEST(CmmPropertiesData, AHolderWithoutDataLeavesThePropertiesAsTheyWere)
{
    CmmProperties properties;
    SmartPointer<CmmPropertiesData> empty(new CmmPropertiesData);
    // raisedBy hands back the failure, so its message can be checked and the properties looked at
    // afterwards.
    const auto failure = raisedBy([&] { empty->restoreObject(properties, false); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->getMessageEntry(), &kvr::base::cat::MSG_ItemNotFound);
    EXPECT_TRUE(properties.getSerialNumber().isDefault());
    // True is the default of this flag, unlike the others, so it shows together with the unset
    // serial number that nothing was written before the failure.
    EXPECT_TRUE(properties.isIgnoreControl());
}

TEST(CmmPropertiesData, AReadObjectOfAnotherClassMakesTheFileUnreadable)
{
    const SmartPointer<Array> holder(new CmmPropertiesData);
    // The same object comes back, not a copy, so changes made through the result reach the array
    // that was read.
    EXPECT_EQ(CmmPropertiesData::fromStored(holder).get(), holder.get());
    // A null pointer passes through as null and raises nothing; the caller has to test for it.
    EXPECT_FALSE(CmmPropertiesData::fromStored(SmartPointer<Array>()));
    // ArraySupportStorage is refused although CmmPropertiesData counts as being of that type: the
    // check works in one direction, and a base object does not pass for the derived holder.
    for (const SmartPointer<Array>& other :
         {SmartPointer<Array>(new ProbeData), SmartPointer<Array>(new ArraySupportStorage), SmartPointer<Array>(new Array)}) {
        SCOPED_TRACE(kvr::StringConverter::toUtf8(other->getTypeName()));
        const auto failure = raisedBy([&] { CmmPropertiesData::fromStored(other); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->getMessageEntry(), &kvr::base::cat::MSG_IncompatibleTypes);
    }
}

} // namespace
