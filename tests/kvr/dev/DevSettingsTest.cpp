// The device library's settings values: movement parameters and their settings record
// with its change kinds, link move settings, measuring-device types.

#include "kvr/dev/LinkMoveSettings.h"
#include "kvr/dev/MeasurementDeviceType.h"
#include "kvr/dev/MovementParametersCtm.h"

#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"

#include "support/CustomizableChangeLog.h"
#include "support/ParameterRows.h"
#include "support/Raises.h"
#include "support/Originators.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;
using namespace kvr::dev;
using kvr::test::ParameterRow;
using kvr::test::parameterRows;

using kvr::test::silent;

using kvr::test::utf8;

// Returns a new record on each call, so a test may change its own without affecting others. By
// default it holds velocity 100 and 150 for both accelerations.
SmartPointer<MovementParametersCtm> filledMovement(const MovementParameters& values = defaultMovementParameters())
{
    auto movement = makeSmartPointer<MovementParametersCtm>();
    movement->setMovementParameters(values);
    return movement;
}

TEST(MovementParametersCtm, IsFilledOnceSilentlyAndReadsBack)
{
    auto movement = makeSmartPointer<MovementParametersCtm>();
    kvr::test::CustomizableChangeLog log;
    log.listen(*movement, "movement", true);
    movement->setMovementParameters(defaultMovementParameters());
    // The first filling marks the record as modified but tells listeners nothing.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(movement->isModified());
    EXPECT_EQ(movement->getMovementParameters(), defaultMovementParameters());
    EXPECT_EQ(movement->getVelocity(), 100.0);
    EXPECT_EQ(movement->getAcceleration(), 150.0);
    EXPECT_EQ(movement->getDeceleration(), 150.0);
    EXPECT_EQ(movement->getQuantityId(0), QuantityVelocity);
    // Index 2 is the deceleration, which shares its quantity with the acceleration.
    EXPECT_EQ(movement->getQuantityId(2), QuantityAcceleration);

    // A filled record refuses a second filling. The velocity checked afterwards is still 100 and
    // not 1, so the failed call changed nothing.
    EXPECT_NE(testsupport::raisedMessageId([&] { movement->setMovementParameters(MovementParameters(1, 2, 3)); }), 0);
    EXPECT_EQ(movement->getVelocity(), 100.0);

    const SmartPointer<Array> copy = movement->cloneWithReferences(false, false);
    EXPECT_EQ(copy->getUid(), MovementParametersCtm::uid);
    // The clone comes back as a plain Array pointer; the cast to a reference throws if the class
    // was lost in copying.
    EXPECT_EQ(dynamic_cast<MovementParametersCtm&>(*copy).getMovementParameters(), defaultMovementParameters());

    // A new record has no items until it is filled, so reading one raises instead of giving zero
    // or a default.
    EXPECT_TRUE(testsupport::raises([] { MovementParametersCtm().getVelocity(); }, cat::MSG_ItemNotFound));
}

TEST(MovementParametersCtm, EachValueAnnouncesItsOwnKind)
{
    struct Case {
        const char16_t* key;
        std::int32_t kind;
    };
    for (const Case& c : {Case{u"Velocity", 4}, Case{u"Acceleration", 5}, Case{u"Deceleration", 6}}) {
        SCOPED_TRACE(utf8(c.key));
        auto movement = filledMovement();
        // Collects what a listener hears, so that both the number of notifications and their kinds
        // can be compared.
        struct Heard {
            bool onChange(CustomizableChange& change)
            {
                kinds.push_back(change.getKind());
                typeNames.push_back(utf8(change.getTypeName()));
                return true;
            }
            std::vector<std::int32_t> kinds;
            std::vector<std::string> typeNames;
        } heard;
        movement->addListener(&heard, &Heard::onChange);
        // The unit is looked up from the item's own quantity, because velocity and the two
        // accelerations are measured differently.
        const SmartPointer<Unit> unit = UnitManager::getDefaultUnit(movement->getQuantityId(movement->getIndex(c.key)));
        movement->setDouble(c.key, 7.0, *unit, kvr::Iid::null());
        EXPECT_EQ(heard.kinds, std::vector<std::int32_t>{c.kind});
        EXPECT_EQ(heard.typeNames, std::vector<std::string>{"MovementParametersCtmChange"});
        // Inside a modification bracket the change is only recorded.
        movement->beginModification();
        movement->setDouble(c.key, 8.0, *unit, kvr::Iid::null());
        movement->endModification(true);
        // The count stays at 1 after the bracket has ended too, so closing it with true sends no
        // late notification to this listener.
        EXPECT_EQ(heard.kinds.size(), 1u);
        // The same setter with silent as originator changes the value without a notification; with
        // the null Iid above it did notify.
        movement->setDouble(c.key, 9.0, *unit, silent);
        EXPECT_EQ(heard.kinds.size(), 1u);
        // heard is declared after movement and is destroyed first, so the record must let go of
        // its address before the scope ends.
        movement->removeListener(&heard, &Heard::onChange);
    }

    // The change is made with kind 5, yet it translates 4, 5 and 6 to themselves: the answer
    // depends on the argument, not on the change's own kind. Numbers on either side of that range
    // raise.
    MovementParametersCtmChange change(kvr::Iid(), kvr::Iid::null(), 5);
    for (std::int32_t kind : {4, 5, 6})
        EXPECT_EQ(change.translateModification(kind), kind);
    for (std::int32_t kind : {0, 3, 7})
        EXPECT_NE(testsupport::raisedMessageId([&] { change.translateModification(kind); }), 0) << kind;
}

