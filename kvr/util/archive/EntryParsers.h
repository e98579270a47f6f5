#pragma once
// Directory walks over the entries of archives: ZIP files (every entry below a
// directory, or one level with its subdirectories) and tables of compiled-in files.
// Paths handed out are full paths inside the archive, from its root.

#include "kvr/os/walk/DirectoryParser.h"
#include "kvr/util/Zipfile.h"
#include "kvr/util/archive/EmbeddedFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvr::util {

// Every entry of a zip file below the start directory whose name matches the pattern
// (empty: every name), in path order. Directories are not listed.
class RecursiveZipfileParser : public kvr::os::DirectoryParser {
public:
    RecursiveZipfileParser(const kvr::base::SmartPointer<Zipfile>& zipfile, const kvr::os::WindowsPath& directory,
                           const kvr::os::WindowsPath& pattern);
    bool equals(const kvr::os::DirectoryParser& other) const override;
    void next() override;
    const kvr::os::WindowsPath& getPath() const override;
    bool isValid() const override;
    bool isDirectory() const override { return false; }

private:
    void advance();

    std::uint32_t index_ = 0;
    kvr::os::WindowsPath directory_;
    kvr::os::WindowsPath pattern_;
    kvr::base::SmartPointer<Zipfile> zipfile_;
    kvr::os::WindowsPath path_;
};

// One level of a zip file: first the files of the start directory whose names match the
// pattern, in path order, then each directory that directly holds a deeper entry, once,
// in the order met (as isDirectory). With a pattern, only directories whose path text
// matches it are listed.
class ZipfileParser : public kvr::os::DirectoryParser {
public:
    ZipfileParser(const kvr::base::SmartPointer<Zipfile>& zipfile, const kvr::os::WindowsPath& directory,
                  const std::u16string& pattern);
    bool equals(const kvr::os::DirectoryParser& other) const override;
    void next() override;
    const kvr::os::WindowsPath& getPath() const override;
    bool isValid() const override;
    bool isDirectory() const override;

private:
    // Whether the inner parser's entry is a file of this level; notes the directory of
    // a deeper one.
    bool accept();
    void skipUnaccepted();

    RecursiveZipfileParser inner_;
    kvr::os::WindowsPath pattern_;
    kvr::os::WindowsPath directory_;
    std::vector<kvr::os::WindowsPath> directories_;
};

// The records of a compiled-in table whose names lie below the start directory (only
// those directly in it unless recursive) and match the pattern (empty: all). Names are
// compared with the start directory exactly, letter case included.
class EmbeddedArchiveParser : public kvr::os::DirectoryParser {
public:
    EmbeddedArchiveParser(const EmbeddedFile* begin, const EmbeddedFile* end, const kvr::os::WindowsPath& directory,
                          const std::u16string& pattern, bool recursive);
    bool equals(const kvr::os::DirectoryParser& other) const override;
    void next() override;
    const kvr::os::WindowsPath& getPath() const override { return path_; }
    bool isValid() const override { return current_ != end_; }
    bool isDirectory() const override { return false; }

private:
    void advance();

    const EmbeddedFile* current_;
    const EmbeddedFile* end_;
    kvr::os::WindowsPath path_;
    std::u16string pattern_;
    std::u16string prefix_;
    bool recursive_;
};

} // namespace kvr::util
