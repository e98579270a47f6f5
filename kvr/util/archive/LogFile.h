#pragma once
// Saved logs: a ZIP archive with the extension ".log" holding the log data as the
// entry "log.xml", encrypted with the log-file password, and the archive's manifest
// in the clear.

#include "kvr/AnsiTime.h"
#include "kvr/os/WindowsPath.h"

#include <cstdint>

namespace kvr::base {
class ArraySupport;
class FileFilter;
} // namespace kvr::base

namespace kvr::util {

class LogFile {
public:
    LogFile() = delete;

    // "Log Files" with the pattern "*.log".
    static const kvr::base::FileFilter& getFileFilter();
    // The user's documents folder joined with the local time of `now` as
    // "%Y%m%d%H%M%S.log".
    static kvr::os::WindowsPath getDefaultFileName(const AnsiTime& now = AnsiTime());
    // Saves the log data's array form to `path`. A file already there is replaced
    // only once the new log is complete; when saving fails it keeps its content. With
    // `reportErrors` a failure is written to the process log as "Could not save the
    // log to ..." with the failure as its cause, and the call returns normally;
    // without, the failure is raised unchanged.
    static void writeToZipArchive(const kvr::base::ArraySupport& data, std::uint16_t moduleNumber,
                                  const kvr::os::WindowsPath& path, bool reportErrors);
};

} // namespace kvr::util
