/*
 * Stores a device's data as one nested array in a settings record and hands it back, and registers
 * the device type texts, whose display forms differ from the internal ones by a leading U+E000.
 */
#include "kvr/dev/PropertiesCtm.h"

namespace kvr::dev {

using base::Array;
using base::SmartPointer;

void PropertiesCtm::setData(const SmartPointer<Array>& data)
{
    addArray(std::u16string_view(dataKey), data, Iid::null());
    markChanged();
}

SmartPointer<Array> PropertiesCtm::getData() const { return getArray(std::u16string_view(dataKey)); }

void PropertiesCtm::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<PropertiesCtm>(copy, context);
}

void registerEnumTypeInfo(EnumTypeInfo<DeviceType::Enum>& info)
{
    info.add(DeviceType::Static, u"Static", u"\uE000Static");
    info.add(DeviceType::Dynamic, u"Dynamic", u"\uE000Dynamic");
}

} // namespace kvr::dev
