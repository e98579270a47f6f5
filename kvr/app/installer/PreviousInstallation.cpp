#include "kvr/app/installer/PreviousInstallation.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/SoftwareModule.h"
#include "kvr/Translation.h"
#include "kvr/app/installer/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/mch/cmm/CmmProperties.h"
#include "kvr/mch/cmm/CmmPropertiesData.h"
#include "kvr/os/walk/BreadthFirstFileSystemParser.h"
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

// What a CMM settings file told when it was opened and read, or why it was not.
struct SettingsFileReading {
    SettingsFileState state = Corrupt;
    AnsiTime fileDate{-1};
    std::u16string serialNumber;
    std::optional<kvr::os::Unreadable> unreadable;
};

void fillFromReading(PreviousInstallation& entry, const SettingsFileReading& reading)
{
    entry.state = reading.state;
    entry.fileDate = reading.fileDate;
    entry.serialNumber = reading.serialNumber;
    entry.unreadable = reading.unreadable;
}

// Opens the CMM settings file at `path` as the entry's `files` open it: the stream over
// it, or null with `reading` telling why there is none (NotFound when there is no file
// at the path; Corrupt when what is there cannot be opened or may not be taken).
kvr::base::SmartPointer<kvr::base::FileStream> openSettingsFile(const WindowsPath& path, EntryFiles& files,
                                                                SettingsFileReading& reading)
{
    kvr::os::OsFile file;
    bool failed = false;
    const bool present = readOutsideInput([&] { return files.openSettingsFile(path, file); },
                                          [&](const LogItemBase&) { failed = true; });
    reading.unreadable = files.refusal();
    if (!present) {
        if (!failed)
            reading.state = NotFound;
        else if (reading.unreadable)
            // Refused for its rights: its date is shown, nothing of its content is read.
            readOutsideInput([&] { kvr::os::WindowsFileProperties(file, path).getLastWriteTime(reading.fileDate); });
        return {};
    }
    return kvr::base::makeSmartPointer<kvr::base::FileStream>(std::move(file));
}

// What the CMM settings file open as `stream` (`path` names it) tells; with a `budget`,
// what it inflates is taken from it.
SettingsFileReading readOpenSettingsFile(const kvr::base::SmartPointer<kvr::base::FileStream>& stream,
                                         const WindowsPath& path,
                                         std::shared_ptr<kvr::util::InflationBudget> budget = nullptr)
{
    SettingsFileReading reading;
    const kvr::os::WindowsFileProperties properties(stream->getFile(), path);
    properties.getLastWriteTime(reading.fileDate);
    if (properties.getSize() > maximumSettingsFileSize)
        return reading;
    const CmmSettingsContent content = readCmmSettings(stream, path, std::move(budget));
    reading.state = content.state;
    reading.serialNumber = content.serialNumber;
    return reading;
}

// What the CMM settings file at `path` tells, opened once as the entry's `files` open it.
SettingsFileReading readSettingsFile(const WindowsPath& path, EntryFiles& files)
{
    SettingsFileReading reading;
    const auto stream = openSettingsFile(path, files, reading);
    return stream ? readOpenSettingsFile(stream, path) : reading;
}

// What files gave when they were read, by the identity of the open file: a file met
// under many names is read once. A file that changed while it was read is not
// remembered, so it is read again when it is met again.
template <class Value>
class ReadOnce {
public:
    // What was remembered for the file open in `file`, else what `read` gives.
    template <class Read>
    Value operator()(const kvr::base::SmartPointer<kvr::base::FileStream>& file, Read read)
    {
        const std::optional<FileIdentity> identity = FileIdentity::of(file->getFile());
        if (identity)
            if (const auto found = known_.find(*identity); found != known_.end())
                return found->second;
        Value value = read();
        if (identity && FileIdentity::of(file->getFile()) == identity)
            known_.emplace(*identity, value);
        return value;
    }

private:
    std::map<FileIdentity, Value> known_;
};

