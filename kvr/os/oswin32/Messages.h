#pragma once
// The messages of the crash handler (namespace kvr::os, module 48).

#include "kvr/Namespaces.h"

namespace kvr::os::cat {

using ::kvr::ns::NS_kvr_os;

KVR_MESSAGE(MSG_CrashHandlerNotInstalled, 12, u"Crash handler could not be installed.", NS_kvr_os);

KVR_LOG_NAME(CLS_CrashHandler, NS_kvr_os);
KVR_LOG_NAME(FNC_installCrashHandler, NS_kvr_os);

} // namespace kvr::os::cat
