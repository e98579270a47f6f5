#pragma once
// What the ZIP tests share: byte helpers, a builder of ZIP bytes laid out by hand
// (so that tests can shape every field), archives written and read through
// Zipfile, and a stream whose writes fail on request.

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/Messages.h"
#include "support/StreamTestSupport.h"
#include "support/Raises.h"
#include "kvr/util/Zipfile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace ziptest {

using kvr::base::MemoryStream;
using kvr::base::SmartPointer;
using kvr::base::StreamBase;
using kvr::util::ZipPassword;

inline ZipPassword password(const std::string& text) { return ZipPassword(text.begin(), text.end()); }

inline std::string contentOf(const MemoryStream& stream)
{
    return std::string(stream.getData() ? stream.getData() : "", stream.getSize());
}

inline SmartPointer<MemoryStream> memoryStream(const std::string& bytes = {})
{
    auto stream = kvr::base::makeSmartPointer<MemoryStream>(65536);
    if (!bytes.empty()) {
        stream->write(static_cast<const void*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
        stream->setPosition(0);
    }
    return stream;
}

// Random bytes that do not compress; the same seed gives the same bytes.
inline std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

// Text that compresses well.
inline std::string textBytes(std::size_t size)
{
    static const std::string words = "measure probe stylus axis calibration table origin ";
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; text.size() < size; ++i)
        text += words.substr((i * 7) % words.size()) + std::to_string(i) + "\r\n";
    text.resize(size);
    return text;
}

inline std::uint32_t crcOf(const std::string& bytes)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Raw deflate of `bytes` through zlib directly, independent of ZipStream.
inline std::string rawDeflate(const std::string& bytes)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, bytes.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Raw inflate through zlib directly; empty and `ok` false on any error.
inline std::string rawInflate(const std::string& bytes, bool& ok)
{
    z_stream z{};
    inflateInit2(&z, -15);
    std::string out;
    char buffer[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    ok = result == Z_STREAM_END;
    return out;
}

// The content of an entry too large to hold, deflated: `deflated` inflates to `size`
// bytes whose CRC-32 is `crc`.
struct DeflatedContent {
    std::string deflated;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
};

// `head`, `piece` `repeat` times and `tail`, raw-deflated without ever being held
// whole: the pieces are compressed a mebibyte at a time, and that one chunk's bytes
// repeated. A full flush before and after the chunk keeps it free of references to
// what surrounds it, so its copies follow one another as a valid stream.
inline DeflatedContent deflateRepeated(const std::string& head, const std::string& piece, std::uint64_t repeat,
                                       const std::string& tail)
{
    const std::uint64_t perChunk = piece.empty() ? 1 : std::max<std::uint64_t>(1, (1u << 20) / piece.size());
    const std::uint64_t chunks = piece.empty() ? 0 : repeat / perChunk;
    std::string chunk;
    if (chunks > 0)
        for (std::uint64_t i = 0; i < perChunk; ++i)
            chunk += piece;
    std::string rest;
    for (std::uint64_t i = 0; chunks * perChunk + i < repeat && !piece.empty(); ++i)
        rest += piece;
    rest += tail;

    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    auto compress = [&z](const std::string& in, int flush) {
        std::string out;
        char buffer[65536];
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0 || z.avail_in != 0);
        return out;
    };
    const std::string first = compress(head, Z_FULL_FLUSH);
    const std::string middle = chunks > 0 ? compress(chunk, Z_FULL_FLUSH) : std::string();
    const std::string last = compress(rest, Z_FINISH);
    deflateEnd(&z);

    DeflatedContent content;
    content.deflated = first;
    content.crc = crcOf(head);
    const std::uint32_t chunkCrc = crcOf(chunk);
    for (std::uint64_t i = 0; i < chunks; ++i) {
        content.deflated += middle;
        content.crc =
            static_cast<std::uint32_t>(crc32_combine(content.crc, chunkCrc, static_cast<z_off_t>(chunk.size())));
    }
    content.deflated += last;
    content.crc = static_cast<std::uint32_t>(
        crc32(content.crc, reinterpret_cast<const Bytef*>(rest.data()), static_cast<uInt>(rest.size())));
    content.size = head.size() + chunks * chunk.size() + rest.size();
    return content;
}

