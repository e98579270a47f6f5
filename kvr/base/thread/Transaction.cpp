#include "kvr/base/thread/Transaction.h"

#include "kvr/Exception.h"

namespace kvr::base {

TransactionStack::~TransactionStack()
{
    // Nothing may leave a destructor: a member that fails in any way is dropped and
    // the rest are still rolled back.
    while (!transactions_.empty()) {
        std::unique_ptr<Transaction> member = std::move(transactions_.back());
        transactions_.pop_back();
        try {
            member->rollback(Iid::null());
        } catch (...) {
        }
    }
}

void TransactionStack::push(std::unique_ptr<Transaction> transaction)
{
    if (transaction)
        transactions_.push_back(std::move(transaction));
}

bool TransactionStack::check()
{
    for (const auto& member : transactions_) {
        if (!member->check())
            return false;
    }
    return true;
}

bool TransactionStack::commit(const Iid& id)
{
    return settle(id, true);
}

bool TransactionStack::rollback(const Iid& id)
{
    return settle(id, false);
}

bool TransactionStack::settle(const Iid& id, bool commit)
{
    bool succeeded = true;
    while (!transactions_.empty()) {
        std::unique_ptr<Transaction> member = std::move(transactions_.back());
        transactions_.pop_back();
        try {
            if (!(commit ? member->commit(id) : member->rollback(id)))
                succeeded = false;
        } catch (const Exception&) {
            // A member that could not settle has failed; the others are still settled.
            succeeded = false;
        }
    }
    return succeeded;
}

} // namespace kvr::base
