#pragma once
// A table of files compiled into the program, read as an archive.

#include "kvr/util/archive/Archive.h"
#include "kvr/util/archive/EmbeddedFile.h"

namespace kvr::util {

// Read-only: a record is found by its path with either separator, letter case ignored
// (the first equal name of the table). Writing operations raise "No write access.";
// the operations that change nothing of the table (commit) do nothing. The table is not
// owned and must outlive the handler.
class EmbeddedArchiveHandler : public ArchiveHandler {
public:
    EmbeddedArchiveHandler(const EmbeddedFile* files, std::uint32_t count);

    // A stored record as its bytes, a raw-deflated one inflated; "File ... not found."
    // for a missing record, "Type not supported." for another kind.
    kvr::base::StreamPointer openForReading(const kvr::os::WindowsPath& path) override;
    // ModeRead only.
    kvr::base::StreamPointer open(const kvr::os::WindowsPath& path, std::int32_t mode) override;
    kvr::base::StreamPointer create(const kvr::os::WindowsPath& path) override;
    // Empty: records have no place outside the program.
    kvr::os::WindowsPath getFullPath(const kvr::os::WindowsPath& path) override;
    void importEntry(ArchiveHandler& source, const kvr::os::WindowsPath& sourcePath, const kvr::os::WindowsPath& path,
                     std::int32_t overwriteMode) override;
    void writeStream(kvr::base::StreamBase& source, const kvr::os::WindowsFileProperties& properties,
                     const kvr::os::WindowsPath& path, std::int32_t overwriteMode) override;
    void addFile(const kvr::os::WindowsPath& sourceFile, const kvr::os::WindowsPath& path,
                 std::int32_t overwriteMode) override;
    // Through the target's writeStream, with normal attributes and all times now.
    void exportTo(const kvr::os::WindowsPath& path, ArchiveHandler& target, const kvr::os::WindowsPath& targetPath,
                  std::int32_t overwriteMode) override;
    void extract(const kvr::os::WindowsPath& path, kvr::base::StreamBase& target) override;
    // Written through writeStreamToFile, with normal attributes and all times now.
    void extractToFile(const kvr::os::WindowsPath& path, const kvr::os::WindowsPath& targetFile,
                       std::int32_t overwriteMode) override;
    bool isFile(const kvr::os::WindowsPath& path) override;
    // False: the table holds only files.
    bool isDirectory(const kvr::os::WindowsPath& path) override;
    void copy(const kvr::os::WindowsPath& path, const kvr::os::WindowsPath& newPath,
              std::int32_t overwriteMode) override;
    void rename(const kvr::os::WindowsPath& path, const kvr::os::WindowsPath& newPath) override;
    void deleteFile(const kvr::os::WindowsPath& path) override;
    void createDirectory(const kvr::os::WindowsPath& path) override;
    // Nothing: there is nothing to make permanent.
    void commit() override;
    kvr::os::DirectoryIterator createParser(const kvr::os::WindowsPath& path, const std::u16string& pattern,
                                            bool recursive) override;
    kvr::os::WindowsPath getRootPath() override;

    // The record of the path, or null.
    const EmbeddedFile* find(const kvr::os::WindowsPath& path) const;

private:
    const EmbeddedFile* begin_;
    const EmbeddedFile* end_;
};

// A compiled-in table as a read-only archive with the path "Embedded Archive".
class EmbeddedArchive : public Archive {
public:
    EmbeddedArchive(const EmbeddedFile* files, std::uint32_t count);
    explicit EmbeddedArchive(const EmbeddedFileTable& table) : EmbeddedArchive(table.files, table.count) {}
    ~EmbeddedArchive() override;

    kvr::os::WindowsPath getPath() const override;
    // An EmbeddedArchiveHandler for every mode but one with ModeNoHandler.
    std::unique_ptr<ArchiveHandler> createHandler(int mode) override;

private:
    const EmbeddedFile* files_;
    std::uint32_t count_;
};

} // namespace kvr::util
