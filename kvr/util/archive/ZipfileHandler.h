#pragma once
// The archive handlers of ZIP files: one that works on the archive stream directly
// (reads entries, adds new ones), and one that works on an extracted copy of the
// archive in a private temporary folder and rebuilds the archive from it on commit.

#include "kvr/base/stream/StreamBase.h"
#include "kvr/os/WindowsPath.h"
#include "kvr/util/archive/ArchiveHandler.h"
#include "kvr/util/archive/DirectoryHandler.h"
#include "kvr/util/ZipCipher.h"
#include "kvr/util/Zipfile.h"

#include <cstdint>
#include <map>

namespace kvr::os {
class ReplacementFile;
}

namespace kvr::util {

// Entry paths in the order of the path comparison (letter case ignored).
struct EntryPathLess {
    bool operator()(const kvr::os::WindowsPath& a, const kvr::os::WindowsPath& b) const
    {
        return a.compareTexts(a.getText(), b.getText()) < 0;
    }
};

// What the ZIP handlers offer beside the handler interface.
class ZipfileHandlerBase {
public:
    virtual ~ZipfileHandlerBase() = default;
    virtual void setPassword(const ZipPassword& password) = 0;
    virtual void setTarget(const kvr::os::WindowsPath& path, bool append) = 0;
    virtual void setTargetPath(const kvr::os::WindowsPath& path) = 0;
    virtual std::uint32_t getCrc(const kvr::os::WindowsPath& path) = 0;
    virtual bool checkIntegrity() = 0;
    virtual bool checkPassword(bool stopAfterFirst) = 0;
};

// Entries are read and added through one zip file over the archive stream; existing
// entries are never changed or removed, so copy, rename, deleteFile and
// createDirectory do nothing. Every entry is read and created with the handler's
// password, except the manifest, which is always written in the clear.
//
// finish() writes the central directory and closes the stream, raising what fails;
// a stream that replaces a file (kvr::os::ReplacementFile) is renamed over the file
// only then, and never while an exception is passing. A handler destroyed unfinished
// writes nothing: a replaced file keeps its old content, and the directory's changes
// are lost and logged (see Zipfile), so that no failure goes unreported.
class ZipfileHandler : public ArchiveHandler, public ZipfileHandlerBase {
public:
    ZipfileHandler(kvr::base::StreamBase* stream, const ZipPassword& password, bool readOnly, bool append);
    ~ZipfileHandler() override;

    kvr::base::StreamPointer openForReading(const kvr::os::WindowsPath& path) override;
    // Read-only: ModeRead only. Writable: ModeOverwrite of a new entry only.
    kvr::base::StreamPointer open(const kvr::os::WindowsPath& path, std::int32_t mode) override;
    kvr::base::StreamPointer create(const kvr::os::WindowsPath& path) override;
    kvr::os::WindowsPath getFullPath(const kvr::os::WindowsPath& path) override;
    void importEntry(ArchiveHandler& source, const kvr::os::WindowsPath& sourcePath,
                     const kvr::os::WindowsPath& path, std::int32_t overwriteMode) override;
    void writeStream(kvr::base::StreamBase& source, const kvr::os::WindowsFileProperties& properties,
                     const kvr::os::WindowsPath& path, std::int32_t overwriteMode) override;
    void addFile(const kvr::os::WindowsPath& source, const kvr::os::WindowsPath& path,
                 std::int32_t overwriteMode) override;
    void exportTo(const kvr::os::WindowsPath& path, ArchiveHandler& target, const kvr::os::WindowsPath& targetPath,
                  std::int32_t overwriteMode) override;
    void extract(const kvr::os::WindowsPath& path, kvr::base::StreamBase& target) override;
    void extractToFile(const kvr::os::WindowsPath& path, const kvr::os::WindowsPath& target,
                       std::int32_t overwriteMode) override;
    bool isFile(const kvr::os::WindowsPath& path) override;
    // True for every path: the entries' folders are not recorded.
    bool isDirectory(const kvr::os::WindowsPath& path) override;
    void copy(const kvr::os::WindowsPath&, const kvr::os::WindowsPath&, std::int32_t) override {}
    void rename(const kvr::os::WindowsPath&, const kvr::os::WindowsPath&) override {}
    void deleteFile(const kvr::os::WindowsPath&) override {}
    void createDirectory(const kvr::os::WindowsPath&) override {}
    void commit() override;
    kvr::os::DirectoryIterator createParser(const kvr::os::WindowsPath& path, const std::u16string& pattern,
                                            bool recursive) override;
    kvr::os::WindowsPath getRootPath() override;
    void finish() override;

    void setPassword(const ZipPassword& password) override { password_ = password; }
    void setTarget(const kvr::os::WindowsPath&, bool) override {}
    void setTargetPath(const kvr::os::WindowsPath&) override {}
    std::uint32_t getCrc(const kvr::os::WindowsPath& path) override;
    bool checkIntegrity() override;
    bool checkPassword(bool stopAfterFirst) override;

