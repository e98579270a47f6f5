/*
 * Drives TransactionStack and InformOccasionTransaction with scripted members that log each call,
 * and their own destruction, into one journal vector, which is then compared with the exact
 * expected sequence. A member's outcome decides whether settling returns true, returns false or
 * throws, while a separate flag is its answer to check(). The journal is held by reference and
 * written from destructors, so tests that use one declare it before the stack. Inner scopes end a
 * stack's life early where the destructor's own rollback is what gets compared.
 */
#include "kvr/base/thread/Transaction.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"
#include "kvr/base/pointer/SmartBody.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::Iid;

// Writes "<name>.<action>" into a shared journal; "~<name>" when destroyed.
class Member : public kvr::Transaction {
public:
    enum class Outcome { Succeed, Fail, ThrowFramework, ThrowStandard };

    // The defaults give a member that passes its check and settles without trouble, so a test
    // spells out only the deviation it is about.
    Member(std::vector<std::string>& journal, std::string name, Outcome outcome = Outcome::Succeed, bool checks = true)
        : journal_(journal), name_(std::move(name)), outcome_(outcome), checks_(checks)
    {
    }
    ~Member() override { journal_.push_back("~" + name_); }

    bool check() override
    {
        journal_.push_back(name_ + ".check");
        return checks_;
    }
    bool commit(const Iid& id) override { return settle("commit", id); }
    bool rollback(const Iid& id) override { return settle("rollback", id); }

private:
    // Logs first and acts on the outcome afterwards, so a member that fails or throws still leaves
    // its entry in the journal.
    bool settle(const std::string& action, const Iid& id)
    {
        // A null id adds no suffix; otherwise the low part follows, so member C committed with
        // Iid(0, 77) writes "C.commit@77".
        journal_.push_back(name_ + "." + action + (id == Iid::null() ? "" : "@" + std::to_string(id.getLow())));
        switch (outcome_) {
        case Outcome::Fail:
            return false;
        case Outcome::ThrowFramework:
            // The two kinds of throw are told apart by the stack: this one turns into a false
            // result, while the standard exception below leaves commit().
            throw kvr::Exception(kvr::LogTextBase(&cat::MSG_Unknown), KVR_SITE(cat::FNC_execute, cat::CLS_FunctorList1));
        case Outcome::ThrowStandard:
            throw std::runtime_error("member failed");
        case Outcome::Succeed:
            break;
        }
        return true;
    }

    std::vector<std::string>& journal_;
    std::string name_;
    Outcome outcome_;
    bool checks_;
};

using Journal = std::vector<std::string>;
using Outcome = Member::Outcome;

TEST(TransactionStack, AnEmptyStackChecksAndSettlesSuccessfully)
{
    TransactionStack stack;
    EXPECT_TRUE(stack.check());
    EXPECT_TRUE(stack.commit(Iid::null()));
    EXPECT_TRUE(stack.rollback(Iid::null()));
}

// A failure in the middle must not stop the settling: A, which lies below B, is still asked, and
// one bad member makes the whole answer false.
TEST(TransactionStack, SettlesLastInFirstOutAndAnswersForEveryMember)
{
    struct Case {
        bool commit;
        Outcome middle;
        bool result;
    };
    const Case cases[] = {
        {true, Outcome::Succeed, true},
        {true, Outcome::Fail, false},
        {true, Outcome::ThrowFramework, false}, // a member that could not settle is no success
        {false, Outcome::Succeed, true},
        {false, Outcome::ThrowFramework, false},
    };
    for (const Case& c : cases) {
        // The index is the distance from the first element, which works only because c is a
        // reference into the array and not a copy.
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        Journal journal;
        TransactionStack stack;
        stack.push(std::make_unique<Member>(journal, "A"));
        stack.push(std::make_unique<Member>(journal, "B", c.middle));
        stack.push(std::make_unique<Member>(journal, "C"));
        const Iid id(0, 77);
        EXPECT_EQ(c.commit ? stack.commit(id) : stack.rollback(id), c.result);
        const std::string action = c.commit ? ".commit@77" : ".rollback@77";
        // Each member is destroyed right after it is settled and before the next one is asked,
        // hence "~C" ahead of B's entry. The sequence is the same for all five rows, failures
        // included.
        EXPECT_EQ(journal, (Journal{"C" + action, "~C", "B" + action, "~B", "A" + action, "~A"}));
        EXPECT_TRUE(stack.isEmpty());
        stack.push(std::make_unique<Member>(journal, "D")); // a settled stack is used again
        EXPECT_TRUE(stack.commit(id));
    }
}

