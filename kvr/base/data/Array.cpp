/*
 * Keeps an ordered list of typed values, optionally named by identifiers, and reports changes to
 * listeners, to links on the elements and to the parent. The vector, the identifier index and the
 * current element all point at the same element objects and have to be changed together. Adding,
 * inserting and setting run a hook that may veto, store the value, inform links, run a second hook
 * and then send the changes. Hooks and listeners may call back into the array, so elements taken
 * out during an operation are retired and deleted later. Positions are cached in the elements and
 * renumbered on demand.
 */
#include "kvr/base/data/Array.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/StringConverter.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/data/Array_p.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/Messages.h"
#include "kvr/base/unit/Unit.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/base/data/ValueType.h"
#include "kvr/base/data/ValueTypeFactory.h"
#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/data/Storable.h"
#include "kvr/base/data/StorableValue.h"
#include "kvr/base/data/Bool.h"
#include "kvr/base/data/Char.h"
#include "kvr/base/data/Double.h"
#include "kvr/base/data/Float.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/Long.h"
#include "kvr/base/data/Nil.h"
#include "kvr/base/data/Reference.h"
#include "kvr/base/data/ReferenceValue.h"
#include "kvr/base/data/Short.h"
#include "kvr/base/data/String.h"
#include "kvr/base/data/UChar.h"
#include "kvr/base/data/UInt.h"
#include "kvr/base/data/ULong.h"
#include "kvr/base/data/WChar.h"
#include "kvr/base/data/WString.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kvr::base {

namespace {

constexpr ValueTypeId storableType = ValueTypeIds::Storable;
// One bit of the flags; isUsed tests it and setUsed changes it without touching the other bits.
constexpr std::uint8_t usedFlag = 4;

// A change made with this originator is not reported: the send methods compare against it and
// return at once.
const kvr::Iid silent = kvr::Iid::silent();

// A hook refuses a change by throwing this message. The modifying methods then give up the change
// and return without an error, addElement with -1, while other exceptions reach the caller.
bool isVeto(const kvr::Exception& e)
{
    return e.matches(&cat::MSG_VetoArrayChange, nullptr, nullptr, nullptr, 0, 0);
}

// Identifiers inserted into messages are shown untranslated.
std::u16string markedId(std::u16string_view id)
{
    std::u16string text(1, u'\uE000');
    text += id;
    return text;
}

[[noreturn]] void throwItemNotFound(std::u16string_view id, const kvr::LogNameEntry& function)
{
    throw kvr::Exception(kvr::LogText(&cat::MSG_ItemNotFound, markedId(id)), KVR_SITE(function, cat::CLS_Array));
}

// For exceptions that are not of the library's own type. The callers log here and then rethrow, so
// the log entry names the operation that was interrupted.
void logUnexpected(const kvr::MessageEntry& message, const kvr::LogNameEntry& function)
{
    kvr::Log::write(kvr::LogItem(kvr::LogTextBase(&message), KVR_SITE(function, cat::CLS_Array), kvr::LogTypeError));
}

// The position that an identifier of the form "[n]" names. Plain decimal positions
// are read here without the converter, so that a look-up that misses costs no
// exception; any other bracketed text goes through the converter's full rules.
std::optional<std::uint32_t> indexForm(std::u16string_view id)
{
    // The shortest index form has three characters, as in "[0]"; "[]" and "[55" name no position.
    if (id.size() < 3 || id.front() != u'[' || id.back() != u']')
        return std::nullopt;
    const std::u16string_view digits = id.substr(1, id.size() - 2);
    if (std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
        // The value is kept in 64 bits and tested after each digit, so the sum itself cannot
        // overflow. "[4294967295]" is the largest position read, and "[4294967296]" yields none.
        std::uint64_t value = 0;
        for (const char16_t c : digits) {
            value = value * 10 + static_cast<std::uint64_t>(c - u'0');
            if (value > std::numeric_limits<std::uint32_t>::max())
                return std::nullopt;
        }
        return static_cast<std::uint32_t>(value);
    }
    try {
        return kvr::StringConverter::wstringToIndex(std::u16string(id));
    } catch (const kvr::Exception&) {
        // Text that the converter rejects is treated as no index form, so the look-up ends as a
        // plain miss instead of an error.
        return std::nullopt;
    }
}

// The value type of what a reference value points at.
ValueTypeId referenceTargetType(const ValueType& value)
{
    return value.getReference()->getTypeInfo().getType();
}

} // namespace

// --- construction ----------------------------------------------------------------------

Array::Array() : identifierIndex_(std::make_unique<detail::ArrayIdentifierIndex>()) {}

namespace {

// Destroying an array destroys the arrays that only it holds, and theirs in turn. The
// outermost destruction on a thread collects the nested arrays here and releases them
// one after the other, so that a deep tree costs a loop instead of a recursion as deep
// as the tree.
thread_local std::vector<SmartPointer<Array>>* nestedToRelease = nullptr;

} // namespace

// Deletes the elements and lets go of the nested arrays without recursion. Take an array A holding
// B, which holds C: the destructor of A collects B and releases it in the loop, the destructor of
// B finds the list of A in place, adds C to it and returns, and the same loop then releases C. The
// stack stays equally deep for a chain of any length. A nested array that somebody else still
// holds just loses this one holder.
Array::~Array()
{
    destroying_ = true;
    {
        MutexLocker locker(sharedLockGuard_);
        sharedLock_.release();
    }
    current_ = nullptr;
    identifierIndex_->clear();

    std::vector<SmartPointer<Array>> own;
    // The pointer is per thread, so destructions on different threads keep separate lists. The one
    // that finds it unset owns the list and has to empty it and reset the pointer at the end.
    const bool outermost = nestedToRelease == nullptr;
    if (outermost)
        nestedToRelease = &own;
    std::vector<SmartPointer<Array>>& nested = *nestedToRelease;
    // The element goes first (its node lets go of the nested array's backward pointer);
    // the nested array waits in the list.
    const auto destroy = [&nested](ArrayElement* element) {
        // The nested array is taken from the value before the element is deleted, so it outlives
        // its element. A value without an array gives an empty pointer and adds nothing.
        const ValueType* value = element->getValue();
        if (value && value->getType() == valueType)
            if (SmartPointer<Array> array = value->toArray(false))
                nested.push_back(std::move(array));
        delete element;
    };
    // The members are emptied before the first element goes, so code called back meanwhile does
    // not find pointers to deleted elements.
    for (ArrayElement* element : std::exchange(elements_, {}))
        destroy(element);
    for (const auto& retired : std::exchange(retired_, {}))
        destroy(retired.first);
    if (!outermost)
        return;
    // The entry is moved out and popped before its array is released, because the release may
    // append to the same list and move its storage.
    while (!own.empty()) {
        // Released at the end of the step; its own nested arrays join the list.
        const SmartPointer<Array> next = std::move(own.back());
        own.pop_back();
    }
    nestedToRelease = nullptr;
}

void Array::reserve(std::uint32_t count)
{
    elements_.reserve(count);
    identifierIndex_->reserve(count);
}

// Answers the former mode, so that a caller can change it for a while and put it back. Setting the
// mode that is already there sends no change.
TypeConversionMode Array::setTypeConversionMode(TypeConversionMode mode, const Iid& originator)
{
    Scope scope(*this);
    const TypeConversionMode previous = std::exchange(typeConversionMode_, mode);
    if (previous != mode)
        sendChange(ArrayChangeSubject::TypeConversionMode, originator);
    return previous;
}

SmartPointer<SmartBodyWrapper<ReadWriteMutex>> Array::getSharedLock() const
{
    // The pointer is copied while the guard is held. The caller's copy keeps the lock object alive
    // even if another thread replaces it right afterwards.
    MutexLocker locker(sharedLockGuard_);
    return sharedLock_;
}

void Array::setSharedLock(const SmartPointer<SmartBodyWrapper<ReadWriteMutex>>& lock)
{
    MutexLocker locker(sharedLockGuard_);
    sharedLock_ = lock;
}

void Array::shareLock(const Array& source)
{
    // The guard of the source is released before the own one is taken. The two are not held
    // together, so two arrays that share with each other on different threads cannot block.
    setSharedLock(source.getSharedLock());
}

// --- positions and look-ups ----------------------------------------------------------------

void Array::renumber() const
{
    const auto size = static_cast<std::uint32_t>(elements_.size());
    // Positions below validIndexCount_ are right already and are skipped. After a removal at 2
    // from six elements the count is 2 and five remain, so 2, 3 and 4 are written.
    for (std::uint32_t position = validIndexCount_; position < size; ++position)
        elements_[position]->setCachedIndex(static_cast<std::int32_t>(position));
    validIndexCount_ = size;
}

void Array::lowerValidIndexCount(std::uint32_t index)
{
    // To be called with the first position that an insertion or removal shifts. Cached positions
    // from there on count as stale until renumber runs; an earlier, lower mark is kept.
    validIndexCount_ = std::min(validIndexCount_, index);
}

std::uint32_t Array::positionOf(const ArrayElement& element) const
{
    // The element has to be in this array. Its cached position is trusted only below
    // validIndexCount_; a negative one becomes a large unsigned number here and so leads to
    // renumbering as well.
    const auto cached = static_cast<std::uint32_t>(element.getCachedIndex());
    if (cached < validIndexCount_)
        return cached;
    renumber();
    return static_cast<std::uint32_t>(element.getCachedIndex());
}

// Refuses an index outside the array and, for one inside, makes sure that the cached position of
// that element is right. Code after this call can therefore use elements_[index] directly. The
// function name appears in the exception only.
void Array::checkIndex(std::uint32_t index, const LogNameEntry* function) const
{
    const std::uint32_t size = getSize();
    if (index >= size) {
        const LogNameEntry& name = function ? *function : cat::FNC_checkIndex;
        throw kvr::Exception(kvr::LogText(&cat::MSG_IndexOutOfRange, index, 0u, size - 1u),
                             KVR_SITE(name, cat::CLS_Array));
    }
    if (index >= validIndexCount_)
        renumber();
}

