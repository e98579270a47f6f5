#include "kvr/os/FileIdentity.h"

#include "host/Folders.h"
#include "kvr/os/FileIdentity_p.h"

namespace kvr::os {

std::optional<FileIdentity> FileIdentity::of(const WindowsPath& path, FollowLinks links)
{
    host::FileIdentity identity;
    if (!host::getFileIdentity(path.getText(), identity,
                               links == FollowLinks::Trusted ? host::LinkPolicy::TrustedOnly
                                                             : host::LinkPolicy::Follow))
        return std::nullopt;
    return detail::fromHost(identity);
}

} // namespace kvr::os
