/*
 * Records arrays and the references between them while a document is read, then decides whether
 * the data has to be converted and runs the version transitions. Arrays and references both go
 * through getOrCreateStaticItem, so they may be recorded in either order. The dynamic items handed
 * to the transitions are copies made on demand, and a later define on a static item does not reach
 * a copy already made. convert asks a handler for the action and calls runTransitions, which keeps
 * its controller reachable only while it runs.
 */
#include "kvr/base/ArrayDependencyList.h"

#include "kvr/base/Array.h"
#include "kvr/base/Storable.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/LogItem.h"
#include "kvr/Translation.h"
#include "kvr/base/ConversionHandler.h"
#include "kvr/base/DataVersion.h"
#include "kvr/base/LogSequence.h"
#include "kvr/base/Messages.h"
#include "kvr/base/VersionTransitionController.h"
#include "kvr/base/VersionTransitionRegistry.h"

namespace kvr::base {

ArrayDependencyList::ArrayDependencyList() = default;

ArrayDependencyList::~ArrayDependencyList() = default;

DynamicDependencyItem& ArrayDependencyList::getOrCreateDynamicItem(std::uint32_t key)
{
    if (DynamicDependencyItem* found = findDynamicItem(key))
        return *found;
    // A key unknown to both maps gets an empty static item as well, so this call can grow both.
    // The items live behind unique_ptr, so a returned reference survives later insertions.
    auto item = std::make_unique<DynamicDependencyItem>(getOrCreateStaticItem(key));
    return *dynamicItems_.insert_or_assign(key, std::move(item)).first->second;
}

DynamicDependencyItem* ArrayDependencyList::findDynamicItem(std::uint32_t key) const
{
    const auto found = dynamicItems_.find(key);
    return found == dynamicItems_.end() ? nullptr : found->second.get();
}

bool ArrayDependencyList::runTransitions(const Vrm& dataVersion, const SmartPointer<LogSequence>& log,
                                         const SmartPointer<SmartBody>& passThrough)
{
    // Held in a member rather than a local so that code called by the transitions can reach it
    // through getController().
    controller_ = SmartPointer<VersionTransitionController>(
        registry_ ? new VersionTransitionController(*registry_) : new VersionTransitionController());
    try {
        const bool converted = controller_->performTransitions(this, dynamicItems_, dataVersion, 0, log, passThrough);
        controller_ = SmartPointer<VersionTransitionController>();
        return converted;
    } catch (...) {
        // Without this, a failed conversion would leave its controller visible after the exception
        // has left.
        controller_ = SmartPointer<VersionTransitionController>();
        throw;
    }
}

void ArrayDependencyList::convert(const Vrm& dataVersion, const Vrm& savedCurrentDataVersion,
                                  const SmartPointer<ConversionHandler>& handler,
                                  const SmartPointer<LogSequence>& log, const SmartPointer<SmartBody>& passThrough)
{
    const LogLocation site = KVR_SITE(cat::FNC_convert, cat::CLS_ArrayDependencyList);
    // This is only logged; the handler below still decides about the conversion.
    if (isConversionVersion(savedCurrentDataVersion))
        Log::write(LogItem(LogText(&cat::MSG_SavedVersionOnBlackList,
                                   markDeveloperText(savedCurrentDataVersion.toWString())),
                           site, LogTypeInternalError));

    static const SmartPointer<ConversionHandler> defaultHandler(new ConversionHandler());
    SmartPointer<ConversionHandler> checker = handler;
    if (!checker) {
        // The static default handler is shared by the lists without a registry. A list that has
        // one gets a fresh handler, so its registry is never set on the shared object.
        checker = registry_ ? SmartPointer<ConversionHandler>(new ConversionHandler()) : defaultHandler;
        checker->setRegistry(registry_);
    }

    const auto [action, reason] = checker->checkConversion(dataVersion, savedCurrentDataVersion);
    switch (action) {
    case ConversionHandler::NoConversion:
        return;
    case ConversionHandler::Convert:
        // False means that no transition was performed, so there is nothing to confirm or to
        // report.
        if (!runTransitions(dataVersion, log, passThrough))
            return;
        // Tests the caller's handler and not `checker`, which is set in either case. Without a
        // caller's handler the conversion stands unconfirmed and only a development message is
        // logged.
        if (!handler) {
            Log::write(LogItem(LogTextBase(&cat::MSG_FileConversionNeeded), site, LogTypeDevelopment));
            return;
        }
        // The question comes after the transitions have run. A refusal clears the log and throws;
        // the dynamic items are not restored here.
        if (!handler->confirmConversion(dataVersion, savedCurrentDataVersion)) {
            if (log)
                log->clear(Iid::silent());
            throw Exception(LogTextBase(&cat::MSG_ConversionAborted), site);
        }
        // Severity 0 turns the notice off. With an entry path the text reads "entry (file)",
        // otherwise it is the file path alone.
        if (handler->getNoticeSeverity() != 0) {
            const std::u16string path = handler->hasEntryPath()
                                            ? handler->getEntryPath() + u" (" + handler->getFilePath() + u")"
                                            : handler->getFilePath();
            Log::write(LogItem(LogText(&cat::MSG_FileConverted, markDeveloperText(path)), site,
                               handler->getNoticeSeverity()));
        }
        return;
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
    // operator[] inserts an empty pointer for a new key. If making the item throws, the entry is
    // erased again, so that findItem and users of getStaticItems() do not meet a null item.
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
    // The array is used at once, so it must not be null.
    array->setTypeUid(uid);
    getOrCreateStaticItem(key).define(kind, array, uid, ownerKey);
    // Assignment instead of insertion empties the entry again when the same key is added twice
    // with this kind.
    if (kind == ArrayDependencyItemType::Customizable)
        customizables_[key] = SmartPointer<Array>();
    else if (kind == ArrayDependencyItemType::Storable)
        storables_[key] = SmartPointer<Storable>();
}

StaticDependencyItem& ArrayDependencyList::addDependency(std::uint32_t containerKey, std::int32_t elementIndex,
                                                         std::uint32_t arrayKey)
{
    // The place is stored at the array referred to, the count at the container that waits. For
    // container 5, element 2 and array 9, item 9 gets the pair (5, 2) and item 5 one more pending
    // array. A second element of 5 that refers to 9 counts again.
    getOrCreateStaticItem(arrayKey).addContainer(containerKey, elementIndex);
    StaticDependencyItem& container = getOrCreateStaticItem(containerKey);
    container.addPending(1);
    return container;
}

} // namespace kvr::base
