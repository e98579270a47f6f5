/*
 * Supplies the default type name and the checked copy behind clone(), which accepts what doClone
 * returns after comparing it with the original.
 */
#include "kvr/Identifiable.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/StringConverter.h"

#include <typeinfo>

namespace kvr {

std::u16string Identifiable::getTypeName() const
{
    return StringConverter::formatString(u"Identifiable (Uid=%1)", StringConverter::uintToWString(getUid()));
}

std::unique_ptr<Cloneable> Cloneable::clone() const
{
    std::unique_ptr<Cloneable> copy(doClone());
    if (copy && copy->getUid() == getUid()) {
        const Cloneable& copied = *copy;
        // Catches a derived class that inherits its parent's doClone and UID: the copy would lack
        // the derived part.
        if (typeid(copied) == typeid(*this))
            return copy;
    }
    copy.reset();
    throw Exception(LogTextBase(&cat::MSG_CloneNotImplemented),
                    LogLocation({&cat::FNC_clone, &cat::CLS_Cloneable}, SourceLocation("cloneable.cpp", 32)));
}

} // namespace kvr
