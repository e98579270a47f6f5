#pragma once
// A full disk for tests: a small tmpfs mounted on a directory where the process may
// mount, otherwise a file size limit (RLIMIT_FSIZE) for the whole process, with
// SIGXFSZ ignored so that a write beyond it fails instead of ending the process.
// Either way, writing more than `bytes` into one file below the directory fails.
// With `mountTmpfs` false it is always the file size limit: a write that fails part way
// through a file (EFBIG) where the tmpfs would refuse it for want of space (ENOSPC).
// A read-only file system: the directory mounted over itself read-only, where the
// process may mount.

#include <csignal>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>

namespace testsupport {

class FullDisk {
public:
    FullDisk(const std::string& directory, std::size_t bytes, bool mountTmpfs = true) : directory_(directory)
    {
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ =
            mountTmpfs && ::mount("tmpfs", directory.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        if (mounted_)
            return;
        ::getrlimit(RLIMIT_FSIZE, &previousLimit_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previousLimit_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    ~FullDisk() { release(); }

    // Ends the full disk; files on a mounted tmpfs go with it, so check them before.
    void release()
    {
        if (released_)
            return;
        released_ = true;
        if (mounted_) {
            ::umount2(directory_.c_str(), MNT_DETACH);
            return;
        }
        ::setrlimit(RLIMIT_FSIZE, &previousLimit_);
        std::signal(SIGXFSZ, previousHandler_);
    }

    bool mounted() const { return mounted_; }

private:
    std::string directory_;
    bool mounted_ = false;
    bool released_ = false;
    rlimit previousLimit_{};
    void (*previousHandler_)(int) = nullptr;
};

// A directory made a read-only file system, its files as they were, while this lives:
// bound over itself and remounted read-only. mounted() is false where the process may
// not mount, and the directory stays writable then.
class ReadOnlyFileSystem {
public:
    explicit ReadOnlyFileSystem(const std::string& directory) : directory_(directory)
    {
        if (::mount(directory.c_str(), directory.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return;
        mounted_ = ::mount(nullptr, directory.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        if (!mounted_)
            ::umount2(directory.c_str(), MNT_DETACH);
    }
    ReadOnlyFileSystem(const ReadOnlyFileSystem&) = delete;
    ReadOnlyFileSystem& operator=(const ReadOnlyFileSystem&) = delete;
    ~ReadOnlyFileSystem()
    {
        if (mounted_)
            ::umount2(directory_.c_str(), MNT_DETACH);
    }

    bool mounted() const { return mounted_; }

private:
    std::string directory_;
    bool mounted_ = false;
};

} // namespace testsupport
