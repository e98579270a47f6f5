#pragma once
// A Windows shortcut (".lnk" file) in the published shell-link binary format: the
// target as a local path (in the ANSI and the Unicode form), and the description,
// working directory, arguments and icon location as Unicode strings.

#include "kvr/os/win32/com/PersistFile.h"

#include <cstdint>
#include <string>

namespace kvr::os::win32::com {

class ShellLink : public PersistFile {
public:
    // Initialises the component layer for the process (once).
    ShellLink();

    // Always true: the link is our own object, there is no component to fail.
    bool isValid() const { return true; }

    // The target. Its attributes, times and size (when it exists) are read now and
    // stored in the link, as the shell does.
    void setPath(const WindowsPath& path);
    void setArguments(const std::u16string& arguments);
    void setWorkingDirectory(const WindowsPath& directory);
    void setIconLocation(const WindowsPath& iconFile, std::int32_t iconIndex);
    void setDescription(const std::u16string& description);

    const std::u16string& getPath() const { return path_; }
    const std::u16string& getArguments() const { return arguments_; }
    const std::u16string& getWorkingDirectory() const { return workingDirectory_; }
    const std::u16string& getIconLocation() const { return iconLocation_; }
    std::int32_t getIconIndex() const { return iconIndex_; }
    const std::u16string& getDescription() const { return description_; }

protected:
    // False for a string longer than the format's 65535 characters.
    bool toBytes(std::string& bytes) const override;

private:
    std::u16string path_;
    std::u16string arguments_;
    std::u16string workingDirectory_;
    std::u16string iconLocation_;
    std::int32_t iconIndex_ = 0;
    std::u16string description_;
    std::uint32_t targetAttributes_ = 0;
    std::uint64_t targetCreationTime_ = 0;
    std::uint64_t targetAccessTime_ = 0;
    std::uint64_t targetWriteTime_ = 0;
    std::uint64_t targetSize_ = 0;
};

} // namespace kvr::os::win32::com
