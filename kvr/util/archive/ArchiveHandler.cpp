/*
 * Reads and writes entries as stored value arrays and keeps the archive's manifest, on top of the
 * open, isFile and deleteFile operations of the concrete handler. A read passes from the entry
 * through an optional size bound and a buffer into the array reader. The manifest is loaded on
 * request, and manifestLoaded_ decides whether later calls update, write or drop it. Writing an
 * array raises the data version of a loaded manifest, which reaches the archive only with
 * writeManifest.
 */
#include "kvr/util/archive/ArchiveHandler.h"

#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/base/stream/BufferedStream.h"
#include "kvr/os/FileBase.h"
#include "kvr/util/ArchiveGlobals.h"
#include "kvr/util/Messages.h"
#include "kvr/util/archive/ArchiveManifest.h"
#include "kvr/util/archive/InflationBudget.h"
#include "kvr/xml/ArrayWriter.h"
#include "kvr/xml/qt/ArrayReader.h"

#include <algorithm>

namespace kvr::util {

using kvr::base::SmartPointer;
using kvr::os::WindowsPath;

namespace {

constexpr std::uint32_t readBufferSize = 4096;

// An entry as its reader takes it, refused once it yields more than the limit, or more
// than is left of a budget it shares with other entries: at most one byte beyond either
// is ever inflated, and the count is of the bytes delivered, so no size a header
// declares (a ZIP64 stand-in of 0xFFFFFFFF included) lets it grow.
class BoundedEntryStream : public kvr::base::StreamBase {
public:
    BoundedEntryStream(const kvr::base::StreamPointer& entry, std::uint32_t limit,
                       const std::shared_ptr<InflationBudget>& budget, const WindowsPath& archive,
                       const WindowsPath& path)
        : entry_(entry), limit_(limit), budget_(budget), archive_(archive), path_(path)
    {}

