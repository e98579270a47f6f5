/*
 * Declares the texts the installer reports and the names its log entries use, each bound to the
 * namespace's log identity. Placeholders such as [%1|error] take the argument of that number, and
 * the words after the bar tell what it is. The numbers do not follow the order of the entries, so
 * look through all of them before choosing a new one. Names shared with the install library are
 * imported, which keeps a single definition.
 */
#pragma once
// The message catalogue of namespace kvr::app::installer (module 95).

#include "kvr/Namespaces.h"
#include "kvr/app/install/Messages.h"

namespace kvr::app::installer::cat {

using ::kvr::ns::NS_kvr_app_installer;

KVR_MESSAGE(MSG_UnexpectedStepFailure, 1001, u"The step ended with an unexpected error: [%1|error]",
            NS_kvr_app_installer);
// Raised by the copy of the payload files (kvr::app::install::PayloadCopy) in this
// namespace, as the installation page raised it.
using ::kvr::app::install::cat::MSG_SetAttributesFailed;

// A warning rather than a refusal: the text speaks of earlier versions losing the file, not of
// this one failing to read it.
KVR_MESSAGE(MSG_SettingsFileMayBecomeUnusable, 1,
            u"It might be possible that the CMM settings file '[%1|settings filename]'\nwill become unusable for "
            u"previous versions of Vantrel.",
            NS_kvr_app_installer);
KVR_MESSAGE(MSG_SettingsFileExists, 2, u"The settings filename '[%1|settings filename]' already exists.",
            NS_kvr_app_installer);
KVR_MESSAGE(MSG_SettingsFileInDefaultDirectory, 3, u"'[%1|settings filename]' is already in the default directory.",
            NS_kvr_app_installer);
KVR_MESSAGE(MSG_SettingsFileChanged, 1005,
            u"The CMM settings file '[%1|settings filename]' no longer reads as a CMM settings file of this or an "
            u"earlier version; it cannot be taken over.",
            NS_kvr_app_installer);
// The order of the arguments matters: first the user's file that is refused, then the upgrade's
// own file whose place it would take. Swapped, the text would blame the wrong one.
KVR_MESSAGE(MSG_SettingsFileNamedLikeOwnFile, 1004,
            u"The CMM settings file '[%1|settings filename]' would take the place of '[%2|Filename]', which the "
            u"upgrade writes itself; it cannot be taken over.",
            NS_kvr_app_installer);

// One file is enough to give up the settings of the whole directory, so both are named: the
// directory first, then the file that caused it.
KVR_MESSAGE(MSG_SettingsNotTakenOver, 1011,
            u"The settings of the earlier installation in '[%1|directory]' are not taken over:\n'[%2|Filename]' "
            u"has changed since the search for earlier installations, or cannot be taken.\nThe installation goes "
            u"on without these settings.",
            NS_kvr_app_installer);
KVR_MESSAGE(MSG_EarlierFileGone, 1012, u"There is no longer a file at '[%1|Filename]'.", NS_kvr_app_installer);
// Takes the user options file first and the CMM settings file it used to name second.
KVR_MESSAGE(MSG_UserOptionsChanged, 1013,
            u"The user options '[%1|Filename]' were rewritten since the search for earlier installations: they no "
            u"longer name the CMM settings file '[%2|settings filename]' in a form this version reads.",
            NS_kvr_app_installer);
// Wider than MSG_SettingsNotTakenOver: without the data directory the settings of all earlier
// installations are left out, not those of one.
KVR_MESSAGE(MSG_DataDirectoryInTheWay, 1014,
            u"The data directory '[%1|directory]' of this version cannot be made or reached: something else stands "
            u"in its way.\nThe installation goes on without the settings of earlier installations.",
            NS_kvr_app_installer);
KVR_MESSAGE(MSG_OwnFileKept, 1015,
            u"'[%1|Filename]' cannot be removed, so the settings it holds may still be used.\nThe installation goes "
            u"on.",
            NS_kvr_app_installer);
// The second argument is the limit in bytes, not the size of the file.
KVR_MESSAGE(MSG_FileTooLarge, 1016,
            u"'[%1|Filename]' is larger than [%2|number] bytes, far more than the product writes there; it is not "
            u"copied.",
            NS_kvr_app_installer);

// What every local user could not read already is never taken over: it would be
// readable by all of them in the new data directory.
KVR_MESSAGE(MSG_FolderClosedToSomeUsers, 1021,
            u"Not every local user may open the folder '[%1|folder]'. What is taken over becomes readable by every "
            u"local user, so nothing in that folder is taken over.",
            NS_kvr_app_installer);
// Refuses a single file, where MSG_FolderClosedToSomeUsers rules out everything in a folder.
KVR_MESSAGE(MSG_FileUnreadableBySomeUsers, 1022,
            u"Not every local user may read '[%1|Filename]'. What is taken over becomes readable by every local "
            u"user, so that file is not taken over.",
            NS_kvr_app_installer);

// The third argument is the unit of the second: 5000 and "folders" give "its bound of 5000
// folders". The installations found before the bound remain on offer.
KVR_MESSAGE(MSG_SearchReachedBound, 1006,
            u"The search for earlier installations below '[%1|product data root]' did not look everywhere:\nit "
            u"reached its bound of [%2|number] [%3|what the bound counts], far more than any installation needs.\n"
            u"Only the installations found are offered.",
            NS_kvr_app_installer);

KVR_LOG_NAME(CLS_UpgradeVornPage, NS_kvr_app_installer);
KVR_LOG_NAME(FNC_findPreviousInstallations, NS_kvr_app_installer);
KVR_LOG_NAME(FNC_checkCanGoToNextPage, NS_kvr_app_installer);
KVR_LOG_NAME(FNC_upgradeSettings, NS_kvr_app_installer);
using ::kvr::app::install::cat::CLS_InstallationPage;
KVR_LOG_NAME(FNC_run, NS_kvr_app_installer);
using ::kvr::app::install::cat::FNC_copyFiles;

} // namespace kvr::app::installer::cat
