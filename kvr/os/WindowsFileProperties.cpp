/*
 * Carries attributes and times from one file to another through a UTC form in memory. Both
 * constructors that take a path fill the fields through read, which turns the local times of a
 * volume not reported as NTFS into UTC; storedTimes makes the opposite change for the
 * destination's volume before either applyTo writes. The size is read but not written back.
 */
#include "kvr/os/WindowsFileProperties.h"

#include "host/Files.h"
#include "host/Paths.h"
#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/Messages.h"
#include "kvr/os/OsFile.h"

namespace kvr::os {

namespace {

// File times count 100-nanosecond ticks from 1601, so one second is ten million of them.
constexpr std::int64_t ticksPerSecond = 10000000;
constexpr std::int64_t unixEpochSeconds = 11644473600;
// Must stay equal to what getFileSystemType returns for NTFS.
constexpr int fileSystemNtfs = 1;

int compareFileTimes(std::uint64_t a, std::uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

} // namespace

WindowsFileProperties::WindowsFileProperties()
    : attributes_(attributeNormal), creationTime_(host::getSystemTimeAsFileTime()), lastAccessTime_(creationTime_),
      lastWriteTime_(creationTime_)
{
}

template <typename Read>
void WindowsFileProperties::read(const WindowsPath& path, Read readData)
{
    host::FileAttributeData data;
    if (!readData(data))
        throw Exception(LogText(&cat::MSG_GetFilePropertiesFailed, markDeveloperText(path.getText())),
                        KVR_SITE(cat::FNC_WindowsFileProperties, cat::CLS_WindowsFileProperties),
                        std::make_unique<LogDataWString>(markDeveloperText(getLastErrorText())), LogImportanceHigh);
    attributes_ = data.attributes;
    creationTime_ = data.creationTime;
    lastAccessTime_ = data.lastAccessTime;
    lastWriteTime_ = data.lastWriteTime;
    sizeHigh_ = static_cast<std::uint32_t>(data.size >> 32);
    sizeLow_ = static_cast<std::uint32_t>(data.size);
    // A volume that cannot be read gives 0 and is converted too; storedTimes makes the same test,
    // so reading and applying on one volume undo each other.
    if (getFileSystemType(path) != fileSystemNtfs) {
        creationTime_ = host::localFileTimeToFileTime(creationTime_);
        lastAccessTime_ = host::localFileTimeToFileTime(lastAccessTime_);
        lastWriteTime_ = host::localFileTimeToFileTime(lastWriteTime_);
    }
}

WindowsFileProperties::WindowsFileProperties(const WindowsPath& path)
{
    read(path, [&](host::FileAttributeData& data) { return host::getFileAttributesEx(path.getText(), data); });
}

WindowsFileProperties::WindowsFileProperties(const OsFile& file, const WindowsPath& path)
{
    // A closed file counts as a failed read and raises just as a host failure does.
    read(path, [&](host::FileAttributeData& data) {
        return file.isOpen() && host::getFileAttributesByHandle(file.handle_, data);
    });
}

void WindowsFileProperties::setReadOnly(bool readOnly)
{
    if (readOnly) {
        // The normal bit is valid only alone, so it goes when another is set: 0x80 becomes 0x1,
        // and clearing read-only turns the resulting 0 back into 0x80.
        attributes_ = (attributes_ & ~attributeNormal) | attributeReadOnly;
    } else {
        attributes_ &= ~attributeReadOnly;
        if (attributes_ == 0)
            attributes_ = attributeNormal;
    }
}

std::uint64_t WindowsFileProperties::toFileTime(const AnsiTime& time)
{
    const std::int64_t seconds = time.getTime() + unixEpochSeconds;
    // A time before 1601 becomes 0 rather than wrapping round as unsigned; a getTime() of 0 gives
    // 116444736000000000.
    return seconds < 0 ? 0 : std::uint64_t(seconds) * ticksPerSecond;
}

AnsiTime WindowsFileProperties::fromFileTime(std::uint64_t fileTime)
{
    // The division drops fractions of a second, so a time taken out and set again loses them.
    return AnsiTime(std::int64_t(fileTime / ticksPerSecond) - unixEpochSeconds);
}

void WindowsFileProperties::getCreationTime(AnsiTime& time) const { time = fromFileTime(creationTime_); }
void WindowsFileProperties::getLastAccessTime(AnsiTime& time) const { time = fromFileTime(lastAccessTime_); }
void WindowsFileProperties::getLastWriteTime(AnsiTime& time) const { time = fromFileTime(lastWriteTime_); }

int WindowsFileProperties::setTime(std::uint64_t& field, const AnsiTime& time)
{
    field = toFileTime(time);
    // Compared before the creation time is lowered, so the result refers to the old one: with
    // creation at 100, a new 40 gives -1 and leaves both at 40.
    const int order = compareFileTimes(field, creationTime_);
    if (order < 0)
        creationTime_ = field;
    return order;
}

int WindowsFileProperties::setLastAccessTime(const AnsiTime& time) { return setTime(lastAccessTime_, time); }
int WindowsFileProperties::setLastWriteTime(const AnsiTime& time) { return setTime(lastWriteTime_, time); }

void WindowsFileProperties::setSize(std::uint32_t low, std::uint32_t high)
{
    sizeLow_ = low;
    sizeHigh_ = high;
}

WindowsFileProperties::StoredTimes WindowsFileProperties::storedTimes(const WindowsPath& path) const
{
    if (getFileSystemType(path) == fileSystemNtfs)
        return {creationTime_, lastAccessTime_, lastWriteTime_};
    return {host::fileTimeToLocalFileTime(creationTime_), host::fileTimeToLocalFileTime(lastAccessTime_),
            host::fileTimeToLocalFileTime(lastWriteTime_)};
}

bool WindowsFileProperties::applyTo(const WindowsPath& path) const
{
    if (!host::setFileAttributes(path.getText(), attributes_))
        return false;
    // The attributes are already written here, so a failure to set the times leaves them changed.
    const StoredTimes times = storedTimes(path);
    return host::setFileTime(path.getText(), &times.creation, &times.access, &times.write);
}

bool WindowsFileProperties::applyTo(const OsFile& file, const WindowsPath& path) const
{
    if (!file.isOpen())
        return false;
    const StoredTimes times = storedTimes(path);
    // The times go first; when they fail, the attributes are not touched.
    return host::setFileTimeByHandle(file.handle_, &times.creation, &times.access, &times.write) &&
           host::setFileAttributesByHandle(file.handle_, attributes_);
}

WindowsPath getFullPathName(const WindowsPath& path)
{
    std::u16string full;
    if (!host::getFullPathName(path.getText(), full))
        return WindowsPath();
    return WindowsPath(full);
}

int getFileSystemType(const WindowsPath& path)
{
    // The volume is asked for by its root, the first three characters of the full path: "C:\" for
    // "C:\data\a.txt". A full path that cannot be formed is empty and gives 0.
    const std::u16string full = getFullPathName(path).getText();
    if (full.size() < 3)
        return 0;
    std::u16string name;
    if (!host::getVolumeInformation(full.substr(0, 3), name))
        return 0;
    if (name == u"NTFS")
        return 1;
    if (name == u"FAT32")
        return 2;
    return 0;
}

} // namespace kvr::os
