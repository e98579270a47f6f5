#pragma once
// The interface of one kind of archive (a ZIP file, a directory, a table compiled into
// the program), and the stored value arrays and the manifest that every kind offers on
// top of its entry operations.

#include "kvr/NonCopyable.h"
#include "kvr/Vrm.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/stream/StreamBase.h"
#include "kvr/base/version/ConversionHandler.h"
#include "kvr/os/walk/DirectoryParser.h"
#include "kvr/os/FileBase.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/WindowsFileProperties.h"
#include "kvr/os/WindowsPath.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kvr::util {

class ArchiveManifest;
class InflationBudget;

// Paths given to a handler are relative to the archive's root; the manifest is the entry
// "__manifest__.xml" at the root. Open modes of streams are kvr::os::FileBase::OpenMode
// values, overwrite modes kvr::os::OverwriteMode values. A kind may do nothing for an
// operation that makes no sense for it; failures are the kind's own errors.
class ArchiveHandler : public kvr::NonCopyable {
public:
    ArchiveHandler();
    // Releases the manifest and whatever the kind holds.
    virtual ~ArchiveHandler();

    virtual kvr::base::StreamPointer openForReading(const kvr::os::WindowsPath& path) = 0;
    // A kind may accept only some modes.
    virtual kvr::base::StreamPointer open(const kvr::os::WindowsPath& path, std::int32_t mode) = 0;
    // Creates the entry (and the directories above it) and opens it for writing.
    virtual kvr::base::StreamPointer create(const kvr::os::WindowsPath& path) = 0;
    // The entry's location outside the archive; empty where entries have none.
    virtual kvr::os::WindowsPath getFullPath(const kvr::os::WindowsPath& path) = 0;
    // Copies an entry of another archive into this one, through the source's
    // extractToFile or exportTo.
    virtual void importEntry(ArchiveHandler& source, const kvr::os::WindowsPath& sourcePath,
                             const kvr::os::WindowsPath& path, std::int32_t overwriteMode) = 0;
    // Writes everything the source still yields as the entry, with the properties.
    virtual void writeStream(kvr::base::StreamBase& source, const kvr::os::WindowsFileProperties& properties,
                             const kvr::os::WindowsPath& path, std::int32_t overwriteMode) = 0;
    // Copies a file from outside; an empty path puts it at the root under its own name.
    virtual void addFile(const kvr::os::WindowsPath& sourceFile, const kvr::os::WindowsPath& path,
                         std::int32_t overwriteMode) = 0;
    // Copies an entry into another archive through the target's addFile or writeStream.
    virtual void exportTo(const kvr::os::WindowsPath& path, ArchiveHandler& target,
                          const kvr::os::WindowsPath& targetPath, std::int32_t overwriteMode) = 0;
    // Copies the entry's content into the stream.
    virtual void extract(const kvr::os::WindowsPath& path, kvr::base::StreamBase& target) = 0;
    // Copies the entry out to a file (a directory entry becomes a directory).
    virtual void extractToFile(const kvr::os::WindowsPath& path, const kvr::os::WindowsPath& targetFile,
                               std::int32_t overwriteMode) = 0;
    virtual bool isFile(const kvr::os::WindowsPath& path) = 0;
    virtual bool isDirectory(const kvr::os::WindowsPath& path) = 0;
    virtual void copy(const kvr::os::WindowsPath& path, const kvr::os::WindowsPath& newPath,
                      std::int32_t overwriteMode) = 0;
    virtual void rename(const kvr::os::WindowsPath& path, const kvr::os::WindowsPath& newPath) = 0;
    virtual void deleteFile(const kvr::os::WindowsPath& path) = 0;
    virtual void createDirectory(const kvr::os::WindowsPath& path) = 0;
    // Makes pending changes permanent.
    virtual void commit() = 0;
    // The entries under path whose names match the pattern (empty: all), descending into
    // subdirectories when asked.
    virtual kvr::os::DirectoryIterator createParser(const kvr::os::WindowsPath& path, const std::u16string& pattern,
                                                    bool recursive) = 0;
    // The root that getFullPath joins with.
    virtual kvr::os::WindowsPath getRootPath() = 0;
    // Called by the archive's close before it releases the handler: finishes what the
    // destructor would otherwise finish silently (a ZIP file's directory), raising its
    // failures, so that a lost save is reported. Nothing by default.
    virtual void finish();

    // --- stored value arrays --------------------------------------------------------

    // From now on an entry read as an array, the manifest included, is refused with
    // "The entry ... holds more than ... bytes" as soon as it yields more than `limit`
    // bytes: the bytes it inflates are counted as the reader takes them, whatever its
    // headers declare. With a `budget`, they are taken from it too, and an entry that
    // asks for more than is left is refused with "The settings archives read together
    // have given ... bytes". `archive` names the archive in those messages. Unbounded
    // until this is called.
    void limitArrayEntries(std::uint32_t limit, const kvr::os::WindowsPath& archive,
                           std::shared_ptr<InflationBudget> budget = nullptr);

    // Reads the entry as an XML value-array document (converting older data as the
    // conversion handler decides) and returns its root.
    kvr::base::SmartPointer<kvr::base::Array>
    readArray(const kvr::os::WindowsPath& path, bool keepAsRead,
              const kvr::base::SmartPointer<kvr::base::ConversionHandler>& conversionHandler,
              const kvr::base::SmartPointer<kvr::base::LogSequence>& log,
              const kvr::base::SmartPointer<kvr::base::SmartBody>& passThrough);
    // Writes the array as the entry (opened with ModeOverwrite) and closes it, so that a
    // failure to finish the entry is raised here. A loaded manifest's data version is
    // raised to the version written.
    void writeArray(std::uint16_t moduleId, const kvr::os::WindowsPath& path,
                    const kvr::base::SmartPointer<kvr::base::Array>& array);

    // --- the manifest ---------------------------------------------------------------

    // Nothing when loaded; otherwise a fresh manifest, filled from the manifest entry
    // when there is one.
    void loadManifest();
    // Afterwards a manifest is held exactly when the entry exists; returns whether it does.
    bool ensureManifest();
    // When loaded: deletes the entry (when it exists) and releases the manifest.
    void dropManifest();
    // When loaded: raises the manifest's data version, sets its save path and last-update
    // text, prepares it for writing and writes it as the manifest entry.
    void writeManifest(std::uint16_t moduleId, const Vrm& dataVersion, const kvr::os::WindowsPath& savePath,
                       const std::u16string& lastUpdate);
    // Null unless loaded.
    ArchiveManifest* getManifest() const { return manifest_.get(); }
    bool isManifestLoaded() const { return manifestLoaded_; }

private:
    // Opens the entry with ModeOverwrite, writes the array and closes the stream; returns
    // the data version written.
    Vrm writeArrayEntry(std::uint16_t moduleId, const kvr::os::WindowsPath& path,
                        const kvr::base::SmartPointer<kvr::base::Array>& array);

    std::unique_ptr<ArchiveManifest> manifest_;
    bool manifestLoaded_ = false;
    std::optional<std::uint32_t> arrayEntryLimit_;
    kvr::os::WindowsPath limitedArchive_;
    std::shared_ptr<InflationBudget> budget_;
};

} // namespace kvr::util
