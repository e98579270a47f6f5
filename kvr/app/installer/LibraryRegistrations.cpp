#include "kvr/app/installer/LibraryRegistrations.h"

#include "kvr/app/install/InstallLibrary.h"
#include "kvr/base/version/BaseModule.h"
#include "kvr/dev/DevModule.h"
#include "kvr/dev/calib/CalibModule.h"
#include "kvr/math/MathModule.h"
#include "kvr/mch/cmm/CmmModule.h"
#include "kvr/os/BaseClasses.h"

namespace kvr::app::installer {

void registerLibraries()
{
    kvr::app::install::registerInstallLibrary();
    kvr::base::initializeModule();
    // Stored paths and the file parameters live in the OS library: without them no
    // user-options archive of an earlier installation can be read.
    kvr::os::initializeBaseClasses();
    kvr::dev::initializeModule();
    kvr::dev::calib::initializeModule();
    kvr::math::initializeModule();
    kvr::mch::cmm::initializeModule();
}

} // namespace kvr::app::installer
