#pragma once
// The message catalogue of namespace kvr::app::install (module 52).

#include "kvr/Namespaces.h"

namespace kvr::app::install::cat {

using ::kvr::ns::NS_kvr_app_install;

// --- install script and directory variables ------------------------------------------
KVR_MESSAGE(MSG_WrongRecordClass, 1001,
            u"Element [%1|index] of '[%2|key]' holds [%3|class found] instead of [%4|class expected].",
            NS_kvr_app_install);
KVR_MESSAGE(MSG_PathLeavesInstallationDirectory, 1002,
            u"The path '[%1|path]' of [%2|record] leads outside the installation directory '[%3|directory]'.",
            NS_kvr_app_install);

// --- copying the payload files: named in the installer's namespace, where the
// installation page raised them before the copy became a part of its own ---------------
using ::kvr::ns::NS_kvr_app_installer;
KVR_MESSAGE(MSG_SetAttributesFailed, 1002, u"Could not change the attributes of '[%1|Filename]'.",
            NS_kvr_app_installer);
KVR_LOG_NAME(CLS_InstallationPage, NS_kvr_app_installer);
KVR_LOG_NAME(FNC_copyFiles, NS_kvr_app_installer);

KVR_LOG_NAME(CLS_InstallScript, NS_kvr_app_install);
KVR_LOG_NAME(CLS_WindowsDirectoriesTemplate, NS_kvr_app_install);

KVR_LOG_NAME(FNC_fromArray, NS_kvr_app_install);
KVR_LOG_NAME(FNC_expand, NS_kvr_app_install);

} // namespace kvr::app::install::cat
