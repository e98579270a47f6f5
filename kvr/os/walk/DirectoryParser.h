#pragma once
// Walking directory contents: one cursor interface for folders, trees and archives,
// and the owning iterator through which loops use it.

#include "kvr/os/WindowsPath.h"

#include <memory>
#include <string>

namespace kvr::os {

// A cursor over the entries of a directory; it stands on its first entry right
// after construction and is invalid from the start when there is none.
class DirectoryParser {
public:
    virtual ~DirectoryParser() = default;
    // The other parser must be of the same class (a fatal error otherwise).
    virtual bool equals(const DirectoryParser& other) const = 0;
    virtual void next() = 0;
    // The current entry's path, valid until the next move.
    virtual const WindowsPath& getPath() const = 0;
    virtual bool isValid() const = 0;
    virtual bool isDirectory() const = 0;
};

// Owns at most one parser; the end iterator holds none. A parser without a current
// entry is dropped at once, so that the iterator equals the end iterator.
class DirectoryIterator {
public:
    DirectoryIterator() = default;
    // Over the entries of a directory ("*", or the given wildcard pattern).
    DirectoryIterator(const WindowsPath& directory, bool skipDots);
    DirectoryIterator(const WindowsPath& directory, const std::u16string& pattern, bool skipDots);
    explicit DirectoryIterator(std::unique_ptr<DirectoryParser> parser);
    DirectoryIterator(DirectoryIterator&&) noexcept = default;
    DirectoryIterator& operator=(DirectoryIterator&&) noexcept = default;

    // Both raise the fatal error of an empty owning pointer on the end iterator.
    const WindowsPath& operator*() const;
    DirectoryIterator& operator++();
    // Whether the current entry is a directory; fatal on the end iterator.
    bool isDirectory() const;

    bool isEnd() const { return !parser_; }
    // Two iterators differ when they hold different parsers.
    bool operator!=(const DirectoryIterator& other) const { return parser_ != other.parser_; }
    bool operator==(const DirectoryIterator& other) const { return parser_ == other.parser_; }

private:
    const DirectoryParser& parser() const;
    void dropWhenDone();

    std::unique_ptr<DirectoryParser> parser_;
};

// Windows wildcard match of a name: '*' any run, '?' one character but never a
// dot, letter case ignored. "*.xml" matches "Log.XML", "file?" matches "file".
bool matchWildcard(const std::u16string& name, const std::u16string& pattern);
// `out` becomes base with name appended, or the name alone when the base is empty.
void combinePaths(const WindowsPath& base, const WindowsPath& name, WindowsPath& out);
// Removes the base and the separator after it from the front of the path.
void stripBasePath(const WindowsPath& base, WindowsPath& path);

} // namespace kvr::os
