#pragma once
// The files of a whole directory tree that match a wildcard pattern, depth first in
// listing order. Directories are entered, never reported; symbolic links are never
// followed into directories.

#include "kvr/os/walk/OsFileSystemParser.h"

#include <deque>

namespace kvr::os {

class RecursiveFileSystemParser : public DirectoryParser {
public:
    struct DirectoryLevel {
        explicit DirectoryLevel(const WindowsPath& directory);
        WindowsPath directory;
        OsFileSystemParser parser;
    };

    // An empty pattern matches every file.
    RecursiveFileSystemParser(const WindowsPath& startDirectory, const std::u16string& pattern);

    // Equal when both are at their end or both are not.
    bool equals(const DirectoryParser& other) const override;
    void next() override;
    // The current file relative to the start directory (dir\sub\file.txt).
    const WindowsPath& getPath() const override { return current_; }
    bool isValid() const override { return !levels_.empty(); }
    bool isDirectory() const override { return false; }

private:
    void moveToMatch();

    std::deque<std::unique_ptr<DirectoryLevel>> levels_;
    std::u16string pattern_;
    WindowsPath startDirectory_;
    WindowsPath current_;
};

} // namespace kvr::os
