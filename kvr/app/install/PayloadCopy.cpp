#include "kvr/app/install/PayloadCopy.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/app/install/InstallLibrary.h"
#include "kvr/app/install/Messages.h"
#include "kvr/app/install/WindowsDirectoriesTemplate.h"
#include "kvr/os/walk/DirectoryParser.h"
#include "kvr/os/FileBase.h"
#include "kvr/os/FileStream.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/ReplacementFile.h"
#include "kvr/os/WindowsFileProperties.h"
#include "kvr/util/Zipfile.h"
#include "kvr/util/archive/EntryParsers.h"
#include "kvr/util/archive/ParallelZipExtraction.h"
#include "kvr/util/archive/ZipfileHandler.h"

#include <exception>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace kvr::app::install {

using kvr::base::makeSmartPointer;
using kvr::base::SmartPointer;
using kvr::os::FileSystem;
using kvr::os::WindowsFileProperties;
using kvr::os::WindowsPath;
using kvr::util::ParallelZipExtraction;

namespace {

void applyProperties(const WindowsFileProperties& properties, const WindowsPath& path)
{
    if (!properties.applyTo(path))
        throw Exception(LogText(&cat::MSG_SetAttributesFailed, markDeveloperText(path.getText())),
                        KVR_SITE(cat::FNC_copyFiles, cat::CLS_InstallationPage),
                        std::make_unique<LogDataWString>(markDeveloperText(kvr::os::getLastErrorText())));
}

// What making ready for an entry changed at its destination, undone when an entry
// before it fails.
struct PreparedTarget {
    // The older file's properties when its read-only flag was cleared.
    std::optional<WindowsFileProperties> older;
    // The folders made for the entry, outermost first.
    std::vector<WindowsPath> madeFolders;
    std::exception_ptr failure;
    // The folder could not be made: an installation one by one would fail before
    // showing the entry, not after.
    bool folderFailed = false;
};

// The destination's folder, with its missing parents, and an older read-only file made
// writable so that the new file can be renamed over it.
void prepareTarget(const WindowsPath& destination, PreparedTarget& prepared)
{
    WindowsPath folder;
    folder.setToDirectoryOf(destination);
    if (!folder.isEmpty() && !FileSystem::isDirectory(folder)) {
        std::vector<WindowsPath> missing;
        for (WindowsPath level = folder; !level.isEmpty() && !FileSystem::exists(level);) {
            missing.push_back(level);
            WindowsPath parent;
            parent.setToDirectoryOf(level);
            if (parent == level)
                break;
            level = parent;
        }
        prepared.madeFolders.assign(missing.rbegin(), missing.rend());
        prepared.folderFailed = true;
        FileSystem::createPath(folder);
        prepared.folderFailed = false;
    }
    // A link at the destination is replaced, and what it points to is left alone.
    if (FileSystem::isPlainFile(destination)) {
        WindowsFileProperties older(destination);
        if (older.isReadOnly()) {
            WindowsFileProperties writable = older;
            writable.setReadOnly(false);
            applyProperties(writable, destination);
            prepared.older = older;
        }
    }
}

// The first file record of each source, by the source's path kind and its case-folded
// text: what findInstallFile finds, without a walk over every record per entry.
class RecordIndex {
public:
    explicit RecordIndex(const InstallScript& script)
    {
        const std::uint32_t count = script.getFileCount();
        for (std::uint32_t index = 0; index < count; ++index) {
            SmartPointer<InstallFile> file = script.getFile(index);
            records_.try_emplace(key(file->getSource()), file);
        }
    }

    SmartPointer<InstallFile> find(const WindowsPath& entryPath) const
    {
        const auto found = records_.find(key(entryPath));
        return found == records_.end() ? SmartPointer<InstallFile>() : found->second;
    }

private:
    static std::u16string key(const WindowsPath& path)
    {
        std::u16string text(1, static_cast<char16_t>(path.getKind()));
        for (char16_t c : path.getText())
            text.push_back(StringConverter::foldCase(c));
        return text;
    }

    std::unordered_map<std::u16string, SmartPointer<InstallFile>> records_;
};

} // namespace

