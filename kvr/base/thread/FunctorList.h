#pragma once
// The listener list of one event type: owned one-argument functors, called in the
// order they were added, under the list's recursive mutex.

#include "kvr/Exception.h"
#include "kvr/base/thread/Functor.h"
#include "kvr/base/pointer/Mutex.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

namespace kvr::base {

namespace detail {
[[noreturn]] void throwFunctorAlreadyInList();
} // namespace detail

// FunctorType is a Functor1Base. A listener stays listed whatever it returns; it is
// dropped when it has lost its target or member function, or when it is removed.
template <class FunctorType>
class FunctorList1 : private NonCopyable {
public:
    using Functor = FunctorType;
    using Result = typename FunctorType::result_type;
    using Argument = typename FunctorType::argument_type;

    explicit FunctorList1(bool checkDuplicates) : checkDuplicates_(checkDuplicates) {}
    ~FunctorList1()
    {
        for (Entry& entry : entries_)
            delete entry.functor;
    }

    // Appends the functor, which the list owns from then on. A duplicate on a checking
    // list raises "Functor already in list." and leaves the functor with the caller.
    void add_W(std::unique_ptr<Functor>&& functor)
    {
        MutexLocker locker(mutex_);
        if (!functor)
            return;
        if (checkDuplicates_) {
            for (const Entry& entry : entries_) {
                if (entry.isListed() && *entry.functor == *functor)
                    detail::throwFunctorAlreadyInList();
            }
        }
        entries_.emplace_back().functor = functor.release();
    }

    // Drops every listed functor equal to (target, member), and every invalid one.
    // A functor that is running on this thread is freed when its call returns.
    template <class T>
    void remove(T* target, Result (T::*member)(Argument))
    {
        MutexLocker locker(mutex_);
        const Functor1<T, Result, Argument> removed(target, member);
        for (Entry& entry : entries_) {
            if (entry.isListed() && (!entry.functor->isValid() || *entry.functor == removed))
                entry.drop();
        }
    }

    // Calls every valid listener in the order of adding; listeners added meanwhile on
    // this thread are called too. A kvr::Exception of a listener is swallowed and the
    // listener kept; any other exception ends the delivery.
    void execute(Argument argument)
    {
        MutexLocker locker(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            Entry& entry = *it;
            const bool keep = entry.isListed() && call(entry, argument);
            if (keep) {
                ++it;
            } else if (entry.activeCalls == 0) {
                delete entry.functor;
                it = entries_.erase(it);
            } else {
                // A nested delivery inside this entry's own call: the outer call frees it.
                entry.removed = true;
                ++it;
            }
        }
    }

    bool hasValidListeners() const
    {
        MutexLocker locker(mutex_);
        for (const Entry& entry : entries_) {
            if (entry.isListed() && entry.functor->isValid())
                return true;
        }
        return false;
    }

    // Listed and emptied entries alike: emptied ones are unlinked by the next delivery.
    std::size_t getEntryCount() const
    {
        MutexLocker locker(mutex_);
        return entries_.size();
    }

    Mutex& getMutex() const { return mutex_; }

private:
    struct Entry {
        Functor* functor = nullptr;
        // Calls of this functor in progress on the delivering thread (nested deliveries).
        std::uint32_t activeCalls = 0;
        // Removed while one of its calls was in progress.
        bool removed = false;

        bool isListed() const { return functor != nullptr && !removed; }
        void drop()
        {
            if (activeCalls > 0) {
                removed = true;
            } else {
                delete functor;
                functor = nullptr;
            }
        }
    };

    static bool call(Entry& entry, Argument argument)
    {
        struct CallScope {
            Entry& entry;
            explicit CallScope(Entry& e) : entry(e) { ++entry.activeCalls; }
            ~CallScope()
            {
                if (--entry.activeCalls == 0 && entry.removed) {
                    delete entry.functor;
                    entry.functor = nullptr;
                    entry.removed = false;
                }
            }
        };
        bool called = false;
        {
            CallScope scope(entry);
            try {
                called = entry.functor->callIfValid(argument);
            } catch (const kvr::Exception&) {
                called = true;
            }
        }
        return called && entry.isListed();
    }

    mutable Mutex mutex_;
    std::list<Entry> entries_;
    const bool checkDuplicates_;
};

} // namespace kvr::base
