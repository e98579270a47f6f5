#include "host/Paths.h"

#include "host/Error.h"
#include "host/Files.h"
#include "host/FolderNames_p.h"
#include "host/Object_p.h"
#include "host/Text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <linux/openat2.h>
#include <memory>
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

// Whether a component of a Windows path, separated from the others, is a Windows name.
bool isValidComponent(std::u16string_view name) { return std::all_of(name.begin(), name.end(), isNameCharacter); }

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

// Where the shared folder lies with every link resolved; while it does not exist, where
// its drive's folder, resolved, would hold it. Each thread keeps it for the prefix it
// asked about last: the folders down to it are the administrator's, which no other
// user can rename or replace.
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

// The shared folder, however a path spells the way there: on a way without links by its
// location, and to a walk as the folder it enters.
class SharedFolder {
public:
    explicit SharedFolder(const std::string& prefix) : prefix_(prefix) {}

    // Whether a host path whose way holds no link lies at or below it.
    bool holds(const std::string& linklessPath) const
    {
        const std::string& location = sharedFolderLocation(prefix_);
        if (location.empty() || linklessPath.compare(0, location.size(), location) != 0)
            return false;
        return linklessPath.size() == location.size() || linklessPath[location.size()] == '/' || location.back() == '/';
    }

    // Whether `folder` is the status of the shared folder itself.
    bool is(const struct stat& folder)
    {
        if (!looked_) {
            exists_ = ::stat(sharedFolderHostPath(prefix_).c_str(), &identity_) == 0 && S_ISDIR(identity_.st_mode);
            looked_ = true;
        }
        return exists_ && folder.st_dev == identity_.st_dev && folder.st_ino == identity_.st_ino;
    }

private:
    const std::string& prefix_;
    bool looked_ = false;
    bool exists_ = false;
    struct stat identity_ {};
};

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

// What a traversal of a path reached, and the host names of the caller's components it
// passed (as found, or as given where the object is missing): as many as it consumed.
struct Traversed : Reached {
    std::vector<std::string> passed;
};

enum class Look { Told, Failed, LeftToWalk };

