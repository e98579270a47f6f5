#pragma once
// The libraries as the installer's start-up announces them: base, devices, calibration,
// maths and CMM, each library's factory and transition table, and the tables closed
// together in that order in a registry of the tests' own (the process's registry stays
// open for the other tests of the program).

#include "kvr/base/version/BaseModule.h"
#include "kvr/base/version/VersionTransition.h"
#include "kvr/dev/DevModule.h"
#include "kvr/dev/calib/transitions/ArrayTransitions.h"
#include "kvr/dev/calib/CalibModule.h"
#include "kvr/math/MathModule.h"
#include "kvr/mch/cmm/transitions/ArrayTransitions.h"
#include "kvr/mch/cmm/CmmModule.h"

#include "support/ClosedRegistry.h"

#include <vector>

namespace kvr::test {

inline void initializeLibraries()
{
    base::initializeModule();
    dev::initializeModule();
    dev::calib::initializeModule();
    math::initializeModule();
    mch::cmm::initializeModule();
}

inline const std::vector<base::VersionTransition>& startUpTables()
{
    static const std::vector<base::VersionTransition> rows = [] {
        std::vector<base::VersionTransition> all;
        for (const std::span<const base::VersionTransition> table :
             {base::getBaseTransitions(), dev::getDevTransitions(), dev::calib::getCalibTransitions(),
              math::getMathTransitions(), mch::cmm::getCmmTransitions()})
            all.insert(all.end(), table.begin(), table.end());
        return all;
    }();
    return rows;
}

inline const base::VersionTransitionRegistry& startUpRegistry()
{
    static const kvr::test::ClosedRegistry instance(startUpTables());
    return instance.get();
}

} // namespace kvr::test
