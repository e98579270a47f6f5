/*
 * Declares the messages and the class and function names that exceptions and log records of this
 * namespace refer to by address. The message numbers ascend with gaps, so a message's place in the
 * list is not its number.
 */
#pragma once
// The message catalogue of namespace kvr::ui::qt (module 10).

#include "kvr/Namespaces.h"

namespace kvr::ui::qt::cat {

using ::kvr::ns::NS_kvr_ui_qt;

// Raised both for a usage outside the table and for one that lacks the requested kind of picture.
KVR_MESSAGE(MSG_UnknownUsage, 5, u"Unknown usage.", NS_kvr_ui_qt);
// The argument is the full entry name with its size code, such as "Copy_SA.png".
KVR_MESSAGE(MSG_ImageNotFound, 10, u"Image '[%1|image name]' not found.", NS_kvr_ui_qt);
KVR_MESSAGE(MSG_SaveDialogError, 12, u"Error in save dialog. The file is saved as '[%1|Filename]'.", NS_kvr_ui_qt);
KVR_MESSAGE(MSG_SaveDialogUnknownError, 13,
            u"Unknown error in save dialog. The file is saved as '[%1|Filename]'.", NS_kvr_ui_qt);
// Thrown as a fatal exception by Timer::checkMainThread.
KVR_MESSAGE(MSG_InternalError, 15, u"Internal error.", NS_kvr_ui_qt);
KVR_MESSAGE(MSG_ExceptionRestoringSettings, 16, u"\uE000(dev) Exception restoring user interface settings.",
            NS_kvr_ui_qt);
KVR_MESSAGE(MSG_AutoQPointerInvalid, 17, u"\uE000The body of the AutoQPointer is not valid.", NS_kvr_ui_qt);
// Takes two arguments, the entry first and the reason second.
KVR_MESSAGE(MSG_ExceptionAtQtEntry, 18, u"\uE000Unexpected exception in '[%1|Entry]': [%2|Reason]",
            NS_kvr_ui_qt);
KVR_MESSAGE(MSG_WidgetTreeNotWritten, 30, u"The widget tree could not be written to '[%1|Filename]'.",
            NS_kvr_ui_qt);

// Users such as ImageProvider.cpp put the function's name before the class's in a LogLocation.
KVR_LOG_NAME(CLS_GLOBAL, NS_kvr_ui_qt);
KVR_LOG_NAME(CLS_Timer, NS_kvr_ui_qt);
KVR_LOG_NAME(CLS_AutoQPointerBase, NS_kvr_ui_qt);
KVR_LOG_NAME(CLS_ImageProviderBase, NS_kvr_ui_qt);
KVR_LOG_NAME(FNC_checkMainThread, NS_kvr_ui_qt);
KVR_LOG_NAME(FNC_throwFatalExceptionForInvalidAutoQPointer, NS_kvr_ui_qt);
KVR_LOG_NAME(FNC_getWidth, NS_kvr_ui_qt);
KVR_LOG_NAME(FNC_getPixmap, NS_kvr_ui_qt);
KVR_LOG_NAME(FNC_getIconSet, NS_kvr_ui_qt);
KVR_LOG_NAME(FNC_loadPixmap, NS_kvr_ui_qt);
KVR_LOG_NAME(FNC_endAtQtEntry, NS_kvr_ui_qt);
KVR_LOG_NAME(CLS_FileDialog, NS_kvr_ui_qt);
KVR_LOG_NAME(CLS_KvrDialog, NS_kvr_ui_qt);
KVR_LOG_NAME(FNC_usePersistentSettings, NS_kvr_ui_qt);
KVR_LOG_NAME(FNC_saveAsDialog, NS_kvr_ui_qt);
KVR_LOG_NAME(FNC_dumpWidgetTreeDot, NS_kvr_ui_qt);

} // namespace kvr::ui::qt::cat
