/*
 * Translates between the stored form of a ZIP entry and the form the program works with: record
 * fields to and from little-endian bytes, DOS times to and from AnsiTime, and stored names to and
 * from Windows paths. A header is decoded first, since its flags decide how the name is read and
 * which check byte encryption uses. Turning a stored name into a path does not judge it;
 * checkEntryPath is the separate step that refuses paths leading out of a target folder.
 */
#include "kvr/util/ZipEntry.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/Utf8.h"
#include "kvr/util/Messages.h"
#include "kvr/util/ZipBytes_p.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <zlib.h>

namespace kvr::util {

using namespace zipbytes;

// Expects the 26 bytes after the record's signature. Nothing is checked here: the lengths of name
// and extra field are as the archive gives them.
void ZipLocalHeader::decode(const unsigned char* p)
{
    versionNeeded = get16(p);
    flags = get16(p + 2);
    method = get16(p + 4);
    time = get16(p + 6);
    date = get16(p + 8);
    crc32 = get32(p + 10);
    compressedSize = get32(p + 14);
    uncompressedSize = get32(p + 18);
    nameLength = get16(p + 22);
    extraLength = get16(p + 24);
}

void ZipLocalHeader::encode(unsigned char* p) const
{
    put16(p, versionNeeded);
    put16(p + 2, flags);
    put16(p + 4, method);
    put16(p + 6, time);
    put16(p + 8, date);
    put32(p + 10, crc32);
    put32(p + 14, compressedSize);
    put32(p + 18, uncompressedSize);
    put16(p + 22, nameLength);
    put16(p + 24, extraLength);
}

void ZipCentralHeader::decode(const unsigned char* p)
{
    versionMadeBy = get16(p);
    // The central header repeats the 26 bytes of the local one after its first field, so its own
    // fields go on at 2 + 26 = 28.
    header.decode(p + 2);
    commentLength = get16(p + 28);
    diskNumberStart = get16(p + 30);
    internalAttributes = get16(p + 32);
    externalAttributes = get32(p + 34);
    localHeaderOffset = get32(p + 38);
}

void ZipCentralHeader::encode(unsigned char* p) const
{
    put16(p, versionMadeBy);
    header.encode(p + 2);
    put16(p + 28, commentLength);
    put16(p + 30, diskNumberStart);
    put16(p + 32, internalAttributes);
    put32(p + 34, externalAttributes);
    put32(p + 38, localHeaderOffset);
}

// Fills 12 bytes; the signature is not among them.
void ZipDataDescriptor::encode(unsigned char* p) const
{
    put32(p, crc32);
    put32(p + 4, compressedSize);
    put32(p + 8, uncompressedSize);
}

// Reads the 18 bytes after the signature; the archive comment follows them.
void ZipEndRecord::decode(const unsigned char* p)
{
    diskNumber = get16(p);
    directoryDisk = get16(p + 2);
    diskEntries = get16(p + 4);
    totalEntries = get16(p + 6);
    directorySize = get32(p + 8);
    directoryOffset = get32(p + 12);
    commentLength = get16(p + 16);
}

void ZipEndRecord::encode(unsigned char* p) const
{
    put16(p, diskNumber);
    put16(p + 2, directoryDisk);
    put16(p + 4, diskEntries);
    put16(p + 6, totalEntries);
    put32(p + 8, directorySize);
    put32(p + 12, directoryOffset);
    put16(p + 16, commentLength);
}

namespace {

constexpr int firstDosYear = 1980;
// The year has seven bits, so the last one is 1980 + 127.
constexpr int lastDosYear = 2107;

std::uint16_t dosTime(int hour, int minute, int second)
{
    // Hour, minute and half seconds take 5, 6 and 5 bits: 13:45:31 gives 26624 + 1440 + 15 =
    // 28079. The odd second is lost.
    return static_cast<std::uint16_t>(hour * 2048 + minute * 32 + second / 2);
}

std::uint16_t dosDate(int year, int month, int day)
{
    // For 5 March 2024 this is 44 * 512 + 3 * 32 + 5 = 22629.
    return static_cast<std::uint16_t>((year - firstDosYear) * 512 + month * 32 + day);
}

} // namespace

DosDateTime DosDateTime::fromAnsiTime(const AnsiTime& time)
{
    DosDateTime result;
    // An invalid time counts as 1979 and so becomes the earliest DOS time, without its fields
    // being asked for.
    const int year = time.isValid() ? time.getYear() : firstDosYear - 1;
    if (year < firstDosYear) {
        result.time = dosTime(0, 0, 0);
        result.date = dosDate(firstDosYear, 1, 1);
    } else if (year > lastDosYear) {
        // 58 is the last second that can be stored, as 59 / 2 * 2 is 58.
        result.time = dosTime(23, 59, 58);
        result.date = dosDate(lastDosYear, 12, 31);
    } else {
        result.time = dosTime(time.getHour(), time.getMinute(), time.getSecond());
        result.date = dosDate(year, time.getMonth(), time.getDay());
    }
    return result;
}

AnsiTime DosDateTime::toAnsiTime() const
{
    AnsiTime result;
    // Undoes the packing: 28079 gives 13, 45 and 15 * 2 = 30. The bit fields can hold more than a
    // calendar allows, such as month 0 or 15, and are handed on as they are.
    result.set(time >> 11, (time >> 5) & 63, (time & 31) * 2, (date >> 9) + firstDosYear, (date >> 5) & 15,
               date & 31);
    return result;
}

std::uint8_t ZipEntry::getCheckByte() const
{
    // With a data descriptor the CRC-32 follows the data and is not known when the encryption
    // header is written, so the high byte of the time stands in: 28079 is 0x6DAF and gives 0x6D.
    if (header.flags & zipformat::flagDataDescriptor)
        return static_cast<std::uint8_t>(header.time >> 8);
    return static_cast<std::uint8_t>(header.crc32 >> 24);
}

std::string ZipEntry::toStoredName(const kvr::os::WindowsPath& path, bool& utf8)
{
    const std::unique_ptr<kvr::os::PathComponents> parts = path.split();
    // Only these three parts of the split path enter the name.
    std::u16string text = parts->directory + parts->name + parts->extension;
    std::replace(text.begin(), text.end(), u'\\', u'/');
    for (;;) {
        // Repeated because removing one prefix can bring up another: ".//./a" becomes "/./a", then
        // "./a", then "a". A leading "../" is left alone.
        if (text.starts_with(u"/"))
            text.erase(0, 1);
        else if (text.starts_with(u"./"))
            text.erase(0, 2);
        else
            break;
    }
    utf8 = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0x7F; });
    if (utf8)
        return StringConverter::toUtf8(text);
    // Each character is at most 0x7F here, so narrowing to char loses nothing.
    return std::string(text.begin(), text.end());
}