// Checking runs opposite to settling: A is asked first, B refuses and C is never reached. Nothing
// is popped, so all three members can still be settled afterwards.
TEST(TransactionStack, CheckAsksInPushOrderUntilOneRefuses)
{
    Journal journal;
    TransactionStack stack;
    stack.push(std::make_unique<Member>(journal, "A"));
    stack.push(std::make_unique<Member>(journal, "B", Outcome::Succeed, false));
    stack.push(std::make_unique<Member>(journal, "C"));
    EXPECT_FALSE(stack.check());
    EXPECT_EQ(journal, (Journal{"A.check", "B.check"}));
    EXPECT_EQ(stack.size(), 3u);
}

TEST(TransactionStack, AnotherExceptionLeavesTheUnsettledMembersOnTheStack)
{
    Journal journal;
    {
        TransactionStack stack;
        stack.push(std::make_unique<Member>(journal, "A"));
        stack.push(std::make_unique<Member>(journal, "B", Outcome::ThrowStandard));
        stack.push(std::make_unique<Member>(journal, "C"));
        // C is settled and gone, B is removed and destroyed while its exception passes through,
        // and A is never asked, which leaves a size of 1.
        EXPECT_THROW(stack.commit(Iid::null()), std::runtime_error);
        EXPECT_EQ(journal, (Journal{"C.commit", "~C", "B.commit", "~B"}));
        EXPECT_EQ(stack.size(), 1u);
        // Emptied so that the comparison after the scope sees nothing but what the stack's
        // destructor writes.
        journal.clear();
    }
    EXPECT_EQ(journal, (Journal{"A.rollback", "~A"})); // rolled back by the destructor
}

// Neither kind of exception may escape here: a destructor is noexcept by default, so a throw would
// end the process before A was rolled back.
TEST(TransactionStack, DestroyingTheStackRollsBackEveryMemberEvenAfterFailures)
{
    Journal journal;
    {
        TransactionStack stack;
        stack.push(std::make_unique<Member>(journal, "A"));
        stack.push(std::make_unique<Member>(journal, "B", Outcome::ThrowStandard));
        stack.push(std::make_unique<Member>(journal, "C", Outcome::ThrowFramework));
    }
    EXPECT_EQ(journal, (Journal{"C.rollback", "~C", "B.rollback", "~B", "A.rollback", "~A"}));
}

// An object with a modification bracket, as arrays and customizables have.
class Bracketed : public SmartBody {
public:
    explicit Bracketed(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void endModification(bool commit) { journal_.push_back(name_ + (commit ? ".end(true)" : ".end(false)")); }

private:
    Journal& journal_;
    std::string name_;
};

TEST(InformOccasionTransaction, ClosesEachBracketInReversePushOrder)
{
    Journal journal;
    SmartPointer<Bracketed> first(new Bracketed(journal, "first"));
    SmartPointer<Bracketed> second(new Bracketed(journal, "second"));
    {
        TransactionStack stack;
        stack.push(std::make_unique<InformOccasionTransaction<Bracketed>>(first.get()));
        stack.push(std::make_unique<InformOccasionTransaction<Bracketed>>(second.get()));
        // A null object is accepted and leaves no trace in the journal.
        stack.push(std::make_unique<InformOccasionTransaction<Bracketed>>(nullptr));
        EXPECT_EQ(first->getReferenceCount(), 2u); // held alive by its transaction
    }
    // The stack was never committed, so its destructor rolled back and each bracket was closed
    // with false; the references held by the transactions are gone too.
    EXPECT_EQ(journal, (Journal{"second.end(false)", "first.end(false)"}));
    EXPECT_EQ(first->getReferenceCount(), 1u);

    journal.clear();
    // Used without a stack, to show that commit closes the bracket with true.
    InformOccasionTransaction<Bracketed> committing(first.get());
    EXPECT_TRUE(committing.check());
    EXPECT_TRUE(committing.commit(Iid::null()));
    EXPECT_EQ(journal, Journal{"first.end(true)"});
}

} // namespace
