/*
 * Copies a cron expression under its shared lock and describes its seven fields, seconds to year,
 * in a summary format.
 */
#include "kvr/base/CronExpression.h"

#include "kvr/Translation.h"
#include "kvr/base/SummaryFormat.h"


namespace kvr::base {

void CronExpression::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    copy = SmartPointer<Array>(new CronExpression(*this, context));
}


const std::array<const char16_t*, 7>& CronExpression::getFieldKeys()
{
    // The order matters to getSummary, where the first key belongs to %1 and the seventh to %7.
    static const std::array<const char16_t*, 7> keys{u"seconds", u"minutes",   u"hours", u"dayOfMonth",
                                                     u"month",   u"dayOfWeek", u"year"};
    return keys;
}

SmartPointer<SummaryFormat> CronExpression::getSummary() const
{
    // Built once, on the first call, and shared by all expressions, so changing the returned
    // format would change it for each of them.
    static const SmartPointer<SummaryFormat> format = [] {
        auto made = makeSmartPointer<SummaryFormat>(markDeveloperText(u"%1 %2 %3 %4 %5 %6 %7"));
        for (const char16_t* key : getFieldKeys())
            made->addParameter(key, 0);
        return made;
    }();
    return format;
}

} // namespace kvr::base
