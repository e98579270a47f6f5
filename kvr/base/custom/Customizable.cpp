/*
 * Implements an array of settings that reports its changes to its own listeners and to the arrays
 * above it. Element hooks and notifications from nested objects are passed on only while the
 * object is marked modified and no writer is active; update works under the exclusive lock and
 * then sends one change for the whole batch. Other methods write numbers with a quantity id, build
 * parameters for the object and create references to it through its owner. The recursive helpers
 * at the top search, unlink or reattach what lies in nested arrays.
 */
#include "kvr/base/custom/Customizable.h"

#include "kvr/base/custom/CustomizableParameter.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"

#include "kvr/Exception.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/data/ArrayElementReference.h"
#include "kvr/base/data/DisplayPath.h"
#include "kvr/base/data/Double.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Reference.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/data/ValueType.h"

namespace kvr::base {

namespace {

constexpr std::uint16_t lengthQuantity = 1;
constexpr std::uint16_t positiveLengthQuantity = 8;
constexpr std::int32_t referenceType = 171;

// Looks at the direct elements only; hasLinksBelow covers the deeper levels.
bool hasLinkedElementIn(const Array& array)
{
    for (std::uint32_t index = 0; index < array.getSize(); ++index)
        if (array.getElementLinkCount(index) != 0)
            return true;
    return false;
}

// Does not test the elements of the given array itself, only those of arrays nested in it at any
// depth. hasLinksInTree joins both tests to cover the whole tree.
bool hasLinksBelow(const Array& array)
{
    for (std::uint32_t index = 0; index < array.getSize(); ++index) {
        if (array.getType(index) != Array::valueType)
            continue;
        const SmartPointer<Array> nested = array.getArray(index);
        if (nested && (hasLinkedElementIn(*nested) || hasLinksBelow(*nested)))
            return true;
    }
    return false;
}

// Returns how many selected references could not be unlinked, not how many were, so 0 means that
// none failed. Nested arrays are searched to any depth and their failures added.
std::uint32_t unlinkReferencesIn(Array& array, const bool (&selected)[6])
{
    std::uint32_t failures = 0;
    for (std::uint32_t index = 0; index < array.getSize(); ++index) {
        const std::int32_t type = array.getType(index);
        if (type == Array::valueType) {
            if (const SmartPointer<Array> nested = array.getArray(index))
                failures += unlinkReferencesIn(*nested, selected);
        } else if (type == referenceType) {
            Reference* reference = array.getValue(index)->getReference();
            // An element without a reference gets usage 0, which the range test rejects. The test
            // also keeps the index within the six entries of `selected`.
            const std::uint8_t usage = reference ? reference->getUsage() : 0;
            if (usage >= 1 && usage <= 5 && selected[usage] && !reference->unlinkKeepingPath())
                ++failures;
        }
    }
    return failures;
}

// The element node of `array` that holds `nested`, or null.
bool isHeldBy(const Array& nested, const Array& array)
{
    // The backward pointer may lead to the array itself or to a node directly below it; both
    // count. A nested array that is listed here but held elsewhere gives false.
    const PathNode* parent = nested.getBackwardPointer();
    return parent && (parent == &array || parent->getParentNode() == &array);
}

// Takes each nested array held by this one out and puts it back at the same position with its id
// and flags, then descends. The result is the number of direct elements, whatever their type: an
// array of three with one nested array returns 3, and the results of deeper levels are dropped.
std::uint32_t reattachNestedArraysOf(Array& array, const Iid& originator)
{
    if (array.getSize() == 0)
        return 0;
    for (std::uint32_t index = 0; index < array.getSize(); ++index) {
        if (array.getType(index) != Array::valueType)
            continue;
        // Flags and id belong to the element that is about to be removed, so they are saved first.
        // The smart pointer keeps the nested array alive while it is in no element.
        const std::uint8_t flags = array.getFlags(index);
        const SmartPointer<Array> nested = array.getArray(index);
        if (!nested)
            continue;
        if (isHeldBy(*nested, array)) {
            const bool hasId = array.hasId(index);
            const std::u16string id = hasId ? array.getId(index) : std::u16string();
            array.remove(index, originator);
            // Cleared between removal and insertion, so the array goes back in without a link to
            // its former holder.
            nested->setBackwardPointer(nullptr);
            // After the removal the size is one less, so equality means the element was the last:
            // with four elements and index 3, three remain and the array is appended. Either way
            // it ends up at `index`, and the loop can go on.
            if (index == array.getSize()) {
                if (hasId)
                    array.addArray(id, nested, originator);
                else
                    array.addArray(nested, originator);
            } else if (hasId) {
                array.insertValue(index, nested, id, originator);
            } else {
                array.insertValue(index, nested, originator);
            }
            array.setFlags(index, flags, originator);
        }
        // Only plain arrays are entered. An object of a derived class, such as a Customizable, is
        // reattached itself, but its contents are left alone.
        if (nested->getUid() == Array::uid)
            reattachNestedArraysOf(*nested, originator);
    }
    return array.getSize();
}

} // namespace

// The silent originator keeps this setting from being announced during construction.
Customizable::Customizable() { setTypeConversionMode(TypeConversionMode::Strict, Iid::silent()); }

Customizable::Customizable(const Customizable& source, CloneOptions& options)
    : Array(source, options), Modifiable(source)
{
}

Customizable::~Customizable() = default;

void Customizable::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<Customizable>(copy, context);
}

