/*
 * Turns the parser's events into arrays: an array tag opens a new base::Array, and the values read
 * below it are added in order. startElement lets checkPlace judge a tag by the innermost entry of
 * places_, then runs the steps registered for its name, or startValue for a plain value;
 * endElement does the same on the closing side. Text gathers in buffer_, while element_ and
 * reference_ hold what the start tags said until addValue stores the finished value in
 * currentArray_. Values that name other arrays go in as placeholders recorded in list_.
 * endDocument has to come last, because only then are the kinds of the arrays known.
 */
#include "kvr/xml/ArrayHandler.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ValueEnum.h"
#include "kvr/base/data/ValueTypeFactory.h"
#include "kvr/base/version/TemporaryValue.h"
#include "kvr/xml/Limits.h"
#include "kvr/xml/Messages.h"

#include <algorithm>
#include <mutex>

namespace kvr::xml {

using base::ArrayDependencyItemType;
using Kind = ArrayDependencyItemType::Enum;

namespace {

// The id is built once, on first use, and handed out by reference, because addValue passes it
// along with each element it stores.
const Iid& silent()
{
    static const Iid id = Iid::silent();
    return id;
}

// Runs the step; a kvr::Exception of it becomes `message` with the failure as cause.
template <class Step>
void wrapped(const MessageEntry& message, const LogNameEntry& function, Step step)
{
    // Only a kvr::Exception is translated. Anything else, such as a std::bad_alloc from a growing
    // string, passes through unchanged.
    try {
        step();
    } catch (const Exception& failure) {
        throw Exception(failure, LogTextBase(&message), KVR_SITE(function, cat::CLS_ArrayHandler));
    }
}

// Looks at ASCII capitals only, so digits and other characters pass: "float64" is accepted,
// "Float64" is not. startValue asks this before the type lookup, so a capital is refused whatever
// spelling the lookup itself would take.
bool isLowerCase(const std::u16string& name)
{
    return std::none_of(name.begin(), name.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; });
}

// True for names that are not part of the document's structure. It does not say that the name is a
// known type: an unknown name passes here and is refused later by startValue, with a message about
// the name instead of its place.
bool isValueTag(const std::u16string& qName)
{
    return qName != u"data" && qName != u"arr" && qName != u"sto" && qName != u"cus" && qName != u"elem" &&
           qName != u"id" && qName != u"base" && qName != u"item" && qName != u"type";
}

} // namespace

ArrayHandler::ArrayHandler() : list_(new base::ArrayDependencyList) { registerTagHandlers(); }

ArrayHandler::~ArrayHandler() = default;

// The tables are multimaps, so one tag may have several steps, which run in the order they were
// added. The functors hold this pointer, which ties the tables to the handler's own address.
void ArrayHandler::addStart(const std::u16string& tag, bool (ArrayHandler::*member)(const StartElementInfo&))
{
    std::lock_guard guard(startLock_);
    startTable_.emplace(tag, std::make_unique<base::Functor1<ArrayHandler, bool, const StartElementInfo&>>(this, member));
}

void ArrayHandler::addEnd(const std::u16string& tag, bool (ArrayHandler::*member)(const EndElementInfo&))
{
    std::lock_guard guard(endLock_);
    endTable_.emplace(tag, std::make_unique<base::Functor1<ArrayHandler, bool, const EndElementInfo&>>(this, member));
}