ArrayElement* Array::getElement(std::uint32_t index) const
{
    checkIndex(index, &cat::FNC_getElement);
    return elements_[index];
}

// Looks for identifiers alone, not for the form "[n]". With a function name a miss throws; without
// one it gives null, which is how getOr learns that the default is wanted.
ValueType* Array::findValue(std::u16string_view id, const LogNameEntry* function) const
{
    if (ArrayElement* element = identifierIndex_->find(id))
        return element->getValue();
    if (function)
        throwItemNotFound(id, *function);
    return nullptr;
}

bool Array::contains(std::u16string_view id) const
{
    // A text such as "[0]" counts here only if an element carries it as its identifier.
    return identifierIndex_->find(id) != nullptr;
}

// An identifier goes before a position: "[2]" finds the element that bears this name, and only
// without one the third element. A position past the end is a miss here, not an error.
ArrayElement* Array::tryFindElement(std::u16string_view id) const
{
    if (ArrayElement* element = identifierIndex_->find(id))
        return element;
    const std::optional<std::uint32_t> index = indexForm(id);
    if (!index || *index >= getSize())
        return nullptr;
    if (*index >= validIndexCount_)
        renumber();
    return elements_[*index];
}

ArrayElement* Array::findElement(std::u16string_view id, const LogNameEntry* function) const
{
    if (ArrayElement* element = tryFindElement(id))
        return element;
    throwItemNotFound(id, function ? *function : cat::FNC_findElement);
}

std::uint32_t Array::getIndex(std::u16string_view id) const
{
    return positionOf(*findElement(id, &cat::FNC_getIndex));
}

ValueType& Array::valueAt(std::uint32_t index, const LogNameEntry* function) const
{
    checkIndex(index, function);
    return *elements_[index]->getValue();
}

ValueType* Array::getValue(std::uint32_t index) const
{
    return &valueAt(index, &cat::FNC_getValue);
}

ValueType* Array::getValue(std::u16string_view id) const
{
    return findValue(id, &cat::FNC_getValue);
}

// For a nested array that acts as a container this gives the value inside it, so the caller need
// not know about the wrapping. Other elements give their own value.
ValueType* Array::getElementOrContainerValue(std::uint32_t index) const
{
    ValueType* value = getValue(index);
    if (value->getType() == valueType) {
        const SmartPointer<Array> nested = value->toArray(false);
        if (nested && nested->isValueContainer())
            return nested->getContainerValue();
    }
    return value;
}

std::int32_t Array::getType(std::uint32_t index) const
{
    return valueAt(index, &cat::FNC_getType).getType();
}

std::int32_t Array::getType(std::u16string_view id) const
{
    // Goes through findElement and so accepts "[3]" as well, unlike the typed getters by
    // identifier, which use findValue.
    return findElement(id, &cat::FNC_getType)->getValue()->getType();
}

TypeInfo Array::getTypeInfo(std::uint32_t index) const
{
    return valueAt(index, &cat::FNC_getTypeInfo).getTypeInfo();
}

std::uint16_t Array::getQuantityId(std::uint32_t index) const
{
    return valueAt(index, &cat::FNC_getQuantityId).getQuantityId();
}

bool Array::isQuantifiable(std::uint32_t index) const
{
    return valueAt(index, &cat::FNC_isQuantifiable).isQuantifiable();
}

bool Array::hasId(std::uint32_t index) const
{
    checkIndex(index, &cat::FNC_hasId);
    return elements_[index]->hasId();
}

const std::u16string& Array::getId(std::uint32_t index) const
{
    checkIndex(index, &cat::FNC_getId);
    return elements_[index]->getId();
}

std::uint8_t Array::getFlags(std::uint32_t index) const
{
    return valueAt(index, &cat::FNC_getFlags).getFlags();
}

bool Array::isUsed(std::u16string_view id) const
{
    return (findElement(id, &cat::FNC_isUsed)->getValue()->getFlags() & usedFlag) != 0;
}

// --- the current element -------------------------------------------------------------------

void Array::clearCurrent(const Iid& originator)
{
    Scope scope(*this);
    if (!current_)
        return;
    current_ = nullptr;
    sendChange(ArrayChangeSubject::Current, originator);
}

// The current element is kept as a pointer, not as a position, so it stays the same one when
// others are inserted or removed in front of it. Choosing it again sends no change.
void Array::setCurrent(std::u16string_view id, const Iid& originator)
{
    Scope scope(*this);
    ArrayElement* element = findElement(id, &cat::FNC_setCurrent);
    if (element == current_)
        return;
    current_ = element;
    sendChange(ArrayChangeSubject::Current, originator);
}

void Array::setCurrent(std::uint32_t index, const Iid& originator)
{
    Scope scope(*this);
    checkIndex(index, &cat::FNC_setCurrent);
    if (elements_[index] == current_)
        return;
    current_ = elements_[index];
    sendChange(ArrayChangeSubject::Current, originator);
}

// Works out the position at the time of the call, so the result follows earlier insertions and
// removals. Without a current element it throws rather than giving a special number.
std::uint32_t Array::getIndex() const
{
    if (!current_)
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_CurrentElementNotAvailable),
                             KVR_SITE(cat::FNC_getIndex, cat::CLS_Array));
    return positionOf(*current_);
}

const std::u16string& Array::getId() const
{
    if (!current_)
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_CurrentElementNotAvailable),
                             KVR_SITE(cat::FNC_getId, cat::CLS_Array));
    return current_->getId();
}

// --- typed access ----------------------------------------------------------------------------

namespace {

// One conversion variant per requested type: the type id that strict mode demands
// and the value's own conversion.
template <class T>
struct Conversion;

// Serves the types whose C++ type alone tells which conversion is meant. Strict mode compares
// typeId with the type of the value; the other modes call convert without that test.
#define KVR_ARRAY_CONVERSION(Type, id, call)                                                                         \
    template <>                                                                                                      \
    struct Conversion<Type> {                                                                                        \
        static constexpr std::int32_t typeId = id;                                                                   \
        static Type convert(const ValueType& value, bool force) { return call; }                                     \
    }

KVR_ARRAY_CONVERSION(bool, 11, value.toBool(force));
KVR_ARRAY_CONVERSION(char, 21, value.toChar(force));
KVR_ARRAY_CONVERSION(std::uint8_t, 31, value.toUChar(force));
KVR_ARRAY_CONVERSION(char16_t, 41, value.toWChar(force));
KVR_ARRAY_CONVERSION(std::int16_t, 51, value.toShort(force));
KVR_ARRAY_CONVERSION(float, 91, value.toFloat(force));
KVR_ARRAY_CONVERSION(double, 121, value.toDouble(force));
// The flag is dropped for strings, arrays and stored objects, so the forced mode treats them just
// as the plain converting mode does.
KVR_ARRAY_CONVERSION(std::string, 131, ((void)force, value.toString()));
KVR_ARRAY_CONVERSION(std::u16string, 141, ((void)force, value.toWString()));
KVR_ARRAY_CONVERSION(SmartPointer<Array>, Array::valueType, ((void)force, value.toArray(false)));
KVR_ARRAY_CONVERSION(SmartPointer<Storable>, storableType, ((void)force, value.getStorable()));

#undef KVR_ARRAY_CONVERSION

// Long and Int, and ULong and UInt, share their C++ types: tags tell them apart.
struct LongTag {};
struct ULongTag {};
struct IntTag {};
struct UIntTag {};

template <>
struct Conversion<LongTag> {
    using Result = std::int32_t;
    static constexpr std::int32_t typeId = 71;
    static Result convert(const ValueType& value, bool force) { return value.toLong(force); }
};
template <>
struct Conversion<ULongTag> {
    using Result = std::uint32_t;
    static constexpr std::int32_t typeId = 81;
    static Result convert(const ValueType& value, bool force) { return value.toULong(force); }
};
template <>
struct Conversion<IntTag> {
    using Result = std::int32_t;
    static constexpr std::int32_t typeId = 101;
    static Result convert(const ValueType& value, bool force) { return value.toInt(force); }
};
template <>
struct Conversion<UIntTag> {
    using Result = std::uint32_t;
    static constexpr std::int32_t typeId = 111;
    static Result convert(const ValueType& value, bool force) { return value.toUInt(force); }
};

template <class T>
struct ResultOf {
    using type = T;
};
// Chosen when the conversion declares a Result, which the four tags do. getOr<LongTag> therefore
// gives a std::int32_t and not a tag, while getOr<double> uses the general form above.
template <class T>
    requires requires { typename Conversion<T>::Result; }
struct ResultOf<T> {
    using type = typename Conversion<T>::Result;
};

} // namespace

template <class T>
auto Array::convertValue(const ValueType& value, const LogNameEntry* function) const
{
    const LogNameEntry& name = function ? *function : cat::FNC_convertValue;
    if (typeConversionMode_ == TypeConversionMode::Strict) {
        std::int32_t type = value.getType();
        if (type == ValueTypeIds::Reference) {
            // A reference is judged by the type of what it points at.
            try {
                type = referenceTargetType(value);
            } catch (const kvr::Exception& e) {
                // The original exception goes along as the cause, so the log shows why the type of
                // the target could not be read.
                throw kvr::Exception(e, kvr::LogTextBase(&cat::MSG_TypeInformationUnavailable),
                                     KVR_SITE(name, cat::CLS_Array));
            }
        }
        if (type != Conversion<T>::typeId)
            throw kvr::Exception(kvr::LogTextBase(&cat::MSG_IncompatibleTypes), KVR_SITE(name, cat::CLS_Array));
    }
    try {
        return Conversion<T>::convert(value, typeConversionMode_ == TypeConversionMode::Forced);
    } catch (const kvr::Exception& e) {
        throw kvr::Exception(e, kvr::LogTextBase(&cat::MSG_ErrorGettingValue), KVR_SITE(name, cat::CLS_Array));
    }
}

