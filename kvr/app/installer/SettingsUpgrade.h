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

#include "kvr/LogItem.h"
#include "kvr/app/installer/PreviousInstallation.h"
#include "kvr/os/WindowsPath.h"

#include <functional>
#include <optional>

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

// The entry's files are read as the search read them (EntryFiles): the earlier user
// options are those of the archive the entry was made from, and must still name the
// entry's CMM settings file; that file is taken over, copied or activated, only as it
// reads now, opened once, read through that open file as the search read it, and
// copied from those bytes. "Tools.calib" beside it and "Vorn.uiset" beside the user
// options are copied when they are regular files that may be taken, and passed over
// like missing ones otherwise.
//
// What other users can change never fails the step: when one of those files is gone,
// changed or no longer passes its checks (or the CMM settings file would take the place
// of the step's own "Vorn.uopt" or "Vorn.uiset"), the entry is not taken over, nothing
// of it is left in the data directory, and the result is a warning that names the file
// and holds the reason as its cause. Otherwise the result is empty.
//
// Raises kvr::Exception when the data directory cannot be made or written: a file
// cannot be copied there (also when another file of the settings file's name is there)
// or deleted, or the new user options cannot be written.
[[nodiscard]] std::optional<LogItem> upgradeSettings(const SettingsUpgradeChoice& choice,
                                                     const kvr::os::WindowsPath& dataDirectory);

// Deletes the file; false when there was none (nor a folder on the way). Any other
// failure raises, also one that leaves unknown whether the file is there.
bool tryDeleteFile(const kvr::os::WindowsPath& path);

} // namespace kvr::app::installer
