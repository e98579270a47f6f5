#pragma once
// The kinds of measuring device, and the keyed settings records of the stored
// step-gauge data: one MeasurementDeviceTypeCtm per device kind in a MachineTypeIdCtm,
// one step-gauge brand record per brand in a MeasurementDeviceTypeCtm.

#include "kvr/EnumTypeInfo.h"
#include "kvr/base/custom/Customizable.h"

#include <string>

namespace kvr::dev {

struct MeasurementDeviceType {
    enum Enum : std::int32_t { Video = 0, Touch = 1, Fork = 2, None = 3 };

    // "Video", "Touch", "Fork", "None"; the enumeration's messages for anything else.
    static std::u16string toInternalWString(Enum value) { return EnumTypeInfo<Enum>::toInternalWString(value); }
    static std::u16string toDisplayWString(Enum value) { return EnumTypeInfo<Enum>::toDisplayWString(value); }
    static Enum fromInternalWString(const std::u16string& text) { return EnumTypeInfo<Enum>::fromInternalWString(text); }
};
void registerEnumTypeInfo(EnumTypeInfo<MeasurementDeviceType::Enum>& info);

class MachineTypeIdCtm : public base::Customizable {
public:
    static constexpr Uid uid = 0x120008;

    MachineTypeIdCtm() = default;
    MachineTypeIdCtm(const MachineTypeIdCtm& source, base::CloneOptions& options) : Customizable(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Customizable::isOfType(u); }
    std::u16string getTypeName() const override { return u"MachineTypeIdCtm"; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

class MeasurementDeviceTypeCtm : public base::Customizable {
public:
    static constexpr Uid uid = 0x120009;

    MeasurementDeviceTypeCtm() = default;
    MeasurementDeviceTypeCtm(const MeasurementDeviceTypeCtm& source, base::CloneOptions& options)
        : Customizable(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Customizable::isOfType(u); }
    std::u16string getTypeName() const override { return u"MeasurementDeviceTypeCtm"; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

} // namespace kvr::dev
