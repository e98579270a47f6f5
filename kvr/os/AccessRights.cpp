#include "kvr/os/AccessRights.h"

#include "host/Error.h"
#include "host/Security.h"
#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/Messages.h"

#include <cstdio>

namespace kvr::os {

namespace {

void report(const char* format) { std::printf(format, static_cast<int>(host::getLastError())); }

} // namespace

bool AccessRights::addAccessAllowedAce(const std::u16string& fileName, const std::u16string& sid,
                                       std::uint32_t aceFlags, std::uint32_t accessMask, bool removeExisting)
{
    std::unique_ptr<host::SecurityDescriptor> descriptor = host::getFileSecurity(fileName);
    if (!descriptor) {
        report("GetFileSecurity() failed. Error %d\n");
        return false;
    }
    if (!descriptor->addAllowedEntry(sid, aceFlags, accessMask, removeExisting)) {
        report("AddAccessAllowedAce() failed. Error %d\n");
        return false;
    }
    if (!host::setFileSecurity(fileName, *descriptor)) {
        report("SetFileSecurity() failed. Error %d\n");
        return false;
    }
    return true;
}

void AccessRights::grantFullPermissionOnContentsToAllUsers(const WindowsPath& directory)
{
    // The entry applies to the directory itself as well: ordinary users need it to
    // create the entries that inherit the rest. (Windows gives that right through
    // the entries the directory inherits from its parent; here nothing is inherited.)
    if (addAccessAllowedAce(directory.getText(), usersSid, objectInherit | containerInherit, fullContentsAccess, false))
        return;
    // The directory's place may be writable by others: a link there is never followed,
    // which would open its target to every user.
    const bool link = host::getLastError() == host::ErrorCantResolveFilename;
    throw Exception(LogText(link ? &cat::MSG_ExtendedRightsOnLinkRefused : &cat::MSG_SetExtendedRightsFailed,
                            markDeveloperText(directory.getText())),
                    KVR_SITE(cat::FNC_grantFullPermissionOnContentsToAllUsers, cat::CLS_AccessRights),
                    std::make_unique<LogDataWString>(markDeveloperText(getLastErrorText())));
}

} // namespace kvr::os