void ArrayHandler::registerTagHandlers()
{
    // A tag without a step of its own on one side gets none: the end of `data` or of an
    // array element does nothing, and neither does the start of `id` or `base`.
    addStart(u"data", &ArrayHandler::startData);
    addStart(u"arr", &ArrayHandler::startArray);
    addStart(u"sto", &ArrayHandler::startStorable);
    addStart(u"cus", &ArrayHandler::startCustomizable);
    addStart(u"elem", &ArrayHandler::startArrayElement);
    addEnd(u"elem", &ArrayHandler::endArrayElement);
    addEnd(u"id", &ArrayHandler::endId);
    // Here the tag names an array by address, while `arr` above defines one. A value tag with its
    // own treatment needs an entry in both tables: if one side were missing, startElement or
    // endElement would fall back to startValue or endValue and treat it as a plain value.
    addStart(u"array", &ArrayHandler::startArrayValue);
    addEnd(u"array", &ArrayHandler::endArrayValue);
    addStart(u"storable", &ArrayHandler::startStorableValue);
    addEnd(u"storable", &ArrayHandler::endStorableValue);
    addStart(u"cust", &ArrayHandler::startCustomizableValue);
    addEnd(u"cust", &ArrayHandler::endCustomizableValue);
    addStart(u"reference", &ArrayHandler::startReferenceValue);
    addEnd(u"reference", &ArrayHandler::endReferenceValue);
    addEnd(u"base", &ArrayHandler::endBase);
    addStart(u"item", &ArrayHandler::startItem);
    addEnd(u"item", &ArrayHandler::endItem);
    addStart(u"type", &ArrayHandler::startType);
    addEnd(u"type", &ArrayHandler::endType);
}

// Decides from the innermost open element alone, and changes nothing itself. A refused tag
// therefore leaves places_ and the counters as they were.
ArrayHandler::Place ArrayHandler::checkPlace(const std::u16string& qName)
{
    const Place parent = places_.empty() ? Place::Document : places_.back();
    Place place = Place::Value;
    bool allowed = false;
    switch (parent) {
    case Place::Document:
        place = Place::Data;
        allowed = qName == u"data";
        break;
    case Place::Data:
        place = Place::ArrayTag;
        allowed = qName == u"arr" || qName == u"sto" || qName == u"cus";
        break;
    case Place::ArrayTag:
        place = Place::Element;
        allowed = qName == u"elem";
        break;
    // An element takes at most one identifier and one value, the identifier first. After a value
    // both counters' conditions fail, so an `id` that follows the value is refused just like a
    // second `id`.
    case Place::Element:
        if (qName == u"id") {
            place = Place::Id;
            allowed = elementValues_ == 0 && elementIds_ == 0;
        } else {
            place = qName == u"reference" ? Place::Reference : Place::Value;
            allowed = elementValues_ == 0 && isValueTag(qName);
        }
        break;
    case Place::Reference:
        place = Place::ReferencePart;
        allowed = qName == u"base" || qName == u"item" || qName == u"type";
        break;
    // Identifiers, values and reference parts hold text only, so `allowed` stays false for
    // whatever tag appears inside them.
    default:
        break;
    }
    if (!allowed) {
        // Indexed by the numeric value of Place, so the names must keep the order of that
        // enumeration. A new place needs its name at the same position.
        static const std::u16string names[] = {u"document", u"data", u"array", u"elem", u"id", u"value", u"reference",
                                               u"reference part"};
        throw Exception(LogText(&cat::MSG_TagOutOfPlace, markDeveloperText(qName),
                                markDeveloperText(names[static_cast<int>(parent)])),
                        KVR_SITE(cat::FNC_checkPlace, cat::CLS_ArrayHandler));
    }
    return place;
}

void ArrayHandler::startElement(const std::u16string& uri, const std::u16string& localName,
                                const std::u16string& qName, const AttributesBase& attributes)
{
    // The check comes before the push, since it reads the parent from the top of places_. The
    // counters go up afterwards, so the checks for the next tag in the same element see this one.
    const Place place = checkPlace(qName);
    places_.push_back(place);
    if (place == Place::Value || place == Place::Reference)
        ++elementValues_;
    else if (place == Place::Id)
        ++elementIds_;
    // Text starts afresh at each start tag. That drops the line breaks and indentation gathered
    // between tags, which would otherwise end up in front of an address or a value.
    buffer_.clear();

    const StartElementInfo info{uri, localName, qName, attributes};
    bool found = false;
    {
        // The steps run while the lock is held, so a step that called addStart would ask for the
        // same lock again.
        std::lock_guard guard(startLock_);
        const auto range = startTable_.equal_range(qName);
        for (auto entry = range.first; entry != range.second; ++entry) {
            found = true;
            entry->second->execute(info);
        }
    }
    if (!found && place == Place::Value)
        startValue(info);
}

