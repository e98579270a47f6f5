#pragma once
// Files and directories with the semantics the framework expects of Windows:
// attributes and times, creating and removing directories, deleting, copying and
// moving files, file handles and directory searches. Every call takes Windows paths
// (see Paths.h), returns false (or an invalid value) on failure and then sets the
// per-thread last error (see Error.h).
//
// The Windows rules that differ from POSIX hold even for a privileged user: a
// read-only file cannot be deleted or opened for writing, a move never replaces an
// existing target, a copy keeps the modification time and the DOS attributes.

#include "host/Paths.h"

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace host {

using FileHandle = int;
inline constexpr FileHandle InvalidFileHandle = -1;

enum FileAttribute : std::uint32_t {
    FileAttributeReadOnly = 0x1,
    FileAttributeHidden = 0x2,
    FileAttributeSystem = 0x4,
    FileAttributeDirectory = 0x10,
    FileAttributeArchive = 0x20,
    FileAttributeNormal = 0x80,
    FileAttributeTemporary = 0x100,
    FileAttributeReparsePoint = 0x400,
};
inline constexpr std::uint32_t InvalidFileAttributes = 0xFFFFFFFF;

// Read-only is the absence of every write bit. Hidden, system and archive live in
// the extended attribute "user.DOSATTRIB" where the file system allows it. A
// symbolic link is followed; a dangling one reports the reparse-point attribute.
std::uint32_t getFileAttributes(std::u16string_view path);
// Changes the mode bits only when the read-only state changes, so that the access
// list of a file (its mask) keeps the write rights it grants to groups.
[[nodiscard]] bool setFileAttributes(std::u16string_view path, std::uint32_t attributes);
// The same on an open file.
[[nodiscard]] bool setFileAttributesByHandle(FileHandle handle, std::uint32_t attributes);

// Times are Windows file times: 100-nanosecond units since 1601-01-01 UTC.
struct FileAttributeData {
    std::uint32_t attributes = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t lastAccessTime = 0;
    std::uint64_t lastWriteTime = 0;
    std::uint64_t size = 0;
};
[[nodiscard]] bool getFileAttributesEx(std::u16string_view path, FileAttributeData& data);
// The same of an open file.
[[nodiscard]] bool getFileAttributesByHandle(FileHandle handle, FileAttributeData& data);

// The same device and inode, and the same size and last-write time: the same file,
// unchanged. Two names that lead to one identity lead to the same content.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t lastWriteNanoseconds = 0; // since 1970
    auto operator<=>(const FileIdentity&) const = default;
};
// The identity of an open file, whatever has become of the names it was opened by.
[[nodiscard]] bool getFileIdentityByHandle(FileHandle handle, FileIdentity& identity);
// Null leaves a time as it is. A creation time cannot be set on this host; it is
// ignored without failing.
[[nodiscard]] bool setFileTime(std::u16string_view path, const std::uint64_t* creationTime, const std::uint64_t* lastAccessTime,
                 const std::uint64_t* lastWriteTime);
// The same on an open file, so that the times go to the file that was opened whatever
// happens to its name.
[[nodiscard]] bool setFileTimeByHandle(FileHandle handle, const std::uint64_t* creationTime,
                                       const std::uint64_t* lastAccessTime, const std::uint64_t* lastWriteTime);
std::uint64_t getSystemTimeAsFileTime();
std::uint64_t fileTimeToLocalFileTime(std::uint64_t fileTime);
std::uint64_t localFileTimeToFileTime(std::uint64_t localFileTime);

// `mode` is the POSIX mode of the new directory before the umask or an inherited
// access list apply; creation is exclusive (an existing name fails).
[[nodiscard]] bool createDirectory(std::u16string_view path, unsigned mode = 0777);
[[nodiscard]] bool removeDirectory(std::u16string_view path);
[[nodiscard]] bool deleteFile(std::u16string_view path);
[[nodiscard]] bool copyFile(std::u16string_view source, std::u16string_view target, bool failIfExists);
[[nodiscard]] bool moveFile(std::u16string_view source, std::u16string_view target);

// --- file handles ----------------------------------------------------------------

