/*
 * Opens, lists and changes folders through a held descriptor, so each call acts on the folder that
 * was opened. A walk starts with openFolder, which resolves a Windows path, and goes on with
 * openFolderAt, findEntry and listFolder, of which the first two take a name exactly as spelled.
 * The calls that make, remove or rename first go through lookUpEntry, which ignores case, and then
 * act on the host spelling it hands back. Results are null, false or empty on failure, with the
 * reason left in the last error, which success resets.
 */
#include "host/Folders.h"

#include "host/Error.h"
#include "host/FolderNames_p.h"
#include "host/Listing_p.h"
#include "host/Object_p.h"
#include "host/Text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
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
    // The errno comes in as an argument because callers make further system calls between the open
    // and this check, and those could overwrite it.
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

// The entry `name` of an open folder as it stands now, looked up as a path's component
// is (see lookUpAt): 0 with its host name in `entry` and its status in `st`, else the
// errno of the look (ENOENT: none). A name that cannot be one component is EINVAL.
int lookUpEntry(const OpenFolder& folder, std::u16string_view name, std::string& entry, struct stat& st)
{
    entry = toUtf8(name);
    // The empty name needs its own test: isWindowsComponent looks for a forbidden character and
    // finds none in it.
    if (entry.empty() || !isWindowsComponent(entry))
        return EINVAL;
    return detail::lookUpAt(folder.descriptor(), name, entry, st);
}