void ArrayHandler::endElement(const std::u16string& uri, const std::u16string& localName,
                              const std::u16string& qName)
{
    const EndElementInfo info{uri, localName, qName};
    bool found = false;
    {
        std::lock_guard guard(endLock_);
        const auto range = endTable_.equal_range(qName);
        for (auto entry = range.first; entry != range.second; ++entry) {
            found = true;
            entry->second->execute(info);
        }
    }
    // The place is popped only after the steps and endValue have run, so it still describes the
    // closing element here. A plain value is one at Place::Value for which the end table had no
    // entry.
    const Place place = places_.empty() ? Place::Document : places_.back();
    if (!found && place == Place::Value) {
        element_.text = buffer_;
        endValue();
    }
    if (!places_.empty())
        places_.pop_back();
}

void ArrayHandler::characters(const std::u16string& text)
{
    // The parser hands one text over in pieces (around comments, processing
    // instructions, CDATA sections and references): the bound is on what is gathered.
    if (text.size() > maximumTokenLength - buffer_.size())
        throw Exception(LogText(&cat::MSG_TextTooLong, static_cast<std::uint32_t>(maximumTokenLength)),
                        KVR_SITE(cat::FNC_characters, cat::CLS_ArrayHandler));
    // The check above keeps buffer_ at or below maximumTokenLength and also depends on it: the
    // difference is unsigned and would wrap to a huge number if the buffer were ever longer.
    buffer_ += text;
}

void ArrayHandler::endDocument()
{
    static const std::u16string valueTags[] = {u"", u"array", u"storable", u"cust"};
    static const std::u16string arrayTags[] = {u"", u"arr", u"sto", u"cus"};
    // The check waits until here because a value may name an array that is read later. Example: a
    // `storable` value naming address 5 fails if 5 was read as `arr`, while an `array` value
    // naming a `cus` array passes. Addresses under which no array was read are skipped.
    for (const auto& [address, kind] : namedKinds_) {
        const auto defined = definedKinds_.find(address);
        // Plain arrays and settings objects stand in for each other in older data; a
        // stored object's array and any other never do.
        const bool stored = kind == ArrayDependencyItemType::Storable;
        if (defined != definedKinds_.end() && stored != (defined->second == ArrayDependencyItemType::Storable))
            throw Exception(LogText(&cat::MSG_ValueNamesOtherKind, markDeveloperText(valueTags[kind]), address,
                                    markDeveloperText(arrayTags[defined->second])),
                            KVR_SITE(cat::FNC_endDocument, cat::CLS_ArrayHandler));
    }
    currentArray_ = base::SmartPointer<base::Array>();
    list_->setRootArray(rootArray_);
    list_->setDataInfo(rootAddress_, dataVersion_, savedCurrentDataVersion_);
}

// --- data and array tags ---------------------------------------------------------------

bool ArrayHandler::startData(const StartElementInfo& info)
{
    wrapped(cat::MSG_InvalidDataTag, cat::FNC_startData, [&] {
        rootAddress_ = StringConverter::wstringToUInt(info.attributes.getValue(u"root"));
        const std::u16string stdText = info.attributes.getValue(u"ver");
        // `scd` is optional and falls back to the text of `ver`, so both versions are then equal.
        const std::int32_t scdIndex = info.attributes.getIndex(u"scd");
        setVersions(stdText, scdIndex < 0 ? stdText : info.attributes.getValue(scdIndex));
    });
    return true;
}

void ArrayHandler::setVersions(const std::u16string& stdText, const std::u16string& scdText)
{
    // startData calls this inside its own wrapper, so these exceptions surface as the cause of the
    // message about the data tag.
    if (!dataVersion_.fromWString(stdText))
        throw Exception(LogTextBase(&cat::MSG_InvalidStdVersion), KVR_SITE(cat::FNC_setVersions, cat::CLS_ArrayHandler));
    if (!savedCurrentDataVersion_.fromWString(scdText))
        throw Exception(LogTextBase(&cat::MSG_InvalidScdVersion), KVR_SITE(cat::FNC_setVersions, cat::CLS_ArrayHandler));
}

