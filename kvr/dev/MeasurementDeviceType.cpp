/*
 * Supplies the texts by which the device kinds are turned into strings and back, each kind using
 * one word as both internal and display text, and lets the two keyed records copy themselves as
 * their own class.
 */
#include "kvr/dev/MeasurementDeviceType.h"

namespace kvr::dev {

void registerEnumTypeInfo(EnumTypeInfo<MeasurementDeviceType::Enum>& info)
{
    info.add(MeasurementDeviceType::Video, u"Video", u"Video");
    info.add(MeasurementDeviceType::Touch, u"Touch", u"Touch");
    info.add(MeasurementDeviceType::Fork, u"Fork", u"Fork");
    info.add(MeasurementDeviceType::None, u"None", u"None");
}

void MachineTypeIdCtm::cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<MachineTypeIdCtm>(copy, context);
}

void MeasurementDeviceTypeCtm::cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<MeasurementDeviceTypeCtm>(copy, context);
}

} // namespace kvr::dev
