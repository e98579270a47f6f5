/*
 * Treats a schedule as seven text elements and builds both its summary and its parameters by
 * walking one shared key list. That list fixes the order everywhere: the position in the summary,
 * the position in the parameter set and the index into the name and description tables.
 */
#include "kvr/base/settings/CronExpression.h"

#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/textparam/WStringParameter.h"

#include "kvr/Translation.h"
#include "kvr/base/custom/SummaryFormat.h"


namespace kvr::base {

void CronExpression::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<CronExpression>(copy, context);
}


const std::array<const char16_t*, 7>& CronExpression::getFieldKeys()
{
    // Built on the first call and kept from then on, so the returned reference stays usable.
    static const std::array<const char16_t*, 7> keys{u"seconds", u"minutes",   u"hours", u"dayOfMonth",
                                                     u"month",   u"dayOfWeek", u"year"};
    return keys;
}

SmartPointer<SummaryFormat> CronExpression::getSummary() const
{
    // A format of the caller's own: callers may add to it.
    auto format = makeSmartPointer<SummaryFormat>(markDeveloperText(u"%1 %2 %3 %4 %5 %6 %7"));
    // The first key fills %1 and the last %7, so the fields 0, 30, 6, 15, 3, 5 and 2030 read as "0
    // 30 6 15 3 5 2030".
    for (const char16_t* key : getFieldKeys())
        format->addParameter(key, 0);
    return format;
}

void CronExpression::createParameterSet(const ParameterCreationOptions& options, ParameterSet& parameterSet,
                                        const Iid& originator)
{
    // Matched to the keys by index: entry 3 is dayOfMonth, shown as Day, and entry 5 is dayOfWeek,
    // shown as Weekday.
    static constexpr std::array<const char16_t*, 7> names{u"Seconds", u"Minutes", u"Hours", u"Day",
                                                          u"Month",   u"Weekday", u"Year"};
    // The ranges are only text for the user; no limits are passed to the parameters.
    static constexpr std::array<const char16_t*, 7> descriptions{
        u"The seconds part (0..59).", u"The minutes part (0..59).", u"The hours part (0..23).",
        u"The day part (1..31).",     u"The month part (1..12).",   u"The weekday part (0..6, 0 = Sunday).",
        u"The year part (1970..2037)."};
    const auto& keys = getFieldKeys();
    for (std::size_t field = 0; field < keys.size(); ++field) {
        parameterSet.addParameter(makeSmartPointer<WStringParameter>(keys[field], names[field], options.isEditable(),
                                                                     options.isVisible(), descriptions[field], u"",
                                                                     u"", u""),
                                  originator);
    }
}

} // namespace kvr::base
