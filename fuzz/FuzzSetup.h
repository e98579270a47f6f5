#pragma once
// What every target that reads stored data needs first: the libraries registered as the
// installer's start-up registers them, in order, and the transition registry closed, so
// that every stored class, collection and data-version conversion of the product can be
// reached from the input.

#include "kvr/app/installer/LibraryRegistrations.h"
#include "kvr/base/version/VersionTransitionRegistry.h"

namespace kvr::fuzz {

inline void registerAsTheInstallerDoes()
{
    static const bool done = [] {
        kvr::app::installer::registerLibraries();
        kvr::base::VersionTransitionRegistry::global().closeRegistration(true);
        return true;
    }();
    (void)done;
}

} // namespace kvr::fuzz
