#pragma once
// Runs a stretch of a test under another process locale.

#include <clocale>
#include <string>

namespace testsupport {

// Sets the locale for every category and restores the one it found at the end of the
// scope; active() tells whether the locale is installed.
class LocaleScope {
public:
    explicit LocaleScope(const char* name) : saved_(std::setlocale(LC_ALL, nullptr))
    {
        active_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_ALL, saved_.c_str()); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;
    bool active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

} // namespace testsupport
