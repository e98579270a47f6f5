/*
 * Stores how many points are probed on six kinds of geometric element, offers these counts as
 * parameters and turns them into short summaries. A kind keeps its counts as keyed unsigned
 * integers in its own record, where setDefaults puts them and the getters, parameters and
 * summaries read them back. The distribution type steers both outputs: it decides whether the
 * counts are open and which form a summary takes. The pattern nests one record of each kind under
 * its own key and lets these records describe themselves when parameters are created.
 */
#include "kvr/mch/cmm/PointDistributions.h"

#include "kvr/base/data/StoredClass.h"
#include "kvr/base/custom/Customizable.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/numberparam/UIntParameter.h"
#include "kvr/base/param/Parameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/mch/cmm/CmmTexts.h"
#include "kvr/mch/cmm/Messages.h"

namespace kvr::mch::cmm {

using namespace kvr::base;

namespace {

// A stored count, read under the record's shared lock.
std::uint32_t lockedCount(const Customizable& record, const char16_t* key)
{
    // The guard lives until the count has been read, so a writer with the exclusive lock cannot
    // change it midway. It covers one count: a summary that multiplies two counts takes the lock
    // twice, one after the other.
    ReadWriteMutex::SharedGuard guard(record.getReadWriteMutex());
    return record.getUInt(std::u16string_view(key));
}

// A count parameter. Counts are open only while the points are given by their number:
// the spacing type closes them, so that one way of giving the points is open at a time.
// The parameter's default of 1 lies below most minimums; the stored defaults are those
// of setDefaults.
void addCountParameter(const Distribution& distribution, const char16_t* key, const char16_t* name,
                       const char16_t* description, std::uint32_t minimum, const ParameterCreationOptions& options,
                       ParameterSet& parameterSet, const Iid& originator)
{
    // The type masks both options. With the spacing type the parameter is still added, but it is
    // neither editable nor visible even if the options allow both, so the set holds the same keys
    // for either type.
    const bool byNumber = distribution.getType() == Distribution::numberOfPointsType;
    // The minimum comes from the caller and varies by kind: 2 for a line, 3 for a circle. The
    // default of 1 equals the minimum just for the circles of a sphere.
    parameterSet.addParameter(makeSmartPointer<UIntParameter>(key, name, options.isEditable() && byNumber,
                                                              options.isVisible() && byNumber, description, u"", u"",
                                                              SmartPointer<Unit>(), 0, 1u, minimum, 1000u,
                                                              SmartPointer<Array>()),
                              originator);
}

// The line and circle summaries: the count as "%1 Point" or "%1 Points" over "Number",
// or the spacing form of the base.
SmartPointer<SummaryFormat> numberSummary(const Distribution& distribution, const SmartPointer<SummaryFormat>& one,
                                          const SmartPointer<SummaryFormat>& many, std::uint32_t number)
{
    // The number passed in merely selects a format for the first type; the figure that is shown
    // comes from the stored count bound to the format. A number of 3 selects the plural, while 1
    // and also 0 select the singular.
    switch (distribution.getType()) {
    case Distribution::numberOfPointsType:
        return number >= 2 ? many : one;
    case Distribution::spacingType:
        return distribution.getPointsSummary(number);
    // A type other than these two yields a null format, so callers must be ready for a missing
    // summary.
    default:
        return {};
    }
}

// Binds "%1" to a key and not to a value, which is why one format object can serve many records.
// The circle's formats are built with the line's key too, so both kinds must keep storing their
// count under the same text.
SmartPointer<SummaryFormat> numberFormat(const char16_t* text)
{
    auto format = makeSmartPointer<SummaryFormat>(text);
    format->addParameter(LineDistributionTexts::numberKey, 0);
    return format;
}

} // namespace

// --- line --------------------------------------------------------------------------------

void LineDistribution::setDefaults()
{
    // With a count of 3 and the type by number, a fresh line is summed up by the plural format as
    // "3 Points".
    addUInt(LineDistributionTexts::numberKey, 3, Iid::silent());
    // The spacing is stored although the type is by number, so a value is already there when the
    // type is switched.
    addDistributionMembers(0.0, numberOfPointsType, 1.0);
}

std::uint32_t LineDistribution::getNumber() const { return lockedCount(*this, LineDistributionTexts::numberKey); }

void LineDistribution::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                          const Iid& originator)
{
    using Texts = LineDistributionTexts;
    // The base adds its own parameters first, so the count follows them in the set.
    Distribution::createParameterSet(options, parameterSet, originator);
    // Two points are the fewest that determine a line.
    addCountParameter(*this, Texts::numberKey, Texts::names[0], Texts::descriptions[0], 2, options, parameterSet,
                      originator);
}

