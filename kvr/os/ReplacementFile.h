#pragma once
// Replacing a file the user already has without ever losing it: the new content is
// written beside the file under a temporary name (in a folder that other users may
// write, in a folder of the process's own there) and renamed over the file only when
// complete, with its data on the disk first when it replaces something.
#include "kvr/base/stream/StreamBase.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/OsFile.h"
#include "kvr/os/WindowsFileProperties.h"
#include "kvr/os/WindowsPath.h"

#include <memory>
#include <optional>

namespace kvr::os {

// A stream over the new content of `target`. Until commit, the target is untouched;
// commit renames the content over the target (or creates the target when it did not
// exist), in one step for readers. The replacement takes the target's access list and
// DOS attributes. A symbolic link at the target is replaced by the new file, never
// followed.
//
// What stood at the target is only ever replaced by the complete new content, even
// when the process is killed or the machine stops: the data of a replacement is on
// the disk before the rename. A new target has nothing to protect, so its file is not
// flushed before it appears.
//
// A failure of any write, of the flush or of the rename removes the temporary file
// and raises; the target keeps its old bytes. A failure to write raises the host
// layer's message again with the target as its data and the host's failure (with the
// system's reason) as its cause. Destroying the stream without a commit
// (an exception passing, or a writer giving up) discards the new content likewise.
// close() commits, so that code that writes a stream and closes it replaces the file
// only when it got that far. The temporary files of a process killed while it wrote
// are removed by removeLeftovers.
class ReplacementFile : public kvr::base::StreamBase {
public:
    // Creates the temporary file; raises "Unable to open file" with the host error
    // when the target's folder is missing or the target is a directory or read-only.
    explicit ReplacementFile(const WindowsPath& target);
    // The new content of the entry `name` of an open folder that other users may write
    // to (one below the common application data folder), where anything may stand at
    // that name, or be put there, at any moment. The content is written in a folder of
    // the process's own that it makes inside `folder`, which no other user may enter,
    // so that nobody can read, remove or replace it before it takes its place. Its
    // commit renames it from there into `folder`, in one step, whatever stands at
    // `name` then: a file, read-only or not and anyone's, a link (never followed) or a
    // FIFO is replaced, a folder moved aside under a new name first (see
    // OpenFolder::moveAside). With MayNotOverwrite, anything at `name` fails the
    // commit instead. The new file has the rights a new file of `folder` gets, never
    // those of what stood at `name`; its data is on the disk before the rename.
    //
    // What other users put in the way (a folder that comes back as soon as one was
    // moved aside, anything at the name with MayNotOverwrite, every name for the
    // process's own folder taken) raises MSG_EntryInTheWay naming the entry, and the
    // new content is discarded; other failures raise as for a target path.
    ReplacementFile(const OpenFolder& folder, const std::u16string& name, OverwriteMode mode = MayOverwrite);
    ~ReplacementFile() override;

    void commit();
    // Ends the writing without touching the target, so that a commit later (on any
    // thread) has least to do: a new file is closed; a replacement starts writing its
    // data to the disk and stays open for the flush. A failure discards it.
    void complete();
    // Puts the data of a replacement on the disk now rather than at its commit, so
    // that the files of a batch wait for the disk together. Nothing for a new target
    // or a second time. A failure discards the new content.
    void makeDurable();
    // The attributes and times the new file is to have instead of the target's. They
    // are set on the new file itself when its content is complete, before it takes
    // the target's place: never through the target's name, which someone may have
    // pointed elsewhere by then. A failure to set them discards the new content.
    void setProperties(const WindowsFileProperties& properties);
    // The new file is to be read-only: its write rights go, on the file itself, when
    // it is complete (its other attributes and its times stay).
    void setReadOnly() { readOnly_ = true; }
    // Whether something stood at the target when the file was made; always for one in
    // an open folder, where anything may stand there by the commit.
    bool isReplacing() const { return replacing_; }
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
    // False once completed: no more content can be written.
    bool isOpen() const override { return file_.isOpen() && !completed_; }

    // Removes the temporary files that processes killed while they replaced files in
    // `folder` left there; those of running processes stay. Never raises.
    static void removeLeftovers(const WindowsPath& folder);
    // The same in an open folder, the folders of the replacements made in one included.
    static void removeLeftovers(const OpenFolder& folder);

private:
    // Sets the properties on the file, once; the file is still open.
    void applyProperties(const LogNameEntry& function);

    WindowsPath target_;
    WindowsPath temporary_;
    // Where a replacement in an open folder is written; null for one beside a target path.
    std::shared_ptr<host::HeldReplacement> held_;
    bool mayReplace_ = true;
    mutable OsFile file_;
    std::optional<WindowsFileProperties> properties_;
    bool readOnly_ = false;
    bool replacing_ = false;
    bool completed_ = false;
    bool durable_ = false;
};

} // namespace kvr::os
