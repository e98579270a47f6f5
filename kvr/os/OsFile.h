#pragma once
// A file of the file system. Every operation but open, getOpenMode and isOpen needs
// an open file and raises "File is not open." otherwise.

#include "host/LinkPolicy.h"
#include "kvr/Catalogue.h"
#include "kvr/os/FileBase.h"

#include <memory>
#include <optional>
#include <string>

namespace host {
class OpenFolder;
struct HeldReplacement;
} // namespace host

namespace kvr::os {

// Which symbolic links the resolution of a path follows: the host's own policy (Follow
// for the administrator's paths, TrustedOnly for those that outside input names). Below
// the common application data folder none is, whatever is asked.
using LinkPolicy = host::LinkPolicy;

// What of a file and the way to it not every local user may read or pass (root and the
// file's owner aside): the first folder on the way from the host's root that they may
// not all search, or the file itself, where it lies now.
struct Unreadable {
    WindowsPath path;
    bool isFolder = false;
};

// A folder held open where a file was opened from it, or where a walk listed it, so
// that the files beside that file (or listed there) are opened from the very same
// folder, whatever happens to its name meanwhile. A folder that other users may write
// to (below the common application data folder) is changed through it too: its entries
// are removed and moved aside here, and replaced by kvr::os::ReplacementFile.
//
// What other users put in the way of such a change (a link, a file where a folder
// belongs, a name taken again and again) raises MSG_EntryInTheWay, naming the entry
// with the host's reason as the item's data; any other failure (of the disk, or of the
// process's rights) raises the operation's own message.
class OpenFolder {
public:
    OpenFolder() = default;
    // The folder at `path`, made when it is missing, and so is every missing folder
    // above it, each made and opened from the one above it and none through a link.
    // A link, or anything else that is no folder, on the way raises MSG_EntryInTheWay;
    // a folder that cannot be made MSG_CreateDirectoryFailed.
    static OpenFolder openMaking(const WindowsPath& path);

    bool isOpen() const { return folder_ != nullptr; }
    // The folder as the file's path (or the walk) named it.
    const WindowsPath& getPath() const { return path_; }

    // Removes the entry `name` (letter case ignored), whatever it is: a file, read-only
    // or not, a FIFO, a link (never followed); a folder is moved aside instead (see
    // moveAside), not deleted. False when there was none. A failure raises
    // MSG_DeleteFileFailed (or what moveAside raises).
    bool removeEntry(const std::u16string& name) const;
    // Moves the entry `name` aside, in this folder, to the first free name of
    // "<name> (moved aside)", "<name> (moved aside 2)", ...: the path of the new name.
    // Raises MSG_EntryInTheWay when every name tried is taken, MSG_RenameFailed otherwise.
    WindowsPath moveAside(const std::u16string& name) const;

private:
    friend class OsFile;
    friend class BreadthFirstFileSystemParser;
    friend class ReplacementFile;
    std::shared_ptr<const host::OpenFolder> folder_;
    WindowsPath path_;
};

class OsFile : public FileBase {
public:
    OsFile() = default;
    // Closes an open file; a failure of that close is swallowed.
    ~OsFile() override;
    OsFile(const OsFile&) = delete;
    OsFile& operator=(const OsFile&) = delete;
    OsFile(OsFile&& other) noexcept;
    OsFile& operator=(OsFile&& other) noexcept;

    void open(const WindowsPath& path, std::int32_t mode) override;
    // Opens a regular file for reading (ModeRead), its path resolved level by level with
    // links followed as `links` allows; `folder` (when given) receives the folder that
    // holds the file, held open. Raises "Unable to open file" with the host's error
    // otherwise (a refused link, a folder, a FIFO, a missing file).
    void openForReading(const WindowsPath& path, LinkPolicy links, OpenFolder* folder = nullptr);
    // The same, but false, with nothing raised, when there is no file at the path:
    // nothing, a folder on the way missing, or a folder in its place.
    [[nodiscard]] bool openForReadingIfPresent(const WindowsPath& path, LinkPolicy links, OpenFolder* folder = nullptr);
    // Opens for reading the regular file `name` of an open folder (letter case ignored),
    // following no link. False when there is none; raises "Unable to open file" when
    // there is something else (a link, a folder) or it cannot be opened.
    [[nodiscard]] bool openInFolder(const OpenFolder& folder, const std::u16string& name);
    // What of this open file, found in `folder` (the folder it was opened in, or that its
    // opening gave), and of the way to it not every local user but root and the file's
    // owner may read or pass, as the kernel decides it for each class of users that the
    // mode and access list of the file and of each folder name; empty when each may. It
    // is judged as a file to be copied into the folder `destination`: the folders on the
    // way there (as far as it exists) are left out, for whoever may not pass them cannot
    // read anything put there either.
    std::optional<Unreadable> whatNotEveryUserMayRead(const OpenFolder& folder, const WindowsPath& destination) const;
    // Creates and opens (ModeReadWrite) a new file beside `target` that takes its
    // permissions; `temporary` receives its path, `replacing` (when given) whether
    // anything stands at the target. See ReplacementFile.
    void openReplacement(const WindowsPath& target, WindowsPath& temporary, bool* replacing = nullptr);
    // Creates and opens (ModeReadWrite) the new content of the entry `name` of an open
    // folder that others may write, in a folder of its own there (see ReplacementFile);
    // `replacement` receives where it lies.
    void openReplacementIn(const OpenFolder& folder, const std::u16string& name, host::HeldReplacement& replacement);
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    // Reads from `position`; the file position stays where it was.
    std::uint32_t readAt(std::uint64_t position, void* buffer, std::uint32_t count);
    void write(const void* buffer, std::uint32_t count) override;
    void close() override;
    void flush() override;
    // Starts writing the data to the disk without waiting for it.
    void startWriteback();
    // Waits until the data is on the disk (not the times and the like).
    void flushData();
    std::uint64_t getPosition() override;
    void setPosition(std::int64_t distance, std::int32_t origin) override;
    std::int32_t getOpenMode() const override { return mode_; }
    bool isOpen() const override { return handle_ >= 0; }
    std::uint64_t getSize() override;
    // Ends the file at the position.
    void setEndOfFile();

private:
    friend class WindowsFileProperties; // sets its properties on the open file
    friend class FileIdentity;          // reads it of the open file

    void checkOpen(const LogNameEntry& function) const;

    int handle_ = -1;
    std::int32_t mode_ = 0;
};

} // namespace kvr::os
