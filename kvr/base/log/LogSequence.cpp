/*
 * Stores log items newest first and passes them on to listeners, iterators and arrays. An item
 * enters through add, which asks accepts, calls the virtual append and announces the change, all
 * under the sequence's lock; fromArray calls append directly and so bypasses the filter. Reading
 * goes through iterators that rely on a lock held by the caller. Several methods call others that
 * take the same lock again, so the mutex must let its holder lock it repeatedly.
 */
#include "kvr/base/log/LogSequence.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/permission/FixedPermissions.h"
#include "kvr/base/permission/PermissionSet.h"
#include "kvr/base/log/StorableLogItem.h"

#include <algorithm>

namespace kvr::base {

namespace {

// Locks a sequence for the const operations that must read its items.
class SequenceLock : private NonCopyable {
public:
    // lock and unlock are not const, so the const is cast away here; the destructor unlocks even
    // when reading the items throws.
    explicit SequenceLock(const LogSequence& sequence) : sequence_(const_cast<LogSequence&>(sequence))
    {
        sequence_.lock();
    }
    ~SequenceLock() { sequence_.unlock(); }

private:
    LogSequence& sequence_;
};

struct ViewPermission {
    std::int32_t type;
    const Permission* permission;
};

// A type without a row, such as Jump or Undefined, gets no pattern in getItems and stays hidden.
// Fatal Error needs no permission and is added there.
constexpr ViewPermission viewPermissions[] = {
    {LogTypeDebugOnly, &permission::LogDebugOnlyView},
    {LogTypeDevelopment, &permission::LogDevelopmentView},
    {LogTypeDiagnostic, &permission::LogDiagnosticView},
    {LogTypeError, &permission::LogErrorView},
    {LogTypeFailure, &permission::LogFailureView},
    {LogTypeInfo, &permission::LogInfoView},
    {LogTypeInternalError, &permission::LogInternalErrorView},
    {LogTypeProfile, &permission::LogProfileView},
    {LogTypeTrace, &permission::LogTraceView},
    {LogTypeWarning, &permission::LogWarningView},
};

void addTypePattern(LogItemFilter& filter, std::int32_t company, std::int32_t type)
{
    // Message, names and source are null, which leaves company and type as what the pattern asks
    // for.
    LogTextBase noMessage(nullptr);
    const LogLocation nowhere(LogNames{nullptr, nullptr}, SourceLocation(nullptr, 0));
    filter.add(LogItem(noMessage, nowhere, company, type, nullptr, LogImportanceNormal, {}));
}

constexpr char16_t nameKey[] = u"Name";
constexpr char16_t itemsKey[] = u"LogItems";

} // namespace

// --- LogSequenceIterator -------------------------------------------------------------

LogSequenceIterator::LogSequenceIterator(bool direction, std::unique_ptr<LogItemFilter> filter)
    : direction_(direction), filter_(std::move(filter))
{
}

LogSequenceIterator::~LogSequenceIterator() = default;

void LogSequenceIterator::next()
{
    // A further call at the end does nothing; walking from the back, the unsigned position would
    // otherwise wrap below 0.
    if (atEnd())
        return;
    advance();
    skipRejected();
}

// Relies on atEnd, current and advance, which are pure virtual in the base class, so the base
// constructor cannot call it.
void LogSequenceIterator::skipRejected()
{
    // A filter without patterns lets everything through, just as no filter does.
    if (!filter_ || filter_->patterns().empty())
        return;
    while (!atEnd() && !filter_->matches(current()))
        advance();
}

// --- LogSequence -----------------------------------------------------------------------

LogSequence::LogSequence() = default;

LogSequence::~LogSequence() = default;

SmartPointer<Storable> LogSequence::duplicate() const { return nullptr; }

bool LogSequence::accepts(const LogItemBase& item) const { return !filter_ || filter_->matches(item); }

bool LogSequence::add(const LogItemBase& item, const Iid& originator)
{
    MutexLocker locker(*this);
    if (!accepts(item))
        return false;
    // The result of append is not passed on: LogSummary returns false for a repeat, yet its order
    // and count have changed, so the change is announced and add returns true.
    append(item);
    sendChange(originator);
    return true;
}

std::unique_ptr<LogSequenceIterator> LogSequence::getItems(bool direction)
{
    auto filter = std::make_unique<LogItemFilter>(LogItemFilter::MatchAny);
    const std::int32_t company =
        isPermissionGranted(permission::LogAnyCompanyView) ? LogCompanyNone : LogCompanyBrenvik;
    for (const ViewPermission& view : viewPermissions)
        if (isPermissionGranted(*view.permission))
            addTypePattern(*filter, company, view.type);
    // Added without a permission check, so the filter has at least one pattern; with an empty one
    // skipRejected would show every item. With only LogErrorView granted, the patterns are Error
    // and Fatal Error, both limited to the maker's company.
    addTypePattern(*filter, company, LogTypeFatalError);
    return createIterator(direction, std::move(filter));
}

const LogItemFilter* LogSequence::getFilter()
{
    // The lock covers only the reading of the pointer; the filter stays owned by the sequence and
    // lives until setFilter replaces it.
    MutexLocker locker(*this);
    return filter_.get();
}

void LogSequence::setFilter(std::unique_ptr<LogItemFilter> filter)
{
    // Items already held are not tested against the new filter.
    MutexLocker locker(*this);
    filter_ = std::move(filter);
}

void LogSequence::sendChange(const Iid& originator) const
{
    sendChangeEvent(changeEventFlags, iid_, originator, -1);
}

void LogSequence::addToArray(Array& array) const
{
    SequenceLock locker(*this);
    array.allowDuplicateIds();
    array.addWString(nameKey, name_, Iid::null());
    auto items = makeSmartPointer<Array>();
    items->reserve(size());
    items->allowDuplicateIds();
    // The walk goes oldest first because fromArray appends in stored order and append puts each
    // item at the front: C, B, A is written as A, B, C and read back as C, B, A.
    auto& self = const_cast<LogSequence&>(*this);
    for (auto iterator = self.createIterator(false, nullptr); !iterator->atEnd(); iterator->next()) {
        const LogItemBase& item = iterator->current();
        if (item.isOfType(StorableLogItem::uid))
            items->addArray(dynamic_cast<const StorableLogItem&>(item).toArray(), Iid::null());
        else
            items->addArray(StorableLogItem(item).toArray(), Iid::null());
    }
    array.addArray(itemsKey, items, Iid::null());
}

void LogSequence::fromArray(const Array& array, bool notify)
{
    MutexLocker locker(*this);
    clear(Iid::silent());
    name_ = array.getWString(nameKey);
    const SmartPointer<Array> items = array.getArray(itemsKey);
    for (std::uint32_t index = 0; index < items->getSize(); ++index) {
        StorableLogItem item;
        item.fromArray(*items->getArray(index), false);
        append(item);
    }
    if (notify)
        sendChangeEvent(iid_, iid_, -1);
}

// --- LogHistory ------------------------------------------------------------------------

LogHistory::LogHistory(std::uint32_t capacity) : capacity_(std::max<std::uint32_t>(capacity, 1)) {}

LogHistory::~LogHistory() = default;

std::unique_ptr<LogSequenceIterator> LogHistory::createIterator(bool direction, std::unique_ptr<LogItemFilter> filter)
{
    return std::make_unique<LogHistoryIterator>(SmartPointer<LogHistory>(this), direction, std::move(filter));
}

void LogHistory::clear(const Iid& originator)
{
    MutexLocker locker(*this);
    items_.clear();
    sendChange(originator);
}

void LogHistory::copyTo(LogSequence& target, const Iid& originator)
{
    // This lock is held while add takes the target's. The target must be another sequence, since
    // adding here would change items_ during the loop.
    MutexLocker locker(*this);
    for (const auto& item : items_)
        target.add(*item, originator);
}

void LogHistory::moveTo(LogSequence& target, const Iid& originator)
{
    // One lock spans both steps; otherwise an item added between them would be cleared without
    // having been copied. Items that the target does not accept are cleared too.
    MutexLocker locker(*this);
    copyTo(target, originator);
    clear(originator);
}

bool LogHistory::append(const LogItemBase& item)
{
    // Copied before the oldest item goes, so that a failing copy loses nothing.
    std::unique_ptr<LogItemBase> copy = cloneAs(item);
    // The capacity is at least 1, so a full deque has an item to drop.
    if (items_.size() >= capacity_)
        items_.pop_back();
    items_.push_front(std::move(copy));
    return true;
}

LogHistoryIterator::LogHistoryIterator(const SmartPointer<LogHistory>& history, bool direction,
                                       std::unique_ptr<LogItemFilter> filter)
    : LogSequenceIterator(direction, std::move(filter)),
      history_(history),
      position_(direction ? 0 : history->items_.size())
{
    skipRejected();
}

bool LogHistoryIterator::atEnd() const
{
    // From the back, 0 can mark the end because the position is one past the item: with three
    // items it runs 3, 2, 1 and reads the indexes 2, 1, 0.
    return getDirection() ? position_ >= history_->items_.size() : position_ == 0;
}

const LogItemBase& LogHistoryIterator::current() const
{
    return *history_->items_.at(getDirection() ? position_ : position_ - 1);
}

void LogHistoryIterator::advance()
{
    if (getDirection())
        ++position_;
    else
        --position_;
}

// --- LogSummary and LogInteractive -----------------------------------------------------

bool LogSummary::append(const LogItemBase& item)
{
    auto& held = items();
    for (auto position = held.begin(); position != held.end(); ++position) {
        if (!(*position)->matchesItem(item))
            continue;
        // The pointer is moved out before the erase, which would otherwise delete the item. The
        // erase and push_front invalidate the loop's iterator, so the method returns without
        // looping on. The number of items stays the same, so no capacity check is needed.
        std::unique_ptr<LogItemBase> repeated = std::move(*position);
        held.erase(position);
        repeated->incrementCount();
        held.push_front(std::move(repeated));
        return false;
    }
    return LogHistory::append(item);
}

bool LogInteractive::accepts(const LogItemBase& item) const
{
    // add already holds the lock here, so the filter is read without taking it again.
    const LogItemFilter* filter = heldFilter();
    return filter && filter->matches(item);
}

} // namespace kvr::base
