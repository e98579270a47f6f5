#include "kvr/app/installer/SettingsUpgrade.h"

#include "kvr/Exception.h"
#include "kvr/Iid.h"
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

#include <memory>
#include <optional>
#include <vector>

namespace kvr::app::installer {

using kvr::base::Array;
using kvr::base::makeSmartPointer;
using kvr::base::SmartPointer;
using kvr::os::FileSystem;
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

bool haveSameBytes(kvr::base::StreamBase& source, const WindowsPath& target)
{
    OsFile other;
    other.open(target, OsFile::ModeRead);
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

// A new file of the take-over, complete (with its properties) beside its target; its
// commit() renames it over the target.
using StagedFile = SmartPointer<kvr::os::ReplacementFile>;

// The user options written complete beside their file (the archive layer renames them
// over it only when the returned file is committed).
StagedFile writeUserSettings(const WindowsPath& archivePath, const SmartPointer<Array>& settings)
{
    const auto archive =
        makeSmartPointer<kvr::util::EncryptedZipArchive>(archivePath, kvr::util::Archive::ModeCreate, false);
    archive->setModuleId(productModuleId);
    archive->setSavePath(archivePath);
    archive->writeArray(userSettingsEntry(), settings);
    return archive->closeBesideFile();
}

// A copy of an opened file (`source` names it), complete beside the target; none when
// the target may not be overwritten but already has the source's bytes, which counts
// as copied (the result is empty then). Without `overwrite`, an existing target fails
// the copy.
StagedFile stageCopy(OpenedFile& from, const WindowsPath& source, const WindowsPath& target, bool overwrite)
{
    if (!overwrite && FileSystem::exists(target)) {
        // A run that failed after this copy left the same file: that is no conflict.
        if (FileSystem::isPlainFile(target) && haveSameBytes(*from.content, target))
            return {};
        throw Exception(LogText(&kvr::os::cat::MSG_CopyFileFailed, markDeveloperText(source.getText()),
                                markDeveloperText(target.getText()),
                                kvr::os::getOverwriteModeText(kvr::os::MayNotOverwrite)),
                        KVR_SITE(cat::FNC_upgradeSettings, cat::CLS_UpgradeVornPage));
    }
    // The copy keeps the source's times, as a copy of the system does; never its
    // read-only state, which would keep a later upgrade from replacing it.
    kvr::os::WindowsFileProperties properties = from.properties;
    properties.setReadOnly(false);
    readOutsideInput([&] { from.content->setPosition(0); }, leaveOut(source));
    const auto to = makeSmartPointer<kvr::os::ReplacementFile>(target);
    to->setProperties(properties);
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const std::uint32_t read = readOutsideInput(
            [&] { return from.content->read(buffer.data(), static_cast<std::uint32_t>(buffer.size())); },
            leaveOut(source));
        if (read == 0)
            break;
        to->write(buffer.data(), read);
    }
    to->complete();
    return to;
}

// A copy of a file beside the CMM settings file or the user options, open in `file`
// when `present` (`source` names it), complete beside `target`; none when nothing there
// could be taken, which is passed over as a missing file is.
StagedFile stageCopyBeside(OsFile& file, bool present, const WindowsPath& source, const WindowsPath& target)
{
    if (!present)
        return {};
    OpenedFile from = toOpenedFile(file, source);
    return stageCopy(from, source, target, true);
}

// Takes over the CMM settings of `entry` as `choice` says, into the data directory `D`;
// raises LeftOut when one of the entry's files is not as the search found it.
void takeOver(const PreviousInstallation& entry, const SettingsUpgradeChoice& choice, const WindowsPath& D)
{
    const WindowsPath userOptions = D + u"Vorn.uopt";
    const WindowsPath interfaceSettings = D + u"Vorn.uiset";
    EntryFiles files(entry, D);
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
    const WindowsPath target = choice.import ? normalized(D + name.getText()) : source;
    // The step writes these two itself: the CMM settings file would be overwritten, and
    // the new user options would name themselves or the interface settings.
    for (const WindowsPath& own : {normalized(userOptions), normalized(interfaceSettings)})
        if (target == own)
            throw LeftOut{source, failure(cat::MSG_SettingsFileNamedLikeOwnFile, source, own)};

    // What the search found may have changed since: the CMM settings file is taken over,
    // copied or activated, only as it reads now, through the file opened once.
    OpenedFile settingsFile = openCheckedSettingsFile(files, source);

    // Every new file is written complete beside its target before any replaces an old
    // one, and the user options, which name the others, go last: a failure before that
    // (or an earlier file found changed) leaves every earlier file as it was, so the
    // earlier settings stay usable.
    std::vector<StagedFile> staged;
    if (target != source) {
        WindowsPath targetFolder;
        targetFolder.setToDirectoryOf(target);
        if (targetFolder != normalized(D))
            kvr::os::ReplacementFile::removeLeftovers(targetFolder);
        if (StagedFile copy = stageCopy(settingsFile, source, target, false))
            staged.push_back(copy);
        const WindowsPath sourceCalib = normalized(siblingOf(source, u"Tools.calib"));
        const WindowsPath targetCalib = normalized(siblingOf(target, u"Tools.calib"));
        if (sourceCalib != targetCalib) {
            OsFile calib;
            const bool present = files.openBesideSettingsFile(source, u"Tools.calib", calib);
            if (StagedFile copy = stageCopyBeside(calib, present, sourceCalib, targetCalib))
                staged.push_back(copy);
        }
    }
    if (files.userOptionsFolder().isOpen()) {
        const WindowsPath from = normalized(siblingOf(entry.userOptions, u"Vorn.uiset"));
        if (from != normalized(interfaceSettings)) {
            // Only a regular file is taken, from the very folder of the user options.
            OsFile uiset;
            const bool present = files.openBesideUserOptions(u"Vorn.uiset", uiset);
            if (StagedFile copy = stageCopyBeside(uiset, present, from, interfaceSettings))
                staged.push_back(copy);
        }
    }
    settings->setStorable(settingsFileSettingId, makeSmartPointer<kvr::base::StorableWindowsPath>(target),
                          Iid::silent());
    staged.push_back(writeUserSettings(userOptions, settings));
    reached(choice, UpgradeStep::FilesWritten);
    for (const StagedFile& file : staged) {
        file->commit();
        reached(choice, UpgradeStep::FileInPlace);
    }

    // Only now that the new user options name the settings file may the old program's
    // own settings go.
    if (entry.before13) {
        tryDeleteFile(entry.directory + u"language.switch");
        tryDeleteFile(entry.directory + u"Vantrel.settings");
    }
}

} // namespace