// The longest path the Windows file services take without the long-path prefix
// (MAX_PATH less its terminating zero): the product can have written no longer one.
constexpr std::size_t longestPath = 259;

// Whether the folder of a CMM settings file is within longestPath, whatever the length
// of the file's own name: a file farther away is nothing the product wrote, and every
// level of the way to it would cost a look.
bool isFolderWithinReach(const WindowsPath& file)
{
    WindowsPath folder;
    folder.setToDirectoryOf(file);
    return folder.getText().size() <= longestPath;
}

// A bound the search reached, as warning 1006 names it: its number and what it counts;
// and what told of it first, where a reader told it in a message of its own.
struct BoundReached {
    std::uint64_t number;
    std::u16string counts;
    std::optional<LogItem> cause;
};

// A bound on bytes as warning 1006 names it: in MiB where it is a whole number of them.
BoundReached bytesBound(std::uint64_t bytes, const std::u16string& counts)
{
    constexpr std::uint64_t mebibyte = 1u << 20;
    if (bytes % mebibyte == 0)
        return {bytes / mebibyte, u"MiB " + counts, std::nullopt};
    return {bytes, u"bytes " + counts, std::nullopt};
}

// One search: the files it read, by identity, what their entries may still inflate
// to, the user-options archives it may still read, and the first bound it reached.
class Search {
public:
    explicit Search(const SearchBounds& bounds)
        : bounds_(bounds), budget_(std::make_shared<kvr::util::InflationBudget>(
                               bounds.inflatedBytes, bounds.directoryEntries, bounds.directoryBytes))
    {}

    const SearchBounds& bounds() const { return bounds_; }
    // Where what the search finds would be taken over to.
    const WindowsPath& destination() const { return destination_; }
    // Whether the entries read have given all the search may inflate.
    bool isSpent() const { return budget_->isSpent(); }
    // Whether a bound has stopped the search: its own, the budget's, or the one on what
    // the look-ups of the files that archives name have read. The first one reached is
    // kept, to be told.
    bool isStopped()
    {
        if (!stoppedAt_) {
            if (const auto part = budget_->spentOn())
                stop(budgetBound(*part));
            else if (FileSystem::getNamesListedByLookUps() - namesListedBefore_ > bounds_.lookUpNames)
                stop({bounds_.lookUpNames, u"names read by the look-ups of the files the archives name", std::nullopt});
        }
        return stoppedAt_.has_value();
    }
    // Stops the search at `bound`, unless it stopped already.
    void stop(BoundReached bound)
    {
        if (!stoppedAt_)
            stoppedAt_ = std::move(bound);
    }
    // Tells that a folder was left out at `bound`; the search goes on.
    void leaveOut(BoundReached bound)
    {
        if (!leftOutAt_)
            leftOutAt_ = std::move(bound);
    }
    // The bound to tell: the one that stopped the search, else the one that left a
    // folder out; null when the search looked everywhere.
    const BoundReached* boundToTell()
    {
        isStopped();
        return stoppedAt_ ? &*stoppedAt_ : leftOutAt_ ? &*leftOutAt_ : nullptr;
    }
    // Counts a user-options archive about to be read; false (and stopped) when the
    // search has read all it may.
    bool takeArchive()
    {
        if (archivesRead_ == bounds_.archives) {
            stop({bounds_.archives, u"user-options archives read", std::nullopt});
            return false;
        }
        ++archivesRead_;
        return true;
    }

    // A new entry of the installation whose files are `files` (its user options, if it
    // has any, opened already), with what its CMM settings file, when they name one,
    // tells: read once as the entry's links allow, or taken from an earlier reading of
    // the same file; NotFound without a look when its folder is out of reach.
    PreviousInstallation readEntry(EntryFiles& files, const WindowsPath& directory, const WindowsPath& settingsFile,
                                   const ProductVersion& version, const WindowsPath& userOptions = {})
    {
        PreviousInstallation entry(files.before13(), directory, LocationUnknown, settingsFile, version, userOptions);
        entry.unreadable = files.refusal();
        if (settingsFile.isEmpty())
            return entry;
        // The bound is on what planted files name, not on the directory the
        // administrator chose.
        if (!files.before13() && !isFolderWithinReach(settingsFile))
            entry.state = NotFound;
        else
            fillFromReading(entry, readSettingsFile(settingsFile, files));
        return entry;
    }

