/*
 * Implements a parameter whose array element is itself a group of values described by a nested
 * parameter set. createValues puts the element into the data, and checkValues then binds the
 * nested set to it, or replaces an element that cannot hold nested values. The summary is rendered
 * from the values the set is bound to, so it follows the last binding. Without a nested set the
 * element is a Nil, checks do nothing and the summary is empty.
 */
#include "kvr/base/custom/ContainerParameter.h"

#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

namespace {

constexpr char16_t typeInfoListKey[] = u"typeInfoList";
// Serves as the storage key in addToArray and fromArray and also as the name under which a changed
// set is announced, so both uses change with it.
constexpr char16_t parameterSetKey[] = u"parameterSet";

} // namespace

ContainerParameter::ContainerParameter(const std::u16string& identifier, const std::u16string& name, bool editable,
                                       bool visible, const std::u16string& description, const std::u16string& help,
                                       const std::u16string& owner, const TypeInfoList& typeInfoList,
                                       const SmartPointer<ParameterSet>& parameterSet)
    : Parameter(identifier, name, editable, visible, description, help, owner,
                std::make_unique<ArrayValue>(makeSmartPointer<Array>()), SmartPointer<Array>()),
      typeInfoList_(typeInfoList),
      parameterSet_(parameterSet)
{
}

// The type list is copied as a member, but the set is cloned: with a shared set, binding the copy
// to other data would rebind the original as well.
ContainerParameter::ContainerParameter(const ContainerParameter& other)
    : Parameter(other),
      typeInfoList_(other.typeInfoList_),
      parameterSet_(other.parameterSet_ ? smartDowncast<ParameterSet>(other.parameterSet_->clone())
                                        : SmartPointer<ParameterSet>())
{
}

void ContainerParameter::setTransferableDataBehavior(std::int32_t value, bool recursive, const Iid& originator)
{
    Parameter::setTransferableDataBehavior(value, recursive, originator);
    if (recursive && parameterSet_)
        parameterSet_->setTransferableDataBehavior(value, true, originator);
}

bool ContainerParameter::hasVisibleParameters() const
{
    // The first test protects the second, which dereferences the set.
    return isParameterSetAvailable() && parameterSet_->getVisibleParameterCount() != 0;
}

void ContainerParameter::setValueList(const SmartPointer<Array>&, const Iid&)
{
    throw kvr::Exception(kvr::LogTextBase(&cat::MSG_FunctionNotImplemented),
                         KVR_SITE(cat::FNC_setValueList, cat::CLS_ContainerParameter));
}

void ContainerParameter::createValues(Array& data, const Iid& originator)
{
    // A non-negative index means the element exists, which makes repeated calls harmless to values
    // already there.
    if (getIndex(data) >= 0)
        return;
    if (!parameterSet_) {
        data.addNil(getIdentifier(), originator);
        return;
    }
    // Works on a clone, since filling the default array itself would leave nested values in it for
    // the next call. The clone is filled before it is added to the data.
    const SmartPointer<Array> values = getDefaultValue().toArray(false)->cloneWithReferences(true, false);
    parameterSet_->createValues(*values, originator);
    data.addArray(getIdentifier(), values, originator);
}

void ContainerParameter::checkValues(Array& data, const Iid& originator)
{
    if (!parameterSet_)
        return;
    // Unlike createValues, this does not add a missing element but throws, so createValues has to
    // run first.
    const std::int32_t position = getIndex(data);
    if (position < 0)
        throw kvr::Exception(kvr::LogText(&cat::MSG_IdentifierDoesNotExist, markDeveloperText(getIdentifier())),
                             KVR_SITE(cat::FNC_checkValues, cat::CLS_ContainerParameter));
    const auto index = static_cast<std::uint32_t>(position);
    switch (data.getType(index)) {
    case ValueTypeIds::Array:
        parameterSet_->setValues(data.getArray(index), true, originator);
        return;
    case ValueTypeIds::Storable:
        parameterSet_->setValues(data.getStorable(index)->toArray(), true, originator);
        return;
    default:
        break;
    }
    // Reached for a Nil, such as createValues leaves when there was no set yet, or for another
    // plain value. The id is read now because the removal takes it away.
    const bool hasId = data.hasId(index);
    const std::u16string id = hasId ? data.getId(index) : std::u16string();
    data.remove(index, Iid::null());
    parameterSet_->checkValues(originator);
    const SmartPointer<Array> values = parameterSet_->getValues();
    // Puts the new array where the old element was. With three elements, removing index 1 leaves
    // two, so it is inserted at 1; removing index 2 also leaves two, so 2 is past the end and it
    // is appended.
    if (index >= data.getSize()) {
        if (hasId)
            data.addArray(id, values, originator);
        else
            data.addArray(values, originator);
    } else if (hasId) {
        data.insertValue(index, values, id, originator);
    } else {
        data.insertValue(index, values, originator);
    }
}

void ContainerParameter::getEditValueValidationMessage(std::int32_t, std::u16string&, ValidationMessageRecord&) const
{
    throw kvr::Exception(kvr::LogTextBase(&cat::MSG_InvalidArgument),
                         KVR_SITE(cat::FNC_getEditValueValidationMessage, cat::CLS_ContainerParameter));
}

std::u16string ContainerParameter::getSummaryText(const Array& data) const
{
    if (!parameterSet_)
        return {};
    // The data only helps to choose the format; the text comes from the nested set's current
    // values. For a summary of this element, checkValues must have bound the set to it.
    return renderSummary(getSummaryFormat(data));
}

std::u16string ContainerParameter::renderSummary(const SmartPointer<SummaryFormat>& format) const
{
    // Tests the set again because derived classes can call this directly, without going through
    // getSummaryText.
    if (!format || !parameterSet_)
        return {};
    return format->format(*parameterSet_, nullptr);
}

void ContainerParameter::setParameterSet(const SmartPointer<ParameterSet>& parameterSet, const Iid& originator)
{
    // Assigned before the announcement, so listeners that ask for the set get the new one.
    parameterSet_ = parameterSet;
    notifyChange(parameterSetKey, originator);
}

void ContainerParameter::resetParameterSet(const Iid& originator)
{
    if (!parameterSet_)
        return;
    parameterSet_ = nullptr;
    notifyChange(parameterSetKey, originator);
}

void ContainerParameter::addToArray(Array& array) const
{
    Parameter::addToArray(array);
    const Iid& null = Iid::null();
    array.addArray(typeInfoListKey, typeInfoList_.toArray(), null);
    if (parameterSet_)
        array.addStorable(parameterSetKey, parameterSet_, null);
    else
        array.addNil(parameterSetKey, null);
}

void ContainerParameter::fromArray(const Array& array, bool notify)
{
    // The base class is told not to notify; the single announcement follows at the end, when the
    // type list and the set have been read too.
    Parameter::fromArray(array, false);
    if (array.contains(typeInfoListKey))
        typeInfoList_.fromArray(*array.getArray(typeInfoListKey));
    else
        typeInfoList_.clear();
    parameterSet_ = nullptr;
    // The type is tested before the stored object is fetched, so the Nil that addToArray writes
    // for a missing set simply leaves the pointer empty.
    if (array.contains(parameterSetKey) && array.getType(parameterSetKey) == ValueTypeIds::Storable) {
        const SmartPointer<Storable> stored = array.getStorable(parameterSetKey);
        if (stored && stored->isOfType(ParameterSet::uid))
            parameterSet_ = smartDowncast<ParameterSet>(stored);
    }
    if (notify)
        notifyChange(std::u16string(), getIid());
}

} // namespace kvr::base
