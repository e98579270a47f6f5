// The machine's properties: their stored form, the usable flags and the device
// permission sets that follow them, change events and the wrapped read failures.

#include "kvr/mch/cmm/CmmProperties.h"

#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/mch/cmm/CmmPermissions.h"
#include "kvr/mch/cmm/Messages.h"

#include "support/CmmPermissionSets.h"
#include "support/Raises.h"
#include "support/Originators.h"
#include "support/ArrayTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using namespace kvr::mch::cmm;
using kvr::mch::cmm::test::CmmPermissionSets;
using testsupport::raisedBy;

using kvr::test::silent;

using kvr::test::keysOf;

// The stored form with the given serial number; every flag named in `on` true.
SmartPointer<Array> storedForm(std::int32_t type, const std::u16string& suffix, std::vector<const char16_t*> on = {})
{
    SmartPointer<Array> array(new Array);
    array->addInt(u"Type", type, silent);
    array->addDouble(u"Accuracy", 0.0025, silent);
    array->addWString(u"SerialNumberSuffix", suffix, silent);
    // Flags that are not named are left out and not stored as false, so reading this form also
    // exercises the values used for missing entries.
    for (const char16_t* key : on)
        array->addBool(key, true, silent);
    return array;
}

// Keeps sender, originator and index of each event, so a test can check them after the event
// itself is gone.
struct ChangeLog {
    bool onChange(ChangeEvent& event)
    {
        events.push_back({event.getSender(), event.getOriginator(), event.getIndex()});
        return true;
    }
    struct Heard {
        kvr::Iid sender, originator;
        std::int32_t index;
    };
    std::vector<Heard> events;
};

TEST(CmmProperties, ADefaultObjectWritesTheStoredFormInOrder)
{
    for (bool zoomView : {false, true}) {
        SCOPED_TRACE(zoomView);
        // Made inside the loop so that each round has its own grants; the permission decides
        // whether the zoom lens entry is written.
        CmmPermissionSets sets(zoomView ? std::vector<const kvr::Permission*>{&permission::ZoomLensDeviceView}
                                        : std::vector<const kvr::Permission*>{});
        const CmmProperties properties;
        const SmartPointer<Array> array = properties.toArray();
        std::vector<std::string> expected = {"Type", "Accuracy", "SerialNumberSuffix", "TouchProbeCapable",
                                             "TouchProbeAvailable", "TouchProbeService", "VideoCapable",
                                             "VideoAvailable", "VideoService"};
        if (zoomView)
            expected.push_back("ZoomLensAvailable");
        // The last two entries follow the optional one, so the form has 11 entries without the
        // permission and 12 with it. Code that reads by position would see them shift, which is
        // why the identifiers matter.
        expected.insert(expected.end(), {"MotorizedProbeHeadAvailable", "IgnoreControl"});
        EXPECT_EQ(keysOf(*array), expected);
        EXPECT_EQ(array->getInt(u"Type"), 0);
        EXPECT_EQ(array->getDouble(u"Accuracy"), 0.0);
        EXPECT_EQ(array->getQuantityId(array->getIndex(u"Accuracy")), QuantityLength);
        EXPECT_TRUE(array->getWString(u"SerialNumberSuffix").empty());
        // Starts after type, accuracy and suffix and stops before the last entry, IgnoreControl,
        // which is true by default. With 11 entries it covers indexes 3 to 9, with 12 it covers 3
        // to 10.
        for (std::uint32_t index = 3; index + 1 < array->getSize(); ++index)
            EXPECT_FALSE(array->getBool(index)) << keysOf(*array)[index];
        EXPECT_TRUE(array->getBool(u"IgnoreControl"));
    }
}

