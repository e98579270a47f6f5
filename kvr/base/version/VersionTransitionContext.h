#pragma once
// What a conversion function of a version transition receives: the stored array of the
// object it converts, the object's item key and class, the transition's version, the
// log of the conversion, and the flag by which it declares the object unconvertible.

#include "kvr/Identifiable.h"
#include "kvr/Vrm.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <cstdint>

namespace kvr::base {

class Array;
class ArrayDependencyList;
class ItemPath;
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

    // Element operations on the array being converted; paths lead from it, and the last
    // name of a path that creates an element is the new element's identifier. The
    // "Current" forms are for elements holding plain arrays, the "Storable" forms for
    // stored objects, the others for settings objects. Added stored and settings objects
    // are converted by the transitions after the running one; added plain arrays are not.
    // On the empty context each of them is the fatal error of an empty pointer.
    SmartPointer<Array> getCurrentElement(const ItemPath& path) const;
    SmartPointer<Array> getElement(const ItemPath& path) const;
    void copyElement(const ItemPath& from, const ItemPath& to);
    void addCurrentElement(const ItemPath& path, const SmartPointer<Array>& array);
    void addStorableElement(const ItemPath& path, const SmartPointer<Array>& array);
    void addElement(const ItemPath& path, const SmartPointer<Array>& array);
    void removeCurrentElement(const ItemPath& path);
    void removeElement(const ItemPath& path);
    void moveCurrentElement(const ItemPath& from, const ItemPath& to);
    void moveStorableElement(const ItemPath& from, const ItemPath& to);
    void moveElement(const ItemPath& from, const ItemPath& to);
    // The plain array at the path becomes a settings object of the class.
    void changeElementUid(std::int32_t uid, const ItemPath& path);
    // The array being converted becomes a settings object of the class; the function goes
    // on with the same array.
    void changeUid(std::int32_t uid);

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
