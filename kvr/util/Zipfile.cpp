/*
 * Reads and writes the entries of a ZIP archive, one open entry at a time, on a single archive
 * stream. Opening an entry builds a chain of streams over the archive (encryption if needed, then
 * deflate), and state_, current_ and generation_ describe it until closeEntry. New entries go to
 * dataEnd_, over the old central directory, so a changed archive is complete only after flush has
 * written the directory anew. An entry being written lives in pending_ and joins the directory
 * when finishWriting succeeds. ZipfileStream is a handle on the open entry and goes dead once
 * another is opened.
 */
#include "kvr/util/Zipfile.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/Translation.h"
#include "kvr/base/Messages.h"
#include "kvr/os/FileBase.h"
#include "kvr/util/Messages.h"
#include "kvr/util/ZipBytes_p.h"

#include <algorithm>
#include <exception>
#include <random>
#include <stdexcept>
#include <zlib.h>

namespace kvr::util {

using namespace zipbytes;
using namespace zipformat;

namespace {

[[noreturn]] void raise(const MessageEntry& message, const LogNameEntry& function)
{
    throw Exception(LogTextBase(&message), KVR_SITE(function, cat::CLS_Zipfile));
}

[[noreturn]] void raiseForPath(const MessageEntry& message, const kvr::os::WindowsPath& path,
                               const LogNameEntry& function)
{
    throw Exception(LogText(&message, markDeveloperText(path.getText())), KVR_SITE(function, cat::CLS_Zipfile));
}

// The stored bytes of the entry being read. Unlike a plain slice it reads the archive
// at the entry's own offsets every time (one positioned read on a file), because
// looking entries up between two reads moves that stream to the central directory.
class EntryDataStream : public kvr::base::StreamBase {
public:
    // The range must lie inside the archive; readLocalHeader has checked that before
    // openReadStream builds this stream.
    EntryDataStream(kvr::base::StreamBase* archive, std::uint32_t start, std::uint32_t length)
        : archive_(archive), start_(start), length_(length)
    {
    }

