/*
 * Keeps type entries in a body that copies share, and converts them to nested arrays and back.
 * Reads use the body directly; changes after construction go through changeableEntries(), which
 * detaches first so that other copies keep their entries. toArray() and fromArray() use the same
 * form, one nested array per entry.
 */
#include "kvr/base/data/TypeInfoList.h"

#include "kvr/Iid.h"
#include "kvr/base/data/Array.h"

#include <algorithm>

namespace kvr::base {

TypeInfoList::TypeInfoList() : body_(new Body(new std::vector<TypeInfo>())) {}

TypeInfoList::TypeInfoList(const TypeInfo& typeInfo) : TypeInfoList()
{
    // Written without changeableEntries(): the delegated constructor has just made this body, so
    // no copy can share it yet.
    body_->getValue().push_back(typeInfo);
}

TypeInfoList::TypeInfoList(std::initializer_list<TypeInfo> entries)
    : body_(new Body(new std::vector<TypeInfo>(entries)))
{
}

TypeInfoList::~TypeInfoList() = default;

std::vector<TypeInfo>& TypeInfoList::changeableEntries()
{
    detachShared(body_);
    return body_->getValue();
}

void TypeInfoList::add(const TypeInfo& typeInfo)
{
    changeableEntries().push_back(typeInfo);
}

bool TypeInfoList::contains(const TypeInfo& typeInfo) const
{
    const std::vector<TypeInfo>& list = entries();
    return std::any_of(list.begin(), list.end(), [&](const TypeInfo& entry) { return entry == typeInfo; });
}

void TypeInfoList::clear()
{
    changeableEntries().clear();
}

SmartPointer<Array> TypeInfoList::toArray() const
{
    SmartPointer<Array> array = makeSmartPointer<Array>();
    array->reserve(getCount());
    // Must precede addToArray(), which adds every entry under the same null identifier.
    array->allowDuplicateIds();
    addToArray(*array);
    return array;
}

void TypeInfoList::addToArray(Array& array) const
{
    for (const TypeInfo& entry : entries()) {
        SmartPointer<Array> form = makeSmartPointer<Array>();
        entry.addToArray(*form);
        array.addArray(form, kvr::Iid::null());
    }
}

void TypeInfoList::fromArray(const Array& array, bool)
{
    std::vector<TypeInfo> read;
    read.reserve(array.getSize());
    for (std::uint32_t index = 0; index < array.getSize(); ++index)
        read.push_back(TypeInfo::fromArray(*array.getArray(index)));
    // Assigned only once all entries are read, so an exception while reading leaves the old list
    // intact.
    changeableEntries() = std::move(read);
}

} // namespace kvr::base
