/*
 * Decides by a fixed chain of version tests whether read data is converted, kept or refused, and
 * tells listeners about it. Refusals and NoConversion are announced at once, while Convert is
 * returned without an event, since the question to the listeners is left to confirmConversion once
 * the conversion is performed.
 */
#include "kvr/base/version/ConversionHandler.h"

#include "kvr/base/version/DataVersion.h"
#include "kvr/base/version/VersionTransitionRegistry.h"

namespace kvr::base {

ConversionEvent::ConversionEvent(const Vrm& dataVersion, const Vrm& savedCurrentDataVersion, std::int32_t action,
                                 std::int32_t reason, std::int32_t isDecision, std::u16string filePath)
    : dataVersion(dataVersion), savedCurrentDataVersion(savedCurrentDataVersion), action(action), reason(reason),
      isDecision(isDecision), filePath(std::move(filePath))
{
}

ConversionHandler::ConversionHandler() = default;

ConversionHandler::ConversionHandler(bool allowNewerData, bool allowOldData)
    : allowNewerData_(allowNewerData), allowOldData_(allowOldData)
{
}

ConversionHandler::~ConversionHandler() = default;

ConversionHandler::Decision ConversionHandler::checkConversion(const Vrm& d, const Vrm& s)
{
    const VersionTransitionRegistry& registry = registry_ ? *registry_ : VersionTransitionRegistry::global();
    // Build 0 is exempt from the minimum, whatever the rest of the version.
    if (s.getBuild() != 0 && s < minimumBuildVersion_)
        return sendConversionEvent(d, s, {Incompatible, ReasonOldBuild});
    if (firstCheckedDataVersion < d && !registry.isKnownDataVersion(d) && !allowNewerData_)
        return sendConversionEvent(d, s, {Incompatible, ReasonNewerData});
    // A pre-release build of the oldest readable version still wrote readable data.
    const Vrm finished(s.getVersion(), s.getRelease(), s.getModification(), 0);
    if (finished < firstDataVersion && !allowOldData_)
        return sendConversionEvent(d, s, {Incompatible, ReasonOldData});
    if (currentDataVersion < d)
        return {Convert, ReasonNone};
    // Keeping the data as it is needs both a writer at least as new as this program and the same
    // branch; otherwise the data is converted.
    if (!(s < currentDataVersion) && isSameBranch(s, currentDataVersion))
        return sendConversionEvent(d, s, {NoConversion, ReasonNone});
    return {Convert, ReasonNone};
}

ConversionHandler::Decision ConversionHandler::sendConversionEvent(const Vrm& d, const Vrm& s, Decision decision)
{
    if (hasValidListeners()) {
        SmartPointer<ConversionEvent> event(new ConversionEvent(d, s, decision.first, decision.second, 1, filePath_));
        send(*event);
    }
    // Returned unchanged: listeners are told, and nothing they set on the event is read.
    return decision;
}

bool ConversionHandler::askForConversion(const Vrm& d, const Vrm& s)
{
    // Without listeners the answer is yes; with them it is no unless one sets accepted, which
    // starts as false.
    if (!hasValidListeners())
        return true;
    SmartPointer<ConversionEvent> event(new ConversionEvent(d, s, 0, 0, 0, filePath_));
    send(*event);
    return event->accepted;
}

bool ConversionHandler::confirmConversion(const Vrm& d, const Vrm& s)
{
    if (askForConversion(d, s))
        return true;
    sendConversionEvent(d, s, {Aborted, ReasonNone});
    return false;
}

} // namespace kvr::base
