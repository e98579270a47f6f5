/*
 * Walks the entries of a directory, matches names against wildcards, and joins or shortens paths.
 * The iterator owns its parser; each constructor and each increment ends in dropWhenDone, which
 * releases a parser without a valid entry. A null parser therefore marks the end, and reading or
 * advancing there is caught by parser().
 */
#include "kvr/os/DirectoryParser.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/os/OsFileSystemParser.h"

namespace kvr::os {

DirectoryIterator::DirectoryIterator(const WindowsPath& directory, bool skipDots)
    : parser_(std::make_unique<OsFileSystemParser>(directory, skipDots))
{
    dropWhenDone();
}

DirectoryIterator::DirectoryIterator(const WindowsPath& directory, const std::u16string& pattern, bool skipDots)
    : parser_(std::make_unique<OsFileSystemParser>(directory, pattern, skipDots))
{
    dropWhenDone();
}

DirectoryIterator::DirectoryIterator(std::unique_ptr<DirectoryParser> parser) : parser_(std::move(parser))
{
    dropWhenDone();
}

const DirectoryParser& DirectoryIterator::parser() const
{
    if (!parser_)
        throwFatalExceptionForInvalidAutoPointer();
    return *parser_;
}

void DirectoryIterator::dropWhenDone()
{
    if (parser_ && !parser_->isValid())
        parser_.reset();
}

const WindowsPath& DirectoryIterator::operator*() const { return parser().getPath(); }

bool DirectoryIterator::isDirectory() const { return parser().isDirectory(); }

DirectoryIterator& DirectoryIterator::operator++()
{
    // Called for its check alone, so that advancing at the end raises the error instead of using a
    // null pointer.
    parser();
    parser_->next();
    dropWhenDone();
    return *this;
}

namespace {

bool matchFrom(const std::u16string& name, std::size_t n, const std::u16string& pattern, std::size_t p)
{
    while (p < pattern.size() && n < name.size()) {
        const char16_t c = pattern[p];
        if (c == u'*') {
            // A run of stars matches what one star matches.
            std::size_t after = p + 1;
            while (after < pattern.size() && pattern[after] == u'*')
                ++after;
            // The star first stands for nothing; if the rest then fails, it takes one more
            // character and tries again.
            if (matchFrom(name, n, pattern, after))
                return true;
            ++n;
        } else if (c == u'?') {
            ++p;
            // A question mark before a dot matches nothing, so "a?.txt" fits both "ab.txt" and
            // "a.txt".
            if (name[n] != u'.')
                ++n;
        } else {
            if (StringConverter::foldCase(c) != StringConverter::foldCase(name[n]))
                return false;
            ++p;
            ++n;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    while (p < pattern.size() && pattern[p] == u'?')
        ++p;
    return p == pattern.size() && n == name.size();
}

} // namespace

bool matchWildcard(const std::u16string& name, const std::u16string& pattern) { return matchFrom(name, 0, pattern, 0); }

void combinePaths(const WindowsPath& base, const WindowsPath& name, WindowsPath& out)
{
    if (base.isEmpty()) {
        out = name;
        return;
    }
    // Built apart from the result, so the output may be the same object as either input.
    WindowsPath combined(base);
    combined.appendPath(name);
    out = combined;
}

void stripBasePath(const WindowsPath& base, WindowsPath& path)
{
    // Only lengths count here, so the path must begin with the base: "C:\a" turns "C:\a\b" into
    // "b", and the base itself into an empty path.
    const std::size_t length = base.getText().size() + path.getSeparator().size();
    const std::u16string& text = path.getText();
    path = WindowsPath(length < text.size() ? text.substr(length) : std::u16string());
}

} // namespace kvr::os