    // The CMM settings file that the user-options archive `name`, listed in `folder`,
    // names as it stores it, opened as `files` open it; empty when it names none or
    // cannot be read.
    WindowsPath settingsFileStoredIn(EntryFiles& files, const kvr::os::OpenFolder& folder, const std::u16string& name)
    {
        const WindowsPath path = folder.getPath() + name;
        kvr::os::OsFile file;
        if (!readOutsideInput([&] { return files.openUserOptions(folder, name, file); }))
            return {};
        const auto stream = kvr::base::makeSmartPointer<kvr::base::FileStream>(std::move(file));
        return userOptions_(stream, [&] {
            return readOutsideInput([&] {
                const auto settings = userSettingsIn(stream, path, budget_);
                return settings ? storedSettingsFile(*settings) : WindowsPath();
            });
        });
    }

    // What the CMM settings file at `path` tells, opened once as the entry's `files` open
    // it; a file met before is read once, and what it inflates is taken from the budget.
    SettingsFileReading readSettingsFile(const WindowsPath& path, EntryFiles& files)
    {
        SettingsFileReading reading;
        const auto stream = openSettingsFile(path, files, reading);
        if (!stream)
            return reading;
        return settingsFiles_(stream, [&] { return readOpenSettingsFile(stream, path, budget_); });
    }

private:
    // The part of the budget that ran out, with what its reader raised then.
    BoundReached budgetBound(kvr::util::InflationBudget::Part part) const
    {
        using Part = kvr::util::InflationBudget::Part;
        BoundReached bound =
            part == Part::Inflated ? bytesBound(bounds_.inflatedBytes, u"inflated from the settings archives it reads")
            : part == Part::DirectoryEntries
                ? BoundReached{bounds_.directoryEntries,
                               u"entries in the central directories of the settings archives it reads", std::nullopt}
                : bytesBound(bounds_.directoryBytes, u"of central directories of the settings archives it reads");
        if (const Exception* refusal = budget_->getRefusal())
            bound.cause.emplace(*refusal);
        return bound;
    }

    SearchBounds bounds_;
    WindowsPath destination_ = getDataDirectory();
    std::shared_ptr<kvr::util::InflationBudget> budget_;
    // What the look-ups of this thread had read when the search began.
    std::uint64_t namesListedBefore_ = FileSystem::getNamesListedByLookUps();
    std::size_t archivesRead_ = 0;
    std::optional<BoundReached> stoppedAt_;
    std::optional<BoundReached> leftOutAt_;
    ReadOnce<WindowsPath> userOptions_;
    ReadOnce<SettingsFileReading> settingsFiles_;
};

// The last component of getDataDirectory().
WindowsPath ownDataFolderName()
{
    return WindowsPath(kvr::tr(getProductVersionOrParent(productModuleId).toWString(1)));
}

