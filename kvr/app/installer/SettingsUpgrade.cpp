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

// A file opened once: the stream over it, and its properties, which its copy takes.
struct OpenedFile {
    SmartPointer<kvr::base::FileStream> content;
    kvr::os::WindowsFileProperties properties;
};

OpenedFile opened(OsFile& file, const WindowsPath& path)
{
    OpenedFile result;
    result.properties = kvr::os::WindowsFileProperties(file, path);
    result.content = makeSmartPointer<kvr::base::FileStream>(std::move(file));
    return result;
}

// The CMM settings file opened once, with its folder held open, and checked through
// that open file as the scan checked it: its copy is made of the very bytes checked,
// and "Tools.calib" is opened from the same folder. Raises when it cannot be opened
// (a link that may not be followed is named) or no longer reads as it did.
struct CheckedSettingsFile {
    kvr::os::OpenFolder folder;
    OpenedFile file;
};

CheckedSettingsFile openCheckedSettingsFile(const PreviousInstallation& entry, const WindowsPath& path)
{
    CheckedSettingsFile checked;
    OsFile file;
    file.openForReading(path, settingsFileLinks(entry), &checked.folder);
    checked.file = opened(file, path);
    if (readCmmSettings(checked.file.content, path).state != Usable)
        throw Exception(LogText(&cat::MSG_SettingsFileChanged, markDeveloperText(path.getText())),
                        KVR_SITE(cat::FNC_upgradeSettings, cat::CLS_UpgradeVornPage));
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

// The user settings of a user-options archive, read through the archive opened once;
// `folder` receives its folder, held open, for the files beside it.
SmartPointer<Array> readUserSettings(const WindowsPath& archivePath, kvr::os::OpenFolder& folder)
{
    OsFile file;
    file.openForReading(archivePath, kvr::os::FollowLinks::Trusted, &folder);
    const auto archive = makeSmartPointer<kvr::util::EncryptedZipArchive>(
        makeSmartPointer<kvr::base::FileStream>(std::move(file)), archivePath);
    auto settings = archive->readArray(userSettingsEntry());
    archive->close();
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
    from.content->setPosition(0);
    const auto to = makeSmartPointer<kvr::os::ReplacementFile>(target);
    to->setProperties(properties);
    to->copyFrom(*from.content, 64 * 1024);
    to->complete();
    return to;
}

// A copy of the file `name` beside a file opened from `folder` (`source` names it),
// complete beside `target`; none when there is no such file. Only a regular file is
// taken, and no link is followed.
StagedFile stageCopyFromFolder(const kvr::os::OpenFolder& folder, const std::u16string& name, const WindowsPath& source,
                               const WindowsPath& target)
{
    OsFile file;
    if (!file.openInFolder(folder, name))
        return {};
    OpenedFile from = opened(file, source);
    return stageCopy(from, source, target, true);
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

void upgradeSettings(const SettingsUpgradeChoice& choice, const WindowsPath& dataDirectory)
{
    if (!choice.haveInstallations)
        return;
    const WindowsPath& D = dataDirectory; // as the upgrade page names it
    const auto reached = [&](UpgradeStep step) {
        if (choice.afterStep)
            choice.afterStep(step);
    };
    if (!FileSystem::isDirectory(D))
        FileSystem::createPath(D);
    // What an upgrade killed while it wrote left beside its files.
    kvr::os::ReplacementFile::removeLeftovers(D);
    reached(UpgradeStep::DataDirectoryReady);
    const WindowsPath userOptions = D + u"Vorn.uopt";
    const WindowsPath interfaceSettings = D + u"Vorn.uiset";
    if (choice.ignore) {
        tryDeleteFile(userOptions);
        tryDeleteFile(interfaceSettings);
        return;
    }
    const PreviousInstallation* entry = choice.selected;
    if (!entry)
        return;
    SmartPointer<Array> settings;
    // The folder of the earlier user options, for its interface settings.
    kvr::os::OpenFolder optionsFolder;
    if (entry->before13) {
        settings = makeSmartPointer<Array>();
        settings->addStorable(settingsFileSettingId,
                              makeSmartPointer<kvr::base::StorableWindowsPath>(entry->settingsFile), Iid::silent());
    } else {
        if (entry->state != Usable)
            return;
        // The archive the entry was made from: its folder may hold others.
        settings = readUserSettings(entry->userOptions, optionsFolder);
    }

    const WindowsPath source = normalized(entry->settingsFile);
    WindowsPath name;
    name.setToNameOf(entry->settingsFile);
    const WindowsPath target = choice.import ? normalized(D + name.getText()) : source;
    // The step writes these two itself: the CMM settings file would be overwritten, and
    // the new user options would name themselves or the interface settings.
    for (const WindowsPath& own : {normalized(userOptions), normalized(interfaceSettings)})
        if (target == own)
            throw Exception(LogText(&cat::MSG_SettingsFileNamedLikeOwnFile, markDeveloperText(source.getText()),
                                    markDeveloperText(own.getText())),
                            KVR_SITE(cat::FNC_upgradeSettings, cat::CLS_UpgradeVornPage));

    // What the scan found may have changed since: the CMM settings file is taken over,
    // copied or activated, only as it reads now, through the file opened once.
    CheckedSettingsFile settingsFile = openCheckedSettingsFile(*entry, source);

    // Every new file is written complete beside its target before any replaces an old
    // one, and the user options, which name the others, go last: a failure before that
    // leaves every earlier file as it was, so the earlier settings stay usable.
    std::vector<StagedFile> staged;
    if (target != source) {
        WindowsPath targetFolder;
        targetFolder.setToDirectoryOf(target);
        if (targetFolder != normalized(D))
            kvr::os::ReplacementFile::removeLeftovers(targetFolder);
        if (StagedFile copy = stageCopy(settingsFile.file, source, target, false))
            staged.push_back(copy);
        const WindowsPath sourceCalib = normalized(siblingOf(source, u"Tools.calib"));
        const WindowsPath targetCalib = normalized(siblingOf(target, u"Tools.calib"));
        if (sourceCalib != targetCalib)
            if (StagedFile calib = stageCopyFromFolder(settingsFile.folder, u"Tools.calib", sourceCalib, targetCalib))
                staged.push_back(calib);
    }
    if (optionsFolder.isOpen()) {
        const WindowsPath from = normalized(siblingOf(entry->userOptions, u"Vorn.uiset"));
        if (from != normalized(interfaceSettings))
            if (StagedFile uiset = stageCopyFromFolder(optionsFolder, u"Vorn.uiset", from, interfaceSettings))
                staged.push_back(uiset);
    }
    settings->setStorable(settingsFileSettingId, makeSmartPointer<kvr::base::StorableWindowsPath>(target),
                          Iid::silent());
    staged.push_back(writeUserSettings(userOptions, settings));
    reached(UpgradeStep::FilesWritten);
    for (const StagedFile& file : staged) {
        file->commit();
        reached(UpgradeStep::FileInPlace);
    }

    // Only now that the new user options name the settings file may the old program's
    // own settings go.
    if (entry->before13) {
        tryDeleteFile(entry->directory + u"language.switch");
        tryDeleteFile(entry->directory + u"Vantrel.settings");
    }
}

} // namespace kvr::app::installer
