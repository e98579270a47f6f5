#include "kvr/util/ZipEntry.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/util/Messages.h"
#include "kvr/util/ZipBytes_p.h"

#include <algorithm>

namespace kvr::util {

using namespace zipbytes;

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

void ZipDataDescriptor::encode(unsigned char* p) const
{
    put32(p, crc32);
    put32(p + 4, compressedSize);
    put32(p + 8, uncompressedSize);
}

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
constexpr int lastDosYear = 2107;

std::uint16_t dosTime(int hour, int minute, int second)
{
    return static_cast<std::uint16_t>(hour * 2048 + minute * 32 + second / 2);
}

std::uint16_t dosDate(int year, int month, int day)
{
    return static_cast<std::uint16_t>((year - firstDosYear) * 512 + month * 32 + day);
}

} // namespace

DosDateTime DosDateTime::fromAnsiTime(const AnsiTime& time)
{
    DosDateTime result;
    const int year = time.isValid() ? time.getYear() : firstDosYear - 1;
    if (year < firstDosYear) {
        result.time = dosTime(0, 0, 0);
        result.date = dosDate(firstDosYear, 1, 1);
    } else if (year > lastDosYear) {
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
    result.set(time >> 11, (time >> 5) & 63, (time & 31) * 2, (date >> 9) + firstDosYear, (date >> 5) & 15,
               date & 31);
    return result;
}

std::uint8_t ZipEntry::getCheckByte() const
{
    if (header.flags & zipformat::flagDataDescriptor)
        return static_cast<std::uint8_t>(header.time >> 8);
    return static_cast<std::uint8_t>(header.crc32 >> 24);
}

std::string ZipEntry::toStoredName(const kvr::os::WindowsPath& path, bool& utf8)
{
    const std::unique_ptr<kvr::os::PathComponents> parts = path.split();
    std::u16string text = parts->directory + parts->name + parts->extension;
    std::replace(text.begin(), text.end(), u'\\', u'/');
    for (;;) {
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
    return std::string(text.begin(), text.end());
}

void ZipEntry::setPathFromStoredName(std::string name)
{
    storedName = std::move(name);
    directory = !storedName.empty() && storedName.back() == '/';
    const std::string_view bytes(storedName.data(), storedName.size() - (directory ? 1 : 0));
    std::u16string text = (header.flags & zipformat::flagUtf8Name) ? StringConverter::fromUtf8(bytes)
                                                                   : StringConverter::toWString(std::string(bytes));
    std::replace(text.begin(), text.end(), u'/', u'\\');
    path = kvr::os::WindowsPath(std::move(text));
}

bool isSafeEntryPath(const kvr::os::WindowsPath& path)
{
    const std::u16string& text = path.getText();
    if (text.empty() || text.front() == u'\\' || text.front() == u'/' || text.find(u':') != std::u16string::npos)
        return false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(u"\\/", start);
        if (end == std::u16string::npos)
            end = text.size();
        if (text.compare(start, end - start, u"..") == 0)
            return false;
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
