/*
 * Backs the default hasTypeInfo, which answers false, with a getTypeInfo that throws; a subclass
 * that answers true must override both.
 */
#include "kvr/base/data/LinkParentBase.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

TypeInfo LinkParentBase::getTypeInfo() const
{
    throw kvr::Exception(kvr::LogTextBase(&cat::MSG_FunctionMustBeImplementedBySubclass),
                         KVR_SITE(cat::FNC_getTypeInfo, cat::CLS_LinkParentBase));
}

} // namespace kvr::base
