/*
 * Forwards each entry operation to the handler that createHandler made for the open mode, and
 * derives from the mode bits what closing has to do. Calls that need an open archive go through
 * handler(), so a closed one fails at a single place. The module id, data version, save path and
 * last update live here and are handed down only when an array or the manifest is written. Closing
 * writes the manifest or commits, then finishes the handler and drops it, in that order.
 */
#include "kvr/util/archive/Archive.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/Translation.h"
#include "kvr/os/FileBase.h"
#include "kvr/util/Messages.h"

#include <exception>

namespace kvr::util {

using kvr::base::SmartPointer;
using kvr::os::WindowsPath;

// No handler is made here: createHandler is pure virtual, and a call from this constructor could
// not reach the derived class.
Archive::Archive(int mode) : mode_(mode) {}

// The derived part is already destroyed here, so getPath can no longer be called and the save path
// names the archive in the log. After closeOnDestruction the handler is gone and close() returns
// at once.
Archive::~Archive() { closeLogging(savePath_); }

void Archive::closeOnDestruction() noexcept
{
    if (!handler_)
        return;
    WindowsPath path;
    try {
        // getPath is the derived class's code and may raise; the save path then stands in, so that
        // closing still takes place.
        path = getPath();
    } catch (const Exception&) {
        path = savePath_;
    }
    closeLogging(path);
}

void Archive::closeLogging(const WindowsPath& path) noexcept
{
    try {
        close();
    } catch (const Exception& failure) {
        // Nothing can be raised from here: the loss is made known in the log.
        Log::write(LogItem(failure, LogText(&cat::MSG_ArchiveNotClosed, markDeveloperText(path.getText())),
                           KVR_SITE(cat::FNC_close, cat::CLS_Archive), LogTypeError));
    } catch (const std::exception&) {
        // Out of memory while closing: nothing more can be done here.
    }
}

void Archive::openHandler() { handler_ = createHandler(mode_); }

void Archive::setHandler(std::unique_ptr<ArchiveHandler> handler) { handler_ = std::move(handler); }

void Archive::checkHandler() const
{
    if (!handler_)
        throw Exception(LogTextBase(&cat::MSG_ArchiveIsClosed), KVR_SITE(cat::FNC_checkHandler, cat::CLS_Archive));
}

ArchiveHandler& Archive::handler() const
{
    checkHandler();
    return *handler_;
}

kvr::base::StreamPointer Archive::open(const WindowsPath& path) { return handler().open(path, os::FileBase::ModeRead); }

kvr::base::StreamPointer Archive::open(const WindowsPath& path, std::int32_t mode)
{
    return handler().open(path, mode);
}

void Archive::extract(const WindowsPath& path, kvr::base::StreamBase& target) { handler().extract(path, target); }

bool Archive::isFile(const WindowsPath& path) { return handler().isFile(path); }

kvr::os::DirectoryIterator Archive::createParser(const WindowsPath& path, const std::u16string& pattern, bool recursive)
{
    return handler().createParser(path, pattern, recursive);
}

kvr::os::DirectoryIterator Archive::createParser(const WindowsPath& path, bool recursive)
{
    return createParser(path, std::u16string(), recursive);
}

SmartPointer<kvr::base::Array> Archive::readArray(const WindowsPath& path, bool keepAsRead,
                                                  const SmartPointer<kvr::base::ConversionHandler>& conversionHandler,
                                                  const SmartPointer<kvr::base::LogSequence>& log,
                                                  const SmartPointer<kvr::base::SmartBody>& passThrough)
{
    try {
        // Fetched inside the try, so that a closed archive also leaves its item in the caller's
        // log sequence.
        ArchiveHandler& entries = handler();
        SmartPointer<kvr::base::ConversionHandler> conversion = conversionHandler;
        if (!conversion) {
            conversion = SmartPointer<kvr::base::ConversionHandler>(new kvr::base::ConversionHandler());
            conversion->setFilePath(getPath().getText());
            conversion->setEntryPath(path.getText());
            conversion->setNoticeSeverity(LogTypeDevelopment);
        }
        return entries.readArray(path, keepAsRead, conversion, log, passThrough);
    } catch (const Exception&) {
        if (log)
            log->add(LogItem(LogText(&cat::MSG_UnableToOpenFile, markDeveloperText(path.getText())),
                             KVR_SITE(cat::FNC_readArray, cat::CLS_Archive), LogTypeInfo),
                     Iid::null());
        throw;
    }
}

void Archive::writeArray(const WindowsPath& path, const SmartPointer<kvr::base::Array>& array)
{
    handler().writeArray(moduleId_, path, array);
}

void Archive::loadManifest() { handler().loadManifest(); }

bool Archive::hasManifest() { return handler().ensureManifest(); }

ArchiveManifest* Archive::getManifest() const { return handler_ ? handler_->getManifest() : nullptr; }

void Archive::writeManifest() { handler().writeManifest(moduleId_, dataVersion_, savePath_, lastUpdate_); }

void Archive::commit()
{
    // Mode 0x6 (shadow and commit on close) passes this test.
    if (!(mode_ & ModeShadow))
        return;
    ArchiveHandler& entries = handler();
    // The manifest is itself an entry, so it must be in the shadow copy before the handler commits
    // that copy.
    entries.writeManifest(moduleId_, dataVersion_, savePath_, lastUpdate_);
    entries.commit();
}

void Archive::close()
{
    if (!handler_)
        return;
    try {
        if (!(mode_ & ModeReadOnly)) {
            if (mode_ & ModeCommitOnClose)
                commit();
            else
                writeManifest();
        }
        // Runs for read-only archives too, and after the manifest, because writing that still
        // needs a working handler.
        handler_->finish();
    } catch (...) {
        // A failed archive is not used again: the handler goes either way.
        handler_.reset();
        throw;
    }
    handler_.reset();
}

void Archive::reopen(int mode)
{
    // Closing comes before the new mode is stored, because the old mode decides whether the
    // manifest is written or committed. If it raises, the archive stays closed with its old mode.
    close();
    mode_ = mode;
    handler_ = createHandler(mode);
}

} // namespace kvr::util
