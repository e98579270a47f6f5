/*
 * Gives the archive and settings code the texts it raises or logs and the names that tell where an
 * event arose. A caller wraps the address of a message in LogText or LogTextBase, adds the
 * arguments for its placeholders, and joins a FNC_ name with a CLS_ name through KVR_SITE;
 * checkEntryPath and PersistentSettings::restoreSettings both work this way. The message numbers
 * differ from one another but follow the subject groups rather than numeric order, so look through
 * the whole list before giving a new message a number.
 */
#pragma once
// The message catalogue of namespace kvr::util (module 36).

#include "kvr/Namespaces.h"

namespace kvr::util::cat {

using ::kvr::ns::NS_kvr_util;

// --- ZIP engine: central directory, traditional encryption, raw deflate, zip files ---
KVR_MESSAGE(MSG_BadPassword, 2, u"Bad password.", NS_kvr_util);
KVR_MESSAGE(MSG_CanNotChangePosition, 3, u"Can not change position.", NS_kvr_util);
KVR_MESSAGE(MSG_CorruptZipFile, 4, u"Corrupt zip file.", NS_kvr_util);
// A placeholder such as [%1|Filename] is filled by position: %1 is the first argument given after
// the message. A changed order of placeholders therefore needs the same change wherever the
// message is used.
KVR_MESSAGE(MSG_FileAlreadyExists, 6, u"File '[%1|Filename]' already exists.", NS_kvr_util);
KVR_MESSAGE(MSG_FileNotFound, 7, u"File '[%1|Filename]' not found.", NS_kvr_util);
KVR_MESSAGE(MSG_NoPassword, 9, u"No password.", NS_kvr_util);
KVR_MESSAGE(MSG_UnableToOpenFile, 13, u"Unable to open file '[%1|Filename]'.", NS_kvr_util);
// Covers damaged directories and also a caller's excess: CentralZipDir::addEntry gives it for more
// than 65,535 entries, as the end record counts entries in 16 bits.
KVR_MESSAGE(MSG_WrongFormat, 15, u"Wrong format.", NS_kvr_util);
// Raised by checkEntryPath with the text of the refused path as its one argument.
KVR_MESSAGE(MSG_UnsafeEntryPath, 1001, u"The archive entry '[%1|Filename]' would be placed outside the target folder.",
            NS_kvr_util);
// Both limits come from field widths in the end record: 16 bits for the number of entries, 32 bits
// for the directory's size and offset. Archives beyond them need ZIP64 records, which
// CentralZipDir refuses.
KVR_MESSAGE(MSG_ArchiveTooLarge, 1002,
            u"The archive holds more than 65,535 entries or more than 4 GiB, which this program does not read.",
            NS_kvr_util);

// --- archives and their handlers ---------------------------------------------------
KVR_MESSAGE(MSG_TypeNotSupported, 11, u"Type not supported.", NS_kvr_util);
KVR_MESSAGE(MSG_NoWriteAccess, 17, u"No write access.", NS_kvr_util);
KVR_MESSAGE(MSG_CanNotAppendToFile, 18, u"Can not append to file.", NS_kvr_util);
KVR_MESSAGE(MSG_ArchiveIsClosed, 19, u"Archive is closed.", NS_kvr_util);
KVR_MESSAGE(MSG_CouldNotSaveLog, 20, u"Could not save the log to [%1|filename].", NS_kvr_util);
KVR_MESSAGE(MSG_NoHandlerForMode, 1010,
            u"The archive '[%1|Filename]' can not be opened with the open mode [%2|open mode].", NS_kvr_util);
KVR_MESSAGE(MSG_ArchiveNotClosed, 1005, u"The archive '[%1|Path]' could not be finished; its last changes may be lost.",
            NS_kvr_util);
// Takes the entry, the archive and then the limit; the next message takes the limit first, so
// arguments cannot be carried over from one to the other unchanged.
KVR_MESSAGE(MSG_SettingsEntryTooLarge, 1006,
            u"The entry '[%1|Filename]' of '[%2|Filename]' holds more than [%3|Limit] bytes; it is not read.",
            NS_kvr_util);
// Adjacent literals join into one text, so the space before a closing quote is what separates the
// words at each break.
KVR_MESSAGE(MSG_InflationBudgetSpent, 1007,
            u"The settings archives read together have given [%1|Limit] bytes, all they may; the entry "
            u"'[%2|Filename]' of '[%3|Filename]' is not read.",
            NS_kvr_util);
// Two limits come before the file name: %1 counts entries, %2 counts bytes of central directory.
KVR_MESSAGE(MSG_DirectoryBudgetSpent, 1008,
            u"The settings archives read together may list [%1|Limit] entries in [%2|Limit] bytes of their central "
            u"directories; the directory of '[%3|Filename]' holds more than is left, and the archive is not read.",
            NS_kvr_util);
KVR_MESSAGE(MSG_ArchiveChangesNotWritten, 1041,
            u"An archive was released without writing its directory; the entries added since it was last written are "
            u"lost.",
            NS_kvr_util);

// --- data folders -------------------------------------------------------------------
KVR_MESSAGE(MSG_NoDocumentsFolder, 1003, u"The documents folder of the user is not known.", NS_kvr_util);
KVR_MESSAGE(MSG_NoCommonDataFolder, 1004, u"The folder for data shared by all users is not known.", NS_kvr_util);

// --- persistent settings ---------------------------------------------------------
KVR_MESSAGE(MSG_UnableToGetDefaultPersistentSettings, 12, u"Unable to get the default persistent settings.",
            NS_kvr_util);
KVR_MESSAGE(MSG_UnableToReadPersistentSettings, 14, u"Unable to read the persistent settings.", NS_kvr_util);
// Used only for the log by PersistentSettings::writeLogged. A caller that stores with writeNow
// gets the storage's own exception instead, without this text around it.
KVR_MESSAGE(MSG_UnableToWritePersistentSettings, 23, u"Unable to write the persistent settings.", NS_kvr_util);

// The CLS_ names are the second argument of KVR_SITE, after the function's name.
KVR_LOG_NAME(CLS_CentralZipDir, NS_kvr_util);
KVR_LOG_NAME(CLS_ZipEntry, NS_kvr_util);
KVR_LOG_NAME(CLS_ZipStream, NS_kvr_util);
KVR_LOG_NAME(CLS_Zipfile, NS_kvr_util);
KVR_LOG_NAME(CLS_ZipfileStream, NS_kvr_util);

KVR_LOG_NAME(CLS_PersistentSettings, NS_kvr_util);
KVR_LOG_NAME(CLS_Archive, NS_kvr_util);
KVR_LOG_NAME(CLS_ArchiveHandler, NS_kvr_util);
KVR_LOG_NAME(CLS_ArchiveManifest, NS_kvr_util);
KVR_LOG_NAME(CLS_DirectoryHandler, NS_kvr_util);
KVR_LOG_NAME(CLS_ShadowDirectoryHandler, NS_kvr_util);
KVR_LOG_NAME(CLS_EmbeddedArchiveHandler, NS_kvr_util);
KVR_LOG_NAME(CLS_ReplacingStream, NS_kvr_util);
KVR_LOG_NAME(CLS_ZipfileHandler, NS_kvr_util);
KVR_LOG_NAME(CLS_EncryptedZipArchive, NS_kvr_util);
KVR_LOG_NAME(CLS_LogFile, NS_kvr_util);

// The FNC_ names are the first argument of KVR_SITE. They need not match the function that holds
// the call: writeLogged reports its failures under FNC_writeSettingsNow, the step that failed.
KVR_LOG_NAME(FNC_getDocumentsDirectory, NS_kvr_util);
KVR_LOG_NAME(FNC_getCommonDataDirectory, NS_kvr_util);

KVR_LOG_NAME(FNC_checkHandler, NS_kvr_util);
KVR_LOG_NAME(FNC_close, NS_kvr_util);
KVR_LOG_NAME(FNC_release, NS_kvr_util);
KVR_LOG_NAME(FNC_readArray, NS_kvr_util);
KVR_LOG_NAME(FNC_writeArray, NS_kvr_util);
KVR_LOG_NAME(FNC_openForReading, NS_kvr_util);
KVR_LOG_NAME(FNC_create, NS_kvr_util);
KVR_LOG_NAME(FNC_commit, NS_kvr_util);
KVR_LOG_NAME(FNC_createHandler, NS_kvr_util);
KVR_LOG_NAME(FNC_writeToZipArchive, NS_kvr_util);
KVR_LOG_NAME(FNC_checkWritable, NS_kvr_util);
KVR_LOG_NAME(FNC_fromArray, NS_kvr_util);

KVR_LOG_NAME(FNC_init, NS_kvr_util);
KVR_LOG_NAME(FNC_nextEntry, NS_kvr_util);
KVR_LOG_NAME(FNC_addEntry, NS_kvr_util);
KVR_LOG_NAME(FNC_toStoredName, NS_kvr_util);
KVR_LOG_NAME(FNC_checkEntryPath, NS_kvr_util);
KVR_LOG_NAME(FNC_setPosition, NS_kvr_util);
KVR_LOG_NAME(FNC_read, NS_kvr_util);
KVR_LOG_NAME(FNC_write, NS_kvr_util);
KVR_LOG_NAME(FNC_open, NS_kvr_util);
KVR_LOG_NAME(FNC_openReadStream, NS_kvr_util);
KVR_LOG_NAME(FNC_openWriteStream, NS_kvr_util);
KVR_LOG_NAME(FNC_closeEntry, NS_kvr_util);
KVR_LOG_NAME(FNC_isEncrypted, NS_kvr_util);
KVR_LOG_NAME(FNC_getCrc, NS_kvr_util);
KVR_LOG_NAME(FNC_getUncompressedSize, NS_kvr_util);
KVR_LOG_NAME(FNC_getFileProperties, NS_kvr_util);
KVR_LOG_NAME(FNC_checkPassword, NS_kvr_util);
KVR_LOG_NAME(FNC_restoreSettings, NS_kvr_util);
KVR_LOG_NAME(FNC_PersistentSettings, NS_kvr_util);
KVR_LOG_NAME(FNC_writeSettingsNow, NS_kvr_util);

} // namespace kvr::util::cat