SmartPointer<SummaryFormat> LineDistribution::getSummary() const
{
    // Built on the first call and then shared by all lines. The language makes the initialization
    // of local statics thread-safe, and the formats carry no count of a particular record.
    static const SmartPointer<SummaryFormat> one = numberFormat(u"%1 Point");
    static const SmartPointer<SummaryFormat> many = numberFormat(u"%1 Points");
    return numberSummary(*this, one, many, getNumber());
}

// --- circle ------------------------------------------------------------------------------

void CircleDistribution::setDefaults()
{
    // One more than the three points that determine a circle, which are also the minimum of the
    // parameter below.
    addUInt(CircleDistributionTexts::numberKey, 4, Iid::silent());
    addDistributionMembers(0.0, numberOfPointsType, 1.0);
}

std::uint32_t CircleDistribution::getNumber() const { return lockedCount(*this, CircleDistributionTexts::numberKey); }

void CircleDistribution::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                            const Iid& originator)
{
    using Texts = CircleDistributionTexts;
    Distribution::createParameterSet(options, parameterSet, originator);
    addCountParameter(*this, Texts::numberKey, Texts::names[0], Texts::descriptions[0], 3, options, parameterSet,
                      originator);
}

SmartPointer<SummaryFormat> CircleDistribution::getSummary() const
{
    // The circle's own pair, although the texts are the line's.
    static const SmartPointer<SummaryFormat> one = numberFormat(u"%1 Point");
    static const SmartPointer<SummaryFormat> many = numberFormat(u"%1 Points");
    return numberSummary(*this, one, many, getNumber());
}

// --- plane -------------------------------------------------------------------------------

void PlaneDistribution::setDefaults()
{
    // Two rows of two columns give four points, one more than the three that determine a plane.
    const Iid silent = Iid::silent();
    addUInt(PlaneDistributionTexts::rowsKey, 2, silent);
    addUInt(PlaneDistributionTexts::columnsKey, 2, silent);
    addDistributionMembers(0.0, numberOfPointsType, 1.0);
}

std::uint32_t PlaneDistribution::getRows() const { return lockedCount(*this, PlaneDistributionTexts::rowsKey); }
std::uint32_t PlaneDistribution::getColumns() const { return lockedCount(*this, PlaneDistributionTexts::columnsKey); }

void PlaneDistribution::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                           const Iid& originator)
{
    using Texts = PlaneDistributionTexts;
    Distribution::createParameterSet(options, parameterSet, originator);
    // Keys, names and descriptions are parallel tables walked by one index, so a new entry needs
    // the same position in all three. The minimum of 2 applies to both counts, which makes 2 by 2
    // the smallest grid.
    for (std::size_t i = 0; i < Texts::keys.size(); ++i)
        addCountParameter(*this, Texts::keys[i], Texts::names[i], Texts::descriptions[i], 2, options, parameterSet,
                          originator);
}

SmartPointer<SummaryFormat> PlaneDistribution::getSummary() const
{
    // The base receives the total and not the two factors. At the parameter's upper limit this is
    // 1000 * 1000 = 1,000,000, well within 32 bits.
    return getPointsSummary(getRows() * getColumns());
}

// --- the kinds on circles ------------------------------------------------------------------

