#pragma once
// The failure store of the adapters between the framework's handlers and the SAX
// parser: a handler's exception cannot cross the parser, so it is kept here and
// thrown again once the parse has returned.

#include "kvr/Exception.h"

#include <memory>

namespace kvr::xml {

class ExceptionHandler {
public:
    ExceptionHandler() = default;
    ExceptionHandler(const ExceptionHandler&) = delete;
    ExceptionHandler& operator=(const ExceptionHandler&) = delete;
    virtual ~ExceptionHandler();

    // The first exception is kept as it is; a later one is kept with the earlier ones
    // behind its own causes, so the latest failure is outermost and nothing is lost.
    void storeException(const Exception& exception);
    bool hasException() const { return exception_ != nullptr; }
    // Null when none is stored.
    const Exception* getException() const { return exception_.get(); }
    void clearException() { exception_.reset(); }

private:
    std::unique_ptr<Exception> exception_;
};

} // namespace kvr::xml