PayloadCopy::PayloadCopy(const WindowsPath& payload, const SmartPointer<InstallScript>& script)
    : payload_(payload), script_(script)
{}

SmartPointer<InstallFile> PayloadCopy::findInstallFile(const InstallScript& script, const WindowsPath& entryPath)
{
    const std::uint32_t count = script.getFileCount();
    for (std::uint32_t index = 0; index < count; ++index) {
        SmartPointer<InstallFile> file = script.getFile(index);
        if (file->getSource().getKind() == entryPath.getKind() && file->getSource() == entryPath)
            return file;
    }
    return {};
}

void PayloadCopy::run(const WindowsDirectoriesTemplate* directories, const FileStarting& fileStarting) const
{
    const kvr::util::ZipPassword password = getArchivePassword();
    // The one reader of the payload's directory; the workers read entries on their own.
    auto stream = makeSmartPointer<kvr::base::FileStream>();
    stream->open(payload_, kvr::os::FileBase::ModeRead);
    auto zip = makeSmartPointer<kvr::util::Zipfile>(stream.get(), false);

    std::vector<ParallelZipExtraction::Entry> entries;
    // A failure met while the entries are listed is raised in its turn, after the
    // entries before it have been installed.
    std::exception_ptr listingFailure;
    try {
        const RecordIndex records(*script_);
        for (kvr::os::DirectoryIterator entry(
                 std::make_unique<kvr::util::RecursiveZipfileParser>(zip, WindowsPath(), WindowsPath()));
             !entry.isEnd(); ++entry) {
            if (entry.isDirectory())
                continue;
            const WindowsPath entryPath = *entry;
            const SmartPointer<InstallFile> record = records.find(entryPath);
            if (!record)
                continue;
            if (!directories)
                throwFatalExceptionForInvalidAutoPointer();
            entries.push_back({entryPath,
                               directories->expand(WindowsPath(record->getDestination()), false,
                                                   u"the file '" + record->getSource().getText() + u"'"),
                               record->isReadOnly()});
        }
    } catch (...) {
        listingFailure = std::current_exception();
    }

    std::vector<PreparedTarget> prepared(entries.size());
    // The folders cleared of what killed installations left, each once.
    std::set<WindowsPath, kvr::util::EntryPathLess> cleared;
    std::size_t current = 0;
    bool committed = false;
    try {
        ParallelZipExtraction extraction(*zip, payload_, password, entries, threads_, [&](std::size_t index) {
            try {
                prepareTarget(entries[index].target, prepared[index]);
                WindowsPath folder;
                folder.setToDirectoryOf(entries[index].target);
                if (cleared.insert(folder).second)
                    kvr::os::ReplacementFile::removeLeftovers(folder);
                return true;
            } catch (...) {
                prepared[index].failure = std::current_exception();
                return false;
            }
        });
        for (; current < entries.size(); ++current) {
            committed = false;
            const WindowsPath& destination = entries[current].target;
            if (prepared[current].failure && prepared[current].folderFailed)
                std::rethrow_exception(prepared[current].failure);
            fileStarting(destination);
            if (prepared[current].failure)
                std::rethrow_exception(prepared[current].failure);
            // A read-only file is read-only already: nothing is set through its name
            // once it is in place.
            extraction.take()->commit();
            committed = true;
        }
    } catch (...) {
        // The extraction is gone with its workers and every file it had not handed
        // over; what the entries from the failing one on changed goes back too.
        for (std::size_t index = prepared.size(); index-- > current;) {
            PreparedTarget& target = prepared[index];
            if (target.older && !(index == current && committed)) {
                [[maybe_unused]] const bool restored = target.older->applyTo(entries[index].target);
            }
            if (index == current)
                continue;
            for (auto folder = target.madeFolders.rbegin(); folder != target.madeFolders.rend(); ++folder) {
                try {
                    FileSystem::deleteEmptyDirectory(*folder);
                } catch (const Exception&) {
                    // Not empty: an entry before the failing one installed a file there.
                }
            }
        }
        throw;
    }
    if (listingFailure)
        std::rethrow_exception(listingFailure);
}

} // namespace kvr::app::install
