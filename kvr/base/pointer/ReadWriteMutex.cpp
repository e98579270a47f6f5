/*
 * Keeps readers and writers apart with two counting gates: each side waits on the other's gate,
 * then tests it again under stateLock_ before counting itself into its own. A failed test goes
 * back to the wait. Writers exclude one another through writerLock_, not through a gate.
 */
#include "kvr/base/pointer/ReadWriteMutex.h"

namespace kvr::base {

ReadWriteMutex::Gate::Gate()
{
    setOpen(true);
}

ReadWriteMutex::Gate::~Gate()
{
    setOpen(true);
}

void ReadWriteMutex::Gate::setOpen(bool open)
{
    {
        std::lock_guard lock(eventMutex_);
        open_ = open;
    }
    if (open)
        eventChanged_.notify_all();
}

void ReadWriteMutex::Gate::enter()
{
    // Held across setOpen too, so that an enter and a leave on two threads cannot leave the event
    // at odds with the count.
    MutexLocker locker(countLock_);
    if (++count_ > 0)
        setOpen(false);
}

void ReadWriteMutex::Gate::leave()
{
    MutexLocker locker(countLock_);
    if (--count_ <= 0)
        setOpen(true);
}

std::int32_t ReadWriteMutex::Gate::getCount() const
{
    MutexLocker locker(countLock_);
    return count_;
}

bool ReadWriteMutex::Gate::isOpen() const
{
    std::lock_guard lock(eventMutex_);
    return open_;
}

void ReadWriteMutex::Gate::waitUntilOpen() const
{
    std::unique_lock lock(eventMutex_);
    eventChanged_.wait(lock, [this] { return open_; });
}

void ReadWriteMutex::lockShared()
{
    for (;;) {
        writersGate_.waitUntilOpen();
        MutexLocker state(stateLock_);
        // A writer may have got in between the wait and the state lock.
        if (writersGate_.isOpen()) {
            readersGate_.enter();
            return;
        }
    }
}

void ReadWriteMutex::unlockShared()
{
    readersGate_.leave();
}

void ReadWriteMutex::lockExclusive()
{
    for (;;) {
        readersGate_.waitUntilOpen();
        // Taken before stateLock_: a writer blocked here while holding stateLock_ would keep the
        // current owner from finishing unlockExclusive.
        writerLock_.lock();
        {
            MutexLocker state(stateLock_);
            if (readersGate_.isOpen()) {
                writersGate_.enter();
                return; // writerLock_ stays held until unlockExclusive
            }
        }
        writerLock_.unlock();
    }
}

void ReadWriteMutex::unlockExclusive()
{
    MutexLocker state(stateLock_);
    // After two nested lockExclusive calls the count goes from 2 to 1 here and readers stay out.
    writersGate_.leave();
    writerLock_.unlock();
}

} // namespace kvr::base
