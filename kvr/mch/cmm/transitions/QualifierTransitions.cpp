// Position-offset qualifiers and their qualification spheres.

#include "kvr/mch/cmm/transitions/ArrayTransitions.h"
#include "kvr/mch/cmm/transitions/ArrayTransitions_p.h"

#include "kvr/EnumTypeInfo.h"
#include "kvr/mch/cmm/PoqEnumerations.h"
#include "kvr/base/unit/UnitManager.h"

#include <cmath>
#include <optional>

namespace kvr::mch::cmm {

using namespace kvr::base;
using namespace kvr::mch::cmm::transitions;

namespace {

// The keys live as long as the process, as the conversions may run at any time.
const std::u16string& customProductKey()
{
    static const std::u16string key = u"customProduct";
    return key;
}

const std::u16string& mountingKey()
{
    static const std::u16string key = u"mounting";
    return key;
}

// The qualifier's custom product, or empty when it has none.
SmartPointer<Array> customProductOf(VersionTransitionContext& context)
{
    if (!context.getArray()->contains(customProductKey()))
        return {};
    return arrayAt(context, customProductKey());
}

const std::u16string& productKey()
{
    static const std::u16string key = u"product";
    return key;
}

// Within this range a stored number equals the enumeration's value, which is what allows
// productText to cast it.
constexpr std::int32_t firstNumberedProduct = 1;
constexpr std::int32_t lastNumberedProduct = 11;

// The internal text of a product number stored before the products were stored by name.
std::u16string productText(std::int32_t number)
{
    // Two numbers far outside the range have texts of their own. Any other number outside 1 to 11,
    // such as 0, 12 or a negative one, becomes "Custom" and raises no error.
    switch (number) {
    case 9998:
        return u"NotUsed";
    case 9999:
        return u"MachineDefault";
    default:
        if (number >= firstNumberedProduct && number <= lastNumberedProduct)
            return PoqProduct::toInternalWString(static_cast<PoqProduct::Enum>(number));
        return u"Custom";
    }
}

// The mounting numbers of older data do not follow the enumeration's values.
std::u16string mountingText(std::int32_t number)
{
    // Only 1 to 3 are told apart; 0 and every unknown number become "LeftFront".
    switch (number) {
    case 1:
        return u"LeftBack";
    case 2:
        return u"RightFront";
    case 3:
        return u"RightBack";
    default:
        return u"LeftFront";
    }
}

const Unit& defaultLengthUnit() { return *UnitManager::getDefaultUnit(QuantityLength); }

} // namespace

// Stores the diameters anew with millimetres as their unit, the sphere's number passing through
// unconverted, and completes the custom data if there is any. All values are read before the first
// removal, so a read that fails leaves the sphere as it was.
void v1_3_6_17_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> sphere = context.getArray();
    SmartPointer<Array> custom;
    if (sphere->contains(u"CustomData")) {
        custom = arrayAt(context, u"CustomData");
        // The index is not used: the lookup makes sure that the entry renamed in the last step is
        // there before anything changes.
        custom->getIndex(u"RelativeOffset");
    }
    const double diameter = sphere->getDouble(u"SphereDiameter");
    // The sign is dropped, so a stored -6.0 becomes 6.0. Without custom data the value is never
    // used.
    const double stem = custom ? std::fabs(custom->getDouble(u"StemDiameter")) : 0.0;

    sphere->remove(u"SphereDiameter", silent());
    sphere->addDouble(u"SphereDiameter", diameter, millimetres(), silent());
    if (!custom)
        return;
    custom->remove(u"StemDiameter", silent());
    custom->addDouble(u"StemCylinderDiameter", stem, millimetres(), silent());
    // The older data has no frustum values to take over, so each custom stem gets these fixed
    // ones.
    custom->addDouble(u"StemFrustumLength", 35.0, millimetres(), silent());
    custom->addDouble(u"StemFrustumTopDiameter", 8.0, millimetres(), silent());
    custom->setId(u"RelativeOffset", u"Offset", silent());
}

void v1_6_2_39_1_Transition(VersionTransitionContext& context)
{
    if (const SmartPointer<Array> custom = customProductOf(context))
        custom->addDouble(u"fovOffsetZ", 0.0, defaultLengthUnit(), silent());
}

// Both numbers are translated before either is replaced under its own key. Product 9999 with
// mounting 2 becomes "MachineDefault" and "RightFront". The later conversions below compare these
// texts and so depend on this step.
void v1_6_2_65_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> qualifier = context.getArray();
    const std::u16string product = productText(qualifier->getInt(productKey()));
    const std::u16string mounting = mountingText(qualifier->getInt(mountingKey()));
    qualifier->setWString(productKey(), product, silent());
    qualifier->setWString(mountingKey(), mounting, silent());
}

void v1_6_2_73_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> qualifier = context.getArray();
    const std::u16string product = qualifier->getWString(productKey());
    bool raised = false;
    // Searches for the enumeration value by its text, as the product is no longer stored as a
    // number. A text that matches none in this range leaves the flag false and gives a height of
    // 0.0.
    for (std::int32_t number = PoqProduct::Product1; number <= PoqProduct::Pair13; ++number) {
        const auto value = static_cast<PoqProduct::Enum>(number);
        if (product == PoqProduct::toInternalWString(value))
            raised = PoqProduct::needsExtraClearance(value);
    }
    qualifier->addDouble(u"extraClearanceHeight", raised ? 80.0 : 0.0, defaultLengthUnit(), silent());
}

// Of the two entries added here, "fovqmSlideSidePolicy" is dropped again by
// v1_6_2_83_1_Transition, which requires it to be present; "fovqmIsSeparate" stays.
void v1_6_2_81_1_Transition(VersionTransitionContext& context)
{
    if (const SmartPointer<Array> custom = customProductOf(context)) {
        custom->addBool(u"fovqmIsSeparate", false, silent());
        custom->addWString(u"fovqmSlideSidePolicy", u"UpRightUpRight", silent());
    }
}

void v1_6_2_83_1_Transition(VersionTransitionContext& context)
{
    static const char16_t* const dropped[] = {u"qcAvailable", u"trpAvailable", u"vrcAvailable", u"fovqmAvailable",
                                              u"fovqmSlideSidePolicy"};
    const SmartPointer<Array> qualifier = context.getArray();
    const std::u16string mounting = qualifier->getWString(mountingKey());
    // Each entry to be dropped is looked up before the placement is added, so a custom product
    // that lacks one fails with the qualifier unchanged.
    const SmartPointer<Array> custom = customProductOf(context);
    if (custom)
        for (const char16_t* id : dropped)
            custom->getIndex(id);

    // Added with or without a custom product, as it follows from the mounting alone: "RightFront"
    // and "LeftBack" give "Right", while "LeftFront", "RightBack" and any other text give "Up".
    qualifier->addWString(u"fovqPlacement", mounting == u"RightFront" || mounting == u"LeftBack" ? u"Right" : u"Up",
                          silent());
    // The paths start at the qualifier, hence the custom product's key in front of each name.
    if (custom)
        for (const char16_t* id : dropped)
            removeMember(context, customProductKey() + u"." + id);
}

} // namespace kvr::mch::cmm