inline void put16(std::string& out, std::uint16_t v)
{
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
}
inline void put32(std::string& out, std::uint32_t v)
{
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}
inline std::uint16_t get16(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}
inline std::uint32_t get32(const std::string& bytes, std::size_t at)
{
    return get16(bytes, at) | (std::uint32_t(get16(bytes, at + 2)) << 16);
}

// ZIP bytes laid out by hand: unencrypted entries, stored or deflated, with
// optional extra fields and comments, after optional leading bytes.
struct RawZip {
    struct Entry {
        Entry(std::string name, std::string data, bool deflated = false, std::string extra = {},
              std::string comment = {}, std::uint16_t flags = 0)
            : name(std::move(name)), data(std::move(data)), deflated(deflated), extra(std::move(extra)),
              comment(std::move(comment)), flags(flags)
        {
        }
        std::string name;
        std::string data;
        bool deflated;
        std::string extra;
        std::string comment;
        std::uint16_t flags;
        // Content too large to hold, deflated already; `data` is then not used.
        std::optional<DeflatedContent> content;
        // Stands in both headers for the uncompressed size when set (0xFFFFFFFF: the
        // true size is in a ZIP64 extra field).
        std::optional<std::uint32_t> declaredSize;
        // Stands in both headers for the CRC-32 of the data when set.
        std::optional<std::uint32_t> declaredCrc;
    };
    std::string prefix;
    std::vector<Entry> entries;
    std::string comment;
    // Replaces the entry count of the end record when set.
    int countOverride = -1;
    // Added to the directory offset of the end record.
    std::int64_t offsetShift = 0;
    // Added to the directory size of the end record.
    std::int64_t sizeShift = 0;

    std::string build() const
    {
        std::string out = prefix;
        std::string directory;
        for (const Entry& e : entries) {
            const std::string stored = e.content ? e.content->deflated : e.deflated ? rawDeflate(e.data) : e.data;
            const std::uint32_t crc = e.declaredCrc.value_or(e.content ? e.content->crc : crcOf(e.data));
            const auto size = static_cast<std::uint32_t>(e.content ? e.content->size : e.data.size());
            const auto offset = static_cast<std::uint32_t>(out.size());
            auto common = [&](std::string& to) {
                put16(to, 20);
                put16(to, e.flags);
                put16(to, e.deflated || e.content ? 8 : 0);
                put16(to, 0x6000); // 12:00:00
                put16(to, 0x5A21); // 2025-01-01
                put32(to, crc);
                put32(to, static_cast<std::uint32_t>(stored.size()));
                put32(to, e.declaredSize.value_or(size));
                put16(to, static_cast<std::uint16_t>(e.name.size()));
                put16(to, static_cast<std::uint16_t>(e.extra.size()));
            };
            put32(out, 0x04034B50);
            common(out);
            out += e.name + e.extra + stored;

            put32(directory, 0x02014B50);
            put16(directory, 0x031E);
            common(directory);
            put16(directory, static_cast<std::uint16_t>(e.comment.size()));
            put16(directory, 0);
            put16(directory, 0);
            put32(directory, 0x20);
            put32(directory, offset);
            directory += e.name + e.extra + e.comment;
        }
        const auto directoryOffset = static_cast<std::uint32_t>(out.size());
        out += directory;
        const auto count = static_cast<std::uint16_t>(countOverride >= 0 ? countOverride : int(entries.size()));
        put32(out, 0x06054B50);
        put16(out, 0);
        put16(out, 0);
        put16(out, count);
        put16(out, count);
        put32(out, static_cast<std::uint32_t>(directory.size() + sizeShift));
        put32(out, static_cast<std::uint32_t>(directoryOffset + offsetShift));
        put16(out, static_cast<std::uint16_t>(comment.size()));
        out += comment;
        return out;
    }
};

