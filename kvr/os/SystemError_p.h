#pragma once
// The last system error as the data of a log text.

#include "kvr/LogItem.h"
#include "kvr/Translation.h"
#include "kvr/os/FileSystem.h"

#include <memory>

namespace kvr::os::detail {

inline std::unique_ptr<LogDataWString> systemErrorData()
{
    return std::make_unique<LogDataWString>(markDeveloperText(getLastErrorText()));
}

} // namespace kvr::os::detail