// Shared by the three array tags, which differ only in the kind and in how strictly `uid` is read.
// It relies on rootAddress_ being set already, which holds because checkPlace admits these tags
// only inside `data`.
void ArrayHandler::readArrayTag(const StartElementInfo& info, Kind kind)
{
    const AttributesBase& attributes = info.attributes;
    const std::uint32_t address = StringConverter::wstringToUInt(attributes.getValue(u"addr"));
    const std::uint32_t size = StringConverter::wstringToUInt(attributes.getValue(u"size"));
    const std::int32_t ownerIndex = attributes.getIndex(u"bwp");
    // Zero stands for an array without an owner, as the writer leaves `bwp` out in that case.
    const std::uint32_t owner = ownerIndex < 0 ? 0 : StringConverter::wstringToUInt(attributes.getValue(ownerIndex));
    std::int32_t uid = 0;
    if (kind == ArrayDependencyItemType::Array) {
        const std::int32_t uidIndex = attributes.getIndex(u"uid");
        if (uidIndex >= 0)
            uid = StringConverter::wstringToInt(attributes.getValue(uidIndex));
    } else {
        // Stored objects and settings read `uid` without asking first whether it is present; for a
        // plain array it is optional and 0 means none.
        uid = StringConverter::wstringToInt(attributes.getValue(u"uid"));
    }
    const std::int32_t duplicatesIndex = attributes.getIndex(u"duplicateIDs");
    const bool duplicates =
        duplicatesIndex >= 0 && StringConverter::wstringToBool(attributes.getValue(duplicatesIndex));

    // Two arrays under one address would leave the elements that wait for it pointing
    // into the array read first.
    if (!definedKinds_.emplace(address, kind).second)
        throw Exception(LogText(&cat::MSG_AddressDefinedTwice, address),
                        KVR_SITE(cat::FNC_startArray, cat::CLS_ArrayHandler));

    base::SmartPointer<base::Array> array(new base::Array);
    // The size is a hint for the reservation and is not compared with the number of elements read.
    // With a size of 5000 room for 1024 is reserved, and the array grows from there as elements
    // arrive.
    array->reserve(std::min(size, maximumReservation));
    // This has to happen before the first element is added, since identifiers arrive one by one
    // with the elements.
    if (duplicates)
        array->allowDuplicateIds();
    // From here on, elements go into this array, and currentAddress_ tells the dependency list
    // where their placeholders sit. Both must change together.
    currentArray_ = array;
    if (address == rootAddress_)
        rootArray_ = array;
    currentAddress_ = address;
    list_->addArray(address, kind, array, static_cast<Uid>(uid), owner);
}

bool ArrayHandler::startArray(const StartElementInfo& info)
{
    wrapped(cat::MSG_InvalidArrayTag, cat::FNC_startArray, [&] { readArrayTag(info, ArrayDependencyItemType::Array); });
    return true;
}

bool ArrayHandler::startStorable(const StartElementInfo& info)
{
    wrapped(cat::MSG_InvalidStorableTag, cat::FNC_startArray,
            [&] { readArrayTag(info, ArrayDependencyItemType::Storable); });
    return true;
}

bool ArrayHandler::startCustomizable(const StartElementInfo& info)
{
    wrapped(cat::MSG_InvalidCustomizableTag, cat::FNC_startArray,
            [&] { readArrayTag(info, ArrayDependencyItemType::Customizable); });
    return true;
}

// --- elements ------------------------------------------------------------------------

