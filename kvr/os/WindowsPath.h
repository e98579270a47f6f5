#pragma once
// The framework's file-system path: separator "\", drive letters, letter case
// ignored in comparisons.

#include "kvr/os/PathBase.h"

namespace kvr::os {

class WindowsPath final : public PathBase {
public:
    static constexpr std::int32_t kind = 0;

    WindowsPath() : PathBase(kind, u"\\", {}) {}
    WindowsPath(std::u16string text) : PathBase(kind, u"\\", std::move(text)) {}
    WindowsPath(const char16_t* text) : PathBase(kind, u"\\", text ? std::u16string(text) : std::u16string()) {}
    // A text whose separator is `separator` ("/" in archive entry names).
    WindowsPath(const std::u16string& text, const std::u16string& separator)
        : PathBase(kind, u"\\", convertSeparators(text, separator, u"\\"))
    {
    }
    WindowsPath(const WindowsPath& other) = default;
    WindowsPath(const PathBase& other) : PathBase(kind, u"\\", {}) { assign(other); }
    WindowsPath& operator=(const WindowsPath& other)
    {
        assign(other);
        return *this;
    }
    WindowsPath& operator=(const PathBase& other)
    {
        assign(other);
        return *this;
    }

    // Also "C:", "C:x" and "C:\x": a second character ':' makes a path absolute.
    bool isAbsolute(const std::u16string& text) const override;
    using PathBase::isAbsolute;
    std::unique_ptr<PathComponents> split() const override;
    int compare(const std::u16string& text) const override;
    int compareTexts(const std::u16string& a, const std::u16string& b) const override;

    WindowsPath operator/(const PathBase& other) const;
    WindowsPath operator+(const std::u16string& component) const;
};

} // namespace kvr::os
