#pragma once
// Handles: values that share a counted implementation body.

#include "kvr/base/pointer/SmartPointer.h"

#include <type_traits>

namespace kvr::base {

class SmartHandleBase {
protected:
    [[noreturn]] static void throwFatalExceptionForInvalidBody();
};

template <class T>
class SmartHandle : public SmartHandleBase {
public:
    SmartHandle() = default;
    explicit SmartHandle(T* body) : body_(body) {}
    explicit SmartHandle(SmartPointer<T> body) : body_(std::move(body)) {}

    // The implementation body; an empty handle is a fatal error.
    T* getValidBody() const
    {
        if (!body_)
            throwFatalExceptionForInvalidBody();
        return body_.get();
    }
    bool isValid() const { return body_.isValid(); }
    const SmartPointer<T>& getBody() const { return body_; }

    // Runs the body as a runnable: false when the handle is empty.
    bool run() const
        requires requires(T& body) { body.run(); }
    {
        if (!body_)
            return false;
        if constexpr (std::is_convertible_v<decltype(body_->run()), bool>)
            return body_->run();
        else {
            body_->run();
            return true;
        }
    }

protected:
    SmartPointer<T> body_;
};

} // namespace kvr::base