bool ArrayHandler::startArrayElement(const StartElementInfo& info)
{
    wrapped(cat::MSG_InvalidArrayElementTag, cat::FNC_startArrayElement, [&] {
        // A fresh record keeps the identifier, flags and quantity of the previous element from
        // leaking into this one, as those fields are written only when the document supplies them.
        element_ = ElementRecord();
        elementValues_ = 0;
        elementIds_ = 0;
        element_.index = StringConverter::wstringToUInt(info.attributes.getValue(u"idx"));
        // The next index equals the number of elements already stored, so the third element must
        // carry `idx` 2. This works because an element adds exactly one value: checkPlace refuses
        // a second, and endArrayElement refuses none.
        const std::uint32_t expected = currentArray_->getSize();
        if (element_.index != expected)
            throw Exception(LogText(&cat::MSG_IndexOutOfSequence, element_.index, expected),
                            KVR_SITE(cat::FNC_startArrayElement, cat::CLS_ArrayHandler));
    });
    return true;
}

bool ArrayHandler::endArrayElement(const EndElementInfo&)
{
    if (elementValues_ == 0)
        throw Exception(LogText(&cat::MSG_ElementWithoutValue, element_.index),
                        KVR_SITE(cat::FNC_startArrayElement, cat::CLS_ArrayHandler));
    elementValues_ = 0;
    return true;
}

bool ArrayHandler::endId(const EndElementInfo&)
{
    // An empty identifier is accepted here, and addValue then treats the element as having none.
    element_.id = buffer_;
    return true;
}

void ArrayHandler::readFlags(const AttributesBase& attributes)
{
    const std::int32_t index = attributes.getIndex(u"flags");
    if (index < 0)
        return;
    const std::uint8_t read = StringConverter::wstringToUChar(attributes.getValue(index));
    // Bit 0x02 is not taken from the document but kept from the element's default flags. If the
    // default has that bit clear, a value of 3 in the document becomes 1.
    element_.flags = static_cast<std::uint8_t>((read & ~0x02) | (element_.flags & 0x02));
}

void ArrayHandler::startValue(const StartElementInfo& info)
{
    const std::u16string& name = info.qName;
    base::ValueTypeId type = base::ValueTypeIds::None;
    bool known = isLowerCase(name);
    if (known) {
        // A failed lookup is not passed on as it is: it ends in the same invalid-name message as a
        // name with capitals.
        try {
            type = base::ValueEnum::getType(name.c_str(), false);
        } catch (const Exception&) {
            known = false;
        }
    }
    if (!known)
        throw Exception(LogTextBase(&cat::MSG_InvalidTagName), KVR_SITE(cat::FNC_startValue, cat::CLS_ArrayHandler));
    element_.type = type;
    wrapped(cat::MSG_InvalidValueTag, cat::FNC_startValue, [&] {
        // The quantity is a signed short in the document and unsigned in memory; the cast restores
        // the upper half, so -25536 becomes 40000.
        const std::int32_t quantityIndex = info.attributes.getIndex(u"qty");
        if (quantityIndex >= 0)
            element_.quantityId =
                static_cast<std::uint16_t>(StringConverter::wstringToShort(info.attributes.getValue(quantityIndex)));
        readFlags(info.attributes);
    });
}

void ArrayHandler::endValue()
{
    // The type was fixed by the start tag, and the text is complete only now. A nil value ignores
    // its text. A conversion failure is not wrapped here and reaches the caller with its own
    // message.
    std::unique_ptr<base::ValueType> value = base::ValueTypeFactory::make(element_.type);
    // The input holds no NUL (XML does not allow it), so the text is whole.
    if (element_.type != base::ValueTypeIds::Nil)
        value->fromWString(element_.text.c_str(), false);
    addValue(std::move(value));
}

// Only the flags come from the start tag; the address is the element's text and is read by the
// matching end step.
bool ArrayHandler::startArrayValue(const StartElementInfo& info)
{
    wrapped(cat::MSG_InvalidValueTag, cat::FNC_startValue, [&] { readFlags(info.attributes); });
    return true;
}

bool ArrayHandler::startStorableValue(const StartElementInfo& info) { return startArrayValue(info); }

bool ArrayHandler::startCustomizableValue(const StartElementInfo& info) { return startArrayValue(info); }

bool ArrayHandler::endArrayValue(const EndElementInfo&)
{
    wrapped(cat::MSG_InvalidArrayTag, cat::FNC_addPlaceholder, [&] { addPlaceholder(ArrayDependencyItemType::Array); });
    return true;
}

