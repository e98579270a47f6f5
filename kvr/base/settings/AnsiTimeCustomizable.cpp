/*
 * Keeps one time as an unsigned 32-bit element plus its used flag, and reads both back as one
 * answer. setTime fills a fresh object, getTime and isTimeSet look at element and flag under the
 * shared lock, and clearTime drops only the flag. The summary goes through getTime, so an unset
 * time and an invalid one look alike.
 */
#include "kvr/base/settings/AnsiTimeCustomizable.h"

#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/numberparam/UIntParameter.h"

#include "kvr/Translation.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/data/ValueConverter.h"

namespace kvr::base {

SmartPointer<AnsiTimeCustomizable> AnsiTimeCustomizable::create(const AnsiTime& time)
{
    auto object = makeSmartPointer<AnsiTimeCustomizable>();
    object->setTime(time);
    return object;
}

void AnsiTimeCustomizable::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<AnsiTimeCustomizable>(copy, context);
}

void AnsiTimeCustomizable::setTime(const AnsiTime& time)
{
    if (time.isValid()) {
        // The conversion runs before addUInt is entered, so a time out of range throws while no
        // element has been added. 4294967295 is the last value that fits.
        addUInt(timeKey, ValueConverter::int64ToUInt32(time.getTime(), false), Iid::silent());
        setUsed(timeKey, true, Iid::silent());
    } else {
        addUInt(timeKey, 0, Iid::silent());
        setUsed(timeKey, false, Iid::silent());
    }
    setModified(true);
}

bool AnsiTimeCustomizable::isTimeSet() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return Array::contains(timeKey) && isUsed(timeKey);
}

AnsiTime AnsiTimeCustomizable::getTime() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    if (!Array::contains(timeKey) || !isUsed(timeKey))
        return AnsiTime(-1);
    return AnsiTime(static_cast<std::int64_t>(getUInt(std::u16string_view(timeKey))));
}

void AnsiTimeCustomizable::clearTime(const Iid& originator)
{
    // isTimeSet takes and releases its own shared lock, so this call holds none when it takes the
    // exclusive one below. An unset time ends here without a report.
    if (!isTimeSet())
        return;
    {
        ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        setUsed(timeKey, false, Iid::null());
    }
    // Sent after the exclusive guard has ended, so that a receiver can call getTime, which needs
    // the shared lock.
    sendChange(originator, 0);
}

SmartPointer<Customizable> AnsiTimeCustomizable::createCopy() const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return smartPointerDowncast<AnsiTimeCustomizable>(cloneWithReferences(true, false));
}

SmartPointer<SummaryFormat> AnsiTimeCustomizable::getSummary() const
{
    const AnsiTime time = getTime();
    const std::u16string text = time.isValid() ? time.toIsoWString() : markDeveloperText(u"-");
    return makeSmartPointer<SummaryFormat>(text);
}

void AnsiTimeCustomizable::createParameterSet(const ParameterCreationOptions&, ParameterSet& parameterSet,
                                              const Iid& originator)
{
    // The time is never edited nor shown as a parameter, whatever the options say.
    parameterSet.addParameter(makeSmartPointer<UIntParameter>(timeKey, timeKey, false, false, u"", u"", u"",
                                                              SmartPointer<Unit>(), 0, 0u, 0u, 4294967295u,
                                                              SmartPointer<Array>()),
                              originator);
}

} // namespace kvr::base
