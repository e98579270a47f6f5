/*
 * Renders a permission as one line of text for dumps, with the module number shown as the name of
 * its factory, and supplies the name of a descriptor-based permission.
 */
#include "kvr/base/permission/Permission.h"

#include "kvr/GlobalObjectFactory.h"
#include "kvr/StringConverter.h"

namespace kvr {

std::u16string Permission::toWString() const
{
    std::u16string text = u"Permission";
    text += u", name = '";
    text += getName();
    text += u"'";
    text += u", isActive = ";
    text += StringConverter::boolToWString(isActive_);
    text += u", group = ";
    text += StringConverter::uintToWString(getGroupId());
    text += u", namespace = ";
    text += GlobalObjectFactory::getFactoryName(getModuleId());
    text += u", id = ";
    text += StringConverter::uintToWString(getNumber());
    text += u", description = '";
    text += getDescription();
    text += u"'";
    return text;
}

} // namespace kvr

namespace kvr::base {

std::u16string MetaPermission::getName() const
{
    std::u16string name;
    // The cast through unsigned char stops sign extension: where char is signed, byte 0xE9 would
    // otherwise become 0xFFE9.
    for (const char* c = descriptor_->name; *c != '\0'; ++c)
        name += static_cast<char16_t>(static_cast<unsigned char>(*c));
    return name;
}

} // namespace kvr::base
