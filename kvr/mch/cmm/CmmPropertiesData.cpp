#include "kvr/mch/cmm/CmmPropertiesData.h"

#include "kvr/base/data/StoredClass.h"
#include "kvr/mch/cmm/Messages.h"

namespace kvr::mch::cmm {

using base::Array;
using base::CloneContext;
using base::SmartPointer;

SmartPointer<CmmPropertiesData> CmmPropertiesData::fromStored(const SmartPointer<Array>& read)
{
    return base::storedArrayAs<CmmPropertiesData>(read, KVR_SITE(cat::FNC_fromStored, cat::CLS_CmmPropertiesData));
}

// The holders keep their class in copies: a copy that fell back to a plain settings
// record would be stored under another class.
void CmmPropertiesData::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<CmmPropertiesData>(copy, context);
}

void ProbeData::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<ProbeData>(copy, context);
}

void LensData::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    cloneUnderSharedLock<LensData>(copy, context);
}

} // namespace kvr::mch::cmm