// Most paths of the administrator's have no link on the way and exist as spelled, or
// all but their last component do: then one look at the whole path, or at its folder,
// tells what the walk level by level would. A level missing or in another letter case,
// a link on the way, and a way below the shared folder are left to the walk.
Look lookAtOnce(const std::string& drive, const std::vector<std::u16string>& parts, const SharedFolder& shared,
                Traversed& reached)
{
    std::string folder = drive;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        folder = joinHost(folder, reached.passed.emplace_back(toUtf8(parts[i])));
    if (shared.holds(folder))
        return Look::LeftToWalk;
    std::string name = toUtf8(parts.back());
    int descriptor = openWithoutLinks(joinHost(folder, name), O_PATH | O_NOFOLLOW);
    reached.found = descriptor >= 0;
    if (!reached.found) {
        if (errno != ENOENT)
            return Look::LeftToWalk;
        descriptor = openWithoutLinks(folder, O_PATH | O_DIRECTORY);
        if (descriptor < 0)
            return Look::LeftToWalk;
    }
    ::close(descriptor);
    if (!reached.found) {
        int listingError = 0;
        if (std::string match = detail::findIgnoringCase(folder, parts.back(), listingError); !match.empty()) {
            reached.found = true;
            name = std::move(match);
        } else if (listingError != 0) {
            setLastErrorFromErrno(listingError);
            return Look::Failed;
        }
    }
    reached.name = name;
    reached.passed.push_back(std::move(name));
    return Look::Told;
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

// Whether a walk under `policy` follows the link `link` in `folder`; `last` when the link
// is the object.
bool followsLink(LinkPolicy policy, const struct stat& link, const struct stat& folder, bool last)
{
    switch (policy) {
    case LinkPolicy::Follow:
        return !last;
    case LinkPolicy::TrustedOnly:
        return isTrustedLink(link, folder);
    case LinkPolicy::None:
        break;
    }
    return false;
}

// The kernel's own bound on the links one walk may follow.
constexpr int maximumLinks = 40;

// A folder by its device and inode.
struct FolderId {
    dev_t device = 0;
    ino_t inode = 0;
    explicit FolderId(const struct stat& st) : device(st.st_dev), inode(st.st_ino) {}
    bool operator==(const FolderId&) const = default;
};

// The folders on the way from the host's root to the shared folder, every link resolved:
// the shared folder last, where it exists.
struct WayToSharedFolder {
    std::vector<FolderId> folders;
    bool reachesShared = false;

    bool passes(const FolderId& folder) const
    {
        return std::find(folders.begin(), folders.end(), folder) != folders.end();
    }
    bool isShared(const FolderId& folder) const { return reachesShared && folders.back() == folder; }
};

WayToSharedFolder wayToSharedFolder(const std::string& prefix)
{
    WayToSharedFolder way;
    const std::string& location = sharedFolderLocation(prefix);
    if (location.empty() || location.front() != '/')
        return way;
    const auto add = [&](const std::string& folder) {
        struct stat st {};
        const bool exists = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (exists)
            way.folders.emplace_back(st);
        return exists;
    };
    add("/");
    for (std::size_t end = location.find('/', 1); end != std::string::npos; end = location.find('/', end + 1))
        add(location.substr(0, end));
    way.reachesShared = location.size() > 1 && add(location);
    return way;
}

// Calls `visit` with the descriptor and identity of each folder from `folder` up to the
// host's root, as the kernel goes up from it, until `visit` answers false. False when a
// level cannot be opened.
template <class Visit>
bool climb(const OpenFolder& folder, Visit visit)
{
    struct stat st {};
    if (::fstat(folder.descriptor(), &st) != 0)
        return false;
    std::unique_ptr<OpenFolder> above; // the level reached above `folder`
    for (int here = folder.descriptor();;) {
        if (!visit(here, FolderId(st)))
            return true;
        auto up = std::make_unique<OpenFolder>(::openat(here, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat upper {};
        if (up->descriptor() < 0 || ::fstat(up->descriptor(), &upper) != 0)
            return false;
        if (FolderId(upper) == FolderId(st))
            return true; // the root
        above = std::move(up);
        here = above->descriptor();
        st = upper;
    }
}

// The folders on the way from the host's root to the folder a Windows path names, as far
// as that way exists now: the deepest existing folder of the path and every folder above
// it, found as the kernel goes up from it. Empty when not even the drive's folder can be
// reached.
std::vector<FolderId> wayTo(std::u16string_view destination)
{
    std::vector<FolderId> way;
    for (std::u16string path(destination);;) {
        HostPath resolved;
        if (resolveLevelByLevel(path, resolved) && resolved.folder && !resolved.parentMissing) {
            struct stat st {};
            if (resolved.found && !resolved.link &&
                ::fstatat(resolved.folder->descriptor(), resolved.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(st.st_mode))
                way.emplace_back(st);
            climb(*resolved.folder, [&](int, const FolderId& id) {
                way.push_back(id);
                return true;
            });
            return way;
        }
        const std::size_t cut = path.find_last_of(u"\\/");
        if (cut == std::u16string::npos || cut < 3)
            return way;
        path.resize(cut);
    }
}

// The target of the link `name` in `folder`; false with the last error set.
bool readLinkAt(int folder, const std::string& name, std::string& target)
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            setLastErrorFromErrno(errno);
            return false;
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The components of a link's target, without the empty ones and ".".
std::vector<std::string> targetComponents(const std::string& target)
{
    std::vector<std::string> components;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= target.size(); ++i) {
        if (i == target.size() || target[i] == '/') {
            if (i > start && !(i - start == 1 && target[start] == '.'))
                components.push_back(target.substr(start, i - start));
            start = i + 1;
        }
    }
    return components;
}

// Resolves a path from the drive's folder level by level, each level opened from the
// descriptor of the one above without following a link: a link on the way is followed
// (its target's components put in its place) only as the policy allows, and from the
// shared folder on the policy is None. The object's folder stays open in what it reached.
class LevelWalk {
public:
    LevelWalk(LinkPolicy policy, SharedFolder& shared) : policy_(policy), shared_(shared) {}

    bool run(const std::string& drive, const std::vector<std::u16string>& parts, Traversed& reached);

private:
    // One component still to go: the caller's own, looked up ignoring case when it is
    // missing as spelled, or one of a link's target, taken as it is.
    struct Component {
        std::string host;
        std::u16string spelled;
        bool callers = false;
    };
    enum class Step { Next, Done, Failed };
    enum class LookUp { Found, Missing, Failed };

    Step take(const Component& next);
    LookUp find(const Component& next, std::string& name, struct stat& st) const;
    bool enter(int descriptor, const struct stat* known = nullptr);
    bool followLink(const std::string& name, const Component& link);
    void pass(const Component& component, const std::string& name);
    Step object(const std::string& name, bool found, bool link);
    Step missing(const Component& next, bool last);

    LinkPolicy policy_;
    SharedFolder& shared_;
    Traversed* reached_ = nullptr;
    std::string lastSpelled_;
    std::shared_ptr<const OpenFolder> folder_;
    struct stat here_ {};
    std::deque<Component> pending_;
    int changes_ = 0;
};

bool LevelWalk::run(const std::string& drive, const std::vector<std::u16string>& parts, Traversed& reached)
{
    reached_ = &reached;
    lastSpelled_ = toUtf8(parts.back());
    if (!enter(::open(drive.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)))
        return false;
    for (const std::u16string& part : parts)
        pending_.push_back({toUtf8(part), part, true});
    while (!pending_.empty()) {
        Component next = std::move(pending_.front());
        pending_.pop_front();
        const Step step = take(next);
        if (step != Step::Next)
            return step == Step::Done;
    }
    // A link's target that ends at a folder ("." or ".."): the object is that folder.
    return object(".", true, false) == Step::Done;
}

LevelWalk::Step LevelWalk::take(const Component& next)
{
    const bool last = pending_.empty();
    if (!next.callers && next.host == "..") {
        // The folder above the one reached, as the kernel would go up.
        return enter(::openat(folder_->descriptor(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC)) ? Step::Next
                                                                                              : Step::Failed;
    }
    std::string name;
    struct stat st {};
    switch (find(next, name, st)) {
    case LookUp::Found:
        break;
    case LookUp::Missing:
        return missing(next, last);
    case LookUp::Failed:
        return Step::Failed;
    }
    if (S_ISLNK(st.st_mode) && followsLink(policy_, st, here_, last))
        return followLink(name, next) ? Step::Next : Step::Failed;
    if (S_ISLNK(st.st_mode) && !last) {
        refuseLink(*folder_, name, policy_, reached_->belowShared);
        return Step::Failed;
    }
    if (last) {
        pass(next, name);
        return object(name, true, S_ISLNK(st.st_mode));
    }
    if (!S_ISDIR(st.st_mode)) {
        // A path through a file.
        pass(next, name);
        return missing(next, false);
    }
    const int descriptor = ::openat(folder_->descriptor(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0 && (errno == ELOOP || errno == ENOTDIR) && ++changes_ <= maximumLinks) {
        // Swapped since it was looked at: looked at again.
        pending_.push_front(next);
        return Step::Next;
    }
    if (descriptor < 0 && (errno == ENOENT || errno == ENOTDIR))
        return missing(next, false);
    if (!enter(descriptor, &st))
        return Step::Failed;
    pass(next, name);
    return Step::Next;
}

// Looks `next` up in the folder reached: as spelled, else (the caller's own component)
// ignoring case. Failed with the last error set.
LevelWalk::LookUp LevelWalk::find(const Component& next, std::string& name, struct stat& st) const
{
    name = next.host;
    int error = 0;
    if (next.callers)
        error = detail::lookUpAt(folder_->descriptor(), next.spelled, name, st);
    else if (::fstatat(folder_->descriptor(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        error = errno;
    if (error == 0)
        return LookUp::Found;
    if (error == ENOENT)
        return LookUp::Missing;
    setLastErrorFromErrno(error);
    return LookUp::Failed;
}

// Takes `descriptor` as the folder reached; `known` is its status when known.
bool LevelWalk::enter(int descriptor, const struct stat* known)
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
    if (shared_.is(here_)) {
        policy_ = LinkPolicy::None;
        reached_->belowShared = true;
    }
    return true;
}

// Puts the components of the target of the link `name` in its place; the caller's
// spelling goes on with the link's name.
bool LevelWalk::followLink(const std::string& name, const Component& link)
{
    if (++changes_ > maximumLinks) {
        setLastErrorFromErrno(ELOOP);
        return false;
    }
    std::string target;
    if (!readLinkAt(folder_->descriptor(), name, target))
        return false;
    pass(link, name);
    const std::vector<std::string> components = targetComponents(target);
    for (auto component = components.rbegin(); component != components.rend(); ++component)
        pending_.push_front({*component, {}, false});
    if (!target.empty() && target.front() == '/')
        return enter(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    return true;
}

// Records the host name of a component of the caller's that the walk passed.
void LevelWalk::pass(const Component& component, const std::string& name)
{
    if (component.callers)
        reached_->passed.push_back(name);
}

// The object: `name` in the folder reached.
LevelWalk::Step LevelWalk::object(const std::string& name, bool found, bool link)
{
    reached_->policy = policy_;
    reached_->folder = folder_;
    reached_->name = name;
    reached_->found = found;
    reached_->link = link;
    return Step::Done;
}

// `next` does not exist, or (not `last`) is no folder: the object is missing, or a
// level on the way is; then nothing is held and the object bears the caller's name.
LevelWalk::Step LevelWalk::missing(const Component& next, bool last)
{
    if (last) {
        pass(next, next.host);
        return object(next.host, false, false);
    }
    reached_->policy = policy_;
    reached_->parentMissing = true;
    reached_->found = false;
    reached_->name = lastSpelled_;
    return Step::Done;
}

// The caller's spelling of what a traversal from `drive` reached: the components it
// passed as the host names them, the others as given.
HostPath spell(const std::string& drive, const std::vector<std::u16string>& parts, Traversed reached)
{
    HostPath out;
    static_cast<Reached&>(out) = std::move(static_cast<Reached&>(reached));
    const auto hostName = [&](std::size_t i) {
        return i < reached.passed.size() ? reached.passed[i] : toUtf8(parts[i]);
    };
    out.directory = drive;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        out.directory = joinHost(out.directory, hostName(i));
    if (parts.empty()) {
        out.path = drive;
        return out;
    }
    out.path = joinHost(out.directory, hostName(parts.size() - 1));
    out.literalName = toUtf8(parts.back());
    return out;
}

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

HostPath HostPath::sibling(const std::string& hostName) const
{
    HostPath beside = *this;
    beside.path = joinHost(directory, hostName);
    beside.literalName = beside.name = hostName;
    beside.found = beside.link = false;
    return beside;
}

bool refuseLink(const OpenFolder& folder, const std::string& name, LinkPolicy policy, bool belowShared)
{
    const std::u16string link = detail::quotedEntry(folder, name);
    if (belowShared)
        setLastError(ErrorCantResolveFilename,
                     link + u" is a symbolic link in a folder that every user may write to; it is not followed.");
    else if (policy == LinkPolicy::TrustedOnly)
        setLastError(ErrorCantResolveFilename, link + u" is a symbolic link that another user may have made (it "
                                                      u"or its folder is not the administrator's alone); it is "
                                                      u"not followed.");
    else
        setLastError(ErrorCantResolveFilename, link + u" is a symbolic link; it is not followed.");
    return false;
}

bool refuseLink(const OpenFolder& folder, const std::string& name)
{
    return refuseLink(folder, name, LinkPolicy::None, isAtOrBelowSharedFolder(folder));
}

bool isAtOrBelowSharedFolder(const OpenFolder& folder)
{
    const WayToSharedFolder way = wayToSharedFolder(prefixDirectory());
    bool below = false;
    climb(folder, [&](int, const FolderId& here) {
        below = way.isShared(here);
        return !below && !way.passes(here);
    });
    return below;
}

std::string firstClosedFolderOnTheWay(const OpenFolder& folder, const std::function<bool(int descriptor)>& closed,
                                      std::u16string_view destination)
{
    const std::vector<FolderId> way = wayTo(destination);
    const auto passes = [&](const FolderId& id) { return std::find(way.begin(), way.end(), id) != way.end(); };
    std::string first;
    std::string topmost = detail::heldLocation(folder.descriptor());
    const bool climbed = climb(folder, [&](int here, const FolderId& id) {
        if (passes(id))
            return false;
        topmost = detail::heldLocation(here);
        if (closed(here))
            first = topmost;
        return true;
    });
    return climbed ? first : topmost;
}

bool isNameCharacter(char16_t c)
{
    return c >= 0x20 && std::u16string_view(u"*?\"<>|:").find(c) == std::u16string_view::npos;
}

bool isWindowsComponent(std::string_view hostName)
{
    if (hostName == "." || hostName == "..")
        return false;
    return std::all_of(hostName.begin(), hostName.end(), [](char c) {
        return !isSeparator(static_cast<unsigned char>(c)) && isNameCharacter(static_cast<unsigned char>(c));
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

// Traverses `parts` from `drive` level by level, or (`atOnce`) first with one look at the
// whole path where that tells what the walk would. False with the last error set.
bool traverse(const std::string& prefix, const std::string& drive, const std::vector<std::u16string>& parts,
              LinkPolicy policy, bool atOnce, Traversed& reached)
{
    SharedFolder shared(prefix);
    if (atOnce) {
        switch (lookAtOnce(drive, parts, shared, reached)) {
        case Look::Told:
            return true;
        case Look::Failed:
            return false;
        case Look::LeftToWalk:
            reached = Traversed{};
            reached.policy = policy;
            break;
        }
    }
    return LevelWalk(policy, shared).run(drive, parts, reached);
}

bool resolve(std::u16string_view windowsPath, HostPath& out, LinkPolicy policy, bool atOnce)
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
    Traversed reached;
    reached.policy = policy;
    if (parts.empty())
        reached.found = true; // the drive's folder
    else if (!traverse(prefix, drive, parts, policy, atOnce, reached))
        return false;
    out = spell(drive, parts, std::move(reached));
    return true;
}

} // namespace

bool resolvePath(std::u16string_view windowsPath, HostPath& out, LinkPolicy policy)
{
    return resolve(windowsPath, out, policy, policy == LinkPolicy::Follow);
}

bool resolveLevelByLevel(std::u16string_view windowsPath, HostPath& out, LinkPolicy policy)
{
    return resolve(windowsPath, out, policy, false);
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

std::u16string quotedEntry(const OpenFolder& folder, const std::string& name)
{
    std::u16string quoted = u"'";
    quoted += fromHostPath(joinHost(heldLocation(folder.descriptor()), name));
    quoted += u'\'';
    return quoted;
}

bool refusesLink(const HostPath& resolved, bool isLink)
{
    if (resolved.followsLinks() || !isLink)
        return false;
    // Where no link at the object is followed, the path was resolved level by level and
    // the object's folder is held.
    refuseLink(*resolved.folder, resolved.name, resolved.policy, resolved.belowShared);
    return true;
}

} // namespace detail

} // namespace host
