#pragma once
// The properties of a device as one nested array under "Data", whose layout the device
// class defines, and whether a device's data describe the machine at rest or in motion.

#include "kvr/EnumTypeInfo.h"
#include "kvr/base/custom/Customizable.h"

#include <string>

namespace kvr::dev {

class PropertiesCtm : public base::Customizable {
public:
    static constexpr Uid uid = 0x120001;
    static constexpr const char16_t* dataKey = u"Data";

    // Without "Data".
    PropertiesCtm() = default;
    PropertiesCtm(const PropertiesCtm& source, base::CloneOptions& options) : Customizable(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Customizable::isOfType(u); }
    std::u16string getTypeName() const override { return u"PropertiesCtm"; }

    // Adds the array under "Data" and marks the settings changed. Once only: a second
    // call fails with "Element '[%1|Identifier]' already exists.".
    void setData(const base::SmartPointer<base::Array>& data);
    // The array under "Data"; without one, "Item '[%1|Identifier]' not found.".
    base::SmartPointer<base::Array> getData() const;

protected:
    // A deep copy of this class.
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

struct DeviceType {
    enum Enum : std::int32_t { Static = 0, Dynamic = 1 };

    // "Static", "Dynamic"; the enumeration's messages for anything else.
    static std::u16string toInternalWString(Enum value) { return EnumTypeInfo<Enum>::toInternalWString(value); }
    static std::u16string toDisplayWString(Enum value) { return EnumTypeInfo<Enum>::toDisplayWString(value); }
    static Enum fromInternalWString(const std::u16string& text) { return EnumTypeInfo<Enum>::fromInternalWString(text); }
};
// The display texts are developer texts, shown untranslated.
void registerEnumTypeInfo(EnumTypeInfo<DeviceType::Enum>& info);

} // namespace kvr::dev
