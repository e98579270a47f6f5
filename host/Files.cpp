#include "host/Files.h"

#include "host/Error.h"
#include "host/FolderNames_p.h"
#include "host/Folders.h"
#include "host/Listing_p.h"
#include "host/Object_p.h"
#include "host/Paths.h"
#include "host/Text.h"

#include <acl/libacl.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace host {

namespace {

constexpr std::uint64_t ticksPerSecond = 10000000;
constexpr std::int64_t unixEpochSeconds = 11644473600; // 1601-01-01 to 1970-01-01
constexpr std::uint32_t dosAttributeMask = FileAttributeHidden | FileAttributeSystem | FileAttributeArchive;
constexpr char dosAttributeName[] = "user.DOSATTRIB";

std::uint64_t toFileTime(const statx_timestamp& t)
{
    const std::int64_t seconds = t.tv_sec + unixEpochSeconds;
    return seconds < 0 ? 0 : std::uint64_t(seconds) * ticksPerSecond + t.tv_nsec / 100;
}

timespec toTimespec(std::uint64_t fileTime)
{
    timespec t{};
    t.tv_sec = static_cast<time_t>(std::int64_t(fileTime / ticksPerSecond) - unixEpochSeconds);
    t.tv_nsec = static_cast<long>((fileTime % ticksPerSecond) * 100);
    return t;
}

bool fail(std::uint32_t code)
{
    setLastError(code);
    return false;
}

bool succeed()
{
    setLastError(ErrorSuccess);
    return true;
}

struct Info {
    struct statx st {};
    bool isDirectory() const { return S_ISDIR(st.stx_mode); }
    bool isLink() const { return S_ISLNK(st.stx_mode); }
    bool isRegular() const { return S_ISREG(st.stx_mode); }
    bool isReadOnly() const { return (st.stx_mode & 0222) == 0; }
    bool sameObject(const Info& other) const
    {
        return st.stx_ino == other.st.stx_ino && st.stx_dev_major == other.st.stx_dev_major &&
               st.stx_dev_minor == other.st.stx_dev_minor;
    }
    std::uint64_t creationTime() const
    {
        if (st.stx_mask & STATX_BTIME)
            return toFileTime(st.stx_btime);
        // Without a birth time the older of the change and write times stands in.
        return std::min(toFileTime(st.stx_ctime), toFileTime(st.stx_mtime));
    }
};

bool statAt(int directory, const char* path, bool follow, Info& info)
{
    const int flags = AT_STATX_SYNC_AS_STAT | (follow ? 0 : AT_SYMLINK_NOFOLLOW);
    return ::statx(directory, path, flags, STATX_BASIC_STATS | STATX_BTIME, &info.st) == 0;
}

// The status of what a resolved path names; a link is followed only where `follow` is
// set and the path's policy lets an operation follow a link at the object.
bool statEntry(const HostPath& resolved, bool follow, Info& info)
{
    return statAt(resolved.at(), resolved.entry(), follow && resolved.followsLinks(), info);
}

void setNotFound(const HostPath& resolved) { setLastError(resolved.parentMissing ? ErrorPathNotFound : ErrorFileNotFound); }

void setErrorFor(const HostPath& resolved, int error)
{
    if (error == ENOENT)
        setNotFound(resolved);
    else if (error != ELOOP || !detail::refusesLink(resolved, true)) // ELOOP: a link put in its place since
        setLastErrorFromErrno(error);
}

// Resolves the path and reads what it names (following links where the path's policy
// lets an operation follow them, and refusing a link elsewhere). False with the last
// error set when it does not exist.
bool resolveExisting(std::u16string_view path, HostPath& resolved, Info& info, LinkPolicy policy = LinkPolicy::Follow)
{
    if (!resolvePath(path, resolved, policy))
        return false;
    if (!resolved.found) {
        setNotFound(resolved);
        return false;
    }
    if (statEntry(resolved, true, info))
        return !detail::refusesLink(resolved, info.isLink());
    const int error = errno;
    if (error == ENOENT && statEntry(resolved, false, info))
        return true; // a dangling link is still an object of its own
    setErrorFor(resolved, error);
    return false;
}

// Resolves the path and reads the entry itself (a link is not followed). False with
// the last error set when there is none.
bool resolveEntry(std::u16string_view path, HostPath& resolved, Info& info)
{
    if (!resolvePath(path, resolved))
        return false;
    if (!resolved.found || !statEntry(resolved, false, info)) {
        setNotFound(resolved);
        return false;
    }
    return true;
}

// A path for calls that take only a path and can be told not to follow a link in its
// last component: where the folder is held, the object's name in its descriptor, so
// that no level on the way is looked up again.
std::string lookupPath(const HostPath& resolved)
{
    if (!resolved.folder)
        return resolved.path;
    return detail::descriptorPath(resolved.at()) + "/" + resolved.name;
}

std::uint32_t readDosAttributes(const std::string& path, bool follow)
{
    char buffer[32];
    const ssize_t length = follow ? ::getxattr(path.c_str(), dosAttributeName, buffer, sizeof buffer - 1)
                                  : ::lgetxattr(path.c_str(), dosAttributeName, buffer, sizeof buffer - 1);
    if (length <= 0)
        return 0;
    std::string_view text(buffer, static_cast<std::size_t>(length));
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n'))
        text.remove_suffix(1);
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, base);
    return value & dosAttributeMask;
}

bool writeDosAttributes(const std::string& path, std::uint32_t attributes)
{
    attributes &= dosAttributeMask;
    if (readDosAttributes(path, true) == attributes)
        return true;
    int result = 0;
    if (attributes) {
        char text[16];
        const int length = std::snprintf(text, sizeof text, "0x%x", attributes);
        result = ::setxattr(path.c_str(), dosAttributeName, text, static_cast<std::size_t>(length), 0);
    } else {
        result = ::removexattr(path.c_str(), dosAttributeName);
        if (result != 0 && errno == ENODATA)
            result = 0;
    }
    // A file system without user attributes simply cannot hold them.
    if (result != 0 && errno != ENOTSUP)
        return fail(errorFromErrno(errno));
    return true;
}

