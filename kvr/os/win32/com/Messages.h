#pragma once
// The message catalogue of namespace kvr::os::win32::com (module 109).

#include "kvr/Namespaces.h"

namespace kvr::os::win32::com::cat {

using ::kvr::ns::NS_kvr_os_win32_com;

KVR_MESSAGE(MSG_SaveShortcutFailed, 1001, u"Unable to save the shortcut '[%1|Filename]'.", NS_kvr_os_win32_com);

KVR_LOG_NAME(CLS_PersistFile, NS_kvr_os_win32_com);
KVR_LOG_NAME(FNC_save, NS_kvr_os_win32_com);

} // namespace kvr::os::win32::com::cat
