#include "host/Paths.h"

#include "host/Error.h"
#include "host/Files.h"
#include "host/FolderNames_p.h"
#include "host/Text.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace host {

std::string joinHost(const std::string& directory, const std::string& name)
{
    if (directory.empty() || directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

namespace {

bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }

std::string currentHostDirectory()
{
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// The account of the effective user; fields empty when there is none.
struct Account {
    std::string name;
    std::string home;
};

Account account()
{
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!found)
        return {};
    return {found->pw_name ? found->pw_name : "", found->pw_dir ? found->pw_dir : ""};
}

std::string homeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (std::string home = account().home; !home.empty())
        return home;
    return "/";
}

// The invalid characters of a Windows file name.
bool isValidComponent(std::u16string_view name)
{
    for (char16_t c : name) {
        if (c < 0x20)
            return false;
        switch (c) {
        case u'<': case u'>': case u':': case u'"': case u'|': case u'?': case u'*':
            return false;
        default:
            break;
        }
    }
    return true;
}

std::vector<std::u16string> splitComponents(std::u16string_view text)
{
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isSeparator(text[i])) {
            if (i > start)
                parts.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The host folder of a drive letter; empty (last error set) when it has none.
std::string driveDirectory(char16_t drive)
{
    const std::string prefix = prefixDirectory();
    if (drive == u'C') {
        const std::string driveC = prefix + "/drive_c";
        struct stat st;
        if (::stat(driveC.c_str(), &st) != 0) {
            // The prefix is the machine: it always has its system drive.
            std::string partial;
            for (std::size_t pos = 1; pos <= driveC.size(); ++pos) {
                if (pos == driveC.size() || driveC[pos] == '/') {
                    partial = driveC.substr(0, pos);
                    ::mkdir(partial.c_str(), 0777);
                }
            }
        }
        return driveC;
    }
    if (drive == u'Z')
        return "/";
    const std::string link = prefix + "/dosdevices/" + char(drive - u'A' + 'a') + ":";
    struct stat st;
    if (::stat(link.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        setLastError(ErrorPathNotFound);
        return {};
    }
    return link;
}

// The Windows path of the first `count` components of `full`.
std::u16string leadingComponents(const std::u16string& full, const std::vector<std::u16string>& parts,
                                 std::size_t count)
{
    std::u16string path = full.substr(0, 2);
    for (std::size_t i = 0; i < count; ++i)
        path += u"\\" + parts[i];
    return path;
}

// Whether the full path lies below the shared folder (not the folder itself).
bool isBelowSharedFolder(const std::u16string& full, const std::vector<std::u16string>& parts)
{
    const std::u16string_view shared(sharedFolder);
    const std::vector<std::u16string> sharedParts = splitComponents(shared.substr(3));
    if (full[0] != shared[0] || parts.size() <= sharedParts.size())
        return false;
    for (std::size_t i = 0; i < sharedParts.size(); ++i)
        if (!equalsIgnoreCase(parts[i], sharedParts[i]))
            return false;
    return true;
}

// The entry of the folder open as `folder` that `part` names: its own name when that
// exists, else the first name equal to it ignoring case, else `part` as spelled.
// False (last error set) when the folder cannot be read.
bool findEntryAt(int folder, const std::u16string& part, std::string& name, bool& exists)
{
    name = toUtf8(part);
    struct stat st;
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        exists = true;
        return true;
    }
    const int error = errno;
    if (error == ENAMETOOLONG) {
        setLastError(ErrorFilenameExcedRange);
        return false;
    }
    if (error != ENOENT) {
        setLastErrorFromErrno(error);
        return false;
    }
    int listingError = 0;
    if (std::string match = detail::findIgnoringCaseAt(folder, part, listingError); !match.empty()) {
        name = std::move(match);
        exists = true;
        return true;
    }
    if (listingError != 0) {
        setLastErrorFromErrno(listingError);
        return false;
    }
    exists = false;
    return true;
}

// Resolves a path below the shared folder (see HostPath): the shared folder itself is
// resolved as any path is, every level below it is opened from the level above
// without following a link.
bool resolveBelowShared(const std::u16string& full, const std::vector<std::u16string>& parts, HostPath& out)
{
    out.belowShared = true;
    out.windowsPath = leadingComponents(full, parts, parts.size());
    const std::size_t sharedLevels = splitComponents(std::u16string_view(sharedFolder).substr(3)).size();
    HostPath shared;
    if (!resolvePath(leadingComponents(full, parts, sharedLevels), shared))
        return false;
    std::string current = shared.path;
    auto missing = [&](std::size_t level) {
        // Everything from `level` on is named as spelled.
        for (std::size_t i = level; i < parts.size(); ++i) {
            if (i + 1 == parts.size()) {
                out.directory = current;
                out.name = out.literalName = toUtf8(parts[i]);
            }
            current = joinHost(current, toUtf8(parts[i]));
        }
        out.path = current;
        out.parentMissing = level + 1 < parts.size() || out.folder == nullptr;
        out.found = false;
        return true;
    };
    int descriptor = ::open(current.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return missing(sharedLevels);
        setLastErrorFromErrno(error);
        return false;
    }
    auto folder = std::make_shared<const OpenFolder>(descriptor);
    for (std::size_t i = sharedLevels; i < parts.size(); ++i) {
        std::string name;
        bool exists = false;
        if (!findEntryAt(folder->descriptor(), parts[i], name, exists))
            return false;
        if (i + 1 == parts.size()) {
            out.folder = folder;
            out.directory = current;
            out.literalName = toUtf8(parts[i]);
            out.name = name;
            out.path = joinHost(current, name);
            out.found = exists;
            struct stat st;
            if (exists && ::fstatat(folder->descriptor(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                out.link = S_ISLNK(st.st_mode);
            return true;
        }
        if (!exists)
            return missing(i);
        descriptor = ::openat(folder->descriptor(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0) {
            const int error = errno;
            struct stat st;
            if ((error == ENOTDIR || error == ELOOP) &&
                ::fstatat(folder->descriptor(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
                HostPath link;
                link.belowShared = true;
                link.windowsPath = leadingComponents(full, parts, i + 1);
                return refuseLink(link);
            }
            if (error == ENOENT || error == ENOTDIR) {
                // Gone meanwhile, or a file on the way.
                current = joinHost(current, name);
                return missing(i + 1);
            }
            setLastErrorFromErrno(error);
            return false;
        }
        folder = std::make_shared<const OpenFolder>(descriptor);
        current = joinHost(current, name);
    }
    return true;
}

} // namespace

OpenFolder::~OpenFolder()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

int HostPath::at() const
{
    if (!belowShared)
        return AT_FDCWD;
    return folder ? folder->descriptor() : -1;
}

bool refuseLink(const HostPath& resolved)
{
    setLastError(ErrorCantResolveFilename,
                 u"'" + resolved.windowsPath +
                     u"' is a symbolic link in a folder that every user may write to; it is not followed.");
    return false;
}

bool isWindowsComponent(std::string_view hostName)
{
    return hostName != "." && hostName != ".." && hostName.find_first_of("\\/") == std::string_view::npos;
}

std::string prefixDirectory()
{
    std::string prefix;
    if (const char* value = std::getenv("WINEPREFIX"); value && *value)
        prefix = value;
    else
        prefix = homeDirectory() + "/.wine";
    if (prefix.front() != '/')
        prefix = joinHost(currentHostDirectory(), prefix);
    while (prefix.size() > 1 && prefix.back() == '/')
        prefix.pop_back();
    return prefix;
}

std::u16string userName()
{
    if (std::string name = account().name; !name.empty())
        return fromUtf8(name);
    if (const char* user = std::getenv("USER"); user && *user)
        return fromUtf8(user);
    return u"user";
}

bool getFullPathName(std::u16string_view path, std::u16string& fullPath)
{
    std::u16string text(path);
    if (text.size() >= 4 && isSeparator(text[0]) && isSeparator(text[1]) && text[2] == u'?' && isSeparator(text[3]))
        text.erase(0, 4);
    if (text.empty()) {
        setLastError(ErrorPathNotFound);
        return false;
    }
    if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1])) {
        setLastError(ErrorBadNetPath);
        return false;
    }

    // "X:\..." without trailing separator; asked for only by a path that is not
    // absolute, as it costs a walk up the host's folders.
    auto current = [] { return fromHostPath(currentHostDirectory()); };
    char16_t drive = 0;
    std::u16string rest;
    if (text.size() >= 2 && text[1] == u':') {
        if (!isLetter(text[0])) {
            setLastError(ErrorInvalidName);
            return false;
        }
        drive = upper(text[0]);
        rest = text.substr(2);
        if (rest.empty() || !isSeparator(rest[0])) {
            // Drive-relative: from the current directory when it lies on that drive.
            if (const std::u16string here = current(); here[0] == drive)
                rest = here.substr(2) + u"\\" + rest;
            else
                rest = u"\\" + rest;
        }
    } else if (isSeparator(text[0])) {
        drive = current()[0];
        rest = text;
    } else {
        const std::u16string here = current();
        drive = here[0];
        rest = here.substr(2) + u"\\" + text;
    }

    std::vector<std::u16string> kept;
    for (auto& part : splitComponents(rest)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(std::move(part));
    }
    fullPath.assign({drive, u':', u'\\'});
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i)
            fullPath += u'\\';
        fullPath += kept[i];
    }
    const bool trailing = isSeparator(text.back()) && !kept.empty();
    if (trailing)
        fullPath += u'\\';
    return true;
}

bool resolvePath(std::u16string_view windowsPath, HostPath& out)
{
    out = HostPath{};
    std::u16string full;
    if (!getFullPathName(windowsPath, full))
        return false;
    const std::vector<std::u16string> parts = splitComponents(std::u16string_view(full).substr(3));
    for (const auto& part : parts) {
        if (!isValidComponent(part)) {
            setLastError(ErrorInvalidName);
            return false;
        }
    }
    if (isBelowSharedFolder(full, parts))
        return resolveBelowShared(full, parts, out);
    std::string current = driveDirectory(full[0]);
    if (current.empty())
        return false;

    out.directory = current;
    bool missing = false;
    // Most paths exist as spelled, or all but their last component do: then one look
    // at the whole path, or at its folder, tells what a look at every level on the
    // way would, and the walk below starts at the last component or is not needed.
    // Anything else (a level missing or found in another letter case, a failure) is
    // left to the walk from the drive.
    std::size_t first = 0;
    bool lastMissingAsSpelled = false;
    if (parts.size() > 1) {
        std::string folder = current;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i)
            folder = joinHost(folder, toUtf8(parts[i]));
        std::string name = toUtf8(parts.back());
        std::string whole = joinHost(folder, name);
        struct stat st;
        if (::lstat(whole.c_str(), &st) == 0) {
            out.directory = std::move(folder);
            out.literalName = std::move(name);
            out.path = std::move(whole);
            out.found = true;
            return true;
        }
        if (errno == ENOENT && ::lstat(folder.c_str(), &st) == 0) {
            first = parts.size() - 1;
            current = std::move(folder);
            lastMissingAsSpelled = true;
        }
    }
    for (std::size_t i = first; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const std::string name = toUtf8(parts[i]);
        std::string candidate = joinHost(current, name);
        if (last) {
            out.directory = current;
            out.literalName = name;
        }
        if (missing) {
            current = std::move(candidate);
            continue;
        }
        struct stat st;
        if (!(last && lastMissingAsSpelled) && ::lstat(candidate.c_str(), &st) == 0) {
            current = std::move(candidate);
            continue;
        }
        const int error = last && lastMissingAsSpelled ? ENOENT : errno;
        if (error == ENAMETOOLONG) {
            setLastError(ErrorFilenameExcedRange);
            return false;
        }
        if (error == ENOENT) {
            int listingError = 0;
            if (std::string match = detail::findIgnoringCase(current, parts[i], listingError); !match.empty()) {
                current = joinHost(current, match);
                continue;
            }
            if (listingError != 0) {
                setLastErrorFromErrno(listingError);
                return false;
            }
        }
        missing = true;
        // A path through a file, or a missing directory on the way.
        if (!last || error == ENOTDIR)
            out.parentMissing = error == ENOENT || error == ENOTDIR;
        current = std::move(candidate);
    }
    out.path = current;
    if (parts.empty())
        out.directory = current;
    out.found = !missing;
    return true;
}

std::string toHostPath(std::u16string_view windowsPath)
{
    HostPath resolved;
    return resolvePath(windowsPath, resolved) ? resolved.path : std::string();
}

std::u16string fromHostPath(std::string_view hostPath)
{
    std::string path(hostPath);
    if (path.empty() || path.front() != '/')
        path = joinHost(currentHostDirectory(), path);
    std::string collapsed;
    for (char c : path)
        if (!(c == '/' && !collapsed.empty() && collapsed.back() == '/'))
            collapsed.push_back(c);
    if (collapsed.size() > 1 && collapsed.back() == '/')
        collapsed.pop_back();

    auto below = [&](const std::string& root, std::u16string& rest) {
        if (collapsed == root) {
            rest.clear();
            return true;
        }
        if (collapsed.size() > root.size() && collapsed.compare(0, root.size(), root) == 0 &&
            collapsed[root.size()] == '/') {
            rest = fromUtf8(std::string_view(collapsed).substr(root.size() + 1));
            return true;
        }
        return false;
    };
    auto windows = [](char16_t drive, std::u16string rest) {
        for (auto& c : rest)
            if (c == u'/')
                c = u'\\';
        return std::u16string{drive, u':', u'\\'} + rest;
    };

    const std::string driveC = prefixDirectory() + "/drive_c";
    std::u16string rest;
    if (below(driveC, rest))
        return windows(u'C', rest);
    if (std::unique_ptr<char, void (*)(void*)> real(::realpath(driveC.c_str(), nullptr), std::free); real) {
        if (below(real.get(), rest))
            return windows(u'C', rest);
    }
    return windows(u'Z', fromUtf8(std::string_view(collapsed).substr(1)));
}

std::u16string getModuleFileName()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            setLastErrorFromErrno(errno);
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size())
            return fromHostPath(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
        buffer.resize(buffer.size() * 2);
    }
}

