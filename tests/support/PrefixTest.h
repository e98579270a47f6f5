#pragma once
// A test fixture over a fresh prefix, with helpers that reach the host files below
// its drive_c directly (paths given with "/", relative to drive_c).

#include "support/TempPrefix.h"

#include <dirent.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class PrefixTest : public ::testing::Test {
protected:
    TempPrefix prefix;

    void write(const std::string& relative, const std::string& content, mode_t mode = 0644)
    {
        std::ofstream(prefix.host(relative), std::ios::binary) << content;
        ASSERT_EQ(::chmod(prefix.host(relative).c_str(), mode), 0) << relative;
    }
    std::string read(const std::string& relative)
    {
        std::ifstream in(prefix.host(relative), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool exists(const std::string& relative)
    {
        struct stat st;
        return ::lstat(prefix.host(relative).c_str(), &st) == 0;
    }
    void makeDirectory(const std::string& relative)
    {
        ASSERT_EQ(::mkdir(prefix.host(relative).c_str(), 0755), 0) << relative;
    }
    // The names in a folder, so that a leftover temporary file shows; none when the
    // folder cannot be listed.
    std::set<std::string> namesIn(const std::string& relative)
    {
        std::set<std::string> names;
        if (DIR* dir = ::opendir(prefix.host(relative).c_str())) {
            while (const dirent* entry = ::readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    names.insert(entry->d_name);
            ::closedir(dir);
        }
        return names;
    }
    mode_t modeOf(const std::string& relative)
    {
        struct stat st {};
        ::stat(prefix.host(relative).c_str(), &st);
        return st.st_mode & 07777;
    }

    // Runs `check` in a child process as the unprivileged user "nobody" (a
    // privileged user reads every directory) and tells whether it returned true.
    // The prefix is opened for that user to pass through.
    bool holdsForUnprivilegedUser(const std::function<bool()>& check)
    {
        ::chmod(prefix.root().c_str(), 0755);
        const pid_t child = ::fork();
        if (child < 0)
            return false;
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(2);
            ::_exit(check() ? 0 : 1);
        }
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

} // namespace testsupport
