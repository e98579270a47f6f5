/*
 * Checks when the owning pointers delete what they hold and what they do when empty. Derived adds
 * to a counter in the test on destruction, which makes the moment of each deletion visible after
 * resets, moves and the end of the scope.
 */
#include "kvr/AutoPointer.h"

#include "kvr/Messages.h"

#include <gtest/gtest.h>

namespace {

using kvr::AutoPointer;
using kvr::AutoPointerArray;

struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {
    explicit Derived(int* destroyed) : destroyed(destroyed) {}
    ~Derived() override { ++*destroyed; }
    // Not owned; the counter must outlive the object.
    int* destroyed;
};

TEST(AutoPointer, DeletesOnResetDestructionAndReplacement)
{
    int destroyed = 0;
    {
        AutoPointer<Base> owner(new Derived(&destroyed)); // through the virtual destructor
        owner.reset(new Derived(&destroyed));
        EXPECT_EQ(destroyed, 1);
        AutoPointer<Base> other(std::move(owner));
        EXPECT_FALSE(owner.isValid());
        owner = std::move(other);
        // Still 1: the two moves only passed the second object to and fro.
        EXPECT_EQ(destroyed, 1);
        Base* raw = owner.release();
        EXPECT_FALSE(owner);
        // After release nobody owns raw, so it is handed back and the end of the scope raises the
        // count to 2.
        owner.reset(raw);
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(AutoPointer, EmptyOwnersRaiseTheirFatalErrors)
{
    AutoPointer<int> empty;
    EXPECT_EQ(empty.get(), nullptr);
    try {
        *empty = 1;
        FAIL() << "an empty AutoPointer must raise";
    } catch (const kvr::FatalException& e) {
        EXPECT_EQ(e.getMessageEntry(), &kvr::cat::MSG_AutoPointerInvalid);
    }
    AutoPointerArray<char> block;
    block.reset(); // nothing to free
    try {
        block[0] = 'x';
        FAIL() << "an empty AutoPointerArray must raise";
    } catch (const kvr::FatalException& e) {
        EXPECT_EQ(e.getMessageEntry(), &kvr::cat::MSG_AutoPointerArrayInvalid);
    }
    block = AutoPointerArray<char>::allocate(4);
    block[3] = 'x';
    EXPECT_EQ(block.getValidBody()[3], 'x');
    block.reset(new char[2]);
    block.reset();
    EXPECT_FALSE(block.isValid());
}

} // namespace
