#pragma once
// An object that can be written as a whole to a file of its own format.

#include "kvr/os/WindowsPath.h"

#include <string>

namespace kvr::os::win32::com {

class PersistFile {
public:
    PersistFile();
    virtual ~PersistFile() = default;
    PersistFile(const PersistFile&) = default;
    PersistFile& operator=(const PersistFile&) = default;

    // Writes the object as the file `path`: beside it first, then renamed over an
    // existing file, so that a failure leaves that file as it was. With `remember`
    // the path becomes the object's current file. Raises kvr::Exception with the
    // system's error text when the file cannot be written (a missing or read-only
    // folder, a read-only file).
    void save(const WindowsPath& path, bool remember);
    // The path of the last save with `remember`; empty before.
    const std::u16string& getCurrentFile() const { return currentFile_; }

protected:
    // The file's content; false when the format cannot hold the object.
    virtual bool toBytes(std::string& bytes) const = 0;

private:
    std::u16string currentFile_;
};

} // namespace kvr::os::win32::com
