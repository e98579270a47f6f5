/*
 * Copies, replaces and deletes files for the archive handlers. New content is written to a
 * ReplacementFile and takes the target's place only at commit, so the old file survives a failure
 * on the way. ReplacingStream offers this as an ordinary stream, where done_ marks that the
 * outcome is settled and the destructor has nothing left to do. Deleting a temporary tree works
 * from the leaves upwards and turns failures into a false result.
 */
#include "kvr/util/archive/ArchiveFiles.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/Translation.h"
#include "kvr/os/walk/DirectoryParser.h"
#include "kvr/os/FileStream.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/ReplacementFile.h"
#include "kvr/util/Messages.h"

#include <exception>
#include <new>

namespace kvr::util {

using kvr::base::StreamBase;
using kvr::base::StreamPointer;
using kvr::os::WindowsPath;

namespace {

// A replacement of a file that is committed when the writer is done with it.
class ReplacingStream : public StreamBase {
public:
    // The count of passing exceptions is kept for comparison in the destructor. A stream made
    // while one exception is already passing starts with 1: destroyed normally it sees 1 again and
    // commits, while a further exception makes it 2 and the content is discarded.
    explicit ReplacingStream(const WindowsPath& target)
        : file_(new kvr::os::ReplacementFile(target)), uncaughtExceptions_(std::uncaught_exceptions())
    {}

    ~ReplacingStream() override
    {
        if (done_)
            return;
        if (std::uncaught_exceptions() > uncaughtExceptions_) {
            file_->discard();
            return;
        }
        // An exception leaving a destructor would end the program, so a failed commit is logged
        // here; only close() lets the caller see it.
        try {
            file_->commit();
        } catch (const Exception& failure) {
            Log::write(failure);
        }
    }

    std::uint32_t getSize() const override { return file_->getSize(); }
    void setPosition(std::uint32_t position) override { file_->setPosition(position); }
    std::uint32_t getPosition() const override { return file_->getPosition(); }
    std::uint32_t read(void* buffer, std::uint32_t count) override { return file_->read(buffer, count); }
    using StreamBase::write;
    void write(const void* data, std::uint32_t size) override
    {
        givingUpOnFailure([&] { file_->write(data, size); });
    }
    void truncate() override
    {
        givingUpOnFailure([&] { file_->truncate(); });
    }
    void close() override
    {
        if (done_)
            return;
        // Set before the commit, so that the destructor does not try a failed commit a second
        // time.
        done_ = true;
        file_->commit();
    }
    void flush() override {}
    bool isOpen() const override { return !done_; }

private:
    // A failed write or truncation has discarded the new content: nothing is committed.
    template <class Action>
    void givingUpOnFailure(Action action)
    {
        try {
            action();
        } catch (...) {
            // With this set, neither close() nor the destructor commits, even if the caller
            // catches the exception and carries on.
            done_ = true;
            throw;
        }
    }

    kvr::base::SmartPointer<kvr::os::ReplacementFile> file_;
    int uncaughtExceptions_;
    bool done_ = false;
};

} // namespace

void createParentDirectory(const WindowsPath& file)
{
    WindowsPath parent;
    parent.setToDirectoryOf(file);
    // An empty parent means that there is no folder to create.
    if (!parent.isEmpty())
        kvr::os::FileSystem::createPath(parent);
}

void copyFileToStream(const WindowsPath& file, StreamBase& target)
{
    kvr::base::FileStream source;
    source.open(file, kvr::os::FileBase::ModeRead);
    target.copyFrom(source, StreamBase::defaultChunkSize);
    source.close();
}

void copyFileCreatingPath(const WindowsPath& source, const WindowsPath& target, std::int32_t overwriteMode)
{
    createParentDirectory(target);
    kvr::os::FileSystem::copyFile(source, target, overwriteMode);
}

void writeStreamToFile(StreamBase& source, const kvr::os::WindowsFileProperties& properties, const WindowsPath& target)
{
    createParentDirectory(target);
    // A user's file stays as it was until the new content is complete; a new one
    // appears only complete. The attributes and times go onto the new file itself
    // before it takes the target's place.
    kvr::os::ReplacementFile replacement(target);
    replacement.copyFrom(source, StreamBase::defaultChunkSize);
    replacement.setProperties(properties);
    replacement.commit();
}

namespace {

// Tries a plain deletion first and touches the attributes only when that fails, since Windows
// refuses to delete a read-only file.
bool deleteTemporaryFile(const WindowsPath& file)
{
    try {
        kvr::os::FileSystem::deleteFile(file);
        return true;
    } catch (const Exception&) {
        // Perhaps only read-only: a copy's attributes do not protect anything.
    }
    try {
        kvr::os::WindowsFileProperties properties(file);
        properties.setReadOnly(false);
        if (!properties.applyTo(file))
            return false;
        kvr::os::FileSystem::deleteFile(file);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

bool deleteTemporaryTree(const WindowsPath& directory) noexcept
{
    bool complete = true;
    try {
        for (kvr::os::DirectoryIterator it(directory, true); !it.isEnd(); ++it) {
            const WindowsPath entry = directory + (*it).getText();
            // The deletion stands to the left of the && so that it runs even after an earlier
            // failure. With three entries of which the second fails, complete goes true, false,
            // false, yet the third is still deleted; with the operands swapped it would be
            // skipped.
            complete = (it.isDirectory() ? deleteTemporaryTree(entry) : deleteTemporaryFile(entry)) && complete;
        }
        // Comes after the loop, as the directory must be empty by now. If an entry stayed behind,
        // the failure ends in the handler below.
        kvr::os::FileSystem::deleteEmptyDirectory(directory);
    } catch (const Exception&) {
        // Returning false instead of raising lets the loop of the directory above go on with its
        // next entry.
        return false;
    } catch (const std::bad_alloc&) {
        // Building the paths allocates memory, and an exception leaving this noexcept function
        // would end the program.
        return false;
    }
    return complete;
}

// The caller gets the stream already wrapped in its pointer; releasing the last one without
// close() commits from the destructor.
StreamPointer openReplacingStream(const WindowsPath& target) { return StreamPointer(new ReplacingStream(target)); }

} // namespace kvr::util