// Takes the exclusive lock and returns with it held, so each call needs a matching
// endModification. In between, isBeingModified is true and element changes are not announced.
bool Customizable::beginModification()
{
    getReadWriteMutex().lockExclusive();
    return true;
}

// Only releases the lock: the argument has no effect, nothing is rolled back and no change is
// sent. A caller who wants listeners to know calls sendChange afterwards.
void Customizable::endModification(bool) { getReadWriteMutex().unlockExclusive(); }

void Customizable::markChanged()
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    // isReporting requires this flag, so element changes stay unannounced as long as it is not
    // set.
    setModified(true);
}

bool Customizable::isBeingModified() const { return getReadWriteMutex().getWritersGate().getCount() != 0; }

bool Customizable::isReporting() const { return isModified() && !isBeingModified(); }

std::uint32_t Customizable::update(const Array& updates, bool add, bool remove, bool ignore, const Iid& originator)
{
    std::uint32_t changes = 0;
    {
        // While this lock is held the element hooks stay quiet, so a batch of many elements does
        // not produce a change for each of them.
        ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        changes = Array::update(updates, add, remove, ignore, originator);
    }
    // Sent after the lock is released, so listeners can read the object. It goes out even when the
    // count is 0, unless the originator is silent.
    sendChange(originator, 0);
    return changes;
}

void Customizable::sendChange(const Iid& originator, std::int32_t kind)
{
    if (originator == Iid::silent())
        return;
    const SmartPointer<CustomizableChange> change(new CustomizableChange(getIid(), originator, kind));
    dispatchChange(*change, true);
}

void Customizable::sendElementChange(const std::u16string& elementName, const Iid& originator, std::int32_t kind)
{
    if (originator == Iid::silent())
        return;
    const SmartPointer<CustomizableChange> change(new CustomizableChange(getIid(), originator, elementName, kind));
    dispatchChange(*change, true);
}

void Customizable::dispatchChange(CustomizableChange& change, bool toParent)
{
    if (toParent) {
        // The parents get a clone, so whatever they do to the notification on its way up does not
        // show in the change that this object's listeners receive afterwards.
        const SmartPointer<CustomizableChange> copy(downcast<CustomizableChange>(change.clone()).release());
        notifyParent(*copy);
    }
    changeSender_.send(change);
}

