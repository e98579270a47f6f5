// The touch settings: the element's defaults, parameters and the warnings it logs when
// the machine cannot reach the touch velocity or cannot stop within its distances.

#include "kvr/mch/cmm/TouchSettingsElement.h"

#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/dev/MovementParametersCtm.h"
#include "kvr/mch/cmm/ClearanceSettings.h"
#include "kvr/mch/cmm/Messages.h"
#include "kvr/mch/cmm/PointDistributions.h"

#include "support/LogRecorder.h"
#include "support/ParameterRows.h"
#include "support/Raises.h"
#include "support/Originators.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using namespace kvr::mch::cmm;
using kvr::dev::MovementParametersCtm;
using kvr::test::ParameterRow;
using kvr::test::parameterRows;
using testsupport::raises;

using kvr::test::silent;
const kvr::Iid editor = kvr::Iid::null();

using kvr::test::utf8;

SmartPointer<TouchSettingsElement> defaults()
{
    auto element = makeSmartPointer<TouchSettingsElement>();
    element->setDefaults();
    return element;
}

SmartPointer<MovementParametersCtm> touchMovement(TouchSettingsElement& element)
{
    return smartPointerDowncast<MovementParametersCtm>(element.getArray(u"TouchMovement"));
}

void setLength(Array& array, const char16_t* key, double value)
{
    array.setDouble(key, value, *UnitManager::getDefaultUnit(QuantityPositiveLength), editor);
}

void setMovement(Array& movement, const char16_t* key, double value)
{
    const std::uint32_t index = movement.getIndex(key);
    movement.setDouble(key, value, *UnitManager::getDefaultUnit(movement.getQuantityId(index)), editor);
}

