#include "kvr/util/CentralZipDir.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/util/Messages.h"
#include "kvr/util/ZipBytes_p.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kvr::util {

using namespace zipbytes;
using namespace zipformat;

namespace {

constexpr std::uint32_t searchBlockSize = 4096;
// The end record starts at most this far before the end of the stream: its 22 bytes
// and the longest comment its 16-bit length can give.
constexpr std::uint32_t maxEndRecordDistance = endRecordSize + 0xFFFF;
// The fields of the ZIP64 end record after its signature and size that describe the
// directory: entries on this disk and in all, directory size and offset.
constexpr std::uint32_t zip64CountsAt = 24;
// The directory is handed to the stream in pieces of about this size.
constexpr std::size_t writeChunkSize = 65536;

[[noreturn]] void throwWrongFormat(const LogNameEntry& function)
{
    throw Exception(LogTextBase(&cat::MSG_WrongFormat), KVR_SITE(function, cat::CLS_CentralZipDir));
}

std::uint64_t get64(const unsigned char* p) { return get32(p) | (std::uint64_t(get32(p + 4)) << 32); }

bool pathLess(const std::unique_ptr<ZipEntry>& a, const std::unique_ptr<ZipEntry>& b)
{
    return StringConverter::compareWStrings(a->path.getText(), b->path.getText(), false) < 0;
}

struct PathOrder {
    bool operator()(const std::unique_ptr<ZipEntry>& entry, const std::u16string& path) const
    {
        return StringConverter::compareWStrings(entry->path.getText(), path, false) < 0;
    }
    bool operator()(const std::u16string& path, const std::unique_ptr<ZipEntry>& entry) const
    {
        return StringConverter::compareWStrings(path, entry->path.getText(), false) < 0;
    }
};

bool isEndSignature(const unsigned char* p) { return p[0] == 'P' && p[1] == 'K' && p[2] == 5 && p[3] == 6; }

} // namespace

CentralZipDir::~CentralZipDir() = default;

void CentralZipDir::open(kvr::base::StreamBase* stream, bool append)
{
    if (frozen_)
        throw std::logic_error("a frozen zip directory cannot be opened again");
    entries_.clear();
    comment_.clear();
    stream_ = kvr::base::StreamPointer(stream);
    changed_ = false;
    count_ = 0;
    readPosition_ = 0;
    directorySize_ = 0;
    const std::uint32_t size = stream_->getSize();
    if (size == 0 || append) {
        directoryStart_ = size;
        directoryEnd_ = size;
        return;
    }
    init();
}

void CentralZipDir::readExactly(void* buffer, std::uint32_t count)
{
    if (readFully(*stream_, buffer, count) != count)
        throwWrongFormat(cat::FNC_init);
}

// An archive comment, stray signature bytes in it, or an older archive stored inside
// this one can all hold "PK\5\6"; the true end record is the last candidate whose
// fields fit the stream and point at a central header.
bool CentralZipDir::validateEndRecord(std::uint32_t candidate, std::uint32_t streamSize, ZipEndRecord& record)
{
    unsigned char bytes[ZipEndRecord::size];
    stream_->setPosition(candidate + 4);
    readExactly(bytes, sizeof bytes);
    record.decode(bytes);
    if (std::uint64_t(candidate) + endRecordSize + record.commentLength > streamSize)
        return false;
    if (record.directoryOffset > candidate)
        return false;
    // The headers lie between the directory's start and the end record: a size beyond
    // would have readers budget for bytes the archive does not hold.
    if (std::uint64_t(record.directoryOffset) + record.directorySize > candidate)
        return false;
    if (std::uint64_t(record.totalEntries) * centralHeaderSize > candidate - record.directoryOffset)
        return false;
    // An empty directory has no header to point at; its end record follows it.
    if (record.totalEntries == 0)
        return std::uint64_t(record.directoryOffset) + record.directorySize == candidate;
    unsigned char signature[4];
    stream_->setPosition(record.directoryOffset);
    readExactly(signature, sizeof signature);
    return get32(signature) == centralHeaderSignature;
}

