#pragma once
// The one front end through which the framework uses every kind of archive: a ZIP
// file, a plain directory or a table of files compiled into the program. The kind's
// handler does the entry operations; the front end adds stored value arrays, the
// manifest and the rules of closing and committing that follow from the open mode.

#include "kvr/NonCopyable.h"
#include "kvr/Vrm.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/util/archive/ArchiveHandler.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kvr::util {

// A counted body held through kvr::base::SmartPointer; one thread uses an archive at a
// time. An archive is open while it has a handler. Every entry operation of a closed
// archive raises "Archive is closed.".
//
// Closing finishes a writable archive (the manifest written, a shadow copy committed
// with ModeCommitOnClose). Destruction closes too, but cannot report a failure: it is
// logged and dropped. A caller whose data must be saved calls close() (or commit())
// itself and sees the failure.
class Archive : public kvr::base::SmartBody, public kvr::NonCopyable {
public:
    // Open-mode bits.
    enum Mode : int {
        ModeReadOnly = 0x1,      // writing operations refused; closing writes nothing
        ModeShadow = 0x2,        // changes go to a temporary copy and reach the archive at commit
        ModeCommitOnClose = 0x4, // closing a writable archive commits
        ModeCreate = 0x8,        // a new, empty archive (an existing ZIP file is emptied)
        ModeNoHandler = 0x10,    // made closed; every entry operation fails until reopen
    };
    // The lower bound of the manifest's data version of a new archive.
    static constexpr Vrm firstDataVersion{0, 81, 0, 0};

    // Closes the archive when the concrete archive's destructor has not; a failure is
    // logged, not raised.
    ~Archive() override;

    // The archive's location.
    virtual kvr::os::WindowsPath getPath() const = 0;
    // A new handler for the mode, or null when the kind gives none for it.
    virtual std::unique_ptr<ArchiveHandler> createHandler(int mode) = 0;

    // Raises "Archive is closed." without a handler.
    void checkHandler() const;
    bool isOpen() const { return handler_ != nullptr; }
    int getMode() const { return mode_; }

    // The entry opened with ModeRead.
    kvr::base::StreamPointer open(const kvr::os::WindowsPath& path);
    kvr::base::StreamPointer open(const kvr::os::WindowsPath& path, std::int32_t mode);
    void extract(const kvr::os::WindowsPath& path, kvr::base::StreamBase& target);
    bool isFile(const kvr::os::WindowsPath& path);
    kvr::os::DirectoryIterator createParser(const kvr::os::WindowsPath& path, const std::u16string& pattern,
                                            bool recursive);
    kvr::os::DirectoryIterator createParser(const kvr::os::WindowsPath& path, bool recursive);

    // Reads the entry as a stored value array. Without a conversion handler, one is made
    // that names the archive and the entry in the notice of a conversion. When the read
    // fails and a log sequence is given, an "Unable to open file" item naming the entry
    // is added to it; the failure is raised unchanged.
    kvr::base::SmartPointer<kvr::base::Array>
    readArray(const kvr::os::WindowsPath& path, bool keepAsRead = false,
              const kvr::base::SmartPointer<kvr::base::ConversionHandler>& conversionHandler = nullptr,
              const kvr::base::SmartPointer<kvr::base::LogSequence>& log = nullptr,
              const kvr::base::SmartPointer<kvr::base::SmartBody>& passThrough = nullptr);
    void writeArray(const kvr::os::WindowsPath& path, const kvr::base::SmartPointer<kvr::base::Array>& array);

    void loadManifest();
    // Whether the archive has a manifest entry; loads it when it has.
    bool hasManifest();
    // Null unless a manifest is loaded (or while the archive is closed).
    ArchiveManifest* getManifest() const;
    void writeManifest();

    // Nothing without ModeShadow; otherwise writes the manifest (when loaded) and
    // commits the handler.
    void commit();
    // Without ModeReadOnly: commits with ModeCommitOnClose, else writes the manifest;
    // then releases the handler. The handler is released also when this fails.
    void close();
    // close(), then a handler for the new mode (none when the kind gives none).
    void reopen(int mode);

    void setModuleId(std::uint16_t moduleId) { moduleId_ = moduleId; }
    std::uint16_t getModuleId() const { return moduleId_; }
    void setSavePath(const kvr::os::WindowsPath& savePath) { savePath_ = savePath; }
    const kvr::os::WindowsPath& getSavePath() const { return savePath_; }
    void setDataVersion(const Vrm& dataVersion) { dataVersion_ = dataVersion; }
    const Vrm& getDataVersion() const { return dataVersion_; }

protected:
    // Made closed: a derived constructor makes the handler (openHandler, or setHandler
    // with a handler of its own making) once its fields are set.
    explicit Archive(int mode);
    // The handler of createHandler for the present mode.
    void openHandler();
    void setHandler(std::unique_ptr<ArchiveHandler> handler);
    void setMode(int mode) { mode_ = mode; }
    ArchiveHandler* getHandler() const { return handler_.get(); }
    // The handler; raises "Archive is closed." without one.
    ArchiveHandler& handler() const;
    // For the destructor of every concrete archive, first thing: closes while getPath
    // still answers, and logs a failure naming the archive.
    void closeOnDestruction() noexcept;

private:
    void closeLogging(const kvr::os::WindowsPath& path) noexcept;

    std::unique_ptr<ArchiveHandler> handler_;
    int mode_;
    std::uint16_t moduleId_ = 0;
    kvr::os::WindowsPath savePath_;
    std::u16string lastUpdate_;
    Vrm dataVersion_ = firstDataVersion;
};

using ArchivePointer = kvr::base::SmartPointer<Archive>;

} // namespace kvr::util
