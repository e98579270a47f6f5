/*
 * Replaces a file by way of a temporary sibling. The path is resolved and an unsuitable target
 * turned away before anything is created; then the bytes are written, synced, given the old mode
 * and renamed into place. Every failure after the temporary exists leads to one exit that deletes
 * it and reports the first error.
 */
#include "host/ReplaceFile.h"

#include "host/Error.h"
#include "host/Paths.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

bool fail(std::uint32_t code)
{
    setLastError(code);
    return false;
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// A name beside the target that no other writer of this process or another picks.
std::string besideName(const HostPath& target)
{
    static std::atomic<unsigned> counter = 0;
    // The same folder keeps both names on one file system, which rename needs. With process 70 and
    // counter 0, /a/b.txt gives /a/.b.txt.70-0.tmp.
    return target.directory + (target.directory == "/" ? "" : "/") + "." + target.literalName + "." +
           std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
}

} // namespace

bool writeFileReplacing(std::u16string_view path, const void* data, std::size_t size)
{
    HostPath target;
    if (!resolvePath(path, target))
        return false;
    if (target.parentMissing)
        return fail(ErrorPathNotFound);
    mode_t mode = 0666;
    struct stat existing {};
    if (target.found && ::stat(target.path.c_str(), &existing) == 0) {
        // Rename asks for write access to the folder, not the file, so a read-only file would be
        // replaced without this test.
        if (S_ISDIR(existing.st_mode) || (existing.st_mode & 0222) == 0)
            return fail(ErrorAccessDenied);
        mode = existing.st_mode & 07777;
    }
    const std::string temporary = besideName(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return fail(errorFromErrno(errno));
    bool written = writeAll(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
    int error = errno;
    // The umask has cut the mode given to open, say 0666 to 0644 under 022, so an existing file's
    // bits are set again.
    if (written && target.found && ::fchmod(fd, mode) != 0)
        written = false, error = errno;
    if (::close(fd) != 0 && written)
        written = false, error = errno;
    if (written && ::rename(temporary.c_str(), target.path.c_str()) != 0)
        written = false, error = errno;
    if (!written) {
        ::unlink(temporary.c_str());
        return fail(errorFromErrno(error));
    }
    setLastError(ErrorSuccess);
    return true;
}

} // namespace host