std::uint32_t attributesOf(const Info& info, const std::string& path, bool followed)
{
    std::uint32_t attributes = 0;
    if (info.isLink()) {
        attributes |= FileAttributeReparsePoint;
    } else {
        if (info.isDirectory())
            attributes |= FileAttributeDirectory;
        else if (info.isReadOnly())
            attributes |= FileAttributeReadOnly;
        attributes |= readDosAttributes(path, followed);
    }
    return attributes ? attributes : FileAttributeNormal;
}

mode_t processUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            unsigned value = 022;
            const auto begin = line.find_first_not_of(" \t", 6);
            if (begin != std::string::npos)
                std::from_chars(line.data() + begin, line.data() + line.size(), value, 8);
            return static_cast<mode_t>(value);
        }
    }
    return 022;
}

// The write bits that clearing the read-only attribute gives back: the owner's, those
// the umask allows, and the access-list mask's, so that group entries of the list
// (the Users group's, for one) grant their write right again.
mode_t writableMode(const std::string& path, mode_t mode)
{
    mode_t result = mode | S_IWUSR | ((S_IWUSR | S_IWGRP | S_IWOTH) & ~processUmask());
    if (::acl_extended_file(path.c_str()) == 1)
        result |= S_IWGRP;
    return result;
}

// What `info` tells of an object, its DOS attributes read by `path` (following a link
// in its last component or not).
template <typename Data>
void fillAttributeData(const Info& info, const std::string& path, bool follow, Data& data)
{
    data.attributes = attributesOf(info, path, follow);
    data.creationTime = info.creationTime();
    data.lastAccessTime = toFileTime(info.st.stx_atime);
    data.lastWriteTime = toFileTime(info.st.stx_mtime);
    data.size = info.isDirectory() ? 0 : info.st.stx_size;
}

// Copies the bytes of `in` into `out`, then the times, the DOS attributes and the
// read-only state of the source; 0 or the errno of the first failure.
int copyContent(int in, int out, const Info& sourceInfo)
{
    int error = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        for (ssize_t done = 0; done < got && !error;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno != EINTR)
                error = errno;
            else if (put > 0)
                done += put;
        }
        if (error)
            return error;
    }
    if (error)
        return error;
    const timespec times[2] = {{sourceInfo.st.stx_atime.tv_sec, sourceInfo.st.stx_atime.tv_nsec},
                               {sourceInfo.st.stx_mtime.tv_sec, sourceInfo.st.stx_mtime.tv_nsec}};
    if (::futimens(out, times) != 0)
        return errno;
    char attributes[32];
    const ssize_t length = ::fgetxattr(in, dosAttributeName, attributes, sizeof attributes);
    if (length > 0 && ::fsetxattr(out, dosAttributeName, attributes, static_cast<std::size_t>(length), 0) != 0 &&
        errno != ENOTSUP)
        return errno;
    if (sourceInfo.isReadOnly()) {
        Info targetInfo;
        if (::statx(out, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_MODE, &targetInfo.st) != 0)
            return errno;
        if (::fchmod(out, targetInfo.st.stx_mode & 07555) != 0)
            return errno;
    }
    return 0;
}

// A descriptor opened without waiting (O_NONBLOCK), made to wait again, for a caller
// that takes regular files only (`regularOnly`) or writes to a device too. Reading
// takes regular files only: a FIFO, a device or a socket, planted under a file's name
// or reached through a link, may never deliver or never end; and a FIFO that another
// user planted where a file is written would hand them what is written. The
// administrator's own paths may still write to a device (the null device). Closed,
// with the last error set, when it is refused.
FileHandle takeOpened(int fd, bool regularOnly)
{
    Info opened;
    std::uint32_t error = ErrorSuccess;
    int status = -1;
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_TYPE, &opened.st) != 0)
        error = errorFromErrno(errno);
    else if (opened.isDirectory() || (regularOnly && !opened.isRegular()))
        error = ErrorAccessDenied;
    else if ((status = ::fcntl(fd, F_GETFL)) < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        error = errorFromErrno(errno);
    if (error != ErrorSuccess) {
        ::close(fd);
        setLastError(error);
        return InvalidFileHandle;
    }
    setLastError(ErrorSuccess);
    return fd;
}

