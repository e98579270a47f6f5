#pragma once
// Installing the payload's files: every entry of the archive appended to the
// installer that a file record of the install script names, at the record's expanded
// destination, with the record's read-only attribute. No GUI: whoever shows the
// progress hears of each file through a callback.

#include "kvr/app/install/InstallFile.h"
#include "kvr/app/install/InstallScript.h"
#include "kvr/os/WindowsPath.h"

#include <functional>

namespace kvr::app::install {

class WindowsDirectoriesTemplate;

// The payload is opened once and its directory read once. The entries are read on
// several threads at once, each into a temporary file beside its destination, but
// installed (renamed over the destination) one after another in archive order, so
// that a failure leaves nothing of the entries after the failing one: their files are
// discarded, the folders made for them removed, an older read-only file keeps its
// flag. A file that stood at a destination is either left as it was or replaced by
// the complete new file, even when the process is killed. The temporary files that a
// killed installation left in a destination folder are removed on the way.
class PayloadCopy {
public:
    // Called on the caller's thread right before each file is put in place.
    using FileStarting = std::function<void(const kvr::os::WindowsPath& destination)>;

    PayloadCopy(const kvr::os::WindowsPath& payload, const kvr::base::SmartPointer<InstallScript>& script);

    // The threads that read the payload; 0 (the default) means one per hardware thread.
    void setThreads(unsigned threads) { threads_ = threads; }

    // Installs the files; raises the first failure. Without a directories template a
    // named entry is a broken invariant.
    void run(const WindowsDirectoriesTemplate* directories, const FileStarting& fileStarting) const;

    // The first file record whose source equals the entry path, ignoring case; empty
    // when none does.
    static kvr::base::SmartPointer<InstallFile> findInstallFile(const InstallScript& script,
                                                                const kvr::os::WindowsPath& entryPath);

private:
    kvr::os::WindowsPath payload_;
    kvr::base::SmartPointer<InstallScript> script_;
    unsigned threads_ = 0;
};

} // namespace kvr::app::install
