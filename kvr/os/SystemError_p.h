#pragma once
// The last system error as the data of a log text.

#include "host/Error.h"
#include "kvr/LogItem.h"
#include "kvr/Translation.h"
#include "kvr/os/FileSystem.h"

#include <memory>

namespace kvr::os::detail {

inline std::unique_ptr<LogDataWString> systemErrorData()
{
    return std::make_unique<LogDataWString>(markDeveloperText(getLastErrorText()));
}

// Whether the host's last error `error` tells of something that other users put in the
// way of a change of a folder they may write to, rather than of a failure of the disk
// or of the process's rights: a link, a file where a folder belongs or a folder where a
// file does, a name taken again and again.
inline bool isInTheWay(std::uint32_t error)
{
    return error == host::ErrorCantResolveFilename || error == host::ErrorDirectory ||
           error == host::ErrorAlreadyExists || error == host::ErrorFileExists;
}

} // namespace kvr::os::detail
