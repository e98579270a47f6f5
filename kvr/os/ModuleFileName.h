#pragma once
// The running program's own executable file.

#include "kvr/os/WindowsPath.h"

namespace kvr::os {

// Empty (with the last error set) when the system does not tell it.
WindowsPath getModuleFileName();

} // namespace kvr::os
