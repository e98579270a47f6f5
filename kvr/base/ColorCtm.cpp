/*
 * Copies a ColorCtm while its shared lock keeps writers out.
 */
#include "kvr/base/ColorCtm.h"

namespace kvr::base {

void ColorCtm::cloneDerived(SmartPointer<Array>& copy, CloneContext& context) const
{
    ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    copy = SmartPointer<Array>(new ColorCtm(*this, context));
}

} // namespace kvr::base
