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
std::shared_ptr<const OpenFolder> opened(int descriptor, int error)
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

// Sorts as compareNames orders, folding each name once rather than at every
// comparison: the order of the folded names, ties broken by the code units. The
// entries are moved once, into their places.
void sortAsNtfsLists(std::vector<FolderEntry>& entries)
{
    std::vector<std::u16string> keys;
    keys.reserve(entries.size());
    for (const FolderEntry& entry : entries) {
        std::u16string& key = keys.emplace_back(entry.name);
        for (char16_t& c : key)
            c = foldCase(c);
    }
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int folded = keys[a].compare(keys[b]);
        return folded != 0 ? folded < 0 : entries[a].name < entries[b].name;
    });
    std::vector<FolderEntry> sorted;
    sorted.reserve(entries.size());
    for (const std::size_t at : order)
        sorted.push_back(std::move(entries[at]));
    entries = std::move(sorted);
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
    if (!resolved.followsLinks() && resolved.link) {
        refuseLink(resolved);
        return nullptr;
    }
    const int descriptor =
        ::openat(resolved.at(), resolved.entry(), folderFlags | (resolved.followsLinks() ? 0 : O_NOFOLLOW));
    if (descriptor < 0 && errno == ELOOP && !resolved.followsLinks()) {
        refuseLink(resolved); // a link put in the folder's place since it was resolved
        return nullptr;
    }
    return opened(descriptor, errno);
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
        refuseLinkIn(folder, hostName);
        return nullptr;
    }
    return opened(descriptor, error);
}

bool listFolder(const OpenFolder& folder, std::size_t limit, FolderListing& listing, const ListingFilter& take)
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
    const int error = detail::readNames(dir.get(), [&](std::string_view name, const dirent& entry) {
        if (listing.namesRead == limit) {
            listing.more = true;
            return false;
        }
        ++listing.namesRead;
        if (!isWindowsComponent(name))
            return true;
        bool isFolder = entry.d_type == DT_DIR;
        if (entry.d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(::dirfd(dir.get()), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                return true; // removed meanwhile
            isFolder = S_ISDIR(st.st_mode);
        }
        std::u16string wide = fromUtf8(name);
        if (!take || take(wide, isFolder))
            listing.entries.push_back({std::move(wide), isFolder});
        return true;
    });
    if (error != 0) {
        setLastErrorFromErrno(error);
        return false;
    }
    if (!listing.more)
        sortAsNtfsLists(listing.entries);
    setLastError(ErrorSuccess);
    return true;
}

} // namespace host
