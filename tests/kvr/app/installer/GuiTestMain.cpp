// The GUI application of these tests, and the libraries registered once, as the
// installer's start-up does before the wizard reads its script, then the registry closed.

#include "kvr/app/installer/LibraryRegistrations.h"
#include "kvr/base/version/VersionTransitionRegistry.h"

#include "support/GuiApplication.h"

namespace {

class InstallLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        kvr::app::installer::registerLibraries();
        auto& registry = kvr::base::VersionTransitionRegistry::global();
        if (registry.isRegistrationOpen())
            registry.closeRegistration(false);
    }
};

::testing::Environment* const installLibrary = ::testing::AddGlobalTestEnvironment(new InstallLibraryEnvironment);

} // namespace
