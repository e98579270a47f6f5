#include "host/Paths.h"

#include "host/Error.h"
#include "host/Files.h"
#include "host/FolderNames_p.h"
#include "host/Object_p.h"
#include "host/Security.h"
#include "host/Text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <linux/openat2.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
std::string driveDirectory(char16_t drive, const std::string& prefix = prefixDirectory())
{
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

// The host folder of the shared folder, as the administrator's paths name it.
std::string sharedFolderHostPath(const std::string& prefix)
{
    return prefix + "/drive_c/" + toUtf8(std::u16string_view(sharedFolder).substr(3));
}

// Where the shared folder lies with every link resolved, as a walk that follows none
// meets it; while it does not exist, where its drive's folder, resolved, would hold it.
// Each thread keeps it for the prefix it asked about last: the folders down to it are
// the administrator's, which no other user can rename or replace.
const std::string& sharedFolderLocation(const std::string& prefix)
{
    static_assert(sharedFolder[0] == u'C' && sharedFolder[1] == u':' && sharedFolder[2] == u'\\');
    struct Kept {
        std::string prefix;
        std::string location;
    };
    thread_local Kept kept;
    if (kept.prefix != prefix) {
        const auto real = [](const std::string& path) {
            const std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), std::free);
            return resolved ? std::string(resolved.get()) : std::string();
        };
        std::string location = real(sharedFolderHostPath(prefix));
        if (location.empty())
            location =
                joinHost(real(driveDirectory(u'C', prefix)), toUtf8(std::u16string_view(sharedFolder).substr(3)));
        kept = Kept{prefix, std::move(location)};
    }
    return kept.location;
}

// Whether a host path without links lies at or below `folder`.
bool isAtOrBelow(const std::string& path, const std::string& folder)
{
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/' || folder.back() == '/';
}

// Opens a host path with the kernel's own walk, which fails (ELOOP) at the first
// symbolic link on the way or, without O_NOFOLLOW, at the object. -1 with errno set;
// ENOSYS where the kernel has no such walk (the walk level by level then decides).
int openWithoutLinks(const std::string& path, int flags)
{
    static std::atomic<bool> unavailable = false;
    if (unavailable.load(std::memory_order_relaxed)) {
        errno = ENOSYS;
        return -1;
    }
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long descriptor = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (descriptor < 0 && errno == ENOSYS)
        unavailable.store(true, std::memory_order_relaxed);
    return static_cast<int>(descriptor);
}

enum class Outcome { Resolved, Failed, Walk };

// Most paths of the administrator's have no link on the way and exist as spelled, or
// all but their last component do: then one look at the whole path, or at its folder,
// tells what the walk level by level would (a level missing or found in another letter
// case, a link on the way, or a way below the shared folder are left to the walk).
Outcome resolveAtOnce(const std::string& drive, const std::vector<std::u16string>& parts, const std::string& prefix,
                      HostPath& out)
{
    std::string folder = drive;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        folder = joinHost(folder, toUtf8(parts[i]));
    // A way without links passes the shared folder exactly when its text begins with
    // the folder's location; the walk decides such a way, and every way with a link.
    if (isAtOrBelow(folder, sharedFolderLocation(prefix)))
        return Outcome::Walk;
    std::string name = toUtf8(parts.back());
    std::string whole = joinHost(folder, name);
    int descriptor = openWithoutLinks(whole, O_PATH | O_NOFOLLOW);
    const bool found = descriptor >= 0;
    if (!found) {
        if (errno != ENOENT)
            return Outcome::Walk;
        descriptor = openWithoutLinks(folder, O_PATH | O_DIRECTORY);
        if (descriptor < 0)
            return Outcome::Walk;
    }
    ::close(descriptor);
    out.directory = folder;
    out.literalName = name;
    out.found = true;
    if (found) {
        out.path = std::move(whole);
        return Outcome::Resolved;
    }
    int listingError = 0;
    if (std::string match = detail::findIgnoringCase(folder, parts.back(), listingError); !match.empty()) {
        out.path = joinHost(folder, match);
        return Outcome::Resolved;
    }
    if (listingError != 0) {
        setLastErrorFromErrno(listingError);
        return Outcome::Failed;
    }
    out.path = std::move(whole);
    out.found = false;
    return Outcome::Resolved;
}

// Whether a link may be followed where outside input named the path: the link and the
// folder that holds it belong to the user the process runs as, or to root, and no one
// else may write that folder. With an access list, the group bits of the mode are its
// mask, which bounds what every entry but the owner's grants.
bool isTrustedLink(const struct stat& link, const struct stat& folder)
{
    const uid_t self = ::geteuid();
    const auto trusted = [self](uid_t owner) { return owner == self || owner == 0; };
    return trusted(link.st_uid) && trusted(folder.st_uid) && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The kernel's own bound on the links one walk may follow.
constexpr int maximumLinks = 40;

// A folder by its device and inode.
struct FolderId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderId&) const = default;
};

