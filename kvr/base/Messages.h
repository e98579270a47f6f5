#pragma once
// The message catalogue of namespace kvr::base (module 2).

#include "kvr/Namespaces.h"

namespace kvr::base::cat {

using ::kvr::ns::NS_kvr_base;

// --- reference counting, smart pointers, weak links ---------------------------------
KVR_MESSAGE(MSG_ReferenceCounterOverflow, 59, u"Overflow of reference counter.", NS_kvr_base);
KVR_MESSAGE(MSG_SmartHandleBodyInvalid, 80, u"\uE000The body of the SmartHandleBase is not valid.", NS_kvr_base);
KVR_MESSAGE(MSG_SmartPointerBodyInvalid, 81, u"\uE000The body of the SmartPointer is not valid.", NS_kvr_base);
KVR_MESSAGE(MSG_WeakPurePointerInvalid, 84, u"\uE000The pure pointer of the WeakPurePointer is not valid.",
            NS_kvr_base);
KVR_MESSAGE(MSG_ReferenceCounterUnderflow, 101, u"\uE000Underflow of reference counter.", NS_kvr_base);

KVR_LOG_NAME(CLS_SmartBodyTmpl, NS_kvr_base);
KVR_LOG_NAME(CLS_SmartPointer, NS_kvr_base);
KVR_LOG_NAME(CLS_SmartHandleBase, NS_kvr_base);
KVR_LOG_NAME(CLS_WeakPurePointer, NS_kvr_base);
KVR_LOG_NAME(FNC_incrementReference, NS_kvr_base);
KVR_LOG_NAME(FNC_decrementReference, NS_kvr_base);
KVR_LOG_NAME(FNC_getValidBody, NS_kvr_base);

} // namespace kvr::base::cat