// The element is reported by name, not by index, so listeners need not care about positions that
// shift later.
void Customizable::recordElementChange(std::uint32_t index, const Iid& originator)
{
    if (isReporting())
        sendElementChange(getElement(index)->getName(), originator, 0);
}

void Customizable::afterInsert(std::uint32_t index, const Iid& originator) { recordElementChange(index, originator); }

void Customizable::afterAdd(std::uint32_t index, const Iid& originator) { recordElementChange(index, originator); }

void Customizable::afterSet(std::uint32_t index, const Iid& originator) { recordElementChange(index, originator); }

void Customizable::onNotifyBack(Notification& notification)
{
    if (notification.isOfType(CustomizableChange::uid)) {
        // A nested change that arrives while this object is not reporting stops here: neither its
        // listeners nor the arrays above see it. Notifications of other types skip this test and
        // continue upwards.
        if (!isReporting())
            return;
        changeSender_.send(*downcast<CustomizableChange>(&notification));
    }
    Array::onNotifyBack(notification);
}

void Customizable::setQuantityValue(std::u16string_view key, std::uint16_t quantityId, double value,
                                    const Iid& originator)
{
    addElement(std::make_unique<Double>(value, quantityId), key, originator);
}

bool Customizable::setQuantityValueIfChanged(std::u16string_view key, std::uint16_t quantityId, double value,
                                             const Iid& originator)
{
    // The comparison is exact and looks at the number only, so an equal value with another
    // quantity id is left as it is. A NaN never equals itself and is therefore written each time.
    if (getDouble(key) == value)
        return false;
    setValue(key, std::make_unique<Double>(value, quantityId), originator);
    return true;
}

void Customizable::setLength(std::u16string_view key, double value, const Iid& originator)
{
    setQuantityValue(key, lengthQuantity, value, originator);
}

void Customizable::setPositiveLength(std::u16string_view key, double value, const Iid& originator)
{
    setQuantityValue(key, positiveLengthQuantity, value, originator);
}

bool Customizable::setLengthIfChanged(std::u16string_view key, double value, const Iid& originator)
{
    return setQuantityValueIfChanged(key, lengthQuantity, value, originator);
}

bool Customizable::setPositiveLengthIfChanged(std::u16string_view key, double value, const Iid& originator)
{
    return setQuantityValueIfChanged(key, positiveLengthQuantity, value, originator);
}

SmartPointer<Parameter> Customizable::createParameter(const std::u16string& identifier, const std::u16string& name,
                                                      const ParameterCreationOptions& options,
                                                      const std::u16string& description, const std::u16string& help,
                                                      const std::u16string& owner,
                                                      std::int32_t transferableDataBehavior)
{
    const auto parameter = makeSmartPointer<CustomizableParameter>(identifier, name, options, description, help, owner,
                                                                    SmartPointer<Customizable>(this));
    // The first call gives the value 1 to the parameter and everything nested in it; the second
    // then sets the requested value on the parameter alone. In the opposite order the recursive
    // call would overwrite the requested value.
    parameter->setTransferableDataBehavior(1, true, Iid::silent());
    parameter->setTransferableDataBehavior(transferableDataBehavior, false, Iid::silent());
    return parameter;
}

void Customizable::createParameterSet(const ParameterCreationOptions&, ParameterSet&, const Iid&) {}

void Customizable::addPositiveLengthParameter(SmartPointer<DoubleParameter>& result, const std::u16string& identifier,
                                              const std::u16string& name, const ParameterCreationOptions& options,
                                              const std::u16string& description, ParameterSet& parameterSet,
                                              const Iid& originator)
{
    // The caller's pointer and the set refer to the same parameter object, so the caller can go on
    // adjusting it after it has been added.
    result = makeSmartPointer<DoubleParameter>(identifier, name, options.isEditable(), options.isVisible(),
                                               description, u"", u"", options.getUnit(positiveLengthQuantity, true),
                                               0.0, 0.0, DoubleParameter::highest, SmartPointer<Array>(), u'.');
    parameterSet.addParameter(result, originator);
}