// The folders above the C: drive's folder, every link resolved: the mapping's.
std::vector<FolderId> foldersAboveDriveC(const std::string& prefix)
{
    std::vector<FolderId> above;
    const std::unique_ptr<char, void (*)(void*)> resolved(::realpath(driveDirectory(u'C', prefix).c_str(), nullptr),
                                                          std::free);
    for (std::string folder = resolved ? resolved.get() : ""; folder.size() > 1;) {
        folder.erase(std::max<std::size_t>(folder.find_last_of('/'), 1));
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0)
            above.push_back({st.st_dev, st.st_ino});
    }
    return above;
}

// Resolves a path from the drive's folder level by level, each level opened from the
// descriptor of the one above without following a link: a link on the way is followed
// (its target's components put in its place) only as the policy allows, and from the
// shared folder on the policy is None. The object's folder stays open in `out`.
class LevelWalk {
public:
    // With `aboveDriveC` (see foldersAboveDriveC) the way is judged for the members of
    // the Users group.
    LevelWalk(LinkPolicy policy, const std::string& sharedHostPath, HostPath& out,
              std::optional<std::vector<FolderId>> aboveDriveC = std::nullopt)
        : policy_(policy), out_(out), aboveDriveC_(std::move(aboveDriveC))
    {
        haveShared_ = ::stat(sharedHostPath.c_str(), &shared_) == 0 && S_ISDIR(shared_.st_mode);
    }

    bool run(const std::string& drive, const std::vector<std::u16string>& parts)
    {
        if (!enter(::open(drive.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)))
            return false;
        spelled_ = drive;
        for (const std::u16string& part : parts)
            pending_.push_back({toUtf8(part), part, true});
        while (!pending_.empty()) {
            Component next = std::move(pending_.front());
            pending_.pop_front();
            const Step step = resolve(next);
            if (step != Step::Next)
                return step == Step::Done;
        }
        // A link's target that ends at a folder ("." or ".."): the object is that folder.
        return object(".", here_, nullptr) == Step::Done;
    }

private:
    // One component still to go: the caller's own, looked up ignoring case when it is
    // missing as spelled, or one of a link's target, taken as it is.
    struct Component {
        std::string host;
        std::u16string spelled;
        bool callers = false;
    };
    enum class Step { Next, Done, Failed };

