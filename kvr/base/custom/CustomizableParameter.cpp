/*
 * Describes a nested settings object through a parameter set that the object fills itself. The
 * constructor prepares the set, lets the object add its parameters, binds the set to the object
 * and then hands it to the container. Later, editability is worked out on demand by counting the
 * nested parameters, while the summary comes from the object found in the array passed in. The
 * flag that ties editability to the children is stored beside the container's own keys.
 */
#include "kvr/base/custom/CustomizableParameter.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/custom/Customizable.h"
#include "kvr/base/Messages.h"
#include "kvr/base/param/ParameterIterator.h"

namespace kvr::base {

namespace {

constexpr char16_t editableFollowsChildrenKey[] = u"editable follows children";

TypeInfoList typesOf(const SmartPointer<Customizable>& customizable)
{
    return customizable ? TypeInfoList(customizable->getTypeInfo()) : TypeInfoList();
}

} // namespace

CustomizableParameter::CustomizableParameter(const std::u16string& identifier, const std::u16string& name,
                                             const ParameterCreationOptions& options,
                                             const std::u16string& description, const std::u16string& help,
                                             const std::u16string& owner,
                                             const SmartPointer<Customizable>& customizable)
    : ContainerParameter(identifier, name, options.isEditable(), options.isVisible(), description, help, owner,
                         typesOf(customizable), SmartPointer<ParameterSet>())
{
    // Without an object the parameter keeps the null set passed to the base class, for which
    // getEditableState answers 1.
    if (!customizable)
        return;
    const Iid& silent = Iid::silent();
    const auto set = makeSmartPointer<ParameterSet>();
    set->setIdentifier(StringConverter::uintToWString(customizable->getUid()), false, silent);
    set->setName(customizable->getTypeName(), silent);
    try {
        customizable->createParameterSet(options, *set, silent);
    } catch (const kvr::Exception&) {
        // The parameters made before the failure still describe the object.
    }
    setDefaultValue(nullptr, silent);
    // Binding comes after createParameterSet, when the set already has its parameters, and before
    // setParameterSet, so the container receives a finished set.
    set->setValues(customizable, false, silent);
    setParameterSet(set, silent);
}

CustomizableParameter::CustomizableParameter()
    : CustomizableParameter(u"", u"", ParameterCreationOptions::defaults(), u"", u"", u"", {})
{
}

SmartPointer<Storable> CustomizableParameter::duplicate() const
{
    return makeSmartPointer<CustomizableParameter>(*this);
}

bool CustomizableParameter::isEditable() const
{
    // The parameter's own flag wins: when it is off, editable children change nothing. Otherwise a
    // partly editable set is enough, since state 2 also counts as editable.
    if (!Parameter::isEditable())
        return false;
    return !editableFollowsChildren_ || getEditableState() != 0;
}

std::int32_t CustomizableParameter::getEditableState() const
{
    const SmartPointer<const ParameterSet> set = getParameterSet();
    if (!set)
        return 1;
    std::uint32_t count = 0;
    std::uint32_t editable = 0;
    for (ParameterIterator it = set->createIterator(); !it.isAtEnd(); ++it) {
        // A null parameter is counted but never as editable, so a single one rules out state 1.
        ++count;
        if (const SmartPointer<Parameter> parameter = it.getParameter(); parameter && parameter->isEditable())
            ++editable;
    }
    // Tested before the zero case so that an empty set (0 of 0) answers 1 and not 0. With three
    // parameters, 3 editable give 1, 1 gives 2 and 0 gives 0.
    if (editable == count)
        return 1;
    return editable == 0 ? 0 : 2;
}

void CustomizableParameter::setEditableFollowsChildren(bool follows, const Iid& originator)
{
    editableFollowsChildren_ = follows;
    notifyChange(u"parameterSet", originator);
}

std::u16string CustomizableParameter::editValueToWString(const Array& data, std::uint32_t) const
{
    return renderSummary(getSummaryFormat(data));
}

SmartPointer<SummaryFormat> CustomizableParameter::getSummaryFormat(const Array& data) const
{
    try {
        const auto index = static_cast<std::uint32_t>(getIndex(data));
        const std::int32_t type = data.getType(index);
        // Such elements get the empty format before getArray is tried on them.
        if (type == ValueTypeIds::Nil || type == ValueTypeIds::Reference)
            return SummaryFormat::getEmpty();
        const SmartPointer<Array> nested = data.getArray(index);
        // The check makes the static_cast below valid. Its exception is caught by the first
        // handler here, so callers see the summary error with this one passed along as its cause.
        if (!nested->isOfType(Customizable::uid))
            throw kvr::Exception(kvr::LogTextBase(&cat::MSG_ValueIsNotACustomizable),
                                 KVR_SITE(cat::FNC_getSummaryFormat, cat::CLS_CustomizableParameter));
        return static_cast<const Customizable&>(*nested).getSummary();
    } catch (const kvr::Exception& e) {
        throw kvr::Exception(e, kvr::LogTextBase(&cat::MSG_ErrorGettingSummaryFormat),
                             KVR_SITE(cat::FNC_getSummaryFormat, cat::CLS_CustomizableParameter));
    } catch (const kvr::FatalException&) {
        // Must stand before the catch-all, which would otherwise turn a fatal error into an
        // ordinary exception.
        throw;
    } catch (...) {
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_ErrorGettingSummaryFormat),
                             KVR_SITE(cat::FNC_getSummaryFormat, cat::CLS_CustomizableParameter));
    }
}

void CustomizableParameter::addToArray(Array& array) const
{
    ContainerParameter::addToArray(array);
    array.addBool(editableFollowsChildrenKey, editableFollowsChildren_, Iid::null());
}

void CustomizableParameter::fromArray(const Array& array, bool notify)
{
    // The container is told not to notify, because the flag is still to be read; listeners get one
    // notification at the end, when both parts are in place.
    ContainerParameter::fromArray(array, false);
    // Without a type list in the array, the flag keeps its present value.
    if (array.contains(u"typeInfoList"))
        editableFollowsChildren_ = array.getBool(editableFollowsChildrenKey);
    if (notify)
        notifyChange(std::u16string(), getIid());
}

} // namespace kvr::base