template <class T>
auto Array::getAt(std::uint32_t index, const LogNameEntry* function) const
{
    return convertValue<T>(valueAt(index, function), function);
}

template <class T>
auto Array::getById(std::u16string_view id, const LogNameEntry* function) const
{
    // The result is used without a test because findValue throws on a miss when it has a function
    // name. Callers therefore have to pass one.
    return convertValue<T>(*findValue(id, function), function);
}

// The default stands in for a missing identifier only. A value that is present but cannot be
// converted throws just as it does in the getters without a default.
template <class T, class Default>
auto Array::getOr(std::u16string_view id, const Default& defaultValue, const LogNameEntry* function) const
{
    using Result = typename ResultOf<T>::type;
    const ValueType* value = findValue(id, nullptr);
    return value ? Result(convertValue<T>(*value, function)) : Result(defaultValue);
}

// Here Strict mode wants the value itself to be a reference. convertValue differs: it looks
// through a reference and judges the type of the target.
Reference* Array::convertToReference(const ValueType& value, const LogNameEntry* function) const
{
    const LogNameEntry& name = function ? *function : cat::FNC_convertValue;
    if (typeConversionMode_ == TypeConversionMode::Strict && value.getType() != ValueTypeIds::Reference)
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_IncompatibleTypes), KVR_SITE(name, cat::CLS_Array));
    try {
        return value.getReference();
    } catch (const kvr::Exception& e) {
        throw kvr::Exception(e, kvr::LogTextBase(&cat::MSG_ErrorGettingValue), KVR_SITE(name, cat::CLS_Array));
    }
}

bool Array::getBool(std::uint32_t index) const { return getAt<bool>(index, &cat::FNC_getBool); }
bool Array::getBool(std::u16string_view id) const { return getById<bool>(id, &cat::FNC_getBool); }
bool Array::getBool(std::u16string_view id, bool defaultValue) const
{
    return getOr<bool>(id, defaultValue, &cat::FNC_getBool);
}
void Array::getBool(std::u16string_view id, bool& out, bool defaultValue) const
{
    // The forms with an output argument assign it last, so it keeps its old content if the
    // conversion throws. A missing identifier writes the default.
    out = getOr<bool>(id, defaultValue, &cat::FNC_getBool);
}

char Array::getChar(std::uint32_t index) const { return getAt<char>(index, &cat::FNC_getChar); }
char Array::getChar(std::u16string_view id, char defaultValue) const
{
    return getOr<char>(id, defaultValue, &cat::FNC_getChar);
}

std::uint8_t Array::getUChar(std::uint32_t index) const { return getAt<std::uint8_t>(index, &cat::FNC_getUChar); }
std::uint8_t Array::getUChar(std::u16string_view id) const { return getById<std::uint8_t>(id, &cat::FNC_getUChar); }
std::uint8_t Array::getUChar(std::u16string_view id, std::uint8_t defaultValue) const
{
    return getOr<std::uint8_t>(id, defaultValue, &cat::FNC_getUChar);
}
void Array::getUChar(std::u16string_view id, std::uint8_t& out, std::uint8_t defaultValue) const
{
    out = getOr<std::uint8_t>(id, defaultValue, &cat::FNC_getUChar);
}

char16_t Array::getWChar(std::uint32_t index) const { return getAt<char16_t>(index, &cat::FNC_getWChar); }
char16_t Array::getWChar(std::u16string_view id) const { return getById<char16_t>(id, &cat::FNC_getWChar); }
char16_t Array::getWChar(std::u16string_view id, char16_t defaultValue) const
{
    return getOr<char16_t>(id, defaultValue, &cat::FNC_getWChar);
}

std::int16_t Array::getShort(std::uint32_t index) const { return getAt<std::int16_t>(index, &cat::FNC_getShort); }
std::int16_t Array::getShort(std::u16string_view id) const { return getById<std::int16_t>(id, &cat::FNC_getShort); }
std::int16_t Array::getShort(std::u16string_view id, std::int16_t& out, std::int16_t defaultValue) const
{
    out = getOr<std::int16_t>(id, defaultValue, &cat::FNC_getShort);
    return out;
}

// The tag is needed because std::int32_t alone does not say whether type 101 or type 71 is wanted;
// getLong passes the other tag.
std::int32_t Array::getInt(std::uint32_t index) const { return getAt<IntTag>(index, &cat::FNC_getInt); }
std::int32_t Array::getInt(std::u16string_view id) const { return getById<IntTag>(id, &cat::FNC_getInt); }
std::int32_t Array::getInt(std::u16string_view id, std::int32_t defaultValue) const
{
    return getOr<IntTag>(id, defaultValue, &cat::FNC_getInt);
}
void Array::getInt(std::u16string_view id, std::int32_t& out, std::int32_t defaultValue) const
{
    out = getOr<IntTag>(id, defaultValue, &cat::FNC_getInt);
}

std::uint32_t Array::getUInt(std::uint32_t index) const { return getAt<UIntTag>(index, &cat::FNC_getUInt); }
std::uint32_t Array::getUInt(std::u16string_view id) const { return getById<UIntTag>(id, &cat::FNC_getUInt); }
std::uint32_t Array::getUInt(std::u16string_view id, std::uint32_t defaultValue) const
{
    return getOr<UIntTag>(id, defaultValue, &cat::FNC_getUInt);
}
void Array::getUInt(std::u16string_view id, std::uint32_t& out, std::uint32_t defaultValue) const
{
    out = getOr<UIntTag>(id, defaultValue, &cat::FNC_getUInt);
}

std::int32_t Array::getLong(std::uint32_t index) const { return getAt<LongTag>(index, &cat::FNC_getLong); }
void Array::getLong(std::u16string_view id, std::int32_t& out, std::int32_t defaultValue) const
{
    out = getOr<LongTag>(id, defaultValue, &cat::FNC_getLong);
}

std::uint32_t Array::getULong(std::uint32_t index) const { return getAt<ULongTag>(index, &cat::FNC_getULong); }
void Array::getULong(std::u16string_view id, std::uint32_t& out, std::uint32_t defaultValue) const
{
    out = getOr<ULongTag>(id, defaultValue, &cat::FNC_getULong);
}

float Array::getFloat(std::uint32_t index) const { return getAt<float>(index, &cat::FNC_getFloat); }

double Array::getDouble(std::uint32_t index) const { return getAt<double>(index, &cat::FNC_getDouble); }
double Array::getDouble(std::u16string_view id) const { return getById<double>(id, &cat::FNC_getDouble); }
double Array::getDouble(std::u16string_view id, double defaultValue) const
{
    return getOr<double>(id, defaultValue, &cat::FNC_getDouble);
}

double Array::getDouble(std::u16string_view id, const Unit& unit) const
{
    // Outside the try block, so a missing identifier keeps its own message instead of being
    // reported as a mismatch of quantities.
    const ValueType& value = *findValue(id, &cat::FNC_getDouble);
    try {
        // The stored number counts in the default unit of its quantity, so it is converted from
        // that unit to the one asked for. A failing number conversion also ends up under the
        // message below.
        const SmartPointer<Unit> defaultUnit = UnitManager::getDefaultUnit(value.getQuantityId());
        const double number = convertValue<double>(value, &cat::FNC_getDouble);
        return UnitManager::convert(number, *defaultUnit, unit);
    } catch (const kvr::Exception& e) {
        throw kvr::Exception(e, kvr::LogTextBase(&cat::MSG_IncompatibleQuantities),
                             KVR_SITE(cat::FNC_getDouble, cat::CLS_Array));
    }
}

std::string Array::getString(std::uint32_t index) const { return getAt<std::string>(index, &cat::FNC_getString); }
std::string Array::getString(std::u16string_view id) const { return getById<std::string>(id, &cat::FNC_getString); }

std::u16string Array::getWString(std::uint32_t index) const
{
    return getAt<std::u16string>(index, &cat::FNC_getWString);
}
std::u16string Array::getWString(std::u16string_view id) const
{
    return getById<std::u16string>(id, &cat::FNC_getWString);
}
std::u16string Array::getWString(std::u16string_view id, const std::u16string& defaultValue) const
{
    return getOr<std::u16string>(id, defaultValue, &cat::FNC_getWString);
}

SmartPointer<Array> Array::getArray(std::uint32_t index) const
{
    return getAt<SmartPointer<Array>>(index, &cat::FNC_getArray);
}
SmartPointer<Array> Array::getArray(std::u16string_view id) const
{
    return getById<SmartPointer<Array>>(id, &cat::FNC_getArray);
}
SmartPointer<Array> Array::getArray(std::u16string_view id, const SmartPointer<Array>& defaultValue) const
{
    // The default may be an empty pointer, which lets a caller ask for an optional nested array
    // without provoking an exception for a missing identifier.
    return getOr<SmartPointer<Array>>(id, defaultValue, &cat::FNC_getArray);
}

SmartPointer<Storable> Array::getStorable(std::uint32_t index) const
{
    return getAt<SmartPointer<Storable>>(index, &cat::FNC_getStorable);
}
SmartPointer<Storable> Array::getStorable(std::u16string_view id) const
{
    return getById<SmartPointer<Storable>>(id, &cat::FNC_getStorable);
}

// --- sending changes ----------------------------------------------------------------------

bool Array::hasListeners() const
{
    return EventSender<ArrayChange>::hasValidListeners();
}

// Lets the send methods return before they work out a position and build a change object that
// neither a parent nor a listener would receive.
bool Array::isObserved() const
{
    return getBackwardPointer() != nullptr || hasListeners();
}

// The listeners of this array hear the change first, then the same object is handed to the parent,
// so a change deep in the tree can be heard further up.
void Array::deliver(ArrayChange& change)
{
    if (hasListeners())
        EventSender<ArrayChange>::send(change);
    notifyParent(change);
}