bool openSource(const HostPath& source, int& in, Info& sourceInfo)
{
    // As createFile reads: without waiting, and only a regular file.
    in = ::openat(source.at(), source.entry(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | detail::noFollowAtObject(source));
    if (in < 0) {
        setErrorFor(source, errno);
        return false;
    }
    if (::statx(in, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, &sourceInfo.st) != 0) {
        const int error = errno;
        ::close(in);
        return fail(errorFromErrno(error));
    }
    if (!sourceInfo.isRegular()) {
        ::close(in);
        return fail(ErrorAccessDenied);
    }
    return true;
}

// Copies into a target that does not exist yet.
bool copyHostFile(const HostPath& source, const HostPath& target, bool failIfExists)
{
    int in = -1;
    Info sourceInfo;
    if (!openSource(source, in, sourceInfo))
        return false;
    const mode_t mode = 0666 | (sourceInfo.st.stx_mode & 0111);
    // Without waiting, as createFile writes: what was missing when the path was resolved
    // may be a FIFO by now.
    const int opened = ::openat(target.at(), target.entry(),
                                O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (failIfExists ? O_EXCL : O_TRUNC) |
                                    detail::noFollowAtObject(target),
                                mode);
    if (opened < 0) {
        const int error = errno;
        ::close(in);
        if (error == EEXIST)
            setLastError(ErrorFileExists);
        else
            setErrorFor(target, error);
        return false;
    }
    const int out = takeOpened(opened, !target.followsLinks());
    if (out == InvalidFileHandle) {
        ::close(in);
        return false; // not ours to remove
    }
    int error = copyContent(in, out, sourceInfo);
    ::close(in);
    if (::close(out) != 0 && !error)
        error = errno;
    if (error) {
        // Windows leaves no half-copied target behind.
        ::unlinkat(target.at(), target.entry(), 0);
        setLastErrorFromErrno(error);
        return false;
    }
    return succeed();
}

// Copies over an existing target: into a replacement beside it, renamed over it
// when complete, so that a failure leaves the old file as it was.
bool copyOverHostFile(const HostPath& source, std::u16string_view target)
{
    int in = -1;
    Info sourceInfo;
    if (!openSource(source, in, sourceInfo))
        return false;
    std::u16string temporary;
    const int out = createReplacementFile(target, temporary);
    if (out == InvalidFileHandle) {
        ::close(in);
        return false;
    }
    int error = copyContent(in, out, sourceInfo);
    ::close(in);
    if (!error && ::fsync(out) != 0)
        error = errno;
    if (::close(out) != 0 && !error)
        error = errno;
    if (!error && replaceFile(target, temporary))
        return true;
    if (error)
        setLastErrorFromErrno(error);
    const SavedError failure = saveLastError();
    (void)discardReplacementFile(temporary);
    return restoreLastError(failure);
}

int toOpenFlags(std::uint32_t access)
{
    const bool read = access & GenericRead;
    const bool write = access & GenericWrite;
    return read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
}

std::int64_t utcOffsetAt(std::int64_t unixSeconds)
{
    const time_t t = static_cast<time_t>(unixSeconds);
    std::tm local{};
    if (!::localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

// Windows wildcard match, letter case ignored; "*.*" matches every name.
bool matchesPattern(std::u16string_view name, std::u16string_view pattern)
{
    if (pattern == u"*.*")
        pattern = u"*";
    std::size_t n = 0, p = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || foldCase(pattern[p]) == foldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// The longest name of one host folder entry, in bytes.
constexpr std::size_t hostNameMaximum = NAME_MAX;

// A hidden name of its own for a replacement of the file `target`:
// ".<target>.<process>-<counter>.tmp", the part taken from the target shortened by whole
// characters so that the whole fits in a host name. The process and the counter tell
// writers apart; creation is exclusive, so a leftover of an earlier process is never
// reused.
std::u16string replacementName(std::u16string_view target)
{
    static std::atomic<unsigned> counter = 0;
    char suffix[48];
    const int length =
        std::snprintf(suffix, sizeof suffix, ".%ld-%u.tmp", static_cast<long>(::getpid()), counter.fetch_add(1));
    const std::size_t suffixLength = static_cast<std::size_t>(length);
    std::u16string name(1, u'.');
    name += leadingCharactersWithin(target, hostNameMaximum - 1 - suffixLength);
    name.append(suffix, suffix + suffixLength);
    return name;
}

// The highest process id the kernel hands out; a name with a higher one is no
// process's.
long highestProcessId()
{
    long highest = 0;
    std::ifstream limit("/proc/sys/kernel/pid_max");
    if (limit >> highest && highest > 0)
        return highest;
    return 4194304; // the kernel's own limit on 64-bit systems
}

timespec timeOrOmit(const std::uint64_t* fileTime)
{
    return fileTime ? toTimespec(*fileTime) : timespec{0, UTIME_OMIT};
}

// The read-only state and the DOS attributes of an object named by a path that is
// not followed elsewhere (a descriptor's name in /proc).
bool setObjectAttributes(const std::string& path, mode_t mode, std::uint32_t attributes)
{
    // Read-only is a property of files; a directory's mode decides who may add
    // entries, which the Windows attribute never did.
    if (!S_ISDIR(mode)) {
        const bool wantReadOnly = attributes & FileAttributeReadOnly;
        const bool readOnly = (mode & 0222) == 0;
        if (wantReadOnly != readOnly) {
            const mode_t bits = mode & 07777;
            const mode_t changed = wantReadOnly ? (bits & ~mode_t(0222)) : writableMode(path, bits);
            if (::chmod(path.c_str(), changed) != 0)
                return fail(errorFromErrno(errno));
        }
    }
    if (!writeDosAttributes(path, attributes))
        return false;
    return succeed();
}

class ListedSearch : public DirectorySearch {
public:
    explicit ListedSearch(std::vector<FindData> entries) : entries_(std::move(entries)) {}
    bool next(FindData& data) override
    {
        if (position_ >= entries_.size())
            return fail(ErrorNoMoreFiles);
        data = std::move(entries_[position_++]);
        return true;
    }

private:
    std::vector<FindData> entries_;
    std::size_t position_ = 0;
};

} // namespace

std::uint32_t getFileAttributes(std::u16string_view path)
{
    HostPath resolved;
    Info info;
    if (!resolveExisting(path, resolved, info))
        return InvalidFileAttributes;
    setLastError(ErrorSuccess);
    return attributesOf(info, lookupPath(resolved), resolved.followsLinks());
}

bool setFileAttributes(std::u16string_view path, std::uint32_t attributes)
{
    HostPath resolved;
    Info info;
    if (!resolveExisting(path, resolved, info))
        return false;
    if (info.isLink())
        return fail(ErrorFileNotFound);
    detail::HeldObject object;
    if (!object.open(resolved, true))
        return false;
    return setObjectAttributes(object.path(), object.status().st_mode, attributes);
}

bool getFileAttributesEx(std::u16string_view path, FileAttributeData& data)
{
    HostPath resolved;
    Info info;
    if (!resolveExisting(path, resolved, info))
        return false;
    fillAttributeData(info, lookupPath(resolved), resolved.followsLinks(), data);
    return succeed();
}

bool getFileAttributesByHandle(FileHandle handle, FileAttributeData& data)
{
    Info info;
    if (::statx(handle, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &info.st) != 0)
        return fail(errorFromErrno(errno));
    fillAttributeData(info, detail::descriptorPath(handle), true, data);
    return succeed();
}

bool getFileIdentityByHandle(FileHandle handle, FileIdentity& identity)
{
    struct stat st {};
    if (::fstat(handle, &st) != 0)
        return fail(errorFromErrno(errno));
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    identity.size = static_cast<std::uint64_t>(st.st_size);
    identity.lastWriteNanoseconds = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return succeed();
}

bool setFileTime(std::u16string_view path, const std::uint64_t* creationTime, const std::uint64_t* lastAccessTime,
                 const std::uint64_t* lastWriteTime)
{
    (void)creationTime; // no POSIX file system lets a birth time be set
    HostPath resolved;
    Info info;
    if (!resolveExisting(path, resolved, info))
        return false;
    detail::HeldObject object;
    if (!object.open(resolved, true))
        return false;
    const timespec times[2] = {timeOrOmit(lastAccessTime), timeOrOmit(lastWriteTime)};
    if (::utimensat(AT_FDCWD, object.path(), times, 0) != 0)
        return fail(errorFromErrno(errno));
    return succeed();
}

bool setFileTimeByHandle(FileHandle handle, const std::uint64_t* creationTime, const std::uint64_t* lastAccessTime,
                         const std::uint64_t* lastWriteTime)
{
    (void)creationTime;
    const timespec times[2] = {timeOrOmit(lastAccessTime), timeOrOmit(lastWriteTime)};
    if (::futimens(handle, times) != 0)
        return fail(errorFromErrno(errno));
    return succeed();
}

bool setFileAttributesByHandle(FileHandle handle, std::uint32_t attributes)
{
    struct stat st;
    if (::fstat(handle, &st) != 0)
        return fail(errorFromErrno(errno));
    return setObjectAttributes(detail::descriptorPath(handle), st.st_mode, attributes);
}

std::uint64_t getSystemTimeAsFileTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::uint64_t(now.tv_sec + unixEpochSeconds) * ticksPerSecond + std::uint64_t(now.tv_nsec) / 100;
}

std::uint64_t fileTimeToLocalFileTime(std::uint64_t fileTime)
{
    const std::int64_t seconds = std::int64_t(fileTime / ticksPerSecond) - unixEpochSeconds;
    return fileTime + std::uint64_t(utcOffsetAt(seconds) * std::int64_t(ticksPerSecond));
}

std::uint64_t localFileTimeToFileTime(std::uint64_t localFileTime)
{
    const std::int64_t localSeconds = std::int64_t(localFileTime / ticksPerSecond) - unixEpochSeconds;
    const std::int64_t guess = localSeconds - utcOffsetAt(localSeconds);
    return localFileTime - std::uint64_t(utcOffsetAt(guess) * std::int64_t(ticksPerSecond));
}

bool createDirectory(std::u16string_view path, unsigned mode)
{
    HostPath resolved;
    if (!resolvePath(path, resolved) || detail::refusesLink(resolved, resolved.link))
        return false;
    if (resolved.found)
        return fail(ErrorAlreadyExists);
    if (resolved.parentMissing)
        return fail(ErrorPathNotFound);
    if (::mkdirat(resolved.at(), resolved.entry(), static_cast<mode_t>(mode)) != 0) {
        const int error = errno;
        return fail(error == ENOENT || error == ENOTDIR ? ErrorPathNotFound : errorFromErrno(error));
    }
    return succeed();
}

bool removeDirectory(std::u16string_view path)
{
    HostPath resolved;
    Info info;
    if (!resolveEntry(path, resolved, info))
        return false;
    if (!info.isDirectory())
        return fail(ErrorDirectory);
    if (::unlinkat(resolved.at(), resolved.entry(), AT_REMOVEDIR) != 0) {
        const int error = errno;
        return fail(error == EEXIST ? ErrorDirNotEmpty : errorFromErrno(error));
    }
    return succeed();
}

bool deleteFile(std::u16string_view path)
{
    HostPath resolved;
    Info info;
    if (!resolveEntry(path, resolved, info))
        return false;
    if (info.isDirectory() || (!info.isLink() && info.isReadOnly()))
        return fail(ErrorAccessDenied);
    if (::unlinkat(resolved.at(), resolved.entry(), 0) != 0)
        return fail(errorFromErrno(errno));
    return succeed();
}

bool copyFile(std::u16string_view source, std::u16string_view target, bool failIfExists)
{
    HostPath from;
    Info sourceInfo;
    if (!resolveExisting(source, from, sourceInfo))
        return false;
    if (sourceInfo.isDirectory())
        return fail(ErrorAccessDenied);
    HostPath to;
    if (!resolvePath(target, to))
        return false;
    if (to.found) {
        // Below the shared folder a link at the target is replaced like any file.
        Info targetInfo;
        if (statEntry(to, true, targetInfo)) {
            if (targetInfo.sameObject(sourceInfo))
                return fail(ErrorSharingViolation);
            if (failIfExists)
                return fail(ErrorFileExists);
            if (targetInfo.isDirectory() || targetInfo.isReadOnly())
                return fail(ErrorAccessDenied);
        }
        return copyOverHostFile(from, target);
    } else if (to.parentMissing) {
        return fail(ErrorPathNotFound);
    }
    return copyHostFile(from, to, failIfExists);
}

bool moveFile(std::u16string_view source, std::u16string_view target)
{
    HostPath from;
    Info sourceInfo;
    if (!resolveEntry(source, from, sourceInfo))
        return false;
    HostPath to;
    if (!resolvePath(target, to))
        return false;
    if (to.found) {
        Info targetInfo;
        if (statEntry(to, false, targetInfo) && targetInfo.sameObject(sourceInfo)) {
            // The same entry named in another letter case: a rename of the case only.
            const HostPath renamed = to.sibling(to.literalName);
            if (renamed.path != from.path && ::renameat(from.at(), from.entry(), renamed.at(), renamed.entry()) != 0)
                return fail(errorFromErrno(errno));
            return succeed();
        }
        return fail(ErrorAlreadyExists);
    }
    if (to.parentMissing)
        return fail(ErrorPathNotFound);
    int result = ::renameat2(from.at(), from.entry(), to.at(), to.entry(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        Info targetInfo;
        if (statEntry(to, false, targetInfo))
            return fail(ErrorAlreadyExists);
        result = ::renameat(from.at(), from.entry(), to.at(), to.entry());
    }
    if (result == 0) {
        return succeed();
    }
    const int error = errno;
    if (error == EXDEV && !sourceInfo.isDirectory() && !sourceInfo.isLink()) {
        // Across volumes a file is copied and the original removed, as Windows does.
        if (!copyHostFile(from, to, true))
            return false;
        if (::unlinkat(from.at(), from.entry(), 0) != 0)
            return fail(errorFromErrno(errno));
        return succeed();
    }
    return fail(error == EEXIST ? ErrorAlreadyExists : errorFromErrno(error));
}

FileHandle createFile(std::u16string_view path, std::uint32_t access, CreationDisposition disposition,
                      std::uint32_t attributes)
{
    const bool write = access & GenericWrite;
    if (disposition < CreateNew || disposition > TruncateExisting || (disposition == TruncateExisting && !write)) {
        setLastError(ErrorInvalidParameter);
        return InvalidFileHandle;
    }
    HostPath resolved;
    if (!resolvePath(path, resolved) || detail::refusesLink(resolved, resolved.link))
        return InvalidFileHandle;
    int flags = toOpenFlags(access) | O_CLOEXEC | detail::noFollowAtObject(resolved);
    if (resolved.found) {
        Info info;
        if (statEntry(resolved, true, info)) {
            if (info.isDirectory() || (write && info.isReadOnly())) {
                setLastError(ErrorAccessDenied);
                return InvalidFileHandle;
            }
            if (disposition == CreateNew) {
                setLastError(ErrorFileExists);
                return InvalidFileHandle;
            }
        }
    } else if (resolved.parentMissing || disposition == OpenExisting || disposition == TruncateExisting) {
        setNotFound(resolved);
        return InvalidFileHandle;
    }
    switch (disposition) {
    case CreateNew: flags |= O_CREAT | O_EXCL; break;
    case CreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case OpenAlways: flags |= O_CREAT; break;
    case TruncateExisting: flags |= O_TRUNC; break;
    case OpenExisting: break;
    }
    mode_t mode = (attributes & FileAttributeTemporary) ? 0600 : 0666;
    if (attributes & FileAttributeReadOnly)
        mode &= ~mode_t(0222);
    // Opened without waiting: a FIFO would block the open until a writer comes, and
    // what the path names is known only once it is open.
    const int fd = ::openat(resolved.at(), resolved.entry(), flags | O_NONBLOCK, mode);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST)
            setLastError(ErrorFileExists);
        else
            setErrorFor(resolved, error);
        return InvalidFileHandle;
    }
    return takeOpened(fd, (access & GenericRead) || !resolved.followsLinks());
}

FileHandle openFileForReading(std::u16string_view path, LinkPolicy policy, std::shared_ptr<const OpenFolder>* folder)
{
    HostPath resolved;
    if (!resolveLevelByLevel(path, resolved, policy) || detail::refusesLink(resolved, resolved.link))
        return InvalidFileHandle;
    if (!resolved.found) {
        setNotFound(resolved);
        return InvalidFileHandle;
    }
    const int fd = ::openat(resolved.at(), resolved.entry(),
                            O_RDONLY | O_CLOEXEC | O_NONBLOCK | detail::noFollowAtObject(resolved));
    if (fd < 0) {
        setErrorFor(resolved, errno);
        return InvalidFileHandle;
    }
    if (struct stat st{}; ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        const std::u16string folderPath = fromHostPath(detail::heldLocation(fd));
        ::close(fd);
        setLastError(ErrorDirectory, u"'" + folderPath + u"' is a folder.");
        return InvalidFileHandle;
    }
    const FileHandle handle = takeOpened(fd, true);
    if (handle == InvalidFileHandle)
        return InvalidFileHandle;
    if (folder)
        *folder = resolved.folder;
    return handle;
}

FileHandle openFileInFolder(const OpenFolder& folder, std::u16string_view name)
{
    std::string entry = toUtf8(name);
    if (entry.empty() || !isWindowsComponent(entry)) {
        setLastError(ErrorInvalidName);
        return InvalidFileHandle;
    }
    struct stat st {};
    if (const int error = detail::lookUpAt(folder.descriptor(), name, entry, st); error != 0) {
        setLastError(error == ENOENT ? ErrorFileNotFound : errorFromErrno(error));
        return InvalidFileHandle;
    }
    const int fd = ::openat(folder.descriptor(), entry.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            refuseLink(folder, entry);
        else
            setLastError(error == ENOENT ? ErrorFileNotFound : errorFromErrno(error));
        return InvalidFileHandle;
    }
    return takeOpened(fd, true);
}

bool readFile(FileHandle handle, void* buffer, std::uint32_t count, std::uint32_t& bytesRead)
{
    return readFileAt(handle, -1, buffer, count, bytesRead);
}

bool readFileAt(FileHandle handle, std::int64_t offset, void* buffer, std::uint32_t count, std::uint32_t& bytesRead)
{
    bytesRead = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (bytesRead < count) {
        const ssize_t got = offset < 0 ? ::read(handle, bytes + bytesRead, count - bytesRead)
                                       : ::pread(handle, bytes + bytesRead, count - bytesRead, offset + bytesRead);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            setLastErrorFromErrno(errno);
            return false;
        }
        if (got == 0)
            break;
        bytesRead += static_cast<std::uint32_t>(got);
    }
    return succeed();
}