void CentralZipDir::init()
{
    const std::uint32_t size = stream_->getSize();
    if (size < endRecordSize)
        throwWrongFormat(cat::FNC_init);

    // Blocks are searched from the end backwards, each from its end backwards; a
    // block ends three bytes into the one after it, so that a signature across the
    // boundary is seen once. Nothing before the earliest place an end record can
    // start is read, so a large file that is no archive costs one short search.
    const std::uint32_t searchStart = size > maxEndRecordDistance ? size - maxEndRecordDistance : 0;
    std::vector<unsigned char> block(searchBlockSize);
    std::uint32_t blockEnd = size - endRecordSize + 4;
    for (;;) {
        const std::uint32_t blockStart =
            blockEnd > searchStart + searchBlockSize ? blockEnd - searchBlockSize : searchStart;
        const std::uint32_t length = blockEnd - blockStart;
        stream_->setPosition(blockStart);
        readExactly(block.data(), length);
        for (std::uint32_t k = length - 4 + 1; k-- > 0;) {
            if (!isEndSignature(&block[k]))
                continue;
            ZipEndRecord record;
            const std::uint32_t candidate = blockStart + k;
            if (!validateEndRecord(candidate, size, record))
                continue;
            comment_.resize(record.commentLength);
            if (record.commentLength != 0) {
                stream_->setPosition(candidate + endRecordSize);
                readExactly(comment_.data(), record.commentLength);
            }
            checkZip64(candidate, record);
            directoryStart_ = record.directoryOffset;
            readPosition_ = record.directoryOffset;
            directoryEnd_ = candidate;
            directorySize_ = record.directorySize;
            count_ = record.totalEntries;
            return;
        }
        if (blockStart == searchStart)
            throwWrongFormat(cat::FNC_init);
        blockEnd = blockStart + 3;
    }
}

// A ZIP64 locator in front of the end record means the classic fields may be
// saturated stand-ins (65,535 entries, 4 GiB offsets) for the true values in the
// ZIP64 end record. Where they are not the true values, the archive is beyond what
// this directory holds, and is refused rather than read as a shorter one.
void CentralZipDir::checkZip64(std::uint32_t candidate, const ZipEndRecord& record)
{
    if (candidate < zip64LocatorSize)
        return;
    unsigned char locator[zip64LocatorSize];
    stream_->setPosition(candidate - zip64LocatorSize);
    readExactly(locator, sizeof locator);
    if (get32(locator) != zip64LocatorSignature)
        return;
    const std::uint64_t recordOffset = get64(locator + 8);
    unsigned char zip64[zip64CountsAt + 32];
    if (recordOffset > candidate - zip64LocatorSize - sizeof zip64)
        throwTooLarge();
    stream_->setPosition(static_cast<std::uint32_t>(recordOffset));
    readExactly(zip64, sizeof zip64);
    if (get32(zip64) != zip64EndRecordSignature)
        throwTooLarge();
    const unsigned char* counts = zip64 + zip64CountsAt;
    if (get64(counts) != record.diskEntries || get64(counts + 8) != record.totalEntries ||
        get64(counts + 16) != record.directorySize || get64(counts + 24) != record.directoryOffset)
        throwTooLarge();
}

void CentralZipDir::throwTooLarge()
{
    throw Exception(LogTextBase(&cat::MSG_ArchiveTooLarge), KVR_SITE(cat::FNC_init, cat::CLS_CentralZipDir));
}

ZipEntry* CentralZipDir::nextEntry(bool insertSorted)
{
    if (entries_.size() >= count_)
        return nullptr;
    if (std::uint64_t(readPosition_) + centralHeaderSize > directoryEnd_)
        throwWrongFormat(cat::FNC_nextEntry);
    unsigned char bytes[centralHeaderSize];
    stream_->setPosition(readPosition_);
    readExactly(bytes, sizeof bytes);
    if (get32(bytes) != centralHeaderSignature)
        throwWrongFormat(cat::FNC_nextEntry);

    auto entry = std::make_unique<ZipEntry>();
    static_cast<ZipCentralHeader&>(*entry).decode(bytes + signatureSize);
    const std::uint32_t nameLength = entry->header.nameLength;
    const std::uint32_t variableLength = nameLength + entry->header.extraLength + entry->commentLength;
    const std::uint64_t next = std::uint64_t(readPosition_) + centralHeaderSize + variableLength;
    if (next > directoryEnd_)
        throwWrongFormat(cat::FNC_nextEntry);
    std::string variable(variableLength, '\0');
    if (!variable.empty())
        readExactly(variable.data(), variableLength);
    // The last header must end where the end record says the directory ends: a
    // count lower than the headers there would hide entries.
    if (entries_.size() + 1 == count_ && next != std::uint64_t(directoryStart_) + directorySize_)
        throwWrongFormat(cat::FNC_nextEntry);
    entry->extra = variable.substr(nameLength, entry->header.extraLength);
    variable.resize(nameLength);
    entry->setPathFromStoredName(std::move(variable));
    readPosition_ = static_cast<std::uint32_t>(next);

    ZipEntry* result = entry.get();
    if (insertSorted) {
        const auto at = std::upper_bound(entries_.begin(), entries_.end(), entry, pathLess);
        entries_.insert(at, std::move(entry));
    } else {
        entries_.push_back(std::move(entry));
    }
    return result;
}