namespace {

std::u16string userFolder() { return u"C:\\users\\" + userName(); }
const char16_t roamingWindows[] = u"\\AppData\\Roaming\\Microsoft\\Windows";
const char16_t commonStartMenu[] = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu";

bool specialFolderText(int csidl, std::u16string& path)
{
    switch (csidl) {
    case CsidlDesktop:
    case CsidlDesktopDirectory: path = userFolder() + u"\\Desktop"; return true;
    case CsidlPersonal: path = userFolder() + u"\\Documents"; return true;
    case CsidlAppData: path = userFolder() + u"\\AppData\\Roaming"; return true;
    case CsidlLocalAppData: path = userFolder() + u"\\AppData\\Local"; return true;
    case CsidlStartMenu: path = userFolder() + roamingWindows + u"\\Start Menu"; return true;
    case CsidlPrograms: path = userFolder() + roamingWindows + u"\\Start Menu\\Programs"; return true;
    case CsidlStartup: path = userFolder() + roamingWindows + u"\\Start Menu\\Programs\\Startup"; return true;
    case CsidlSendTo: path = userFolder() + roamingWindows + u"\\SendTo"; return true;
    case CsidlCommonStartMenu: path = commonStartMenu; return true;
    case CsidlCommonPrograms: path = std::u16string(commonStartMenu) + u"\\Programs"; return true;
    case CsidlCommonStartup: path = std::u16string(commonStartMenu) + u"\\Programs\\Startup"; return true;
    case CsidlCommonDesktopDirectory: path = u"C:\\users\\Public\\Desktop"; return true;
    case CsidlCommonDocuments: path = u"C:\\users\\Public\\Documents"; return true;
    case CsidlCommonAppData: path = u"C:\\ProgramData"; return true;
    case CsidlWindows: path = u"C:\\windows"; return true;
    case CsidlSystem: path = u"C:\\windows\\system32"; return true;
    case CsidlProgramFiles: path = u"C:\\Program Files"; return true;
    default: return false;
    }
}

// Creates every missing level of an absolute Windows path; the last one with `mode`.
bool createDirectoryChain(const std::u16string& path, unsigned mode)
{
    std::u16string partial = path.substr(0, 2);
    const auto parts = splitComponents(std::u16string_view(path).substr(2));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        partial += u'\\';
        partial += parts[i];
        const std::uint32_t attributes = getFileAttributes(partial);
        if (attributes != InvalidFileAttributes && (attributes & FileAttributeDirectory))
            continue;
        if (!createDirectory(partial, i + 1 == parts.size() ? mode : 0777) && getLastError() != ErrorAlreadyExists)
            return false;
    }
    return true;
}

} // namespace

bool getTempPath(std::u16string& path)
{
    const std::u16string folder = userFolder() + u"\\AppData\\Local\\Temp";
    if (!createDirectoryChain(folder, 0700))
        return false;
    path = folder + u"\\";
    return true;
}

bool getSpecialFolderPath(int csidl, std::u16string& path, bool create)
{
    std::u16string text;
    if (!specialFolderText(csidl, text)) {
        setLastError(ErrorInvalidParameter);
        return false;
    }
    if (create && !createDirectoryChain(text, 0777))
        return false;
    path = std::move(text);
    return true;
}

bool getVolumeInformation(std::u16string_view rootPath, std::u16string& fileSystemName)
{
    std::u16string full;
    if (!getFullPathName(rootPath, full))
        return false;
    if (driveDirectory(full[0]).empty())
        return false;
    fileSystemName = u"NTFS";
    return true;
}

} // namespace host