enum FileAccess : std::uint32_t {
    GenericRead = 0x80000000,
    GenericWrite = 0x40000000,
};

enum CreationDisposition : int {
    CreateNew = 1,
    CreateAlways = 2,
    OpenExisting = 3,
    OpenAlways = 4,
    TruncateExisting = 5,
};

enum MoveMethod : int {
    FileBegin = 0,
    FileCurrent = 1,
    FileEnd = 2,
};

// `attributes` of a new file: read-only gives no write bits, temporary makes the
// file private to its owner (mode 0600). Directories cannot be opened, and reading
// opens regular files only, as does writing where the path follows no link at the
// object (below the shared folder, or under TrustedOnly): anything else (a FIFO, a
// device, a socket, also behind a link) is "access denied" at once, never waited for.
FileHandle createFile(std::u16string_view path, std::uint32_t access, CreationDisposition disposition,
                      std::uint32_t attributes = 0);
// Opens for reading, as createFile(path, GenericRead, OpenExisting) does, a regular
// file whose path is resolved under `policy` level by level (see LinkPolicy); `folder`
// (when given) receives the folder that holds the file, held open, so that the files
// beside it can be opened from that very folder. A folder at the path is
// ErrorDirectory.
FileHandle openFileForReading(std::u16string_view path, LinkPolicy policy,
                              std::shared_ptr<const OpenFolder>* folder = nullptr);
// Opens for reading the regular file `name` of an open folder, its name looked up
// ignoring case as in a path. A symbolic link there is refused
// (ErrorCantResolveFilename, naming it, and saying whether it lies below the shared
// folder), never followed; "file not found" when there is none.
FileHandle openFileInFolder(const OpenFolder& folder, std::u16string_view name);
// Reads up to `count` bytes; fewer only at the end of the file.
[[nodiscard]] bool readFile(FileHandle handle, void* buffer, std::uint32_t count, std::uint32_t& bytesRead);
// Reads like readFile from `offset` (the file position when negative); from an
// offset, the file position stays where it was.
[[nodiscard]] bool readFileAt(FileHandle handle, std::int64_t offset, void* buffer, std::uint32_t count,
                              std::uint32_t& bytesRead);
// Writes all `count` bytes, or fails; `bytesWritten` tells how far it got.
[[nodiscard]] bool writeFile(FileHandle handle, const void* buffer, std::uint32_t count, std::uint32_t& bytesWritten);
[[nodiscard]] bool flushFileBuffers(FileHandle handle);
// The handle is released even when the close reports an error.
[[nodiscard]] bool closeHandle(FileHandle handle);
[[nodiscard]] bool setFilePointer(FileHandle handle, std::int64_t distance, int moveMethod, std::uint64_t* newPosition);
[[nodiscard]] bool getFileSize(FileHandle handle, std::uint64_t& size);
// Ends the file at the handle's position.
[[nodiscard]] bool setEndOfFile(FileHandle handle);

// --- replacing a file ---------------------------------------------------------------

// A new, empty file beside `target` (in its folder, under a hidden name of its own,
// within the length a host name may have even for a target of the longest name)
// for writing the target's new content, open for reading and writing; its Windows
// path is set in `temporaryPath`, and `replacing` (when given) tells whether anything
// stands at the target now. It takes the access list (or mode) and the DOS
// attributes of an existing target file; a new one, and one that replaces a symbolic
// link, gets 0666 less the umask: a link at the target is replaced, never followed.
// "Access denied" when the target is a directory or a read-only file, "path not
// found" when its folder is missing.
[[nodiscard]] FileHandle createReplacementFile(std::u16string_view target, std::u16string& temporaryPath,
                                               bool* replacing = nullptr);