void Array::sendChange(ArrayChangeSubject subject, const Iid& originator)
{
    if (originator == silent || !isObserved())
        return;
    const SmartPointer<ArrayChange> change(new ArrayChange(subject, iid_, originator));
    deliver(*change);
}

void Array::sendElementChange(ArrayChangeSubject subject, const ArrayElement& element, const Iid& originator)
{
    if (originator == silent || !isObserved())
        return;
    // A removed element is no longer in the vector, so its position cannot be looked up; its
    // cached index still holds the place it had.
    const auto index = element.isAttached() ? positionOf(element) : static_cast<std::uint32_t>(element.getCachedIndex());
    const SmartPointer<ArrayChange> change(
        new ArrayChange(subject, iid_, static_cast<std::int32_t>(index), element.findId(), originator));
    change->prependPathName(element.getName());
    deliver(*change);
}

// Has to run after the exchange, because the second position is read from where the element stands
// now. After swap(1, 4) the change carries 1 and 4 and the name of the element that moved from 1
// to 4.
void Array::sendSwapChange(const ArrayElement& element, std::uint32_t firstIndex, const Iid& originator)
{
    if (originator == silent || !isObserved())
        return;
    const SmartPointer<ArrayChange> change(new ArrayChange(ArrayChangeSubject::Swap, iid_,
                                                           static_cast<std::int32_t>(firstIndex),
                                                           static_cast<std::int32_t>(positionOf(element)), originator));
    change->prependPathName(element.getName());
    deliver(*change);
}

void Array::sendIdChange(const ArrayElement& element, const std::u16string* oldId, const Iid& originator)
{
    if (originator == silent || !isObserved())
        return;
    const auto index = static_cast<std::int32_t>(positionOf(element));
    const SmartPointer<ArrayChange> change(
        new ArrayChange(ArrayChangeSubject::Id, iid_, index, oldId, element.findId(), originator));
    // The path names the element as it was known until now: by its old identifier, or by its index
    // text if it had none.
    change->prependPathName(oldId ? *oldId : element.getIndexText());
    deliver(*change);
}

// Links hang on nodes, so a plain element has nobody to inform. There is no test of isObserved
// here: the holders of links are told even when the array has neither a listener nor a parent.
void Array::notifyElementLinks(ArrayChangeSubject subject, const ArrayElement& element, const Iid& originator)
{
    if (originator == silent || !element.isNode())
        return;
    auto& node = const_cast<ArrayElementNode&>(static_cast<const ArrayElementNode&>(element));
    if (node.getLinkCount() == 0)
        return;
    const SmartPointer<ArrayChange> change(new ArrayChange(subject, iid_, originator, true));
    node.notifyChildren(*change);
}

void Array::onNotifyBack(Notification& notification)
{
    // Listeners called from here may remove elements of this array; the open scope makes retire
    // keep those until later. Notifications other than array changes skip the listeners and go
    // straight to the parent.
    Scope scope(*this);
    if (notification.isOfType(ArrayChange::uid) && hasListeners())
        EventSender<ArrayChange>::send(static_cast<ArrayChange&>(notification));
    notifyParent(notification);
}

void Array::notifyParent(Notification& notification)
{
    if (PathNode* parent = getBackwardPointer())
        parent->onNotifyBack(notification);
}

// --- modification ---------------------------------------------------------------------------

void Array::retire(ArrayElement* element, bool quiet)
{
    // Outside an operation the element is deleted at once. Inside one it waits in the list,
    // because a running method such as setValueAt still reads its element after hooks and
    // listeners have returned. The quiet mark is stored along, since the originator is no longer
    // known when the deletion happens.
    element->setAttached(false);
    if (operationDepth_ == 0)
        deleteElement(element, quiet);
    else
        retired_.push_back({element, quiet});
}

void Array::deleteElement(ArrayElement* element, bool quiet)
{
    // An element removed silently leaves without telling the holders of its links.
    if (quiet && element->isNode())
        static_cast<ArrayElementNode*>(element)->cutLinksQuietly();
    delete element;
}

void Array::deleteRetired()
{
    // Each round takes the list out of the member first; a call back that retires further elements
    // would otherwise change the vector under the iteration. The loop ends when a round has left
    // nothing new.
    while (!retired_.empty()) {
        // Deleting an element may report to other nodes, which may come back here.
        for (const auto& [element, quiet] : std::exchange(retired_, {}))
            deleteElement(element, quiet);
    }
}

std::unique_ptr<ArrayElement> Array::makeElement(std::unique_ptr<ValueType> value, std::int32_t index)
{
    // The value decides which kind of element it needs. A plain element has no place for links; it
    // can be exchanged for a node later by replaceByNode.
    if (value->needsElementNode())
        return std::make_unique<ArrayElementNode>(this, std::move(value), index);
    return std::make_unique<ArrayElement>(std::move(value), index);
}

std::int32_t Array::addElement(std::unique_ptr<ValueType> value, const Iid& originator)
{
    return addElement(std::move(value), nullptr, originator);
}

std::int32_t Array::addElement(std::unique_ptr<ValueType> value, std::u16string_view id, const Iid& originator)
{
    // A string of its own, because the overload called here moves the identifier out of the one it
    // gets.
    std::u16string identifier(id);
    return addElement(std::move(value), &identifier, originator);
}

// The identifier is moved into the element, so a caller must not read it after a successful call.
// A duplicate under uniqueIds_ is refused before the vector or the index is touched, and a veto of
// the hook gives -1.
std::int32_t Array::addElement(std::unique_ptr<ValueType> value, std::u16string* id, const Iid& originator)
{
    Scope scope(*this);
    const auto n = static_cast<std::uint32_t>(elements_.size());
    ArrayElement* element = nullptr;
    try {
        beforeAdd(n, *value, id, originator);
        // Worked out once and used for both the search and the entry. The 0 without an identifier
        // is not used, as such an element does not enter the index.
        const std::uint64_t hash = id ? detail::ArrayIdentifierIndex::hashOf(*id) : 0;
        if (id && uniqueIds_ && identifierIndex_->find(*id, hash))
            throw kvr::Exception(kvr::LogText(&cat::MSG_ElementAlreadyExists, markedId(*id)),
                                 KVR_SITE(cat::FNC_addElement, cat::CLS_Array));
        // A hook may have changed the array: the element goes to the end as it is now.
        const auto position = static_cast<std::int32_t>(elements_.size());
        std::unique_ptr<ArrayElement> made = makeElement(std::move(value), position);
        if (id)
            made->setId(std::move(*id));
        // The slot is made before the identifier is entered. If the vector cannot grow, the index
        // is still untouched; if the entry fails, the slot is taken back. Filling the slot
        // afterwards cannot fail, so vector and index stay in step.
        elements_.push_back(nullptr);
        try {
            if (made->hasId())
                identifierIndex_->insert(made.get(), hash);
        } catch (...) {
            elements_.pop_back();
            throw;
        }
        element = made.release();
        elements_.back() = element;
        element->setAttached(true);
        // The valid range may only grow without a gap. With three of three positions valid, the
        // fourth element raises the count to 4; with one of three valid it stays 1, and renumber
        // does the rest.
        if (validIndexCount_ == static_cast<std::uint32_t>(position))
            ++validIndexCount_;
    } catch (const kvr::Exception& e) {
        if (isVeto(e))
            return -1;
        throw kvr::Exception(e, kvr::LogTextBase(&cat::MSG_UnableToAdd), KVR_SITE(cat::FNC_addElement, cat::CLS_Array));
    } catch (...) {
        logUnexpected(cat::MSG_UnableToAdd, cat::FNC_addElement);
        throw;
    }

    // Nothing is undone from here on; a listener that removed the element has had it
    // reported already.
    notifyElementLinks(ArrayChangeSubject::Add, *element, originator);
    // The hook of the subclass runs before the listeners, so they see the array with whatever the
    // hook has adjusted. The change of the element goes out before the change of size.
    afterAdd(n, originator);
    if (element->isAttached())
        sendElementChange(ArrayChangeSubject::Add, *element, originator);
    sendChange(ArrayChangeSubject::Size, originator);
    return static_cast<std::int32_t>(n);
}

void Array::insertValue(std::uint32_t index, std::unique_ptr<ValueType> value, const Iid& originator)
{
    insertValue(index, std::move(value), nullptr, originator);
}

void Array::insertValue(std::uint32_t index, std::unique_ptr<ValueType> value, std::u16string_view id,
                        const Iid& originator)
{
    const std::u16string identifier(id);
    insertValue(index, std::move(value), &identifier, originator);
}

void Array::insertValue(std::uint32_t index, const SmartPointer<Array>& array, const Iid& originator)
{
    insertValue(index, std::make_unique<ArrayValue>(array), nullptr, originator);
}

void Array::insertValue(std::uint32_t index, const SmartPointer<Array>& array, std::u16string_view id,
                        const Iid& originator)
{
    insertValue(index, std::make_unique<ArrayValue>(array), id, originator);
}

