/*
 * Builds recoverable and fatal exceptions and holds the process-wide provider of diagnostic text.
 * The constructors differ in which log arguments they fix, and hand the rest to LogItem. Creating
 * a FatalException calls the provider in the throwing thread, before the throw itself. The throw
 * functions at the end combine a catalogue message with a fixed location for downcast and
 * empty-owner errors.
 */
#include "kvr/Exception.h"

#include "kvr/Messages.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"

#include <cxxabi.h>
#include <mutex>

namespace kvr {
namespace {

struct DiagnosticProviderSlot {
    std::mutex mutex;
    DiagnosticTextProvider provider;
};

// Created on first use, so a provider can be set even while other static objects are being
// initialised.
DiagnosticProviderSlot& diagnosticSlot()
{
    static DiagnosticProviderSlot slot;
    return slot;
}

// For kvr::LogItem the raw name is N3kvr7LogItemE; this raw form is used when demangling fails.
// The demangled buffer comes from malloc and is freed after `name` has been built from it; freeing
// null does nothing.
std::u16string typeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::u16string name = StringConverter::toWString(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
}

} // namespace

Exception::Exception(LogTextBase& text, const LogLocation& location, std::unique_ptr<LogDataBase> data,
                     std::int32_t importance, const std::u16string& comment)
    : LogItem(text, location, LogCompanyBrenvik, LogTypeError, std::move(data), importance, comment)
{
}

Exception::Exception(const LogItemBase& cause, LogTextBase& text, const LogLocation& location,
                     std::unique_ptr<LogDataBase> data, std::int32_t importance, const std::u16string& comment)
    : LogItem(cause, text, location, LogTypeError, std::move(data), importance, comment)
{
}

// Takes the log type from the caller, where the overloads above fix it to LogTypeError.
Exception::Exception(LogTextBase&& text, const LogLocation& location, std::int32_t type,
                     std::unique_ptr<LogDataBase> data, std::int32_t importance, const std::u16string& comment)
    : LogItem(text, location, LogCompanyBrenvik, type, std::move(data), importance, comment)
{
}

Exception::Exception(const LogItemBase& cause, LogTextBase&& text, const LogLocation& location, std::int32_t type,
                     std::unique_ptr<LogDataBase> data, std::int32_t importance, const std::u16string& comment)
    : LogItem(cause, text, location, type, std::move(data), importance, comment)
{
}

// A provider must not raise a FatalException itself, as this constructor would call it again
// without end. With no provider set, the data is the marked empty text.
FatalException::FatalException(LogTextBase& text, const LogLocation& location, const std::u16string& comment)
    : LogItem(text, location, LogCompanyBrenvik, LogTypeFatalError,
              std::make_unique<LogDataWString>(markDeveloperText(diagnosticText())), LogImportanceHigh, comment)
{
}

// An empty provider removes the current one.
void setDiagnosticTextProvider(DiagnosticTextProvider provider)
{
    auto& slot = diagnosticSlot();
    std::lock_guard lock(slot.mutex);
    slot.provider = std::move(provider);
}

std::u16string diagnosticText()
{
    DiagnosticTextProvider provider;
    {
        auto& slot = diagnosticSlot();
        std::lock_guard lock(slot.mutex);
        // The provider is copied under the lock and called after its release, so it may itself
        // call setDiagnosticTextProvider without a deadlock. A copy already taken still runs after
        // a replacement.
        provider = slot.provider;
    }
    return provider ? provider() : std::u16string();
}

void throwFatalExecptionForInvalidDowncast(const void* object, const std::type_info& sourceType,
                                           const std::type_info& targetPointerType, const char* reason)
{
    // The object is reported by its address, next to both type names; a null reason becomes an
    // empty text.
    const std::u16string comment = StringConverter::formatString(
        u"Pointer to object = %1.\nSource type = %2.\nTarget pointer type = %3.\nReason = %4",
        StringConverter::pointerToWString(object), typeName(sourceType), typeName(targetPointerType),
        StringConverter::toWString(reason ? reason : ""));
    throw FatalException(LogTextBase(&cat::MSG_InternalErrorDowncast),
                         LogLocation({&cat::FNC_throwFatalExecptionForInvalidDowncast, &cat::CLS_GLOBAL},
                                     SourceLocation("defs.cpp", 35)),
                         comment);
}

void throwFatalExceptionForInvalidAutoPointer()
{
    throw FatalException(LogTextBase(&cat::MSG_AutoPointerInvalid),
                         LogLocation({&cat::FNC_throwFatalExceptionForInvalidAutoPointer, &cat::CLS_AutoPointerBase},
                                     SourceLocation("autopointer.cpp", 19)));
}

// Reached through getValidBody(), and so also by operator[] on an empty array owner.
void throwFatalExceptionForInvalidAutoPointerArray()
{
    throw FatalException(
        LogTextBase(&cat::MSG_AutoPointerArrayInvalid),
        LogLocation({&cat::FNC_throwFatalExceptionForInvalidAutoPointerArray, &cat::CLS_AutoPointerArrayBase},
                    SourceLocation("autopointerarray.cpp", 19)));
}

} // namespace kvr
