#pragma once
// What a conversion function of a version transition receives: the stored array of the
// object it converts, the object's item key and class, the transition's version, the
// log of the conversion, and the flag by which it declares the object unconvertible.

#include "kvr/Identifiable.h"
#include "kvr/Vrm.h"
#include "kvr/base/SmartBody.h"
#include "kvr/base/SmartPointer.h"

#include <cstdint>

namespace kvr::base {

class Array;
class ArrayDependencyList;
class LogSequence;

class VersionTransitionContext {
public:
    // An empty context: no array, no log, and impossible set.
    VersionTransitionContext();
    // Counted references to the array and the log (either may be empty).
    VersionTransitionContext(const SmartPointer<Array>& array, std::uint32_t itemKey, std::int32_t uid,
                             const Vrm& version, const SmartPointer<LogSequence>& log);
    // The context of a conversion run: converter is the dependency list whose conversion
    // runs; passThrough is whatever the reader handed to the conversion, kept alive here.
    VersionTransitionContext(const SmartPointer<ArrayDependencyList>& converter, const SmartPointer<Array>& array,
                             std::uint32_t itemKey, std::int32_t uid, const Vrm& version,
                             const SmartPointer<LogSequence>& log, const SmartPointer<SmartBody>& passThrough);
    VersionTransitionContext(const VersionTransitionContext&) = delete;
    VersionTransitionContext& operator=(const VersionTransitionContext&) = delete;
    ~VersionTransitionContext();

    // True declares the object unconvertible; the conversion stops when the function
    // returns with it set.
    void setImpossible(bool impossible) { impossible_ = impossible; }
    bool isImpossible() const { return impossible_; }
    // Empty when the context has none.
    SmartPointer<Array> getArray() const;
    SmartPointer<LogSequence> getLog() const;
    std::uint32_t getItemKey() const { return itemKey_; }
    std::int32_t getUid() const { return uid_; }
    const Vrm& getVersion() const { return version_; }
    const SmartPointer<ArrayDependencyList>& getConverter() const { return converter_; }

private:
    SmartPointer<ArrayDependencyList> converter_;
    SmartPointer<Array> array_;
    std::uint32_t itemKey_ = 0;
    std::int32_t uid_ = 0;
    Vrm version_;
    SmartPointer<LogSequence> log_;
    bool impossible_;
    SmartPointer<SmartBody> passThrough_;
};

// The conversion function of transitions whose older data cannot be converted: it only
// declares the conversion impossible. The libraries share it.
void markConversionImpossible(VersionTransitionContext& context);

} // namespace kvr::base
