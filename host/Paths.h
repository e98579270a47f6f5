#pragma once
// Windows paths on the host file system, laid out as a Wine prefix lays them out:
// the prefix is $WINEPREFIX (default ~/.wine), C: is <prefix>/drive_c, Z: is /, and
// another drive letter is the link <prefix>/dosdevices/<letter>: where it exists.
// A component missing in its exact letter case is looked up ignoring case, as
// Windows would find it (the first match in listing order).

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Either separator of a Windows path.
constexpr bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The prefix folder (no trailing slash), read from the environment on every call.
std::string prefixDirectory();
// The login name of the effective user.
std::u16string userName();

// The absolute form of a path, as the Windows full-path service gives it: drive
// letter upper-cased, "/" turned into "\", "." and ".." and doubled separators
// removed, relative paths taken from the current directory; a trailing separator
// stays. False (with the last error set) for network and device paths.
[[nodiscard]] bool getFullPathName(std::u16string_view path, std::u16string& fullPath);

// A Windows path resolved on the host.
struct HostPath {
    std::string path;           // the host path of the object, UTF-8
    std::string directory;      // the host path of its directory (the path itself for a drive root)
    std::string literalName;    // the last component as the caller spelled it
    bool parentMissing = false; // a directory on the way does not exist or is not a directory
    bool found = false;         // the object exists (in its own or another letter case)
};

// False (with the last error set) for names the host cannot map: an invalid
// character, an unknown drive, a network path, a component that is too long.
[[nodiscard]] bool resolvePath(std::u16string_view windowsPath, HostPath& out);
// A name below a host folder.
std::string joinHost(const std::string& directory, const std::string& name);
// The host path of a Windows path; empty when it cannot be mapped.
std::string toHostPath(std::u16string_view windowsPath);
// The Windows path of a host path: C:\... inside the prefix's drive_c, Z:\... elsewhere.
std::u16string fromHostPath(std::string_view hostPath);

// The running executable (/proc/self/exe) as a Windows path.
std::u16string getModuleFileName();

// The user's temporary folder with a trailing "\", created (mode 0700) when missing.
[[nodiscard]] bool getTempPath(std::u16string& path);

// Shell folder numbers (CSIDL) of the folders the framework asks for.
enum Csidl : int {
    CsidlDesktop = 0x0000,
    CsidlPrograms = 0x0002,
    CsidlPersonal = 0x0005,
    CsidlStartup = 0x0007,
    CsidlSendTo = 0x0009,
    CsidlStartMenu = 0x000B,
    CsidlDesktopDirectory = 0x0010,
    CsidlCommonStartMenu = 0x0016,
    CsidlCommonPrograms = 0x0017,
    CsidlCommonStartup = 0x0018,
    CsidlCommonDesktopDirectory = 0x0019,
    CsidlAppData = 0x001A,
    CsidlLocalAppData = 0x001C,
    CsidlCommonAppData = 0x0023,
    CsidlWindows = 0x0024,
    CsidlSystem = 0x0025,
    CsidlProgramFiles = 0x0026,
    CsidlCommonDocuments = 0x002E,
};

// The folder's path without a trailing separator; with `create` the folder and its
// parents are made when missing. False (last error "parameter is incorrect") for an
// unknown number, or when the folder cannot be created.
[[nodiscard]] bool getSpecialFolderPath(int csidl, std::u16string& path, bool create = false);

// The file-system name of the volume of a root such as "C:\"; every mapped drive
// reports "NTFS".
[[nodiscard]] bool getVolumeInformation(std::u16string_view rootPath, std::u16string& fileSystemName);

} // namespace host
