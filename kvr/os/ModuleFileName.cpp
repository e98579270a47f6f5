/*
 * Wraps the host's name for the running executable as WindowsPath.
 */
#include "kvr/os/ModuleFileName.h"

#include "host/Paths.h"

namespace kvr::os {

WindowsPath getModuleFileName() { return WindowsPath(host::getModuleFileName()); }

} // namespace kvr::os