TEST(TouchSettingsElement, WarningsOnTheirTriggers)
{
    struct Case {
        const char* what;
        std::function<void(TouchSettingsElement&)> change;
        std::vector<int> messages;
    };
    const auto velocity = [](double v) {
        return [v](TouchSettingsElement& e) { setMovement(*touchMovement(e), u"Velocity", v); };
    };
    const std::vector<Case> cases{
        // d = 20 * 20 / (2 * 100) = 2: above half the distance (66/67), above it (68/69).
        {"touch velocity 20", velocity(20.0), {66, 67}},
        {"touch velocity 25", velocity(25.0), {68, 69}},
        {"safety 2.5 with velocity 20",
         [](TouchSettingsElement& e) {
             setMovement(*touchMovement(e), u"Velocity", 20.0);
             setLength(e, u"SafetyDistance", 2.5);
         },
         {66, 67, 66}},
        {"safety 1.5 with velocity 20",
         [](TouchSettingsElement& e) {
             setMovement(*touchMovement(e), u"Velocity", 20.0);
             setLength(e, u"SafetyDistance", 1.5);
         },
         {66, 67, 68}},
        {"material 1.5 with velocity 20",
         [](TouchSettingsElement& e) {
             setMovement(*touchMovement(e), u"Velocity", 20.0);
             setLength(e, u"MaterialDistance", 1.5);
         },
         {66, 67, 69}},
        {"material 4 with velocity 20",
         [](TouchSettingsElement& e) {
             setMovement(*touchMovement(e), u"Velocity", 20.0);
             setLength(e, u"MaterialDistance", 4.0);
         },
         {66, 67}},
        {"safety 0.1", [](TouchSettingsElement& e) { setLength(e, u"SafetyDistance", 0.1); }, {68}},
        {"material 0.2", [](TouchSettingsElement& e) { setLength(e, u"MaterialDistance", 0.2); }, {67}},
        {"acceleration 6", [](TouchSettingsElement& e) { setMovement(*touchMovement(e), u"Acceleration", 6.0); },
         {66}},
        {"deceleration 4", [](TouchSettingsElement& e) { setMovement(*touchMovement(e), u"Deceleration", 4.0); },
         {69}},
        {"acceleration 0", [](TouchSettingsElement& e) { setMovement(*touchMovement(e), u"Acceleration", 0.0); },
         {68}},
        {"number", [](TouchSettingsElement& e) { e.setUInt(u"Number", 5, editor); }, {}},
        {"pre-touch", [](TouchSettingsElement& e) { e.setBool(u"PreTouch", true, editor); }, {}},
        {"back-off velocity",
         [](TouchSettingsElement& e) {
             setMovement(*smartPointerDowncast<MovementParametersCtm>(e.getArray(u"BackOffMovement")), u"Velocity",
                         400.0);
         },
         {}},
        {"silent touch velocity",
         [](TouchSettingsElement& e) {
             auto movement = touchMovement(e);
             movement->setDouble(u"Velocity", 25.0, *UnitManager::getDefaultUnit(QuantityVelocity), silent);
         },
         {}},
        {"touch velocity inside a bracket",
         [](TouchSettingsElement& e) {
             e.beginModification();
             setMovement(*touchMovement(e), u"Velocity", 25.0);
             setLength(e, u"SafetyDistance", 0.5);
             e.endModification(true);
         },
         {68}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SmartPointer<TouchSettingsElement> element = defaults();
        kvr::test::LogRecorder recorder;
        c.change(*element);
        EXPECT_EQ(recorder.messageIds(), c.messages);
        for (const auto& item : recorder.items()) {
            EXPECT_EQ(item->getType(), kvr::LogTypeWarning);
            EXPECT_EQ(item->getImportance(), kvr::LogImportanceNormal);
            EXPECT_EQ(item->getMessageEntry()->ns, &kvr::ns::NS_kvr_mch_cmm);
            EXPECT_EQ(utf8(item->getFunctionName()), "FNC_checkAcceleration");
            EXPECT_EQ(utf8(item->getLogClassName()), "CLS_TouchSettingsElement");
        }
    }

    // The defaults need 0.125 of 2.5: nothing to say.
    const SmartPointer<TouchSettingsElement> element = defaults();
    kvr::test::LogRecorder recorder;
    element->checkSafetyDistance();
    element->checkMaterialDistance();
    EXPECT_TRUE(recorder.items().empty());
}

TEST(TouchSettingsElement, WarningTexts)
{
    EXPECT_EQ(utf8(kvr::mch::cmm::cat::MSG_TouchVelocityNotReachedInHalfSafety.text),
              "Touch movement velocity cannot be reached within 50% of the safety distance.");
    EXPECT_EQ(utf8(kvr::mch::cmm::cat::MSG_NoStopInHalfMaterialDistance.text),
              "Machine can not be stopped within 50% of the material distance.");
    EXPECT_EQ(utf8(kvr::mch::cmm::cat::MSG_TouchVelocityNotReachedInSafetyDistance.text),
              "Touch movement velocity cannot be reached within the safety distance.\n\nEither increase the safety "
              "distance, lower the touch movement velocity, or increase the acceleration.");
    EXPECT_EQ(utf8(kvr::mch::cmm::cat::MSG_MaterialDistanceTooShort.text),
              "Material distance is too short to come to a full stop.\n\nEither increase the material distance, "
              "lower the touch movement velocity, or increase the deceleration.");
}

TEST(TouchSettingsElement, GettersAndParameters)
{
    const SmartPointer<TouchSettingsElement> element = defaults();
    EXPECT_EQ(element->getSafetyDistance(), 2.5);
    EXPECT_EQ(element->getMaterialDistance(), 2.5);
    EXPECT_EQ(element->getTouchMovement()->getVelocity(), 5.0);
    EXPECT_EQ(element->getBackOffMovement()->getVelocity(), 35.0);
    EXPECT_EQ(element->getClearanceMovement()->getSelection(), 0u);
    EXPECT_EQ(element->getDistribution()->getSphereDistribution()->getNumber(), 4u);
    EXPECT_TRUE(raises([&] { element->setDefaults(); }, kvr::base::cat::MSG_UnableToAdd, &kvr::base::cat::MSG_ElementAlreadyExists));

    ParameterSet set;
    element->createParameterSet(ParameterCreationOptions(true, true), set, silent);
    const double largest = std::numeric_limits<double>::max();
    EXPECT_EQ(parameterRows(set),
              (std::vector<ParameterRow>{
                  {"SafetyDistance", "Safety Distance", true, true, QuantityPositiveLength, 2.5, 0.1, largest},
                  {"MaterialDistance", "Material Distance", true, true, QuantityPositiveLength, 2.5, 0.1, largest},
                  {"PreTouch", "Pre-Touch", true, true, 0, 0, 0, 0},
                  {"Number", "Number of Repetitive Touches", true, true, 0, 0, 0, 0},
                  {"TouchMovement", "Touch Movement", true, true, 0, 0, 0, 0},
                  {"BackOffMovement", "Backoff Movement", true, true, 0, 0, 0, 0},
                  {"ClearanceMovement", "Clearance Movement", true, true, 0, 0, 0, 0},
                  {"Distribution", "Distribution of Touches", true, true, 0, 0, 0, 0},
              }));
    EXPECT_EQ(set.getParameter(7)->getTransferableDataBehavior(), 0);

    auto odd = makeSmartPointer<TouchSettingsElement>();
    odd->addArray(u"TouchMovement", makeSmartPointer<ClearanceSettings>(), silent);
    EXPECT_TRUE(raises([&] { odd->getTouchMovement(); }, kvr::base::cat::MSG_IncompatibleTypes));
}

} // namespace
