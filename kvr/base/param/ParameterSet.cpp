/*
 * Keeps an ordered array of parameters and, separately, an array of the values they describe.
 * Parameters are wrapped in StorableValue elements, stored under their identifiers, and walked
 * through createIterator. createValues and checkValues send an array through visitParameters,
 * which hands each parameter the work unless its element is a reference. Setters change the state
 * first and then announce it through notifyChange. The stored form holds the identity and the
 * parameters, but not the values.
 */
#include "kvr/base/param/ParameterSet.h"

#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/StorableValue.h"
#include "kvr/base/param/IdentityKeys_p.h"

namespace kvr::base {

namespace {

constexpr char16_t parametersKey[] = u"parameters";

} // namespace

// Both arrays are created at once because other methods dereference them without a test.
ParameterSet::ParameterSet()
    : name_(markDeveloperText(std::u16string())), values_(makeSmartPointer<Array>()),
      parameters_(makeSmartPointer<Array>())
{
}

// The copy starts with an empty values array; the values of the other set are not taken over.
ParameterSet::ParameterSet(const ParameterSet& other)
    : Storable(other), ChangeEventSender(other), identifier_(other.identifier_), name_(other.name_),
      values_(makeSmartPointer<Array>()), parameters_(makeSmartPointer<Array>())
{
    // Array copies share their stored objects; the copy of a set has parameters of its own.
    const Array& source = *other.parameters_;
    parameters_->reserve(source.getSize());
    for (std::uint32_t index = 0; index < source.getSize(); ++index) {
        const SmartPointer<Storable> parameter = source.getStorable(index);
        // An element without a stored object is copied as an empty one, so positions in the copy
        // match those in the source.
        auto value = std::make_unique<StorableValue>(parameter ? parameter->clone() : parameter);
        if (source.hasId(index))
            parameters_->addElement(std::move(value), source.getId(index), Iid::silent());
        else
            parameters_->addElement(std::move(value), Iid::silent());
    }
}

ParameterSet::~ParameterSet() = default;

SmartPointer<Storable> ParameterSet::duplicate() const
{
    return makeSmartPointer<ParameterSet>(*this);
}

void ParameterSet::notifyChange(std::int32_t kind, const std::u16string& key, const std::u16string& text,
                                const Iid& originator) const
{
    sendChangeEvent(iid_, originator, kind, identifier_, key, text);
}

void ParameterSet::setIdentifier(const std::u16string& identifier, bool alsoName, const Iid& originator)
{
    if (identifier != identifier_) {
        // The event already carries the new identifier, so the old one is sent as its text.
        // Renaming "a" to "b" gives identifier "b", key "identifier" and text "a", which lets
        // listeners find what they filed under "a".
        const std::u16string previous = identifier_;
        identifier_ = identifier;
        notifyChange(IdentifierChanged, identifierKey, previous, originator);
    }
    // Stands outside the test above, so the name is brought into line even when the identifier was
    // already right.
    if (alsoName)
        setName(identifier, originator);
}

void ParameterSet::setName(const std::u16string& name, const Iid& originator)
{
    if (name == name_)
        return;
    name_ = name;
    notifyChange(NameChanged, nameKey, {}, originator);
}

void ParameterSet::addParameter(const SmartPointer<Parameter>& parameter, const Iid& originator)
{
    const std::u16string& identifier = parameter->getIdentifier();
    auto value = std::make_unique<StorableValue>(parameter);
    // A parameter with an empty identifier is added without one and can then be fetched only by
    // index. The array is changed silently because the set announces the addition itself.
    if (identifier.empty())
        parameters_->addElement(std::move(value), Iid::silent());
    else
        parameters_->addElement(std::move(value), identifier, Iid::silent());
    notifyChange(ParameterAdded, u"parameter", identifier, originator);
}

std::uint32_t ParameterSet::getParameterCount() const
{
    return parameters_->getSize();
}

std::uint32_t ParameterSet::getVisibleParameterCount() const
{
    std::uint32_t count = 0;
    for (ParameterIterator parameter = createIterator(); !parameter.isAtEnd(); ++parameter)
        if (parameter.getParameter()->isVisible())
            ++count;
    return count;
}

SmartPointer<Parameter> ParameterSet::getParameter(std::uint32_t index) const
{
    return smartDowncast<Parameter>(parameters_->getStorable(index));
}

SmartPointer<Parameter> ParameterSet::getParameter(std::u16string_view identifier)
{
    return smartDowncast<Parameter>(parameters_->getStorable(identifier));
}

SmartPointer<const Parameter> ParameterSet::getParameter(std::u16string_view identifier) const
{
    return smartDowncast<Parameter>(parameters_->getStorable(identifier));
}

ParameterIterator ParameterSet::createIterator() const
{
    // The iterator shares the set's own array rather than a copy.
    return ParameterIterator(parameters_);
}

// The set has no such property of its own; it passes the value on, and the parameters that change
// send their own events.
void ParameterSet::setTransferableDataBehavior(std::int32_t value, bool recursive, const Iid& originator)
{
    for (ParameterIterator parameter = createIterator(); !parameter.isAtEnd(); ++parameter)
        parameter.getParameter()->setTransferableDataBehavior(value, recursive, originator);
}

void ParameterSet::setValues(const SmartPointer<Array>& values, bool check, const Iid& originator)
{
    // The array is shared, so a check corrects the caller's array as well. It runs before the
    // event, so listeners find the corrected values.
    values_ = values;
    if (check)
        checkValues(*values_, originator);
    notifyChange(ValuesChanged, u"values", {}, originator);
}

// A missing element must still be visited, since createValues is to add it; contains therefore
// guards getType. If "a" is a reference, "b" is missing and "c" is a number, then "b" and "c" are
// visited.
template <class Visit>
void ParameterSet::visitParameters(Array& values, Visit visit)
{
    for (ParameterIterator iterator = createIterator(); !iterator.isAtEnd(); ++iterator) {
        const SmartPointer<Parameter> parameter = iterator.getParameter();
        const std::u16string& identifier = parameter->getIdentifier();
        // References are resolved elsewhere, never replaced by defaults.
        if (values.contains(identifier) && values.getType(identifier) == ValueTypeIds::Reference)
            continue;
        visit(*parameter);
    }
}

void ParameterSet::createValues(Array& values, const Iid& originator)
{
    visitParameters(values, [&](Parameter& parameter) { parameter.createValues(values, originator); });
}

void ParameterSet::checkValues(Array& values, const Iid& originator)
{
    visitParameters(values, [&](Parameter& parameter) { parameter.checkValues(values, originator); });
}

// Checks the set's own values; the overload above works on any array the caller supplies.
void ParameterSet::checkValues(const Iid& originator)
{
    checkValues(*values_, originator);
}

void ParameterSet::setDisplayDataConverter(const SmartPointer<DisplayDataConverter>& converter,
                                           const Iid& originator)
{
    if (converter.get() == displayDataConverter_.get())
        return;
    displayDataConverter_ = converter;
    // Reset before the event, so that a listener does not meet display data from the time of the
    // previous converter.
    displayData_ = nullptr;
    notifyChange(DisplayDataConverterChanged, u"displayDataConverter", {}, originator);
}

void ParameterSet::addToArray(Array& array) const
{
    const Iid& silent = Iid::silent();
    array.addWString(identifierKey, identifier_, silent);
    array.addWString(nameKey, name_, silent);
    array.addArray(parametersKey, parameters_, silent);
}

void ParameterSet::fromArray(const Array& array, bool notify)
{
    // The identifier comes first because it stands in for a missing name. values_ is not touched,
    // so the set keeps the values it had.
    identifier_ = array.getWString(identifierKey, std::u16string());
    name_ = array.getWString(nameKey, identifier_);
    // A missing key gives a new empty array instead of a null pointer, which the other methods
    // would dereference.
    parameters_ = array.contains(parametersKey) ? array.getArray(parametersKey) : makeSmartPointer<Array>();
    // Kind -1 with empty texts announces the set as a whole rather than a single property.
    if (notify)
        notifyChange(-1, {}, {}, Iid::null());
}

} // namespace kvr::base
