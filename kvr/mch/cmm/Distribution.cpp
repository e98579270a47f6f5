/*
 * Stores the three members that point distributions share under text keys and presents them as
 * parameters. addDistributionMembers has to run first, because getType reads the stored type, and
 * both getPointsSummary and createParameterSet depend on getType. The type steers the rest: it
 * selects the summary and decides whether the spacing parameter is open. When a reported set
 * alters it, afterSet sends an additional change. The value list and the spacing summary format
 * are built once and shared by the distributions.
 */
#include "kvr/mch/cmm/Distribution.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/numberparam/UIntParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/mch/cmm/CmmTexts.h"

namespace kvr::mch::cmm {

using namespace kvr::base;

namespace {

// These two limits both clamp the spacing in addDistributionMembers and bound its parameter, so a
// spacing stored there lies within the range the parameter offers.
constexpr double smallestSpacing = 0.1;
constexpr double largestSpacing = 1000.0;
constexpr double largestMargin = 1000.0;

// The format refers to the spacing by its key and holds no number of its own, which is why one
// object can serve every distribution.
const SmartPointer<SummaryFormat>& spacingSummaryFormat()
{
    static const SmartPointer<SummaryFormat> format = [] {
        auto made = makeSmartPointer<SummaryFormat>(u"%1");
        made->addParameter(DistributionTexts::spacingKey, 0);
        return made;
    }();
    return format;
}

} // namespace

const SmartPointer<Array>& Distribution::getTypeValueList()
{
    // A local static is initialised once, on the first call, even when several threads arrive
    // together. Callers share the one array, so treat it as read-only.
    static const SmartPointer<Array> list = [] {
        auto made = makeSmartPointer<Array>();
        made->addUInt(DistributionTexts::numberOfPointsChoice, numberOfPointsType, Iid::silent());
        made->addUInt(DistributionTexts::spacingChoice, spacingType, Iid::silent());
        return made;
    }();
    return list;
}

void Distribution::addDistributionMembers(double noTouchMargin, std::uint32_t type, double spacing)
{
    const Iid silent = Iid::silent();
    setPositiveLength(DistributionTexts::noTouchMarginKey, noTouchMargin, silent);
    addUInt(DistributionTexts::typeKey, type, silent);
    // A spacing of 0.05 is stored as 0.1 and one of 2500 as 1000. The clamp runs whatever the type
    // is, so a distribution given by number already holds a usable spacing if its type is switched
    // later.
    if (spacing < smallestSpacing)
        spacing = smallestSpacing;
    else if (spacing > largestSpacing)
        spacing = largestSpacing;
    setPositiveLength(DistributionTexts::spacingKey, spacing, silent);
    setModified(true);
}

std::uint32_t Distribution::getType() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return getUInt(std::u16string_view(DistributionTexts::typeKey));
}

SmartPointer<SummaryFormat> Distribution::getPointsSummary(std::uint32_t count) const
{
    const SmartPointer<SummaryFormat>& spacingFormat = spacingSummaryFormat();
    // getType takes and releases the lock itself, so the switch works on a snapshot of the type.
    // For the spacing type the count plays no part.
    switch (getType()) {
    case spacingType:
        return spacingFormat;
    case numberOfPointsType:
        // A count of 0 is no point at all, not one.
        if (count == 1)
            return makeSmartPointer<SummaryFormat>(tr(u"1 Point"));
        // A count of 12 is turned into the text "12" and put in place of %1, giving "12 Points"; 0
        // gives "0 Points".
        return makeSmartPointer<SummaryFormat>(
            markDeveloperText(StringConverter::formatString(tr(u"%1 Points"), StringConverter::uintToWString(count))));
    // The pointer is empty here, so a caller must test the result before using it.
    default:
        return SmartPointer<SummaryFormat>();
    }
}

void Distribution::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                      const Iid& originator)
{
    const SmartPointer<Unit> unit = options.getUnit(QuantityPositiveLength, true);
    // Read once, so that the editable and visible flags of the spacing parameter below agree even
    // if another thread changes the type meanwhile.
    const bool spacing = getType() == spacingType;
    parameterSet.addParameter(
        makeSmartPointer<DoubleParameter>(DistributionTexts::noTouchMarginKey, DistributionTexts::names[0],
                                          options.isEditable(), options.isVisible(),
                                          markDeveloperText(DistributionTexts::descriptions[0]), u"", u"", unit, 0.0,
                                          0.0, largestMargin, SmartPointer<Array>(), u'.'),
        originator);
    // The three numbers after the unit and the 0 are default, minimum and maximum: 0, 0 and 1. A
    // further type would need a higher maximum here as well as an entry in getTypeValueList.
    parameterSet.addParameter(makeSmartPointer<UIntParameter>(DistributionTexts::typeKey, DistributionTexts::names[1],
                                                              options.isEditable(), options.isVisible(),
                                                              DistributionTexts::descriptions[1], u"", u"",
                                                              SmartPointer<Unit>(), 0, numberOfPointsType,
                                                              numberOfPointsType, spacingType, getTypeValueList()),
                              originator);
    // The parameter is added for either type and merely closed and hidden when points are given by
    // number, so the set keeps the same three entries.
    parameterSet.addParameter(
        makeSmartPointer<DoubleParameter>(DistributionTexts::spacingKey, DistributionTexts::names[2],
                                          options.isEditable() && spacing, options.isVisible() && spacing,
                                          DistributionTexts::descriptions[2], u"", u"", unit, 1.0, smallestSpacing,
                                          largestSpacing, SmartPointer<Array>(), u'.'),
        originator);
}

void Distribution::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<Distribution>(copy, context);
}

void Distribution::afterSet(std::uint32_t index, const Iid& originator)
{
    // hasId is tested before getId, so the id is read only for an entry that has one.
    const bool typeChanged = isReporting() && hasId(index) && getId(index) == DistributionTexts::typeKey;
    Structured::afterSet(index, originator);
    // Sent after the base class has finished its own handling of the set.
    if (typeChanged)
        sendChange(getIid(), 2);
}

} // namespace kvr::mch::cmm