// Starts writing the file's dirty pages to the disk without waiting for them, so
// that a later flush finds the work done. Only a hint: a file system that cannot
// start it early succeeds.
[[nodiscard]] bool startWriteback(FileHandle handle);
// Waits until the file's data, and what is needed to read it back, is on the disk.
[[nodiscard]] bool flushFileData(FileHandle handle);
// Removes the replacement files (see createReplacementFile) that processes which are
// gone left in `folder`: a process killed while it wrote. Only this user's regular
// files under the hidden names this layer gives are removed
// (".<name>.<process>-<counter>.tmp", the part taken from the target's name shortened
// where the whole would be longer than a host name may be), and this user's folders so
// named that only this user may enter (see HeldReplacement), with their files; those of
// running processes stay.
// Returns how many were removed; a folder that cannot be read has none.
std::size_t removeLeftReplacementFiles(std::u16string_view folder);
// Removes a replacement file that is not wanted after all, read-only or not: unlike
// deleteFile, which keeps the Windows rule for the files of users.
[[nodiscard]] bool discardReplacementFile(std::u16string_view replacement);
// Renames `replacement` over `replaced` in one step: a reader sees the old file or
// the new one, never neither. Both lie in one folder; `replaced` need not exist.
[[nodiscard]] bool replaceFile(std::u16string_view replaced, std::u16string_view replacement);

// --- replacing an entry of a folder that others may write ---------------------------

// A replacement of the entry `name` of an open folder that other users may write to
// (one below the shared folder). Its new content is written in a folder of its own
// inside that folder, under the hidden name a replacement file would have, which only
// this process's user may enter: no other user can read, remove or replace the content
// there. Its commit renames the content from there into the folder, by the descriptors
// held, whatever has become of their paths.
struct HeldReplacement {
    std::shared_ptr<const OpenFolder> folder;  // whose entry it replaces
    std::shared_ptr<const OpenFolder> staging; // its own folder inside `folder`
    std::string stagingName;                   // that folder's host name in `folder`
    std::string name;                          // the entry's name as given, the content's in `staging`
};
// Makes the replacement's own folder and the new, empty content in it, open for reading
// and writing; `replacement` receives them. The content gets what a new file made in
// `folder` gets (the folder's inherited access list, else 0666 less the umask), never
// the rights of what stands at the entry, which another user may have put there.
// ErrorInvalidName for a name that cannot be one component of a Windows path.
[[nodiscard]] FileHandle createHeldReplacement(const std::shared_ptr<const OpenFolder>& folder,
                                               std::u16string_view name, HeldReplacement& replacement);
// Renames the content over the entry (found ignoring case; an entry of another case
// keeps its spelling) in one step, whatever stands there: a file, read-only or not, a
// link (never followed), a FIFO. A folder there is moved aside first (moveEntryAside,
// Folders.h), and again when another takes its place meanwhile, a few times at most
// (then ErrorAlreadyExists). Without `mayReplace`, anything at the entry is
// ErrorAlreadyExists and nothing is renamed. Then the replacement's own folder goes.
[[nodiscard]] bool commitHeldReplacement(const HeldReplacement& replacement, bool mayReplace);
// Removes the content and the replacement's own folder; the entry stays as it was.
[[nodiscard]] bool discardHeldReplacement(const HeldReplacement& replacement);
// removeLeftReplacementFiles of an open folder, the own folders of held replacements
// that processes which are gone left there included.
std::size_t removeLeftReplacementFilesIn(const OpenFolder& folder);

// --- directory searches ------------------------------------------------------------

struct FindData {
    std::uint32_t attributes = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t lastAccessTime = 0;
    std::uint64_t lastWriteTime = 0;
    std::uint64_t size = 0;
    std::u16string name;
};

// A running search over one directory. Entries come sorted as NTFS lists them
// (letter case ignored), "." and ".." first except at a drive root. A symbolic link
// is reported as itself (reparse point, never a directory), so walks that descend
// into directories do not follow it.
class DirectorySearch {
public:
    virtual ~DirectorySearch() = default;
    // The next entry; false with "no more files" at the end.
    virtual bool next(FindData& data) = 0;
};

// Starts a search for "<directory>\<pattern>" ('*' and '?' wildcards, letter case
// ignored, "*.*" matches every name). Null with "file not found" when nothing
// matches, "path not found" when the directory is missing.
std::unique_ptr<DirectorySearch> findFirstFile(std::u16string_view pathAndPattern, FindData& data);

} // namespace host
