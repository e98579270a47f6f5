// The GUI application of these tests, and the libraries registered once, as the
// installer's start-up does before the wizard reads its script: the install library,
// base, devices, calibration, maths and CMM, in this order, then the registry closed.

#include "kvr/app/install/InstallLibrary.h"
#include "kvr/base/BaseModule.h"
#include "kvr/base/version/VersionTransitionRegistry.h"
#include "kvr/dev/DevModule.h"
#include "kvr/dev/calib/CalibModule.h"
#include "kvr/math/MathModule.h"
#include "kvr/mch/cmm/CmmModule.h"
#include "kvr/os/BaseClasses.h"

#include "support/GuiApplication.h"

namespace {

class InstallLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        kvr::app::install::registerInstallLibrary();
        kvr::base::initializeModule();
        // The stored path of the user options is a base class made by the OS layer.
        kvr::os::initializeBaseClasses();
        kvr::dev::initializeModule();
        kvr::dev::calib::initializeModule();
        kvr::math::initializeModule();
        kvr::mch::cmm::initializeModule();
        auto& registry = kvr::base::VersionTransitionRegistry::global();
        if (registry.isRegistrationOpen())
            registry.closeRegistration(false);
    }
};

::testing::Environment* const installLibrary = ::testing::AddGlobalTestEnvironment(new InstallLibraryEnvironment);

} // namespace