TEST(CmmProperties, ReadsWhatItWritesAndTheSerialNumberNeverSet)
{
    CmmPermissionSets sets({&permission::ZoomLensDeviceView});
    CmmProperties source;
    source.fromArray(*storedForm(11, u"m12345",
                                 {u"TouchProbeAvailable", u"VideoCapable", u"ZoomLensAvailable",
                                  u"MotorizedProbeHeadAvailable"}),
                     false);
    // Type 11 gives the part before the dash, and "m12345" comes out in capitals. The serial
    // number is thus built from two stored entries and is not stored as a whole.
    EXPECT_EQ(kvr::StringConverter::toUtf8(source.getSerialNumber().toWString()), "QNA250150100-M12345");
    EXPECT_DOUBLE_EQ(source.getAccuracy(), 0.0025);

    CmmProperties copy;
    copy.fromArray(*source.toArray(), false);
    EXPECT_EQ(copy.getSerialNumber(), source.getSerialNumber());
    // Compares the two written forms by position and identifier, which also covers the entries
    // that have no check of their own below.
    EXPECT_EQ(copy.toArray()->compare(*source.toArray(), false, true, ArrayCompareMode::ByPositionAndIdentifier), 0);
    EXPECT_TRUE(copy.isTouchProbeAvailable());
    EXPECT_TRUE(copy.isVideoCapable());
    EXPECT_TRUE(copy.isZoomLensAvailable());
    EXPECT_TRUE(copy.isMotorizedProbeHeadAvailable());
    // Only the available flag of the touch probe was stored, so a true here would mean that the
    // two flags had been mixed up.
    EXPECT_FALSE(copy.isTouchProbeCapable());

    // A machine whose serial number was never set can be taken over.
    CmmProperties never;
    // Type 0 with an empty suffix is accepted as the number that was never set and shows as "-".
    // With type 1 the same empty suffix is an error.
    never.fromArray(*CmmProperties().toArray(), false);
    EXPECT_TRUE(never.getSerialNumber().isDefault());
    EXPECT_EQ(kvr::StringConverter::toUtf8(never.getSerialNumber().toWString()), "-");
}

TEST(CmmProperties, AMinimalArrayGivesTheDefaults)
{
    CmmPermissionSets sets({&permission::ZoomLensDeviceView});
    CmmProperties properties;
    // Sets VideoService first, so that the second read has something to clear. On a new object a
    // flag that was merely left alone would look the same as one that was reset.
    properties.fromArray(*storedForm(4, u"b1234", {u"VideoService", u"IgnoreControl"}), false);
    properties.fromArray(*storedForm(4, u"xxxx"), false);
    EXPECT_EQ(properties.getSerialNumber().getMachineType(), 4);
    // The suffix is kept in capitals, whatever the case it was stored in.
    EXPECT_EQ(kvr::StringConverter::toUtf8(properties.getSerialNumber().getSuffix()), "XXXX");
    for (bool flag : {properties.isTouchProbeCapable(), properties.isTouchProbeAvailable(),
                      properties.isTouchProbeService(), properties.isVideoCapable(), properties.isVideoAvailable(),
                      properties.isVideoService(), properties.isZoomLensAvailable(),
                      properties.isMotorizedProbeHeadAvailable()})
        EXPECT_FALSE(flag);
    // A missing IgnoreControl means true, while the other flags fall back to false.
    EXPECT_TRUE(properties.isIgnoreControl());
}

TEST(CmmProperties, TheZoomLensFollowsItsViewPermission)
{
    for (bool zoomView : {false, true}) {
        SCOPED_TRACE(zoomView);
        CmmPermissionSets sets(zoomView ? std::vector<const kvr::Permission*>{&permission::ZoomLensDeviceView}
                                        : std::vector<const kvr::Permission*>{});
        CmmProperties properties;
        properties.fromArray(*storedForm(1, u"A1234", {u"ZoomLensAvailable"}), false);
        // Without the permission a stored true is read as false.
        EXPECT_EQ(properties.isZoomLensAvailable(), zoomView);
        // The entry is also left out on writing, so reading and writing a form without the
        // permission drops the zoom lens flag from it.
        EXPECT_EQ(properties.toArray()->contains(u"ZoomLensAvailable"), zoomView);
    }
}