// Puts the value in front of the element now at the index, which therefore has to exist: with
// three elements 0 to 2 are accepted, and 3 is refused. The end is reached with addElement. After
// a veto nothing is inserted and the caller gets no error.
void Array::insertValue(std::uint32_t index, std::unique_ptr<ValueType> value, const std::u16string* id,
                        const Iid& originator)
{
    Scope scope(*this);
    ArrayElement* element = nullptr;
    try {
        checkIndex(index, &cat::FNC_insertValue);
        beforeInsert(index, *value, id, originator);
        if (id && uniqueIds_ && contains(*id))
            throw kvr::Exception(kvr::LogTextBase(&cat::MSG_UnableToInsert),
                                 KVR_SITE(cat::FNC_insertValue, cat::CLS_Array));
        checkIndex(index, &cat::FNC_insertValue); // a hook may have changed the array
        std::unique_ptr<ArrayElement> made = makeElement(std::move(value), static_cast<std::int32_t>(index));
        if (id)
            made->setId(*id);
        // Slot first and identifier second, as in addElement, so that a failing entry leaves just
        // the empty slot to take out again.
        elements_.insert(elements_.begin() + index, nullptr);
        try {
            if (id)
                identifierIndex_->insert(made.get());
        } catch (...) {
            elements_.erase(elements_.begin() + index);
            throw;
        }
        // The elements behind the new one have moved by one place. Inserting at 1 leaves position
        // 0 as the only one still trusted.
        lowerValidIndexCount(index);
        element = made.release();
        elements_[index] = element;
        element->setAttached(true);
    } catch (const kvr::Exception& e) {
        if (isVeto(e))
            return;
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_UnableToInsert), KVR_SITE(cat::FNC_insertValue, cat::CLS_Array));
    } catch (...) {
        logUnexpected(cat::MSG_UnableToInsert, cat::FNC_insertValue);
        throw;
    }

    notifyElementLinks(ArrayChangeSubject::Insert, *element, originator);
    afterInsert(index, originator);
    if (element->isAttached())
        sendElementChange(ArrayChangeSubject::Insert, *element, originator);
    sendChange(ArrayChangeSubject::Size, originator);
}

// Puts a node in the place of a plain element and moves the content over. The vector, the
// identifier index and current_ hold plain pointers, so all of them are redirected before the old
// element is retired; one left out would point at a deleted element. No change is sent. A caller
// that holds the old element has to go on with the returned one.
ArrayElement* Array::replaceByNode(ArrayElement& element, std::uint32_t index)
{
    auto node = std::make_unique<ArrayElementNode>(this, nullptr, static_cast<std::int32_t>(index));
    node->moveFrom(*this, element);
    node->setCachedIndex(static_cast<std::int32_t>(index));
    if (element.hasId())
        identifierIndex_->replace(&element, node.get());
    ArrayElement* replacement = node.release();
    elements_[index] = replacement;
    replacement->setAttached(true);
    if (current_ == &element)
        current_ = replacement;
    retire(&element, false);
    return replacement;
}

// A node that is already there is returned as it is. Otherwise, with no operation open, the plain
// element is deleted within this call, so pointers to it taken earlier must not be used again.
ArrayElement* Array::makeNode(std::uint32_t index)
{
    checkIndex(index, &cat::FNC_makeNode);
    ArrayElement* element = elements_[index];
    return element->isNode() ? element : replaceByNode(*element, index);
}

void Array::setValue(std::uint32_t index, std::unique_ptr<ValueType> value, const Iid& originator)
{
    setValueAt(index, std::move(value), nullptr, originator);
}

void Array::setValue(std::uint32_t index, std::unique_ptr<ValueType> value, std::u16string_view id,
                     const Iid& originator)
{
    const std::u16string identifier(id);
    setValueAt(index, std::move(value), &identifier, originator);
}

// Stores the value first and the identifier last, each with its own change. An identifier held by
// another element is refused before the value is stored, so the element then keeps what it had. A
// veto from the hook returns without an error; other library exceptions pass through as they are.
void Array::setValueAt(std::uint32_t index, std::unique_ptr<ValueType> value, const std::u16string* id,
                       const Iid& originator)
{
    Scope scope(*this);
    ArrayElement* element = nullptr;
    try {
        checkIndex(index, &cat::FNC_setValue);
        element = elements_[index];
        const ValueType* present = element->getValue();
        // A nested array that acts as a container takes the value into itself and stays where it
        // is. beforeSet and afterSet of this array are not called in that case.
        if (present->getType() == valueType) {
            const SmartPointer<Array> nested = present->toArray(false);
            if (nested && nested->isValueContainer()) {
                nested->setContainerValue(std::move(value), kvr::Iid::null());
                if (id)
                    setId(*element, *id, originator);
                return;
            }
        }
        beforeSet(index, *value, id, originator);
        if (id && uniqueIds_) {
            // Finding the element itself is no conflict: it may be given the identifier that it
            // already has.
            const ArrayElement* holder = identifierIndex_->find(*id);
            if (holder && holder != elements_[index])
                throw kvr::Exception(kvr::LogTextBase(&cat::MSG_UnableToSet), KVR_SITE(cat::FNC_setValue, cat::CLS_Array));
        }
        checkIndex(index, &cat::FNC_setValue); // a hook may have changed the array
        element = elements_[index];
        // The exchange comes before the storing, and the pointer it returns is the one used for
        // the reports further down.
        if (!element->isNode() && value->needsElementNode())
            element = replaceByNode(*element, index);
        element->setValue(std::move(value));
    } catch (const kvr::Exception& e) {
        if (isVeto(e))
            return;
        throw;
    } catch (...) {
        logUnexpected(cat::MSG_UnableToSet, cat::FNC_setValue);
        throw;
    }

    notifyElementLinks(ArrayChangeSubject::Value, *element, originator);
    afterSet(index, originator);
    if (element->isAttached())
        sendElementChange(ArrayChangeSubject::Value, *element, originator);
    // Hooks and listeners may have moved the element meanwhile.
    if (id && element->isAttached() && positionOf(*element) == index)
        setId(*element, *id, originator);
}

// Accepts an identifier or the form "[n]". The element is checked again after the hook: if the
// hook removed it, this throws as if it had not been found, and if the hook moved it, the new
// position is used from there on.
void Array::setValue(std::u16string_view id, std::unique_ptr<ValueType> value, const Iid& originator)
{
    Scope scope(*this);
    ArrayElement* element = nullptr;
    std::uint32_t n = 0;
    try {
        element = findElement(id, &cat::FNC_setValue);
        ValueType* present = element->getValue();
        if (present->getType() == valueType) {
            const SmartPointer<Array> nested = present->toArray(false);
            if (nested && nested->isValueContainer()) {
                nested->setContainerValue(std::move(value), kvr::Iid::null());
                return;
            }
        }
        n = positionOf(*element);
        // The element found under the identifier carries that very identifier.
        const std::u16string* hookId = element->findId();
        // For an index form the hook gets the text of the caller: with "[2]" on an element named
        // "gain" it sees "[2]". The string is declared outside the block because the pointer to it
        // is used in the hook call below.
        std::u16string indexName;
        if (!hookId || *hookId != id) {
            indexName = std::u16string(id);
            hookId = &indexName;
        }
        beforeSet(n, *value, hookId, originator);
        if (!element->isAttached())
            throwItemNotFound(id, cat::FNC_setValue);
        n = positionOf(*element);
        if (!element->isNode() && value->needsElementNode())
            element = replaceByNode(*element, n);
        element->setValue(std::move(value));
    } catch (const kvr::Exception& e) {
        if (isVeto(e))
            return;
        throw;
    } catch (...) {
        logUnexpected(cat::MSG_UnableToSet, cat::FNC_setValue);
        throw;
    }

    notifyElementLinks(ArrayChangeSubject::Value, *element, originator);
    afterSet(n, originator);
    if (element->isAttached())
        sendElementChange(ArrayChangeSubject::Value, *element, originator);
}

// Giving an element the identifier it has already does nothing and sends nothing. Under uniqueIds_
// a name that another element holds is refused before element or index changes.
void Array::setId(ArrayElement& element, std::u16string_view newId, const Iid& originator)
{
    Scope scope(*this);
    const std::u16string* present = element.findId();
    if (present && *present == newId)
        return;
    if (uniqueIds_) {
        const ArrayElement* holder = identifierIndex_->find(newId);
        if (holder && holder != &element)
            throw kvr::Exception(kvr::LogTextBase(&cat::MSG_UnableToSet), KVR_SITE(cat::FNC_setId, cat::CLS_Array));
    }
    std::optional<std::u16string> oldId;
    if (present) {
        // The old text is copied because the element is about to lose it and the change still has
        // to report it. The index entry is taken out while the element carries the old identifier
        // and put in again under the new one.
        oldId = *present;
        identifierIndex_->erase(&element);
    }
    element.setId(newId);
    identifierIndex_->insert(&element);
    sendIdChange(element, oldId ? &*oldId : nullptr, originator);
}

void Array::setIdAt(std::uint32_t index, std::u16string_view newId, const Iid& originator)
{
    checkIndex(index, &cat::FNC_setId);
    setId(*elements_[index], newId, originator);
}

void Array::setId(std::u16string_view id, std::u16string_view newId, const Iid& originator)
{
    setId(*findElement(id, &cat::FNC_setId), newId, originator);
}

void Array::removeElement(ArrayElement& element, std::uint32_t index, const Iid& originator)
{
    // The element leaves vector and index before anybody hears of it, so that a
    // listener sees the array as it is after the removal.
    lowerValidIndexCount(index);
    if (element.hasId())
        identifierIndex_->erase(&element);
    elements_.erase(elements_.begin() + index);
    // Records the place for the report below, even if the cached index was stale until now.
    element.setCachedIndex(static_cast<std::int32_t>(index));
    element.setAttached(false);
    if (current_ == &element) {
        // No neighbour takes over: after the current element is removed, the array has none until
        // setCurrent is called.
        current_ = nullptr;
        sendChange(ArrayChangeSubject::Current, originator);
    }
    notifyElementLinks(ArrayChangeSubject::Remove, element, originator);
    sendElementChange(ArrayChangeSubject::Remove, element, originator);
    sendChange(ArrayChangeSubject::Size, originator);
    // Given up last, because the reports above still read the name and identifier of the element.
    // With the silent originator its links are cut without a message.
    retire(&element, originator == silent);
}

void Array::remove(std::uint32_t index, const Iid& originator)
{
    Scope scope(*this);
    checkIndex(index, &cat::FNC_remove);
    removeElement(*elements_[index], index, originator);
}

// Takes identifiers only. A text such as "[0]" is not read as a position here and throws unless an
// element bears it as its name; use the overload with an index for positions.
void Array::remove(std::u16string_view id, const Iid& originator)
{
    Scope scope(*this);
    ArrayElement* element = identifierIndex_->find(id);
    if (!element)
        throwItemNotFound(id, cat::FNC_remove);
    removeElement(*element, positionOf(*element), originator);
}

