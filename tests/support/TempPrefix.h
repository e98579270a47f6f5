#pragma once
// A fresh Wine-style prefix in a temporary folder for one test: WINEPREFIX points at
// it while the object lives, and the folder is removed afterwards. The current
// directory is moved into the prefix's drive_c so that relative paths stay inside.

#include <cstdlib>
#include <ftw.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

class TempPrefix {
public:
    TempPrefix()
    {
        if (const char* old = std::getenv("WINEPREFIX"))
            oldPrefix_ = old, hadPrefix_ = true;
        char pattern[] = "/tmp/kvr-prefix-XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        ::setenv("WINEPREFIX", root_.c_str(), 1);
        ::mkdir(driveC().c_str(), 0777);
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd))
            oldDirectory_ = cwd;
        if (::chdir(driveC().c_str()) != 0)
            throw std::runtime_error("chdir failed");
    }
    ~TempPrefix()
    {
        if (!oldDirectory_.empty() && ::chdir(oldDirectory_.c_str()) != 0)
            std::abort();
        if (hadPrefix_)
            ::setenv("WINEPREFIX", oldPrefix_.c_str(), 1);
        else
            ::unsetenv("WINEPREFIX");
        // Read-only files and folders do not stop the clean-up.
        ::nftw(
            root_.c_str(),
            [](const char* path, const struct stat*, int type, FTW*) {
                if (type != FTW_SL && type != FTW_SLN)
                    ::chmod(path, 0700);
                return 0;
            },
            16,
            FTW_PHYS);
        ::nftw(
            root_.c_str(), [](const char* path, const struct stat*, int, FTW*) { return ::remove(path), 0; }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    TempPrefix(const TempPrefix&) = delete;
    TempPrefix& operator=(const TempPrefix&) = delete;

    const std::string& root() const { return root_; }
    std::string driveC() const { return root_ + "/drive_c"; }
    // The host path of a path below drive_c given with "/".
    std::string host(const std::string& relative) const { return driveC() + "/" + relative; }

private:
    std::string root_;
    std::string oldPrefix_;
    bool hadPrefix_ = false;
    std::string oldDirectory_;
};

} // namespace testsupport