TEST(CmmProperties, ReadFailuresComeWrappedAndKeepWhatWasRead)
{
    struct Case {
        const char* name;
        SmartPointer<Array> array;
        // Null means that the case accepts whatever message the failure carries.
        const kvr::MessageEntry* message;
    };
    // Starts from a complete form and takes one entry away, so the missing suffix is the one thing
    // that can fail.
    SmartPointer<Array> noSuffix = storedForm(1, u"A1234");
    noSuffix->remove(u"SerialNumberSuffix", silent);
    // Here "Type" is present but holds an array, so the failure comes from turning the value into
    // a number and not from looking it up.
    SmartPointer<Array> arrayType(new Array);
    arrayType->addArray(u"Type", SmartPointer<Array>(new Array), silent);
    arrayType->addDouble(u"Accuracy", 0.0025, silent);
    arrayType->addWString(u"SerialNumberSuffix", u"A1234", silent);
    const std::vector<Case> cases = {
        {"an empty array", SmartPointer<Array>(new Array), &kvr::mch::cmm::cat::MSG_ArrayEmpty},
        {"a suffix that fits no type", storedForm(1, u"Z1234"), &kvr::mch::cmm::cat::MSG_SuffixDoesNotMatchType},
        {"type 1 with an empty suffix", storedForm(1, u""), &kvr::mch::cmm::cat::MSG_SuffixDoesNotMatchType},
        {"a missing suffix", noSuffix, &kvr::base::cat::MSG_ItemNotFound},
        {"a type of another value type", arrayType, nullptr} // the value conversion's message,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object per case, because a failed read leaves behind the values it had already
        // taken.
        CmmProperties properties;
        const auto failure = raisedBy([&] { properties.fromArray(*c.array, false); });
        ASSERT_TRUE(failure);
        if (c.message) {
            EXPECT_EQ(failure->getMessageEntry(), c.message);
        }
        // The outer failure names fromArray and its class, whatever step inside it went wrong.
        EXPECT_EQ(failure->getFunctionEntry(), &kvr::mch::cmm::cat::FNC_fromArray);
        EXPECT_EQ(failure->getClassEntry(), &kvr::mch::cmm::cat::CLS_CmmProperties);
        ASSERT_NE(failure->getCause(), nullptr);
        // The wrapper repeats the message of its cause, so a caller can tell the failures apart
        // without looking at the cause.
        EXPECT_EQ(failure->getCause()->getMessageEntry(), failure->getMessageEntry());
        EXPECT_EQ(failure->getArguments(), nullptr) << "the arguments stay with the cause";
    }
    // No rollback: the accuracy read before the bad suffix stays.
    CmmProperties properties;
    // The form is complete, and it is the suffix that is refused. The accuracy has been taken over
    // by then, so a caller that catches the failure holds a partly changed object.
    EXPECT_TRUE(raisedBy([&] { properties.fromArray(*storedForm(1, u"Z1234"), false); }));
    EXPECT_DOUBLE_EQ(properties.getAccuracy(), 0.0025);
}

TEST(CmmProperties, UsableFlagsFollowTheServicePermission)
{
    // The permission selects which stored flag counts: without it the available flag decides, with
    // it the service flag does. In the second case touch is available but the permission is
    // granted, so touch is not usable.
    struct Case {
        bool serviceFlag;
        std::vector<const char16_t*> on;
        bool touchUsable, videoUsable;
    };
    const std::vector<Case> cases = {
        {false, {u"TouchProbeAvailable"}, true, false},
        {true, {u"TouchProbeAvailable"}, false, false},
        {true, {u"TouchProbeService", u"VideoService"}, true, true},
        {false, {u"TouchProbeService", u"VideoAvailable"}, false, true},
    };
    for (const Case& c : cases) {
        // c refers to the element inside the vector, so the pointer difference is the index of the
        // case.
        SCOPED_TRACE(testing::Message() << "service " << c.serviceFlag << ", case " << (&c - cases.data()));
        CmmPermissionSets sets(c.serviceFlag ? std::vector<const kvr::Permission*>{&permission::ServiceFlagForUsableUse}
                                             : std::vector<const kvr::Permission*>{});
        CmmProperties properties;
        properties.fromArray(*storedForm(1, u"A1234", c.on), false);
        EXPECT_EQ(properties.isTouchUsable(), c.touchUsable);
        EXPECT_EQ(properties.isVideoUsable(), c.videoUsable);
        // Without notification the device sets stay as they were.
        EXPECT_TRUE(sets.touch->isActive());
        EXPECT_TRUE(sets.video->isActive());
        // The usable flags are worked out from the stored values, but the sets follow only when
        // these updates run, either called directly as here or as part of a notified read.
        properties.updateTouchPermissions();
        properties.updateVideoPermissions();
        EXPECT_EQ(sets.touch->isActive(), c.touchUsable);
        EXPECT_EQ(sets.video->isActive(), c.videoUsable);
    }
}

