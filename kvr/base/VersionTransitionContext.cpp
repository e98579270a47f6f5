#include "kvr/base/VersionTransitionContext.h"

#include "kvr/base/Array.h"
#include "kvr/base/LogSequence.h"

namespace kvr::base {

VersionTransitionContext::VersionTransitionContext() : impossible_(true) {}

VersionTransitionContext::VersionTransitionContext(const SmartPointer<Array>& array, std::uint32_t itemKey,
                                                   std::int32_t uid, const Vrm& version,
                                                   const SmartPointer<LogSequence>& log)
    : array_(array), itemKey_(itemKey), uid_(uid), version_(version), log_(log), impossible_(false)
{
}

VersionTransitionContext::~VersionTransitionContext() = default;

SmartPointer<Array> VersionTransitionContext::getArray() const { return array_; }

SmartPointer<LogSequence> VersionTransitionContext::getLog() const { return log_; }

void markConversionImpossible(VersionTransitionContext& context) { context.setImpossible(true); }

} // namespace kvr::base