// A ZIP64 extended-information field that holds the uncompressed size, as it goes
// with 0xFFFFFFFF in that field of the headers.
inline std::string zip64SizeField(std::uint64_t size)
{
    std::string field;
    put16(field, 0x0001);
    put16(field, 8);
    put32(field, static_cast<std::uint32_t>(size));
    put32(field, static_cast<std::uint32_t>(size >> 32));
    return field;
}

// True when the bytes end with an end record and its comment, as readers that look
// for the last end record need.
inline bool endsWithEndRecord(const std::string& bytes)
{
    const std::size_t at = bytes.rfind("PK\5\6");
    return at != std::string::npos && at + 22 <= bytes.size() && at + 22 + get16(bytes, at + 20) == bytes.size();
}

// A Unicode path extra field (version 1) naming `utf8`, written for the stored name
// whose CRC-32 is `storedCrc`.
inline std::string unicodePathField(const std::string& utf8, std::uint32_t storedCrc)
{
    std::string field;
    put16(field, 0x7075);
    put16(field, static_cast<std::uint16_t>(5 + utf8.size()));
    field.push_back(1);
    put32(field, storedCrc);
    return field + utf8;
}

struct EntryData {
    std::u16string path;
    std::string data;
    std::string password;
};

// Writes the entries through Zipfile into `stream` and flushes the directory.
inline void writeEntries(StreamBase& stream, const std::vector<EntryData>& entries, bool append = false)
{
    auto zip = kvr::base::makeSmartPointer<kvr::util::Zipfile>(&stream, append);
    for (const EntryData& e : entries) {
        zip->openWriteStream(kvr::os::WindowsPath(e.path), kvr::os::WindowsFileProperties(), password(e.password));
        kvr::util::ZipfileStream out(zip.get());
        out.write(e.data.data(), static_cast<std::uint32_t>(e.data.size()));
    }
    zip->flush();
}

inline std::string zipBytes(const std::vector<EntryData>& entries)
{
    auto stream = memoryStream();
    writeEntries(*stream, entries);
    return contentOf(*stream);
}

// The whole entry, read through a ZipfileStream in pieces of `chunk` bytes.
inline std::string readEntry(kvr::util::Zipfile& zip, const std::u16string& path, const std::string& pass = {},
                             std::uint32_t chunk = 4096)
{
    zip.open(kvr::os::WindowsPath(path), 1, password(pass));
    kvr::util::ZipfileStream in(&zip);
    std::string bytes;
    std::string buffer(chunk, '\0');
    for (std::uint32_t got; (got = in.read(buffer.data(), chunk)) != 0;)
        bytes.append(buffer.data(), got);
    return bytes;
}

inline std::string readEntry(const std::string& archive, const std::u16string& path, const std::string& pass = {})
{
    auto stream = memoryStream(archive);
    auto zip = kvr::base::makeSmartPointer<kvr::util::Zipfile>(stream.get(), false);
    return readEntry(*zip, path, pass);
}

// A memory stream that accepts `budget` bytes of writes and then fails.
class FailingStream : public MemoryStream {
public:
    explicit FailingStream(std::uint64_t budget) : MemoryStream(65536), budget(budget) {}
    using MemoryStream::write;
    void write(const void* data, std::uint32_t size) override
    {
        if (size > budget)
            throw kvr::Exception(kvr::LogTextBase(&kvr::base::cat::MSG_ErrorWritingStream),
                                 KVR_SITE(kvr::base::cat::FNC_write, kvr::base::cat::CLS_FileStream));
        budget -= size;
        MemoryStream::write(data, size);
    }
    std::uint64_t budget;
};

} // namespace ziptest
