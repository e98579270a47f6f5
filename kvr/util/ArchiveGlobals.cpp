/*
 * Finds the shared folders and supplies the constants of the archive layer. Both folder look-ups
 * go through knownFolder, which raises on an empty path before anything is joined to it. Paths,
 * version and byte strings are local statics, built at the first call and then returned by
 * reference.
 */
#include "kvr/util/ArchiveGlobals.h"

#include "kvr/Exception.h"
#include "kvr/SoftwareModule.h"
#include "kvr/Translation.h"
#include "kvr/os/FileSystem.h"
#include "kvr/util/ArchiveSettings_p.h"
#include "kvr/util/Messages.h"

#include <mutex>

namespace kvr::util {

namespace {

using kvr::os::FileSystem;
using kvr::os::WindowsPath;

// The module whose common data folder carries the product's own name.
constexpr std::uint16_t productModuleId = 2;

std::mutex& commonDataDirectoryLock()
{
    static std::mutex lock;
    return lock;
}

// The caller passes its own message and log name, so the exception names the public function and
// not this helper.
WindowsPath knownFolder(WindowsPath folder, const MessageEntry& message, const LogNameEntry& function)
{
    if (folder.getText().empty())
        throw Exception(LogTextBase(&message), KVR_SITE(function, cat::CLS_Archive));
    return folder;
}

} // namespace

WindowsPath getDocumentsDirectory()
{
    return knownFolder(FileSystem::getPersonalDirectory(), cat::MSG_NoDocumentsFolder, cat::FNC_getDocumentsDirectory);
}

WindowsPath getCommonDataDirectory(std::uint16_t moduleId)
{
    // Held until the return, through the translation too. The mutex is not recursive, so nothing
    // called from here may call this function again.
    std::lock_guard guard(commonDataDirectoryLock());
    WindowsPath root = knownFolder(FileSystem::getCommonAppDataDirectory(), cat::MSG_NoCommonDataFolder,
                                   cat::FNC_getCommonDataDirectory);
    if (moduleId == productModuleId)
        return root / WindowsPath(tr(getSoftwareModuleLongName(moduleId)));
    return root / makerFolderName();
}

std::vector<std::uint8_t> toAsciiBytes(const std::u16string& text)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size());
    // Characters beyond ASCII lose their upper bits: 'A' (0x41) stays 0x41, but U+00E9 becomes
    // 0x69, the same byte as 'i'.
    for (char16_t c : text)
        bytes.push_back(static_cast<std::uint8_t>(c & 0x7F));
    return bytes;
}

const WindowsPath& makerFolderName()
{
    static const WindowsPath name(u"Brenvik");
    return name;
}

const ProductVersion& emptyProductVersion()
{
    static const ProductVersion version;
    return version;
}

const WindowsPath& manifestEntryPath()
{
    static const WindowsPath path(u"__manifest__.xml");
    return path;
}

const std::vector<std::uint8_t>& archiveKeyMaterial()
{
    // A change to the mapping in toAsciiBytes can alter these bytes, and with them the passwords
    // of existing archives.
    static const std::vector<std::uint8_t> bytes = toAsciiBytes(KVR_ARCHIVE_KEY_MATERIAL_TEXT);
    return bytes;
}

std::uint32_t archiveDerivationValue() { return KVR_ARCHIVE_DERIVATION_VALUE_NUMBER; }

const std::vector<std::uint8_t>& logFilePassword()
{
    static const std::vector<std::uint8_t> bytes = toAsciiBytes(KVR_LOG_FILE_PASSWORD_TEXT);
    return bytes;
}

} // namespace kvr::util
