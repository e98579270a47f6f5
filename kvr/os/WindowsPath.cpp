/*
 * Cuts a path text into drive, directory, name and extension by scanning from its end, and
 * compares and joins paths. Comparisons ignore letter case; the joining operators work on a copy,
 * so neither operand changes.
 */
#include "kvr/os/WindowsPath.h"

#include "kvr/StringConverter.h"

namespace kvr::os {

bool WindowsPath::isAbsolute(const std::u16string& text) const
{
    return PathBase::isAbsolute(text) || (text.size() >= 2 && text[1] == u':');
}

std::unique_ptr<PathComponents> WindowsPath::split() const
{
    auto parts = std::make_unique<PathComponents>();
    const std::u16string& text = text_;
    if (text.empty())
        return parts;
    const std::size_t driveLength = text.size() >= 2 && text[1] == u':' ? 2 : 0;
    parts->drive = text.substr(0, driveLength);
    const char16_t separator = getSeparator().back();

    // Stops at the last separator, dot or colon. A dot in a folder's name is not taken for an
    // extension: in "a.b\c" the separator is met first.
    std::size_t found = text.size();
    while (found > 0) {
        const char16_t c = text[found - 1];
        if (c == separator || c == u'.' || c == u':')
            break;
        --found;
    }
    if (found == 0) {
        parts->name = text;
        return parts;
    }
    const std::size_t at = found - 1;
    if (text[at] == u'.') {
        parts->extension = text.substr(at);
        std::size_t scan = at;
        // Finds where the name starts, so that earlier dots stay in it: "C:\dir\a.tar.gz" gives
        // "C:", "\dir\", "a.tar" and ".gz".
        while (scan > 0 && text[scan - 1] != separator && text[scan - 1] != u':')
            --scan;
        if (scan > 0 && text[scan - 1] == separator && scan - 1 >= driveLength) {
            const std::size_t s = scan - 1;
            parts->name = text.substr(s + 1, at - s - 1);
            parts->directory = text.substr(driveLength, s + 1 - driveLength);
        } else {
            // Without a directory, "C:a.txt" gives the name "a", while ".profile" gives an empty
            // name and the extension ".profile".
            parts->name = text.substr(driveLength, at - driveLength);
        }
    } else if (text[at] == separator && at >= driveLength) {
        parts->name = text.substr(at + 1);
        parts->directory = text.substr(driveLength, at + 1 - driveLength);
    } else {
        // Reached for "C:file", where the colon ends the scan: the name is "file" and the
        // directory stays unset.
        parts->name = text.substr(driveLength);
    }
    return parts;
}

int WindowsPath::compare(const std::u16string& text) const
{
    return StringConverter::compareWStrings(text_, text, false);
}

int WindowsPath::compareTexts(const std::u16string& a, const std::u16string& b) const
{
    return StringConverter::compareWStrings(a, b, false);
}

WindowsPath WindowsPath::operator/(const PathBase& other) const
{
    WindowsPath result(text_);
    result.appendPath(other);
    return result;
}

WindowsPath WindowsPath::operator+(const std::u16string& component) const
{
    WindowsPath result(text_);
    result.append(component);
    return result;
}

} // namespace kvr::os