bool tryDeleteFile(const WindowsPath& path)
{
    try {
        FileSystem::deleteFile(path);
        return true;
    } catch (const Exception&) {
        // Only a file that is not there is no failure: one that stays would stay in force.
        if (FileSystem::isAbsent(path))
            return false;
        throw;
    }
}

std::optional<LogItem> upgradeSettings(const SettingsUpgradeChoice& choice, const WindowsPath& dataDirectory)
{
    if (!choice.haveInstallations)
        return {};
    const WindowsPath& D = dataDirectory; // as the upgrade page names it
    if (!FileSystem::isDirectory(D))
        FileSystem::createPath(D);
    // What an upgrade killed while it wrote left beside its files.
    kvr::os::ReplacementFile::removeLeftovers(D);
    reached(choice, UpgradeStep::DataDirectoryReady);
    if (choice.ignore) {
        tryDeleteFile(D + u"Vorn.uopt");
        tryDeleteFile(D + u"Vorn.uiset");
        return {};
    }
    const PreviousInstallation* entry = choice.selected;
    if (!entry || (!entry->before13 && entry->state != Usable))
        return {};
    try {
        takeOver(*entry, choice, D);
    } catch (const LeftOut& leftOut) {
        return LogItem(*leftOut.reason,
                       LogText(&cat::MSG_SettingsNotTakenOver, markDeveloperText(entry->directory.getText()),
                               markDeveloperText(leftOut.file.getText())),
                       KVR_SITE(cat::FNC_upgradeSettings, cat::CLS_UpgradeVornPage), LogTypeWarning);
    }
    return {};
}

} // namespace kvr::app::installer