// The entry of the user-options archive the walk stands on, appended unless the search
// spent its budget while reading it (it was not read to its end then). Only an archive
// in a folder whose name holds a version is read, and counted.
void examineUserOptions(const WindowsPath& root, const BreadthFirstFileSystemParser& walk, Search& search,
                        std::vector<PreviousInstallation>& installations)
{
    const WindowsPath& relative = walk.getPath();
    WindowsPath relDir;
    relDir.setToDirectoryOf(relative);
    WindowsPath folderName;
    folderName.setToNameOf(relDir);
    // The version comes from the folder's name, never from the archive's.
    const auto parsed = kvr::ui::qt::parseVersionText(relDir.isEmpty() ? std::u16string() : folderName.getText(),
                                                      productModuleId, productNumber, releaseYear);
    if (!parsed || !search.takeArchive())
        return;
    ProductVersion version = *parsed;
    // The name of the version being installed's own folder drops what its display
    // drops (the even build of a released version): "1.5.0" reads back as the finished
    // 1.5.0, above this build. Compared at the level the name carries, it is this
    // version.
    if (folderName == ownDataFolderName())
        version = getProductVersionOrParent(productModuleId);
    const WindowsPath folder = root / relDir;
    EntryFiles files(false, search.destination());
    const WindowsPath settingsFile =
        settingsFileNamedBy(folder, search.settingsFileStoredIn(files, walk.getFolder(), walk.getName()));
    PreviousInstallation entry = search.readEntry(files, folder, settingsFile, version, root / relative);
    if (!search.isSpent())
        installations.push_back(std::move(entry));
}

// Whether a folder's name is the first level of a data directory: the version and
// release bytes of the product's version joined by "." (getDataDirectory).
bool isReleaseFolderName(std::u16string_view name)
{
    const auto number = [](std::u16string_view digits) {
        return !digits.empty() && digits.size() <= 3 &&
               std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    };
    const std::size_t dot = name.find(u'.');
    return dot != std::u16string_view::npos && number(name.substr(0, dot)) && number(name.substr(dot + 1));
}

// Whether a folder's name can hold a version: three numbers joined by "." somewhere in
// it, as every version text begins (examineUserOptions reads the version itself).
bool mayHoldVersion(std::u16string_view name)
{
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    for (std::size_t start = 0; start < name.size(); ++start) {
        if (!isDigit(name[start]) || (start > 0 && isDigit(name[start - 1])))
            continue;
        std::size_t at = start;
        for (int numbers = 1;; ++numbers) {
            while (at < name.size() && isDigit(name[at]))
                ++at;
            if (numbers == 3)
                return true;
            if (at + 1 >= name.size() || name[at] != u'.' || !isDigit(name[at + 1]))
                break;
            ++at;
        }
    }
    return false;
}

// The bound of the search that the walk's `bound` is.
BoundReached walkBound(BreadthFirstFileSystemParser::Bound bound, const SearchBounds& bounds)
{
    switch (bound) {
    case BreadthFirstFileSystemParser::Bound::FolderOpenings:
        return {bounds.folderOpenings, u"folders opened", std::nullopt};
    case BreadthFirstFileSystemParser::Bound::Names:
        return {bounds.names, u"names listed beyond the data directories", std::nullopt};
    case BreadthFirstFileSystemParser::Bound::LayoutNames:
        return {bounds.layoutNames, u"names listed while examining the data directories", std::nullopt};
    case BreadthFirstFileSystemParser::Bound::Files:
        break;
    }
    return {bounds.files, u"user-options archives found, read or not", std::nullopt};
}

// The product's own data directories, "<version>.<release>\<version text>", are
// examined first, each one's "Vorn.uopt" before the archives listed beside it, then the
// rest of the data root breadth first, in listing order within each folder. Links are
// listed as themselves and never entered; a folder that cannot be listed is passed over
// like an archive that cannot be read, and so is one whose names take more bytes than
// the search keeps of a folder, which is told.
void walkUserOptions(const WindowsPath& root, Search& search, std::vector<PreviousInstallation>& installations)
{
    using Walk = BreadthFirstFileSystemParser;
    const SearchBounds& bounds = search.bounds();
    const Walk::Bounds walkBounds{
        .folderOpenings = bounds.folderOpenings,
        .names = bounds.names,
        .files = bounds.files,
        .pathLength = longestPath,
        .listingBytes = bounds.listingBytes,
    };
    Walk::Layout layout{{isReleaseFolderName, mayHoldVersion}, bounds.layoutNames, userOptionsFileName};
    std::optional<Walk> walk;
    try {
        walk.emplace(root, u"*.uopt", walkBounds, std::move(layout));
    } catch (const Exception&) {
        return;
    }
    // The search's own bounds are asked first, so that one it reached before the walk
    // ended is the one told.
    for (; !search.isStopped() && walk->isValid(); walk->next())
        try {
            examineUserOptions(root, *walk, search, installations);
        } catch (const Exception&) {
        }
    if (const auto bound = walk->stoppedAt())
        search.stop(walkBound(*bound, bounds));
    if (const LogItem* leftOut = walk->getFolderLeftOut()) {
        BoundReached bound = bytesBound(bounds.listingBytes, u"of names in one folder");
        bound.cause.emplace(*leftOut);
        search.leaveOut(std::move(bound));
    }
}

} // namespace

