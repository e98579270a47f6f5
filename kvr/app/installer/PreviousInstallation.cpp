#include "kvr/app/installer/PreviousInstallation.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/SoftwareModule.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/app/installer/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/mch/cmm/CmmProperties.h"
#include "kvr/mch/cmm/CmmPropertiesData.h"
#include "kvr/os/BreadthFirstFileSystemParser.h"
#include "kvr/os/FileIdentity.h"
#include "kvr/os/FileStream.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/StorableWindowsPath.h"
#include "kvr/os/WindowsFileProperties.h"
#include "kvr/ui/qt/VersionText.h"
#include "kvr/util/ArchiveGlobals.h"
#include "kvr/util/archive/ArchiveManifest.h"
#include "kvr/util/archive/ZipArchive.h"

#include <algorithm>
#include <map>
#include <optional>

namespace kvr::app::installer {

using kvr::os::BreadthFirstFileSystemParser;
using kvr::os::FileIdentity;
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

std::u16string number(std::size_t value) { return StringConverter::uintToWString(static_cast<std::uint32_t>(value)); }

// The last component of getDataDirectory().
WindowsPath ownDataFolderName()
{
    return WindowsPath(kvr::tr(getProductVersionOrParent(productModuleId).toWString(1)));
}

// What one search examines at most below the product data root: far more than the
// product leaves there over any number of versions (a data directory per version with
// one user-options archive), reached only by what someone planted there. Reading an
// archive takes some milliseconds (its manifest alone is a document of some 60 KB), so
// the archives have the lowest bound: together the bounds keep a search within
// seconds. The walk is breadth first, so the data directories (the root's
// grandchildren) are examined before anything deeper.
constexpr BreadthFirstFileSystemParser::Bounds searchBounds{
    .folderOpenings = 200000,
    .names = 1000000,
    .files = 1000,
    // The longest path the Windows file services take without the long-path prefix
    // (MAX_PATH, its terminating zero left out): the product never wrote anything
    // whose path is longer, nor could it read it.
    .pathLength = 259,
};

// Files read by one search, by identity: what an archive (or a CMM settings file) met
// under many names gave when it was first read. A file that changed while it was read
// is read again when it is met again.
class ReadOnce {
public:
    // What the user-options archive below the root names, as namedSettingsFile gives
    // it, resolved against the archive's own folder.
    WindowsPath settingsFileNamedBy(const WindowsPath& archive, const std::optional<FileIdentity>& identity,
                                    const WindowsPath& folder)
    {
        const WindowsPath named = remembered(named_, archive, kvr::os::FollowLinks::Any, identity, [&] {
            WindowsPath settingsFile;
            if (!readOutsideInput([&] { settingsFile = namedSettingsFile(archive, anyFolder()); }))
                return WindowsPath();
            return settingsFile;
        });
        if (named == anyFolder())
            return folder;
        if (!kvr::os::isPathPrefix(anyFolder(), named))
            return named;
        WindowsPath relative(named);
        kvr::os::stripBasePath(anyFolder(), relative);
        return folder / relative;
    }

    // The entry, its CMM settings file read as the constructor reads it when it is
    // usable and was not read before.
    PreviousInstallation entry(bool before13, const WindowsPath& directory, SettingsFileState state,
                               const WindowsPath& settingsFile, const ProductVersion& version,
                               const WindowsPath& userOptions = {})
    {
        if (state != Usable)
            return PreviousInstallation(before13, directory, state, settingsFile, version, userOptions);
        std::optional<PreviousInstallation> read;
        // The file the constructor reads: its links followed as that entry's may be.
        const kvr::os::FollowLinks links = before13 ? kvr::os::FollowLinks::Any : kvr::os::FollowLinks::Trusted;
        const Reading reading = remembered(read_, settingsFile, links, FileIdentity::of(settingsFile, links), [&] {
            read.emplace(before13, directory, Usable, settingsFile, version, userOptions);
            return Reading{read->state, read->fileDate, read->serialNumber};
        });
        if (read)
            return *read;
        // Made without reading (the state is not Usable), then given what the reading gave.
        PreviousInstallation entry(before13, directory, LocationUnknown, settingsFile, version, userOptions);
        entry.state = reading.state;
        entry.fileDate = reading.fileDate;
        entry.serialNumber = reading.serialNumber;
        return entry;
    }

private:
    struct Reading {
        SettingsFileState state;
        AnsiTime fileDate;
        std::u16string serialNumber;
    };

    // What an archive names is kept for all its names, each in a folder of its own,
    // while a relative name is resolved against the archive's folder: so it is resolved
    // first against this placeholder, which names no folder ('<' is no character of a
    // Windows name), and then against the folder of each name.
    static const WindowsPath& anyFolder()
    {
        static const WindowsPath folder(u"<");
        return folder;
    }

    template <class Value, class Read>
    static Value remembered(std::map<FileIdentity, Value>& known, const WindowsPath& file, kvr::os::FollowLinks links,
                            const std::optional<FileIdentity>& identity, Read read)
    {
        if (identity)
            if (const auto found = known.find(*identity); found != known.end())
                return found->second;
        Value value = read();
        if (identity && FileIdentity::of(file, links) == identity)
            known.emplace(*identity, value);
        return value;
    }

    std::map<FileIdentity, WindowsPath> named_;
    std::map<FileIdentity, Reading> read_;
};

void examineUserOptions(const WindowsPath& root, const WindowsPath& relative,
                        const std::optional<FileIdentity>& identity, ReadOnce& files,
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
    const WindowsPath settingsFile = files.settingsFileNamedBy(root / relative, identity, folder);
    if (!settingsFile.isEmpty())
        state = FileSystem::isFile(settingsFile) ? Usable : NotFound;
    installations.push_back(files.entry(false, folder, state, settingsFile, version, root / relative));
}

// Breadth first, in listing order within each folder. Links are listed as themselves
// and never entered; a folder that cannot be listed is passed over like an archive
// that cannot be read.
void walkUserOptions(const WindowsPath& root, ReadOnce& files, std::vector<PreviousInstallation>& installations)
{
    std::optional<BreadthFirstFileSystemParser> walk;
    try {
        walk.emplace(root, u"*.uopt", searchBounds);
    } catch (const Exception&) {
        return;
    }
    for (; walk->isValid(); walk->next())
        try {
            examineUserOptions(root, walk->getPath(), walk->getIdentity(), files, installations);
        } catch (const Exception&) {
        }
    if (walk->stoppedAtBound())
        Log::write(LogItem(LogText(&cat::MSG_SearchStoppedAtBound, markDeveloperText(root.getText()),
                                   markDeveloperText(number(searchBounds.files)),
                                   markDeveloperText(number(searchBounds.folderOpenings)),
                                   markDeveloperText(number(searchBounds.names))),
                           KVR_SITE(cat::FNC_findPreviousInstallations, cat::CLS_UpgradeVornPage), LogTypeWarning));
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
    ReadOnce files;
    const WindowsPath oldSettings = installDir + u"Settings.cmm";
    if (FileSystem::isFile(oldSettings))
        installations.push_back(files.entry(true, installDir, Usable, oldSettings, before13Version()));
    const WindowsPath root = getProductDataRoot();
    if (FileSystem::isDirectory(root))
        walkUserOptions(root, files, installations);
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
