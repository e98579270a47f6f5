#pragma once
// The owning guarded pointer to a Qt object: deletes the object when reset or
// destroyed, and reads as empty by itself once Qt has deleted the object elsewhere
// (for example through its Qt parent).

#include <QObject>
#include <QPointer>

namespace kvr::ui::qt {

class AutoQPointerBase {
public:
    // The fatal "The body of the AutoQPointer is not valid.".
    [[noreturn]] static void throwFatalExceptionForInvalidAutoQPointer();
};

template <class T>
class AutoQPointer : private AutoQPointerBase {
public:
    AutoQPointer() = default;
    explicit AutoQPointer(T* object) : guard_(object) {}
    AutoQPointer(const AutoQPointer&) = delete;
    AutoQPointer& operator=(const AutoQPointer&) = delete;
    ~AutoQPointer()
    {
        T* object = guard_.data();
        guard_.clear(); // the deletion must not write into a pointer that is going
        delete object;
    }

    // Takes the new object (null included) and deletes the previous one, if it
    // still exists; holding the same object again changes nothing.
    void reset(T* other = nullptr)
    {
        T* previous = guard_.data();
        if (previous == other)
            return;
        guard_ = other;
        delete previous;
    }

    // Hands the object over to a new owner without deleting it.
    T* release()
    {
        T* object = guard_.data();
        guard_.clear();
        return object;
    }

    T* get() const
    {
        T* object = guard_.data();
        if (!object)
            throwFatalExceptionForInvalidAutoQPointer();
        return object;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    bool isNull() const { return guard_.isNull(); }
    explicit operator bool() const { return !guard_.isNull(); }

private:
    QPointer<T> guard_;
};

} // namespace kvr::ui::qt
