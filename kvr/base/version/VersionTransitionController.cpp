/*
 * Runs the conversion of a read tree in two phases: first it builds a schedule, then it walks it.
 * performTransitions checks the blocking ranges, passes each typed item to addObject, and calls
 * perform if anything was scheduled. The schedule maps a version and sub number to a transition,
 * while a second map holds the item keys per type; perform joins the two through the transition's
 * type. current_ ties the phases together: it starts at the saved version and moves to the running
 * transition, so objects added during the walk get only what is newer.
 */
#include "kvr/base/version/VersionTransitionController.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/LogItem.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/version/ArrayDependencyList.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/Messages.h"
#include "kvr/base/version/VersionTransitionContext.h"
#include "kvr/base/version/VersionTransitionRegistry.h"

namespace kvr::base {

namespace {

std::u16string uidArgument(std::int32_t uid) { return uidLogArgument(static_cast<std::uint32_t>(uid)); }

// The log is optional throughout the run; without one the item is dropped and the conversion goes
// on.
void addToLog(const SmartPointer<LogSequence>& log, const LogItem& item)
{
    if (log)
        log->add(item, Iid::null());
}

} // namespace

VersionTransitionController::VersionTransitionController() : registry_(VersionTransitionRegistry::global()) {}

// Only a reference is kept, and the schedule points at the registry's transitions, so the registry
// must outlive the controller.
VersionTransitionController::VersionTransitionController(const VersionTransitionRegistry& registry)
    : registry_(registry)
{
}

VersionTransitionController::~VersionTransitionController() = default;

// A negative sub in r stands for the whole version. With r = (5, -1), the start of a run on data
// saved at 5, (5, 3) is not newer but (6, 1) is. With r = (5, 2), a running transition, (5, 3) is
// newer and (5, 2) is not.
bool VersionTransitionController::isNewer(const DataVersion& k, const DataVersion& r)
{
    if (r.getVrm() < k.getVrm())
        return true;
    return k.getVrm() == r.getVrm() && r.getSub() >= 0 && k.getSub() > r.getSub();
}

bool VersionTransitionController::performTransitions(ArrayDependencyList* list, const Items& items,
                                                     const Vrm& savedVrm, std::int32_t,
                                                     const SmartPointer<LogSequence>& log,
                                                     const SmartPointer<SmartBody>& passThrough)
{
    // Borrowed for this call only. Every way out, including the exception path, sets it back to
    // null so that no pointer into the caller's map remains.
    items_ = &items;
    current_ = DataVersion(savedVrm, -1);
    currentItem_ = nullptr;
    schedule_.clear();
    objectsByUid_.clear();
    uidsWithoutTransitions_.clear();
    try {
        // Must come before scheduling and converting, so that a blocked run ends with no item
        // changed.
        checkBlockers(savedVrm, log);
        // Items with uid 0 have no type to look up and are left alone here, as in checkBlockers.
        for (const auto& [key, item] : items)
            if (item->getUid() != 0)
                addObject(static_cast<std::int32_t>(item->getUid()), key, log);
        if (schedule_.empty()) {
            if (debug::storageLogTransition)
                addToLog(log, LogItem(LogTextBase(&cat::MSG_NoConversionNeeded),
                                      KVR_SITE(cat::FNC_performTransitions, cat::CLS_VersionTransitionController),
                                      LogTypeDevelopment));
            items_ = nullptr;
            return false;
        }
        perform(list, log, passThrough);
    } catch (...) {
        items_ = nullptr;
        currentItem_ = nullptr;
        throw;
    }
    items_ = nullptr;
    currentItem_ = nullptr;
    return true;
}

void VersionTransitionController::checkBlockers(const Vrm& savedVrm, const SmartPointer<LogSequence>& log)
{
    // The exception waits until the loop is done, so that the log names each blocked item. Two
    // items of the same blocked type give two log entries and one exception.
    bool blocked = false;
    if (items_) {
        for (const auto& [key, item] : *items_) {
            if (item->getUid() == 0)
                continue;
            const auto uid = static_cast<std::int32_t>(item->getUid());
            if (const BlockingRange* range = registry_.findBlockingRange(uid, savedVrm)) {
                blocked = true;
                addToLog(log, LogItem(LogText(&cat::MSG_ConversionRangeBlocked, uidArgument(uid),
                                              markDeveloperText(range->toWString())),
                                      KVR_SITE(cat::FNC_checkBlockers, cat::CLS_VersionTransitionController),
                                      LogTypeError));
            }
        }
    }
    if (blocked)
        throw Exception(LogTextBase(&cat::MSG_ConversionBlocked),
                        KVR_SITE(cat::FNC_checkBlockers, cat::CLS_VersionTransitionController), LogTypeError,
                        nullptr);
}

void VersionTransitionController::addObject(std::int32_t uid, std::uint32_t itemKey,
                                            const SmartPointer<LogSequence>& log)
{
    // The type's transitions are in the schedule already, so the key only has to join the set. For
    // an object added during the walk, the transitions already passed are not repeated.
    if (const auto found = objectsByUid_.find(uid); found != objectsByUid_.end()) {
        found->second.insert(itemKey);
        return;
    }
    // Remembers a type for which nothing was scheduled, so that further objects of it skip the
    // registry search for the rest of the run.
    if (uidsWithoutTransitions_.contains(uid))
        return;
    const VersionTransitionRegistry::Conversions* conversions = registry_.getConversions(uid);
    bool scheduled = false;
    if (conversions) {
        for (const auto& [vrm, transition] : *conversions) {
            const DataVersion key = transition->getDataVersion();
            if (!isNewer(key, current_))
                continue;
            const VersionTransition* record = transition;
            if (transition->isReference()) {
                const VersionTransition* original = transition->getOriginal();
                // The original's branch converted the data already, or will at its own key.
                if (!original || isNewer(original->getDataVersion(), current_) ||
                    isSameBranch(original->_vrm, current_.getVrm()))
                    continue;
                // The original's function runs, but at the reference's place in the order. perform
                // therefore looks up the objects by the original's _uid and gives the context the
                // reference's version.
                record = original;
            }
            schedule_[key] = record;
            scheduled = true;
            if (log && debug::storageLogTransition)
                addToLog(log, LogItem(LogText(&cat::MSG_TransitionScheduled, uidArgument(uid),
                                              markDeveloperText(key.getVrm().toWString()), key.getSub()),
                                      KVR_SITE(cat::FNC_addObject, cat::CLS_VersionTransitionController),
                                      LogTypeDevelopment));
        }
    }
    if (scheduled)
        objectsByUid_[uid] = {itemKey};
    else
        uidsWithoutTransitions_.insert(uid);
}

// Leaves the type's entry in place even when its set becomes empty. The scheduled transitions then
// find no keys, and a later addObject of the type can still take the short path.
void VersionTransitionController::removeObject(std::int32_t uid, std::uint32_t itemKey)
{
    if (const auto found = objectsByUid_.find(uid); found != objectsByUid_.end())
        found->second.erase(itemKey);
}

void VersionTransitionController::perform(ArrayDependencyList* list, const SmartPointer<LogSequence>& log,
                                          const SmartPointer<SmartBody>& passThrough)
{
    // Holds a counted reference for the whole walk; each context shares it. A null list gives
    // contexts an empty converter.
    const SmartPointer<ArrayDependencyList> converter(list);
    // Entries that conversion functions add lie after the visited one, so the walk by key
    // reaches them.
    for (auto entry = schedule_.begin(); entry != schedule_.end(); entry = schedule_.upper_bound(entry->first)) {
        const DataVersion key = entry->first;
        const VersionTransition* record = entry->second;
        const auto objects = objectsByUid_.find(record->_uid);
        // A copy, because a conversion function may add or remove objects of this same type while
        // the loop runs. An object added by the function is not in the copy, so the running
        // transition does not visit it.
        const std::set<std::uint32_t> keys =
            objects == objectsByUid_.end() ? std::set<std::uint32_t>() : objects->second;
        for (const std::uint32_t itemKey : keys) {
            // A conversion function may have removed an object whose key is still in the copy.
            const auto item = items_ ? items_->find(itemKey) : Items::const_iterator();
            // items_ is null when perform is called outside performTransitions. It is tested first
            // because the default iterator made above must not be compared with end().
            if (!items_ || item == items_->end())
                continue;
            currentItem_ = item->second.get();
            // Must be set before the function is called: addObject compares with it, and with the
            // older value it could schedule the running transition again for a new type.
            current_ = key;
            bool impossible = false;
            {
                // The inner block ends the context before any exception for an impossible
                // conversion is thrown, which releases its references. The flag therefore has to
                // be copied out first.
                VersionTransitionContext context(converter, currentItem_->getArray(), itemKey,
                                                 static_cast<std::int32_t>(currentItem_->getUid()), key.getVrm(), log,
                                                 passThrough);
                try {
                    record->callFunction(context);
                } catch (const Exception&) {
                    // The failure itself says what was wrong; the log says which row met it.
                    addToLog(log, LogItem(LogText(&cat::MSG_TransitionScheduled, uidArgument(record->_uid),
                                                  markDeveloperText(key.getVrm().toWString()), key.getSub()),
                                          KVR_SITE(cat::FNC_perform, cat::CLS_VersionTransitionController),
                                          LogTypeError));
                    throw;
                }
                impossible = context.isImpossible();
            }
            // One unconvertible object ends the whole run; the remaining keys and transitions are
            // not visited.
            if (impossible)
                throw Exception(LogText(&cat::MSG_ImpossibleConversion, markDeveloperText(supportEmailAddress)),
                                KVR_SITE(cat::FNC_perform, cat::CLS_VersionTransitionController), LogTypeError,
                                nullptr);
        }
    }
    currentItem_ = nullptr;
}

} // namespace kvr::base