PreviousInstallation::PreviousInstallation(bool before13, const WindowsPath& directory, SettingsFileState state,
                                           const WindowsPath& settingsFile, const ProductVersion& version,
                                           const WindowsPath& userOptions)
    : before13(before13), directory(directory), userOptions(userOptions), state(state), settingsFile(settingsFile),
      version(version)
{
    if (state == Usable) {
        EntryFiles files(*this, getDataDirectory());
        fillFromReading(*this, readSettingsFile(settingsFile, files));
    }
}

namespace {

// Refuses the open `file`, found in `folder`, when not every local user may read it or
// pass the way to it, as a file to be copied into `destination`: `refused` receives what
// they may not. The file stays open, for its properties alone.
void refuseUnlessEveryUserMayRead(const kvr::os::OsFile& file, const kvr::os::OpenFolder& folder,
                                  const WindowsPath& destination, std::optional<kvr::os::Unreadable>& refused)
{
    refused = file.whatNotEveryUserMayRead(folder, destination);
    if (refused)
        throw notReadableByEveryUser(*refused);
}

// Opens the file at `path` under `links`, then refuses it as refuseUnlessEveryUserMayRead
// does; `folder` receives its folder. False when there is no file at the path.
bool openForEveryUser(const WindowsPath& path, kvr::os::LinkPolicy links, kvr::os::OsFile& file,
                      kvr::os::OpenFolder& folder, const WindowsPath& destination,
                      std::optional<kvr::os::Unreadable>& refused)
{
    if (!file.openForReadingIfPresent(path, links, &folder))
        return false;
    refuseUnlessEveryUserMayRead(file, folder, destination, refused);
    return true;
}

// The same for the file `name` of the open `folder`, following no link.
bool openForEveryUser(const kvr::os::OpenFolder& folder, const std::u16string& name, kvr::os::OsFile& file,
                      const WindowsPath& destination, std::optional<kvr::os::Unreadable>& refused)
{
    if (!file.openInFolder(folder, name))
        return false;
    refuseUnlessEveryUserMayRead(file, folder, destination, refused);
    return true;
}

} // namespace

bool EntryFiles::openUserOptions(const kvr::os::OpenFolder& folder, const std::u16string& name, kvr::os::OsFile& file)
{
    refusal_.reset();
    if (!openForEveryUser(folder, name, file, destination_, refusal_))
        return false;
    userOptionsFolder_ = folder;
    return true;
}

bool EntryFiles::openUserOptions(const WindowsPath& path, kvr::os::OsFile& file)
{
    refusal_.reset();
    kvr::os::OpenFolder folder;
    if (!openForEveryUser(path, kvr::os::LinkPolicy::TrustedOnly, file, folder, destination_, refusal_))
        return false;
    userOptionsFolder_ = folder;
    return true;
}

bool EntryFiles::openBesideUserOptions(const std::u16string& name, kvr::os::OsFile& file) const
{
    std::optional<kvr::os::Unreadable> refused;
    return readOutsideInput([&] { return openForEveryUser(userOptionsFolder_, name, file, destination_, refused); });
}

bool EntryFiles::openSettingsFile(const WindowsPath& path, kvr::os::OsFile& file)
{
    refusal_.reset();
    kvr::os::OpenFolder folder;
    return openForEveryUser(path, links(), file, folder, destination_, refusal_);
}

