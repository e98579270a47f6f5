/*
 * Makes a new link through makeNewDerived and compares class ids, which catches a subclass that
 * merely inherited the method. The unique_ptr already owns a refused link, so the throw deletes
 * it.
 */
#include "kvr/base/data/LinkChildBase.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

std::unique_ptr<LinkChildBase> LinkChildBase::makeNew() const
{
    std::unique_ptr<LinkChildBase> link(makeNewDerived());
    if (!link || link->getUid() != getUid())
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_MakeNewDerivedNotImplemented),
                             KVR_SITE(cat::FNC_makeNew, cat::CLS_LinkChildBase));
    return link;
}

} // namespace kvr::base
