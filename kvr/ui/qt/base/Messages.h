/*
 * Defines, through macros, one numbered message text and the class and function names for log
 * entries, each tied to the same namespace entry.
 */
#pragma once
// The message catalogue of namespace kvr::ui::qt::base (module 35).

#include "kvr/Namespaces.h"

namespace kvr::ui::qt::base::cat {

using ::kvr::ns::NS_kvr_ui_qt_base;

KVR_MESSAGE(MSG_CouldNotCreateDataPanel, 13, u"Could not create the data panel.", NS_kvr_ui_qt_base);

KVR_LOG_NAME(CLS_GlobalLogDataPanelProvider, NS_kvr_ui_qt_base);
KVR_LOG_NAME(CLS_LogViewDialog, NS_kvr_ui_qt_base);
KVR_LOG_NAME(FNC_getLogDataPanel, NS_kvr_ui_qt_base);
KVR_LOG_NAME(FNC_onSaveLog, NS_kvr_ui_qt_base);

} // namespace kvr::ui::qt::base::cat