namespace {

// The Unicode path extra field (version 1) that stands for `stored`, whole; none
// when the field is missing, malformed or was written for another name.
std::optional<std::string_view> unicodePathField(std::string_view extra, std::string_view stored)
{
    // Each field is a 16-bit id, a 16-bit length and that many bytes; fewer than four bytes left
    // cannot hold another.
    while (extra.size() >= 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(extra.data());
        const std::uint16_t id = get16(p);
        const std::uint16_t length = get16(p + 2);
        // Keeps the reads and the remove_prefix below within the extra data.
        if (length > extra.size() - 4)
            return std::nullopt;
        if (id == zipformat::unicodePathExtraId) {
            // Five bytes are the least: the version and the CRC-32 of the stored name.
            if (length < 5 || p[4] != 1)
                return std::nullopt;
            const auto storedCrc = static_cast<std::uint32_t>(
                ::crc32(0, reinterpret_cast<const Bytef*>(stored.data()), static_cast<uInt>(stored.size())));
            // A tool that renames an entry without knowing this field leaves the old name in it;
            // the differing CRC-32 shows that.
            if (get32(p + 5) != storedCrc)
                return std::nullopt;
            return extra.substr(0, 4 + length);
        }
        extra.remove_prefix(4 + length);
    }
    return std::nullopt;
}

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) with at
// least one byte above 0x7F. Info-ZIP's zip on Linux stores the names of a UTF-8 locale
// so without setting the flag; Latin-1 text of more than one character above 0x7F is
// rarely well-formed UTF-8 by chance.
bool isUtf8BeyondAscii(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
           utf8::decodeStrict(bytes).has_value();
}

} // namespace

// Needs header.flags and extra to be filled in already, and replaces extra, so it is called once
// for each header read.
void ZipEntry::setPathFromStoredName(std::string name)
{
    storedName = std::move(name);
    const bool utf8 = header.flags & zipformat::flagUtf8Name;
    // The field is a view into extra, so the name must be taken from it before extra is replaced.
    const auto field = utf8 ? std::nullopt : unicodePathField(extra, storedName);
    // The UTF-8 flag decides first, then a matching Unicode path field, then the look of the
    // bytes. The 9 skipped bytes are id and length (4), version (1) and CRC-32 (4).
    std::u16string text = utf8 || (!field && isUtf8BeyondAscii(storedName)) ? StringConverter::fromUtf8(storedName)
                          : field ? StringConverter::fromUtf8(field->substr(9))
                                  : StringConverter::toWString(storedName);
    // Only the field that gives the name is kept: a rewritten directory names the
    // entry as this one does, and writes no other extra field.
    extra = field ? std::string(*field) : std::string();
    // Tested before the slashes are turned round, so only a stored '/' marks a directory: "docs/"
    // gives the path "docs" with directory set. An empty name is not a directory.
    directory = !text.empty() && text.back() == u'/';
    if (directory)
        text.pop_back();
    std::replace(text.begin(), text.end(), u'/', u'\\');
    path = kvr::os::WindowsPath(std::move(text));
}

bool isSafeEntryPath(const kvr::os::WindowsPath& path)
{
    const std::u16string& text = path.getText();
    // Refuses rooted paths, and by the colon also drive letters, including forms such as "C:x"
    // that have no separator.
    if (text.empty() || text.front() == u'\\' || text.front() == u'/' || text.find(u':') != std::u16string::npos)
        return false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(u"\\/", start);
        if (end == std::u16string::npos)
            end = text.size();
        // Compares whole segments: "a\..\b" is refused, while "a..b" passes.
        if (text.compare(start, end - start, u"..") == 0)
            return false;
        // After the last segment start is size + 1, which ends the loop; a trailing separator
        // gives one more, empty segment.
        start = end + 1;
    }
    return true;
}

void checkEntryPath(const kvr::os::WindowsPath& path)
{
    if (!isSafeEntryPath(path))
        throw Exception(LogText(&cat::MSG_UnsafeEntryPath, markDeveloperText(path.getText())),
                        KVR_SITE(cat::FNC_checkEntryPath, cat::CLS_ZipEntry));
}

} // namespace kvr::util
