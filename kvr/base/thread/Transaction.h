#pragma once
// Transactions: deferred pairs of actions that confirm (commit) or undo (roll back)
// work already done, and the stack that settles several of them at once.

#include "kvr/Iid.h"
#include "kvr/NonCopyable.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <cstddef>
#include <deque>
#include <memory>

namespace kvr {

// The id is passed through unchanged for the transactions' own use.
class Transaction {
public:
    virtual ~Transaction() = default;
    // Whether the transaction may be committed.
    virtual bool check() { return true; }
    virtual bool commit(const Iid& id) = 0;
    virtual bool rollback(const Iid& id) = 0;
};

} // namespace kvr

namespace kvr::base {

// Owns its members. Settling takes them last in, first out; a member that throws a
// kvr::Exception counts as failed and settling goes on with the next. Whatever is
// left when the stack is destroyed is rolled back.
class TransactionStack : public Transaction, private NonCopyable {
public:
    TransactionStack() = default;
    ~TransactionStack() override;

    virtual void push(std::unique_ptr<Transaction> transaction);
    // Asks the members in push order; the first that refuses ends the check.
    bool check() override;
    // True only when every member answered true. Both leave the stack empty, unless
    // an exception other than kvr::Exception leaves them early.
    bool commit(const Iid& id) override;
    bool rollback(const Iid& id) override;

    std::size_t size() const { return transactions_.size(); }
    bool isEmpty() const { return transactions_.empty(); }

private:
    bool settle(const Iid& id, bool commit);

    std::deque<std::unique_ptr<Transaction>> transactions_;
};

// Closes the modification bracket of an array or customizable object: commit ends
// it with true, rollback with false. T is a counted body with endModification(bool).
template <class T>
class InformOccasionTransaction : public Transaction {
public:
    // A null or dying object is not held, and closing it does nothing.
    explicit InformOccasionTransaction(T* object) : object_(object) {}

    bool commit(const Iid&) override
    {
        if (object_)
            object_->endModification(true);
        return true;
    }
    bool rollback(const Iid&) override
    {
        if (object_)
            object_->endModification(false);
        return true;
    }

    T* getObject() const { return object_.get(); }

private:
    SmartPointer<T> object_;
};

} // namespace kvr::base
