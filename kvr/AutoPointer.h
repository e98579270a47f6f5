/*
 * Deletes a heap object or array when its owner goes away. Ownership travels through release() and
 * reset(): a move empties the source and hands its pointer to the target, which deletes what it
 * held before. Checked access goes through getValidBody(), which throws FatalException on an empty
 * owner, while get() returns the raw pointer, null included.
 */
#pragma once
// Sole owners: an object (AutoPointer) or a raw block of plain elements
// (AutoPointerArray). Reading an empty one is a fatal error, never a null access.

#include "kvr/Exception.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace kvr {

class AutoPointerBase {
protected:
    // The kvr:: prefix is needed: without it the name would find this member, which would call
    // itself without end.
    [[noreturn]] static void throwFatalExceptionForInvalidAutoPointer() { kvr::throwFatalExceptionForInvalidAutoPointer(); }
};

template <class T>
class AutoPointer : public AutoPointerBase {
public:
    AutoPointer() noexcept = default;
    explicit AutoPointer(T* object) noexcept : object_(object) {}
    AutoPointer(AutoPointer&& other) noexcept : object_(other.release()) {}
    // Lets the owner of a derived object become the owner of its base. The object is then deleted
    // through T*, so T needs a virtual destructor when the types differ.
    template <class U>
        requires std::is_convertible_v<U*, T*>
    AutoPointer(AutoPointer<U>&& other) noexcept : object_(other.release())
    {
    }
    AutoPointer& operator=(AutoPointer&& other) noexcept
    {
        // Moving an owner to itself keeps the object: release() empties it first, then reset()
        // stores the same pointer again and deletes null.
        reset(other.release());
        return *this;
    }
    AutoPointer(const AutoPointer&) = delete;
    AutoPointer& operator=(const AutoPointer&) = delete;
    ~AutoPointer() { reset(); }

    // Deletes the owned object and owns `object` instead.
    void reset(T* object = nullptr) noexcept
    {
        // The new pointer is stored before the old object dies, so a destructor that reaches this
        // owner does not find the dying object. `object` must not be the one already held.
        T* old = std::exchange(object_, object);
        delete old;
    }
    // Gives up ownership without deleting.
    [[nodiscard]] T* release() noexcept { return std::exchange(object_, nullptr); }

    T* get() const noexcept { return object_; }
    T* getValidBody() const
    {
        if (!object_)
            throwFatalExceptionForInvalidAutoPointer();
        return object_;
    }
    bool isValid() const noexcept { return object_ != nullptr; }
    explicit operator bool() const noexcept { return isValid(); }
    T* operator->() const { return getValidBody(); }
    T& operator*() const { return *getValidBody(); }

private:
    T* object_ = nullptr;
};

template <class T, class... Args>
AutoPointer<T> makeAutoPointer(Args&&... args)
{
    return AutoPointer<T>(new T(std::forward<Args>(args)...));
}

class AutoPointerArrayBase {
protected:
    [[noreturn]] static void throwFatalExceptionForInvalidAutoPointerArray()
    {
        kvr::throwFatalExceptionForInvalidAutoPointerArray();
    }
};

// The block is freed without running element destructors, so only elements that
// have none may live in it.
template <class T>
class AutoPointerArray : public AutoPointerArrayBase {
    static_assert(std::is_trivially_destructible_v<T>, "AutoPointerArray frees its block without destructors");

public:
    AutoPointerArray() noexcept = default;
    // Takes a block made with new T[n].
    explicit AutoPointerArray(T* block) noexcept : block_(block) {}
    AutoPointerArray(AutoPointerArray&& other) noexcept : block_(other.release()) {}
    AutoPointerArray& operator=(AutoPointerArray&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    AutoPointerArray(const AutoPointerArray&) = delete;
    AutoPointerArray& operator=(const AutoPointerArray&) = delete;
    ~AutoPointerArray() { reset(); }

    // The parentheses value-initialise the elements, so numbers start at 0. A count of 0 still
    // yields a non-null block, for which isValid() is true.
    static AutoPointerArray allocate(std::size_t count) { return AutoPointerArray(new T[count]()); }

    void reset(T* block = nullptr) noexcept
    {
        T* old = std::exchange(block_, block);
        delete[] old;
    }
    [[nodiscard]] T* release() noexcept { return std::exchange(block_, nullptr); }

    T* get() const noexcept { return block_; }
    T* getValidBody() const
    {
        if (!block_)
            throwFatalExceptionForInvalidAutoPointerArray();
        return block_;
    }
    bool isValid() const noexcept { return block_ != nullptr; }
    explicit operator bool() const noexcept { return isValid(); }
    // Only emptiness is checked; the block does not know its length, so the caller must keep
    // `index` below the count.
    T& operator[](std::size_t index) const { return getValidBody()[index]; }

private:
    T* block_ = nullptr;
};

} // namespace kvr
