#include "host/Folders.h"

#include "host/Error.h"
#include "host/Listing_p.h"
#include "host/Object_p.h"
#include "host/Text.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The folder opened as `descriptor`, or null with the last error of the failed open
// (`error`): a folder missing on the way or in its place is "path not found".
std::shared_ptr<const OpenFolder> heldOrFailed(int descriptor, int error)
{
    if (descriptor < 0) {
        if (error == ENOENT || error == ENOTDIR)
            setLastError(ErrorPathNotFound);
        else
            setLastErrorFromErrno(error);
        return nullptr;
    }
    setLastError(ErrorSuccess);
    return std::make_shared<const OpenFolder>(descriptor);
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
    if (detail::refusesLink(resolved, resolved.link))
        return nullptr;
    const int descriptor = ::openat(resolved.at(), resolved.entry(), folderFlags | detail::noFollowAtObject(resolved));
    const int error = errno;
    // ELOOP: a link put in the folder's place since it was resolved.
    if (descriptor < 0 && error == ELOOP && detail::refusesLink(resolved, true))
        return nullptr;
    return heldOrFailed(descriptor, error);
}

std::shared_ptr<const OpenFolder> openFolderAt(const OpenFolder& folder, std::u16string_view name)
{
    const std::string hostName = toUtf8(name);
    if (!isWindowsComponent(hostName)) {
        setLastError(ErrorInvalidName);
        return nullptr;
    }
    const int descriptor = ::openat(folder.descriptor(), hostName.c_str(), folderFlags | O_NOFOLLOW);
    const int error = errno;
    struct stat st {};
    if (descriptor < 0 && (error == ELOOP || error == ENOTDIR) &&
        ::fstatat(folder.descriptor(), hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        refuseLink(folder, hostName);
        return nullptr;
    }
    return heldOrFailed(descriptor, error);
}

std::optional<FolderEntry> findEntry(const OpenFolder& folder, std::u16string_view name)
{
    const std::string hostName = toUtf8(name);
    if (!isWindowsComponent(hostName)) {
        setLastError(ErrorInvalidName);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstatat(folder.descriptor(), hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            setLastError(ErrorFileNotFound);
        else
            setLastErrorFromErrno(errno);
        return std::nullopt;
    }
    setLastError(ErrorSuccess);
    return FolderEntry{std::u16string(name), S_ISDIR(st.st_mode)};
}

bool listFolder(const OpenFolder& folder, const ListingBounds& bounds, FolderListing& listing,
                const ListingFilter& take)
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
    detail::NamesRead read{.limit = bounds.names, .longestName = bounds.nameLength};
    std::size_t bytesKept = 0;
    const int error = detail::readWindowsNames(dir.get(), read, [&](std::string_view name, const dirent& entry) {
        std::u16string wide = fromUtf8(name);
        if (wide.size() > bounds.nameLength)
            return true;
        bool isFolder = entry.d_type == DT_DIR;
        if (entry.d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(::dirfd(dir.get()), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                return true; // removed meanwhile
            isFolder = S_ISDIR(st.st_mode);
        }
        if (take && !take(wide, isFolder))
            return true;
        if (name.size() > bounds.bytes - bytesKept) {
            listing.tooLarge = true;
            return false;
        }
        bytesKept += name.size();
        listing.entries.push_back({std::move(wide), isFolder});
        return true;
    });
    listing.namesRead = read.count;
    listing.more = read.more;
    if (error != 0) {
        setLastErrorFromErrno(error);
        return false;
    }
    if (listing.tooLarge)
        std::vector<FolderEntry>().swap(listing.entries);
    else if (!listing.more)
        detail::sortAsNtfsLists(listing.entries,
                                [](const FolderEntry& entry) -> const std::u16string& { return entry.name; });
    setLastError(ErrorSuccess);
    return true;
}

} // namespace host
