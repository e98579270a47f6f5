#pragma once
// A fresh Wine-style prefix for the whole run of a target that writes files, made once
// at start-up and removed when the process ends.

#include "support/TempPrefix.h"

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace kvr::fuzz {

inline void makeTemporaryPrefix()
{
    static std::unique_ptr<testsupport::TempPrefix> prefix;
    // The prefix moves the current directory into itself; the corpus paths on the
    // command line are relative to where the run started.
    char started[4096];
    if (prefix || !::getcwd(started, sizeof started))
        std::abort();
    prefix = std::make_unique<testsupport::TempPrefix>();
    if (::chdir(started) != 0)
        std::abort();
}

} // namespace kvr::fuzz
