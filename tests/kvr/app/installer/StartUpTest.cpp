// The libraries' tables in the process's registry after the start-up of these tests,
// which registers them as the installer does: every table once, in start-up order, and
// the registration closed.

#include "kvr/app/install/InstallLibrary.h"
#include "kvr/base/version/BaseModule.h"
#include "kvr/base/version/TransitionTables.h"
#include "kvr/base/version/VersionTransitionRegistry.h"
#include "kvr/dev/DevModule.h"
#include "kvr/dev/calib/transitions/ArrayTransitions.h"
#include "kvr/math/MathModule.h"
#include "kvr/mch/cmm/transitions/ArrayTransitions.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;

TEST(StartUp, RegistersEveryLibraryOnceInOrderAndClosesTheRegistry)
{
    const VersionTransitionRegistry& registry = VersionTransitionRegistry::global();
    EXPECT_FALSE(registry.isRegistrationOpen());

    const std::vector<const VersionTransition*> expected = {
        kvr::app::install::getInstallTransitions().data(),
        getBaseTransitions().data(),
        kvr::dev::getDevTransitions().data(),
        kvr::dev::calib::getCalibTransitions().data(),
        kvr::math::getMathTransitions().data(),
        kvr::mch::cmm::getCmmTransitions().data(),
    };
    std::vector<const VersionTransition*> registered;
    for (const TransitionTable& table : getRegisteredTransitionTables())
        registered.push_back(table.data());
    EXPECT_EQ(registered, expected);

    // The calibration table's newest row is the calibration library's data version.
    kvr::Vrm reference, latest;
    registry.getMaximumVrm(0x1D000B, false, reference, latest);
    EXPECT_EQ(latest, (kvr::Vrm{1, 6, 1, 49}));
}

} // namespace
