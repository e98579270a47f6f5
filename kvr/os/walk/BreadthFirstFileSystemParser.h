#pragma once
// The files of a whole directory tree that match a wildcard pattern, breadth first:
// every matching file of one depth, in listing order, before anything deeper, so that
// for files that all lie at one depth the order is that of the depth-first walk.
//
// Each folder is opened from the open folder above it, by the name that folder's
// listing gave and never through a symbolic link: a tree that other users may change
// cannot lead the walk elsewhere, however its folders are renamed or swapped
// meanwhile, and what the walk costs grows with the folders and names it meets, not
// with their depth. It holds a few folders open at a time and reaches a folder again
// from the nearest of them above it. A file it reports is opened from the folder that
// listed it (getFolder, OsFile::openInFolder), never by its path.
//
// A tree's own layout can be walked first: the folders whose names, level by level, are
// those the tree's owner gives them, and the matching files of the deepest of them, in
// the walk's order. Only then does the walk go anywhere else, so that nothing others
// put beside or above those folders is examined before them; the rest of the tree
// follows breadth first, passing over the files already reported. The layout's
// listings take only the layout's names: a name that is not one costs only its reading.
//
// Bounds on what it examines end it early on a tree far larger than it is meant for,
// and it tells which one stopped it. A folder that cannot be opened or listed (closed
// to this user, removed or swapped meanwhile) is passed over, and so is every folder
// and file whose full path would be longer than the longest path it takes: such names
// are passed over as they are read, before they cost memory. A folder whose names
// would take more memory than one listing may keep is left out, and told, and the walk
// goes on with the others: one folder stuffed with names hides nothing beside it.

#include "kvr/os/walk/DirectoryParser.h"
#include "kvr/LogItem.h"
#include "kvr/os/OsFile.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {
class OpenFolder;
}

namespace kvr::os {

class BreadthFirstFileSystemParser : public DirectoryParser {
public:
    struct Bounds {
        // Openings of folders, the start directory's and those of a folder reached
        // again included.
        std::size_t folderOpenings;
        // Names read from the listings of the folders.
        std::size_t names;
        // Matching files reported.
        std::size_t files;
        // Characters of the full path of a folder entered or a file reported.
        std::size_t pathLength;
        // Bytes the names kept of one folder's listing may take (as the folder lists
        // them): far more than any folder not stuffed with names holds, and little
        // enough that the listing, which keeps them in UTF-16 and sorts them on folded
        // copies, stays within some tens of megabytes. A folder whose names take more is
        // left out.
        std::size_t listingBytes = 16u << 20;
    };
    // The bound that ends a walk early.
    enum class Bound { FolderOpenings, Names, LayoutNames, Files };

    // The folders walked first: below the start directory, those whose names the
    // test of their level accepts (the first test for the start directory's own
    // folders), inside such folders only; the matching files of the last level's.
    struct Layout {
        std::vector<std::function<bool(std::u16string_view name)>> levels;
        // Names read from the layout's listings, those they pass over included; they
        // do not count against Bounds::names, which the rest of the walk takes.
        std::size_t names = 0;
        // The file the tree's owner writes in each of the last level's folders, found by
        // that very name before the folder is listed and reported there first: nothing
        // listed beside it can spend a bound before it, or hide it. Empty for none.
        std::u16string firstFile = {};
    };

    // An empty pattern matches every file. A start directory that cannot be opened or
    // listed raises "Can not find files." with the system's reason.
    BreadthFirstFileSystemParser(const WindowsPath& startDirectory, const std::u16string& pattern,
                                 const Bounds& bounds);
    BreadthFirstFileSystemParser(const WindowsPath& startDirectory, const std::u16string& pattern, const Bounds& bounds,
                                 Layout layout);
    ~BreadthFirstFileSystemParser() override;
    BreadthFirstFileSystemParser(const BreadthFirstFileSystemParser&) = delete;
    BreadthFirstFileSystemParser& operator=(const BreadthFirstFileSystemParser&) = delete;

    // Equal when both are at their end or both are not.
    bool equals(const DirectoryParser& other) const override;
    void next() override;
    // The current file relative to the start directory (dir\sub\file.txt).
    const WindowsPath& getPath() const override { return current_; }
    bool isValid() const override { return valid_; }
    bool isDirectory() const override { return false; }
    // The current file's name as the folder that holds it listed it, and that folder,
    // held open: the file is opened from there by that name.
    const std::u16string& getName() const { return files_[nextFile_ - 1]; }
    OpenFolder getFolder() const;
    // Whether the walk ended at a bound, leaving a part of the tree not examined, and
    // which bound that was.
    bool stoppedAtBound() const { return stoppedAt_.has_value(); }
    std::optional<Bound> stoppedAt() const { return stoppedAt_; }
    // The first folder left out because its names take more than Bounds::listingBytes,
    // told as a warning that names it; null while none was.
    const LogItem* getFolderLeftOut() const { return folderLeftOut_ ? &*folderLeftOut_ : nullptr; }

private:
    // A folder met: its place in the tree; the start directory is the first.
    struct Folder {
        std::size_t parent;
        std::u16string name;
        std::size_t pathLength;
        std::size_t depth;
        // Whether it and the folders above it are the layout's.
        bool onLayout;
    };
    using Held = std::shared_ptr<const host::OpenFolder>;

    void moveToMatch();
    // Opens a folder met, from the nearest held folder above it; null when it cannot
    // be opened or a bound is reached.
    Held open(std::size_t folder);
    Held held(std::size_t folder);
    void hold(std::size_t folder, Held open);
    // Reads a folder's entries: its matching files become the ones to report, its
    // subfolders the last ones met. False when it cannot be listed.
    bool list(std::size_t folder, const Held& open);
    // The walk beyond the layout, from the start directory again.
    void leaveLayout();
    bool isLayoutLeaf(const Folder& folder) const
    {
        return !layout_.levels.empty() && folder.onLayout && folder.depth == layout_.levels.size();
    }
    std::u16string relativePath(std::size_t folder) const;
    // Tells that the folder is left out for the bytes of its names (the first one only).
    void leaveOut(std::size_t folder);
    void stopAtBound(Bound bound);

    WindowsPath startDirectory_;
    std::u16string pattern_;
    Bounds bounds_;
    Layout layout_;
    // Whether the layout is being walked.
    bool inLayout_ = false;
    std::size_t layoutNamesRead_ = 0;
    std::vector<Folder> folders_;
    std::size_t nextFolder_ = 0;
    std::size_t openings_ = 0;
    std::size_t namesRead_ = 0;
    std::size_t reported_ = 0;
    // The folders held open, the one used last at the back; the start directory is
    // held throughout.
    std::vector<std::pair<std::size_t, Held>> held_;
    Held start_;
    // The folder whose matching files are reported now.
    Held listed_;
    std::size_t listedFolder_ = 0;
    std::u16string listedPath_;
    std::vector<std::u16string> files_;
    std::size_t nextFile_ = 0;
    WindowsPath current_;
    bool valid_ = false;
    std::optional<Bound> stoppedAt_;
    // A bound that a listing reached after the file found by name before it: the walk
    // stops once that file is reported.
    std::optional<Bound> stopAfterFiles_;
    std::optional<LogItem> folderLeftOut_;
};

} // namespace kvr::os
