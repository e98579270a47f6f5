/*
 * Turns the items recorded while a document was read into one finished array tree. constructData
 * fixes the order: static items are placed innermost first and used up, then owners and references
 * are restored. Unless the data is kept as read, it is then converted through the dynamic items,
 * objects are made for the keys in the two object tables, and, when there are such keys, the
 * dynamic items are completed and used up too. Both passes share one scheduling template driven by
 * the items' pending counts. Since they drain the tables, recording has to be finished before
 * produce is called.
 */
#include "kvr/base/version/ArrayDependencyList.h"

#include "kvr/Exception.h"
#include "kvr/GlobalObjectFactory.h"
#include "kvr/Log.h"
#include "kvr/LogItem.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayElementNode.h"
#include "kvr/base/version/ConversionHandler.h"
#include "kvr/base/custom/Customizable.h"
#include "kvr/base/version/DataVersion.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Storable.h"
#include "kvr/base/data/ValueType.h"
#include "kvr/base/version/VersionTransitionController.h"
#include "kvr/base/version/VersionTransitionRegistry.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace kvr::base {

ArrayDependencyList::ArrayDependencyList() = default;

ArrayDependencyList::~ArrayDependencyList()
{
    // The dynamic items first: their links leave nodes of arrays the other tables may hold
    // last.
    dynamicItemsByArray_.clear();
    dynamicItems_.clear();
    staticItems_.clear();
}

// The root address and the root array are set separately but have to belong together: produce
// looks for a settings object under this address and otherwise returns rootArray_. The data
// version selects legacy path handling as well as the conversion.
void ArrayDependencyList::setDataInfo(std::uint32_t rootAddress, const Vrm& dataVersion,
                                      const Vrm& savedCurrentDataVersion)
{
    dataInfo_.rootAddress = rootAddress;
    dataInfo_.dataVersion = dataVersion;
    dataInfo_.savedCurrentDataVersion = savedCurrentDataVersion;
}

// --- lookups ------------------------------------------------------------------------------------

DynamicDependencyItem* ArrayDependencyList::findDynamicItemByArray(const Array* array) const
{
    // The pairs of one array are ordered by key, so the first is the first by key.
    const auto found = dynamicItemsByArray_.lower_bound({array, 0});
    // When the array has no pair, lower_bound stops at a pair of some other array or at the end,
    // so both are checked. For an array stored under keys 5 and 9 it stops at 5.
    if (found == dynamicItemsByArray_.end() || found->first != array)
        return nullptr;
    return findDynamicItem(found->second);
}

DynamicDependencyItem* ArrayDependencyList::findDynamicItemByNode(const ArrayElementNode* node, bool fallback) const
{
    // The loop ends at the first position without a link. The type test is what makes the downcast
    // valid, since a node can carry links of other types.
    for (std::uint32_t position = 0; const LinkChildBase* link = node->getLink(position); ++position)
        if (link->isOfType(DynamicDependencyLinkChild::uid))
            return static_cast<const DynamicDependencyLinkChild*>(link)->getItem();
    if (!fallback)
        return nullptr;
    const ValueType* value = node->getValue();
    if (!value || value->getType() != Array::valueType)
        return nullptr;
    // The raw pointer serves only as a search key, so it need not outlive the temporary that
    // toArray returns.
    return findDynamicItemByArray(value->toArray(false).get());
}

SmartPointer<Storable> ArrayDependencyList::getStorable(std::uint32_t key) const
{
    const auto found = storables_.find(key);
    // An empty result has two meanings: the key is not in the table, or its object has not been
    // made.
    return found == storables_.end() ? SmartPointer<Storable>() : found->second;
}

SmartPointer<Customizable> ArrayDependencyList::getCustomizable(std::uint32_t key) const
{
    const auto found = customizables_.find(key);
    return found == customizables_.end() ? SmartPointer<Customizable>() : found->second;
}

std::uint32_t ArrayDependencyList::newKey()
{
    do
        --keyCounter_;
    while (staticItems_.contains(keyCounter_));
    return keyCounter_;
}

// --- production -----------------------------------------------------------------------------------

