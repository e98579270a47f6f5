#pragma once
// The attributes, time stamps and size of one file, read from a path and applied to
// another. Times are held as Windows file times in UTC and exchanged as AnsiTime.

#include "kvr/AnsiTime.h"
#include "kvr/os/WindowsPath.h"

#include <cstdint>

namespace kvr::os {

class OsFile;

class FilePropertiesBase {
public:
    virtual ~FilePropertiesBase() = default;
    virtual bool isDirectory() const = 0;
    virtual bool isReadOnly() const = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    virtual void getCreationTime(AnsiTime& time) const = 0;
    virtual void getLastAccessTime(AnsiTime& time) const = 0;
    // -1, 0 or 1 as the new time is before, at or after the old creation time; an
    // earlier time becomes the creation time as well.
    virtual int setLastAccessTime(const AnsiTime& time) = 0;
    virtual void getLastWriteTime(AnsiTime& time) const = 0;
    virtual int setLastWriteTime(const AnsiTime& time) = 0;
    virtual std::uint64_t getSize() const = 0;
    virtual void setSize(std::uint32_t low, std::uint32_t high) = 0;
    // Writes the attributes and the three times (not the size); true on success.
    [[nodiscard]] virtual bool applyTo(const WindowsPath& path) const = 0;
};

class WindowsFileProperties : public FilePropertiesBase {
public:
    static constexpr std::uint32_t attributeReadOnly = 0x1;
    static constexpr std::uint32_t attributeDirectory = 0x10;
    static constexpr std::uint32_t attributeNormal = 0x80;

    // Normal attributes, all three times now, size 0.
    WindowsFileProperties();
    // Raises "Can not get file properties of '...'." when the path cannot be read.
    explicit WindowsFileProperties(const WindowsPath& path);
    // Those of an open file; `path` names it in a failure and tells its volume.
    WindowsFileProperties(const OsFile& file, const WindowsPath& path);

    bool isDirectory() const override { return attributes_ & attributeDirectory; }
    bool isReadOnly() const override { return attributes_ & attributeReadOnly; }
    void setReadOnly(bool readOnly) override;
    void getCreationTime(AnsiTime& time) const override;
    void getLastAccessTime(AnsiTime& time) const override;
    int setLastAccessTime(const AnsiTime& time) override;
    void getLastWriteTime(AnsiTime& time) const override;
    int setLastWriteTime(const AnsiTime& time) override;
    std::uint64_t getSize() const override { return (std::uint64_t(sizeHigh_) << 32) | sizeLow_; }
    void setSize(std::uint32_t low, std::uint32_t high) override;
    [[nodiscard]] bool applyTo(const WindowsPath& path) const override;
    // The same on an open file, which gets them whatever its name names by then;
    // `path` is where the file is to be, for its volume's kind of times.
    [[nodiscard]] bool applyTo(const OsFile& file, const WindowsPath& path) const;

    std::uint32_t getAttributes() const { return attributes_; }
    // The whole attribute word, as an archive entry records it.
    void setAttributes(std::uint32_t attributes) { attributes_ = attributes; }

    static std::uint64_t toFileTime(const AnsiTime& time);
    static AnsiTime fromFileTime(std::uint64_t fileTime);

private:
    struct StoredTimes {
        std::uint64_t creation;
        std::uint64_t access;
        std::uint64_t write;
    };
    // The times as the volume of `path` stores them: local time on a volume that is
    // not NTFS.
    StoredTimes storedTimes(const WindowsPath& path) const;
    // Takes what `readData` reads of a file from the host; raises when it reads nothing.
    template <typename Read>
    void read(const WindowsPath& path, Read readData);
    int setTime(std::uint64_t& field, const AnsiTime& time);

    std::uint32_t attributes_;
    std::uint64_t creationTime_;
    std::uint64_t lastAccessTime_;
    std::uint64_t lastWriteTime_;
    std::uint32_t sizeHigh_ = 0;
    std::uint32_t sizeLow_ = 0;
};

// The absolute form of a path (drive, "." and ".." resolved); empty when it cannot
// be formed.
WindowsPath getFullPathName(const WindowsPath& path);
// 1 for an NTFS volume, 2 for FAT32, 0 for any other or an unreadable one.
int getFileSystemType(const WindowsPath& path);

} // namespace kvr::os
