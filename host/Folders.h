#pragma once
// Folders walked, and changed, through their descriptors. A walk opens each folder
// from the open folder above it, by the name that folder's listing gave and never
// through a symbolic link, so that a tree other users may change cannot lead it
// elsewhere, however its folders are renamed or swapped meanwhile, and so that no call
// costs more the deeper the folder lies. The files it finds are opened from the same
// open folders (openFileInFolder, Files.h); so are the entries of a folder that others
// may write made, renamed and removed, where it was opened, whatever has become of its
// path.

#include "host/Paths.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct FolderEntry {
    std::u16string name;
    // A folder itself; a symbolic link, to a folder or not, is none.
    bool isFolder = false;
};

// Opens the folder a Windows path names, reached as every call reaches it (below the
// shared folder level by level, refusing a link). Null with the last error set.
std::shared_ptr<const OpenFolder> openFolder(std::u16string_view path);
// Opens the folder `name` (one component) of an open folder. A symbolic link there is
// refused (ErrorCantResolveFilename) wherever the folder lies. Null with the last
// error set.
std::shared_ptr<const OpenFolder> openFolderAt(const OpenFolder& folder, std::u16string_view name);
// The entry `name` (one component) of an open folder as its listing would give it,
// looked up by that very spelling without following a link; none (with the last error
// set) when there is none, or when `name` is no Windows component.
std::optional<FolderEntry> findEntry(const OpenFolder& folder, std::u16string_view name);

// What a listing may take: the names it may read, the longest name it keeps (in UTF-16
// code units), and the bytes the names it keeps may take together (as the folder lists
// them, in UTF-8). A longer name is read and counted, but passed over before it is
// converted or kept, so that names no caller could use cost no memory.
struct ListingBounds {
    std::size_t names = std::numeric_limits<std::size_t>::max();
    std::size_t nameLength = std::numeric_limits<std::size_t>::max();
    std::size_t bytes = std::numeric_limits<std::size_t>::max();
};

// What a listing of a folder gave: its entries, sorted as NTFS lists them, without
// "." and ".." and without the names that cannot be one component of a Windows path;
// how many names it read (those left out included), whether there were more than
// it was allowed to read (the entries are then not sorted), and whether the names it
// would keep take more bytes than it may keep (it then stops, keeping no entry).
struct FolderListing {
    std::vector<FolderEntry> entries;
    std::size_t namesRead = 0;
    bool more = false;
    bool tooLarge = false;
};

// Which entries a listing takes; the others are read and counted, but not kept.
using ListingFilter = std::function<bool(std::u16string_view name, bool isFolder)>;

// Lists an open folder within `bounds`, taking only the entries `take` accepts (every
// entry without it). False (with the last error set) when the folder cannot be read.
[[nodiscard]] bool listFolder(const OpenFolder& folder, const ListingBounds& bounds, FolderListing& listing,
                              const ListingFilter& take = {});

// --- changing the entries of an open folder --------------------------------------------
// An entry that the caller names is looked up ignoring letter case, as in a path (as
// spelled first, else the first match in listing order), and is never followed when it
// is a symbolic link.

// The folder `name` of an open folder, made as createDirectory makes one when nothing
// stands there. Null with the last error set: ErrorCantResolveFilename naming a link
// there, ErrorDirectory naming anything else that is no folder (a file, a FIFO), else
// the failure to make or open it.
std::shared_ptr<const OpenFolder> openOrMakeFolderAt(const OpenFolder& folder, std::u16string_view name);
// Removes the entry `name`, which is no folder: a file, read-only or not, a FIFO, or a
// link itself. False with ErrorFileNotFound when there is none, ErrorDirectory for a
// folder.
[[nodiscard]] bool removeEntryAt(const OpenFolder& folder, std::u16string_view name);
// Renames the entry `name`, whatever it is, within its folder to the first free name of
// "<name> (moved aside)", "<name> (moved aside 2)", ... (the part taken from `name`
// shortened where the whole would be longer than a host name may be), which `newName`
// receives; nothing is ever replaced. ErrorFileNotFound when there is no entry,
// ErrorAlreadyExists when every name tried is taken.
[[nodiscard]] bool moveEntryAside(const OpenFolder& folder, std::u16string_view name, std::u16string& newName);

} // namespace host
