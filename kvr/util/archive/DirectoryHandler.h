#pragma once
// A plain directory used as an archive, directly or through a temporary copy.

#include "kvr/util/archive/ArchiveHandler.h"

namespace kvr::util {

// Every entry path is taken relative to the root; an entry path that would lead outside
// the root (a drive, a root, "..") is refused with the unsafe-entry error before the
// file system is touched. The empty path names the root itself.
//
// A file the user already has is never overwritten in place: open with ModeOverwrite,
// create, writeStream and writeArray write beside it and rename over it once the
// content is complete (a stream handed out replaces the file when it is closed).
class DirectoryHandler : public ArchiveHandler {
public:
    DirectoryHandler(const kvr::os::WindowsPath& root, bool readOnly);
    ~DirectoryHandler() override;

    kvr::base::StreamPointer openForReading(const kvr::os::WindowsPath& path) override;
    // Missing parent directories are made for every mode but ModeRead.
    kvr::base::StreamPointer open(const kvr::os::WindowsPath& path, std::int32_t mode) override;
    kvr::base::StreamPointer create(const kvr::os::WindowsPath& path) override;
    kvr::os::WindowsPath getFullPath(const kvr::os::WindowsPath& path) override;
    void importEntry(ArchiveHandler& source, const kvr::os::WindowsPath& sourcePath, const kvr::os::WindowsPath& path,
                     std::int32_t overwriteMode) override;
    // The overwrite mode is not used: the entry is always replaced.
    void writeStream(kvr::base::StreamBase& source, const kvr::os::WindowsFileProperties& properties,
                     const kvr::os::WindowsPath& path, std::int32_t overwriteMode) override;
    void addFile(const kvr::os::WindowsPath& sourceFile, const kvr::os::WindowsPath& path,
                 std::int32_t overwriteMode) override;
    void exportTo(const kvr::os::WindowsPath& path, ArchiveHandler& target, const kvr::os::WindowsPath& targetPath,
                  std::int32_t overwriteMode) override;
    void extract(const kvr::os::WindowsPath& path, kvr::base::StreamBase& target) override;
    void extractToFile(const kvr::os::WindowsPath& path, const kvr::os::WindowsPath& targetFile,
                       std::int32_t overwriteMode) override;
    bool isFile(const kvr::os::WindowsPath& path) override;
    bool isDirectory(const kvr::os::WindowsPath& path) override;
    void copy(const kvr::os::WindowsPath& path, const kvr::os::WindowsPath& newPath,
              std::int32_t overwriteMode) override;
    void rename(const kvr::os::WindowsPath& path, const kvr::os::WindowsPath& newPath) override;
    void deleteFile(const kvr::os::WindowsPath& path) override;
    void createDirectory(const kvr::os::WindowsPath& path) override;
    // Nothing: every change is made at once.
    void commit() override;
    // A failure to list gives no entries.
    kvr::os::DirectoryIterator createParser(const kvr::os::WindowsPath& path, const std::u16string& pattern,
                                            bool recursive) override;
    kvr::os::WindowsPath getRootPath() override;
    // Nothing here; the shadow handlers take the path they commit to.
    virtual void setTargetPath(const kvr::os::WindowsPath& path);

    void setRoot(const kvr::os::WindowsPath& root) { root_ = root; }
    bool isReadOnly() const { return readOnly_; }

    // The root joined with the entry path, which must stay below the root; the root
    // itself for the empty path.
    kvr::os::WindowsPath toFullPath(const kvr::os::WindowsPath& path) const;

protected:
    // For handlers over a private working copy, which set the root with setRoot. Files in
    // such a copy are written in place: no file of the user is at stake there.
    explicit DirectoryHandler(bool readOnly);

    // Raises "No write access." for a read-only handler.
    void checkWritable() const;

private:
    // A stream that writes the file anew: in a private root directly, elsewhere through
    // a replacement beside the file.
    kvr::base::StreamPointer writeStreamFor(const kvr::os::WindowsPath& full);

    kvr::os::WindowsPath root_;
    bool readOnly_;
    bool privateRoot_;
};

// Works on a temporary copy of a directory (in the user's private temporary folder);
// commit makes the directory equal to the copy. The copy is deleted with the handler.
class ShadowDirectoryHandler : public DirectoryHandler {
public:
    // Raises the OS layer's "does not exist" error when the target is no directory.
    explicit ShadowDirectoryHandler(const kvr::os::WindowsPath& target);
    ~ShadowDirectoryHandler() override;

    // Every file of the copy is written to the target (an existing file replaced once
    // the new one is complete), missing directories are made, and files and directories
    // that the copy no longer holds are deleted from the target. The copy stays, so the
    // handler can commit again.
    void commit() override;
    void setTargetPath(const kvr::os::WindowsPath& path) override;
    const kvr::os::WindowsPath& getTargetPath() const { return target_; }

private:
    kvr::os::WindowsPath target_;
};

} // namespace kvr::util