namespace {

// Texts supplies the wording of the kind and the keys. The getters read through
// CircularDistributionKeys instead, so the keys in Texts must be the same ones, or the parameters
// would describe other entries than those the summary counts.
template <class Texts>
void addCircularParameters(const Distribution& distribution, std::uint32_t minimumCircles,
                           const ParameterCreationOptions& options, ParameterSet& parameterSet, const Iid& originator)
{
    addCountParameter(distribution, Texts::circlesKey, Texts::names[0], Texts::descriptions[0], minimumCircles,
                      options, parameterSet, originator);
    // Three points determine a circle, so this minimum holds for every kind here, unlike the
    // number of circles.
    addCountParameter(distribution, Texts::numberKey, Texts::names[1], Texts::descriptions[1], 3, options,
                      parameterSet, originator);
}

// Writes under the same keys that getCircles and getNumber read, so the three kinds differ just in
// their numbers.
void addCircularCounts(Distribution& distribution, std::uint32_t circles, std::uint32_t number)
{
    const Iid silent = Iid::silent();
    distribution.addUInt(CircularDistributionKeys::circlesKey, circles, silent);
    distribution.addUInt(CircularDistributionKeys::numberKey, number, silent);
}

} // namespace

template <class Kind, Uid kindUid>
std::uint32_t CircularDistributionKind<Kind, kindUid>::getCircles() const
{
    return lockedCount(*this, CircularDistributionKeys::circlesKey);
}

template <class Kind, Uid kindUid>
std::uint32_t CircularDistributionKind<Kind, kindUid>::getNumber() const
{
    return lockedCount(*this, CircularDistributionKeys::numberKey);
}

// These instantiations provide the code that the header's extern templates promise to other
// sources. They must stay below the member definitions, because an explicit instantiation emits
// only members already defined at that point. A further kind on circles needs a line here and one
// in the header.
template class CircularDistributionKind<CylinderDistribution, CylinderDistribution::uid>;
template class CircularDistributionKind<ConeDistribution, ConeDistribution::uid>;
template class CircularDistributionKind<SphereDistribution, SphereDistribution::uid>;

void CylinderDistribution::setDefaults()
{
    // Two circles of three points, six in all; both counts are also the minimums of the
    // parameters.
    addCircularCounts(*this, 2, 3);
    addDistributionMembers(0.0, numberOfPointsType, 2.0);
}


void CylinderDistribution::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                              const Iid& originator)
{
    Distribution::createParameterSet(options, parameterSet, originator);
    addCircularParameters<CylinderDistributionTexts>(*this, 2, options, parameterSet, originator);
}

SmartPointer<SummaryFormat> CylinderDistribution::getSummary() const
{
    return getPointsSummary(getNumber() * getCircles());
}

void ConeDistribution::setDefaults()
{
    // The same start as the cylinder: two circles of three points, six in all.
    addCircularCounts(*this, 2, 3);
    addDistributionMembers(0.0, numberOfPointsType, 2.0);
}


void ConeDistribution::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                          const Iid& originator)
{
    Distribution::createParameterSet(options, parameterSet, originator);
    // At least two circles are asked for, since a single circle cannot show how the radius changes
    // along the axis.
    addCircularParameters<ConeDistributionTexts>(*this, 2, options, parameterSet, originator);
}

SmartPointer<SummaryFormat> ConeDistribution::getSummary() const
{
    return getPointsSummary(getNumber() * getCircles());
}

void SphereDistribution::setDefaults()
{
    // One circle of four points; with the pole the summary counts five.
    addCircularCounts(*this, 1, 4);
    addDistributionMembers(0.0, numberOfPointsType, 2.0);
}


void SphereDistribution::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                            const Iid& originator)
{
    Distribution::createParameterSet(options, parameterSet, originator);
    // One circle is enough here because the pole lies outside its plane: three points and the pole
    // make the four that determine a sphere.
    addCircularParameters<SphereDistributionTexts>(*this, 1, options, parameterSet, originator);
}

SmartPointer<SummaryFormat> SphereDistribution::getSummary() const
{
    // The pole is added after the multiplication, so it counts once however many circles there
    // are: 2 circles of 4 points give 9.
    return getPointsSummary(getNumber() * getCircles() + 1);
}

// --- the pattern ----------------------------------------------------------------------------