bool writeFile(FileHandle handle, const void* buffer, std::uint32_t count, std::uint32_t& bytesWritten)
{
    bytesWritten = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (bytesWritten < count) {
        const ssize_t put = ::write(handle, bytes + bytesWritten, count - bytesWritten);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            setLastErrorFromErrno(errno);
            return false;
        }
        if (put == 0)
            return fail(ErrorDiskFull);
        bytesWritten += static_cast<std::uint32_t>(put);
    }
    return succeed();
}

bool flushFileBuffers(FileHandle handle)
{
    if (::fsync(handle) != 0)
        return fail(errorFromErrno(errno));
    return succeed();
}

bool closeHandle(FileHandle handle)
{
    if (::close(handle) != 0 && errno != EINTR)
        return fail(errorFromErrno(errno));
    return succeed();
}

bool setFilePointer(FileHandle handle, std::int64_t distance, int moveMethod, std::uint64_t* newPosition)
{
    int whence = SEEK_SET;
    switch (moveMethod) {
    case FileBegin: whence = SEEK_SET; break;
    case FileCurrent: whence = SEEK_CUR; break;
    case FileEnd: whence = SEEK_END; break;
    default: setLastError(ErrorInvalidParameter); return false;
    }
    const off_t position = ::lseek(handle, static_cast<off_t>(distance), whence);
    if (position < 0)
        return fail(errno == EINVAL ? ErrorNegativeSeek : errorFromErrno(errno));
    if (newPosition)
        *newPosition = static_cast<std::uint64_t>(position);
    return succeed();
}

