#include "kvr/app/installer/SettingsUpgrade.h"

#include "kvr/Exception.h"
#include "kvr/Iid.h"
#include "kvr/Log.h"
#include "kvr/Translation.h"
#include "kvr/app/installer/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/os/FileStream.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/Messages.h"
#include "kvr/os/OsFile.h"
#include "kvr/os/ReplacementFile.h"
#include "kvr/os/StorableWindowsPath.h"
#include "kvr/os/WindowsFileProperties.h"
#include "kvr/util/archive/ZipArchive.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace kvr::app::installer {

using kvr::base::Array;
using kvr::base::makeSmartPointer;
using kvr::base::SmartPointer;
using kvr::os::FileSystem;
using kvr::os::OpenFolder;
using kvr::os::OsFile;
using kvr::os::WindowsPath;

namespace {

WindowsPath userSettingsEntry() { return WindowsPath(userSettingsEntryName); }

WindowsPath normalized(WindowsPath path)
{
    path.normalize();
    return path;
}

WindowsPath siblingOf(const WindowsPath& file, const std::u16string& name)
{
    WindowsPath folder;
    folder.setToDirectoryOf(file);
    return folder + name;
}

// The take-over of the selected entry is left out: `file`, an earlier installation's
// file that other users may change, is not as it was when the earlier installations
// were searched, or cannot be taken (`reason` tells why).
struct LeftOut {
    template <class Reason>
    LeftOut(WindowsPath file, const Reason& reason) : file(std::move(file)), reason(std::make_shared<Reason>(reason))
    {}
    WindowsPath file;
    std::shared_ptr<const LogItemBase> reason;
};

// The step's failure `message` about `files`.
template <class... Files>
Exception failure(const MessageEntry& message, const Files&... files)
{
    return Exception(LogText(&message, markDeveloperText(files.getText())...),
                     KVR_SITE(cat::FNC_upgradeSettings, cat::CLS_UpgradeVornPage));
}

// The handler of readOutsideInput for the earlier installation's file `file`: what fails
// there leaves the entry out, where a failure to write the data directory fails the step.
auto leaveOut(const WindowsPath& file)
{
    return [file](const auto& reason) { throw LeftOut{file, reason}; };
}

// Whether `reason`, the failure of a change of the data directory, came from what other
// users put in the way there rather than from the disk or the installing user's rights.
bool isInTheWay(const Exception& reason) { return reason.getMessageEntry() == &kvr::os::cat::MSG_EntryInTheWay; }

// Runs `write` on the data directory: what other users put in its way there (at
// `path`) leaves the entry out, where any other failure fails the step.
template <class Write>
auto writeOwn(const WindowsPath& path, Write write) -> decltype(write())
{
    try {
        return write();
    } catch (const Exception& reason) {
        if (isInTheWay(reason))
            throw LeftOut{path, reason};
        throw;
    }
}

// Tells the seam of `choice`, when it has one, that the step has reached `step`.
void reached(const SettingsUpgradeChoice& choice, UpgradeStep step)
{
    if (choice.afterStep)
        choice.afterStep(step);
}

// A file opened once: the stream over it, and its properties, which its copy takes.
struct OpenedFile {
    SmartPointer<kvr::base::FileStream> content;
    kvr::os::WindowsFileProperties properties;
};

// The open `file` (`path` names it) as an OpenedFile: its properties read, its content
// a stream over it.
OpenedFile toOpenedFile(OsFile& file, const WindowsPath& path)
{
    return readOutsideInput(
        [&] {
            OpenedFile result;
            result.properties = kvr::os::WindowsFileProperties(file, path);
            result.content = makeSmartPointer<kvr::base::FileStream>(std::move(file));
            return result;
        },
        leaveOut(path));
}

// The CMM settings file opened once, as the search opened it, and checked through that
// open file as the search checked it: its copy is made of the very bytes checked.
OpenedFile openCheckedSettingsFile(EntryFiles& files, const WindowsPath& path)
{
    OsFile file;
    if (!readOutsideInput([&] { return files.openSettingsFile(path, file); }, leaveOut(path)))
        throw LeftOut{path, failure(cat::MSG_EarlierFileGone, path)};
    OpenedFile checked = toOpenedFile(file, path);
    if (readCmmSettings(checked.content, path).state != Usable)
        throw LeftOut{path, failure(cat::MSG_SettingsFileChanged, path)};
    return checked;
}

bool haveSameBytes(kvr::base::StreamBase& source, OsFile& other)
{
    if (source.getSize() != other.getSize())
        return false;
    source.setPosition(0);
    std::vector<char> one(64 * 1024);
    std::vector<char> two(one.size());
    for (;;) {
        const std::uint32_t read = source.read(one.data(), static_cast<std::uint32_t>(one.size()));
        if (read == 0)
            return true;
        std::uint32_t got = 0;
        while (got < read) {
            const std::uint32_t more = other.read(two.data() + got, read - got);
            if (more == 0)
                return false;
            got += more;
        }
        if (!std::equal(one.begin(), one.begin() + read, two.begin()))
            return false;
    }
}

// The user settings of the archive the entry was made from (its folder may hold
// others), opened as the search opened it (`files` keeps its folder, for the files
// beside it), read as the search read them, and still naming the entry's CMM settings
// file.
SmartPointer<Array> checkedUserSettings(const PreviousInstallation& entry, EntryFiles& files)
{
    const WindowsPath& path = entry.userOptions;
    OsFile file;
    if (!readOutsideInput([&] { return files.openUserOptions(path, file); }, leaveOut(path)))
        throw LeftOut{path, failure(cat::MSG_EarlierFileGone, path)};
    const auto settings = readOutsideInput(
        [&] { return userSettingsIn(makeSmartPointer<kvr::base::FileStream>(std::move(file)), path); }, leaveOut(path));
    if (!settings ||
        settingsFileNamedBy(files.userOptionsFolder().getPath(), storedSettingsFile(*settings)) != entry.settingsFile)
        throw LeftOut{path, failure(cat::MSG_UserOptionsChanged, path, entry.settingsFile)};
    return settings;
}

// A new file of the take-over, complete (with its properties) in a folder of the step's
// own in the data directory; its commit() renames it into place.
using StagedFile = SmartPointer<kvr::os::ReplacementFile>;

// The user options, `archivePath` in the data directory `D`, written complete (the
// archive layer leaves them to the returned file's commit).
StagedFile writeUserSettings(const OpenFolder& D, const WindowsPath& archivePath, const SmartPointer<Array>& settings)
{
    const auto file =
        writeOwn(archivePath, [&] { return makeSmartPointer<kvr::os::ReplacementFile>(D, userOptionsFileName); });
    const auto archive = makeSmartPointer<kvr::util::EncryptedZipArchive>(file, archivePath);
    archive->setModuleId(productModuleId);
    archive->setSavePath(archivePath);
    archive->writeArray(userSettingsEntry(), settings);
    return archive->closeBesideFile();
}

// The entry is left out: `file` (`source` names it) is larger than `bound` allows.
[[noreturn]] void leaveOutTooLarge(const WindowsPath& source, std::uint64_t bound)
{
    throw LeftOut{source, Exception(LogText(&cat::MSG_FileTooLarge, markDeveloperText(source.getText()), bound),
                                    KVR_SITE(cat::FNC_upgradeSettings, cat::CLS_UpgradeVornPage))};
}

// A copy the take-over makes: the file opened (`source` names it), the name of the
// copy in the data directory, whether it may replace what stands at that name when it
// is committed, and the bound on its size.
struct Copy {
    OpenedFile from;
    WindowsPath source;
    std::u16string name;
    kvr::os::OverwriteMode mode;
    std::uint64_t bound;
};

// The copy, complete in the step's own folder in the data directory `D`. A source that
// grows past its bound while it is copied leaves the entry out: no copy writes more.
StagedFile stageCopy(Copy& copy, const OpenFolder& D)
{
    OpenedFile& from = copy.from;
    const WindowsPath& source = copy.source;
    // The copy keeps the source's times, as a copy of the system does; never its
    // read-only state, which would keep a later upgrade from replacing it.
    kvr::os::WindowsFileProperties properties = from.properties;
    properties.setReadOnly(false);
    readOutsideInput([&] { from.content->setPosition(0); }, leaveOut(source));
    const WindowsPath target = D.getPath() + copy.name;
    const auto to =
        writeOwn(target, [&] { return makeSmartPointer<kvr::os::ReplacementFile>(D, copy.name, copy.mode); });
    to->setProperties(properties);
    std::vector<char> buffer(64 * 1024);
    std::uint64_t copied = 0;
    for (;;) {
        // One byte more than the bound leaves would tell that the source grew past it.
        const auto wanted = static_cast<std::uint32_t>(std::min<std::uint64_t>(buffer.size(), copy.bound - copied + 1));
        const std::uint32_t read =
            readOutsideInput([&] { return from.content->read(buffer.data(), wanted); }, leaveOut(source));
        if (read == 0)
            break;
        if (read > copy.bound - copied)
            leaveOutTooLarge(source, copy.bound);
        to->write(buffer.data(), read);
        copied += read;
    }
    to->complete();
    return to;
}

// Whether the entry `name` of the data directory `D` (`target` names it) already holds
// the very bytes of `from`: a run that failed after the import's copy left it. Anything
// else at that name leaves the entry out: an import never replaces another file there,
// nor what another user put at its name.
bool holdsCopyOf(OpenedFile& from, const OpenFolder& D, const std::u16string& name, const WindowsPath& target)
{
    try {
        OsFile there;
        if (!there.openInFolder(D, name))
            return false;
        if (haveSameBytes(*from.content, there))
            return true;
    } catch (const Exception&) {
        // Something there that is no regular file, or one that changes as it is read.
    }
    throw LeftOut{target, failure(cat::MSG_SettingsFileExists, target)};
}

// This version's own user options in `D`, which Ignore forgets: what stands at their
// names goes, a folder moved aside. What cannot be removed never fails the step; it
// is told in the warning returned, since those settings may then still be used.
std::optional<LogItem> forgetOwnOptions(const OpenFolder& D)
{
    std::optional<LogItem> kept;
    for (const char16_t* name : {userOptionsFileName, u"Vorn.uiset"}) {
        try {
            D.removeEntry(name);
        } catch (const Exception& reason) {
            Log::write(reason);
            if (!kept)
                kept =
                    LogItem(reason, LogText(&cat::MSG_OwnFileKept, markDeveloperText((D.getPath() + name).getText())),
                            KVR_SITE(cat::FNC_upgradeSettings, cat::CLS_UpgradeVornPage), LogTypeWarning);
        }
    }
    return kept;
}

// Takes over the CMM settings of `entry` as `choice` says, into the data directory `D`;
// raises LeftOut when one of the entry's files is not as the search found it, or when
// something stands in the way in `D`. The result tells of an old file of an
// installation before 1.3 that could not be deleted.
std::optional<LogItem> takeOver(const PreviousInstallation& entry, const SettingsUpgradeChoice& choice,
                                const OpenFolder& D)
{
    const WindowsPath userOptions = D.getPath() + userOptionsFileName;
    const WindowsPath interfaceSettings = D.getPath() + u"Vorn.uiset";
    EntryFiles files(entry, D.getPath());
    SmartPointer<Array> settings;
    if (entry.before13) {
        settings = makeSmartPointer<Array>();
        settings->addStorable(settingsFileSettingId,
                              makeSmartPointer<kvr::base::StorableWindowsPath>(entry.settingsFile), Iid::silent());
    } else {
        settings = checkedUserSettings(entry, files);
    }

    const WindowsPath source = normalized(entry.settingsFile);
    WindowsPath name;
    name.setToNameOf(entry.settingsFile);
    const WindowsPath target = choice.import ? normalized(D.getPath() + name.getText()) : source;
    // The step writes these two itself: the CMM settings file would be overwritten, and
    // the new user options would name themselves or the interface settings.
    for (const WindowsPath& own : {normalized(userOptions), normalized(interfaceSettings)})
        if (target == own)
            throw LeftOut{source, failure(cat::MSG_SettingsFileNamedLikeOwnFile, source, own)};

    // What the search found may have changed since: the CMM settings file is taken over,
    // copied or activated, only as it reads now, through the file opened once.
    OpenedFile settingsFile = openCheckedSettingsFile(files, source);

    // What is copied is opened, and its size checked, before anything is written: a file
    // that leaves the entry out leaves the data directory as it was. The copy of the CMM
    // settings file, which replaces nothing, goes first.
    std::vector<Copy> copies;
    if (target != source) {
        if (!holdsCopyOf(settingsFile, D, name.getText(), target))
            copies.push_back({settingsFile, source, name.getText(), kvr::os::MayNotOverwrite, maximumSettingsFileSize});
        const WindowsPath sourceCalib = normalized(siblingOf(source, u"Tools.calib"));
        OsFile calib;
        if (sourceCalib != normalized(D.getPath() + u"Tools.calib") &&
            files.openBesideSettingsFile(source, u"Tools.calib", calib))
            copies.push_back({toOpenedFile(calib, sourceCalib), sourceCalib, u"Tools.calib", kvr::os::MayOverwrite,
                              maximumFileBesideSettings});
    }
    if (files.userOptionsFolder().isOpen()) {
        const WindowsPath from = normalized(siblingOf(entry.userOptions, u"Vorn.uiset"));
        // Only a regular file is taken, from the very folder of the user options.
        OsFile uiset;
        if (from != normalized(interfaceSettings) && files.openBesideUserOptions(u"Vorn.uiset", uiset))
            copies.push_back(
                {toOpenedFile(uiset, from), from, u"Vorn.uiset", kvr::os::MayOverwrite, maximumFileBesideSettings});
    }
    for (const Copy& copy : copies)
        if (copy.from.properties.getSize() > copy.bound)
            leaveOutTooLarge(copy.source, copy.bound);

    // Every new file is written complete before any replaces an old one, and the user
    // options, which name the others, go last: a failure before that (or an earlier file
    // found changed) leaves every earlier file as it was, so the earlier settings stay
    // usable.
    std::vector<StagedFile> staged;
    for (Copy& copy : copies)
        staged.push_back(stageCopy(copy, D));
    settings->setStorable(settingsFileSettingId, makeSmartPointer<kvr::base::StorableWindowsPath>(target),
                          Iid::silent());
    staged.push_back(writeUserSettings(D, userOptions, settings));
    reached(choice, UpgradeStep::FilesWritten);
    for (const StagedFile& file : staged) {
        writeOwn(file->getTarget(), [&] { file->commit(); });
        reached(choice, UpgradeStep::FileInPlace);
    }

    // Only now that the new user options name the settings file may the old program's
    // own settings go.
    std::optional<LogItem> kept;
    if (entry.before13)
        for (const char16_t* old : {u"language.switch", u"Vantrel.settings"}) {
            const WindowsPath file = entry.directory + old;
            if (!tryDeleteFile(file) && !FileSystem::isAbsent(file) && !kept)
                kept = LogItem(LogText(&cat::MSG_OwnFileKept, markDeveloperText(file.getText())),
                               KVR_SITE(cat::FNC_upgradeSettings, cat::CLS_UpgradeVornPage), LogTypeWarning);
        }
    return kept;
}

} // namespace

