#include "kvr/os/FileIdentity.h"

#include "host/Folders.h"
#include "kvr/os/FileIdentity_p.h"

namespace kvr::os {

std::optional<FileIdentity> FileIdentity::of(const WindowsPath& path)
{
    host::FileIdentity identity;
    if (!host::getFileIdentity(path.getText(), identity))
        return std::nullopt;
    return detail::fromHost(identity);
}

} // namespace kvr::os
