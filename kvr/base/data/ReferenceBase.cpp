/*
 * Turns a failed resolution into null; other exception types still reach the caller.
 */
#include "kvr/base/data/ReferenceBase.h"

#include "kvr/Exception.h"

namespace kvr::base {

LinkParentBase* ReferenceBase::tryGetItem()
{
    try {
        return getItem();
    } catch (const kvr::Exception&) {
        return nullptr;
    }
}

} // namespace kvr::base