bool tryDeleteFile(const WindowsPath& path)
{
    try {
        FileSystem::deleteFile(path);
        return true;
    } catch (const Exception& failure) {
        if (!FileSystem::isAbsent(path))
            Log::write(failure);
        return false;
    }
}

std::optional<LogItem> upgradeSettings(const SettingsUpgradeChoice& choice, const WindowsPath& dataDirectory)
{
    if (!choice.haveInstallations)
        return {};
    // As the upgrade page names it, opened once: the step writes into this very folder,
    // whatever becomes of its path meanwhile.
    OpenFolder D;
    try {
        D = OpenFolder::openMaking(dataDirectory);
    } catch (const Exception& reason) {
        if (!isInTheWay(reason))
            throw;
        return LogItem(reason, LogText(&cat::MSG_DataDirectoryInTheWay, markDeveloperText(dataDirectory.getText())),
                       KVR_SITE(cat::FNC_upgradeSettings, cat::CLS_UpgradeVornPage), LogTypeWarning);
    }
    // What an upgrade killed while it wrote left there.
    kvr::os::ReplacementFile::removeLeftovers(D);
    reached(choice, UpgradeStep::DataDirectoryReady);
    if (choice.ignore)
        return forgetOwnOptions(D);
    const PreviousInstallation* entry = choice.selected;
    if (!entry || (!entry->before13 && entry->state != Usable))
        return {};
    try {
        return takeOver(*entry, choice, D);
    } catch (const LeftOut& leftOut) {
        return LogItem(*leftOut.reason,
                       LogText(&cat::MSG_SettingsNotTakenOver, markDeveloperText(entry->directory.getText()),
                               markDeveloperText(leftOut.file.getText())),
                       KVR_SITE(cat::FNC_upgradeSettings, cat::CLS_UpgradeVornPage), LogTypeWarning);
    }
}

} // namespace kvr::app::installer
