#pragma once
// Log sequences: named, bounded, observable lists of log items. The default log
// handler keeps three of them ("History", "Summary", "Notices"); views list their items
// and follow their change events, message boxes and conversions keep their own.

#include "kvr/Iid.h"
#include "kvr/Log.h"
#include "kvr/NonCopyable.h"
#include "kvr/base/thread/EventSender.h"
#include "kvr/base/pointer/Mutex.h"
#include "kvr/base/data/Storable.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace kvr::base {

class LogHistory;

// Walks the items of a sequence, skipping those its filter rejects. It takes no lock:
// whoever iterates holds the sequence's lock, and the sequence does not change
// meanwhile. The items stay owned by the sequence.
class LogSequenceIterator {
public:
    // direction true: from the front (newest) to the back; false: the other way.
    LogSequenceIterator(bool direction, std::unique_ptr<LogItemFilter> filter);
    LogSequenceIterator(const LogSequenceIterator&) = delete;
    LogSequenceIterator& operator=(const LogSequenceIterator&) = delete;
    virtual ~LogSequenceIterator();

    virtual bool atEnd() const = 0;
    // The item at the position; only while not at the end.
    virtual const LogItemBase& current() const = 0;
    // On to the next item that the filter lets through.
    void next();

    bool getDirection() const { return direction_; }
    const LogItemFilter* getFilter() const { return filter_.get(); }

protected:
    // One position on, whatever the item there.
    virtual void advance() = 0;
    // Moves past rejected items; concrete iterators call it once they are constructed.
    void skipRejected();

private:
    bool direction_;
    std::unique_ptr<LogItemFilter> filter_;
};

// The abstract sequence. Its own lock (lock/unlock) guards the items; it is not the
// lock of the counted body, and it is taken after the default log handler's lock
// whenever both are held.
class LogSequence : public Storable, public ChangeEventSender, private NonCopyable {
public:
    static constexpr Uid uid = 0x2003F;
    // The flags of the change event that add and clear send.
    static constexpr std::int32_t changeEventFlags = 2;

    LogSequence();
    ~LogSequence() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"LogSequence"; }
    // Sequences are never copied: no duplicate.
    SmartPointer<Storable> duplicate() const override;

    using ChangeEventSender::addListener;
    using ChangeEventSender::removeListener;

    virtual void lock() = 0;
    virtual void unlock() = 0;
    // A new iterator that owns the filter (null for none).
    virtual std::unique_ptr<LogSequenceIterator> createIterator(bool direction,
                                                                std::unique_ptr<LogItemFilter> filter) = 0;
    // Deletes every item and announces the change.
    virtual void clear(const Iid& originator) = 0;
    virtual const std::u16string& getName() const { return name_; }
    // Announces nothing.
    virtual void setName(const std::u16string& name) { name_ = name; }
    // Adds every item to the target, newest first.
    virtual void copyTo(LogSequence& target, const Iid& originator) = 0;
    // copyTo, then clear.
    virtual void moveTo(LogSequence& target, const Iid& originator) = 0;
    // The caller holds the lock.
    virtual std::uint32_t size() const = 0;
    // Stores a copy without filtering or announcing; the caller holds the lock.
    virtual bool append(const LogItemBase& item) = 0;
    // True without a filter, else when the filter matches the item.
    virtual bool accepts(const LogItemBase& item) const;

    // Under the lock: a copy of the item is stored and the change announced, unless
    // the sequence does not accept it (then false). Listeners run inside the lock.
    bool add(const LogItemBase& item, const Iid& originator);
    // An iterator over the items that the current permission set lets the user see:
    // the item types whose view permission is granted, always Fatal Error, and only
    // the maker's own items unless "LogAnyCompanyView" is granted. The permissions are
    // read now; a change needs a new iterator.
    std::unique_ptr<LogSequenceIterator> getItems(bool direction);
    const LogItemFilter* getFilter();
    // Replaces the filter that decides what the sequence accepts (null: none).
    void setFilter(std::unique_ptr<LogItemFilter> filter);
    // The sender of every change event of this sequence.
    const Iid& getIid() const { return iid_; }

    // "Name" and "LogItems" (oldest first, each in the stored form of a log item).
    void addToArray(Array& array) const override;
    // Replaces name and items silently; with `notify` one change event follows. At
    // most the capacity's number of the newest items are kept.
    void fromArray(const Array& array, bool notify) override;

protected:
    void sendChange(const Iid& originator) const;
    // The filter without taking the lock, for callers that hold it.
    const LogItemFilter* heldFilter() const { return filter_.get(); }

private:
    Iid iid_;
    std::unique_ptr<LogItemFilter> filter_;
    std::u16string name_;
};

// Every item in the order of arrival, newest first, at most `capacity` of them.
class LogHistory : public LogSequence {
public:
    static constexpr Uid uid = 0x20040;
    // The capacity of every sequence of the framework.
    static constexpr std::uint32_t defaultCapacity = 2000;

    // A capacity below 1 is taken as 1.
    explicit LogHistory(std::uint32_t capacity);
    ~LogHistory() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LogSequence::isOfType(u); }
    std::u16string getTypeName() const override { return u"LogHistory"; }

    void lock() override { mutex_.lock(); }
    void unlock() override { mutex_.unlock(); }
    // The iterator keeps the history alive through a counted reference.
    std::unique_ptr<LogSequenceIterator> createIterator(bool direction, std::unique_ptr<LogItemFilter> filter) override;
    void clear(const Iid& originator) override;
    void copyTo(LogSequence& target, const Iid& originator) override;
    void moveTo(LogSequence& target, const Iid& originator) override;
    std::uint32_t size() const override { return static_cast<std::uint32_t>(items_.size()); }
    // A full history drops its oldest item first; the copy goes to the front.
    bool append(const LogItemBase& item) override;

    std::uint32_t getCapacity() const { return capacity_; }

protected:
    std::deque<std::unique_ptr<LogItemBase>>& items() { return items_; }

private:
    friend class LogHistoryIterator;

    std::deque<std::unique_ptr<LogItemBase>> items_;
    Mutex mutex_;
    std::uint32_t capacity_;
};

class LogHistoryIterator : public LogSequenceIterator {
public:
    LogHistoryIterator(const SmartPointer<LogHistory>& history, bool direction,
                       std::unique_ptr<LogItemFilter> filter);

    bool atEnd() const override;
    const LogItemBase& current() const override;

protected:
    void advance() override;

private:
    SmartPointer<LogHistory> history_;
    // From the front: the index of the current item; from the back: one past it.
    std::size_t position_;
};

// Every distinct item once, the most recently repeated first. An item equal to one
// held (same message, namespace, function and class names ignoring case, company and
// type, where the new item has them) counts as a repeat of it: the held item, with its
// own time, arguments and data, moves to the front with its count raised.
class LogSummary : public LogHistory {
public:
    static constexpr Uid uid = 0x20042;

    using LogHistory::LogHistory;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LogHistory::isOfType(u); }
    std::u16string getTypeName() const override { return u"LogSummary"; }

    // False when the item was counted as a repeat, true when a copy was stored.
    bool append(const LogItemBase& item) override;
};

// The items that its filter selects; without a filter it accepts nothing.
class LogInteractive : public LogHistory {
public:
    static constexpr Uid uid = 0x20073;

    using LogHistory::LogHistory;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LogHistory::isOfType(u); }
    std::u16string getTypeName() const override { return u"LogInteractive"; }

    bool accepts(const LogItemBase& item) const override;
};

} // namespace kvr::base
