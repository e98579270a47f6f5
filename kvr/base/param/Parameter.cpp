/*
 * Implements what parameters of any kind share: their properties with change events, the search
 * for the described element in a data array, its creation and correction from the default value,
 * and the stored form. The parameter keeps no current value, so createValues, checkValues and
 * valueToWString work on the array they are given and reach the element through getIndex.
 * createValues ends in checkValues, which may fall back on replaceByDefault. Texts take one of two
 * paths: through the value list if there is one, otherwise through the edit methods a subclass
 * supplies.
 */
#include "kvr/base/param/Parameter.h"

#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/Messages.h"
#include "kvr/base/param/IdentityKeys_p.h"
#include "kvr/base/param/ParameterSet.h"

namespace kvr::base {

namespace {

// These strings are the keys of the stored form, and some also name the property in change events.
// If one is altered, fromArray no longer finds data stored under the old key and silently uses its
// fallback.
constexpr char16_t editableKey[] = u"editable";
constexpr char16_t visibleKey[] = u"visible";
constexpr char16_t descriptionKey[] = u"description";
constexpr char16_t helpKey[] = u"help";
constexpr char16_t ownerKey[] = u"owner";
constexpr char16_t transferableDataBehaviorKey[] = u"transferableDataBehavior";
constexpr char16_t detailOptionKey[] = u"detailOption";
constexpr char16_t defaultKey[] = u"default";
constexpr char16_t valueListKey[] = u"valuelist";

} // namespace

// index_, transferableDataBehavior_ and detailOption_ are not arguments; they start from their
// initialisers -1, 1 and 0.
Parameter::Parameter(const std::u16string& identifier, const std::u16string& name, bool editable, bool visible,
                     const std::u16string& description, const std::u16string& help, const std::u16string& owner,
                     std::unique_ptr<ValueType> defaultValue, const SmartPointer<Array>& valueList)
    : identifier_(identifier), name_(name), editable_(editable), visible_(visible), description_(description),
      help_(help), owner_(owner), defaultValue_(std::move(defaultValue)), valueList_(valueList)
{
}

// The default value and the value list may each be absent, so both are tested before they are
// cloned. iid_ is missing from the list on purpose of identity: it is default-constructed rather
// than taken from the other parameter.
Parameter::Parameter(const Parameter& other)
    : Storable(other), ChangeEventSender(other), identifier_(other.identifier_), index_(other.index_),
      name_(other.name_), editable_(other.editable_), visible_(other.visible_), description_(other.description_),
      help_(other.help_), owner_(other.owner_), transferableDataBehavior_(other.transferableDataBehavior_),
      detailOption_(other.detailOption_),
      defaultValue_(other.defaultValue_ ? other.defaultValue_->clone(true) : nullptr),
      valueList_(other.valueList_ ? other.valueList_->cloneWithReferences(true, false) : SmartPointer<Array>())
{
}

Parameter::~Parameter() = default;

// The callers in this class assign the member first, so a listener that reads the property back
// during the event gets the new value.
void Parameter::notifyChange(const std::u16string& key, const Iid& originator) const
{
    sendChangeEvent(iid_, originator, -1, identifier_, key);
}

// The unnamed flag is ignored because a plain parameter has no children to pass the value on to.
// Setting the current value again sends no event.
void Parameter::setTransferableDataBehavior(std::int32_t value, bool, const Iid& originator)
{
    if (value == transferableDataBehavior_)
        return;
    transferableDataBehavior_ = value;
    notifyChange(transferableDataBehaviorKey, originator);
}

void Parameter::setDetailOption(std::int32_t value, const Iid& originator)
{
    if (value == detailOption_)
        return;
    detailOption_ = value;
    notifyChange(detailOptionKey, originator);
}

// A plain parameter contains no set, which agrees with isParameterSetAvailable answering false;
// callers must expect an empty pointer.
SmartPointer<ParameterSet> Parameter::getParameterSet()
{
    return {};
}

SmartPointer<const ParameterSet> Parameter::getParameterSet() const
{
    return {};
}

// A default value takes precedence over the value list. The reference points into the parameter's
// own value or list, so it must not be kept across setDefaultValue, setValueList or fromArray.
const ValueType& Parameter::getDefaultValue() const
{
    if (defaultValue_)
        return *defaultValue_;
    if (valueList_)
        return *valueList_->getValue(0);
    throw Exception(LogTextBase(&cat::MSG_FunctionNotImplemented),
                    KVR_SITE(cat::FNC_getDefaultValue, cat::CLS_Parameter));
}

void Parameter::setDefaultValue(std::unique_ptr<ValueType> value, const Iid& originator)
{
    // Compares addresses, not contents: an equal value in another object is still taken over and
    // announced. Two null pointers match as well, so clearing an absent default sends nothing.
    // Without the release, the argument would delete the object on return and leave defaultValue_
    // dangling.
    if (value.get() == defaultValue_.get()) {
        (void)value.release(); // the parameter owns it already
        return;
    }
    defaultValue_ = std::move(value);
    notifyChange(defaultKey, originator);
}

void Parameter::setValueList(const SmartPointer<Array>& valueList, const Iid& originator)
{
    // Only the identity of the list counts here; another list with the same choices replaces the
    // current one and sends an event.
    if (valueList.get() == valueList_.get())
        return;
    valueList_ = valueList;
    if (valueList_)
        valueList_->setBackwardPointer(nullptr);
    notifyChange(valueListKey, originator);
}

SmartPointer<Array> Parameter::getValueList() const
{
    return valueList_;
}

// Looks at the sources in the same order as getDefaultValue, so the type reported belongs to the
// value that method returns.
TypeInfoList Parameter::getTypeInfo() const
{
    if (defaultValue_)
        return TypeInfoList(defaultValue_->getTypeInfo());
    if (valueList_)
        return TypeInfoList(valueList_->getTypeInfo(0));
    throw Exception(LogTextBase(&cat::MSG_TypeInformationUnavailable),
                    KVR_SITE(cat::FNC_getTypeInfo, cat::CLS_Parameter));
}

// A fixed position wins without a look at the array. Otherwise contains is asked first, so a
// missing element gives -1 instead of a lookup by an unknown identifier.
std::int32_t Parameter::getIndex(const Array& data) const
{
    if (index_ != -1)
        return index_;
    if (data.contains(identifier_))
        return static_cast<std::int32_t>(data.getIndex(identifier_));
    return -1;
}

// The caller passes its own function entry so that the exception names the operation that was
// asked for. As this never returns, callers may dereference defaultValue_ right after their test.
void Parameter::throwNoDefaultValue(const LogNameEntry& function) const
{
    throw Exception(LogText(&cat::MSG_NoDefaultValueAvailable, markDeveloperText(identifier_)),
                    KVR_SITE(function, cat::CLS_Parameter));
}

void Parameter::createValues(Array& data, const Iid& originator)
{
    // Tested here although checkValues tests it too: the clone below needs the default, and the
    // error should name createValues.
    if (!defaultValue_)
        throwNoDefaultValue(cat::FNC_createValues);
    if (index_ == -1 && !data.contains(identifier_))
        data.addElement(defaultValue_->clone(true), identifier_, originator);
    // Runs for elements that were already there as well as for new ones. The call is virtual, so a
    // subclass that overrides checkValues has its own checks applied here too.
    checkValues(data, originator);
}

void Parameter::replaceByDefault(Array& data, std::uint32_t index, std::uint16_t quantityId,
                                 const Iid& originator) const
{
    // The identifier must be read before the removal; afterwards the index means the following
    // element or none. For example, removing index 2 of three elements leaves size 2, so index
    // equals size and the replacement is appended. Removing index 1 leaves size 2 as well, and the
    // replacement is inserted at 1, which keeps the order.
    const bool hadId = data.hasId(index);
    const std::u16string id = hadId ? data.getId(index) : std::u16string();
    data.remove(index, Iid::null());
    std::unique_ptr<ValueType> replacement = defaultValue_->clone(true);
    // The quantity is set on the copy, before it enters the array, and only if its type can carry
    // one.
    if (replacement->isQuantifiable())
        replacement->setQuantityId(quantityId);
    // The removed element may have been the last one, where nothing can be inserted.
    if (index == data.getSize()) {
        if (hadId)
            data.addElement(std::move(replacement), id, originator);
        else
            data.addElement(std::move(replacement), originator);
    } else if (hadId) {
        data.insertValue(index, std::move(replacement), id, originator);
    } else {
        data.insertValue(index, std::move(replacement), originator);
    }
}

// The default value serves as the pattern for type and quantity. If the element has another type,
// setType is tried first, and only when that throws is the element replaced. A matching type goes
// straight on to the later checks.
void Parameter::checkValues(Array& data, const Iid& originator)
{
    if (!defaultValue_)
        throwNoDefaultValue(cat::FNC_checkValues);
    const ValueTypeId expectedType = defaultValue_->getType();
    const std::uint16_t expectedQuantity = defaultValue_->getQuantityId();

    const std::int32_t position = getIndex(data);
    if (position < 0)
        throw Exception(LogText(&cat::MSG_IdentifierDoesNotExist, markDeveloperText(identifier_)),
                        KVR_SITE(cat::FNC_checkValues, cat::CLS_Parameter));
    const auto index = static_cast<std::uint32_t>(position);

    const ValueTypeId foundType = data.getType(index);
    if (foundType != expectedType) {
        // Returns before the quantity check too, so nothing about a reference is altered.
        if (foundType == ValueTypeIds::Reference)
            return;
        try {
            data.setType(index, expectedType, originator);
        } catch (const Exception&) {
            replaceByDefault(data, index, expectedQuantity, originator);
        }
    }
    // Storable is a single value type for stored objects of different classes, so equal types do
    // not suffice and the class UIDs are compared. A mismatch is reported rather than replaced by
    // the default.
    if (foundType == ValueTypeIds::Storable && data.getValue(index)->getUid() != defaultValue_->getUid())
        throw Exception(LogTextBase(&cat::MSG_TypesDoNotMatch), KVR_SITE(cat::FNC_checkValues, cat::CLS_Parameter));
    if (data.getQuantityId(index) != expectedQuantity)
        data.setQuantityId(index, expectedQuantity, originator);
}

std::u16string Parameter::valueToWString(const Array& data, std::int32_t index) const
{
    if (index == -1)
        index = getIndex(data);
    if (!valueList_)
        return editValueToWString(data, static_cast<std::uint32_t>(index));
    // The element is compared with the choices in list order, so if two choices have equal values
    // the first one supplies the text. The identifier is returned untranslated, while
    // validateValueListText compares with translations.
    const ValueType& value = *data.getElementOrContainerValue(static_cast<std::uint32_t>(index));
    for (std::uint32_t choice = 0; choice < valueList_->getSize(); ++choice)
        if (value.compareAny(*valueList_->getValue(choice)) == 0)
            return valueList_->getId(choice);
    throw Exception(LogTextBase(&cat::MSG_ValueIsNotInList), KVR_SITE(cat::FNC_valueToWString, cat::CLS_Parameter));
}

std::int32_t Parameter::validate(const std::u16string& text) const
{
    return valueList_ ? validateValueListText(text) : validateEditValue(text);
}

std::int32_t Parameter::validateValueListText(const std::u16string& text) const
{
    // Choices without an identifier have no text to match and are passed over.
    for (std::uint32_t choice = 0; choice < valueList_->getSize(); ++choice)
        if (valueList_->hasId(choice) && text == tr(valueList_->getId(choice)))
            return EditAccepted;
    return EditNotFound;
}

void Parameter::addToArray(Array& array) const
{
    const Iid& silent = Iid::silent();
    array.addWString(identifierKey, identifier_, silent);
    array.addWString(nameKey, name_, silent);
    array.addBool(editableKey, editable_, silent);
    array.addBool(visibleKey, visible_, silent);
    array.addWString(descriptionKey, description_, silent);
    array.addWString(helpKey, help_, silent);
    array.addWString(ownerKey, owner_, silent);
    array.addInt(transferableDataBehaviorKey, transferableDataBehavior_, silent);
    array.addInt(detailOptionKey, detailOption_, silent);
    if (defaultValue_)
        array.addElement(defaultValue_->clone(true), defaultKey, silent);
    if (valueList_) {
        array.addArray(valueListKey, valueList_, silent);
        // Storing the list in the array must not leave it tied to that array, as the parameter
        // goes on using it; setValueList clears the pointer likewise.
        valueList_->setBackwardPointer(nullptr);
    }
}

void Parameter::fromArray(const Array& array, bool notify)
{
    // The identifier is read first because it is the fallback for the name: with identifier
    // "width" and no stored name, the name becomes "width". The numeric fallbacks 1 and 0 equal
    // the member initialisers. iid_ and index_ are left as they are.
    identifier_ = array.getWString(identifierKey, std::u16string());
    name_ = array.getWString(nameKey, identifier_);
    editable_ = array.getBool(editableKey, true);
    visible_ = array.getBool(visibleKey, true);
    description_ = array.getWString(descriptionKey, std::u16string());
    help_ = array.getWString(helpKey, std::u16string());
    owner_ = array.getWString(ownerKey, std::u16string());
    transferableDataBehavior_ = array.getInt(transferableDataBehaviorKey, 1);
    detailOption_ = array.getInt(detailOptionKey, 0);
    // The default is cloned because the parameter must own it alone, while the array keeps its
    // element. A missing key clears any earlier default or list.
    defaultValue_ = array.contains(defaultKey) ? array.getValue(defaultKey)->clone(true) : nullptr;
    valueList_ = array.contains(valueListKey) ? array.getArray(valueListKey) : SmartPointer<Array>();
    if (notify)
        notifyChange(std::u16string(), Iid::null());
}

} // namespace kvr::base