namespace {

using PatternTexts = PatternOfDistributionTexts;

// The defaults are set before the record is nested, so the pattern does not hold a distribution
// without its counts.
template <class Kind>
void addDefaultDistribution(PatternOfDistribution& pattern, const char16_t* key)
{
    auto distribution = makeSmartPointer<Kind>();
    distribution->setDefaults();
    pattern.addArray(key, distribution, Iid::silent());
}

// The key finds the record and Kind states the class it must have. The two have to be paired as in
// setDefaults, or the downcast fails.
template <class Kind>
SmartPointer<Kind> nestedDistribution(const PatternOfDistribution& pattern, const char16_t* key)
{
    return storedAs<Kind>(pattern.getArray(std::u16string_view(key)),
                          KVR_SITE(cat::FNC_getArray, cat::CLS_PatternOfDistribution));
}

} // namespace

void PatternOfDistribution::setDefaults()
{
    addDefaultDistribution<LineDistribution>(*this, PatternTexts::lineKey);
    addDefaultDistribution<CircleDistribution>(*this, PatternTexts::circleKey);
    addDefaultDistribution<PlaneDistribution>(*this, PatternTexts::planeKey);
    addDefaultDistribution<CylinderDistribution>(*this, PatternTexts::cylinderKey);
    addDefaultDistribution<ConeDistribution>(*this, PatternTexts::coneKey);
    addDefaultDistribution<SphereDistribution>(*this, PatternTexts::sphereKey);
    // Marks the pattern once, after all six silent additions.
    setModified();
}

SmartPointer<const LineDistribution> PatternOfDistribution::getLineDistribution() const
{
    return nestedDistribution<LineDistribution>(*this, PatternTexts::lineKey);
}

SmartPointer<const CircleDistribution> PatternOfDistribution::getCircleDistribution() const
{
    return nestedDistribution<CircleDistribution>(*this, PatternTexts::circleKey);
}

SmartPointer<const PlaneDistribution> PatternOfDistribution::getPlaneDistribution() const
{
    return nestedDistribution<PlaneDistribution>(*this, PatternTexts::planeKey);
}

SmartPointer<const CylinderDistribution> PatternOfDistribution::getCylinderDistribution() const
{
    return nestedDistribution<CylinderDistribution>(*this, PatternTexts::cylinderKey);
}

SmartPointer<const ConeDistribution> PatternOfDistribution::getConeDistribution() const
{
    return nestedDistribution<ConeDistribution>(*this, PatternTexts::coneKey);
}

SmartPointer<const SphereDistribution> PatternOfDistribution::getSphereDistribution() const
{
    return nestedDistribution<SphereDistribution>(*this, PatternTexts::sphereKey);
}

void PatternOfDistribution::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                               const Iid& originator)
{
    // Each nested distribution describes itself; its parameters follow its own "Type".
    const SmartPointer<Distribution> distributions[] = {
        nestedDistribution<LineDistribution>(*this, PatternTexts::lineKey),
        nestedDistribution<CircleDistribution>(*this, PatternTexts::circleKey),
        nestedDistribution<PlaneDistribution>(*this, PatternTexts::planeKey),
        nestedDistribution<CylinderDistribution>(*this, PatternTexts::cylinderKey),
        nestedDistribution<ConeDistribution>(*this, PatternTexts::coneKey),
        nestedDistribution<SphereDistribution>(*this, PatternTexts::sphereKey),
    };
    // The index ties the array above to the tables of keys, names and descriptions, so their order
    // and length must agree. All six records are fetched before the first parameter is added; a
    // missing or wrong one therefore raises its error while the set is still untouched.
    for (std::size_t i = 0; i < PatternTexts::keys.size(); ++i) {
        SmartPointer<Parameter> parameter;
        addCustomizableParameter(parameter, *distributions[i].getValidBody(), PatternTexts::keys[i],
                                 PatternTexts::names[i], options, PatternTexts::descriptions[i], parameterSet,
                                 originator);
    }
}

// The pattern derives from Structured and not from DistributionKind, so it has to supply this
// override itself.
void PatternOfDistribution::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<PatternOfDistribution>(copy, context);
}

} // namespace kvr::mch::cmm
