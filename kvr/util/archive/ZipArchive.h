#pragma once
// ZIP files as archives, with an optional traditional-encryption password, and the
// product's encrypted settings archives, whose password is derived at run time.

#include "kvr/os/WindowsPath.h"
#include "kvr/util/archive/Archive.h"
#include "kvr/util/archive/InflationBudget.h"
#include "kvr/util/ZipCipher.h"

#include <cstdint>
#include <memory>

namespace kvr::os {
class ReplacementFile;
}

namespace kvr::util {

class ZipfileHandlerBase;

// The open mode decides the handler: none with 0x10; with 0x2 a shadow handler that
// extracts the archive and rebuilds it on commit (none together with 0x1 and 0x8);
// otherwise a handler on the file itself, read-only with 0x1 (none together with
// 0x8), on a new archive with 0x8, adding entries to the existing one otherwise.
//
// A new archive (0x8) is written beside an existing file of that name and renamed
// over it when the archive is closed; until then, and when writing it fails, the
// old file stays as it was.
class ZipArchive : public Archive {
public:
    ZipArchive(const kvr::os::WindowsPath& path, int mode, bool append);
    ZipArchive(const kvr::os::WindowsPath& path, int mode, const ZipPassword& password, bool append);
    // `singlePassword` writes every entry of a shadow with the archive password
    // instead of each entry's own.
    ZipArchive(const kvr::os::WindowsPath& path, int mode, const ZipPassword& password, bool append,
               bool singlePassword);

    kvr::os::WindowsPath getPath() const override { return path_; }
    std::unique_ptr<ArchiveHandler> createHandler(int mode) override;

    // Stores the password and hands it to the open handler. The operations below need
    // an open archive ("Archive is closed." otherwise).
    void setPassword(const ZipPassword& password);
    std::uint32_t getCrc(const kvr::os::WindowsPath& path);
    bool checkIntegrity();
    bool checkPassword(bool stopAfterFirst);

    // A new archive (0x8) closed complete (manifest and directory written, on the
    // disk) but still beside its file, which stays as it was: its commit() renames it
    // over the file, so that a caller can complete several files before it replaces
    // any; dropped uncommitted, it is removed. Raises what close() raises, and the
    // new content is then gone. Any other archive is closed as close() closes it, and
    // the result is empty.
    kvr::base::SmartPointer<kvr::os::ReplacementFile> closeBesideFile();

    // The handler of the ZIP rule for a mode, or null; `zipInterface` receives its ZIP
    // part (null when none is made).
    static std::unique_ptr<ArchiveHandler> makeHandler(const kvr::os::WindowsPath& path, int mode,
                                                       const ZipPassword& password, bool append,
                                                       bool singlePassword, ZipfileHandlerBase*& zipInterface);

protected:
    // Read from a file that the caller opened and keeps (see EncryptedZipArchive).
    void lendFile(const kvr::base::StreamPointer& file) { lentFile_ = file; }
    const kvr::base::StreamPointer& getLentFile() const { return lentFile_; }
    // The ZIP part of the current handler.
    ZipfileHandlerBase& zip();
    const ZipPassword& getPassword() const { return password_; }
    void storePassword(const ZipPassword& password) { password_ = password; }
    bool isSinglePassword() const { return singlePassword_; }
    ZipfileHandlerBase* zipInterface_ = nullptr;

private:
    kvr::os::WindowsPath path_;
    ZipPassword password_;
    bool singlePassword_ = false;
    kvr::base::StreamPointer lentFile_;
};

// A settings archive of the product: its entries are encrypted with a password that
// is derived from the build's key material and derivation value, the same in every
// run and every program built with the same settings; its manifest is read (and, when
// writable, created) before the password is set, which works because the manifest is
// stored in the clear. A mode that gives no handler raises "The archive ... can not
// be opened in this mode." while the archive is made.
//
// Settings archives are read from folders that every user may write, so every entry
// read as an array, the manifest included, is bounded (see
// ArchiveHandler::limitArrayEntries): the product's settings entries stay far below
// the bound, and a planted archive of a few kilobytes cannot make a reader inflate
// gigabytes; a reader of many such archives shares a budget among them as well.
class EncryptedZipArchive : public ZipArchive {
public:
    static constexpr std::uint32_t maximumEntrySize = 32u << 20;

    // Every handler is made with append flag 0; `append` has no effect.
    EncryptedZipArchive(const kvr::os::WindowsPath& path, int mode, bool append);
    // Read-only, from a file that the caller opened (at any position) and keeps: the
    // archive reads it through, and leaves it open when it closes, so that the caller
    // can go on with the very bytes it checked. `path` names it. With a `budget`, what
    // its entries give, and its central directory, are also taken from that budget,
    // which the caller shares among the archives it reads (see InflationBudget): a
    // directory larger than is left refuses the archive before any header is read.
    EncryptedZipArchive(const kvr::base::StreamPointer& file, const kvr::os::WindowsPath& path,
                        std::shared_ptr<InflationBudget> budget = nullptr);
    // A new archive (0x8) written into `file`, a replacement that the caller made for
    // the file `path` names (see kvr::os::ReplacementFile): closeBesideFile completes it
    // and hands it back, for the caller to commit when it will; close() commits it.
    EncryptedZipArchive(const kvr::base::SmartPointer<kvr::os::ReplacementFile>& file,
                        const kvr::os::WindowsPath& path);

    std::unique_ptr<ArchiveHandler> createHandler(int mode) override;

private:
    std::shared_ptr<InflationBudget> budget_;
};

} // namespace kvr::util
