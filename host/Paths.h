#pragma once
// Windows paths on the host file system, laid out as a Wine prefix lays them out:
// the prefix is $WINEPREFIX (default ~/.wine), C: is <prefix>/drive_c, Z: is /, and
// another drive letter is the link <prefix>/dosdevices/<letter>: where it exists.
// A component missing in its exact letter case is looked up ignoring case, as
// Windows would find it (the first match in listing order).

#include "host/LinkPolicy.h"

#include <cstdint>
#include <functional>
#include <memory>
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

// The folder that every user may write to: on Windows any user may create folders
// and files in the common application data folder, and the installer grants the
// Users group full rights on the data folders it makes there. So anything below it
// may be planted, renamed or swapped by another user at any moment.
inline constexpr char16_t sharedFolder[] = u"C:\\ProgramData";

// An open folder, closed with its last holder.
class OpenFolder {
public:
    explicit OpenFolder(int descriptor) : descriptor_(descriptor) {}
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

// What the resolution of a path reached on the host, however it went.
struct Reached {
    bool parentMissing = false; // a directory on the way does not exist or is not a directory
    bool found = false;         // the object exists (in its own or another letter case)
    // The policy in force at the object: the caller's, or None below the shared folder.
    LinkPolicy policy = LinkPolicy::Follow;
    bool belowShared = false;
    // The object's folder, held open where the path was resolved level by level (null
    // where a level on the way is missing, and where one look at the whole path did),
    // the object's host name in it (as found, else as spelled), and whether the object
    // is a symbolic link itself.
    std::shared_ptr<const OpenFolder> folder;
    std::string name;
    bool link = false;

    // Whether an operation may follow a link at the object.
    bool followsLinks() const { return policy == LinkPolicy::Follow; }
};

// A Windows path resolved on the host: what the resolution reached, and the caller's
// spelling of it. Below the shared folder, and under TrustedOnly, the object is reached
// as a name in its folder's descriptor, never through `path`, so that a folder renamed
// or swapped since cannot steer an operation elsewhere.
struct HostPath : Reached {
    // The caller's spelling, in UTF-8: the components the resolution passed as the host
    // names them (as found), the others as given.
    std::string path;        // the host path of the object
    std::string directory;   // the host path of its directory (the path itself for a drive root)
    std::string literalName; // the last component as the caller spelled it

    // The descriptor and name an "at" system call reaches the object through: the
    // folder and the name where the folder is held, else the current directory and
    // `path`. Under a policy that follows no link at the object but without a folder
    // the descriptor is invalid, so that a call fails instead of taking another way.
    int at() const;
    const char* entry() const { return folder || !followsLinks() ? name.c_str() : path.c_str(); }
    // The entry `hostName` of the object's folder, as resolved, and spelled so: a name of
    // the caller's own choosing, not looked up, neither found nor a link.
    HostPath sibling(const std::string& hostName) const;
};

// False (with the last error set) for names the host cannot map: an invalid
// character, an unknown drive, a network path, a component that is too long; and
// for a symbolic link on the way that the policy does not follow.
[[nodiscard]] bool resolvePath(std::u16string_view windowsPath, HostPath& out, LinkPolicy policy = LinkPolicy::Follow);
// The same, always level by level, so that the object's folder is held open (unless a
// level on the way is missing).
[[nodiscard]] bool resolveLevelByLevel(std::u16string_view windowsPath, HostPath& out,
                                       LinkPolicy policy = LinkPolicy::Follow);
// Sets the last error for the symbolic link `name` of an open folder that is not
// followed: ErrorCantResolveFilename, naming the link where it lies now and why it is
// not followed (the policy in force there, and whether it lies below the shared
// folder). Returns false.
bool refuseLink(const OpenFolder& folder, const std::string& name, LinkPolicy policy, bool belowShared);
// The same for a link in a folder whose entries are opened following no link (a walk's,
// or the folder a file was opened from): whether it lies below the shared folder is told
// by the folder's identity (isAtOrBelowSharedFolder).
bool refuseLink(const OpenFolder& folder, const std::string& name);
// Whether an open folder is the shared folder or lies below it, found by identity.
bool isAtOrBelowSharedFolder(const OpenFolder& folder);
// The host location (where it lies now) of the first folder from the host's root down to
// `folder`, itself included, for which `closed` holds, given the folder's descriptor;
// empty when it holds for none. The folders on the way to the folder that `destination`
// names, as far as it exists (found by identity), are passed over: whoever may not pass
// them cannot reach anything put there either. A level above `folder` that cannot be
// opened counts as closed: the one below it is named then.
std::string firstClosedFolderOnTheWay(const OpenFolder& folder, const std::function<bool(int descriptor)>& closed,
                                      std::u16string_view destination);
// Whether a character can stand in a Windows name beside the separators: none of the
// control characters and * ? " < > | :.
bool isNameCharacter(char16_t c);
// Whether a listed host name can be one component of a Windows path: not "." or "..",
// and without a separator (a backslash is an ordinary byte of a host name) or a
// character that no Windows name holds.
bool isWindowsComponent(std::string_view hostName);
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
