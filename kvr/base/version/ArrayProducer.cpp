/*
 * Passes requests for converted data on to a dependency list, which it keeps alive through a
 * counted pointer; the list does the work and raises the errors.
 */
#include "kvr/base/version/ArrayProducer.h"

#include "kvr/base/data/Array.h"

namespace kvr::base {

ArrayProducer::ArrayProducer(const SmartPointer<ArrayDependencyList>& list) : list_(list) {}

ArrayProducer::~ArrayProducer() = default;

SmartPointer<Array> ArrayProducer::produce(const SmartPointer<ConversionHandler>& handler,
                                           const SmartPointer<LogSequence>& log,
                                           const SmartPointer<SmartBody>& passThrough)
{
    return list_->produce(handler, log, passThrough);
}

} // namespace kvr::base