void Array::clear(const Iid& originator)
{
    Scope scope(*this);
    if (current_) {
        current_ = nullptr;
        sendChange(ArrayChangeSubject::Current, originator);
    }
    identifierIndex_->clear();
    // Reset a second time, since a listener to the change just sent may have chosen a current
    // element, and all the elements are about to go.
    current_ = nullptr;
    // The vector is empty before the first element is retired, so code that is called back from
    // here sees an empty array.
    for (ArrayElement* element : std::exchange(elements_, {}))
        retire(element, originator == silent);
    // Cut the links into the old elements now, unless an outer operation still holds one.
    if (operationDepth_ == 1)
        deleteRetired();
    // One Clear change stands for all the elements; no Remove is sent for them one by one. The
    // change of size follows last, as it does after adding and removing.
    sendChange(ArrayChangeSubject::Clear, originator);
    sendChange(ArrayChangeSubject::Size, originator);
}

bool Array::swap(std::uint32_t index1, std::uint32_t index2, const Iid& originator)
{
    Scope scope(*this);
    checkIndex(index1, &cat::FNC_swap);
    checkIndex(index2, &cat::FNC_swap);
    if (index1 == index2)
        return false;
    // The identifier index needs no work here, because it leads to element objects and not to
    // positions. The same holds for current_, which stays with its element.
    std::swap(elements_[index1], elements_[index2]);
    // Both places were brought into the valid range by checkIndex, so their cached positions have
    // to be written at once; a later renumber would skip them.
    elements_[index1]->setCachedIndex(static_cast<std::int32_t>(index1));
    elements_[index2]->setCachedIndex(static_cast<std::int32_t>(index2));
    sendSwapChange(*elements_[index2], index1, originator);
    return true;
}

// The bare storing step, without hooks or reports. The caller has to check the index beforehand
// and to send the change afterwards.
void Array::storeValue(std::uint32_t index, std::unique_ptr<ValueType> value)
{
    ArrayElement* element = elements_[index];
    if (!element->isNode() && value->needsElementNode())
        element = replaceByNode(*element, index);
    element->setValue(std::move(value));
}

// Answers the former type, and does nothing if that is the type asked for. Neither beforeSet nor
// afterSet is called, so what a subclass checks there is not applied to a change of type.
std::int32_t Array::setType(std::uint32_t index, std::int32_t type, const Iid& originator)
{
    Scope scope(*this);
    checkIndex(index, &cat::FNC_setType);
    const ValueType& present = *elements_[index]->getValue();
    const std::int32_t previous = present.getType();
    if (previous == type)
        return previous;
    // The new value is complete before the old one is touched, so a conversion that fails leaves
    // the element as it was.
    std::unique_ptr<ValueType> converted =
        ValueTypeFactory::make(type, present, typeConversionMode_ == TypeConversionMode::Forced);
    // The flags belong to the element (its used mark), not to the value's type.
    converted->setFlags(present.getFlags());
    // Replaces the value that present refers to, so present must not be read after this line.
    storeValue(index, std::move(converted));
    ArrayElement& element = *elements_[index];
    notifyElementLinks(ArrayChangeSubject::Type, element, originator);
    if (element.isAttached())
        sendElementChange(ArrayChangeSubject::Type, element, originator);
    return previous;
}

std::uint16_t Array::setQuantityId(std::uint32_t index, std::uint16_t quantityId, const Iid& originator)
{
    Scope scope(*this);
    checkIndex(index, &cat::FNC_setQuantityId);
    ArrayElement& element = *elements_[index];
    // The value object stays and only its quantity id is replaced. The change is sent without
    // comparing old and new, so setting the same quantity again is reported too.
    const std::uint16_t previous = element.getValue()->setQuantityId(quantityId);
    notifyElementLinks(ArrayChangeSubject::Quantity, element, originator);
    if (element.isAttached())
        sendElementChange(ArrayChangeSubject::Quantity, element, originator);
    return previous;
}

std::uint16_t Array::setQuantityId(std::u16string_view id, std::uint16_t quantityId, const Iid& originator)
{
    Scope scope(*this);
    ArrayElement& element = *findElement(id, &cat::FNC_setQuantityId);
    const std::uint16_t previous = element.getValue()->setQuantityId(quantityId);
    notifyElementLinks(ArrayChangeSubject::Quantity, element, originator);
    if (element.isAttached())
        sendElementChange(ArrayChangeSubject::Quantity, element, originator);
    return previous;
}

void Array::setFlags(std::uint32_t index, std::uint8_t flags, const Iid& originator)
{
    Scope scope(*this);
    checkIndex(index, &cat::FNC_setFlags);
    ArrayElement& element = *elements_[index];
    // Equal flags are no change, so a repeated call informs nobody.
    if (element.getValue()->getFlags() == flags)
        return;
    element.getValue()->setFlags(flags);
    notifyElementLinks(ArrayChangeSubject::Flags, element, originator);
    if (element.isAttached())
        sendElementChange(ArrayChangeSubject::Flags, element, originator);
}

void Array::setUsed(std::u16string_view id, bool used, const Iid& originator)
{
    Scope scope(*this);
    ArrayElement& element = *findElement(id, &cat::FNC_setUsed);
    const std::uint8_t flags = element.getValue()->getFlags();
    // Changes one bit: flags of 3 become 7 when the element is marked as used, and 7 become 3 when
    // the mark is taken away. The cast narrows the int that the operators yield.
    const auto changed = static_cast<std::uint8_t>(used ? (flags | usedFlag) : (flags & ~usedFlag));
    if (changed == flags)
        return;
    element.getValue()->setFlags(changed);
    notifyElementLinks(ArrayChangeSubject::Flags, element, originator);
    if (element.isAttached())
        sendElementChange(ArrayChangeSubject::Flags, element, originator);
}

// --- update ---------------------------------------------------------------------------------

std::uint32_t Array::update(const Array& updates, bool add, bool remove, bool ignore, const Iid& originator)
{
    // Works in two passes: with remove set, elements unknown to the updates go first, then each
    // update is matched to an element here by its identifier. The result adds up removed, added
    // and updated elements, those of nested arrays included: one number updated here and two in a
    // nested array give 3. An exception in the second pass leaves the changes made before it in
    // place.
    Scope scope(*this);
    std::uint32_t count = 0;
    if (remove) {
        // The element that moves into the place of a removed one is examined too.
        std::uint32_t position = 0;
        // The position advances past kept elements only. With a, b and c here and a and c in the
        // updates, a is kept, b is removed at 1, and c is then examined at 1 and kept.
        while (position < getSize()) {
            const std::u16string id = elements_[position]->getId();
            if (updates.contains(id)) {
                ++position;
                continue;
            }
            this->remove(std::u16string_view(id), kvr::Iid::null());
            ++count;
        }
    }
    for (const ArrayElement* update : updates.elements_) {
        const std::u16string* id = update->findId();
        // An update without an identifier matches nothing, so it can only be added, ignored or
        // refused.
        ArrayElement* element = id ? identifierIndex_->find(*id) : nullptr;
        if (element) {
            count += updateElement(*element, *update, add, remove, ignore, originator);
        } else if (add) {
            std::optional<std::u16string> copy;
            if (id)
                copy = *id;
            // A clone goes in, so that this array does not take a value object away from the
            // updates. The identifier is copied for a like reason, as addElement moves it out of
            // the string it gets.
            addElement(update->getValue()->clone(true), copy ? &*copy : nullptr, originator);
            ++count;
        } else if (!ignore) {
            if (id)
                throw kvr::Exception(kvr::LogTextBase(&cat::MSG_UpdatesDoNotMatch), KVR_SITE(cat::FNC_update, cat::CLS_Array));
            throw kvr::Exception(kvr::LogTextBase(&cat::MSG_UnableToUpdateElementWithoutIdentifier),
                                 KVR_SITE(cat::FNC_update, cat::CLS_Array));
        }
    }
    sendChange(ArrayChangeSubject::Update, originator);
    return count;
}

// The element keeps its type and the update is fitted to it: an Int stays an Int when the update
// holds a Double, unless Strict mode refuses. Nested arrays and stored objects take in the content
// and stay the same objects. No Value change is sent for a single element; the Update change at
// the end of update covers it.
std::uint32_t Array::updateElement(ArrayElement& element, const ArrayElement& update, bool add, bool remove,
                                   bool ignore, const Iid& originator)
{
    const ValueType& present = *element.getValue();
    const ValueType& source = *update.getValue();
    const std::int32_t type = present.getType();
    if (type == valueType)
        return updateArrayValue(*present.toArray(false), update, add, remove, ignore, originator);
    if (type == storableType) {
        updateStorableValue(*present.getStorable(), update);
        return 1;
    }
    if (source.getType() == type) {
        element.setValue(source.clone(true));
    } else if (typeConversionMode_ == TypeConversionMode::Strict) {
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_CanNotConvert), KVR_SITE(cat::FNC_updateElement, cat::CLS_Array));
    } else {
        element.setValue(ValueTypeFactory::make(type, source, typeConversionMode_ == TypeConversionMode::Forced));
    }
    return 1;
}

