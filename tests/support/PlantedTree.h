#pragma once
// Trees that a local user could plant in a shared folder, made and removed through
// descriptors so that no host path grows with their depth: a chain of folders nested
// deeper than any path the host's path calls take, and its removal; many long names in
// one folder.

#include <cerrno>
#include <cstddef>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

// Makes `levels` folders named `name`, each inside the one before, below the host
// folder `top`; returns a descriptor of the deepest (the caller closes it), or -1.
inline int plantChain(const std::string& top, int levels, const char* name = "a")
{
    int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && folder >= 0; ++i) {
        if (::mkdirat(folder, name, 0755) != 0 && errno != EEXIST) {
            ::close(folder);
            return -1;
        }
        const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = inner;
    }
    return folder;
}

// Writes `bytes` as the file `name` in the folder open as `folder`.
inline bool writeFileAt(int folder, const char* name, const std::string& bytes)
{
    const int file = ::openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    const bool written = ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(file) == 0 && written;
}

// Plants `count` names of `length` bytes each in the host folder `folder`: `stem`, then
// "x" up to the length, a number and `suffix`. They are hard links of one empty file
// each up to 60,000 (ext4 gives a file at most 65,000), as a user plants them fast,
// without an inode for each. False when one could not be made.
inline bool plantNames(const std::string& folder, int count, std::size_t length, const std::string& stem = {},
                       const std::string& suffix = {})
{
    const int at = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0)
        return false;
    std::string source;
    bool planted = true;
    for (int i = 0; i < count && planted; ++i) {
        const std::string number = std::to_string(i) + suffix;
        std::string name = stem;
        name.resize(length > stem.size() + number.size() ? length - number.size() : stem.size(), 'x');
        name += number;
        if (i % 60000 == 0) {
            const int file = ::openat(at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            planted = file >= 0 && ::close(file) == 0;
            source = name;
        } else {
            planted = ::linkat(at, source.c_str(), at, name.c_str(), 0) == 0;
        }
    }
    ::close(at);
    return planted;
}

// The names in the folder open as `folder`, "." and ".." left out.
inline std::vector<std::string> namesAt(int folder)
{
    std::vector<std::string> names;
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR* listing = listed < 0 ? nullptr : ::fdopendir(listed)) {
        while (const dirent* entry = ::readdir(listing))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        ::closedir(listing);
    } else if (listed >= 0) {
        ::close(listed);
    }
    return names;
}

// Removes the host folder `top` and everything below it, however deep: each folder
// that is not empty hands its entries up to `top` under new names and goes, so that
// nothing is ever reached through more than one level.
inline void removePlantedTree(const std::string& top)
{
    const int root = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0) {
        ::unlink(top.c_str());
        return;
    }
    unsigned long lifted = 0;
    for (bool more = true; more;) {
        more = false;
        for (const std::string& name : namesAt(root)) {
            struct stat st {};
            if (::fstatat(root, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (!S_ISDIR(st.st_mode)) {
                ::unlinkat(root, name.c_str(), 0);
                continue;
            }
            ::fchmodat(root, name.c_str(), 0700, 0);
            if (::unlinkat(root, name.c_str(), AT_REMOVEDIR) == 0)
                continue;
            const int folder = ::openat(root, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (folder < 0)
                continue;
            for (const std::string& child : namesAt(folder))
                ::renameat(folder, child.c_str(), root, (".lifted-" + std::to_string(lifted++)).c_str());
            ::close(folder);
            ::unlinkat(root, name.c_str(), AT_REMOVEDIR);
            more = true;
        }
    }
    ::close(root);
    ::rmdir(top.c_str());
}

} // namespace testsupport
