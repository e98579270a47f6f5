/*
 * Registers the texts of three enumerations and builds the choice lists that parameters offer. The
 * registerEnumTypeInfo() overloads pair each value with an internal and a display text. The list
 * functions then ask the enumeration classes for these texts, so a choice shows the display text
 * and carries the internal one. The offset steps are the exception: they are plain numbers with no
 * enumeration behind them.
 */
#include "kvr/dev/calib/stepgauge/StepGaugeEnums.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/dev/MeasurementDeviceType.h"

namespace kvr::dev::calib {

using base::Array;
using base::SmartPointer;

void registerEnumTypeInfo(EnumTypeInfo<StepGaugeBrand::Enum>& info)
{
    info.add(StepGaugeBrand::Custom, u"Custom", u"Custom");
    info.add(StepGaugeBrand::Koba, u"Koba", markDeveloperText(u"Koba"));
    info.add(StepGaugeBrand::Select, u"Select", markDeveloperText(u"Select"));
}

void registerEnumTypeInfo(EnumTypeInfo<StepGaugeMeasurementDirection::Enum>& info)
{
    struct Row {
        StepGaugeMeasurementDirection::Enum value;
        const char16_t* internal;
        const char16_t* display;
    };
    using D = StepGaugeMeasurementDirection;
    // Internal and display text differ from the fourth row on: XY1 is stored as "XY1" and shown as
    // "XY 1". Changing an internal text makes data stored with the old one unreadable, while a
    // display text can change freely.
    static constexpr Row rows[] = {
        {D::XX, u"XX", u"XX"},         {D::YY, u"YY", u"YY"},         {D::ZZ, u"ZZ", u"ZZ"},
        {D::XY1, u"XY1", u"XY 1"},     {D::XY2, u"XY2", u"XY 2"},     {D::XZ1, u"XZ1", u"XZ 1"},
        {D::XZ2, u"XZ2", u"XZ 2"},     {D::YZ1, u"YZ1", u"YZ 1"},     {D::YZ2, u"YZ2", u"YZ 2"},
        {D::XYZ1, u"XYZ1", u"XYZ 1"}, {D::XYZ2, u"XYZ2", u"XYZ 2"}, {D::XYZ3, u"XYZ3", u"XYZ 3"},
        {D::XYZ4, u"XYZ4", u"XYZ 4"},
    };
    for (const Row& row : rows)
        info.add(row.value, row.internal, markDeveloperText(row.display));
}

void registerEnumTypeInfo(EnumTypeInfo<StepGaugeMeasurementCategory::Enum>& info)
{
    using C = StepGaugeMeasurementCategory;
    info.add(C::BaseLine, u"BaseLine", u"Baseline");
    info.add(C::Normal, u"Normal", u"Normal");
    info.add(C::Verification, u"Verification", u"Verification");
    info.add(C::Alignment, u"Alignment", u"Alignment");
    info.add(C::Diagnostic, u"Diagnostic", u"Diagnostic");
}

namespace {

// Display text as identifier, internal text as value, for the values in order.
template <class Enumeration, class Enum>
SmartPointer<Array> textValueList(std::initializer_list<Enum> values)
{
    auto list = base::makeSmartPointer<Array>();
    for (const Enum value : values)
        list->addWString(Enumeration::toDisplayWString(value), Enumeration::toInternalWString(value), Iid::silent());
    return list;
}

template <class Enumeration>
SmartPointer<Array> allValuesList()
{
    using Enum = typename Enumeration::Enum;
    auto list = base::makeSmartPointer<Array>();
    // getValues() yields plain integers, hence the cast back to the enumeration before its texts
    // are looked up. No second table of values has to be kept in step here.
    for (const std::int32_t number : EnumTypeInfo<Enum>::getValues()) {
        const auto value = static_cast<Enum>(number);
        list->addWString(Enumeration::toDisplayWString(value), Enumeration::toInternalWString(value), Iid::silent());
    }
    return list;
}

} // namespace

SmartPointer<Array> directionValueList() { return allValuesList<StepGaugeMeasurementDirection>(); }

SmartPointer<Array> categoryValueList() { return allValuesList<StepGaugeMeasurementCategory>(); }

SmartPointer<Array> verificationStepsValueList()
{
    auto steps = base::makeSmartPointer<Array>();
    // The upper bound is included, which gives five entries. The number itself is the element
    // value and only its text is marked for display.
    for (std::uint32_t step = 0; step <= 4; ++step)
        steps->addUInt(markDeveloperText(StringConverter::uintToWString(step)), step, Iid::silent());
    return steps;
}

SmartPointer<Array> deviceValueList()
{
    // The two devices are named one by one because the choice is a selection, not the whole
    // enumeration.
    return textValueList<MeasurementDeviceType>({MeasurementDeviceType::Video, MeasurementDeviceType::Touch});
}

void StepGaugeBrandCtm::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    // The template argument must be this very class; a class derived from it needs an override
    // that names itself.
    cloneUnderSharedLock<StepGaugeBrandCtm>(copy, context);
}

} // namespace kvr::dev::calib