SmartPointer<Array> ArrayDependencyList::produce(const SmartPointer<ConversionHandler>& handler,
                                                 const SmartPointer<LogSequence>& log,
                                                 const SmartPointer<SmartBody>& passThrough)
{
    constructData(handler, log, passThrough);
    // In data kept as read the entry for a root settings object exists but is still empty, so
    // looking it up would return an empty pointer instead of the array.
    if (!keepAsRead_) {
        if (const auto found = customizables_.find(dataInfo_.rootAddress); found != customizables_.end())
            return SmartPointer<Array>(found->second);
    }
    return rootArray_;
}

void ArrayDependencyList::constructData(const SmartPointer<ConversionHandler>& handler,
                                        const SmartPointer<LogSequence>& givenLog,
                                        const SmartPointer<SmartBody>& passThrough)
{
    try {
        // A document whose root address names no array of it has nothing to produce;
        // every caller takes the result as the data read.
        if (!rootArray_)
            throw Exception(LogText(&cat::MSG_ArrayAddressNotDefined, dataInfo_.rootAddress),
                            KVR_SITE(cat::FNC_constructData, cat::CLS_ArrayDependencyList));
        const SmartPointer<LogSequence> log =
            givenLog ? givenLog : SmartPointer<LogSequence>(new LogHistory(LogHistory::defaultCapacity));
        // Placing comes first because the following steps work on connected arrays, and it fails
        // early on arrays that contain each other or nest too deep.
        resolveStaticItems(log);
        const bool legacyPaths = dataInfo_.dataVersion == Vrm(0, 54, 0, 0);
        setBackwardPointers(legacyPaths, log);
        // Data kept as read tolerates references that do not resolve; they are logged and the
        // array is still delivered.
        makeReferences(legacyPaths, log, !keepAsRead_);
        if (!keepAsRead_) {
            convert(dataInfo_.dataVersion, dataInfo_.savedCurrentDataVersion, handler, log, passThrough);
            // Objects are made only after conversion, because conversion can change an item's type
            // UID and the set of keys that need an object.
            createStorables();
            createCustomizables();
            if (!storables_.empty() || !customizables_.empty())
                completeDynamicItems(log);
        }
    } catch (const Exception& failure) {
        // The message entry is compared by address, so wording and translation play no part.
        // Exceptions of unrelated types, such as std::bad_alloc, are not caught here and leave
        // unwrapped.
        if (failure.getMessageEntry() == &cat::MSG_ConversionAborted)
            throw;
        throw Exception(failure, LogTextBase(&cat::MSG_UnableToConstructData),
                        KVR_SITE(cat::FNC_constructData, cat::CLS_ArrayDependencyList));
    }
}

namespace {

// Where the item's array is held: by container key.
const StaticDependencyItem::Containers& containersOf(const StaticDependencyItem& item) { return item.getContainers(); }
// Both overloads have to return a range whose entries carry the container key as `first`, the only
// part handleInnermostFirst reads.
const DynamicDependencyItem::ContainerLinks& containersOf(const DynamicDependencyItem& item)
{
    return item.getContainerLinks();
}

// Handles every item once nothing nested in it is pending, and removes it, in the order
// of walks repeated in key order until the table is empty: an item whose last nested
// item is handled during a walk is handled in the same walk when its key comes later,
// else in the next. Only the items that are ready are kept in order, and only the
// containers of the item just handled can become ready, so that the work grows with the
// number of items and containers instead of with the number of items times the depth.
// Items left when none is ready are arrays that contain each other.
template <class Items, class Handle>
void handleInnermostFirst(Items& items, const LogNameEntry& function, Handle handle)
{
    std::set<std::uint32_t> ready;
    // The map yields its keys in ascending order, so the end is always the right insertion hint.
    for (const auto& [key, item] : items)
        if (item->getPendingCount() == 0)
            ready.insert(ready.end(), key);
    std::optional<std::uint32_t> last;
    std::vector<std::uint32_t> containerKeys;
    // Example: 3 and 7 are ready, 5 waits for 3, and 2 waits for 7. Handling 3 frees 5, which
    // follows in the same walk; then 7 frees 2, which lies behind the walk, so the search wraps to
    // the beginning. The order is 3, 5, 7, 2.
    while (!items.empty()) {
        auto next = last ? ready.upper_bound(*last) : ready.begin();
        if (next == ready.end())
            next = ready.begin();
        // Two items that each wait for the other both keep a pending count of 1 and never enter
        // the set; without this exit the loop would not end.
        if (next == ready.end())
            throw Exception(LogTextBase(&cat::MSG_ArraysContainEachOther),
                            KVR_SITE(function, cat::CLS_ArrayDependencyList));
        const std::uint32_t key = *next;
        ready.erase(next);
        last = key;
        const auto entry = items.find(key);
        auto& item = *entry->second;
        // The handler has to lower the pending counts of the item's containers, or they never
        // become ready. It must not erase the item itself, because the entry is used again below.
        handle(item);
        // The keys are copied before the erase, which destroys the item and its container records
        // with it.
        containerKeys.clear();
        for (const auto& container : containersOf(item))
            containerKeys.push_back(container.first);
        items.erase(entry);
        for (const std::uint32_t containerKey : containerKeys)
            if (const auto container = items.find(containerKey);
                container != items.end() && container->second->getPendingCount() == 0)
                ready.insert(containerKey);
    }
}

} // namespace

