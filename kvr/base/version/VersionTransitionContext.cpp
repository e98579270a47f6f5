/*
 * Gives a conversion function its view of one stored object and forwards its element operations to
 * the dependency list that runs the conversion. Each forwarded call passes the context's own array
 * as the root and adds the item kind its name stands for, so the methods differ mainly in that
 * constant. Calls that add an element or change a class also hand over the log. The function
 * reports back through the impossible flag, which the controller reads after the call.
 */
#include "kvr/base/version/VersionTransitionContext.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/version/ArrayDependencyList.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/log/LogSequence.h"

namespace kvr::base {

VersionTransitionContext::VersionTransitionContext() : impossible_(true) {}

// Leaves converter_ empty, so the getters work but the element operations and changeUid, which go
// through converter_, cannot be used on such a context.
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

// Without these assignments the members would go in reverse order of declaration: passThrough_,
// log_, array_, converter_. Keep the converter last, since the array belongs to the conversion it
// runs.
VersionTransitionContext::~VersionTransitionContext()
{
    // Release in the order log, passThrough, array, converter.
    log_ = SmartPointer<LogSequence>();
    passThrough_ = SmartPointer<SmartBody>();
    array_ = SmartPointer<Array>();
    converter_ = SmartPointer<ArrayDependencyList>();
}

SmartPointer<Array> VersionTransitionContext::getArray() const { return array_; }

SmartPointer<LogSequence> VersionTransitionContext::getLog() const { return log_; }

using ItemKind = ArrayDependencyItemType;

SmartPointer<Array> VersionTransitionContext::getCurrentElement(const ItemPath& path) const
{
    return converter_->getElementArray(array_, path, ItemKind::Array);
}

SmartPointer<Array> VersionTransitionContext::getElement(const ItemPath& path) const
{
    return converter_->getElementArray(array_, path, ItemKind::Customizable);
}

void VersionTransitionContext::copyElement(const ItemPath& from, const ItemPath& to)
{
    converter_->copyElement(array_, from, to, ItemKind::Customizable);
}

void VersionTransitionContext::addCurrentElement(const ItemPath& path, const SmartPointer<Array>& array)
{
    // The kind decides how the list treats the new element: with Array it is plain data that later
    // transitions do not visit, unlike Storable and Customizable.
    converter_->addElement(array_, path, array, ItemKind::Array, log_);
}

void VersionTransitionContext::addStorableElement(const ItemPath& path, const SmartPointer<Array>& array)
{
    converter_->addElement(array_, path, array, ItemKind::Storable, log_);
}

void VersionTransitionContext::addElement(const ItemPath& path, const SmartPointer<Array>& array)
{
    converter_->addElement(array_, path, array, ItemKind::Customizable, log_);
}

void VersionTransitionContext::removeCurrentElement(const ItemPath& path)
{
    converter_->removeElement(array_, path, ItemKind::Array);
}

void VersionTransitionContext::removeElement(const ItemPath& path)
{
    converter_->removeElement(array_, path, ItemKind::Customizable);
}

void VersionTransitionContext::moveCurrentElement(const ItemPath& from, const ItemPath& to)
{
    converter_->moveElement(array_, from, to, ItemKind::Array);
}

void VersionTransitionContext::moveStorableElement(const ItemPath& from, const ItemPath& to)
{
    converter_->moveElement(array_, from, to, ItemKind::Storable);
}

void VersionTransitionContext::moveElement(const ItemPath& from, const ItemPath& to)
{
    converter_->moveElement(array_, from, to, ItemKind::Customizable);
}

void VersionTransitionContext::changeElementUid(std::int32_t uid, const ItemPath& path)
{
    // The two kinds are the one before and the one after: a plain array is looked up and a
    // settings object is left in its place.
    converter_->changeUid(array_, path, ItemKind::Array, ItemKind::Customizable, uid, log_);
}

void VersionTransitionContext::changeUid(std::int32_t uid)
{
    // The empty path addresses the converted array itself. Only the list learns the new class:
    // uid_ stays as it was, so getUid still returns the old class for the rest of the function.
    converter_->changeUid(array_, ItemPath(), ItemKind::Customizable, ItemKind::Customizable, uid, log_);
}

// Leaves the array untouched. The controller sees the flag once the function has returned and ends
// the whole run with an exception.
void markConversionImpossible(VersionTransitionContext& context) { context.setImpossible(true); }

} // namespace kvr::base
