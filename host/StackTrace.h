#pragma once
// The calling thread's stack and the symbols of code addresses: return addresses
// from the unwinder, modules from the dynamic loader, function names, source files
// and lines from the modules' debug information (DWARF).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace host {

// The return addresses of the calling thread's stack, innermost first (the caller's
// own frame included); at most `maximum`.
std::size_t captureStack(std::uintptr_t* frames, std::size_t maximum);

// One line naming the operating system: "<system> <release> <version> <machine>".
std::string operatingSystemIdentifier();

// What the symbols tell of one code address. Texts are UTF-8; an empty function or
// source file, and line 0, mean that it is not known.
struct SymbolInfo {
    std::string module;   // the file of the module that contains the address
    std::string function; // demangled
    std::string sourceFile;
    int line = 0;
};

// An address of the running process. False when no loaded module contains it.
bool describeLiveAddress(std::uintptr_t address, SymbolInfo& info);

// The symbols of one ELF file (a program or a shared library) as it lies on disk.
class ModuleSymbols {
public:
    // Invalid when the file cannot be read as ELF.
    static std::unique_ptr<ModuleSymbols> open(const std::string& path);
    virtual ~ModuleSymbols() = default;

    // The link-time address of a file offset inside one of the file's loaded
    // segments; false when the offset lies in none.
    virtual bool addressOfFileOffset(std::uint64_t offset, std::uint64_t& address) const = 0;
    // Looks a link-time address up: false when no function of the file contains it.
    // Without a line for the address itself, the line of up to 99 bytes before it
    // is taken (the address may follow the last instruction of a line).
    virtual bool lookup(std::uint64_t address, SymbolInfo& info) const = 0;
};

} // namespace host