bool ArrayHandler::endStorableValue(const EndElementInfo&)
{
    wrapped(cat::MSG_InvalidStorableTag, cat::FNC_addPlaceholder,
            [&] { addPlaceholder(ArrayDependencyItemType::Storable); });
    return true;
}

bool ArrayHandler::endCustomizableValue(const EndElementInfo&)
{
    wrapped(cat::MSG_InvalidCustomizableTag, cat::FNC_addPlaceholder,
            [&] { addPlaceholder(ArrayDependencyItemType::Customizable); });
    return true;
}

bool ArrayHandler::startReferenceValue(const StartElementInfo& info)
{
    wrapped(cat::MSG_InvalidValueTag, cat::FNC_startValue, [&] {
        // Without the reset, the optional quantity and uid of an earlier reference would stay in
        // the record, since startType writes them only when their attributes are present.
        reference_.reset();
        reference_.linked = StringConverter::wstringToBool(info.attributes.getValue(u"lnk"));
        reference_.usage = StringConverter::wstringToInt(info.attributes.getValue(u"usg"));
        readFlags(info.attributes);
    });
    return true;
}

bool ArrayHandler::endReferenceValue(const EndElementInfo&)
{
    // The record notes the array and index where the placeholder is about to go, so the
    // placeholder itself needs no address and gets 0. The three parts inside only fill fields, so
    // their order does not matter.
    reference_.containerKey = currentAddress_;
    reference_.index = static_cast<std::int32_t>(element_.index);
    addValue(std::make_unique<base::TemporaryValue>(0, ArrayDependencyItemType::Reference));
    list_->addReference(reference_);
    return true;
}

bool ArrayHandler::endBase(const EndElementInfo&)
{
    reference_.baseKey = StringConverter::wstringToUInt(buffer_);
    return true;
}

bool ArrayHandler::startItem(const StartElementInfo& info)
{
    reference_.separator = info.attributes.getValue(u"sep");
    return true;
}

bool ArrayHandler::endItem(const EndElementInfo&)
{
    reference_.path = buffer_;
    return true;
}

bool ArrayHandler::startType(const StartElementInfo& info)
{
    const std::int32_t quantityIndex = info.attributes.getIndex(u"qty");
    if (quantityIndex >= 0)
        reference_.quantityId =
            static_cast<std::uint16_t>(StringConverter::wstringToShort(info.attributes.getValue(quantityIndex)));
    const std::int32_t uidIndex = info.attributes.getIndex(u"uid");
    if (uidIndex >= 0)
        reference_.storableUid = static_cast<std::uint32_t>(StringConverter::wstringToInt(info.attributes.getValue(uidIndex)));
    return true;
}

bool ArrayHandler::endType(const EndElementInfo&)
{
    reference_.typeId = static_cast<std::uint32_t>(StringConverter::wstringToInt(buffer_, true));
    return true;
}

void ArrayHandler::addPlaceholder(Kind kind)
{
    // The named array need not have been read yet. The pair in namedKinds_ serves the kind check
    // in endDocument, and the dependency tells the list which slot waits for which address.
    const std::uint32_t address = StringConverter::wstringToUInt(buffer_);
    addValue(std::make_unique<base::TemporaryValue>(address, kind));
    namedKinds_.emplace_back(address, kind);
    list_->addDependency(currentAddress_, static_cast<std::int32_t>(element_.index), address);
}

// Plain values, placeholders and references all enter the current array through here, and
// ownership moves to the array. Flags and quantity are set first, while the value is still at
// hand.
void ArrayHandler::addValue(std::unique_ptr<base::ValueType> value)
{
    if (element_.flags != base::ValueType::defaultFlags)
        value->setFlags(element_.flags);
    if (element_.quantityId != 0)
        value->setQuantityId(element_.quantityId);
    if (element_.id.empty())
        currentArray_->addElement(std::move(value), silent());
    else
        currentArray_->addElement(std::move(value), element_.id, silent());
}

} // namespace kvr::xml
