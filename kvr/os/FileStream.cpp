/*
 * Passes stream calls on to one OS file, which itself keeps the position and does the reading and
 * writing. Only setting the position, writing and truncating catch the file's exception and
 * rethrow it under a stream message; the rest let it through. The buffered variant makes such a
 * stream for itself and reaches past its buffer to open it.
 */
#include "kvr/os/FileStream.h"

#include "kvr/Exception.h"
#include "kvr/Identifiable.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

void FileStream::open(const kvr::os::WindowsPath& path, std::int32_t mode) { file_.open(path, mode); }

// The cast drops the upper half: a file of 4 GiB and 5 bytes reports 5.
std::uint32_t FileStream::getSize() const { return static_cast<std::uint32_t>(file_.getSize()); }

std::uint32_t FileStream::getPosition() const { return static_cast<std::uint32_t>(file_.getPosition()); }

void FileStream::setPosition(std::uint32_t position)
{
    try {
        file_.setPosition(position, kvr::os::FileBase::FromBegin);
    } catch (const kvr::Exception& cause) {
        throw Exception(cause, LogTextBase(&cat::MSG_ErrorSettingPosition), KVR_SITE(cat::FNC_setPosition, cat::CLS_FileStream));
    }
}

std::uint32_t FileStream::read(void* buffer, std::uint32_t count) { return file_.read(buffer, count); }

std::uint32_t FileStream::readAt(std::uint32_t position, void* buffer, std::uint32_t count)
{
    return file_.readAt(position, buffer, count);
}

void FileStream::write(const void* data, std::uint32_t size)
{
    try {
        file_.write(data, size);
    } catch (const kvr::Exception& cause) {
        throw Exception(cause, LogTextBase(&cat::MSG_ErrorWritingStream), KVR_SITE(cat::FNC_write, cat::CLS_FileStream));
    }
}

void FileStream::truncate()
{
    try {
        file_.setEndOfFile();
    } catch (const kvr::Exception& cause) {
        throw Exception(cause, LogTextBase(&cat::MSG_ErrorWritingStream), KVR_SITE(cat::FNC_truncate, cat::CLS_FileStream));
    }
}

BufferedFileStream::BufferedFileStream() : BufferedStream(new FileStream(), fileBufferSize, true) {}

void BufferedFileStream::open(const kvr::os::WindowsPath& path, std::int32_t mode)
{
    // The downcast holds because the constructor made the inner stream a FileStream.
    kvr::downcast<FileStream>(&inner())->open(path, mode);
}

} // namespace kvr::base
