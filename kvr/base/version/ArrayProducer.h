#pragma once
// The counted holder of a read document's dependency list, through which the archive
// reader obtains the converted data of a stored array document.

#include "kvr/base/version/ArrayDependencyList.h"
#include "kvr/base/pointer/Mutex.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartPointer.h"

namespace kvr::base {

class Array;
class ConversionHandler;
class LogSequence;

class ArrayProducer : public SmartBodyTmpl<Mutex> {
public:
    // Takes a counted reference (a list being destroyed is taken as none).
    explicit ArrayProducer(const SmartPointer<ArrayDependencyList>& list);
    ArrayProducer(const ArrayProducer&) = delete;
    ArrayProducer& operator=(const ArrayProducer&) = delete;
    ~ArrayProducer() override;

    // The list's finished data (see ArrayDependencyList::produce). Without a list this is
    // the fatal error of an empty pointer.
    SmartPointer<Array> produce(const SmartPointer<ConversionHandler>& handler, const SmartPointer<LogSequence>& log,
                                const SmartPointer<SmartBody>& passThrough);

private:
    SmartPointer<ArrayDependencyList> list_;
};

} // namespace kvr::base
