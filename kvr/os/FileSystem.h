#pragma once
// Operations on files and directories named by Windows paths. Every failure throws
// kvr::Exception with a message of the OS layer's catalogue; where a system call
// failed, the system's error text is the item's data.

#include "kvr/os/WindowsPath.h"

#include <cstdint>
#include <string>

namespace kvr::os {

enum OverwriteMode : std::int32_t {
    MayOverwrite = 0,    // an existing target is replaced
    MayNotOverwrite = 1, // an existing target makes the copy fail (so does every other value)
};

// "May overwrite", "May not overwrite", or an empty developer text.
std::u16string getOverwriteModeText(std::int32_t mode);

// The platform's line end, which the debug dumps of every subsystem use.
inline constexpr char16_t lineEnd[] = u"\r\n";

// The text of the calling thread's last system error, as the system words it
// (usually ending with a line break).
std::u16string getLastErrorText();

// Shell folder numbers of the special folders.
enum SpecialFolder : int {
    FolderDesktop = 0x0000,
    FolderPrograms = 0x0002,
    FolderPersonal = 0x0005,
    FolderStartup = 0x0007,
    FolderSendTo = 0x0009,
    FolderStartMenu = 0x000B,
    FolderDesktopDirectory = 0x0010,
    FolderCommonStartMenu = 0x0016,
    FolderCommonPrograms = 0x0017,
    FolderCommonStartup = 0x0018,
    FolderCommonDesktopDirectory = 0x0019,
    FolderAppData = 0x001A,
    FolderLocalAppData = 0x001C,
    FolderCommonAppData = 0x0023,
    FolderWindows = 0x0024,
    FolderSystem = 0x0025,
    FolderProgramFiles = 0x0026,
    FolderCommonDocuments = 0x002E,
};

class FileSystem {
public:
    FileSystem() = delete;

    // Never throw; false for anything whose attributes cannot be read.
    static bool exists(const WindowsPath& path);
    static bool isFile(const WindowsPath& path);
    static bool isDirectory(const WindowsPath& path);
    // A file, not a directory, that the path names itself rather than through a
    // symbolic link in its last component. Never throws.
    static bool isPlainFile(const WindowsPath& path);
    // Whether nothing stands at the path: neither the entry nor a folder on the way
    // exists. False when something does, and when that cannot be told (no access, or
    // a link on the way below the shared folder). Never throws.
    static bool isAbsent(const WindowsPath& path);

    static void createDirectory(const WindowsPath& path);
    // Creates the directory and every missing parent, from the top down.
    static void createPath(const WindowsPath& path);
    static void deleteEmptyDirectory(const WindowsPath& path);
    // Deletes the directory with everything below it (only the directory itself when
    // `onlyTheDirectoryItself` is set). The first failure ends it; what was deleted
    // stays deleted.
    static void deleteDirectoryTree(const WindowsPath& path, bool onlyTheDirectoryItself = false);

    static void deleteFile(const WindowsPath& path);
    static void copyFile(const WindowsPath& source, const WindowsPath& target, std::int32_t mode);
    // Never replaces an existing target.
    static void rename(const WindowsPath& source, const WindowsPath& target);
    static void copyDirectory(const WindowsPath& source, const WindowsPath& target, std::int32_t mode);

    // The user's temporary folder, without a trailing separator.
    static WindowsPath getTempDirectory();
    // A name in the temporary folder that did not exist; the pattern must hold "%1",
    // which becomes " " and eight hexadecimal digits (or nothing, for the first try
    // of an unnumbered name). The name is reserved by creating the file; it stays,
    // empty, when `keepFile` is set.
    static void generateTempFilename(WindowsPath& result, const std::u16string& pattern, bool numbered, bool keepFile);
    [[nodiscard]] static bool tryCreateTempFile(const WindowsPath& path, bool deleteAfterwards);
    // A new directory in the temporary folder that only the user may enter, made
    // exclusively: "Vantrel 00000000.tmp" for the measuring product, else
    // "Brenvik 00000000.tmp"; the next free number on a clash.
    static WindowsPath createUniqueTempDirectory();

    // Empty when the folder is unknown.
    static WindowsPath getSpecialFolder(int csidl);
    static WindowsPath getProgramFilesDirectory();
    static WindowsPath getCommonAppDataDirectory();
    static WindowsPath getPersonalDirectory();

    // Where a Windows path lies on the host, for the GUI library's own file dialogs,
    // which know only host paths: UTF-8, empty when the path cannot be mapped.
    static std::string toHostPath(const WindowsPath& path);
    // The names that look-ups on this thread have read from folder listings so far: a
    // path that names what is not there, or spells a name in other letter case, is
    // looked up in its folder's listing, which is kept while the folder is unchanged
    // unless the folder holds too many names to keep. A reader of paths that others
    // give bounds what its look-ups cost by this.
    static std::uint64_t getNamesListedByLookUps();
    // The Windows path of a host path: C:\... inside the prefix's drive_c, Z:\...
    // elsewhere; empty for an empty text.
    static WindowsPath fromHostPath(const std::string& hostPath);

private:
    static void copyDirectoryContents(const WindowsPath& source, const WindowsPath& target);
};

} // namespace kvr::os
