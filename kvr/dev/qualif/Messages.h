#pragma once
// The log names of namespace kvr::dev::qualif (module 56).

#include "kvr/Namespaces.h"

namespace kvr::ns {
inline constexpr MessageNamespaceEntry NS_kvr_dev_qualif{56, "NS_kvr_dev_qualif"};
}

namespace kvr::dev::qualif::cat {

using ::kvr::ns::NS_kvr_dev_qualif;

KVR_LOG_NAME(CLS_PositionOffsetQualificationSphereData, NS_kvr_dev_qualif);

KVR_LOG_NAME(FNC_fromArray, NS_kvr_dev_qualif);

} // namespace kvr::dev::qualif::cat