TEST(CmmProperties, ANotifiedReadSwitchesTheDeviceSetsAndSendsOneChange)
{
    CmmPermissionSets sets({});
    CmmProperties properties;
    ChangeLog log;
    properties.addListener(&log, &ChangeLog::onChange);

    // The unnotified read comes first: touch is already unusable, yet its set stays active and the
    // log stays empty.
    properties.fromArray(*storedForm(1, u"A1234", {u"VideoAvailable"}), false);
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(sets.touch->isActive());

    // Reads the same values again. The notice depends on the argument and not on a difference in
    // the values, so the sets are switched and an event is sent even though nothing changed.
    properties.fromArray(*storedForm(1, u"A1234", {u"VideoAvailable"}), true);
    EXPECT_FALSE(sets.touch->isActive());
    EXPECT_TRUE(sets.video->isActive());
    // One event stands for the whole read, however many values it took over.
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].sender, properties.getIid());
    EXPECT_EQ(log.events[0].originator, kvr::Iid::null());
    // -1 is no element position: the change concerns the object as a whole.
    EXPECT_EQ(log.events[0].index, -1);

    // A silent originator suppresses the event, so the count stays at 1.
    properties.sendChange(silent);
    EXPECT_EQ(log.events.size(), 1u);
    properties.removeListener(&log, &ChangeLog::onChange);

    // Without the sets the updates do nothing.
    getRootPermissionSet()->removeAllSets();
    // Both devices are unusable in this form, so the read has two sets to switch off and finds
    // neither. It must get through without raising.
    properties.fromArray(*storedForm(1, u"A1234"), true);
}

TEST(CmmProperties, APermissionEventInsideANotifiedReadReachesTheListenerOnTheSameThread)
{
    // The video set holds the service permission: switching it off inside fromArray
    // announces the service permission while the properties hold their lock.
    CmmPermissionSets sets({}, {}, {&permission::ServiceFlagForUsableUse});
    // The test rests on this: the permission has to be granted at the start, through the video
    // set, for its loss to be announced later.
    ASSERT_TRUE(isPermissionGranted(permission::ServiceFlagForUsableUse));
    struct ServiceLog {
        bool onEvent(PermissionEvent&)
        {
            ++heard;
            return true;
        }
        int heard = 0;
    } serviceLog;
    CmmProperties properties;
    // The log listens at the sender of this one permission and not at the properties, so it hears
    // the loss of the permission itself.
    getPermissionEventSender(permission::ServiceFlagForUsableUse)->addListener(&serviceLog, &ServiceLog::onEvent);

    // At first the service flags count and both are missing, so neither device is usable.
    // Switching the video set off takes the service permission away; from then on the available
    // flag counts, and touch, which is available, becomes usable.
    properties.fromArray(*storedForm(1, u"A1234", {u"TouchProbeAvailable"}), true);

    // The log is a local object and must be off the sender before it goes out of scope.
    getPermissionEventSender(permission::ServiceFlagForUsableUse)->removeListener(&serviceLog, &ServiceLog::onEvent);
    // At least one event is required and no exact number, since only the arrival of the
    // announcement matters here.
    EXPECT_GE(serviceLog.heard, 1);
    EXPECT_FALSE(isPermissionGranted(permission::ServiceFlagForUsableUse));
    EXPECT_FALSE(sets.video->isActive());
    // The listener brought the touch set in line without the service flag.
    EXPECT_TRUE(sets.touch->isActive());
}

} // namespace
