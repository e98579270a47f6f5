#pragma once
// The entries of one directory of the file system, sorted as NTFS lists them.

#include "kvr/os/walk/DirectoryParser.h"

namespace host {
class DirectorySearch;
}

namespace kvr::os {

// The default search pattern of the OS layer.
inline constexpr char16_t defaultSearchPattern[] = u"*";

class OsFileSystemParser : public DirectoryParser {
public:
    // An empty pattern means "*". A missing directory raises "Can not find files.";
    // one without matching entries gives a parser without entries.
    OsFileSystemParser(const WindowsPath& directory, const std::u16string& pattern, bool skipDots);
    OsFileSystemParser(const WindowsPath& directory, bool skipDots);
    ~OsFileSystemParser() override;
    OsFileSystemParser(const OsFileSystemParser&) = delete;
    OsFileSystemParser& operator=(const OsFileSystemParser&) = delete;

    bool equals(const DirectoryParser& other) const override;
    void next() override;
    // The bare entry name; callers append it to the directory themselves.
    const WindowsPath& getPath() const override { return current_; }
    bool isValid() const override { return search_ != nullptr; }
    bool isDirectory() const override { return currentIsDirectory_; }

private:
    void start(const WindowsPath& directory, const std::u16string& pattern);
    void moveOn();
    void skipDotEntries();

    bool skipDots_;
    bool currentIsDirectory_ = false;
    WindowsPath current_;
    std::unique_ptr<host::DirectorySearch> search_;
};

} // namespace kvr::os