bool EntryFiles::openBesideSettingsFile(const WindowsPath& settingsFile, const std::u16string& name,
                                        kvr::os::OsFile& file) const
{
    WindowsPath folder;
    folder.setToDirectoryOf(settingsFile);
    kvr::os::OpenFolder beside;
    std::optional<kvr::os::Unreadable> refused;
    return readOutsideInput(
        [&] { return openForEveryUser(folder + name, links(), file, beside, destination_, refused); });
}

kvr::os::LinkPolicy EntryFiles::links() const
{
    return before13_ ? kvr::os::LinkPolicy::Follow : kvr::os::LinkPolicy::TrustedOnly;
}

Exception notReadableByEveryUser(const kvr::os::Unreadable& unreadable)
{
    return Exception(
        LogText(unreadable.isFolder ? &cat::MSG_FolderClosedToSomeUsers : &cat::MSG_FileUnreadableBySomeUsers,
                markDeveloperText(unreadable.path.getText())),
        KVR_SITE(cat::FNC_findPreviousInstallations, cat::CLS_UpgradeVornPage));
}

kvr::base::SmartPointer<kvr::base::Array> userSettingsIn(const kvr::base::StreamPointer& file, const WindowsPath& path,
                                                         std::shared_ptr<kvr::util::InflationBudget> budget)
{
    const auto archive = kvr::base::makeSmartPointer<EncryptedZipArchive>(file, path, std::move(budget));
    const ArchiveManifest* manifest = archive->getManifest();
    if (!manifest || isNewerData(*manifest))
        return {};
    auto settings = archive->readArray(WindowsPath(userSettingsEntryName));
    archive->close();
    return settings;
}

WindowsPath storedSettingsFile(const kvr::base::Array& settings)
{
    if (!settings.contains(settingsFileSettingId))
        return {};
    const auto stored = settings.getStorable(settingsFileSettingId);
    const auto* named = dynamic_cast<const kvr::base::StorableWindowsPath*>(stored.get());
    return named ? named->getPath() : WindowsPath();
}

WindowsPath settingsFileNamedBy(const WindowsPath& folder, const WindowsPath& stored)
{
    return !stored.isEmpty() && stored.isRelative() ? folder / stored : stored;
}

CmmSettingsContent readCmmSettings(const kvr::base::StreamPointer& file, const WindowsPath& path,
                                   std::shared_ptr<kvr::util::InflationBudget> budget)
{
    CmmSettingsContent content;
    readOutsideInput([&] {
        const auto archive = kvr::base::makeSmartPointer<EncryptedZipArchive>(file, path, std::move(budget));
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

SearchResult searchPreviousInstallations(const WindowsPath& installDir, const SearchBounds& bounds)
{
    SearchResult result;
    Search search(bounds);
    const WindowsPath oldSettings = installDir + u"Settings.cmm";
    if (FileSystem::isFile(oldSettings)) {
        EntryFiles files(true, search.destination());
        result.installations.push_back(search.readEntry(files, installDir, oldSettings, before13Version()));
    }
    const WindowsPath root = getProductDataRoot();
    if (FileSystem::isDirectory(root))
        walkUserOptions(root, search, result.installations);
    if (const BoundReached* bound = search.boundToTell()) {
        LogText text(&cat::MSG_SearchReachedBound, markDeveloperText(root.getText()), bound->number, bound->counts);
        const LogLocation site = KVR_SITE(cat::FNC_findPreviousInstallations, cat::CLS_UpgradeVornPage);
        if (bound->cause)
            result.stopped.emplace(*bound->cause, std::move(text), site, LogTypeWarning);
        else
            result.stopped.emplace(std::move(text), site, LogTypeWarning);
        Log::write(*result.stopped);
    }
    return result;
}

std::vector<PreviousInstallation> findPreviousInstallations(const WindowsPath& installDir)
{
    return searchPreviousInstallations(installDir).installations;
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