TEST(DeviceSettingsParameters, RangesAndDefaults)
{
    // The first flag shows up as the first truth value of a row: true here, false for the link
    // settings further down.
    const ParameterCreationOptions editable(true, true);
    ParameterSet movement;
    filledMovement()->createParameterSet(editable, movement, silent);
    // The first number of a row is not the stored value. The record holds 100 and 150, while the
    // rows say 2 and 200, followed by the limits, for example 0.2 to 400 for the velocity.
    EXPECT_EQ(parameterRows(movement), (std::vector<ParameterRow>{
                                           {"Velocity", "Velocity", true, true, QuantityVelocity, 2.0, 0.2, 400.0},
                                           {"Acceleration", "Acceleration", true, true, QuantityAcceleration, 200.0, 10.0, 500.0},
                                           {"Deceleration", "Deceleration", true, true, QuantityAcceleration, 200.0, 10.0, 500.0},
                                       }));

    auto link = makeSmartPointer<LinkMoveSettingsCtm>();
    link->setPositiveLength(u"blendingTolerance", 5.0, silent);
    link->addArray(u"movementParameters", filledMovement(), silent);
    const SmartPointer<Array> copy = link->cloneWithReferences(false, false);
    ASSERT_EQ(copy->getUid(), LinkMoveSettingsCtm::uid);
    // The same expectations run on the original and on its clone, which shows that the nested
    // movement record was copied along with the tolerance.
    for (LinkMoveSettingsCtm* settings : {link.get(), &dynamic_cast<LinkMoveSettingsCtm&>(*copy)}) {
        ParameterSet set;
        settings->createParameterSet(ParameterCreationOptions(false, true), set, silent);
        // The upper limit of 250 is the maximum blending tolerance that a newly made record
        // reports. The nested record appears as a row of its own, with no quantity and zeros for
        // its numbers.
        EXPECT_EQ(parameterRows(set),
                  (std::vector<ParameterRow>{
                      {"blendingTolerance", "Blending Tolerance", false, true, QuantityPositiveLength, 5.0, 0.0, 250.0},
                      {"movementParameters", "Movement Parameters", false, true, 0, 0, 0, 0},
                  }));
    }

    // The nested record's class comes from stored data.
    auto odd = makeSmartPointer<LinkMoveSettingsCtm>();
    // Adding a record of the wrong class succeeds. The mismatch is raised later, when the
    // parameter set is created, so that step has to check the class.
    odd->addArray(u"movementParameters", SmartPointer<Array>(new Structured), silent);
    ParameterSet set;
    EXPECT_TRUE(
        testsupport::raises([&] { odd->createParameterSet(editable, set, silent); }, cat::MSG_IncompatibleTypes));

    // The text is compared as UTF-8, where its one leading character outside ASCII takes three
    // bytes.
    EXPECT_EQ(utf8(filledMovement()->getSummary()->getFormatText()), "\xee\x80\x80%1");
    EXPECT_EQ(utf8(link->getSummary()->getArgument(0).getTypeName()), "SummaryFormatParameter");
}

TEST(DeviceSettingsValues, PrintForms)
{
    WStringWriter movement;
    // Whole numbers keep a trailing point, so 2 prints as "2." while 1.5 prints unchanged.
    MovementParameters(1.5, 2, 3).print(movement);
    EXPECT_EQ(utf8(movement.getWString()),
              "MovementParameters:\r\n  velocity: 1.5\r\n  acceleration: 2.\r\n  deceleration: 3.\r\n");
    WStringWriter link;
    LinkMoveSettings().print(link);
    // The movement text ends with a line break of its own and the enclosing text adds another,
    // which gives the blank line before the end mark. Default settings carry a tolerance of 5 and
    // the default movement.
    EXPECT_EQ(utf8(link.getWString()), "LinkMoveSettings <START>:\r\n  blendingTolerance: 5.\r\n  movement parameters: "
                                       "MovementParameters:\r\n  velocity: 100.\r\n  acceleration: 150.\r\n"
                                       "  deceleration: 150.\r\n\r\nLinkMoveSettings <END>:\r\n");
}

TEST(MeasurementDeviceType, TextsOfTheFourKinds)
{
    const std::vector<std::pair<MeasurementDeviceType::Enum, const char*>> rows = {
        {MeasurementDeviceType::Video, "Video"},
        {MeasurementDeviceType::Touch, "Touch"},
        {MeasurementDeviceType::Fork, "Fork"},
        {MeasurementDeviceType::None, "None"},
    };
    for (const auto& [value, text] : rows) {
        EXPECT_EQ(utf8(MeasurementDeviceType::toInternalWString(value)), text);
        EXPECT_EQ(utf8(MeasurementDeviceType::toDisplayWString(value)), text);
        // Reads the text back, so the internal form has to be unique for each of the four kinds.
        EXPECT_EQ(MeasurementDeviceType::fromInternalWString(kvr::StringConverter::fromUtf8(text)), value);
    }
    // Matching is case-sensitive: "Fork" is accepted above and "fork" raises.
    EXPECT_NE(testsupport::raisedMessageId([] { MeasurementDeviceType::fromInternalWString(u"fork"); }), 0);
    // The value 4 is none of the four kinds and must raise rather than yield some text.
    EXPECT_NE(
        testsupport::raisedMessageId([] { MeasurementDeviceType::toInternalWString(MeasurementDeviceType::Enum(4)); }),
        0);
}

} // namespace