ZipEntry* CentralZipDir::getEntry(std::uint32_t index)
{
    if (index >= count_)
        return nullptr;
    while (entries_.size() <= index)
        if (!nextEntry(true))
            return nullptr;
    return entries_[index].get();
}

void CentralZipDir::readAll()
{
    if (entries_.size() >= count_)
        return;
    entries_.reserve(count_);
    // The headers read before a damaged one stay found by look-ups, so they are put
    // in order whether or not the rest could be read; the damaged header raises its
    // error again at every look-up that needs what lies beyond it.
    try {
        while (nextEntry(false)) {
        }
    } catch (...) {
        std::stable_sort(entries_.begin(), entries_.end(), pathLess);
        throw;
    }
    std::stable_sort(entries_.begin(), entries_.end(), pathLess);
}

void CentralZipDir::freeze()
{
    if (frozen_)
        return;
    if (changed_)
        throw std::logic_error("a zip directory with changes not written cannot be frozen");
    readAll();
    frozen_ = true;
    stream_ = nullptr;
}

ZipEntry* CentralZipDir::find(const kvr::os::WindowsPath& path)
{
    const std::u16string& text = path.getText();
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), text, PathOrder());
    if (at != entries_.end() && StringConverter::compareWStrings((*at)->path.getText(), text, false) == 0)
        return at->get();
    while (ZipEntry* entry = nextEntry(true))
        if (StringConverter::compareWStrings(entry->path.getText(), text, false) == 0)
            return entry;
    return nullptr;
}

std::uint32_t CentralZipDir::lowerBound(const kvr::os::WindowsPath& path)
{
    readAll();
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), path.getText(), PathOrder());
    return static_cast<std::uint32_t>(at - entries_.begin());
}

void CentralZipDir::addEntry(std::unique_ptr<ZipEntry> entry)
{
    if (frozen_)
        throw std::logic_error("an entry cannot be added to a frozen zip directory");
    readAll();
    if (count_ >= maximumEntries)
        throwWrongFormat(cat::FNC_addEntry);
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), entry, pathLess);
    entries_.insert(at, std::move(entry));
    ++count_;
    changed_ = true;
}

void CentralZipDir::markChanged()
{
    if (frozen_)
        throw std::logic_error("a frozen zip directory cannot be changed");
    readAll();
    changed_ = true;
}

void CentralZipDir::write()
{
    if (!changed_)
        return;
    stream_->setPosition(directoryStart_);
    std::string pending;
    pending.reserve(writeChunkSize + centralHeaderSize + 0xFFFF);
    std::uint64_t directorySize = 0;
    auto passOn = [&] {
        stream_->write(pending.data(), static_cast<std::uint32_t>(pending.size()));
        directorySize += pending.size();
        pending.clear();
    };
    for (const auto& entry : entries_) {
        ZipCentralHeader header = *entry;
        header.header.nameLength = static_cast<std::uint16_t>(entry->storedName.size());
        header.header.extraLength = static_cast<std::uint16_t>(entry->extra.size());
        header.commentLength = 0;
        unsigned char bytes[centralHeaderSize];
        put32(bytes, centralHeaderSignature);
        header.encode(bytes + signatureSize);
        pending.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
        pending.append(entry->storedName);
        pending.append(entry->extra);
        if (pending.size() >= writeChunkSize)
            passOn();
    }
    const std::uint64_t headerBytes = directorySize + pending.size();
    if (std::uint64_t(directoryStart_) + headerBytes + endRecordSize + comment_.size() > 0xFFFFFFFFu)
        throwWrongFormat(cat::FNC_write);

    ZipEndRecord record;
    record.diskEntries = static_cast<std::uint16_t>(count_);
    record.totalEntries = static_cast<std::uint16_t>(count_);
    record.directorySize = static_cast<std::uint32_t>(headerBytes);
    record.directoryOffset = directoryStart_;
    record.commentLength = static_cast<std::uint16_t>(comment_.size());
    unsigned char end[endRecordSize];
    put32(end, endRecordSignature);
    record.encode(end + 4);
    pending.append(reinterpret_cast<const char*>(end), sizeof end);
    pending.append(comment_);
    passOn();
    // Whatever lay beyond the new end (a longer old directory, the data of an entry
    // that was given up) would hide this directory from readers that search for the
    // last end record.
    if (stream_->getSize() > stream_->getPosition())
        stream_->truncate();
    directorySize_ = record.directorySize;
    directoryEnd_ = static_cast<std::uint32_t>(directoryStart_ + headerBytes);
    changed_ = false;
}

} // namespace kvr::util