    std::uint32_t getSize() const override { return length_; }
    void setPosition(std::uint32_t) override {}
    std::uint32_t getPosition() const override { return position_; }
    std::uint32_t read(void* buffer, std::uint32_t count) override
    {
        // position_ stays within length_, so the subtraction does not wrap: with length 100 and
        // position 90, a request for 4096 bytes becomes 10.
        const std::uint32_t n = std::min(count, length_ - position_);
        if (n == 0)
            return 0;
        const std::uint32_t got = archive_->readAt(start_ + position_, buffer, n);
        position_ += got;
        return got;
    }
    using StreamBase::write;
    void write(const void*, std::uint32_t) override
    {
        throw Exception(LogTextBase(&kvr::base::cat::MSG_ErrorWritingStream),
                        KVR_SITE(cat::FNC_write, cat::CLS_Zipfile));
    }
    void close() override {}
    void flush() override {}
    bool isOpen() const override { return archive_->isOpen(); }

private:
    kvr::base::StreamPointer archive_;
    std::uint32_t start_;
    std::uint32_t length_;
    std::uint32_t position_ = 0;
};

// Continues a running CRC-32: 0 starts a new one, and the result for one block is passed in with
// the next.
std::uint32_t updateCrc(std::uint32_t crc, const void* data, std::uint32_t count)
{
    return static_cast<std::uint32_t>(crc32(crc, static_cast<const Bytef*>(data), count));
}

void fillRandom(std::uint8_t* bytes, std::size_t count)
{
    std::random_device source;
    // Each 32-bit value gives up to four bytes, lowest first; 11 bytes take three values and use
    // three bytes of the last.
    for (std::size_t i = 0; i < count;) {
        std::uint32_t value = source();
        for (int k = 0; k < 4 && i < count; ++k, ++i, value >>= 8)
            bytes[i] = static_cast<std::uint8_t>(value);
    }
}

// Deflate output can exceed its input by a few bytes per block; this margin keeps a
// written entry's compressed size and offsets inside 32 bits.
std::uint64_t worstCompressedSize(std::uint64_t uncompressed) { return uncompressed + uncompressed / 256 + 1024; }

} // namespace

Zipfile::Zipfile(kvr::base::StreamBase* archive, bool append)
    : archive_(archive), directory_(std::make_shared<CentralZipDir>())
{
    directory_->open(archive_.getValidBody(), append);
    // New entries are written from where the directory starts, so they overwrite it and flush must
    // write it again behind them.
    dataEnd_ = directory_->getDirectoryStart();
}

// A frozen directory is not changed through any path (it refuses), and its look-ups
// change nothing, so holding it without const is safe.
Zipfile::Zipfile(kvr::base::StreamBase* archive, std::shared_ptr<const CentralZipDir> directory)
    : archive_(archive), directory_(std::const_pointer_cast<CentralZipDir>(std::move(directory)))
{
    if (!directory_ || !directory_->isFrozen())
        throw std::logic_error("a zip file shares only a frozen directory");
    archive_.getValidBody();
    dataEnd_ = directory_->getDirectoryStart();
}

std::shared_ptr<const CentralZipDir> Zipfile::shareDirectory()
{
    // An entry being written joins the directory here, before the freeze; afterwards
    // openWriteStream refuses new ones.
    closeEntry();
    directory_->freeze();
    return directory_;
}

Zipfile::~Zipfile()
{
    try {
        // Nothing is finished or flushed here: an entry still being written is given up, and
        // unwritten changes are only logged. Callers must call flush to keep their changes.
        const bool entryLost = state_ & EntryWriting;
        if (entryLost)
            discardEntry();
        if (entryLost || (directory_->isChanged() && !failureReported_))
            Log::write(LogItem(LogTextBase(&cat::MSG_ArchiveChangesNotWritten),
                               KVR_SITE(cat::FNC_release, cat::CLS_Zipfile), LogTypeError));
    } catch (...) {
        // Out of memory while logging: nothing more can be done here.
    }
}

const ZipEntry& Zipfile::findExisting(const kvr::os::WindowsPath& path, const LogNameEntry& function)
{
    const ZipEntry* entry = directory_->find(path);
    if (!entry)
        raiseForPath(cat::MSG_FileNotFound, path, function);
    return *entry;
}

void Zipfile::open(const kvr::os::WindowsPath& path, std::int32_t mode, const ZipPassword& password)
{
    // Closing comes first even for a refused mode, so an error in finishing the previous entry
    // surfaces from this call.
    closeEntry();
    crc_ = 0;
    if (mode != kvr::os::FileBase::ModeRead)
        raiseForPath(cat::MSG_UnableToOpenFile, path, cat::FNC_open);
    openReadStream(findExisting(path, cat::FNC_open), password);
}

// Finds where an entry's data begins, checks that the data ends inside the archive and leaves the
// archive positioned at its start; openReadStream and checkPassword read the encryption header
// straight from there.
std::uint32_t Zipfile::readLocalHeader(const ZipEntry& entry, ZipLocalHeader& local)
{
    const std::uint32_t size = archive_->getSize();
    // Summed in 64 bits: an offset of 0xFFFFFFF0 plus 30 would wrap to 14 in 32 bits and pass the
    // test.
    if (std::uint64_t(entry.localHeaderOffset) + localHeaderSize > size)
        raise(cat::MSG_CorruptZipFile, cat::FNC_openReadStream);
    archive_->setPosition(entry.localHeaderOffset + 4);
    unsigned char bytes[ZipLocalHeader::size];
    if (readFully(*archive_, bytes, sizeof bytes) != sizeof bytes)
        raise(cat::MSG_CorruptZipFile, cat::FNC_openReadStream);
    local.decode(bytes);
    // The name and extra lengths come from the local header, as they may differ from the central
    // ones. The data size comes from the central header, because a local one may be zero when a
    // descriptor follows. Offset 1000, name 8 and extra 28 give 1000 + 30 + 8 + 28 = 1066.
    const std::uint64_t dataStart =
        std::uint64_t(entry.localHeaderOffset) + localHeaderSize + local.nameLength + local.extraLength;
    if (dataStart + entry.header.compressedSize > size)
        raise(cat::MSG_CorruptZipFile, cat::FNC_openReadStream);
    archive_->setPosition(static_cast<std::uint32_t>(dataStart));
    return static_cast<std::uint32_t>(dataStart);
}

void Zipfile::openReadStream(const ZipEntry& entry, const ZipPassword& password)
{
    closeEntry();
    ZipLocalHeader local;
    std::uint32_t dataStart = readLocalHeader(entry, local);
    std::uint32_t storedLength = entry.header.compressedSize;
    std::unique_ptr<ZipCipher> cipher;
    if (entry.isEncrypted()) {
        if (password.empty())
            raise(cat::MSG_NoPassword, cat::FNC_openReadStream);
        std::uint8_t header[ZipCipher::headerSize];
        if (storedLength < ZipCipher::headerSize || readFully(*archive_, header, sizeof header) != sizeof header)
            raise(cat::MSG_WrongFormat, cat::FNC_openReadStream);
        cipher = std::make_unique<ZipCipher>(password);
        // The check covers a single byte, so a wrong password can pass it by chance; the data then
        // fails in the inflater or at the size and CRC test of readEntry.
        if (!cipher->checkHeader(header, entry.getCheckByte()))
            raise(cat::MSG_BadPassword, cat::FNC_openReadStream);
        // The encryption header counts in the stored size but is not entry data: with 12 bytes,
        // start 1066 and size 112 become 1078 and 100.
        dataStart += ZipCipher::headerSize;
        storedLength -= ZipCipher::headerSize;
    }

    kvr::base::StreamPointer stored(new EntryDataStream(archive_.get(), dataStart, storedLength));
    if (cipher)
        stored = kvr::base::StreamPointer(new ZipDecryptionStream(stored.get(), std::move(cipher)));
    // Any method other than stored goes to the inflater. Just one of raw_ and compression_ is set,
    // and readEntryBytes picks its source by that.
    if (entry.header.method == methodStored)
        raw_ = stored;
    else
        compression_ = kvr::base::SmartPointer<ZipStream>(new ZipStream(stored.get(), ZipStream::ModeRead));
    // The entry counts as open only after the steps that can fail. current_ points at the caller's
    // entry, not at a copy, so that entry must outlive the reading.
    current_ = &entry;
    position_ = 0;
    crc_ = 0;
    state_ = EntryOpen | EntryReading;
    ++generation_;
}

void Zipfile::openWriteStream(const kvr::os::WindowsPath& path, const kvr::os::WindowsFileProperties& properties,
                              const ZipPassword& password)
{
    closeEntry();
    failureReported_ = false;
    if (directory_->isFrozen())
        raiseForPath(cat::MSG_UnableToOpenFile, path, cat::FNC_openWriteStream);
    if (directory_->find(path))
        raiseForPath(cat::MSG_FileAlreadyExists, path, cat::FNC_openWriteStream);
    if (directory_->getCount() >= maximumEntries)
        raise(cat::MSG_WrongFormat, cat::FNC_openWriteStream);

    auto entry = std::make_unique<ZipEntry>();
    bool utf8 = false;
    entry->storedName = ZipEntry::toStoredName(path, utf8);
    if (entry->storedName.size() > 0xFFFF)
        raise(cat::MSG_WrongFormat, cat::FNC_openWriteStream);
    entry->path = path;
    entry->externalAttributes = properties.getAttributes();
    entry->localHeaderOffset = dataEnd_;
    ZipLocalHeader& header = entry->header;
    header.versionNeeded = versionNeededWritten;
    header.method = methodDeflated;
    // The descriptor flag goes with encryption because getCheckByte then expects the high byte of
    // the time, known now, and not that of the CRC, known only at the end. The flags become
    // 0x0009, or 0x0809 with a UTF-8 name.
    header.flags = password.empty() ? 0 : (flagEncrypted | flagDataDescriptor);
    entry->versionMadeBy = utf8 ? versionMadeByNtfs : versionMadeByFat;
    if (utf8)
        header.flags |= flagUtf8Name;
    header.nameLength = static_cast<std::uint16_t>(entry->storedName.size());
    AnsiTime lastWrite(0);
    properties.getLastWriteTime(lastWrite);
    const DosDateTime stamp = DosDateTime::fromAnsiTime(lastWrite);
    header.time = stamp.time;
    header.date = stamp.date;
    // Makes sure that at least an empty entry fits before the old directory is overwritten;
    // writeEntry tests again as data arrives.
    if (std::uint64_t(dataEnd_) + localHeaderSize + header.nameLength + worstCompressedSize(0) > maximumOffset)
        raise(cat::MSG_WrongFormat, cat::FNC_openWriteStream);

    // From here the old directory is overwritten, so it must be written anew even if
    // this entry is given up.
    directory_->markChanged();
    archive_->setPosition(dataEnd_);
    std::string block(localHeaderSize, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(block.data());
    put32(bytes, localHeaderSignature);
    // The CRC and both sizes are still zero here; finishWriting patches them in or writes them to
    // the descriptor.
    header.encode(bytes + 4);
    block += entry->storedName;
    archive_->write(block.data(), static_cast<std::uint32_t>(block.size()));

    kvr::base::StreamPointer target = archive_;
    if (!password.empty()) {
        auto cipher = std::make_unique<ZipCipher>(password);
        std::uint8_t encryptionHeader[ZipCipher::headerSize];
        fillRandom(encryptionHeader, ZipCipher::headerSize - 1);
        // The check byte for 13:25:30, stored as 0x6B2F, is 0x6B; the bytes before it are random.
        cipher->makeHeader(encryptionHeader, static_cast<std::uint8_t>(header.time >> 8));
        archive_->write(static_cast<const void*>(encryptionHeader), ZipCipher::headerSize);
        // Preset so that the encryption header counts in the entry's size; finishWriting adds the
        // deflated bytes to it.
        header.compressedSize = ZipCipher::headerSize;
        target = kvr::base::StreamPointer(new ZipDecryptionStream(archive_.get(), std::move(cipher)));
    }
    compression_ = kvr::base::SmartPointer<ZipStream>(new ZipStream(target.get(), ZipStream::ModeWrite));
    pending_ = std::move(entry);
    current_ = pending_.get();
    position_ = 0;
    crc_ = 0;
    state_ = EntryOpen | EntryWriting;
    ++generation_;
}

// Dropping compression_ can run its destructor, which closes it and could still write to the
// archive. A write must therefore be finished or discarded before this is called.
void Zipfile::releaseEntry()
{
    compression_ = nullptr;
    raw_ = nullptr;
    pending_.reset();
    current_ = nullptr;
    state_ = 0;
}

// dataEnd_ stays as it was, so the next entry is written over the bytes of the abandoned one.
void Zipfile::discardEntry()
{
    if (compression_ && compression_->getMode() == ZipStream::ModeWrite)
        compression_->discard();
    releaseEntry();
}

void Zipfile::closeEntry()
{
    if (!(state_ & EntryOpen))
        return;
    if (state_ & EntryWriting) {
        try {
            finishWriting();
        } catch (...) {
            // The entry is dropped before the error goes on, so a repeated close finds nothing
            // open.
            discardEntry();
            throw;
        }
    }
    releaseEntry();
}

void Zipfile::finishWriting()
{
    // Must come first: closing writes the last deflated bytes, and the compressed count is final
    // only then.
    compression_->close();
    ZipEntry& entry = *pending_;
    ZipLocalHeader& header = entry.header;
    const std::uint64_t compressed = std::uint64_t(header.compressedSize) + compression_->getCompressedCount();
    const std::uint64_t dataStart = std::uint64_t(entry.localHeaderOffset) + localHeaderSize + header.nameLength;
    const bool descriptor = header.flags & flagDataDescriptor;
    // For an entry at offset 0 with a name of 5 bytes and 100 compressed bytes, the data starts at
    // 35 and the end is 135, or 147 with a descriptor.
    const std::uint64_t end = dataStart + compressed + (descriptor ? dataDescriptorSize : 0);
    if (end > maximumOffset)
        raise(cat::MSG_WrongFormat, cat::FNC_closeEntry);
    header.crc32 = crc_;
    header.compressedSize = static_cast<std::uint32_t>(compressed);

    unsigned char values[dataDescriptorSize];
    ZipDataDescriptor{header.crc32, header.compressedSize, header.uncompressedSize}.encode(values);
    // The three values have the same order in the descriptor and in the local header, so one
    // buffer serves both. In the header they start at 14: 4 bytes of signature and 10 of version,
    // flags, method, time and date.
    if (descriptor)
        archive_->setPosition(static_cast<std::uint32_t>(dataStart + compressed));
    else
        archive_->setPosition(entry.localHeaderOffset + 14);
    archive_->write(static_cast<const void*>(values), dataDescriptorSize);

    // Moved on only after the entry's last write, so a failure above lets the next entry start at
    // the old place.
    dataEnd_ = static_cast<std::uint32_t>(end);
    directory_->setDirectoryStart(dataEnd_);
    directory_->addEntry(std::move(pending_));
}

void Zipfile::flush()
{
    try {
        // An open entry must be finished first, or the directory would be written without it.
        closeEntry();
        directory_->write();
    } catch (...) {
        // The caller hears of it: the loss is not logged again when the file goes.
        failureReported_ = true;
        throw;
    }
    failureReported_ = false;
}

bool Zipfile::isEncrypted(const kvr::os::WindowsPath& path)
{
    return findExisting(path, cat::FNC_isEncrypted).isEncrypted();
}

std::uint32_t Zipfile::getCrc(const kvr::os::WindowsPath& path)
{
    return findExisting(path, cat::FNC_getCrc).header.crc32;
}

std::uint32_t Zipfile::getUncompressedSize(const kvr::os::WindowsPath& path)
{
    return findExisting(path, cat::FNC_getUncompressedSize).header.uncompressedSize;
}

void Zipfile::getFileProperties(const kvr::os::WindowsPath& path, kvr::os::WindowsFileProperties& properties)
{
    const ZipEntry& entry = findExisting(path, cat::FNC_getFileProperties);
    const AnsiTime time = DosDateTime{entry.header.time, entry.header.date}.toAnsiTime();
    // An entry's header holds just one time, to even seconds, so it serves as both access and
    // write time.
    properties.setLastAccessTime(time);
    properties.setLastWriteTime(time);
    // Only the low 16 bits are passed on: 0x81A40020 gives 0x0020.
    properties.setAttributes(entry.externalAttributes & 0xFFFF);
}

// True also when no entry is encrypted. With stopAfterFirst just the first encrypted entry is
// tried, so the answer says nothing about later entries with another password.
bool Zipfile::checkPassword(const ZipPassword& password, bool stopAfterFirst)
{
    closeEntry();
    directory_->readAll();
    ZipCipher cipher(password);
    for (std::uint32_t i = 0; i < directory_->getCount(); ++i) {
        const ZipEntry& entry = *directory_->getEntry(i);
        if (!entry.isEncrypted())
            continue;
        ZipLocalHeader local;
        readLocalHeader(entry, local);
        std::uint8_t header[ZipCipher::headerSize];
        if (entry.header.compressedSize < ZipCipher::headerSize ||
            readFully(*archive_, header, sizeof header) != sizeof header)
            raise(cat::MSG_WrongFormat, cat::FNC_checkPassword);
        if (!cipher.checkHeader(header, entry.getCheckByte()))
            return false;
        if (stopAfterFirst)
            return true;
    }
    return true;
}

// Values that disagree give false, while broken deflate data or a refused password comes out as an
// exception.
bool Zipfile::checkIntegrity(const ZipPassword& password)
{
    closeEntry();
    directory_->readAll();
    std::unique_ptr<unsigned char[]> block;
    for (std::uint32_t i = 0; i < directory_->getCount(); ++i) {
        ZipEntry& entry = *directory_->getEntry(i);
        ZipLocalHeader local;
        readLocalHeader(entry, local);
        // Encrypted entries are left out: openWriteStream gives them a descriptor, and their local
        // header keeps zeros in these fields.
        if (!entry.isEncrypted() &&
            (local.crc32 != entry.header.crc32 || local.compressedSize != entry.header.compressedSize ||
             local.uncompressedSize != entry.header.uncompressedSize))
            return false;
        openReadStream(entry, password);
        if (!block)
            block = std::make_unique_for_overwrite<unsigned char[]>(blockSize);
        // Even an entry that claims to be empty is read, so that data it should not
        // have is found.
        while (position_ <= entry.header.uncompressedSize && readEntryBytes(block.get(), blockSize) != 0) {
        }
        // The loop above ends with the first block that passes the stated size, so oversized data
        // shows up here as a mismatch without being read in full.
        const bool intact = crc_ == entry.header.crc32 && position_ == entry.header.uncompressedSize;
        closeEntry();
        if (!intact)
            return false;
    }
    return true;
}

kvr::os::WindowsPath Zipfile::getEntryPath(std::uint32_t index)
{
    directory_->readAll();
    const ZipEntry* entry = directory_->getEntry(index);
    return entry ? entry->path : kvr::os::WindowsPath();
}

// Counts and sums the bytes after decryption and inflating, because the header's CRC and
// uncompressed size describe those.
std::uint32_t Zipfile::readEntryBytes(void* buffer, std::uint32_t count)
{
    kvr::base::StreamBase& source = compression_ ? static_cast<kvr::base::StreamBase&>(*compression_) : *raw_;
    const std::uint32_t got = source.read(buffer, count);
    crc_ = updateCrc(crc_, buffer, got);
    position_ += got;
    return got;
}

std::uint32_t Zipfile::readEntry(void* buffer, std::uint32_t count)
{
    if (count == 0 || !(state_ & EntryReading) || (state_ & EntryExhausted))
        return 0;
    std::uint32_t got = 0;
    try {
        got = readEntryBytes(buffer, count);
    } catch (...) {
        // Later reads return 0 instead of going on with a stream that has failed.
        state_ |= EntryExhausted;
        throw;
    }
    const ZipLocalHeader& header = current_->header;
    // The end shows only as a read of 0 bytes, and the CRC is compared there. An entry of 100
    // bytes read in blocks of 60 gives 60, 40 and 0, with the test in the third call, so callers
    // must read until 0 to have the data verified.
    const bool atEnd = got == 0;
    if (atEnd)
        state_ |= EntryExhausted;
    if (position_ > header.uncompressedSize || (atEnd && (position_ != header.uncompressedSize || crc_ != header.crc32))) {
        state_ |= EntryExhausted;
        raise(cat::MSG_CorruptZipFile, cat::FNC_read);
    }
    return got;
}

void Zipfile::writeEntry(const void* data, std::uint32_t size)
{
    if (!(state_ & EntryWriting))
        throw Exception(LogTextBase(&kvr::base::cat::MSG_ErrorWritingStream), KVR_SITE(cat::FNC_write, cat::CLS_Zipfile));
    ZipLocalHeader& header = pending_->header;
    // Both sums are made in 64 bits and tested before anything is written. The second assumes the
    // worst deflate result for all data so far: 65536 bytes count as 65536 + 256 + 1024 = 66816.
    // header.compressedSize holds just the encryption header, if there is one, until
    // finishWriting.
    const std::uint64_t total = std::uint64_t(header.uncompressedSize) + size;
    try {
        if (total > maximumOffset ||
            std::uint64_t(pending_->localHeaderOffset) + localHeaderSize + header.nameLength + header.compressedSize +
                    worstCompressedSize(total) + dataDescriptorSize >
                maximumOffset)
            raise(cat::MSG_WrongFormat, cat::FNC_write);
        compression_->write(data, size);
    } catch (...) {
        // A failed write gives up the whole entry: further writes are refused and a close has
        // nothing to finish.
        discardEntry();
        throw;
    }
    crc_ = updateCrc(crc_, data, size);
    header.uncompressedSize = static_cast<std::uint32_t>(total);
}

std::uint32_t Zipfile::getEntrySize() const { return current_ ? current_->header.uncompressedSize : 0; }

// Binds to the entry open at this moment, so it must be made after the entry is opened.
ZipfileStream::ZipfileStream(Zipfile* zipfile)
    : zipfile_(zipfile), generation_(zipfile_->getEntryGeneration()), uncaughtExceptions_(std::uncaught_exceptions())
{
}

ZipfileStream::~ZipfileStream()
{
    if (!ownsEntry())
        return;
    // More exceptions in flight than at construction means this scope is being left by an error,
    // so a half-written entry is discarded and not finished as if complete. Comparing counts keeps
    // this right for a stream made while another exception was already unwinding.
    if (std::uncaught_exceptions() > uncaughtExceptions_) {
        zipfile_->discardEntry();
        return;
    }
    // Errors in finishing are lost here; a writer that needs to hear of them calls close first.
    try {
        zipfile_->closeEntry();
    } catch (...) {
    }
}

// The generation rises with each opened entry: a stream made at 5 no longer owns anything once
// another entry makes it 6, so it cannot read, write or close that entry.
bool ZipfileStream::ownsEntry() const
{
    return zipfile_->getEntryGeneration() == generation_ && (zipfile_->getEntryState() & Zipfile::EntryOpen);
}

std::uint32_t ZipfileStream::getSize() const { return ownsEntry() ? zipfile_->getEntrySize() : 0; }

std::uint32_t ZipfileStream::getPosition() const { return ownsEntry() ? zipfile_->getPosition() : 0; }

// Without its entry a read looks like the end of the data, while a write raises an error.
std::uint32_t ZipfileStream::read(void* buffer, std::uint32_t count)
{
    return ownsEntry() ? zipfile_->readEntry(buffer, count) : 0;
}

void ZipfileStream::write(const void* data, std::uint32_t size)
{
    if (!ownsEntry())
        throw Exception(LogTextBase(&kvr::base::cat::MSG_ErrorWritingStream),
                        KVR_SITE(cat::FNC_write, cat::CLS_ZipfileStream));
    zipfile_->writeEntry(data, size);
}

void ZipfileStream::close()
{
    if (ownsEntry())
        zipfile_->closeEntry();
}

bool ZipfileStream::isOpen() const { return ownsEntry(); }

} // namespace kvr::util
