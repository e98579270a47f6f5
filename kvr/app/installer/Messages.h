#pragma once
// The message catalogue of namespace kvr::app::installer (module 95).

#include "kvr/Namespaces.h"

namespace kvr::app::installer::cat {

using ::kvr::ns::NS_kvr_app_installer;

KVR_MESSAGE(MSG_UnexpectedStepFailure, 1001, u"The step ended with an unexpected error: [%1|error]",
            NS_kvr_app_installer);
KVR_MESSAGE(MSG_SetAttributesFailed, 1002, u"Could not change the attributes of '[%1|Filename]'.",
            NS_kvr_app_installer);

KVR_LOG_NAME(CLS_InstallationPage, NS_kvr_app_installer);
KVR_LOG_NAME(FNC_run, NS_kvr_app_installer);
KVR_LOG_NAME(FNC_copyFiles, NS_kvr_app_installer);

} // namespace kvr::app::installer::cat
