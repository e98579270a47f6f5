/*
 * Writes the calling thread's stack as text, and later turns the addresses in such text into
 * source positions. Resolution splits the text into lines, first collects the program's code
 * mappings, then rewrites the address lines one by one and joins everything again. The collecting
 * pass must finish first, since it decides whether an address is converted through a mapping or
 * looked up as it stands. No state is kept between calls, and a line that cannot be resolved
 * passes through unchanged.
 */
#include "kvr/os/oswin32/StackTrace.h"

#include "host/Paths.h"
#include "host/StackTrace.h"
#include "kvr/StringConverter.h"

#include <optional>
#include <vector>

namespace kvr::os {

namespace {

constexpr std::size_t maximumFrames = 512;

// Fills 16 places from the right, four bits per step, so leading zeros remain: 0x1F gives
// `000000000000001F` in upper case.
std::u16string hex(std::uint64_t value, bool upper)
{
    const char16_t* symbols = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
    std::u16string text(16, u'0');
    for (int i = 15; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = symbols[value & 0xF];
    return text;
}

// The hexadecimal number at the start of the text, at most 16 digits.
std::optional<std::uint64_t> readHex(std::u16string_view text, std::size_t* length = nullptr)
{
    std::uint64_t value = 0;
    std::size_t digits = 0;
    // Sixteen digits fill 64 bits exactly, so the cap keeps `value` from overflowing; a
    // seventeenth digit is left unread.
    for (; digits < text.size() && digits < 16; ++digits) {
        const char16_t c = text[digits];
        const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                          : c >= u'a' && c <= u'f' ? c - u'a' + 10
                          : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                   : -1;
        if (digit < 0)
            break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    // The length is reported even when it is 0 and the result is empty.
    if (length)
        *length = digits;
    if (digits == 0)
        return std::nullopt;
    return value;
}

// The placeholders are numbered by argument, not by position, so the file and line come first in
// the text although the address is passed first.
std::u16string describe(std::uint64_t address, const host::SymbolInfo& info)
{
    return StringConverter::formatString(
        u"%3(%4) : 0x%1 %2", hex(address, false),
        info.function.empty() ? std::u16string(u"Function not found") : StringConverter::fromUtf8(info.function),
        info.sourceFile.empty() ? std::u16string(u"Unknown") : StringConverter::fromUtf8(info.sourceFile),
        StringConverter::fromUtf8(std::to_string(info.line)));
}

// Only `/` separates here, as these are host paths; a path without one is returned whole.
std::string baseName(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A line of the report's code mappings: "<start>-<end> <file offset> <path>".
struct CodeMapping {
    std::uint64_t start = 0, end = 0, offset = 0;
    std::string path;
};

// Reads the three numbers in turn, each of which must be followed by its exact separator, or the
// line is no mapping. `1000-3000 200 /opt/app` gives start 0x1000, end 0x3000, offset 0x200 and
// path `/opt/app`. The path is the whole rest of the line, so it may contain spaces.
std::optional<CodeMapping> readCodeMapping(std::u16string_view line)
{
    CodeMapping mapping;
    std::size_t length = 0;
    auto start = readHex(line, &length);
    if (!start || length >= line.size() || line[length] != u'-')
        return std::nullopt;
    line.remove_prefix(length + 1);
    auto end = readHex(line, &length);
    if (!end || length >= line.size() || line[length] != u' ')
        return std::nullopt;
    line.remove_prefix(length + 1);
    auto offset = readHex(line, &length);
    if (!offset || length >= line.size() || line[length] != u' ')
        return std::nullopt;
    line.remove_prefix(length + 1);
    mapping.start = *start;
    mapping.end = *end;
    mapping.offset = *offset;
    mapping.path = StringConverter::toUtf8(line);
    return mapping;
}

// A line of a report file keeps its CR of the CR LF line end.
std::u16string_view withoutCr(std::u16string_view line)
{
    if (!line.empty() && line.back() == u'\r')
        line.remove_suffix(1);
    return line;
}

// Text with n line feeds gives n + 1 entries, the last possibly empty, so joining them with line
// feeds restores the text exactly.
std::vector<std::u16string> splitLines(const std::u16string& text)
{
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

std::u16string getStackTrace(const std::u16string& title, std::uintptr_t crashAddress)
{
    // One slot more than the limit, because the first captured frame is dropped below.
    std::vector<std::uintptr_t> frames(maximumFrames + 1);
    const std::size_t count = host::captureStack(frames.data(), frames.size());
    std::u16string text;
    if (crashAddress != 0)
        text += title + u":\n0x" + hex(crashAddress, true) + u"\n";
    text += u"Stack trace:\n";
    // The first frame is this function's own.
    for (std::size_t i = 1; i < count; ++i)
        text += u"0x" + hex(frames[i], true) + u"\n";
    text += u"OS Identifier: " + StringConverter::fromUtf8(host::operatingSystemIdentifier());
    return text;
}

std::u16string describeAddress(std::uintptr_t address)
{
    host::SymbolInfo info;
    if (!host::describeLiveAddress(address, info))
        return {};
    return describe(address, info);
}

std::u16string resolveStackTrace(const WindowsPath& programPath, const std::u16string& text)
{
    // An empty host path or a program that cannot be opened both leave `symbols` null, and the
    // text goes back untouched.
    const std::string program = host::toHostPath(programPath.getText());
    const auto symbols = program.empty() ? nullptr : host::ModuleSymbols::open(program);
    if (!symbols)
        return text;

    std::vector<std::u16string> lines = splitLines(text);
    // The program's code mappings in the crashed process, when the text has them.
    std::vector<CodeMapping> programMappings;
    // Kept apart from `programMappings` being empty: when the text has mappings but none for this
    // program, every address belongs elsewhere and must not be looked up as if it were the
    // program's own.
    bool hasMappings = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (withoutCr(lines[i]) != u"Code mappings:")
            continue;
        hasMappings = true;
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const auto mapping = readCodeMapping(withoutCr(lines[j]));
            // The first line that does not parse ends the block of mappings.
            if (!mapping)
                break;
            // Only the file names are compared, so the program may now lie in another directory
            // than it did in the crashed process.
            if (baseName(mapping->path) == baseName(program))
                programMappings.push_back(*mapping);
        }
    }

    for (std::u16string& line : lines) {
        // The prefix must stand at the very start and be followed by at least one character.
        if (line.size() < 3 || line.compare(0, 2, u"0x") != 0)
            continue;
        const auto address = readHex(std::u16string_view(line).substr(2));
        if (!address)
            continue;
        std::uint64_t programAddress = *address;
        if (hasMappings) {
            bool placed = false;
            for (const CodeMapping& mapping : programMappings) {
                // The end is exclusive, so an address equal to `end` belongs to the next mapping.
                if (*address >= mapping.start && *address < mapping.end) {
                    // The load address is first turned into a file offset, then into the program's
                    // own address. With start 0x5000 and offset 0x1000, address 0x5234 is file
                    // offset 0x1234.
                    placed = symbols->addressOfFileOffset(*address - mapping.start + mapping.offset, programAddress);
                    break;
                }
            }
            if (!placed)
                continue;
        }
        host::SymbolInfo info;
        // The lookup uses the converted address, but the line shows the one from the report. The
        // old line's CR is read before the assignment replaces it, so the line end survives.
        if (symbols->lookup(programAddress, info))
            line = describe(*address, info) + (line.back() == u'\r' ? u"\r" : u"");
    }

    std::u16string result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            result += u'\n';
        result += lines[i];
    }
    return result;
}

bool containsStackTrace(const std::u16string& text) { return text.find(u"Stack trace:") != std::u16string::npos; }

std::int32_t getStackTraceBuildKind(const std::u16string& text)
{
    // Without a line feed `find` gives npos, and the whole text counts as the first line.
    std::u16string firstLine = text.substr(0, text.find(u'\n'));
    // A report as written to disk ends its lines with CR LF (text mode).
    if (!firstLine.empty() && firstLine.back() == u'\r')
        firstLine.pop_back();
    if (firstLine.empty())
        return StackTraceUnknown;
    switch (firstLine.back()) {
    case u'R': return StackTraceRelease;
    case u'D': return StackTraceDebug;
    default: return StackTraceUnknown;
    }
}

} // namespace kvr::os
