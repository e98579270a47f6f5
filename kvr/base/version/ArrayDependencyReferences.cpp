// The owners and references of a read document's arrays, restored after the nested arrays
// are in place and before any conversion.

#include "kvr/base/version/ArrayDependencyList.h"

#include "kvr/Exception.h"
#include "kvr/LogItem.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/data/ArrayElementReference.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/Messages.h"
#include "kvr/base/version/VersionTransition.h"

#include <algorithm>
#include <array>

namespace kvr::base {

namespace {

// Classes whose legacy references name their elements without the "elements" level.
constexpr std::array<std::uint32_t, 10> legacyCollectionUids = {
    0x20051, 0x70002, 0x70009, 0x70033, 0x80007, 0x80009, 0x8000A, 0x8000C, 0xC0000, 0x110005,
};

// A null log is allowed and drops the item, so callers pass their log on unchecked.
void addToLog(const SmartPointer<LogSequence>& log, const LogItemBase& item)
{
    if (log)
        log->add(item, Iid::null());
}

// An unknown key and an item without an array both end in the same exception, so callers can use
// the result without a null check. The array comes back mutable although the list is const.
Array& arrayOf(const ArrayDependencyList& list, std::uint32_t key, const LogNameEntry& function)
{
    const DynamicDependencyItem* item = list.findDynamicItem(key);
    if (!item || !item->getArray())
        throw Exception(LogText(&cat::MSG_ArrayAddressNotDefined, key), KVR_SITE(function, cat::CLS_ArrayDependencyList));
    return *item->getArray();
}

} // namespace

void ArrayDependencyList::setBackwardPointers(bool legacyPaths, const SmartPointer<LogSequence>& log)
{
    for (const auto& [key, item] : dynamicItems_) {
        Array* array = item->getArray().get();
        if (!array)
            continue;
        // Owner key 0 marks an array without an owner, whose pointer is cleared. With legacy
        // paths, key 0 goes through the lookup below like the other keys.
        if (item->getOwnerKey() == 0 && !legacyPaths) {
            array->setBackwardPointer(nullptr);
            continue;
        }
        const DynamicDependencyItem* owner = findDynamicItem(item->getOwnerKey());
        if (!owner) {
            // A missing owner is only logged; the array keeps the pointer it has and the loop goes
            // on.
            addToLog(log, LogItem(LogText(&cat::MSG_ItemHasNoOwner, uidLogArgument(item->getUid())),
                                  KVR_SITE(cat::FNC_setBackwardPointers, cat::CLS_ArrayDependencyList),
                                  LogTypeDevelopment));
            continue;
        }
        // Legacy data, and an array whose present holder is its owner, keep the backward
        // pointer their placing gave them (an array no element holds keeps having none).
        if (!legacyPaths && array->getOwner() != owner->getArray())
            item->restoreOwnerPointer(*owner);
    }
}

// With the names a, b a listed collection class gives elements/a/b, usage 2 gives Output
// data/Data/a/b, and the rest give elements/a/Output data/Data/b.
ItemPath ArrayDependencyList::translateReferencePath(const ReferenceInfo& reference) const
{
    const ItemPath names = reference.getItemPath();
    // The last branch reads names.at(0), so an empty path has to leave here.
    if (names.isEmpty())
        return names;
    ItemPath translated;
    // The class test comes first, so a listed class with usage 2 still gets the elements form.
    if (std::ranges::find(legacyCollectionUids, reference.storableUid) != legacyCollectionUids.end()) {
        translated.append(u"elements");
        translated.append(names);
    } else if (reference.usage == 2) {
        translated.append(u"Output data");
        translated.append(u"Data");
        translated.append(names);
    } else {
        translated.append(u"elements");
        translated.append(names.at(0));
        translated.append(u"Output data");
        translated.append(u"Data");
        for (std::uint32_t i = 1; i < names.getCount(); ++i)
            translated.append(names.at(i));
    }
    return translated;
}

void ArrayDependencyList::makeReferences(bool legacyPaths, const SmartPointer<LogSequence>& log, bool failOnError)
{
    for (const ReferenceInfo& info : references_) {
        // Either lookup can throw and end the whole run, whatever failOnError says.
        Array& container = arrayOf(*this, info.containerKey, cat::FNC_makeReferences);
        Array* const base = &arrayOf(*this, info.baseKey, cat::FNC_makeReferences);
        const TypeInfo type = info.getTypeInfo();
        const auto usage = static_cast<std::uint8_t>(info.usage);
        // Lives outside the lambda because the last path tried, resolved or not, is what gets
        // stored at the end.
        std::unique_ptr<ArrayElementReference> reference;
        // Resolves the path; the first failure of the path's forms tried so far.
        const auto tryResolve = [&](const ItemPath& path) -> std::unique_ptr<Exception> {
            reference = std::make_unique<ArrayElementReference>(type, path, base, usage);
            try {
                // Called for its exception alone; the item found is dropped.
                reference->getItem();
                return nullptr;
            } catch (const Exception& failure) {
                // Copied, since the caught object ends with the handler and the caller may log it
                // only after further tries.
                return std::make_unique<Exception>(failure);
            }
        };

        if (std::unique_ptr<Exception> failure = tryResolve(info.getItemPath())) {
            // Legacy failures are at most logged: failOnError counts only in the other branch, and
            // a later form that resolves keeps the earlier failures out of the log.
            if (legacyPaths) {
                const ItemPath translated = translateReferencePath(info);
                if (std::unique_ptr<Exception> second = tryResolve(translated)) {
                    // Six names are needed for index 5 to exist. From a, b, c the general form
                    // elements/a/Output data/Data/b/c has six and becomes elements/a/Output
                    // data/Data/b/Data/c.
                    if (translated.getCount() < 6) {
                        addToLog(log, *failure);
                        addToLog(log, *second);
                    } else {
                        ItemPath withData;
                        for (std::uint32_t i = 0; i < translated.getCount(); ++i) {
                            if (i == 5)
                                withData.append(u"Data");
                            withData.append(translated.at(i));
                        }
                        if (std::unique_ptr<Exception> third = tryResolve(withData)) {
                            addToLog(log, *failure);
                            addToLog(log, *second);
                            addToLog(log, *third);
                        }
                    }
                }
            } else {
                addToLog(log, *failure);
                if (failOnError)
                    throw Exception(*failure, LogTextBase(&cat::MSG_UnableToLinkReference),
                                    KVR_SITE(cat::FNC_makeReferences, cat::CLS_ArrayDependencyList));
            }
        }
        // Runs after logged failures as well, so the element then holds the last reference tried.
        container.setReference(static_cast<std::uint32_t>(info.index), *reference, Iid::silent());
    }
}

} // namespace kvr::base
