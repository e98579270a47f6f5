#include "kvr/app/installer/SettingsUpgrade.h"

#include "kvr/Exception.h"
#include "kvr/Iid.h"
#include "kvr/Translation.h"
#include "kvr/app/installer/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/os/FileStream.h"
#include "kvr/os/FileSystem.h"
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

bool haveSameBytes(const WindowsPath& a, const WindowsPath& b)
{
    OsFile first;
    OsFile second;
    first.open(a, OsFile::ModeRead);
    second.open(b, OsFile::ModeRead);
    if (first.getSize() != second.getSize())
        return false;
    std::vector<char> one(64 * 1024);
    std::vector<char> two(one.size());
    for (;;) {
        const std::uint32_t read = first.read(one.data(), static_cast<std::uint32_t>(one.size()));
        if (read == 0)
            return true;
        std::uint32_t got = 0;
        while (got < read) {
            const std::uint32_t more = second.read(two.data() + got, read - got);
            if (more == 0)
                return false;
            got += more;
        }
        if (!std::equal(one.begin(), one.begin() + read, two.begin()))
            return false;
    }
}

SmartPointer<Array> readUserSettings(const WindowsPath& archivePath)
{
    const auto archive =
        makeSmartPointer<kvr::util::EncryptedZipArchive>(archivePath, kvr::util::Archive::ModeReadOnly, false);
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

// A copy of a plain file (never a link or a directory), complete beside the target;
// none when the target may not be overwritten but already has the source's bytes,
// which counts as copied (the result is empty then). Without `overwrite`, an existing
// target fails the copy.
StagedFile stageCopy(const WindowsPath& source, const WindowsPath& target, bool overwrite)
{
    // The source may be named by a file that users can write: following a link would
    // hand the installer's rights to them.
    if (!FileSystem::isPlainFile(source))
        throw Exception(LogText(&cat::MSG_NotAPlainFile, markDeveloperText(source.getText())),
                        KVR_SITE(cat::FNC_upgradeSettings, cat::CLS_UpgradeVornPage));
    if (!overwrite && FileSystem::exists(target)) {
        // A run that failed after this copy left the same file: that is no conflict.
        if (FileSystem::isPlainFile(target) && haveSameBytes(source, target))
            return {};
        FileSystem::copyFile(source, target, kvr::os::MayNotOverwrite); // raises the copy's error
    }
    kvr::base::FileStream from;
    from.open(source, OsFile::ModeRead);
    // The copy keeps the source's times, as a copy of the system does; never its
    // read-only state, which would keep a later upgrade from replacing it.
    kvr::os::WindowsFileProperties properties(source);
    properties.setReadOnly(false);
    const auto to = makeSmartPointer<kvr::os::ReplacementFile>(target);
    to->setProperties(properties);
    to->copyFrom(from, 64 * 1024);
    to->complete();
    return to;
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
    WindowsPath oldInterfaceSettings;
    if (entry->before13) {
        settings = makeSmartPointer<Array>();
        settings->addStorable(settingsFileSettingId,
                              makeSmartPointer<kvr::base::StorableWindowsPath>(entry->settingsFile), Iid::silent());
    } else {
        if (entry->state != Usable)
            return;
        settings = readUserSettings(entry->directory + u"Vorn.uopt");
        oldInterfaceSettings = entry->directory + u"Vorn.uiset";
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

    // Every new file is written complete beside its target before any replaces an old
    // one, and the user options, which name the others, go last: a failure before that
    // leaves every earlier file as it was, so the earlier settings stay usable.
    std::vector<StagedFile> staged;
    if (target != source) {
        WindowsPath targetFolder;
        targetFolder.setToDirectoryOf(target);
        if (targetFolder != normalized(D))
            kvr::os::ReplacementFile::removeLeftovers(targetFolder);
        if (StagedFile copy = stageCopy(source, target, false))
            staged.push_back(copy);
        const WindowsPath sourceCalib = normalized(siblingOf(source, u"Tools.calib"));
        const WindowsPath targetCalib = normalized(siblingOf(target, u"Tools.calib"));
        if (sourceCalib != targetCalib && FileSystem::isFile(sourceCalib))
            staged.push_back(stageCopy(sourceCalib, targetCalib, true));
    }
    if (!oldInterfaceSettings.isEmpty()) {
        const WindowsPath from = normalized(oldInterfaceSettings);
        const WindowsPath to = normalized(interfaceSettings);
        if (from != to && FileSystem::isFile(from))
            staged.push_back(stageCopy(from, to, true));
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
