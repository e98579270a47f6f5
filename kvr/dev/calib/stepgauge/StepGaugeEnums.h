#pragma once
// The step-gauge enumerations: the gauge's brand, the machine direction along which a
// gauge is measured and the purpose of a measurement. Files and stored data carry the
// internal texts; the value lists offer the choices to parameters.

#include "kvr/EnumTypeInfo.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/custom/Customizable.h"

#include <string>

namespace kvr::dev::calib {

struct StepGaugeBrand {
    enum Enum : std::int32_t { Custom = 0, Koba = 1, Select = 2 };

    // "Custom", "Koba", "Select"; the enumeration's messages for anything else.
    static std::u16string toInternalWString(Enum value) { return EnumTypeInfo<Enum>::toInternalWString(value); }
    // "Custom" is translated when shown; the brand names are developer texts.
    static std::u16string toDisplayWString(Enum value) { return EnumTypeInfo<Enum>::toDisplayWString(value); }
    static Enum fromInternalWString(const std::u16string& text) { return EnumTypeInfo<Enum>::fromInternalWString(text); }
};
void registerEnumTypeInfo(EnumTypeInfo<StepGaugeBrand::Enum>& info);

struct StepGaugeMeasurementDirection {
    enum Enum : std::int32_t {
        XX = 0,
        YY = 1,
        ZZ = 2,
        XY1 = 3,
        XY2 = 4,
        XZ1 = 5,
        XZ2 = 6,
        YZ1 = 7,
        YZ2 = 8,
        XYZ1 = 9,
        XYZ2 = 10,
        XYZ3 = 11,
        XYZ4 = 12,
    };

    // "XX" .. "XYZ4"; display texts are developer texts with a blank before the number
    // ("XY 1").
    static std::u16string toInternalWString(Enum value) { return EnumTypeInfo<Enum>::toInternalWString(value); }
    static std::u16string toDisplayWString(Enum value) { return EnumTypeInfo<Enum>::toDisplayWString(value); }
    static Enum fromInternalWString(const std::u16string& text) { return EnumTypeInfo<Enum>::fromInternalWString(text); }
};
void registerEnumTypeInfo(EnumTypeInfo<StepGaugeMeasurementDirection::Enum>& info);

struct StepGaugeMeasurementCategory {
    enum Enum : std::int32_t { BaseLine = 0, Normal = 1, Verification = 2, Alignment = 3, Diagnostic = 4 };

    // The internal text of BaseLine has a capital L, its display text "Baseline" not.
    static std::u16string toInternalWString(Enum value) { return EnumTypeInfo<Enum>::toInternalWString(value); }
    static std::u16string toDisplayWString(Enum value) { return EnumTypeInfo<Enum>::toDisplayWString(value); }
    static Enum fromInternalWString(const std::u16string& text) { return EnumTypeInfo<Enum>::fromInternalWString(text); }
};
void registerEnumTypeInfo(EnumTypeInfo<StepGaugeMeasurementCategory::Enum>& info);

// The value lists of the parameters: element identifier the text shown, element value
// the stored value. Each call builds a list of the caller's own, so that a parameter
// that changes its list changes no other, on whichever thread.
// The thirteen directions in value order, internal texts as values.
base::SmartPointer<base::Array> directionValueList();
// The five categories in value order, internal texts as values.
base::SmartPointer<base::Array> categoryValueList();
// The offset steps 0 to 4 as UInts, shown as developer texts "0" to "4".
base::SmartPointer<base::Array> verificationStepsValueList();
// Video and Touch, the devices that measure step gauges, internal texts as values.
base::SmartPointer<base::Array> deviceValueList();

// The stored record of a brand in the step-gauge maps: it adds nothing of its own and
// keeps the elements that stored data gives it.
class StepGaugeBrandCtm : public base::Customizable {
public:
    static constexpr Uid uid = 0x1D002A;

    StepGaugeBrandCtm() = default;
    StepGaugeBrandCtm(const StepGaugeBrandCtm& source, base::CloneOptions& options) : Customizable(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Customizable::isOfType(u); }
    std::u16string getTypeName() const override { return u"StepGaugeBrandCtm"; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

} // namespace kvr::dev::calib
