#pragma once
// The installation run's step that carries out the choice of the upgrade page: it
// forgets the earlier user options, or writes the user-options archive of the version
// being installed with its CMM settings file taken over from an earlier installation,
// copied into the data directory (import) or used where it is (activate).
//
// Every new file is written complete beside its target first, and only then renamed
// over it, the user options last; the old settings of an installation before 1.3 are
// deleted only once the new user options are in place. So a step that fails before
// the renames leaves every earlier file as it was, and the earlier settings usable.

#include "kvr/app/installer/PreviousInstallation.h"
#include "kvr/os/WindowsPath.h"

#include <functional>

namespace kvr::app::installer {

// The points between the steps of the take-over.
enum class UpgradeStep {
    DataDirectoryReady, // made, and cleared of what a killed upgrade left
    FilesWritten,       // every new file complete beside its target
    FileInPlace,        // one new file renamed over its target
};

struct SettingsUpgradeChoice {
    // Without earlier installations nothing is done, not even the data directory made.
    bool haveInstallations = false;
    bool ignore = false;
    // Import the CMM settings file into the data directory; else activate it in place.
    bool import = true;
    // The installation whose settings are used; null when none is selected.
    const PreviousInstallation* selected = nullptr;
    // Called at each point between the steps. The data directory lies in a folder
    // that every user may write to, where anything may change between two steps; a
    // test changes the files there through this. Empty in the program.
    std::function<void(UpgradeStep)> afterStep;
};

// The CMM settings file is taken over, copied or activated, only as it reads now: it is
// opened once (following only the administrator's links where user options name it),
// read through that open file as the scan read it, and copied from those bytes;
// "Tools.calib" is opened from the same folder, as a regular file only. The earlier
// user options are those of the archive the entry was made from, with the interface
// settings beside that archive.
//
// Raises kvr::Exception when the data directory cannot be made, the earlier user
// options cannot be read, the CMM settings file cannot be opened (a link that is not
// followed is named) or no longer reads as a usable CMM settings file, a file cannot be
// copied or deleted, the new user options cannot be written, or the CMM settings file
// would take the place of the step's own "Vorn.uopt" or "Vorn.uiset".
void upgradeSettings(const SettingsUpgradeChoice& choice, const kvr::os::WindowsPath& dataDirectory);

// Deletes the file; false when there was none (nor a folder on the way). Any other
// failure raises, also one that leaves unknown whether the file is there.
bool tryDeleteFile(const kvr::os::WindowsPath& path);

} // namespace kvr::app::installer
