#pragma once
// Stack traces as text, and their resolution into functions, source files and lines.
//
// A stack trace, as a crash report holds it (lines end with "\n", the last one not):
//   <title>:                  (only with a crash address)
//   0x<crash address>
//   Stack trace:
//   0x<return address>        (one line per frame, innermost first)
//   OS Identifier: <system>
// Addresses have 16 upper-case hexadecimal digits.

#include "kvr/os/WindowsPath.h"

#include <cstdint>
#include <string>

namespace kvr::os {

// The calling thread's stack, starting with the caller's frame, at most 512 frames.
// With a crash address of 0 the text starts with "Stack trace:".
std::u16string getStackTrace(const std::u16string& title, std::uintptr_t crashAddress);

// "<source file>(<line>) : 0x<address, 16 lower-case digits> <function>" for a code
// address of this process; "Unknown", 0 and "Function not found" stand for what the
// symbols do not tell. Empty when no loaded module contains the address.
std::u16string describeAddress(std::uintptr_t address);

// The text with every line that begins with "0x" replaced by the description of its
// address in the program `programPath` (its debug information). The code mappings
// that a crash report carries place the addresses in the program; without them the
// addresses are taken as the program's own. Lines of other modules, addresses of no
// function and all other lines stay as they are; so does the whole text when the
// program cannot be read.
std::u16string resolveStackTrace(const WindowsPath& programPath, const std::u16string& text);

bool containsStackTrace(const std::u16string& text);

enum StackTraceBuildKind : std::int32_t {
    StackTraceRelease = 0,
    StackTraceDebug = 1,
    StackTraceUnknown = 2,
};
// By the last character of the text's first line: 'R' release, 'D' debug.
std::int32_t getStackTraceBuildKind(const std::u16string& text);

} // namespace kvr::os
