#pragma once
// The messages of the installer's start-up, in the installer's catalogue (module 95).

#include "kvr/Namespaces.h"

namespace kvr::app::entry::cat {

using ::kvr::ns::NS_kvr_app_installer;

KVR_MESSAGE(MSG_StartupFailed, 1101, u"The installer could not start: [%1|error]", NS_kvr_app_installer);
KVR_MESSAGE(MSG_OwnPathUnknown, 1102, u"The installer cannot find its own file: [%1|error]", NS_kvr_app_installer);

KVR_LOG_NAME(FNC_main, NS_kvr_app_installer);
KVR_LOG_NAME(FNC_getOwnPath, NS_kvr_app_installer);
KVR_LOG_NAME(CLS_Startup, NS_kvr_app_installer);

} // namespace kvr::app::entry::cat