void Customizable::addCustomizableParameter(SmartPointer<Parameter>& result, Customizable& nested,
                                            const std::u16string& identifier, const std::u16string& name,
                                            const ParameterCreationOptions& options,
                                            const std::u16string& description, ParameterSet& parameterSet,
                                            const Iid& originator)
{
    // Passing 1 means that both steps in createParameter set the same value, so the nested
    // object's parameter does not differ from its contents.
    result = nested.createParameter(identifier, name, options, description, u"", u"", 1);
    parameterSet.addParameter(result, originator);
}

DisplayName Customizable::getDisplayName() const { return DisplayName(); }

std::u16string Customizable::getDisplayTypeText() const { return {}; }

PathNode* Customizable::determineDisplayPath(DisplayPath& path, PathNode* base)
{
    const DisplayName name = getDisplayName();
    // An object without a display name, which is the answer given here by default, adds no step of
    // its own; the base class continues the path in either case.
    if (!name.isEmpty())
        path.prepend(name);
    return Array::determineDisplayPath(path, base);
}

SmartPointer<SummaryFormat> Customizable::getSummary() const { return {}; }

// The default is an empty pointer, as with getSummary, so callers have to test the result before
// using it.
SmartPointer<Customizable> Customizable::createCopy() const { return {}; }

bool Customizable::isHeldByElement() const
{
    const PathNode* parent = getBackwardPointer();
    return parent && parent->isOfType(ArrayElementNode::uid);
}

std::unique_ptr<ArrayElementReference> Customizable::getReferenceToThis(const TypeInfo& typeInfo)
{
    // A reference is made by the owner from this object's index in it, so an object that stands
    // alone cannot be referred to and the call throws.
    const SmartPointer<Array> owner = getOwner();
    if (!owner)
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_CustomizableMustHaveOwner),
                             KVR_SITE(cat::FNC_getReferenceToThis, cat::CLS_Customizable));
    ReferenceOptions options;
    options.expectedType = typeInfo;
    return owner->getReferenceTo(getOwnIndex(), options);
}

std::unique_ptr<ArrayElementReference> Customizable::referTo(const TypeInfo& expected, const TypeInfo& typeInfo)
{
    // `expected` is compared with this object's own type, while `typeInfo` is only handed on as
    // the type the reference shall expect.
    if (!(getTypeInfo() == expected))
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_UnmatchingTypes),
                             KVR_SITE(cat::FNC_referTo, cat::CLS_Customizable));
    return getReferenceToThis(typeInfo);
}

TypeInfoList Customizable::getTypeInfoList() const
{
    // An object held by an array element gives a list with its own type as the single entry; a
    // free-standing one gives an empty list.
    if (isHeldByElement())
        return TypeInfoList(getTypeInfo());
    return TypeInfoList();
}

bool Customizable::hasLinkedElement() const { return hasLinkedElementIn(*this); }

bool Customizable::hasLinksInTree() const
{
    if (getSize() == 0)
        return false;
    return hasLinkedElement() || hasLinksBelow(*this);
}

std::uint32_t Customizable::unlinkReferences(bool usage1, bool usage4, bool usage5, bool usage2, bool usage3)
{
    // The arguments do not come in the order of the usage numbers, so they are sorted into the
    // table here. A call with true, false, true, false, false selects usages 1 and 5. Entry 0
    // stays false because usage 0 stands for no reference.
    const bool selected[6] = {false, usage1, usage2, usage3, usage4, usage5};
    return unlinkReferencesIn(*this, selected);
}

std::uint32_t Customizable::reattachNestedArrays(const Iid& originator)
{
    return reattachNestedArraysOf(*this, originator);
}

} // namespace kvr::base
