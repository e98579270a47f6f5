#pragma once
// The ZIP engine over one archive stream: entries opened one at a time for reading
// (plain or with traditional encryption) or written as new deflated entries, and
// the central directory written when flushed.

#include "kvr/Catalogue.h"
#include "kvr/NonCopyable.h"
#include "kvr/base/stream/StreamBase.h"
#include "kvr/os/WindowsFileProperties.h"
#include "kvr/util/CentralZipDir.h"
#include "kvr/util/ZipCipher.h"
#include "kvr/util/ZipStream.h"

#include <memory>

namespace kvr::util {

// At most one entry is open; opening or creating another finishes it first. Paths
// in messages are developer texts.
//
// Reading an entry to its end compares the CRC-32 and the size of what it delivered
// with the central header: a mismatch is "Corrupt zip file.", so damaged data, or a
// wrong password that happened to pass the one-byte check, is never taken for a
// complete entry.
//
// A new entry joins the directory only once it is finished. When its writing fails
// or is given up, it leaves no record, and the next entry is written where it began;
// the entries finished before stay readable.
class Zipfile : public kvr::base::SmartBody, public kvr::NonCopyable {
public:
    enum EntryState : std::uint32_t {
        EntryOpen = 1,
        EntryReading = 2,
        EntryWriting = 4,
        EntryExhausted = 8,
    };
    static constexpr std::uint32_t blockSize = 4096;

    // Reads the archive's directory unless the stream is empty or `append` is set;
    // with `append`, new entries go after the stream's present bytes.
    Zipfile(kvr::base::StreamBase* archive, bool append);
    // A reader of the archive whose directory is `directory` (from shareDirectory),
    // through `archive`, a handle of its own on the same bytes: the directory is not
    // read again. It cannot write entries.
    Zipfile(kvr::base::StreamBase* archive, std::shared_ptr<const CentralZipDir> directory);
    // Writes nothing, as it could not report a failure: an entry still open for
    // writing is given up, and a directory with changes not yet written (no flush
    // since, or a failed one) is lost, which goes to the log as an error.
    ~Zipfile() override;

    // `mode` must be ModeRead of kvr::os::FileBase.
    void open(const kvr::os::WindowsPath& path, std::int32_t mode, const ZipPassword& password);
    void openReadStream(const ZipEntry& entry, const ZipPassword& password);
    // Encrypted exactly when the password is not empty; always deflated. Refused
    // once the directory is shared.
    void openWriteStream(const kvr::os::WindowsPath& path, const kvr::os::WindowsFileProperties& properties,
                         const ZipPassword& password);
    // Finishes the open entry: one being written gets its sizes and CRC-32 and joins
    // the directory. When that fails, the entry is given up and the error raised.
    void closeEntry();
    // Gives up the open entry: one being written leaves no record.
    void discardEntry();
    // closeEntry, then the directory.
    void flush();

    bool isEncrypted(const kvr::os::WindowsPath& path);
    std::uint32_t getCrc(const kvr::os::WindowsPath& path);
    // What the central header says the entry holds once inflated.
    std::uint32_t getUncompressedSize(const kvr::os::WindowsPath& path);
    // Last-access and last-write time from the entry's DOS time (local time); the
    // attributes from the low 16 bits of its external attributes.
    void getFileProperties(const kvr::os::WindowsPath& path, kvr::os::WindowsFileProperties& properties);
    // False at the first encrypted entry whose check byte does not match; true when
    // all match, when there are none, or at the first match with `stopAfterFirst`.
    bool checkPassword(const ZipPassword& password, bool stopAfterFirst);
    // Reads every entry: false when an unencrypted entry's local header disagrees
    // with its central header, or when an entry's CRC-32 or size is not what it says.
    bool checkIntegrity(const ZipPassword& password);

    // The directory, all read and fixed from now on (see CentralZipDir::freeze), for
    // readers of the same archive on other threads, each through a handle of its own.
    // This zip file goes on reading entries but writes none. Raises what reading the
    // directory raises.
    std::shared_ptr<const CentralZipDir> shareDirectory();

    std::uint32_t getCount() const { return directory_->getCount(); }
    std::uint32_t getDirectorySize() const { return directory_->getSize(); }
    // The path at `index` of the sorted list (all headers read).
    kvr::os::WindowsPath getEntryPath(std::uint32_t index);
    std::uint32_t lowerBound(const kvr::os::WindowsPath& path) { return directory_->lowerBound(path); }
    const std::string& getComment() const { return directory_->getComment(); }

    // --- the open entry, for its ZipfileStream ---------------------------------------
    std::uint32_t getEntryState() const { return state_; }
    // Counts the entries opened, so that a stream can tell whether its entry is the
    // one open now.
    std::uint64_t getEntryGeneration() const { return generation_; }
    // 0 at the end of the data, which is where the CRC-32 and the size are compared.
    std::uint32_t readEntry(void* buffer, std::uint32_t count);
    // A failed write gives the entry up.
    void writeEntry(const void* data, std::uint32_t size);
    // The entry's uncompressed size; while writing, the bytes written so far.
    std::uint32_t getEntrySize() const;
    // Uncompressed bytes read from the open entry; 0 while writing.
    std::uint32_t getPosition() const { return static_cast<std::uint32_t>(position_); }

private:
    const ZipEntry& findExisting(const kvr::os::WindowsPath& path, const kvr::LogNameEntry& function);
    // Reads the local header and leaves the stream at the entry's data; returns the
    // data's position.
    std::uint32_t readLocalHeader(const ZipEntry& entry, ZipLocalHeader& local);
    std::uint32_t readEntryBytes(void* buffer, std::uint32_t count);
    void finishWriting();
    void releaseEntry();

    std::uint32_t state_ = 0;
    kvr::base::SmartPointer<ZipStream> compression_;
    kvr::base::StreamPointer raw_;
    kvr::base::StreamPointer archive_;
    // Shared with other readers once frozen, and then never changed through any of
    // them.
    std::shared_ptr<CentralZipDir> directory_;
    std::uint32_t dataEnd_ = 0;
    std::uint32_t crc_ = 0;
    const ZipEntry* current_ = nullptr;
    // The entry being written, until it is finished.
    std::unique_ptr<ZipEntry> pending_;
    // Wider than any size an entry declares: one that declares 0xFFFFFFFF (the stand-in
    // of a ZIP64 entry) and inflates further is caught by it, where a 32-bit count
    // would wrap and let the entry inflate without end.
    std::uint64_t position_ = 0;
    std::uint64_t generation_ = 0;
    // The last flush failed and raised; a new entry clears it.
    bool failureReported_ = false;
};

// The open entry of a zip file as a stream. It belongs to the entry that was open
// when it was made: once another entry has been opened, it reads nothing, refuses
// writes, and its close and destruction leave the other entry alone.
class ZipfileStream : public kvr::base::StreamBase {
public:
    explicit ZipfileStream(Zipfile* zipfile);
    // Finishes its entry (errors swallowed); when destroyed by an exception that
    // is passing, gives up an entry being written instead, so no half-written entry
    // is recorded.
    ~ZipfileStream() override;

    std::uint32_t getSize() const override;
    void setPosition(std::uint32_t) override {}
    std::uint32_t getPosition() const override;
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    using StreamBase::write;
    void write(const void* data, std::uint32_t size) override;
    void close() override;
    void flush() override {}
    bool isOpen() const override;

private:
    bool ownsEntry() const;

    kvr::base::SmartPointer<Zipfile> zipfile_;
    std::uint64_t generation_;
    int uncaughtExceptions_;
};

} // namespace kvr::util
