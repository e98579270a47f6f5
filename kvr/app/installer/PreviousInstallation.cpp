#include "kvr/app/installer/PreviousInstallation.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/SoftwareModule.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/mch/cmm/CmmProperties.h"
#include "kvr/mch/cmm/CmmPropertiesData.h"
#include "kvr/os/DirectoryParser.h"
#include "kvr/os/FileStream.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/StorableWindowsPath.h"
#include "kvr/os/WindowsFileProperties.h"
#include "kvr/ui/qt/VersionText.h"
#include "kvr/util/ArchiveGlobals.h"
#include "kvr/util/archive/ArchiveManifest.h"
#include "kvr/util/archive/ZipArchive.h"

#include <algorithm>

namespace kvr::app::installer {

using kvr::os::FileSystem;
using kvr::os::WindowsPath;
using kvr::util::ArchiveManifest;
using kvr::util::EncryptedZipArchive;

namespace {

constexpr std::uint16_t productNumber = 2008;
constexpr std::uint16_t releaseYear = 2008;

// Data written by a newer program may hold what this one cannot read.
bool isNewerData(const ArchiveManifest& manifest) { return ArchiveManifest::currentDataVersion < manifest.getDataVrm(); }

// The CMM settings file named by a user-options archive, absolute; raises when the
// archive does not name one.
WindowsPath namedSettingsFile(const WindowsPath& archivePath, const WindowsPath& archiveFolder)
{
    const auto archive = kvr::base::makeSmartPointer<EncryptedZipArchive>(archivePath, kvr::util::Archive::ModeReadOnly,
                                                                        false);
    const ArchiveManifest* manifest = archive->getManifest();
    if (!manifest || isNewerData(*manifest))
        return {};
    // Settings archives bound what their entries may inflate to (EncryptedZipArchive).
    const auto settings = archive->readArray(WindowsPath(userSettingsEntryName));
    archive->close();
    const auto stored = settings->getStorable(settingsFileSettingId);
    const auto* path = dynamic_cast<const kvr::base::StorableWindowsPath*>(stored.get());
    if (!path)
        return {};
    return path->getPath().isRelative() ? archiveFolder / path->getPath() : path->getPath();
}

// Runs `read` over one earlier installation's files, which any local user can plant:
// false when it fails. A fatal error raised there means a reader missed a check on
// what it read; everything made from the file is discarded as the error unwinds, so it
// is logged as what it is and ends only the reading of this installation, not the
// installer.
template <class Read>
bool readOutsideInput(Read read)
{
    try {
        read();
        return true;
    } catch (const Exception&) {
    } catch (const FatalException& failure) {
        Log::write(failure);
    }
    return false;
}

// The last component of getDataDirectory().
WindowsPath ownDataFolderName()
{
    return WindowsPath(kvr::tr(getProductVersionOrParent(productModuleId).toWString(1)));
}

void examineUserOptions(const WindowsPath& root, const WindowsPath& relative,
                        std::vector<PreviousInstallation>& installations)
{
    WindowsPath relDir;
    relDir.setToDirectoryOf(relative);
    WindowsPath folderName;
    folderName.setToNameOf(relDir);
    // The version comes from the folder's name, never from the archive's.
    const auto parsed = kvr::ui::qt::parseVersionText(relDir.isEmpty() ? std::u16string() : folderName.getText(),
                                                      productModuleId, productNumber, releaseYear);
    if (!parsed)
        return;
    ProductVersion version = *parsed;
    // The name of the version being installed's own folder drops what its display
    // drops (the even build of a released version): "1.5.0" reads back as the finished
    // 1.5.0, above this build. Compared at the level the name carries, it is this
    // version.
    if (folderName == ownDataFolderName())
        version = getProductVersionOrParent(productModuleId);
    const WindowsPath folder = root / relDir;
    SettingsFileState state = LocationUnknown;
    WindowsPath settingsFile;
    if (!readOutsideInput([&] { settingsFile = namedSettingsFile(root / relative, folder); }))
        settingsFile = WindowsPath();
    else if (!settingsFile.isEmpty())
        state = FileSystem::isFile(settingsFile) ? Usable : NotFound;
    installations.emplace_back(false, folder, state, settingsFile, version, root / relative);
}

// Depth first in listing order. Links are listed as themselves and never entered; a
// folder that cannot be listed is passed over like an archive that cannot be read.
void walkUserOptions(const WindowsPath& root, const WindowsPath& relative,
                     std::vector<PreviousInstallation>& installations)
{
    try {
        for (kvr::os::DirectoryIterator it(relative.isEmpty() ? root : root / relative, true); !it.isEnd(); ++it) {
            const WindowsPath entry = relative.isEmpty() ? *it : relative / *it;
            if (it.isDirectory())
                walkUserOptions(root, entry, installations);
            else if (kvr::os::matchWildcard((*it).getText(), u"*.uopt"))
                try {
                    examineUserOptions(root, entry, installations);
                } catch (const Exception&) {
                }
        }
    } catch (const Exception&) {
    }
}

} // namespace

PreviousInstallation::PreviousInstallation(bool before13, const WindowsPath& directory, SettingsFileState state,
                                           const WindowsPath& settingsFile, const ProductVersion& version,
                                           const WindowsPath& userOptions)
    : before13(before13), directory(directory), userOptions(userOptions), state(state), settingsFile(settingsFile),
      version(version)
{
    if (state != Usable)
        return;
    this->state = Corrupt;
    kvr::os::OsFile file;
    if (!readOutsideInput([&] { file.openForReading(settingsFile, settingsFileLinks(*this)); }))
        return;
    kvr::os::WindowsFileProperties(file, settingsFile).getLastWriteTime(fileDate);
    const CmmSettingsContent content =
        readCmmSettings(kvr::base::makeSmartPointer<kvr::base::FileStream>(std::move(file)), settingsFile);
    this->state = content.state;
    serialNumber = content.serialNumber;
}

kvr::os::FollowLinks settingsFileLinks(const PreviousInstallation& entry)
{
    return entry.before13 ? kvr::os::FollowLinks::Any : kvr::os::FollowLinks::Trusted;
}

CmmSettingsContent readCmmSettings(const kvr::base::StreamPointer& file, const WindowsPath& path)
{
    CmmSettingsContent content;
    readOutsideInput([&] {
        const auto archive = kvr::base::makeSmartPointer<EncryptedZipArchive>(file, path);
        // Opened for reading, the archive has read its manifest if it has one.
        const ArchiveManifest* manifest = archive->getManifest();
        if (!manifest)
            return;
        // A newer file still shows its serial number when it can be read.
        const bool newer = isNewerData(*manifest);
        if (newer)
            content.state = NewerVersion;
        // Anything but the properties' holder is a read failure (fromStored raises).
        const auto holder = kvr::mch::cmm::CmmPropertiesData::fromStored(archive->readArray(WindowsPath(u"cmm.xml")));
        archive->close();
        kvr::mch::cmm::CmmProperties properties;
        properties.fromArray(*holder->getArray(u"Data"), false);
        content.serialNumber = properties.getSerialNumber().toWString();
        if (!newer)
            content.state = Usable;
    });
    return content;
}

bool PreviousInstallation::isSettingsFileInOwnDirectory() const
{
    WindowsPath folder;
    folder.setToDirectoryOf(settingsFile);
    return folder == directory;
}

ProductVersion before13Version()
{
    return ProductVersion(productModuleId, Vrm(1, 2, 0, 0), productNumber, releaseYear, DevelopmentPhase::Gamma,
                          ReleaseState::None);
}

WindowsPath getProductDataRoot()
{
    return FileSystem::getCommonAppDataDirectory() + kvr::tr(getSoftwareModuleLongName(productModuleId));
}

WindowsPath getDataDirectory()
{
    const ProductVersion& current = getProductVersionOrParent(productModuleId);
    return getProductDataRoot() + kvr::tr(getSoftwareModuleVersion(productModuleId).toDisplayWString(0)) +
           kvr::tr(current.toWString(1));
}

std::vector<PreviousInstallation> findPreviousInstallations(const WindowsPath& installDir)
{
    std::vector<PreviousInstallation> installations;
    const WindowsPath oldSettings = installDir + u"Settings.cmm";
    if (FileSystem::isFile(oldSettings))
        installations.emplace_back(true, installDir, Usable, oldSettings, before13Version());
    const WindowsPath root = getProductDataRoot();
    if (FileSystem::isDirectory(root))
        walkUserOptions(root, WindowsPath(), installations);
    return installations;
}

bool byVersionNewestFirst(const PreviousInstallation& a, const PreviousInstallation& b) { return b.version < a.version; }

bool byDateNewestFirst(const PreviousInstallation& a, const PreviousInstallation& b)
{
    return a.fileDate.compare(b.fileDate) > 0;
}

bool byVersionCurrentFirst(const PreviousInstallation& a, const PreviousInstallation& b)
{
    const ProductVersion& current = getProductVersionOrParent(productModuleId);
    const bool aNewer = current < a.version;
    const bool bNewer = current < b.version;
    if (aNewer != bNewer)
        return bNewer;
    return byVersionNewestFirst(a, b);
}

bool isUpgradeNeeded(const std::vector<PreviousInstallation>& installations)
{
    if (installations.empty())
        return false;
    auto first =
        [&](bool (*order)(const PreviousInstallation&, const PreviousInstallation&)) -> const PreviousInstallation& {
        return *std::min_element(installations.begin(), installations.end(), order);
    };
    const PreviousInstallation& e1 = first(byVersionCurrentFirst);
    const PreviousInstallation& e2 = first(byVersionNewestFirst);
    const PreviousInstallation& e3 = first(byDateNewestFirst);
    if (installations.size() == 1 && e1.version == getProductVersionOrParent(productModuleId) && e1.state == Usable)
        return false;
    if (e3.isSettingsFileInOwnDirectory() && e1.version == e2.version && e1.version == e3.version &&
        e3.state == Usable)
        return false;
    return true;
}

} // namespace kvr::app::installer