    Step resolve(const Component& next)
    {
        const bool last = pending_.empty();
        if (!next.callers && next.host == "..") {
            // The folder above the one reached, as the kernel would go up.
            return enter(::openat(folder_->descriptor(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC), nullptr, true)
                       ? Step::Next
                       : Step::Failed;
        }
        std::string name = next.host;
        struct stat st {};
        if (::fstatat(folder_->descriptor(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            if (error == ENAMETOOLONG) {
                setLastError(ErrorFilenameExcedRange);
                return Step::Failed;
            }
            if (error != ENOENT) {
                setLastErrorFromErrno(error);
                return Step::Failed;
            }
            int listingError = 0;
            std::string match = next.callers
                                    ? detail::findIgnoringCaseAt(folder_->descriptor(), next.spelled, listingError)
                                    : std::string();
            if (listingError != 0) {
                setLastErrorFromErrno(listingError);
                return Step::Failed;
            }
            if (match.empty() || ::fstatat(folder_->descriptor(), match.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return missing(next, last);
            name = std::move(match);
        }
        if (S_ISLNK(st.st_mode)) {
            if (!follows(st, last))
                return last ? object(name, st, &next) : refuse(name);
            return followLink(name, next) ? Step::Next : Step::Failed;
        }
        if (last)
            return object(name, st, &next);
        if (!S_ISDIR(st.st_mode)) {
            // A path through a file.
            if (next.callers)
                spelled_ = joinHost(spelled_, name);
            return missingBeyond();
        }
        const int descriptor =
            ::openat(folder_->descriptor(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0 && (errno == ELOOP || errno == ENOTDIR) && ++changes_ <= maximumLinks) {
            // Swapped since it was looked at: looked at again.
            pending_.push_front(next);
            return Step::Next;
        }
        if (descriptor < 0 && (errno == ENOENT || errno == ENOTDIR))
            return missing(next, false);
        if (!enter(descriptor, &st, !next.callers))
            return Step::Failed;
        if (next.callers)
            spelled_ = joinHost(spelled_, name);
        return Step::Next;
    }

    // Takes `descriptor` as the folder reached; `known` is its status when known,
    // `byLink` whether a link's target (not the caller's path) named it.
    bool enter(int descriptor, const struct stat* known = nullptr, bool byLink = false)
    {
        if (descriptor < 0) {
            const int error = errno;
            setLastError(error == ENOENT || error == ENOTDIR ? ErrorPathNotFound : errorFromErrno(error));
            return false;
        }
        folder_ = std::make_shared<const OpenFolder>(descriptor);
        if (known) {
            here_ = *known;
        } else if (::fstat(descriptor, &here_) != 0) {
            setLastErrorFromErrno(errno);
            return false;
        }
        // From the shared folder on, whatever the spelling, nothing is followed.
        if (haveShared_ && here_.st_dev == shared_.st_dev && here_.st_ino == shared_.st_ino) {
            policy_ = LinkPolicy::None;
            out_.belowShared = true;
        }
        if (aboveDriveC_ && !out_.closedToUsers && !(byLink && isAboveDriveC()) && !usersMay(descriptor, 1))
            out_.closedToUsers = folder_;
        return true;
    }

    bool isAboveDriveC() const
    {
        const FolderId here{here_.st_dev, here_.st_ino};
        return std::find(aboveDriveC_->begin(), aboveDriveC_->end(), here) != aboveDriveC_->end();
    }

    bool follows(const struct stat& link, bool last) const
    {
        switch (policy_) {
        case LinkPolicy::Follow:
            return !last;
        case LinkPolicy::TrustedOnly:
            return isTrustedLink(link, here_);
        case LinkPolicy::None:
            break;
        }
        return false;
    }

    bool followLink(const std::string& name, const Component& link)
    {
        if (++changes_ > maximumLinks) {
            setLastErrorFromErrno(ELOOP);
            return false;
        }
        std::vector<char> target(256);
        for (;;) {
            const ssize_t length = ::readlinkat(folder_->descriptor(), name.c_str(), target.data(), target.size());
            if (length < 0) {
                setLastErrorFromErrno(errno);
                return false;
            }
            if (static_cast<std::size_t>(length) < target.size()) {
                target.resize(static_cast<std::size_t>(length));
                break;
            }
            target.resize(target.size() * 2);
        }
        if (link.callers) {
            // The caller's spelling goes on with the link's name; the target takes its
            // place only on the host.
            spelled_ = joinHost(spelled_, name);
            if (pending_.empty()) {
                objectSpelling_ = spelled_;
                objectLiteral_ = toUtf8(link.spelled);
            }
        }
        std::vector<Component> components;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= target.size(); ++i) {
            if (i == target.size() || target[i] == '/') {
                if (i > start && !(i - start == 1 && target[start] == '.'))
                    components.push_back({std::string(target.data() + start, i - start), {}, false});
                start = i + 1;
            }
        }
        pending_.insert(pending_.begin(), components.begin(), components.end());
        if (!target.empty() && target.front() == '/')
            return enter(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC), nullptr, true);
        return true;
    }

    Step refuse(const std::string& name)
    {
        HostPath link;
        link.policy = policy_;
        link.belowShared = out_.belowShared;
        link.folder = folder_;
        link.name = name;
        refuseLink(link);
        return Step::Failed;
    }

    // The object, found in the folder reached as `name`; `next` is the component that
    // named it, when one did.
    Step object(const std::string& name, const struct stat& st, const Component* next)
    {
        const bool callers = next && next->callers;
        out_.policy = policy_;
        out_.folder = folder_;
        out_.name = name;
        out_.found = true;
        out_.link = S_ISLNK(st.st_mode);
        if (callers)
            out_.literalName = next->host;
        spell(callers ? name : std::string(), callers);
        return Step::Done;
    }

    // The caller's spelling of the object: the components as found, the last one as
    // given (`name`) when it is the caller's, else as the caller's last link named it.
    void spell(const std::string& name, bool callers)
    {
        if (callers || objectSpelling_.empty()) {
            out_.directory = spelled_;
            out_.path = joinHost(spelled_, name);
            return;
        }
        out_.path = objectSpelling_;
        out_.literalName = objectLiteral_;
        const auto slash = objectSpelling_.find_last_of('/');
        out_.directory = slash == 0 ? "/" : objectSpelling_.substr(0, slash);
    }

    // `next` does not exist: it and every component after it are named as spelled.
    Step missing(const Component& next, bool last)
    {
        out_.policy = policy_;
        if (last) {
            out_.folder = folder_;
            out_.name = next.host;
            if (next.callers)
                out_.literalName = next.host;
            spell(next.callers ? next.host : std::string(), next.callers);
            out_.found = false;
            return Step::Done;
        }
        if (next.callers)
            spelled_ = joinHost(spelled_, next.host);
        return missingBeyond();
    }

    // A level on the way is missing or no folder: the rest of the caller's components
    // are named as spelled.
    Step missingBeyond()
    {
        out_.policy = policy_;
        out_.parentMissing = true;
        out_.found = false;
        std::string last;
        for (const Component& component : pending_) {
            if (!component.callers)
                continue;
            if (!last.empty())
                spelled_ = joinHost(spelled_, last);
            last = component.host;
        }
        if (last.empty() && !objectSpelling_.empty()) {
            spell({}, false);
            out_.name = out_.literalName;
            return Step::Done;
        }
        out_.directory = spelled_;
        out_.literalName = out_.name = last;
        out_.path = joinHost(spelled_, last);
        return Step::Done;
    }

    LinkPolicy policy_;
    HostPath& out_;
    std::optional<std::vector<FolderId>> aboveDriveC_;
    struct stat shared_ {};
    bool haveShared_ = false;
    std::shared_ptr<const OpenFolder> folder_;
    struct stat here_ {};
    std::string spelled_;
    std::deque<Component> pending_;
    int changes_ = 0;
    // The caller's spelling of the object when its last component was a link.
    std::string objectSpelling_;
    std::string objectLiteral_;
};

} // namespace

OpenFolder::~OpenFolder()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

int HostPath::at() const
{
    if (folder)
        return folder->descriptor();
    return followsLinks() ? AT_FDCWD : -1;
}

bool refuseLinkIn(const OpenFolder& folder, const std::string& name)
{
    HostPath link;
    link.policy = LinkPolicy::None;
    link.path = joinHost(detail::heldLocation(folder.descriptor()), name);
    return refuseLink(link);
}

bool refuseLink(const HostPath& resolved)
{
    // Named where it lies: the targets of the links on the way in their place.
    const std::string location =
        resolved.folder ? joinHost(detail::heldLocation(resolved.folder->descriptor()), resolved.name) : resolved.path;
    const std::u16string link = u"'" + fromHostPath(location);
    if (resolved.belowShared)
        setLastError(ErrorCantResolveFilename,
                     link + u"' is a symbolic link in a folder that every user may write to; it is not followed.");
    else if (resolved.policy == LinkPolicy::TrustedOnly)
        setLastError(ErrorCantResolveFilename, link + u"' is a symbolic link that another user may have made (it "
                                                      u"or its folder is not the administrator's alone); it is "
                                                      u"not followed.");
    else
        setLastError(ErrorCantResolveFilename, link + u"' is a symbolic link; it is not followed.");
    return false;
}

bool isWindowsComponent(std::string_view hostName)
{
    if (hostName == "." || hostName == "..")
        return false;
    constexpr std::string_view notInWindowsNames = "\\/*?\"<>|:";
    return std::none_of(hostName.begin(), hostName.end(), [&](char c) {
        return static_cast<unsigned char>(c) < 0x20 || notInWindowsNames.find(c) != std::string_view::npos;
    });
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

namespace {

// Resolves the path level by level, or (`atOnce`) first with one look at the whole of it
// where that tells what the walk would; with `judgeForUsers` see resolveLevelByLevel.
bool resolve(std::u16string_view windowsPath, HostPath& out, LinkPolicy policy, bool atOnce, bool judgeForUsers = false)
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
    const std::string prefix = prefixDirectory();
    const std::string drive = driveDirectory(full[0], prefix);
    if (drive.empty())
        return false;
    if (parts.empty()) {
        out.path = out.directory = drive;
        out.policy = policy;
        out.found = true;
        return true;
    }
    if (atOnce) {
        switch (resolveAtOnce(drive, parts, prefix, out)) {
        case Outcome::Resolved:
            return true;
        case Outcome::Failed:
            return false;
        case Outcome::Walk:
            out = HostPath{};
            break;
        }
    }
    std::optional<std::vector<FolderId>> aboveDriveC;
    if (judgeForUsers)
        aboveDriveC = foldersAboveDriveC(prefix);
    return LevelWalk(policy, sharedFolderHostPath(prefix), out, std::move(aboveDriveC)).run(drive, parts);
}

} // namespace

bool resolvePath(std::u16string_view windowsPath, HostPath& out, LinkPolicy policy)
{
    return resolve(windowsPath, out, policy, policy == LinkPolicy::Follow);
}

bool resolveLevelByLevel(std::u16string_view windowsPath, HostPath& out, LinkPolicy policy, bool judgeForUsers)
{
    return resolve(windowsPath, out, policy, false, judgeForUsers);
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

namespace detail {

std::string heldLocation(int descriptor)
{
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink(descriptorPath(descriptor).c_str(), buffer.data(), buffer.size());
    return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : descriptorPath(descriptor);
}

} // namespace detail

} // namespace host
