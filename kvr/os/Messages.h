/*
 * Gives the errors of the OS layer their numbers and texts, and names the classes and functions
 * they arise in. A throwing method hands over a message with its arguments, and a function name
 * with a class name as the site. Arguments are matched to %1, %2 and %3 by position, so
 * renumbering them in a text means changing the throwing calls as well. Message numbers do not
 * follow the order of the lines, but no two are equal, and a new message needs a free one.
 */
#pragma once
// The message catalogue of namespace kvr::os (module 48).

#include "kvr/Namespaces.h"

namespace kvr::os::cat {

using ::kvr::ns::NS_kvr_os;

// --- paths, files, directories, file properties and access rights ----------------
KVR_MESSAGE(MSG_AppendToFileFailed, 1, u"Append to file '[%1|Filename]' failed.", NS_kvr_os);
// Has no placeholder, so it is thrown without the path; creating a directory over an existing
// entry ends here.
KVR_MESSAGE(MSG_DirectoryAlreadyExists, 7, u"Can not create a directory that already exists.", NS_kvr_os);
KVR_MESSAGE(MSG_CanNotFindFiles, 8, u"Can not find files.", NS_kvr_os);
// Thrown by copyDirectory when the target exists and may not be replaced, or is not a directory.
// The third argument comes from getOverwriteModeText.
KVR_MESSAGE(MSG_CopyDirectoryFailed, 10,
            u"Failed to copy directory '[%1|source] to '[%2|Destination]'.\n"
            u"(Overwrite policy: [%3|overwrite policy description].)",
            NS_kvr_os);
KVR_MESSAGE(MSG_CopyFileFailed, 11,
            u"Error copying file '[%1|source]' to '[%2|destination]'.\n"
            u"(Overwrite policy: [%3|overwrite policy description].)",
            NS_kvr_os);
// When a tree is deleted, the path is that of the directory that could not be removed, which may
// lie below the one asked for.
KVR_MESSAGE(MSG_DeleteDirectoryFailed, 14, u"Error deleting directory '[%1|Path]'.", NS_kvr_os);
KVR_MESSAGE(MSG_DeleteFileFailed, 15, u"Can not delete file '[%1|Filename]'.", NS_kvr_os);
// Shared by FileSystem and OpenFolder, so the site, not the text, tells which of them failed.
KVR_MESSAGE(MSG_CreateDirectoryFailed, 16, u"Error creating directory '[%1|Path]'.", NS_kvr_os);
// Also thrown when the source of a directory copy exists but is a file.
KVR_MESSAGE(MSG_DirectoryDoesNotExist, 17, u"Directory '[%1|Path]' does not exist.", NS_kvr_os);
KVR_MESSAGE(MSG_CloseFileHandleFailed, 18, u"Could not close the file handle.", NS_kvr_os);
KVR_MESSAGE(MSG_FlushFailed, 20, u"Error flushing file buffer.", NS_kvr_os);
KVR_MESSAGE(MSG_GetFilePositionFailed, 21, u"Could not get the file position.", NS_kvr_os);
KVR_MESSAGE(MSG_ReadFailed, 23, u"Error reading data from a file.", NS_kvr_os);
KVR_MESSAGE(MSG_SetFilePositionFailed, 25, u"Could not set the file position.", NS_kvr_os);
KVR_MESSAGE(MSG_WriteFailed, 26, u"Error writing data to a file.", NS_kvr_os);
KVR_MESSAGE(MSG_FileNotOpen, 31, u"File is not open.", NS_kvr_os);
// Covers a temporary folder whose path is too long as well as one the host does not tell.
KVR_MESSAGE(MSG_NoTempDirectory, 36, u"Could not get a temporary directory.", NS_kvr_os);
KVR_MESSAGE(MSG_InternalError, 38, u"Internal error.", NS_kvr_os);
KVR_MESSAGE(MSG_InvalidFileSize, 40, u"Invalid file size.", NS_kvr_os);
// Found by an attribute query rather than a failed system call, so createPath attaches no system
// error text.
KVR_MESSAGE(MSG_PathExistsAsFile, 43, u"Path '[%1|Path]' already exists as a file.", NS_kvr_os);
// OpenFolder::moveAside gives the folder as the destination, because no new name exists when the
// move fails.
KVR_MESSAGE(MSG_RenameFailed, 44, u"Error renaming '[%1|Source]' to '[%2|Destination]'.", NS_kvr_os);
KVR_MESSAGE(MSG_OpenFileFailed, 57, u"Unable to open file '[%1|Filename]'.", NS_kvr_os);
KVR_MESSAGE(MSG_GetFilePropertiesFailed, 68, u"Can not get file properties of '[%1|Filename]'.", NS_kvr_os);
// The argument is the pattern as the caller gave it, not a finished file name.
KVR_MESSAGE(MSG_TempFilenamePatternInvalid, 77,
            u"Could not create a filename based on [%1|filename] for a temporary file.", NS_kvr_os);
KVR_MESSAGE(MSG_SetExtendedRightsFailed, 82, u"Could not set extended rights for '[%1|Path]'.", NS_kvr_os);
KVR_MESSAGE(MSG_ExtendedRightsOnLinkRefused, 1082,
            u"'[%1|Path]' is a symbolic link: extended rights are set on a real directory only.", NS_kvr_os);
KVR_MESSAGE(MSG_SetFilePropertiesFailed, 1083, u"Could not set the attributes and times of '[%1|Filename]'.",
            NS_kvr_os);
// Separate from the general creation failure, so that a caller's log shows that an entry blocks
// the place.
KVR_MESSAGE(MSG_EntryInTheWay, 1084, u"Something else stands in the way at '[%1|Path]'.", NS_kvr_os);
KVR_MESSAGE(MSG_FolderLeftOutOfWalk, 1085,
            u"The names in the folder '[%1|Path]' take more than [%2|Limit] bytes; the folder is not walked.",
            NS_kvr_os);
KVR_MESSAGE(MSG_CreateTempFileFailed, 91, u"Could not create temporary file: '[%1|filename]'.", NS_kvr_os);

// The class half of a site; a method pairs one of these with a function name below.
KVR_LOG_NAME(CLS_DirectoryParser, NS_kvr_os);
KVR_LOG_NAME(CLS_FileSystem, NS_kvr_os);
KVR_LOG_NAME(CLS_OsFile, NS_kvr_os);
KVR_LOG_NAME(CLS_ReplacementFile, NS_kvr_os);
KVR_LOG_NAME(CLS_OpenFolder, NS_kvr_os);
KVR_LOG_NAME(CLS_WindowsFileProperties, NS_kvr_os);
KVR_LOG_NAME(CLS_AccessRights, NS_kvr_os);

// The function half of a site. It need not be the throwing method's own name:
// createUniqueTempDirectory reports itself as createDirectory.
KVR_LOG_NAME(FNC_start, NS_kvr_os);
KVR_LOG_NAME(FNC_next, NS_kvr_os);
KVR_LOG_NAME(FNC_copyDirectory, NS_kvr_os);
KVR_LOG_NAME(FNC_createPath, NS_kvr_os);
KVR_LOG_NAME(FNC_generateTempFilename, NS_kvr_os);
KVR_LOG_NAME(FNC_getTempDirectory, NS_kvr_os);
KVR_LOG_NAME(FNC_deleteFile, NS_kvr_os);
KVR_LOG_NAME(FNC_copyFile, NS_kvr_os);
KVR_LOG_NAME(FNC_rename, NS_kvr_os);
KVR_LOG_NAME(FNC_createDirectory, NS_kvr_os);
KVR_LOG_NAME(FNC_deleteEmptyDirectory, NS_kvr_os);
KVR_LOG_NAME(FNC_open, NS_kvr_os);
KVR_LOG_NAME(FNC_read, NS_kvr_os);
KVR_LOG_NAME(FNC_write, NS_kvr_os);
KVR_LOG_NAME(FNC_close, NS_kvr_os);
KVR_LOG_NAME(FNC_flush, NS_kvr_os);
KVR_LOG_NAME(FNC_getPosition, NS_kvr_os);
KVR_LOG_NAME(FNC_setPosition, NS_kvr_os);
KVR_LOG_NAME(FNC_getSize, NS_kvr_os);
KVR_LOG_NAME(FNC_setEndOfFile, NS_kvr_os);
KVR_LOG_NAME(FNC_whatNotEveryUserMayRead, NS_kvr_os);
KVR_LOG_NAME(FNC_commit, NS_kvr_os);
KVR_LOG_NAME(FNC_openMaking, NS_kvr_os);
KVR_LOG_NAME(FNC_removeEntry, NS_kvr_os);
KVR_LOG_NAME(FNC_moveAside, NS_kvr_os);
KVR_LOG_NAME(FNC_WindowsFileProperties, NS_kvr_os);
KVR_LOG_NAME(FNC_grantFullPermissionOnContentsToAllUsers, NS_kvr_os);

} // namespace kvr::os::cat