// Two arrays are merged whatever the mode, and add, remove and ignore apply at each level. Another
// source depends on the mode: Strict refuses it, Convert takes a stored object whose class is that
// of the nested array, and Forced takes whatever can be turned into an array. The cases that break
// share the error at the end.
std::uint32_t Array::updateArrayValue(Array& nested, const ArrayElement& update, bool add, bool remove, bool ignore,
                                      const Iid& originator)
{
    const ValueType& source = *update.getValue();
    if (source.getType() == valueType)
        return nested.update(*source.toArray(false), add, remove, ignore, originator);
    switch (typeConversionMode_) {
    case TypeConversionMode::Strict:
        break;
    case TypeConversionMode::Convert:
        if (source.getType() == storableType) {
            const SmartPointer<Storable> storable = source.getStorable();
            if (storable->getUid() == nested.getTypeUid())
                return nested.update(*storable->toArray(), add, remove, ignore, originator);
        }
        break;
    case TypeConversionMode::Forced: {
        SmartPointer<Array> converted;
        try {
            converted = source.toArray(true);
        } catch (const kvr::Exception& e) {
            throw kvr::Exception(e, kvr::LogTextBase(&cat::MSG_CanNotConvert),
                                 KVR_SITE(cat::FNC_updateArrayValue, cat::CLS_Array));
        }
        return nested.update(*converted, add, remove, ignore, originator);
    }
    default:
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_UnexpectedTypeConversionValue),
                             KVR_SITE(cat::FNC_updateArrayValue, cat::CLS_Array));
    }
    throw kvr::Exception(kvr::LogTextBase(&cat::MSG_CanNotConvert), KVR_SITE(cat::FNC_updateArrayValue, cat::CLS_Array));
}

// The stored object stays and takes over the content. Its class id has to equal that of the
// source, which may be a stored object in any mode or an array outside Strict mode. Everything
// else ends in the conversion error below.
void Array::updateStorableValue(Storable& storable, const ArrayElement& update)
{
    const ValueType& source = *update.getValue();
    if (source.getType() == storableType) {
        const SmartPointer<Storable> other = source.getStorable();
        if (other->getUid() == storable.getUid()) {
            storable.fromArray(*other->toArray(), true);
            return;
        }
    } else if (source.getType() == valueType && typeConversionMode_ != TypeConversionMode::Strict) {
        const SmartPointer<Array> array = source.toArray(false);
        if (array->getTypeUid() == storable.getUid()) {
            storable.fromArray(*array, true);
            return;
        }
    }
    throw kvr::Exception(kvr::LogTextBase(&cat::MSG_CanNotConvert), KVR_SITE(cat::FNC_updateStorableValue, cat::CLS_Array));
}

// --- typed adders and setters ------------------------------------------------------------------

std::int32_t Array::add(std::unique_ptr<ValueType> value, const Iid& originator)
{
    // The adders below all end in addElement as well, so hooks, unique identifiers, the -1 after a
    // veto and the order of the reports are the same for each type.
    return addElement(std::move(value), originator);
}
std::int32_t Array::add(std::u16string_view id, std::unique_ptr<ValueType> value, const Iid& originator)
{
    return addElement(std::move(value), id, originator);
}
std::int32_t Array::addNil(const Iid& originator) { return addElement(std::make_unique<Nil>(), nullptr, originator); }
std::int32_t Array::addNil(std::u16string_view id, const Iid& originator)
{
    return addElement(std::make_unique<Nil>(), id, originator);
}
std::int32_t Array::addBool(bool value, const Iid& originator)
{
    return addElement(std::make_unique<Bool>(value), nullptr, originator);
}
std::int32_t Array::addBool(std::u16string_view id, bool value, const Iid& originator)
{
    return addElement(std::make_unique<Bool>(value), id, originator);
}
std::int32_t Array::addChar(char value, const Iid& originator)
{
    return addElement(std::make_unique<Char>(value), nullptr, originator);
}
std::int32_t Array::addUChar(std::uint8_t value, const Iid& originator)
{
    return addElement(std::make_unique<UChar>(value), nullptr, originator);
}
std::int32_t Array::addUChar(std::u16string_view id, std::uint8_t value, const Iid& originator)
{
    return addElement(std::make_unique<UChar>(value), id, originator);
}
std::int32_t Array::addWChar(char16_t value, const Iid& originator)
{
    return addElement(std::make_unique<WChar>(value), nullptr, originator);
}
std::int32_t Array::addWChar(std::u16string_view id, char16_t value, const Iid& originator)
{
    return addElement(std::make_unique<WChar>(value), id, originator);
}
std::int32_t Array::addShort(std::int16_t value, const Iid& originator)
{
    return addElement(std::make_unique<Short>(value), nullptr, originator);
}
std::int32_t Array::addShort(std::u16string_view id, std::int16_t value, const Iid& originator)
{
    return addElement(std::make_unique<Short>(value), id, originator);
}
std::int32_t Array::addULong(std::uint32_t value, const Iid& originator)
{
    return addElement(std::make_unique<ULong>(value), nullptr, originator);
}
std::int32_t Array::addULong(std::u16string_view id, std::uint32_t value, const Iid& originator)
{
    return addElement(std::make_unique<ULong>(value), id, originator);
}
// Takes the same C++ type as addLong but stores another value type, which matters in Strict mode:
// getInt asks for 101 and getLong for 71.
std::int32_t Array::addInt(std::int32_t value, const Iid& originator)
{
    return addElement(std::make_unique<Int>(value), nullptr, originator);
}
std::int32_t Array::addInt(std::u16string_view id, std::int32_t value, const Iid& originator)
{
    return addElement(std::make_unique<Int>(value), id, originator);
}
std::int32_t Array::addUInt(std::uint32_t value, const Iid& originator)
{
    return addElement(std::make_unique<UInt>(value), nullptr, originator);
}
std::int32_t Array::addUInt(std::u16string_view id, std::uint32_t value, const Iid& originator)
{
    return addElement(std::make_unique<UInt>(value), id, originator);
}
std::int32_t Array::addLong(std::int32_t value, const Iid& originator)
{
    return addElement(std::make_unique<Long>(value), nullptr, originator);
}
std::int32_t Array::addLong(std::u16string_view id, std::int32_t value, const Iid& originator)
{
    return addElement(std::make_unique<Long>(value), id, originator);
}
std::int32_t Array::addFloat(float value, const Iid& originator)
{
    return addElement(std::make_unique<Float>(value), nullptr, originator);
}
std::int32_t Array::addDouble(double value, const Iid& originator)
{
    return addElement(std::make_unique<Double>(value), nullptr, originator);
}
std::int32_t Array::addDouble(std::u16string_view id, double value, const Iid& originator)
{
    return addElement(std::make_unique<Double>(value), id, originator);
}
// Stores the number in the default unit of its quantity together with the quantity id; the unit
// given is not kept. getDouble with a unit goes the opposite way. If the default unit of a length
// were the metre, 25 given in centimetres would be stored as 0.25.
std::int32_t Array::addDouble(double value, const Unit& unit, const Iid& originator)
{
    return addElement(std::make_unique<Double>(UnitManager::toDefaultUnit(value, unit), unit.getQuantityId()), nullptr,
                      originator);
}
std::int32_t Array::addDouble(std::u16string_view id, double value, const Unit& unit, const Iid& originator)
{
    return addElement(std::make_unique<Double>(UnitManager::toDefaultUnit(value, unit), unit.getQuantityId()), id,
                      originator);
}
std::int32_t Array::addString(const std::string& value, const Iid& originator)
{
    return addElement(std::make_unique<String>(value), nullptr, originator);
}
std::int32_t Array::addString(std::u16string_view id, const std::string& value, const Iid& originator)
{
    return addElement(std::make_unique<String>(value), id, originator);
}
std::int32_t Array::addWString(const std::u16string& value, const Iid& originator)
{
    return addElement(std::make_unique<WString>(value), nullptr, originator);
}
std::int32_t Array::addWString(std::u16string_view id, const std::u16string& value, const Iid& originator)
{
    return addElement(std::make_unique<WString>(value), id, originator);
}
std::int32_t Array::addArray(const SmartPointer<Array>& array, const Iid& originator)
{
    return addElement(std::make_unique<ArrayValue>(array), nullptr, originator);
}
std::int32_t Array::addArray(std::u16string_view id, const SmartPointer<Array>& array, const Iid& originator)
{
    return addElement(std::make_unique<ArrayValue>(array), id, originator);
}
std::int32_t Array::addStorable(const SmartPointer<Storable>& storable, const Iid& originator)
{
    return addElement(std::make_unique<StorableValue>(storable), nullptr, originator);
}
std::int32_t Array::addStorable(std::u16string_view id, const SmartPointer<Storable>& storable, const Iid& originator)
{
    return addElement(std::make_unique<StorableValue>(storable), id, originator);
}
std::int32_t Array::addReference(std::u16string_view id, const ReferenceBase& reference, const Iid& originator)
{
    // The reference is wrapped in a value of its own, so Strict mode later judges this element by
    // the type of what it points at.
    return addElement(std::make_unique<ReferenceValue>(reference), id, originator);
}

// Brings the number into the default unit as a Double and then makes the integer type from it
// without force. The quantity id is set afterwards, because the Double in between is built from
// the number alone. A failure in these steps is reported under the name of the calling setter, so
// function must not be null, and the element is still unchanged then.
void Array::setIntegerInUnit(std::uint32_t index, std::int32_t type, double value, const Unit& unit,
                             const LogNameEntry* function, const Iid& originator)
{
    std::unique_ptr<ValueType> converted;
    try {
        const Double inDefaultUnit(UnitManager::toDefaultUnit(value, unit));
        converted = ValueTypeFactory::make(type, inDefaultUnit, false);
        converted->setQuantityId(unit.getQuantityId());
    } catch (const kvr::Exception& e) {
        throw kvr::Exception(e, kvr::LogTextBase(&cat::MSG_IncompatibleConversionResult),
                             KVR_SITE(*function, cat::CLS_Array));
    }
    setValue(index, std::move(converted), originator);
}