    std::uint32_t getSize() const override { return entry_->getSize(); }
    // Ignored, so the entry is read forwards only and delivered_ stays a true count.
    void setPosition(std::uint32_t) override {}
    std::uint32_t getPosition() const override { return entry_->getPosition(); }
    std::uint32_t read(void* buffer, std::uint32_t count) override
    {
        // The extra byte tells an entry that ends at the limit from one that goes on. With a limit
        // of 1000 and 990 delivered, 11 bytes are allowed: if 10 arrive the entry fits, if 11
        // arrive the total is 1001 and it is refused. The sum is made in 64 bits because a limit
        // of 0xFFFFFFFF plus 1 would wrap to 0 in 32.
        std::uint64_t allowed = std::uint64_t(limit_) - delivered_ + 1;
        if (budget_)
            allowed = std::min(allowed, budget_->getLeft() + 1);
        // The minimum never exceeds count, so the cast back to 32 bits loses nothing.
        const std::uint32_t got =
            entry_->read(buffer, static_cast<std::uint32_t>(std::min<std::uint64_t>(count, allowed)));
        delivered_ += got;
        // Checked before the budget is charged, so an entry that breaks both bounds is reported as
        // too large and takes nothing from the budget.
        if (delivered_ > limit_)
            throw Exception(LogText(&cat::MSG_SettingsEntryTooLarge, markDeveloperText(path_.getText()),
                                    markDeveloperText(archive_.getText()), limit_),
                            KVR_SITE(cat::FNC_readArray, cat::CLS_ArchiveHandler));
        if (budget_ && !budget_->take(got))
            budget_->refuse(
                Exception(LogText(&cat::MSG_InflationBudgetSpent, budget_->getBytes(),
                                  markDeveloperText(path_.getText()), markDeveloperText(archive_.getText())),
                          KVR_SITE(cat::FNC_readArray, cat::CLS_ArchiveHandler)));
        return got;
    }
    using StreamBase::write;
    void write(const void*, std::uint32_t) override
    {
        throw Exception(LogTextBase(&cat::MSG_NoWriteAccess), KVR_SITE(cat::FNC_readArray, cat::CLS_ArchiveHandler));
    }
    void close() override { entry_->close(); }
    void flush() override {}
    bool isOpen() const override { return entry_->isOpen(); }

private:
    kvr::base::StreamPointer entry_;
    std::uint32_t limit_;
    std::shared_ptr<InflationBudget> budget_;
    WindowsPath archive_;
    WindowsPath path_;
    // Has to hold limit_ + 1, which for the largest limit no longer fits in 32 bits.
    std::uint64_t delivered_ = 0;
};

} // namespace

ArchiveHandler::ArchiveHandler() = default;

ArchiveHandler::~ArchiveHandler() = default;

void ArchiveHandler::finish() {}

// Until this is called, array entries are read without a bound. A limit of 0 is a real limit and
// refuses an entry at its first byte. The budget may be null, and then only the limit of the
// single entry counts.
void ArchiveHandler::limitArrayEntries(std::uint32_t limit, const WindowsPath& archive,
                                       std::shared_ptr<InflationBudget> budget)
{
    arrayEntryLimit_ = limit;
    limitedArchive_ = archive;
    budget_ = std::move(budget);
}

SmartPointer<kvr::base::Array> ArchiveHandler::readArray(
    const WindowsPath& path, bool keepAsRead, const SmartPointer<kvr::base::ConversionHandler>& conversionHandler,
    const SmartPointer<kvr::base::LogSequence>& log, const SmartPointer<kvr::base::SmartBody>& passThrough)
{
    kvr::base::StreamPointer entry = openForReading(path);
    // The bound lies beneath the buffer, so bytes the buffer reads ahead are counted as well. The
    // wrapper holds its own pointer to the original entry, which keeps it alive when the variable
    // is reassigned.
    if (arrayEntryLimit_)
        entry =
            kvr::base::StreamPointer(new BoundedEntryStream(entry, *arrayEntryLimit_, budget_, limitedArchive_, path));
    // Declared after entry, and therefore destroyed before the stream it reads from.
    const kvr::base::StreamPointer buffered(new kvr::base::BufferedStream(entry.get(), readBufferSize, true));
    return kvr::xml::ArrayReader::readArray(buffered, keepAsRead, conversionHandler, log, passThrough);
}

// Shared by writeArray and writeManifest. It returns the version that the array writer reports and
// leaves the manifest alone, so that the manifest can be written through it too.
Vrm ArchiveHandler::writeArrayEntry(std::uint16_t moduleId, const WindowsPath& path,
                                    const SmartPointer<kvr::base::Array>& array)
{
    const kvr::base::StreamPointer entry = open(path, kvr::os::FileBase::ModeOverwrite);
    if (!entry)
        throw Exception(LogTextBase(&cat::MSG_NoWriteAccess), KVR_SITE(cat::FNC_writeArray, cat::CLS_ArchiveHandler));
    const Vrm written = kvr::xml::ArrayWriter::writeArray(entry, moduleId, array);
    // Finishing the entry is where a full disk or a failed rename shows: it must be
    // raised here, not dropped by a destructor.
    entry->close();
    return written;
}

void ArchiveHandler::writeArray(std::uint16_t moduleId, const WindowsPath& path,
                                const SmartPointer<kvr::base::Array>& array)
{
    // The entry is written and closed first; if that raises, the manifest's data version stays as
    // it was.
    const Vrm written = writeArrayEntry(moduleId, path, array);
    if (manifestLoaded_)
        manifest_->raiseDataVrm(written);
}

void ArchiveHandler::loadManifest()
{
    if (manifestLoaded_)
        return;
    // Filled as a local object and stored only when complete: a failed read leaves the handler
    // without a manifest, and the next call tries again. An archive without the entry gets a fresh
    // manifest, which counts as loaded from then on.
    auto manifest = std::make_unique<ArchiveManifest>();
    if (isFile(manifestEntryPath())) {
        const SmartPointer<kvr::base::ConversionHandler> conversion(new ArchiveManifestConversionHandler());
        const SmartPointer<kvr::base::Array> array =
            readArray(manifestEntryPath(), false, conversion, nullptr, nullptr);
        manifest->fromArray(*array, false);
    }
    manifest_ = std::move(manifest);
    manifestLoaded_ = true;
}

bool ArchiveHandler::ensureManifest()
{
    // Also true for a manifest that loadManifest made fresh and that has no entry in the archive
    // yet.
    if (manifestLoaded_)
        return true;
    if (isFile(manifestEntryPath())) {
        loadManifest();
        return true;
    }
    dropManifest();
    return false;
}

void ArchiveHandler::dropManifest()
{
    if (!manifestLoaded_)
        return;
    // The entry is deleted before the loaded manifest is forgotten, so a failed deletion leaves
    // the manifest loaded.
    if (isFile(manifestEntryPath()))
        deleteFile(manifestEntryPath());
    manifest_.reset();
    manifestLoaded_ = false;
}

void ArchiveHandler::writeManifest(std::uint16_t moduleId, const Vrm& dataVersion, const WindowsPath& savePath,
                                   const std::u16string& lastUpdate)
{
    // An archive whose manifest was never loaded keeps its stored entry unchanged.
    if (!manifestLoaded_)
        return;
    manifest_->raiseDataVrm(dataVersion);
    manifest_->setSavePath(savePath);
    manifest_->setLastUpdate(lastUpdate);
    manifest_->prepareForWrite();
    // All values must be set before toArray builds what is stored. Going through writeArray
    // instead would raise the data version only after the entry had been written, too late to be
    // part of it.
    writeArrayEntry(moduleId, manifestEntryPath(), manifest_->toArray());
}

} // namespace kvr::util
