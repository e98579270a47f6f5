#pragma once
// The installation run's step that carries out the choice of the upgrade page: it
// forgets the earlier user options, or writes the user-options archive of the version
// being installed with its CMM settings file taken over from an earlier installation,
// copied into the data directory (import) or used where it is (activate).
//
// The data directory lies below the data root, which every user may write to: other
// users can make it before the installation and fill it, or change it at any moment.
// So it is opened once, level by level and through no link, and every file of the step
// is written in a folder of the step's own there, which no other user may enter, and
// renamed from there into the data directory only when complete, the user options
// last; the old settings of an installation before 1.3 are deleted only once the new
// user options are in place. So a step that fails before the renames leaves every
// earlier file as it was, and the earlier settings usable.

#include "kvr/LogItem.h"
#include "kvr/app/installer/PreviousInstallation.h"
#include "kvr/os/WindowsPath.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace kvr::app::installer {

// The points between the steps of the take-over.
enum class UpgradeStep {
    DataDirectoryReady, // made, and cleared of what a killed upgrade left
    FilesWritten,       // every new file complete in the step's own folders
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

// The largest "Tools.calib" and "Vorn.uiset" the take-over copies. The product's own
// are far smaller: a tool calibration of the calibration library's built-in probe sets
// and forks takes some 20 KiB, interface settings a few KiB. A larger file is nothing
// the product wrote, and copying it could fill the disk; the CMM settings file has a
// bound of its own (maximumSettingsFileSize).
inline constexpr std::uint64_t maximumFileBesideSettings = 8u << 20;

// The entry's files are read as the search read them (EntryFiles): the earlier user
// options are those of the archive the entry was made from, and must still name the
// entry's CMM settings file; that file is taken over, copied or activated, only as it
// reads now, opened once, read through that open file as the search read it, and
// copied from those bytes. "Tools.calib" beside it and "Vorn.uiset" beside the user
// options are copied when they are regular files that may be taken, and passed over
// like missing ones otherwise. No copy takes more than its bound.
//
// What other users can change never fails the step, in the earlier installation nor
// in the data directory. When one of the entry's files is gone, changed, larger than
// its bound or no longer passes its checks (or the CMM settings file would take the
// place of the step's own "Vorn.uopt" or "Vorn.uiset"), or when something stands in
// the way in the data directory (anything at the name of the imported copy but that
// very copy, the data directory or a folder above it no folder, a name taken again as
// soon as it was cleared), the entry is not taken over, nothing half-written is left
// in the data directory, and the result is a warning that names the file and holds the
// reason as its cause. Whatever else stands at a name the step writes is replaced by
// rename: a file, read-only or not, a link (never followed), a FIFO; a folder is moved
// aside under a new name in the data directory, never deleted. Ignore removes what
// stands at the names of this version's user options alike; what cannot be removed
// there is told in a warning. Otherwise the result is empty.
//
// Raises kvr::Exception when the data directory cannot be made or written for another
// reason: a full disk, a read-only file system, rights the installing user lacks.
[[nodiscard]] std::optional<LogItem> upgradeSettings(const SettingsUpgradeChoice& choice,
                                                     const kvr::os::WindowsPath& dataDirectory);

// Deletes the file: true when it did; false when there was none or it could not be
// deleted (that failure is logged). Never raises.
bool tryDeleteFile(const kvr::os::WindowsPath& path);

} // namespace kvr::app::installer