    // The stream that replaces a file, when the handler writes one: finishing then
    // leaves it complete beside the file, for the caller to commit. Empty otherwise.
    kvr::base::SmartPointer<kvr::os::ReplacementFile> keepReplacement();

    // The entries and the bytes of the central directory, as its end record tells them
    // before any header is read.
    std::uint32_t getEntryCount() const { return zipfile_->getCount(); }
    std::uint32_t getDirectorySize() const { return zipfile_->getDirectorySize(); }

    bool isEncrypted(const kvr::os::WindowsPath& path);
    void getFileProperties(const kvr::os::WindowsPath& path, kvr::os::WindowsFileProperties& properties);
    // A new entry with the given properties, open for writing.
    kvr::base::StreamPointer create(const kvr::os::WindowsPath& path,
                                    const kvr::os::WindowsFileProperties& properties);

private:
    void checkWritable(const LogNameEntry& function) const;

    kvr::base::StreamPointer stream_;
    kvr::base::SmartPointer<Zipfile> zipfile_;
    ZipPassword password_;
    bool readOnly_;
    bool finished_ = false;
    bool keepReplacement_ = false;
    int uncaughtExceptions_;
};

// An archive opened for update: the archive is extracted into a new private
// temporary folder (the shadow), every operation works on the shadow as a directory
// handler, and commit rebuilds the archive from the shadow. Each entry keeps a
// record of the password it is to be written with: entries read encrypted and
// entries written through the handler get the default password, renamed entries
// keep theirs, and an entry without a record is written in the clear.
//
// Opening fails as a whole when the archive cannot be read completely or holds an
// entry whose path would lead out of the shadow; the shadow is then removed. The
// decrypted copies are readable by the user only: the folder is private and every
// file in it is made private before its content is written.
//
// commit writes the new archive beside the old one and renames it over it once it
// is complete and on disk; when anything fails, the archive file keeps its old bytes
// and the shadow its state, so commit can be repeated.
class ShadowZipHandler : public DirectoryHandler, public ZipfileHandlerBase {
public:
    // With `existing`, an archive file at `path` is extracted into the shadow. With
    // `singlePassword`, no records are kept and every entry is written with the
    // default password.
    ShadowZipHandler(const kvr::os::WindowsPath& path, const ZipPassword& password, bool append, bool existing,
                     bool singlePassword);
    // Removes the shadow with everything in it.
    ~ShadowZipHandler() override;

    kvr::base::StreamPointer open(const kvr::os::WindowsPath& path, std::int32_t mode) override;
    kvr::base::StreamPointer create(const kvr::os::WindowsPath& path) override;
    void importEntry(ArchiveHandler& source, const kvr::os::WindowsPath& sourcePath,
                     const kvr::os::WindowsPath& path, std::int32_t overwriteMode) override;
    void writeStream(kvr::base::StreamBase& source, const kvr::os::WindowsFileProperties& properties,
                     const kvr::os::WindowsPath& path, std::int32_t overwriteMode) override;
    void addFile(const kvr::os::WindowsPath& source, const kvr::os::WindowsPath& path,
                 std::int32_t overwriteMode) override;
    void copy(const kvr::os::WindowsPath& path, const kvr::os::WindowsPath& newPath,
              std::int32_t overwriteMode) override;
    void rename(const kvr::os::WindowsPath& path, const kvr::os::WindowsPath& newPath) override;
    void deleteFile(const kvr::os::WindowsPath& path) override;
    void commit() override;

    void setPassword(const ZipPassword& password) override { password_ = password; }
    void setTarget(const kvr::os::WindowsPath& path, bool append) override;
    void setTargetPath(const kvr::os::WindowsPath& path) override { path_ = path; }
    // Always 0: the shadow holds files, not entries.
    std::uint32_t getCrc(const kvr::os::WindowsPath&) override { return 0; }
    bool checkIntegrity() override;
    // True when the archive file does not exist.
    bool checkPassword(bool stopAfterFirst) override;

    // The password the entry is to be written with; empty for none.
    ZipPassword getEntryPassword(const kvr::os::WindowsPath& path) const;

private:
    void extractArchive();
    void removeShadow();
    // The entry's file in the shadow, made private to the user when it is new.
    void reserveFile(const kvr::os::WindowsPath& path);
    void recordPassword(const kvr::os::WindowsPath& path);
    void forgetPassword(const kvr::os::WindowsPath& path);
    void addFolder(ZipfileHandler& target, const kvr::os::WindowsPath& folder, const kvr::os::WindowsPath& relative);

    kvr::os::WindowsPath path_;
    ZipPassword password_;
    std::map<kvr::os::WindowsPath, ZipPassword, EntryPathLess> passwords_;
    bool append_;
    bool singlePassword_;
};

} // namespace kvr::util
