#pragma once
// The device library's announcement at start-up: the class factory of its stored
// settings records, and the table of their data-version transitions with the
// conversions that bring older step-gauge maps into the current shape.

#include "kvr/GlobalObjectFactory.h"
#include "kvr/base/version/VersionTransition.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kvr::base {
class VersionTransitionContext;
}

namespace kvr::dev {

inline constexpr std::int32_t devModuleNumber = 0x12;

// The calibration library's classes that the conversions hand the step-gauge data to.
inline constexpr std::int32_t stepGaugeBrandUid = 0x1D002A;
inline constexpr std::int32_t stepGaugeMeasurementDirectionUid = 0x1D002F;
// The brand under which older step-gauge data is nested.
inline constexpr const char16_t* stepGaugeBrand = u"Koba";

// A new empty record of the UID's class; null for any other UID.
std::unique_ptr<Identifiable> createObject(Uid uid);
// The UIDs that createObject makes, ascending.
std::vector<Uid> getFactoryUids();

// The transition table in registration order.
std::span<const base::VersionTransition> getDevTransitions();

// Registers createObject for module 0x12 and the transition table; each once per process.
void initializeModule();

// The name of a measuring direction number: 1 "YY" to 12 "XYZ4"; 0 and any other "XX".
std::u16string measuringDirectionName(std::int64_t number);

// A map keyed by measuring-device numbers becomes one keyed by the device types'
// internal texts (0 "Video", 1 "Touch", 2 "Fork", 3 "None", any other "Touch"), each element a MeasurementDeviceTypeCtm.
// A key that is not a decimal number fails as the number conversion does; two numbers
// of one name fail with "Unable to set.".
void convertMachineTypeMap(base::VersionTransitionContext& context);
// A map keyed by measuring-direction numbers becomes one keyed by direction names,
// each element a step-gauge measurement direction record; failures as above.
void convertDeviceTypeMap(base::VersionTransitionContext& context);
// Every element of a non-empty map moves under a new step-gauge brand record "Koba".
void nestUnderStepGaugeBrand(base::VersionTransitionContext& context);

} // namespace kvr::dev