FileHandle createReplacementFile(std::u16string_view target, std::u16string& temporaryPath, bool* replacing)
{
    HostPath to;
    if (!resolvePath(target, to))
        return InvalidFileHandle;
    if (to.parentMissing) {
        setLastError(ErrorPathNotFound);
        return InvalidFileHandle;
    }
    // The entry itself: a link there is replaced like any file, and what it points to
    // lends the new file nothing.
    Info entry;
    const bool present = to.found && statEntry(to, false, entry);
    if (replacing)
        *replacing = present;
    const bool exists = present && !entry.isLink();
    if (exists && (entry.isDirectory() || entry.isReadOnly())) {
        setLastError(ErrorAccessDenied);
        return InvalidFileHandle;
    }
    const auto separator = target.find_last_of(u"\\/");
    const std::u16string_view folder = separator == std::u16string_view::npos ? std::u16string_view() : target.substr(0, separator + 1);
    const std::u16string_view name = target.substr(folder.size());
    const std::u16string hiddenName = replacementName(name);
    temporaryPath = std::u16string(folder) + hiddenName;
    HostPath temporary;
    if (!name.empty() && name != u"." && name != u"..") {
        // The target's folder, as resolved (and held open where it was resolved level
        // by level) already; the name is new and ours, so no other spelling of it is
        // looked for (the creation is exclusive anyway).
        temporary = to.sibling(toUtf8(hiddenName));
    } else if (!resolvePath(temporaryPath, temporary)) {
        return InvalidFileHandle;
    }
    const int fd =
        ::openat(temporary.at(), temporary.entry(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd < 0) {
        setErrorFor(temporary, errno);
        return InvalidFileHandle;
    }
    if (exists) {
        // The replacement grants what the old file granted: its access list (which
        // holds the mode bits), else its mode, and its DOS attributes.
        int error = 0;
        detail::HeldObject old;
        if (!old.open(to, false)) {
            const SavedError failure = saveLastError();
            ::close(fd);
            ::unlinkat(temporary.at(), temporary.entry(), 0);
            restoreLastError(failure);
            return InvalidFileHandle;
        }
        if (acl_t acl = ::acl_get_file(old.path(), ACL_TYPE_ACCESS)) {
            if (::acl_set_fd(fd, acl) != 0)
                error = errno;
            ::acl_free(acl);
        } else if (::fchmod(fd, old.status().st_mode & 07777) != 0) {
            error = errno;
        }
        char attributes[32];
        const ssize_t length = ::getxattr(old.path(), dosAttributeName, attributes, sizeof attributes);
        if (!error && length > 0 &&
            ::fsetxattr(fd, dosAttributeName, attributes, static_cast<std::size_t>(length), 0) != 0 && errno != ENOTSUP)
            error = errno;
        if (error) {
            ::close(fd);
            ::unlinkat(temporary.at(), temporary.entry(), 0);
            setLastErrorFromErrno(error);
            return InvalidFileHandle;
        }
    }
    setLastError(ErrorSuccess);
    return fd;
}

bool startWriteback(FileHandle handle)
{
    if (::sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE) != 0 && errno != EINVAL && errno != ESPIPE &&
        errno != ENOSYS)
        return fail(errorFromErrno(errno));
    return succeed();
}

