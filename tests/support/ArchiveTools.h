#pragma once
// Archives checked by tools other than ours: Python's zipfile lists and reads them,
// and derives the password of the encrypted archives on its own from the build's key
// material and derivation value. Passwords and key material reach the tools through
// files private to the test's prefix, never on a command line.

#include "kvr/os/WindowsPath.h"
#include "support/PrefixTest.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// "C:\a\b" for "a/b": a path below the prefix's drive_c as the framework names it.
inline kvr::os::WindowsPath win(const std::string& relative)
{
    std::u16string text = u"C:\\";
    for (char c : relative)
        text += c == '/' ? u'\\' : char16_t(c);
    return kvr::os::WindowsPath(text);
}

// One entry of an archive as Python's zipfile sees it.
struct ToolEntry {
    bool encrypted = false;
    int method = -1;
    // The content read with the password; `readable` false when that failed.
    bool readable = false;
    std::string content;
};

class ArchiveToolTest : public PrefixTest {
protected:
    // Runs a shell command with its output in "tool.log"; the exit code, or -1.
    int run(const std::string& command)
    {
        const int status =
            std::system(("(" + command + ") </dev/null >'" + prefix.host("tool.log") + "' 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool haveTool(const std::string& tool) { return run("command -v " + tool) == 0; }
    std::string quoted(const std::string& relative) { return "'" + prefix.host(relative) + "'"; }

    static std::string hex(const std::vector<std::uint8_t>& bytes)
    {
        static const char digits[] = "0123456789abcdef";
        std::string text;
        for (std::uint8_t b : bytes)
            text += {digits[b >> 4], digits[b & 15]};
        return text;
    }
    static std::vector<std::uint8_t> unhex(const std::string& text)
    {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i + 1 < text.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        return bytes;
    }

    // The password of the encrypted archives, derived by Python from the key material
    // and the derivation value: the value's eight upper-case hexadecimal digits in
    // UTF-16LE, encrypted with the traditional ZIP cipher keyed by the key material.
    std::vector<std::uint8_t> derivePassword(const std::vector<std::uint8_t>& keyMaterial, std::uint32_t value)
    {
        write("derive.py", R"(import sys, zlib
key, value = open(sys.argv[1]).read().split()
keys = [0x12345678, 0x23456789, 0x34567890]
def crc(k, b):
    return zlib.crc32(bytes([b]), k ^ 0xFFFFFFFF) ^ 0xFFFFFFFF
def update(b):
    keys[0] = crc(keys[0], b)
    keys[1] = ((keys[1] + (keys[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
    keys[2] = crc(keys[2], keys[1] >> 24)
for b in bytes.fromhex(key):
    update(b)
out = bytearray()
for b in ("%08X" % int(value, 16)).encode("utf-16-le"):
    t = (keys[2] | 2) & 0xFFFF
    out.append(b ^ (((t * (t ^ 1)) >> 8) & 0xFF))
    update(b)
open(sys.argv[2], "w").write(out.hex())
)");
        char value16[16];
        std::snprintf(value16, sizeof value16, "%08x", value);
        write("derive.in", hex(keyMaterial) + " " + value16, 0600);
        EXPECT_EQ(run("python3 " + quoted("derive.py") + " " + quoted("derive.in") + " " + quoted("derive.out")), 0)
            << read("tool.log");
        return unhex(read("derive.out"));
    }

    // Every entry of the archive (a path below drive_c) by name, read by Python's
    // zipfile with the password (none when empty).
    std::map<std::string, ToolEntry> listWithPython(const std::string& archive,
                                                    const std::vector<std::uint8_t>& password = {})
    {
        write("list.py", R"(import sys, zipfile, os
archive, passfile, out = sys.argv[1:4]
password = bytes.fromhex(open(passfile).read().strip()) or None
os.makedirs(out, exist_ok=True)
with zipfile.ZipFile(archive) as z, open(os.path.join(out, "index"), "w") as index:
    for number, info in enumerate(z.infolist()):
        ok = 1
        try:
            data = z.read(info, pwd=password)
        except Exception:
            ok, data = 0, b""
        open(os.path.join(out, str(number)), "wb").write(data)
        index.write("%s\t%d\t%d\t%d\n" % (info.filename, info.flag_bits & 1, info.compress_type, ok))
)");
        write("list.in", hex(password), 0600);
        run("rm -rf " + quoted("listed"));
        std::map<std::string, ToolEntry> entries;
        if (run("python3 " + quoted("list.py") + " " + quoted(archive) + " " + quoted("list.in") + " " +
                quoted("listed")) != 0) {
            ADD_FAILURE() << "Python's zipfile cannot list " << archive << ":\n" << read("tool.log");
            return entries;
        }
        std::istringstream index(read("listed/index"));
        std::string line;
        for (int number = 0; std::getline(index, line); ++number) {
            std::istringstream fields(line);
            std::string name;
            int encrypted = 0, method = 0, readable = 0;
            std::getline(fields, name, '\t');
            fields >> encrypted >> method >> readable;
            entries[name] = ToolEntry{encrypted != 0, method, readable != 0, read("listed/" + std::to_string(number))};
        }
        return entries;
    }
};

} // namespace testsupport
