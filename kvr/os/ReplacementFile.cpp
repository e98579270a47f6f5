#include "kvr/os/ReplacementFile.h"

#include "host/Error.h"
#include "host/Files.h"
#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/Messages.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/Messages.h"
#include "kvr/os/SystemError_p.h"

namespace kvr::os {

namespace {

// Runs `action`; when it raises, the new content is discarded first.
template <typename Action>
auto discardingOnFailure(ReplacementFile& file, Action action)
{
    try {
        return action();
    } catch (...) {
        file.discard();
        throw;
    }
}

// Runs `action` on the new content's file; when it raises, the new content is
// discarded and the failure raised again naming the target (the item's data) with
// the host's failure as its cause, so that it tells which file could not be written
// as well as why.
template <typename Action>
void writingTarget(ReplacementFile& file, const LogNameEntry& function, Action action)
{
    try {
        action();
    } catch (const Exception& failure) {
        file.discard();
        throw Exception(failure, LogTextBase(failure.getMessageEntry()), KVR_SITE(function, cat::CLS_ReplacementFile),
                        std::make_unique<LogDataWString>(markDeveloperText(file.getTarget().getText())));
    } catch (...) {
        file.discard();
        throw;
    }
}

void checkOpen(const ReplacementFile& file, const LogNameEntry& function)
{
    if (!file.isOpen())
        throw Exception(LogTextBase(&cat::MSG_FileNotOpen), KVR_SITE(function, cat::CLS_ReplacementFile));
}

} // namespace

ReplacementFile::ReplacementFile(const WindowsPath& target) : target_(target)
{
    file_.openReplacement(target_, temporary_, &replacing_);
}

ReplacementFile::ReplacementFile(const OpenFolder& folder, const std::u16string& name, OverwriteMode mode)
    : target_(folder.getPath() + name), held_(std::make_shared<host::HeldReplacement>()),
      mayReplace_(mode == MayOverwrite), replacing_(true)
{
    file_.openReplacementIn(folder, name, *held_);
    temporary_ = folder.getPath() + StringConverter::fromUtf8(held_->stagingName) + name;
}

ReplacementFile::~ReplacementFile() { discard(); }

void ReplacementFile::setProperties(const WindowsFileProperties& properties) { properties_ = properties; }

void ReplacementFile::applyProperties(const LogNameEntry& function)
{
    if (!properties_ && !readOnly_)
        return;
    discardingOnFailure(*this, [&] {
        WindowsFileProperties properties = properties_ ? *properties_ : WindowsFileProperties(file_, target_);
        if (readOnly_)
            properties.setReadOnly(true);
        properties_.reset();
        readOnly_ = false;
        if (!properties.applyTo(file_, target_))
            throw Exception(LogText(&cat::MSG_SetFilePropertiesFailed, markDeveloperText(target_.getText())),
                            KVR_SITE(function, cat::CLS_ReplacementFile),
                            std::make_unique<LogDataWString>(markDeveloperText(getLastErrorText())));
    });
}

void ReplacementFile::complete()
{
    checkOpen(*this, cat::FNC_commit);
    applyProperties(cat::FNC_commit);
    writingTarget(*this, cat::FNC_commit, [&] {
        if (replacing_)
            file_.startWriteback();
        else
            file_.close();
    });
    completed_ = true;
}

void ReplacementFile::makeDurable()
{
    if (!replacing_ || durable_ || !file_.isOpen())
        return;
    writingTarget(*this, cat::FNC_flush, [&] { file_.flushData(); });
    durable_ = true;
}

void ReplacementFile::commit()
{
    // A completed file may be closed already but still has its temporary name.
    if (temporary_.isEmpty())
        checkOpen(*this, cat::FNC_commit);
    if (file_.isOpen())
        applyProperties(cat::FNC_commit);
    makeDurable();
    if (file_.isOpen())
        writingTarget(*this, cat::FNC_commit, [&] { file_.close(); });
    discardingOnFailure(*this, [&] {
        if (held_ ? host::commitHeldReplacement(*held_, mayReplace_)
                  : host::replaceFile(target_.getText(), temporary_.getText()))
            return;
        if (held_ && detail::isInTheWay(host::getLastError()))
            throw Exception(LogText(&cat::MSG_EntryInTheWay, markDeveloperText(target_.getText())),
                            KVR_SITE(cat::FNC_commit, cat::CLS_ReplacementFile), detail::systemErrorData());
        throw Exception(LogText(&cat::MSG_RenameFailed, markDeveloperText(temporary_.getText()),
                                markDeveloperText(target_.getText())),
                        KVR_SITE(cat::FNC_commit, cat::CLS_ReplacementFile), detail::systemErrorData());
    });
    temporary_ = WindowsPath();
}

void ReplacementFile::removeLeftovers(const WindowsPath& folder)
{
    [[maybe_unused]] const std::size_t removed = host::removeLeftReplacementFiles(folder.getText());
}

void ReplacementFile::removeLeftovers(const OpenFolder& folder)
{
    if (folder.isOpen())
        (void)host::removeLeftReplacementFilesIn(*folder.folder_);
}

void ReplacementFile::discard()
{
    if (file_.isOpen()) {
        try {
            file_.close();
        } catch (const Exception&) {
            // The descriptor is released either way; the file goes below.
        }
    }
    if (!temporary_.isEmpty()) {
        // Nothing else can be done about a temporary file that cannot be removed: it
        // has a hidden name of its own and never stands in for the target.
        [[maybe_unused]] const bool removed =
            held_ ? host::discardHeldReplacement(*held_) : host::discardReplacementFile(temporary_.getText());
        temporary_ = WindowsPath();
    }
}

std::uint32_t ReplacementFile::getSize() const { return static_cast<std::uint32_t>(file_.getSize()); }

std::uint32_t ReplacementFile::getPosition() const { return static_cast<std::uint32_t>(file_.getPosition()); }

void ReplacementFile::setPosition(std::uint32_t position) { file_.setPosition(position, FileBase::FromBegin); }

std::uint32_t ReplacementFile::read(void* buffer, std::uint32_t count) { return file_.read(buffer, count); }

void ReplacementFile::write(const void* data, std::uint32_t size)
{
    // After completion the content is final: refused, and kept.
    checkOpen(*this, cat::FNC_write);
    writingTarget(*this, cat::FNC_write, [&] { file_.write(data, size); });
    durable_ = false;
}

void ReplacementFile::truncate()
{
    writingTarget(*this, cat::FNC_write, [&] { file_.setEndOfFile(); });
}

} // namespace kvr::os
