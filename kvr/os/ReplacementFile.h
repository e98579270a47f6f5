#pragma once
// Replacing a file the user already has without ever losing it: the new content is
// written beside the file under a temporary name, made durable, and renamed over the
// file only when complete.

#include "kvr/base/stream/StreamBase.h"
#include "kvr/os/OsFile.h"
#include "kvr/os/WindowsPath.h"

namespace kvr::os {

// A stream over the new content of `target`. Until commit, the target is untouched;
// commit flushes the content to the disk and renames it over the target (or creates
// the target when it did not exist), in one step for readers. The replacement takes
// the target's access list and DOS attributes.
//
// A failure of any write, of the flush or of the rename removes the temporary file
// and raises; the target keeps its old bytes. Destroying the stream without a commit
// (an exception passing, or a writer giving up) discards the new content likewise.
// close() commits, so that code that writes a stream and closes it replaces the file
// only when it got that far.
class ReplacementFile : public kvr::base::StreamBase {
public:
    // Creates the temporary file; raises "Unable to open file" with the host error
    // when the target's folder is missing or the target is a directory or read-only.
    explicit ReplacementFile(const WindowsPath& target);
    ~ReplacementFile() override;

    void commit();
    // Flushes the new content to the disk and closes it without touching the target,
    // so that a commit later (on any thread) only renames. A failure discards it.
    void complete();
    // Removes the temporary file; the target stays as it was.
    void discard();

    const WindowsPath& getTarget() const { return target_; }
    // Empty once committed or discarded.
    const WindowsPath& getTemporaryPath() const { return temporary_; }

    std::uint32_t getSize() const override;
    void setPosition(std::uint32_t position) override;
    std::uint32_t getPosition() const override;
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    using StreamBase::write;
    // A failed write discards the new content before it raises.
    void write(const void* data, std::uint32_t size) override;
    void truncate() override;
    void close() override { commit(); }
    // The bytes reach the disk at commit.
    void flush() override {}
    bool isOpen() const override { return file_.isOpen(); }

private:
    WindowsPath target_;
    WindowsPath temporary_;
    mutable OsFile file_;
};

} // namespace kvr::os
