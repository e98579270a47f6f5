/*
 * Carries the data of one conversion by counted references, so the array, log, dependency list and
 * passed-through object stay alive while the conversion function works. The function reports
 * failure by setting the impossible flag, not through a return value.
 */
#include "kvr/base/VersionTransitionContext.h"

#include "kvr/base/Array.h"
#include "kvr/base/ArrayDependencyList.h"
#include "kvr/base/LogSequence.h"

namespace kvr::base {

VersionTransitionContext::VersionTransitionContext() : impossible_(true) {}

// Starts out convertible; converter_ and passThrough_ stay empty in this form.
VersionTransitionContext::VersionTransitionContext(const SmartPointer<Array>& array, std::uint32_t itemKey,
                                                   std::int32_t uid, const Vrm& version,
                                                   const SmartPointer<LogSequence>& log)
    : array_(array), itemKey_(itemKey), uid_(uid), version_(version), log_(log), impossible_(false)
{
}

VersionTransitionContext::VersionTransitionContext(const SmartPointer<ArrayDependencyList>& converter,
                                                   const SmartPointer<Array>& array, std::uint32_t itemKey,
                                                   std::int32_t uid, const Vrm& version,
                                                   const SmartPointer<LogSequence>& log,
                                                   const SmartPointer<SmartBody>& passThrough)
    : converter_(converter), array_(array), itemKey_(itemKey), uid_(uid), version_(version), log_(log),
      impossible_(false), passThrough_(passThrough)
{
}

// The explicit resets are needed for the order: left to themselves, members are destroyed in
// reverse order of declaration, which would release passThrough_ before log_.
VersionTransitionContext::~VersionTransitionContext()
{
    // Release in the order log, passThrough, array, converter.
    log_ = SmartPointer<LogSequence>();
    passThrough_ = SmartPointer<SmartBody>();
    array_ = SmartPointer<Array>();
    converter_ = SmartPointer<ArrayDependencyList>();
}

// Returns a counted reference of its own, so the array can outlive the context.
SmartPointer<Array> VersionTransitionContext::getArray() const { return array_; }

SmartPointer<LogSequence> VersionTransitionContext::getLog() const { return log_; }

// Leaves the array untouched and sets just the flag, which the caller reads after the return.
void markConversionImpossible(VersionTransitionContext& context) { context.setImpossible(true); }

} // namespace kvr::base
