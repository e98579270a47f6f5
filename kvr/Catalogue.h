#pragma once
// Records of the message catalogues and the locations of log sites.
//
// Every text that the framework reports is a constant catalogue entry. Entries are
// `inline constexpr` objects: constant-initialised, one address per entry across
// the whole program, so two pointers to the same entry identify the same message.

#include <cstdint>

namespace kvr {

// One per namespace of the framework.
struct MessageNamespaceEntry {
    std::int32_t moduleNumber;
    const char* name; // "NS_" + namespace path with "::" written as "_"
};

// One per message: id unique within its namespace (1..9999), English text.
// A text that starts with U+E000 is a developer text: never translated.
struct MessageEntry {
    std::int32_t id;
    const char16_t* text;
    const MessageNamespaceEntry* ns;
};

// One per function name ("FNC_...") and class name ("CLS_...") used at log sites.
struct LogNameEntry {
    const char* name;
    const MessageNamespaceEntry* ns;
};

struct SourceLocation {
    constexpr SourceLocation(const char* file, std::int32_t line) : file(file), line(line) {}
    const char* file;
    std::int32_t line;
};

// The names of a site: its function entry and its class entry.
struct LogNames {
    const LogNameEntry* function;
    const LogNameEntry* className;
};

// The complete location of a log site; copies four values and owns nothing.
struct LogLocation {
    constexpr LogLocation(const LogNames& names, const SourceLocation& source)
        : function(names.function), className(names.className), file(source.file), line(source.line) {}
    const LogNameEntry* function;
    const LogNameEntry* className;
    const char* file;
    std::int32_t line;
};

} // namespace kvr

// Declares a message entry `name` with the given id and UTF-16 text.
#define KVR_MESSAGE(name, id, text, nsEntry) inline constexpr ::kvr::MessageEntry name{id, text, &(nsEntry)}
// Declares a log-name entry whose record name is the identifier itself ("FNC_x", "CLS_Y").
#define KVR_LOG_NAME(name, nsEntry) inline constexpr ::kvr::LogNameEntry name{#name, &(nsEntry)}

// The location of the current source line, for the given "FNC_" and "CLS_" entries.
#define KVR_SITE(fnc, cls) ::kvr::LogLocation(::kvr::LogNames{&(fnc), &(cls)}, ::kvr::SourceLocation(__FILE__, __LINE__))