bool flushFileData(FileHandle handle)
{
    if (::fdatasync(handle) != 0)
        return fail(errorFromErrno(errno));
    return succeed();
}

namespace {

// Whether `name` is one that replacementName gives, ".<name>.<process>-<counter>.tmp",
// of a process other than `own` that is gone.
bool isLeftByGoneProcess(std::string_view name, pid_t own, long highestPid)
{
    constexpr std::string_view suffix = ".tmp";
    if (name.size() < 9 || name[0] != '.' || !name.ends_with(suffix))
        return false;
    const std::string_view stem = name.substr(0, name.size() - suffix.size());
    const auto dash = stem.rfind('-');
    const auto dot = stem.rfind('.', dash);
    if (dash == std::string_view::npos || dot == std::string_view::npos || dot == 0 || dash == dot + 1 ||
        dash + 1 == stem.size())
        return false;
    const std::string_view pidText = stem.substr(dot + 1, dash - dot - 1);
    const std::string_view counterText = stem.substr(dash + 1);
    long pid = 0;
    unsigned long counter = 0;
    const auto pidEnd = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    const auto counterEnd = std::from_chars(counterText.data(), counterText.data() + counterText.size(), counter);
    if (pidEnd.ec != std::errc() || pidEnd.ptr != pidText.data() + pidText.size() || counterEnd.ec != std::errc() ||
        counterEnd.ptr != counterText.data() + counterText.size() || pid <= 0 || pid > highestPid || pid == own)
        return false;
    // A process that still runs (or that we may not signal) may still be writing.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

namespace {

// Whether the entry `name` of the folder open as `directory` is what this user's own
// replacements leave: a regular file of this user, or the own folder of a held
// replacement (a folder of this user that only this user may enter); not a file of
// another user named like one, nor a link or another folder.
bool isOwnLeftover(int directory, const char* name)
{
    Info info;
    if (!statAt(directory, name, false, info) || info.st.stx_uid != ::geteuid())
        return false;
    return info.isRegular() || (info.isDirectory() && (info.st.stx_mode & 07777) == 0700);
}

// Removes the leftover `name` of the folder open as `directory` (see isOwnLeftover): a
// folder with the files in it, which only this user can have put there.
bool removeOwnLeftover(int directory, const std::string& name)
{
    if (::unlinkat(directory, name.c_str(), 0) == 0)
        return true;
    if (errno != EISDIR)
        return false;
    const int held = ::openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* listing = held < 0 ? nullptr : ::fdopendir(held);
    if (!listing) {
        if (held >= 0)
            ::close(held);
        return false;
    }
    std::vector<std::string> files;
    (void)detail::readNames(listing, [&](std::string_view file, const dirent&) {
        files.emplace_back(file);
        return true;
    });
    for (const std::string& file : files)
        ::unlinkat(held, file.c_str(), 0);
    ::closedir(listing);
    return ::unlinkat(directory, name.c_str(), AT_REMOVEDIR) == 0;
}

// removeLeftReplacementFiles of the folder open as `directory`, which it closes.
std::size_t removeLeftoversIn(int directory)
{
    DIR* listing = ::fdopendir(directory);
    if (!listing) {
        ::close(directory);
        return 0;
    }
    const pid_t own = ::getpid();
    const long highestPid = highestProcessId();
    std::vector<std::string> gone;
    (void)detail::readNames(listing, [&](std::string_view name, const dirent& entry) {
        if (isLeftByGoneProcess(name, own, highestPid) && isOwnLeftover(directory, entry.d_name))
            gone.emplace_back(name);
        return true;
    });
    std::size_t removed = 0;
    // Looked at again right before it goes: the folder is shared, and the name may
    // have changed hands since it was listed.
    for (const std::string& name : gone)
        if (isOwnLeftover(directory, name.c_str()) && removeOwnLeftover(directory, name))
            ++removed;
    ::closedir(listing);
    setLastError(ErrorSuccess);
    return removed;
}

} // namespace

std::size_t removeLeftReplacementFiles(std::u16string_view folder)
{
    HostPath resolved;
    if (!resolvePath(folder, resolved) || !resolved.found)
        return 0;
    const int directory = ::openat(resolved.at(), resolved.entry(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return directory < 0 ? 0 : removeLeftoversIn(directory);
}

std::size_t removeLeftReplacementFilesIn(const OpenFolder& folder)
{
    const int directory = ::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return directory < 0 ? 0 : removeLeftoversIn(directory);
}

bool discardReplacementFile(std::u16string_view replacement)
{
    HostPath resolved;
    Info info;
    if (!resolveEntry(replacement, resolved, info))
        return false;
    if (!info.isRegular())
        return fail(ErrorAccessDenied);
    if (::unlinkat(resolved.at(), resolved.entry(), 0) != 0)
        return fail(errorFromErrno(errno));
    return succeed();
}

bool replaceFile(std::u16string_view replaced, std::u16string_view replacement)
{
    HostPath from;
    Info info;
    if (!resolveExisting(replacement, from, info))
        return false;
    HostPath to;
    if (!resolvePath(replaced, to))
        return false;
    if (to.parentMissing)
        return fail(ErrorPathNotFound);
    Info existing;
    if (to.found && statEntry(to, false, existing) && existing.isDirectory())
        return fail(ErrorAccessDenied);
    if (::renameat(from.at(), from.entry(), to.at(), to.entry()) != 0)
        return fail(errorFromErrno(errno));
    return succeed();
}

namespace {

// Whether the entry `name` of the folder open as `directory` is the folder `held` holds.
bool isHeldFolder(int directory, const std::string& name, int held)
{
    struct stat named {};
    struct stat opened {};
    return ::fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(held, &opened) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Removes the replacement's own folder, empty by now, where it is still the one made:
// another user may have renamed it and put something else at its name.
void removeStagingFolder(const HeldReplacement& replacement)
{
    const int folder = replacement.folder->descriptor();
    if (isHeldFolder(folder, replacement.stagingName, replacement.staging->descriptor()))
        ::unlinkat(folder, replacement.stagingName.c_str(), AT_REMOVEDIR);
}

// Grants the folder open as `descriptor` to its owner alone, whatever access list it
// took from the folder above; its default list, which the files made in it take, stays.
bool grantToOwnerAlone(int descriptor)
{
    acl_t acl = ::acl_from_mode(0700);
    const bool set = acl && ::acl_set_fd(descriptor, acl) == 0;
    const int error = errno;
    if (acl)
        ::acl_free(acl);
    if (set)
        return true;
    return error == ENOTSUP && ::fchmod(descriptor, 0700) == 0;
}

} // namespace

FileHandle createHeldReplacement(const std::shared_ptr<const OpenFolder>& folder, std::u16string_view name,
                                 HeldReplacement& replacement)
{
    const std::string entry = toUtf8(name);
    if (entry.empty() || !isWindowsComponent(entry)) {
        setLastError(ErrorInvalidName);
        return InvalidFileHandle;
    }
    // Each try takes a new name: another user may have taken one, or put a folder of
    // their own at it between the making and the opening.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string stagingName = toUtf8(replacementName(name));
        if (::mkdirat(folder->descriptor(), stagingName.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            setLastErrorFromErrno(errno);
            return InvalidFileHandle;
        }
        const int opened =
            ::openat(folder->descriptor(), stagingName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (opened < 0 || ::fstat(opened, &st) != 0 || st.st_uid != ::geteuid()) {
            if (opened >= 0)
                ::close(opened);
            continue;
        }
        const auto staging = std::make_shared<const OpenFolder>(opened);
        HeldReplacement made{folder, staging, stagingName, entry};
        int fd = -1;
        if (grantToOwnerAlone(opened))
            fd = ::openat(opened, entry.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            const int error = errno;
            removeStagingFolder(made);
            setLastErrorFromErrno(error);
            return InvalidFileHandle;
        }
        replacement = std::move(made);
        setLastError(ErrorSuccess);
        return fd;
    }
    setLastError(ErrorAlreadyExists, u"Every name tried for a new file beside " + detail::quotedEntry(*folder, entry) +
                                         u" was taken by another entry.");
    return InvalidFileHandle;
}

bool commitHeldReplacement(const HeldReplacement& replacement, bool mayReplace)
{
    const int from = replacement.staging->descriptor();
    const int into = replacement.folder->descriptor();
    const char* content = replacement.name.c_str();
    const std::u16string name = fromUtf8(replacement.name);
    // A folder that another user puts back at the name as soon as it was moved aside
    // is moved aside again, a few times at most.
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string target = replacement.name;
        struct stat st {};
        const int looked = detail::lookUpAt(into, name, target, st);
        if (looked != 0 && looked != ENOENT)
            return fail(errorFromErrno(looked));
        int result = -1;
        if (looked == 0 && !mayReplace) {
            errno = EEXIST;
        } else if (mayReplace) {
            result = ::renameat(from, content, into, target.c_str());
        } else {
            result = ::renameat2(from, content, into, target.c_str(), RENAME_NOREPLACE);
            if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
                // Without the exclusive rename: a second name made exclusively, then the
                // first removed.
                result = ::linkat(from, content, into, target.c_str(), 0);
                if (result == 0)
                    ::unlinkat(from, content, 0);
            }
        }
        if (result == 0) {
            removeStagingFolder(replacement);
            return succeed();
        }
        const int error = errno;
        if (!mayReplace && error == EEXIST) {
            setLastError(ErrorAlreadyExists, detail::quotedEntry(*replacement.folder, target) + u" already exists.");
            return false;
        }
        if (error != EISDIR && error != ENOTEMPTY && error != EEXIST)
            return fail(errorFromErrno(error));
        std::u16string aside;
        if (!moveEntryAside(*replacement.folder, fromUtf8(target), aside) && getLastError() != ErrorFileNotFound)
            return false;
    }
    setLastError(ErrorAlreadyExists, detail::quotedEntry(*replacement.folder, replacement.name) +
                                         u" was taken by a folder again each time the one there was moved aside.");
    return false;
}

bool discardHeldReplacement(const HeldReplacement& replacement)
{
    const bool removed =
        ::unlinkat(replacement.staging->descriptor(), replacement.name.c_str(), 0) == 0 || errno == ENOENT;
    const int error = errno;
    removeStagingFolder(replacement);
    return removed ? succeed() : fail(errorFromErrno(error));
}

bool setEndOfFile(FileHandle handle)
{
    const off_t position = ::lseek(handle, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(handle, position) != 0)
        return fail(errorFromErrno(errno));
    return succeed();
}

bool getFileSize(FileHandle handle, std::uint64_t& size)
{
    struct stat st;
    if (::fstat(handle, &st) != 0)
        return fail(errorFromErrno(errno));
    size = static_cast<std::uint64_t>(st.st_size);
    return succeed();
}

std::unique_ptr<DirectorySearch> findFirstFile(std::u16string_view pathAndPattern, FindData& data)
{
    std::u16string directory;
    std::u16string pattern;
    const auto last = std::find_if(pathAndPattern.rbegin(), pathAndPattern.rend(), isSeparator);
    if (last != pathAndPattern.rend()) {
        const std::size_t split = static_cast<std::size_t>(pathAndPattern.rend() - last);
        directory = pathAndPattern.substr(0, split);
        pattern = pathAndPattern.substr(split);
    } else if (pathAndPattern.size() >= 2 && pathAndPattern[1] == u':') {
        directory = pathAndPattern.substr(0, 2);
        pattern = pathAndPattern.substr(2);
    } else {
        directory = u".";
        pattern = pathAndPattern;
    }
    if (pattern.empty()) {
        setLastError(ErrorFileNotFound);
        return nullptr;
    }
    for (char16_t c : pattern) {
        if (!isNameCharacter(c) && c != u'*' && c != u'?') {
            setLastError(ErrorInvalidName);
            return nullptr;
        }
    }

    HostPath resolved;
    if (!resolvePath(directory, resolved) || detail::refusesLink(resolved, resolved.link))
        return nullptr;
    if (!resolved.found) {
        setLastError(ErrorPathNotFound);
        return nullptr;
    }
    std::u16string full;
    if (!getFullPathName(directory, full))
        return nullptr;
    const bool driveRoot = full.size() == 3;

    const int opened = ::openat(resolved.at(), resolved.entry(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC | detail::noFollowAtObject(resolved));
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opened < 0 ? nullptr : ::fdopendir(opened), ::closedir);
    if (!dir) {
        const int error = errno;
        if (opened >= 0)
            ::close(opened);
        if (error == ENOENT || error == ENOTDIR)
            setLastError(ErrorPathNotFound);
        else
            setErrorFor(resolved, error);
        return nullptr;
    }
    std::vector<FindData> dots;
    std::vector<FindData> entries;
    // Attributes of the entries are read by their names in the open folder below the
    // shared folder, and by path elsewhere.
    const std::string base = !resolved.followsLinks() ? detail::descriptorPath(::dirfd(dir.get()))
                             : resolved.path == "/"   ? std::string()
                                                      : resolved.path;
    if (!driveRoot) {
        for (const char* dot : {".", ".."}) {
            Info info;
            if (matchesPattern(fromUtf8(dot), pattern) && statAt(dirfd(dir.get()), dot, false, info)) {
                FindData entry;
                fillAttributeData(info, base + "/" + dot, false, entry);
                entry.name = fromUtf8(dot);
                dots.push_back(std::move(entry));
            }
        }
    }
    detail::NamesRead read;
    const int error = detail::readWindowsNames(dir.get(), read, [&](std::string_view name, const dirent& raw) {
        std::u16string wide = fromUtf8(name);
        if (!matchesPattern(wide, pattern))
            return true;
        Info info;
        if (!statAt(dirfd(dir.get()), raw.d_name, false, info))
            return true; // removed meanwhile
        FindData entry;
        fillAttributeData(info, base + "/" + std::string(name), false, entry);
        entry.name = std::move(wide);
        entries.push_back(std::move(entry));
        return true;
    });
    if (error != 0) {
        setLastErrorFromErrno(error);
        return nullptr;
    }
    detail::sortAsNtfsLists(entries, [](const FindData& entry) -> const std::u16string& { return entry.name; });
    dots.insert(dots.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    if (dots.empty()) {
        setLastError(ErrorFileNotFound);
        return nullptr;
    }
    auto search = std::make_unique<ListedSearch>(std::move(dots));
    search->next(data);
    setLastError(ErrorSuccess);
    return search;
}

namespace detail {

HeldObject::~HeldObject()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool HeldObject::open(const HostPath& resolved, bool follow)
{
    const bool following = follow && resolved.followsLinks();
    descriptor_ = ::openat(resolved.at(), resolved.entry(), O_PATH | O_CLOEXEC | (following ? 0 : O_NOFOLLOW));
    if (descriptor_ < 0 || ::fstat(descriptor_, &status_) != 0) {
        setErrorFor(resolved, errno);
        return false;
    }
    if (S_ISLNK(status_.st_mode)) {
        // A dangling link where links at the object are followed, else a refused one.
        if (!refusesLink(resolved, true))
            setLastError(ErrorCantResolveFilename);
        return false;
    }
    objectPath_ = descriptorPath(descriptor_);
    return true;
}

} // namespace detail

} // namespace host
