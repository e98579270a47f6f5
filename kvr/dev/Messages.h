#pragma once
// The message catalogue of namespace kvr::dev (module 18).

#include "kvr/Namespaces.h"

namespace kvr::dev::cat {

using ::kvr::ns::NS_kvr_dev;

KVR_LOG_NAME(CLS_LinkMoveSettingsCtm, NS_kvr_dev);

KVR_LOG_NAME(FNC_createParameterSet, NS_kvr_dev);

} // namespace kvr::dev::cat
