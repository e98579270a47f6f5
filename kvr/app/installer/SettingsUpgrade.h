#pragma once
// The installation run's step that carries out the choice of the upgrade page: it
// forgets the earlier user options, or writes the user-options archive of the version
// being installed with its CMM settings file taken over from an earlier installation,
// copied into the data directory (import) or used where it is (activate).
//
// Every file written here replaces an existing one only when complete, and the old
// settings of an installation before 1.3 are deleted only once the new user options
// are in place, so a failing step leaves the earlier settings usable.

#include "kvr/app/installer/PreviousInstallation.h"
#include "kvr/os/WindowsPath.h"

namespace kvr::app::installer {

struct SettingsUpgradeChoice {
    // Without earlier installations nothing is done, not even the data directory made.
    bool haveInstallations = false;
    bool ignore = false;
    // Import the CMM settings file into the data directory; else activate it in place.
    bool import = true;
    // The installation whose settings are used; null when none is selected.
    const PreviousInstallation* selected = nullptr;
};

// Raises kvr::Exception when the data directory cannot be made, the earlier user
// options cannot be read, a file cannot be copied or deleted, or the new user options
// cannot be written.
void upgradeSettings(const SettingsUpgradeChoice& choice, const kvr::os::WindowsPath& dataDirectory);

// Deletes the file; false when there was none. Any other failure raises.
bool tryDeleteFile(const kvr::os::WindowsPath& path);

// Copies a plain file (never a link or a directory) to the target, which is
// written under a temporary name beside it and renamed over it when complete. Without
// `overwrite`, an existing target fails the copy unless it already has the source's
// bytes, which counts as copied.
void copySettingsFile(const kvr::os::WindowsPath& source, const kvr::os::WindowsPath& target, bool overwrite);

} // namespace kvr::app::installer
