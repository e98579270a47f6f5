/*
 * Records the code addresses of the running stack and turns addresses into function, file and
 * line. Capturing only stores numbers; naming them is a separate step. A live address is first
 * placed in its loaded module by the dynamic linker, then reduced to an address within that
 * module's file and looked up in its debug information. A module's file can also be opened alone,
 * where a file offset is converted to such an address before the lookup.
 */
#include "host/StackTrace.h"

#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <elfutils/libdwfl.h>
#include <fcntl.h>
#include <gelf.h>
#include <link.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <unwind.h>
#include <vector>

namespace host {

namespace {

std::string demangle(const char* name)
{
    // The dynamic linker gives a null name for an address without a symbol.
    if (!name)
        return {};
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // A C name such as main is not a mangled name, so it is passed through unchanged.
    if (status != 0 || !demangled)
        return name;
    std::string result(demangled);
    std::free(demangled);
    return result;
}

const Dwfl_Callbacks offlineCallbacks = {
    .find_elf = nullptr,
    .find_debuginfo = dwfl_standard_find_debuginfo,
    .section_address = dwfl_offline_section_address,
    .debuginfo_path = nullptr,
};

class DwarfModuleSymbols : public ModuleSymbols {
public:
    // Ending the session frees the module as well, and also cleans up after a load that failed
    // half way.
    ~DwarfModuleSymbols() override
    {
        if (dwfl_)
            dwfl_end(dwfl_);
    }

    bool load(const std::string& path)
    {
        dwfl_ = dwfl_begin(&offlineCallbacks);
        if (!dwfl_)
            return false;
        module_ = dwfl_report_offline(dwfl_, "", path.c_str(), -1);
        dwfl_report_end(dwfl_, nullptr, nullptr);
        if (!module_)
            return false;
        // The bias is what libdwfl added to the file's own addresses; lookup adds it before its
        // queries.
        Elf* elf = dwfl_module_getelf(module_, &bias_);
        if (!elf)
            return false;
        std::size_t count = 0;
        if (elf_getphdrnum(elf, &count) != 0)
            return false;
        for (std::size_t i = 0; i < count; ++i) {
            GElf_Phdr header;
            if (gelf_getphdr(elf, static_cast<int>(i), &header) && header.p_type == PT_LOAD)
                segments_.push_back(header);
        }
        path_ = path;
        return true;
    }

    bool addressOfFileOffset(std::uint64_t offset, std::uint64_t& address) const override
    {
        for (const GElf_Phdr& segment : segments_) {
            // Only bytes present in the file count, so a segment's zero-filled tail has no offset.
            // With p_offset 0x1000 and p_vaddr 0x3000, offset 0x1234 becomes 0x3234.
            if (offset >= segment.p_offset && offset < segment.p_offset + segment.p_filesz) {
                address = offset - segment.p_offset + segment.p_vaddr;
                return true;
            }
        }
        return false;
    }

    bool lookup(std::uint64_t address, SymbolInfo& info) const override
    {
        const Dwarf_Addr biased = address + bias_;
        const char* name = dwfl_module_addrname(module_, biased);
        if (!name)
            return false;
        info.module = path_;
        info.function = demangle(name);
        info.sourceFile.clear();
        info.line = 0;
        for (Dwarf_Addr back = 0; back < 100 && back <= biased; ++back) {
            Dwfl_Line* line = dwfl_module_getsrc(module_, biased - back);
            int number = 0;
            const char* file = line ? dwfl_lineinfo(line, nullptr, &number, nullptr, nullptr, nullptr) : nullptr;
            if (file) {
                info.sourceFile = file;
                info.line = number;
                break;
            }
        }
        return true;
    }

private:
    Dwfl* dwfl_ = nullptr;
    Dwfl_Module* module_ = nullptr;
    GElf_Addr bias_ = 0;
    std::vector<GElf_Phdr> segments_;
    std::string path_;
};

} // namespace

std::size_t captureStack(std::uintptr_t* frames, std::size_t maximum)
{
    // The unwinder itself, not `backtrace`, which a sanitizer may wrap in a frame of its own.
    struct Walk {
        std::uintptr_t* frames;
        std::size_t maximum;
        std::size_t taken = 0;
        bool ownFrameSkipped = false;
    } walk{frames, maximum};
    _Unwind_Backtrace(
        [](_Unwind_Context* context, void* data) {
            auto& walk = *static_cast<Walk*>(data);
            if (!walk.ownFrameSkipped) {
                walk.ownFrameSkipped = true;
                return _URC_NO_REASON;
            }
            // Tested before storing, so a maximum of 0 writes nothing; a code other than
            // _URC_NO_REASON ends the walk.
            if (walk.taken == walk.maximum)
                return _URC_END_OF_STACK;
            walk.frames[walk.taken++] = static_cast<std::uintptr_t>(_Unwind_GetIP(context));
            return _URC_NO_REASON;
        },
        &walk);
    return walk.taken;
}

std::string operatingSystemIdentifier()
{
    struct utsname name {};
    if (::uname(&name) != 0)
        return {};
    return std::string(name.sysname) + " " + name.release + " " + name.version + " " + name.machine;
}

bool describeLiveAddress(std::uintptr_t address, SymbolInfo& info)
{
    Dl_info loaded {};
    link_map* map = nullptr;
    if (::dladdr1(reinterpret_cast<void*>(address), &loaded, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
        !loaded.dli_fname)
        return false;
    info = SymbolInfo();
    info.module = loaded.dli_fname;
    // The main program reports its name as the empty string.
    if (info.module.empty()) {
        char self[4096];
        // readlink adds no terminating zero, so the length it returns bounds the string.
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (length > 0)
            info.module.assign(self, static_cast<std::size_t>(length));
    }
    info.function = demangle(loaded.dli_sname);
    // The debug information tells static functions and lines as well.
    if (const auto symbols = ModuleSymbols::open(info.module)) {
        SymbolInfo detailed;
        // Taking off the load base gives the address in the file: 0x7f0000001234 in a module
        // loaded at 0x7f0000000000 is 0x1234. When this lookup fails, the linker's name stays.
        if (symbols->lookup(address - (map ? map->l_addr : 0), detailed)) {
            info.function = detailed.function;
            info.sourceFile = detailed.sourceFile;
            info.line = detailed.line;
        }
    }
    return true;
}

std::unique_ptr<ModuleSymbols> ModuleSymbols::open(const std::string& path)
{
    auto symbols = std::make_unique<DwarfModuleSymbols>();
    if (!symbols->load(path))
        return nullptr;
    return symbols;
}

} // namespace host