void ArrayDependencyList::resolveStaticItems(const SmartPointer<LogSequence>& log)
{
    // The number of arrays nested in each other down from the item, itself included, as
    // far as its nested items are placed; an item not listed is one level.
    std::unordered_map<std::uint32_t, std::uint32_t> levels;
    handleInnermostFirst(staticItems_, cat::FNC_resolveStaticItems, [&](StaticDependencyItem& item) {
        std::uint32_t level = 1;
        // The level is final here, since an item is handled only after everything nested in it.
        // Erasing the entry keeps the map limited to containers still waiting.
        if (const auto found = levels.find(item.getKey()); found != levels.end()) {
            level = found->second;
            levels.erase(found);
        }
        // Example: array 1 holds 2, and 2 holds 3. Item 3 is not listed and counts as level 1,
        // which gives 2 level 2 and then 1 level 3. With a limit of 256, a chain of 256 arrays
        // passes and one of 257 fails.
        for (const auto& entry : item.getContainers()) {
            std::uint32_t& containerLevel = levels[entry.first];
            containerLevel = std::max(containerLevel, level + 1);
            if (containerLevel > nestingLimit_)
                throw Exception(LogText(&cat::MSG_ArraysNestedTooDeep, nestingLimit_),
                                KVR_SITE(cat::FNC_resolveStaticItems, cat::CLS_ArrayDependencyList));
        }
        item.addToContainers(*this, log);
    });
}

namespace {

template <class Object, class Table>
void createObjects(const ArrayDependencyList& list, Table& table)
{
    // Only the values of existing entries are assigned, so the walk over the table stays valid.
    // The UID is the one the item has now, after any conversion; a key without an item asks the
    // factory for 0.
    for (auto& [key, object] : table) {
        const DynamicDependencyItem* item = list.findDynamicItem(key);
        std::unique_ptr<Identifiable> made = GlobalObjectFactory::make(item ? item->getUid() : 0, true);
        auto* typed = dynamic_cast<Object*>(made.get());
        // Until the release below, both pointers refer to the object, and without it the
        // unique_ptr would delete what the table holds. An object of the wrong type stays with the
        // unique_ptr, is deleted at the end of the pass, and leaves the entry empty.
        object = typed ? SmartPointer<Object>(typed) : SmartPointer<Object>();
        if (typed)
            made.release();
    }
}

} // namespace

void ArrayDependencyList::createStorables() { createObjects<Storable>(*this, storables_); }

void ArrayDependencyList::createCustomizables() { createObjects<Customizable>(*this, customizables_); }

// This empties dynamicItems_, so it has to run after the objects are made, which takes their UIDs
// from these items.
void ArrayDependencyList::completeDynamicItems(const SmartPointer<LogSequence>& log)
{
    handleInnermostFirst(dynamicItems_, cat::FNC_completeDynamicItems, [&](DynamicDependencyItem& item) {
        item.complete(*this, log);
        // The table drops the item right after this.
        dynamicItemsByArray_.erase({item.getArray().get(), item.getKey()});
    });
}

