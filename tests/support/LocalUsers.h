#pragma once
// Local users that no account names, one for each class of users that a file's mode and
// access list can name, and what the kernel lets each of them do: a real open by a
// child process that has only that user's rights. Creating such a process needs the
// tests to run as root.

#include <fcntl.h>
#include <grp.h>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

struct LocalUser {
    const char* role;
    uid_t uid;
    gid_t group; // the user's one group
};

// The ids that the access lists of the tests name.
inline constexpr uid_t namedUserId = 61001;
inline constexpr gid_t namedGroupId = 61102;
inline constexpr gid_t owningGroupId = 61103;

// One of each class: named in an access list, in a group it names, in the owning group,
// in none of them (the others), and in "users".
inline std::vector<LocalUser> localUsers()
{
    const group* users = ::getgrnam("users");
    std::vector<LocalUser> all = {
        {"a user the list names", namedUserId, 61101},
        {"a member of a group the list names", 61002, namedGroupId},
        {"a member of the owning group", 61003, owningGroupId},
        {"a user in none of them", 61004, 61104},
    };
    if (users)
        all.push_back({"a member of users", 61005, users->gr_gid});
    return all;
}

// Which of the host files `paths` the kernel lets `user` open for reading, tried by one
// child process with that user's rights.
inline std::vector<bool> kernelLetsRead(const LocalUser& user, const std::vector<std::string>& paths)
{
    int answers[2];
    if (::pipe(answers) != 0)
        throw std::runtime_error("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answers[0]);
        if (::setgroups(1, &user.group) != 0 || ::setgid(user.group) != 0 || ::setuid(user.uid) != 0)
            ::_exit(2);
        for (const std::string& path : paths) {
            const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            const char answer = file >= 0 ? '1' : '0';
            if (::write(answers[1], &answer, 1) != 1)
                ::_exit(2);
        }
        ::_exit(0);
    }
    ::close(answers[1]);
    std::vector<bool> lets;
    for (char answer; lets.size() < paths.size() && ::read(answers[0], &answer, 1) == 1;)
        lets.push_back(answer == '1');
    ::close(answers[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        lets.size() != paths.size())
        throw std::runtime_error("no process with another user's rights");
    return lets;
}

inline bool kernelLetsRead(const LocalUser& user, const std::string& path)
{
    return kernelLetsRead(user, std::vector{path})[0];
}

// Whether the kernel lets every one of localUsers() read the host file `path`.
inline bool kernelLetsEveryUserRead(const std::string& path)
{
    for (const LocalUser& user : localUsers())
        if (!kernelLetsRead(user, path))
            return false;
    return true;
}

} // namespace testsupport