// Sets the last error of a failed look-up of an entry.
bool failedLookUp(int error)
{
    if (error == EINVAL)
        setLastError(ErrorInvalidName);
    else
        setLastError(error == ENOENT ? ErrorFileNotFound : errorFromErrno(error));
    return false;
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
    // at() is the held folder's descriptor where there is one, so the entry is opened in the
    // folder that was resolved. O_NOFOLLOW is added just where the path's policy follows no link
    // at the object.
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
    // With O_DIRECTORY and O_NOFOLLOW together, a link can fail with ENOTDIR, just as a plain file
    // does. A second look tells them apart: a link is refused by name, while a file ends as "path
    // not found".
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
    // An empty name passes the check above but fails here with ENOENT, so it is reported as not
    // found.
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
    // Cleared first, so nothing of an earlier listing survives a failure. A read that fails part
    // way still leaves the entries kept until then, so they count only when the result is true.
    listing = FolderListing();
    // A listing of its own: the held descriptor's position is not this listing's.
    const int descriptor = ::openat(folder.descriptor(), ".", folderFlags);
    // Once fdopendir succeeds, the stream owns the descriptor and closedir closes it. If it fails,
    // the descriptor is still ours and is closed below, after errno is saved.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(descriptor < 0 ? nullptr : ::fdopendir(descriptor), ::closedir);
    if (!dir) {
        const int error = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        setLastErrorFromErrno(error);
        return false;
    }
    // With a limit of 2, a folder of three names gives a count of 2 and sets `more` on meeting the
    // third; a folder of exactly two leaves `more` false.
    detail::NamesRead read{.limit = bounds.names, .longestName = bounds.nameLength};
    std::size_t bytesKept = 0;
    const int error = detail::readWindowsNames(dir.get(), read, [&](std::string_view name, const dirent& entry) {
        std::u16string wide = fromUtf8(name);
        // The earlier length test uses a lower bound, so the exact length is checked here. A
        // single four-byte UTF-8 character counts as one unit there but converts to two, and with
        // a bound of 1 it is dropped only at this point.
        if (wide.size() > bounds.nameLength)
            return true;
        bool isFolder = entry.d_type == DT_DIR;
        // Some file systems do not report the type in the listing, so the entry itself is asked. A
        // link is not followed and so counts as no folder.
        if (entry.d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(::dirfd(dir.get()), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                return true; // removed meanwhile
            isFolder = S_ISDIR(st.st_mode);
        }
        if (take && !take(wide, isFolder))
            return true;
        // Written as a subtraction because a sum could overflow when the bound is the maximum;
        // `bytesKept` never exceeds the bound. With a bound of 10 and 7 kept, a name of 3 bytes
        // fits and one of 4 stops the listing.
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
    // Reaching a bound is still success, told by the flags. The swap releases the memory, which
    // clear() would not have to do.
    if (listing.tooLarge)
        std::vector<FolderEntry>().swap(listing.entries);
    else if (!listing.more)
        detail::sortAsNtfsLists(listing.entries,
                                [](const FolderEntry& entry) -> const std::u16string& { return entry.name; });
    setLastError(ErrorSuccess);
    return true;
}

std::shared_ptr<const OpenFolder> openOrMakeFolderAt(const OpenFolder& folder, std::u16string_view name)
{
    // Others may remove or replace the folder between the making and the opening: it is
    // looked at again, a few times at most.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string entry;
        struct stat st {};
        const int looked = lookUpEntry(folder, name, entry, st);
        if (looked == ENOENT) {
            // EEXIST means someone else made it first, which serves as well. Either way the loop
            // looks again, so a new folder takes two attempts: one makes it, the next finds and
            // opens it.
            if (::mkdirat(folder.descriptor(), entry.c_str(), 0777) != 0 && errno != EEXIST) {
                const int error = errno;
                setLastError(error == ENOENT || error == ENOTDIR ? ErrorPathNotFound : errorFromErrno(error));
                return nullptr;
            }
            continue;
        }
        if (looked != 0) {
            failedLookUp(looked);
            return nullptr;
        }
        if (S_ISLNK(st.st_mode)) {
            refuseLink(folder, entry);
            return nullptr;
        }
        if (!S_ISDIR(st.st_mode)) {
            setLastError(ErrorDirectory, detail::quotedEntry(folder, entry) + u" is no folder.");
            return nullptr;
        }
        const int descriptor = ::openat(folder.descriptor(), entry.c_str(), folderFlags | O_NOFOLLOW);
        if (descriptor >= 0) {
            setLastError(ErrorSuccess);
            return std::make_shared<const OpenFolder>(descriptor);
        }
        // These three errors mean the entry vanished or changed since it was looked at, so another
        // attempt may succeed. Any other error is final.
        if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) {
            setLastErrorFromErrno(errno);
            return nullptr;
        }
    }
    setLastError(ErrorDirectory, detail::quotedEntry(folder, toUtf8(name)) +
                                     u" was replaced by something else each time it was made or opened.");
    return nullptr;
}

bool removeEntryAt(const OpenFolder& folder, std::u16string_view name)
{
    std::string entry;
    struct stat st {};
    if (const int looked = lookUpEntry(folder, name, entry, st); looked != 0)
        return failedLookUp(looked);
    // A folder put there since it was looked at fails the unlink with EISDIR.
    if (S_ISDIR(st.st_mode) || ::unlinkat(folder.descriptor(), entry.c_str(), 0) != 0) {
        // errno is meaningful only if unlinkat ran, and a folder seen by the look-up skips that
        // call.
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        if (error == EISDIR)
            setLastError(ErrorDirectory, detail::quotedEntry(folder, entry) + u" is a folder.");
        else
            setLastError(error == ENOENT ? ErrorFileNotFound : errorFromErrno(error));
        return false;
    }
    setLastError(ErrorSuccess);
    return true;
}

bool moveEntryAside(const OpenFolder& folder, std::u16string_view name, std::u16string& newName)
{
    std::string entry;
    struct stat st {};
    if (const int looked = lookUpEntry(folder, name, entry, st); looked != 0)
        return failedLookUp(looked);
    const std::u16string spelled = fromUtf8(entry);
    constexpr unsigned namesTried = 1000;
    for (unsigned number = 1; number <= namesTried; ++number) {
        // to_chars writes no terminator; the zeroed last byte, kept out of its range, ends the
        // string.
        char digits[16] = {};
        std::to_chars(digits, digits + sizeof digits - 1, number);
        const std::u16string suffix = number == 1 ? u" (moved aside)" : u" (moved aside " + fromUtf8(digits) + u")";
        // The limit is in bytes, so the suffix is measured in UTF-8. With a NAME_MAX of 255, the
        // first suffix takes 14 bytes and leaves 241 for the name; " (moved aside 2)" takes 16 and
        // leaves 239.
        const std::u16string candidate =
            std::u16string(leadingCharactersWithin(spelled, NAME_MAX - toUtf8(suffix).size())) + suffix;
        const std::string aside = toUtf8(candidate);
        int result =
            ::renameat2(folder.descriptor(), entry.c_str(), folder.descriptor(), aside.c_str(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the exclusive rename: the name is looked at first.
            struct stat taken {};
            if (::fstatat(folder.descriptor(), aside.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
                continue;
            result = ::renameat(folder.descriptor(), entry.c_str(), folder.descriptor(), aside.c_str());
        }
        if (result == 0) {
            newName = candidate;
            setLastError(ErrorSuccess);
            return true;
        }
        // Only a taken name leads on to the next number. ENOENT here means the entry itself went
        // away after the look-up.
        if (errno != EEXIST && errno != ENOTEMPTY) {
            setLastError(errno == ENOENT ? ErrorFileNotFound : errorFromErrno(errno));
            return false;
        }
    }
    setLastError(ErrorAlreadyExists,
                 u"Every name tried for moving " + detail::quotedEntry(folder, entry) + u" aside is taken.");
    return false;
}

} // namespace host