// The setters replace the value object, so the element takes on the type of the setter: setInt on
// a Double leaves an Int, unless beforeSet refuses it. update differs, as it keeps the type of the
// element.
void Array::setChar(std::uint32_t index, char value, const Iid& originator)
{
    setValue(index, std::make_unique<Char>(value), originator);
}
void Array::setUChar(std::uint32_t index, std::uint8_t value, const Iid& originator)
{
    setValue(index, std::make_unique<UChar>(value), originator);
}
void Array::setUChar(std::uint32_t index, std::uint8_t value, const Unit& unit, const Iid& originator)
{
    setIntegerInUnit(index, ValueTypeIds::UChar, value, unit, &cat::FNC_setUChar, originator);
}
void Array::setWChar(std::uint32_t index, char16_t value, const Iid& originator)
{
    setValue(index, std::make_unique<WChar>(value), originator);
}
void Array::setShort(std::uint32_t index, std::int16_t value, const Iid& originator)
{
    setValue(index, std::make_unique<Short>(value), originator);
}
void Array::setShort(std::uint32_t index, std::int16_t value, const Unit& unit, const Iid& originator)
{
    setIntegerInUnit(index, ValueTypeIds::Short, value, unit, &cat::FNC_setShort, originator);
}
void Array::setULong(std::uint32_t index, std::uint32_t value, const Iid& originator)
{
    setValue(index, std::make_unique<ULong>(value), originator);
}
void Array::setULong(std::uint32_t index, std::uint32_t value, const Unit& unit, const Iid& originator)
{
    // The integer travels as a double, which holds each 32-bit integer exactly, so nothing is lost
    // before the conversion of units.
    setIntegerInUnit(index, ValueTypeIds::ULong, value, unit, &cat::FNC_setULong, originator);
}
void Array::setInt(std::uint32_t index, std::int32_t value, const Iid& originator)
{
    setValue(index, std::make_unique<Int>(value), originator);
}
void Array::setInt(std::uint32_t index, std::int32_t value, const Unit& unit, const Iid& originator)
{
    setIntegerInUnit(index, ValueTypeIds::Int, value, unit, &cat::FNC_setInt, originator);
}
// The setters by identifier also accept the form "[n]", since setValue looks the element up with
// findElement. An unknown identifier throws; no element is added for it.
void Array::setInt(std::u16string_view id, std::int32_t value, const Iid& originator)
{
    setValue(id, std::make_unique<Int>(value), originator);
}
void Array::setUInt(std::uint32_t index, std::uint32_t value, const Iid& originator)
{
    setValue(index, std::make_unique<UInt>(value), originator);
}
void Array::setUInt(std::uint32_t index, std::uint32_t value, const Unit& unit, const Iid& originator)
{
    setIntegerInUnit(index, ValueTypeIds::UInt, value, unit, &cat::FNC_setUInt, originator);
}
void Array::setUInt(std::u16string_view id, std::uint32_t value, const Iid& originator)
{
    setValue(id, std::make_unique<UInt>(value), originator);
}
void Array::setLong(std::uint32_t index, std::int32_t value, const Iid& originator)
{
    setValue(index, std::make_unique<Long>(value), originator);
}
void Array::setLong(std::uint32_t index, std::int32_t value, const Unit& unit, const Iid& originator)
{
    setIntegerInUnit(index, ValueTypeIds::Long, value, unit, &cat::FNC_setLong, originator);
}
// Passes no quantity id, unlike the form with a unit. A subclass that compares quantities in
// beforeSet can therefore judge the two differently.
void Array::setDouble(std::uint32_t index, double value, const Iid& originator)
{
    setValue(index, std::make_unique<Double>(value), originator);
}
void Array::setDouble(std::uint32_t index, double value, const Unit& unit, const Iid& originator)
{
    setValue(index, std::make_unique<Double>(UnitManager::toDefaultUnit(value, unit), unit.getQuantityId()),
             originator);
}
void Array::setDouble(std::u16string_view id, double value, const Iid& originator)
{
    setValue(id, std::make_unique<Double>(value), originator);
}
void Array::setDouble(std::u16string_view id, double value, const Unit& unit, const Iid& originator)
{
    setValue(id, std::make_unique<Double>(UnitManager::toDefaultUnit(value, unit), unit.getQuantityId()), originator);
}
void Array::setBool(std::u16string_view id, bool value, const Iid& originator)
{
    setValue(id, std::make_unique<Bool>(value), originator);
}
void Array::setString(std::uint32_t index, const std::string& value, const Iid& originator)
{
    setValue(index, std::make_unique<String>(value), originator);
}
void Array::setWString(std::uint32_t index, const std::u16string& value, const Iid& originator)
{
    setValue(index, std::make_unique<WString>(value), originator);
}
void Array::setWString(std::u16string_view id, const std::u16string& value, const Iid& originator)
{
    setValue(id, std::make_unique<WString>(value), originator);
}
void Array::setArray(std::uint32_t index, const SmartPointer<Array>& array, const Iid& originator)
{
    setValue(index, std::make_unique<ArrayValue>(array), originator);
}
void Array::setArray(std::u16string_view id, const SmartPointer<Array>& array, const Iid& originator)
{
    setValue(id, std::make_unique<ArrayValue>(array), originator);
}
void Array::setStorable(std::uint32_t index, const SmartPointer<Storable>& storable, const Iid& originator)
{
    setValue(index, std::make_unique<StorableValue>(storable), originator);
}
void Array::setStorable(std::u16string_view id, const SmartPointer<Storable>& storable, const Iid& originator)
{
    setValue(id, std::make_unique<StorableValue>(storable), originator);
}
void Array::setReference(std::uint32_t index, const ReferenceBase& reference, const Iid& originator)
{
    setValue(index, std::make_unique<ReferenceValue>(reference), originator);
}

// --- links and the tree -------------------------------------------------------------------------

namespace {

// Links are counted by nodes. Null stands for a plain element, for which the counting methods
// answer 0.
const LinkParent* nodeOf(const ArrayElement& element)
{
    return element.isNode() ? &static_cast<const ArrayElementNode&>(element) : nullptr;
}

} // namespace

std::uint32_t Array::getElementLinkCount(std::u16string_view id, std::uint8_t usage) const
{
    // Counting leaves the array as it is: a plain element is not turned into a node for it.
    const LinkParent* node = nodeOf(*findElement(id, &cat::FNC_getLinkCount));
    return node ? node->getLinkCount(usage) : 0;
}

std::uint32_t Array::getElementLinkCount(std::u16string_view id) const
{
    const LinkParent* node = nodeOf(*findElement(id, &cat::FNC_getLinkCount));
    return node ? node->getLinkCount() : 0;
}

std::uint32_t Array::getElementLinkCount(std::uint32_t index, std::uint8_t usage) const
{
    checkIndex(index, &cat::FNC_getLinkCount);
    const LinkParent* node = nodeOf(*elements_[index]);
    return node ? node->getLinkCount(usage) : 0;
}

std::uint32_t Array::getElementLinkCount(std::uint32_t index) const
{
    checkIndex(index, &cat::FNC_getLinkCount);
    const LinkParent* node = nodeOf(*elements_[index]);
    return node ? node->getLinkCount() : 0;
}

std::uint32_t Array::getOwnLinkCount(std::uint8_t usage) const
{
    // Links to an array hang on the node that holds it in its parent, so the count is read there.
    // An array that no node holds answers 0.
    const ArrayElementNode* node = getHoldingNode();
    return node ? node->getLinkCount(usage) : 0;
}

std::uint32_t Array::getOwnLinkCount() const
{
    const ArrayElementNode* node = getHoldingNode();
    return node ? node->getLinkCount() : 0;
}

// Follows a path of names or positions, one level for each array. For a path of two steps, this
// array finds the first element and passes level 1 to its node, which goes on from there; the
// array reached last supplies the element for the second step. A missing step, a plain element in
// the middle or an exception on the way all give null.
PathNode* Array::resolvePathFrom(const ItemPath& path, std::uint32_t level)
{
    const std::uint32_t count = path.getCount();
    // An empty path means this array itself. Past the end at a deeper level there is nothing left
    // to find.
    if (level >= count)
        return level == 0 ? this : nullptr;
    try {
        ArrayElement* element = tryFindElement(path.at(level));
        if (!element)
            return nullptr;
        if (level + 1 < count) {
            if (!element->isNode())
                return nullptr;
            return static_cast<ArrayElementNode*>(element)->resolvePathFrom(path, level + 1);
        }
        // The result has to be a node, so a plain element is exchanged here; looking up a path can
        // thus replace an element object, though no change is sent. No operation is opened in this
        // method, so the old element may be deleted at once.
        if (!element->isNode())
            element = replaceByNode(*element, positionOf(*element));
        return static_cast<ArrayElementNode*>(element);
    } catch (const kvr::Exception&) {
        return nullptr;
    }
}

// The array does nothing for itself here but passes the call to the nested arrays, so that those
// deep in the tree are reached too. The loop walks the vector directly; what it calls must not add
// or remove elements of this array.
void Array::beforeRelinkReferences()
{
    for (ArrayElement* element : elements_) {
        if (element->getValue()->getType() == valueType)
            element->getValue()->toArray(false)->beforeRelinkReferences();
    }
}

void Array::afterRelinkReferences()
{
    // The same walk as before the relinking, in the same order and under the same condition.
    for (ArrayElement* element : elements_) {
        if (element->getValue()->getType() == valueType)
            element->getValue()->toArray(false)->afterRelinkReferences();
    }
}

// --- value containers -----------------------------------------------------------------------------

void Array::setContainerValue(std::unique_ptr<ValueType>, const Iid&)
{
    // An ordinary array holds no container value. setValue comes here only after
    // isValueContainer() has answered true, so a class that answers true has to bring its own
    // version.
    throw kvr::Exception(kvr::LogTextBase(&cat::MSG_FunctionNotImplemented),
                         KVR_SITE(cat::FNC_setContainerValue, cat::CLS_Array));
}

void Array::removeContainerValue(const Iid&)
{
    throw kvr::Exception(kvr::LogTextBase(&cat::MSG_FunctionNotImplemented),
                         KVR_SITE(cat::FNC_removeContainerValue, cat::CLS_Array));
}

std::unique_ptr<Reference> Array::getReferenceToContainerValue()
{
    throw kvr::Exception(kvr::LogTextBase(&cat::MSG_FunctionNotImplemented),
                         KVR_SITE(cat::FNC_getReferenceToContainerValue, cat::CLS_Array));
}

} // namespace kvr::base
