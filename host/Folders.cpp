#include "host/Folders.h"

#include "host/Error.h"
#include "host/Text.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace host {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::shared_ptr<const OpenFolder> opened(int descriptor) { return std::make_shared<const OpenFolder>(descriptor); }

FileIdentity identityOf(const struct statx& st)
{
    FileIdentity identity;
    identity.device = ::makedev(st.stx_dev_major, st.stx_dev_minor);
    identity.inode = st.stx_ino;
    identity.size = st.stx_size;
    identity.lastWriteNanoseconds = std::int64_t(st.stx_mtime.tv_sec) * 1000000000 + st.stx_mtime.tv_nsec;
    return identity;
}

bool identityAt(int folder, const char* name, int flags, FileIdentity& identity)
{
    struct statx st {};
    if (::statx(folder, name, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, &st) != 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    identity = identityOf(st);
    setLastError(ErrorSuccess);
    return true;
}

} // namespace

std::shared_ptr<const OpenFolder> openFolder(std::u16string_view path)
{
    HostPath resolved;
    if (!resolvePath(path, resolved))
        return nullptr;
    if (!resolved.found) {
        setLastError(ErrorPathNotFound);
        return nullptr;
    }
    if (resolved.belowShared && resolved.link) {
        refuseLink(resolved);
        return nullptr;
    }
    const int descriptor =
        ::openat(resolved.at(), resolved.entry(), folderFlags | (resolved.belowShared ? O_NOFOLLOW : 0));
    if (descriptor < 0) {
        const int error = errno;
        if (error == ELOOP && resolved.belowShared)
            refuseLink(resolved); // a link put in the folder's place since it was resolved
        else if (error == ENOENT || error == ENOTDIR)
            setLastError(ErrorPathNotFound);
        else
            setLastErrorFromErrno(error);
        return nullptr;
    }
    setLastError(ErrorSuccess);
    return opened(descriptor);
}

std::shared_ptr<const OpenFolder> openFolderAt(const OpenFolder& folder, std::u16string_view name)
{
    const std::string hostName = toUtf8(name);
    if (!isWindowsComponent(hostName)) {
        setLastError(ErrorInvalidName);
        return nullptr;
    }
    const int descriptor = ::openat(folder.descriptor(), hostName.c_str(), folderFlags | O_NOFOLLOW);
    if (descriptor < 0) {
        const int error = errno;
        struct stat st {};
        if ((error == ELOOP || error == ENOTDIR) &&
            ::fstatat(folder.descriptor(), hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            setLastError(ErrorCantResolveFilename,
                         u"'" + std::u16string(name) + u"' is a symbolic link; a walk does not follow it.");
        else if (error == ENOENT || error == ENOTDIR)
            setLastError(ErrorPathNotFound);
        else
            setLastErrorFromErrno(error);
        return nullptr;
    }
    setLastError(ErrorSuccess);
    return opened(descriptor);
}

bool listFolder(const OpenFolder& folder, std::size_t limit, FolderListing& listing)
{
    listing = FolderListing();
    // A listing of its own: the held descriptor's position is not this listing's.
    const int descriptor = ::openat(folder.descriptor(), ".", folderFlags);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(descriptor < 0 ? nullptr : ::fdopendir(descriptor), ::closedir);
    if (!dir) {
        const int error = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        setLastErrorFromErrno(error);
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* raw = ::readdir(dir.get());
        if (!raw) {
            // A listing cut short is a failure, not a shorter listing.
            if (errno != 0) {
                setLastErrorFromErrno(errno);
                return false;
            }
            break;
        }
        const std::string_view name(raw->d_name);
        if (name == "." || name == "..")
            continue;
        if (listing.namesRead == limit) {
            listing.more = true;
            break;
        }
        ++listing.namesRead;
        if (!isWindowsComponent(name))
            continue;
        bool isFolder = raw->d_type == DT_DIR;
        if (raw->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(::dirfd(dir.get()), raw->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // removed meanwhile
            isFolder = S_ISDIR(st.st_mode);
        }
        listing.entries.push_back({fromUtf8(name), isFolder});
    }
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return compareNames(a.name, b.name) < 0; });
    setLastError(ErrorSuccess);
    return true;
}

bool getFileIdentityAt(const OpenFolder& folder, std::u16string_view name, FileIdentity& identity)
{
    return identityAt(folder.descriptor(), toUtf8(name).c_str(), AT_SYMLINK_NOFOLLOW, identity);
}

bool getFileIdentity(std::u16string_view path, FileIdentity& identity)
{
    HostPath resolved;
    if (!resolvePath(path, resolved))
        return false;
    if (!resolved.found) {
        setLastError(resolved.parentMissing ? ErrorPathNotFound : ErrorFileNotFound);
        return false;
    }
    if (resolved.belowShared && resolved.link)
        return refuseLink(resolved);
    return identityAt(resolved.at(), resolved.entry(), resolved.belowShared ? AT_SYMLINK_NOFOLLOW : 0, identity);
}

} // namespace host