// Entering a key that is already in the table resets its entry to empty and gives up an object
// held there.
bool ArrayDependencyList::enterObjectEntry(ArrayDependencyItemType::Enum kind, std::uint32_t key)
{
    if (kind == ArrayDependencyItemType::Customizable)
        customizables_[key] = SmartPointer<Customizable>();
    else if (kind == ArrayDependencyItemType::Storable)
        storables_[key] = SmartPointer<Storable>();
    else
        return false;
    return true;
}

bool ArrayDependencyList::eraseObjectEntry(ArrayDependencyItemType::Enum kind, std::uint32_t key)
{
    if (kind == ArrayDependencyItemType::Customizable)
        customizables_.erase(key);
    else if (kind == ArrayDependencyItemType::Storable)
        storables_.erase(key);
    else
        return false;
    return true;
}

DynamicDependencyItem& ArrayDependencyList::storeDynamicItem(std::unique_ptr<DynamicDependencyItem> item)
{
    const std::uint32_t key = item->getKey();
    // A replaced item may have had a different array. Its pair has to go first, or the index would
    // keep a pointer to an array that may no longer exist. The returned reference holds until the
    // key is erased or stored again.
    if (const DynamicDependencyItem* replaced = findDynamicItem(key))
        dynamicItemsByArray_.erase({replaced->getArray().get(), key});
    dynamicItemsByArray_.insert({item->getArray().get(), key});
    return *dynamicItems_.insert_or_assign(key, std::move(item)).first->second;
}

void ArrayDependencyList::eraseDynamicItem(std::uint32_t key)
{
    const auto found = dynamicItems_.find(key);
    if (found == dynamicItems_.end())
        return;
    // The pair can be formed only while the item still exists, so the index is updated before the
    // table.
    dynamicItemsByArray_.erase({found->second->getArray().get(), key});
    dynamicItems_.erase(found);
}

DynamicDependencyItem& ArrayDependencyList::getOrCreateDynamicItem(std::uint32_t key)
{
    if (DynamicDependencyItem* found = findDynamicItem(key))
        return *found;
    // For a key in neither table this also leaves a new, empty static item behind.
    return storeDynamicItem(std::make_unique<DynamicDependencyItem>(getOrCreateStaticItem(key)));
}

DynamicDependencyItem* ArrayDependencyList::findDynamicItem(std::uint32_t key) const
{
    const auto found = dynamicItems_.find(key);
    return found == dynamicItems_.end() ? nullptr : found->second.get();
}

bool ArrayDependencyList::runTransitions(const Vrm& dataVersion, const SmartPointer<LogSequence>& log,
                                         const SmartPointer<SmartBody>& passThrough)
{
    controller_ = SmartPointer<VersionTransitionController>(
        registry_ ? new VersionTransitionController(*registry_) : new VersionTransitionController());
    // The controller is stored for the length of the run so that code called by the transitions
    // can reach it through getController(). It is reset on both ways out, and a failure continues
    // unchanged.
    try {
        const bool converted = controller_->performTransitions(this, dynamicItems_, dataVersion, 0, log, passThrough);
        controller_ = SmartPointer<VersionTransitionController>();
        return converted;
    } catch (...) {
        controller_ = SmartPointer<VersionTransitionController>();
        throw;
    }
}

