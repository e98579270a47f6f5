#pragma once
// The records of the ZIP format as this system reads and writes them: the common
// block of local and central headers, the central header, the data descriptor, the
// end record, the DOS time stamp and the entry of one central header. Single-disk
// archives without ZIP64 records: 16-bit counts, 32-bit sizes and offsets,
// little-endian. An archive that needs ZIP64 records is refused when opened.

#include "kvr/AnsiTime.h"
#include "kvr/os/WindowsPath.h"

#include <cstdint>
#include <string>

namespace kvr::util {

namespace zipformat {
inline constexpr std::uint32_t localHeaderSignature = 0x04034B50;
inline constexpr std::uint32_t centralHeaderSignature = 0x02014B50;
inline constexpr std::uint32_t endRecordSignature = 0x06054B50;
inline constexpr std::uint32_t zip64EndRecordSignature = 0x06064B50;
inline constexpr std::uint32_t zip64LocatorSignature = 0x07064B50;
inline constexpr std::uint32_t signatureSize = 4;
inline constexpr std::uint32_t zip64LocatorSize = 20;
inline constexpr std::uint32_t encryptionHeaderSize = 12;
inline constexpr std::uint32_t dataDescriptorSize = 12;
// The most entries a 16-bit count holds, and the last offset 32 bits hold.
inline constexpr std::uint32_t maximumEntries = 0xFFFF;
inline constexpr std::uint64_t maximumOffset = 0xFFFFFFFFu;

inline constexpr std::uint16_t flagEncrypted = 0x0001;
inline constexpr std::uint16_t flagDataDescriptor = 0x0008;
inline constexpr std::uint16_t flagUtf8Name = 0x0800;

inline constexpr std::uint16_t methodStored = 0;
inline constexpr std::uint16_t methodDeflated = 8;
inline constexpr std::uint16_t versionNeededWritten = 10;
// Made by a Windows program on FAT: the external attributes are the Windows
// attribute word. An entry whose name is stored as UTF-8 says "Windows NTFS"
// instead, because readers convert names of FAT entries from the OEM code page
// whatever their flags say.
inline constexpr std::uint16_t versionMadeByFat = 0x0000;
inline constexpr std::uint16_t versionMadeByNtfs = 0x0A00;
// The extra field in which Info-ZIP keeps the UTF-8 form of a name stored in
// another encoding, with the CRC-32 of the stored name it stands for.
inline constexpr std::uint16_t unicodePathExtraId = 0x7075;
} // namespace zipformat

// Bytes 4 to 29 of a local header, which are also bytes 6 to 31 of a central header.
struct ZipLocalHeader {
    static constexpr std::uint32_t size = 26;

    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;

    void decode(const unsigned char* bytes);
    void encode(unsigned char* bytes) const;
};

// The 42 bytes after a central header's signature: the common block between the
// writer's version and the comment length, then the fields of the directory only.
struct ZipCentralHeader {
    static constexpr std::uint32_t size = 42;

    std::uint16_t versionMadeBy = 0;
    ZipLocalHeader header;
    std::uint16_t commentLength = 0;
    std::uint16_t diskNumberStart = 0;
    std::uint16_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localHeaderOffset = 0;

    void decode(const unsigned char* bytes);
    void encode(unsigned char* bytes) const;
};

// Follows the data of an entry whose flags have bit 3, without signature.
struct ZipDataDescriptor {
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;

    void encode(unsigned char* bytes) const;
};

// The 18 bytes after the end record's signature.
struct ZipEndRecord {
    static constexpr std::uint32_t size = 18;

    std::uint16_t diskNumber = 0;
    std::uint16_t directoryDisk = 0;
    std::uint16_t diskEntries = 0;
    std::uint16_t totalEntries = 0;
    std::uint32_t directorySize = 0;
    std::uint32_t directoryOffset = 0;
    std::uint16_t commentLength = 0;

    void decode(const unsigned char* bytes);
    void encode(unsigned char* bytes) const;
};

namespace zipformat {
inline constexpr std::uint32_t localHeaderSize = signatureSize + ZipLocalHeader::size;
inline constexpr std::uint32_t centralHeaderSize = signatureSize + ZipCentralHeader::size;
inline constexpr std::uint32_t endRecordSize = signatureSize + ZipEndRecord::size;
} // namespace zipformat

// Local time to the second, with even seconds. Years before 1980 become the first
// moment of 1980 and years after 2107 the last moment of 2107, the range the form holds.
struct DosDateTime {
    std::uint16_t time = 0;
    std::uint16_t date = 0;

    static DosDateTime fromAnsiTime(const AnsiTime& time);
    AnsiTime toAnsiTime() const;
};

// One central header with its name. The stored name keeps the archive's bytes, and
// `extra` the one extra field that gave the path (the Unicode path field), so a
// directory rewritten with this record names the entry exactly as before. Other
// extra fields and the entry comment are not kept.
class ZipEntry : public ZipCentralHeader {
public:
    ZipEntry() = default;

    kvr::os::WindowsPath path;
    bool directory = false;
    std::string storedName;
    std::string extra;

    bool isEncrypted() const { return header.flags & zipformat::flagEncrypted; }
    // The last byte of a decrypted encryption header: the high byte of the DOS time
    // when the sizes follow the data, else the high byte of the CRC-32.
    std::uint8_t getCheckByte() const;

    // Directory, name and extension of the path (no drive, no leading separator,
    // no leading "./"), with "/" between components. A name of ASCII characters only
    // is stored as it is; any other is stored as UTF-8 and `utf8` is set, so that
    // the entry's flags can say so.
    static std::string toStoredName(const kvr::os::WindowsPath& path, bool& utf8);
    // Sets the stored name, the path and the directory flag. The bytes are UTF-8
    // when the flags say so, otherwise the fixed single-byte code page; neither can
    // fail, so no name makes an archive unreadable. Without the UTF-8 flag, a
    // Unicode path extra field (already in `extra`) whose CRC-32 matches the stored
    // name gives the path instead, as Info-ZIP's unzip reads it; `extra` is left
    // holding that field only. Without flag and field, a name that is well-formed
    // UTF-8 beyond ASCII is read as UTF-8, as Info-ZIP's zip on Linux writes the names
    // of a UTF-8 locale and as unzip shows them there.
    void setPathFromStoredName(std::string name);
};

// True when the path names something below the folder it is extracted to: not
// empty, no drive or other colon, no root, no ".." component (either separator).
bool isSafeEntryPath(const kvr::os::WindowsPath& path);
// Raises the unsafe-entry message for a path that isSafeEntryPath refuses; callers
// that turn entry paths into paths on disk call it first.
void checkEntryPath(const kvr::os::WindowsPath& path);

} // namespace kvr::util
