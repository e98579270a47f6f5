/*
 * Builds a shell link in memory from the values collected by the setters. setPath() also takes a
 * snapshot of the target's attributes, times and size, so later changes to the target are not seen
 * until it is called again. toBytes() derives the flags from which strings are non-empty, then
 * writes the header, link info, strings and terminal block in that order. PersistFile::save()
 * calls it and puts the result on disk.
 */
#include "kvr/os/win32/com/ShellLink.h"

#include "host/Files.h"
#include "kvr/os/win32/com/Com.h"

namespace kvr::os::win32::com {

namespace {

// Link flags of the header.
constexpr std::uint32_t HasLinkInfo = 0x2;
constexpr std::uint32_t HasName = 0x4;
constexpr std::uint32_t HasWorkingDir = 0x10;
constexpr std::uint32_t HasArguments = 0x20;
constexpr std::uint32_t HasIconLocation = 0x40;
constexpr std::uint32_t IsUnicode = 0x80;

// The fixed part that toBytes() writes before the optional sections: 76 bytes, which must match
// its sequence of fields.
constexpr std::uint32_t HeaderSize = 0x4C;
constexpr unsigned char LinkClassId[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr std::uint32_t ShowNormal = 1;

// The link-info header with the offsets of the Unicode paths.
constexpr std::uint32_t LinkInfoHeaderSize = 0x24;
constexpr std::uint32_t VolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t DriveFixed = 3;
constexpr std::uint32_t VolumeIdSize = 0x11; // the fixed fields and an empty label

// Append-only buffer for the binary format. Integers go out byte by byte, so the layout depends
// neither on the host's byte order nor on struct padding.
class Bytes {
public:
    void u16(std::uint16_t value) { raw(value, 2); }
    void u32(std::uint32_t value) { raw(value, 4); }
    void u64(std::uint64_t value) { raw(value, 8); }
    void bytes(const void* data, std::size_t size) { text_.append(static_cast<const char*>(data), size); }
    void ansiz(const std::u16string& text)
    {
        // The system's ANSI code page stands in for Latin-1; what it cannot hold
        // becomes '?', as the system's conversion does.
        for (char16_t c : text)
            text_.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
        text_.push_back('\0');
    }
    void unicode(const std::u16string& text)
    {
        for (char16_t c : text)
            u16(c);
    }
    void unicodez(const std::u16string& text)
    {
        unicode(text);
        u16(0);
    }
    // A string of the string-data section: the count of characters, then the characters.
    void countedUnicode(const std::u16string& text)
    {
        // The count has 16 bits, so 65536 characters would be stored as 0; toBytes() rejects such
        // strings beforehand.
        u16(static_cast<std::uint16_t>(text.size()));
        unicode(text);
    }
    std::uint32_t size() const { return static_cast<std::uint32_t>(text_.size()); }
    std::string& text() { return text_; }

private:
    void raw(std::uint64_t value, int size)
    {
        // Lowest byte first: u32(0x4C) appends 4C 00 00 00.
        for (int i = 0; i < size; ++i)
            text_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    std::string text_;
};

// The target's local path, in the ANSI form and in the Unicode form.
std::string linkInfo(const std::u16string& path)
{
    Bytes body; // what follows the header, starting with the volume id
    body.u32(VolumeIdSize);
    body.u32(DriveFixed);
    body.u32(0); // serial number
    body.u32(0x10); // label offset
    // The literal's terminating zero is the one byte copied: the empty label that brings the
    // volume id to 16 + 1 = 17 bytes.
    body.bytes("", 1);
    // Offsets count from the start of the link info, so the header size is added to what the body
    // holds so far. For the path C:\a the body has 17 bytes here, giving 36 + 17 = 53; the ANSI
    // path takes 5 bytes, so its suffix is at 58, the Unicode path at 59 and the Unicode suffix at
    // 69.
    const std::uint32_t localBasePath = LinkInfoHeaderSize + body.size();
    body.ansiz(path);
    const std::uint32_t commonPathSuffix = LinkInfoHeaderSize + body.size();
    body.ansiz(u"");
    const std::uint32_t localBasePathUnicode = LinkInfoHeaderSize + body.size();
    body.unicodez(path);
    const std::uint32_t commonPathSuffixUnicode = LinkInfoHeaderSize + body.size();
    body.unicodez(u"");

    Bytes info;
    // Total size, header included: 36 + 35 = 71 for C:\a. The body is built first because the
    // header needs its offsets and size.
    info.u32(LinkInfoHeaderSize + body.size());
    info.u32(LinkInfoHeaderSize);
    info.u32(VolumeIdAndLocalBasePath);
    info.u32(LinkInfoHeaderSize); // the volume id follows the header
    info.u32(localBasePath);
    info.u32(0); // no network link
    info.u32(commonPathSuffix);
    info.u32(localBasePathUnicode);
    info.u32(commonPathSuffixUnicode);
    info.bytes(body.text().data(), body.size());
    return std::move(info.text());
}

} // namespace

ShellLink::ShellLink() { initializeCom(); }

void ShellLink::setPath(const WindowsPath& path)
{
    path_ = path.getText();
    host::FileAttributeData data;
    if (!path_.empty() && host::getFileAttributesEx(path_, data)) {
        targetAttributes_ = data.attributes;
        targetCreationTime_ = data.creationTime;
        targetAccessTime_ = data.lastAccessTime;
        targetWriteTime_ = data.lastWriteTime;
        targetSize_ = data.size;
    } else {
        // An empty path or a target that cannot be read gets zeros, so that the values of an
        // earlier target do not stay behind.
        targetAttributes_ = 0;
        targetCreationTime_ = targetAccessTime_ = targetWriteTime_ = targetSize_ = 0;
    }
}

void ShellLink::setArguments(const std::u16string& arguments) { arguments_ = arguments; }

void ShellLink::setWorkingDirectory(const WindowsPath& directory) { workingDirectory_ = directory.getText(); }

void ShellLink::setIconLocation(const WindowsPath& iconFile, std::int32_t iconIndex)
{
    iconLocation_ = iconFile.getText();
    iconIndex_ = iconIndex;
}

void ShellLink::setDescription(const std::u16string& description) { description_ = description; }

bool ShellLink::toBytes(std::string& bytes) const
{
    for (const std::u16string* text : {&path_, &arguments_, &workingDirectory_, &iconLocation_, &description_})
        if (text->size() > 0xFFFF)
            return false;

    std::uint32_t flags = IsUnicode;
    if (!path_.empty())
        flags |= HasLinkInfo;
    if (!description_.empty())
        flags |= HasName;
    if (!workingDirectory_.empty())
        flags |= HasWorkingDir;
    if (!arguments_.empty())
        flags |= HasArguments;
    if (!iconLocation_.empty())
        flags |= HasIconLocation;

    Bytes link;
    link.u32(HeaderSize);
    link.bytes(LinkClassId, sizeof LinkClassId);
    link.u32(flags);
    link.u32(targetAttributes_);
    link.u64(targetCreationTime_);
    link.u64(targetAccessTime_);
    link.u64(targetWriteTime_);
    link.u32(static_cast<std::uint32_t>(targetSize_)); // the low 32 bits, as the format keeps them
    link.u32(static_cast<std::uint32_t>(iconIndex_));
    link.u32(ShowNormal);
    link.u16(0); // no hot key
    link.u16(0);
    link.u32(0);
    link.u32(0);
    // The optional sections carry no names: a reader knows them by the flags and this fixed order,
    // so each write must match its flag.
    if (flags & HasLinkInfo) {
        const std::string info = linkInfo(path_);
        link.bytes(info.data(), info.size());
    }
    if (flags & HasName)
        link.countedUnicode(description_);
    if (flags & HasWorkingDir)
        link.countedUnicode(workingDirectory_);
    if (flags & HasArguments)
        link.countedUnicode(arguments_);
    if (flags & HasIconLocation)
        link.countedUnicode(iconLocation_);
    link.u32(0); // the terminal block of the extra data
    // The caller's string is replaced only here, so a false return leaves it untouched.
    bytes = std::move(link.text());
    return true;
}

} // namespace kvr::os::win32::com