void ArrayDependencyList::convert(const Vrm& dataVersion, const Vrm& savedCurrentDataVersion,
                                  const SmartPointer<ConversionHandler>& handler,
                                  const SmartPointer<LogSequence>& log, const SmartPointer<SmartBody>& passThrough)
{
    const LogLocation site = KVR_SITE(cat::FNC_convert, cat::CLS_ArrayDependencyList);
    // This is only reported; the decision below is still made.
    if (isConversionVersion(savedCurrentDataVersion))
        Log::write(LogItem(LogText(&cat::MSG_SavedVersionOnBlackList,
                                   markDeveloperText(savedCurrentDataVersion.toWString())),
                           site, LogTypeInternalError));

    // Without a handler of the caller's, one of this call's own decides: lists are
    // converted on several reader threads at once.
    SmartPointer<ConversionHandler> checker = handler;
    if (!checker) {
        checker = SmartPointer<ConversionHandler>(new ConversionHandler());
        checker->setRegistry(registry_);
    }

    const auto [action, reason] = checker->checkConversion(dataVersion, savedCurrentDataVersion);
    switch (action) {
    case ConversionHandler::NoConversion:
        return;
    case ConversionHandler::Convert:
        // When no transition was performed, the data is unchanged, so there is nothing to confirm
        // or announce.
        if (!runTransitions(dataVersion, log, passThrough))
            return;
        // The caller's handler is tested here, not `checker`, which is never null at this point:
        // without a caller there is nobody to ask, and the converted data is kept.
        if (!handler) {
            Log::write(LogItem(LogTextBase(&cat::MSG_FileConversionNeeded), site, LogTypeDevelopment));
            return;
        }
        // The transitions have already run, so a refusal has to end in an exception; returning
        // would hand out the converted data.
        if (!handler->confirmConversion(dataVersion, savedCurrentDataVersion)) {
            // constructData always supplies a log, but convert can also be called directly without
            // one.
            if (log)
                log->clear(Iid::silent());
            throw Exception(LogTextBase(&cat::MSG_ConversionAborted), site);
        }
        if (handler->getNoticeSeverity() != 0) {
            // With an entry path `a/b` in the file `c.zip` the notice names `a/b (c.zip)`,
            // otherwise just the file path.
            const std::u16string path = handler->hasEntryPath()
                                            ? handler->getEntryPath() + u" (" + handler->getFilePath() + u")"
                                            : handler->getFilePath();
            Log::write(LogItem(LogText(&cat::MSG_FileConverted, markDeveloperText(path)), site,
                               handler->getNoticeSeverity()));
        }
        return;
    // Of the refusals from here on, constructData passes only the aborted one to its caller
    // unchanged; the others arrive as the cause of a general construction failure.
    case ConversionHandler::Incompatible:
        throw Exception(LogTextBase(&cat::MSG_IncompatibleDataVersion), site);
    case ConversionHandler::Aborted:
        throw Exception(LogTextBase(&cat::MSG_ConversionAborted), site);
    default:
        throw Exception(LogTextBase(&cat::MSG_UnknownConversionMethod), site);
    }
}

StaticDependencyItem& ArrayDependencyList::getOrCreateStaticItem(std::uint32_t key)
{
    // The lookup inserts an empty slot for a new key. If making the item fails, the slot is
    // removed again, because the walks over this table dereference its entries without a null
    // test.
    std::unique_ptr<StaticDependencyItem>& item = staticItems_[key];
    if (!item) {
        try {
            item = std::make_unique<StaticDependencyItem>(key);
        } catch (...) {
            staticItems_.erase(key);
            throw;
        }
    }
    return *item;
}

StaticDependencyItem* ArrayDependencyList::findItem(std::uint32_t key) const
{
    const auto found = staticItems_.find(key);
    return found == staticItems_.end() ? nullptr : found->second.get();
}

void ArrayDependencyList::addArray(std::uint32_t key, ArrayDependencyItemType::Enum kind,
                                   const SmartPointer<Array>& array, Uid uid, std::uint32_t ownerKey)
{
    // The array must not be empty, as it is used at once. The item may already exist, because an
    // element waiting for this address can be recorded before the array is read.
    array->setTypeUid(uid);
    getOrCreateStaticItem(key).define(kind, array, uid, ownerKey);
    enterObjectEntry(kind, key);
}

StaticDependencyItem& ArrayDependencyList::addDependency(std::uint32_t containerKey, std::int32_t elementIndex,
                                                         std::uint32_t arrayKey)
{
    // Each call writes both sides: the nested item notes where it belongs, and the container waits
    // for one more. A container 10 with placeholders for 20 and 30 ends with a count of 2 and is
    // not handled until both are placed. Changing one side alone would leave it waiting forever or
    // handle it too early.
    getOrCreateStaticItem(arrayKey).addContainer(containerKey, elementIndex);
    StaticDependencyItem& container = getOrCreateStaticItem(containerKey);
    container.addPending(1);
    return container;
}

} // namespace kvr::base
