#pragma once
// What a folder tree holds, to compare before and after a run that must not touch it:
// every entry with its type, mode, owner, size, modification and change times, bytes
// (or link target), DOS attribute and access lists. Links are never followed. The
// change time moves with every change of an entry's mode, owner, times, attributes or
// lists, so it catches what the other fields might miss.

#include <acl/libacl.h>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

inline std::string aclText(const std::string& path, acl_type_t type)
{
    acl_t acl = ::acl_get_file(path.c_str(), type);
    if (!acl)
        return "none";
    char* text = ::acl_to_any_text(acl, nullptr, ',', 0);
    std::string result = text ? text : "?";
    ::acl_free(text);
    ::acl_free(acl);
    return result;
}

inline std::string fileBytes(const std::string& path)
{
    // Read without moving the access time where this user may.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "unreadable";
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    if (bytes.size() <= 64)
        return "'" + bytes + "'";
    return std::to_string(bytes.size()) + " bytes #" + std::to_string(std::hash<std::string>{}(bytes));
}

inline std::string describeEntry(const std::string& path, const struct stat& st)
{
    std::string text;
    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(4096);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        return "link -> " + std::string(target.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    text = S_ISDIR(st.st_mode) ? "dir" : S_ISREG(st.st_mode) ? "file" : S_ISFIFO(st.st_mode) ? "fifo" : "other";
    text += " mode=" + std::to_string(st.st_mode & 07777) + " owner=" + std::to_string(st.st_uid) + ":" +
            std::to_string(st.st_gid) + " mtime=" + std::to_string(st.st_mtim.tv_sec) + "." +
            std::to_string(st.st_mtim.tv_nsec) + " ctime=" + std::to_string(st.st_ctim.tv_sec) + "." +
            std::to_string(st.st_ctim.tv_nsec);
    if (S_ISREG(st.st_mode))
        text += " size=" + std::to_string(st.st_size) + " bytes=" + fileBytes(path);
    char dos[32] = {};
    const ssize_t length = ::lgetxattr(path.c_str(), "user.DOSATTRIB", dos, sizeof dos - 1);
    text += " dos=" + (length > 0 ? std::string(dos, static_cast<std::size_t>(length)) : std::string("none"));
    text += " acl=" + aclText(path, ACL_TYPE_ACCESS);
    if (S_ISDIR(st.st_mode))
        text += " default=" + aclText(path, ACL_TYPE_DEFAULT);
    return text;
}

// Relative path ("" for the root itself) to the entry's description.
inline std::map<std::string, std::string> snapshotTree(const std::string& root)
{
    std::map<std::string, std::string> entries;
    std::function<void(const std::string&)> visit = [&](const std::string& relative) {
        const std::string path = relative.empty() ? root : root + "/" + relative;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            entries[relative] = "missing";
            return;
        }
        entries[relative] = describeEntry(path, st);
        if (!S_ISDIR(st.st_mode))
            return;
        if (DIR* dir = ::opendir(path.c_str())) {
            std::vector<std::string> names;
            while (const dirent* entry = ::readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    names.push_back(entry->d_name);
            ::closedir(dir);
            for (const std::string& name : names)
                visit(relative.empty() ? name : relative + "/" + name);
        }
    };
    visit("");
    return entries;
}

} // namespace testsupport
