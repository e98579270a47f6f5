/*
 * Turns flat lists of entry paths into directory walks. Every parser rests either on an accepted
 * entry or at its end: the constructor and next both run on to the next match, so isValid and
 * getPath only report the state reached. ZipfileParser is built on RecursiveZipfileParser and
 * sorts what that delivers into files of its level and deeper directories, while
 * EmbeddedArchiveParser scans its table by itself.
 */
#include "kvr/util/archive/EntryParsers.h"

#include "kvr/Identifiable.h"
#include "kvr/os/PathBase.h"

#include <algorithm>

namespace kvr::util {

using kvr::os::WindowsPath;

namespace {

// "a\\" lists what "a" lists.
WindowsPath withoutTrailingSeparator(const WindowsPath& directory)
{
    std::u16string text = directory.getText();
    // A loop, so that several separators in a row go as well; a text of nothing but separators
    // becomes the empty path.
    while (!text.empty() && (text.back() == u'\\' || text.back() == u'/'))
        text.pop_back();
    return WindowsPath(text);
}

} // namespace

// --- RecursiveZipfileParser -----------------------------------------------------------

RecursiveZipfileParser::RecursiveZipfileParser(const kvr::base::SmartPointer<Zipfile>& zipfile,
                                               const WindowsPath& directory, const WindowsPath& pattern)
    : directory_(withoutTrailingSeparator(directory)), pattern_(pattern), zipfile_(zipfile)
{
    const std::uint32_t count = zipfile_->getCount();
    // The lower bound is only a starting point. Entries there that are not below the directory are
    // stepped over here, because advance would take the first of them for the end of the walk. If
    // none fits, the index reaches the count and the parser is invalid from the start.
    index_ = zipfile_->lowerBound(directory_);
    while (index_ < count) {
        if (kvr::os::isPathPrefix(directory_, zipfile_->getEntryPath(index_))) {
            advance();
            return;
        }
        ++index_;
    }
}

// Tests the entry at the current index first, so a caller that wants the following one must
// increase the index before the call, as next does.
void RecursiveZipfileParser::advance()
{
    const std::uint32_t count = zipfile_->getCount();
    for (; index_ < count; ++index_) {
        path_ = zipfile_->getEntryPath(index_);
        // The sorted list holds the entries below a directory together.
        if (!kvr::os::isPathPrefix(directory_, path_)) {
            // Setting the index to the count is what makes isValid false; it also spares the rest
            // of the list.
            index_ = count;
            break;
        }
        if (pattern_.isEmpty())
            return;
        WindowsPath name;
        // Only the last part of the path is held against the pattern, so "*.txt" accepts
        // "a\b\c.txt" by its name "c.txt".
        name.setToNameOf(path_);
        if (kvr::os::matchWildcard(name.getText(), pattern_.getText()))
            return;
    }
    path_ = WindowsPath();
}

bool RecursiveZipfileParser::equals(const kvr::os::DirectoryParser& other) const
{
    const auto* parser = downcast<const RecursiveZipfileParser>(&other);
    // Zip files are compared by object, not by content. Finished walks over the same object are
    // equal whatever their directories, since both indexes stand at the count.
    return parser->zipfile_.get() == zipfile_.get() && parser->index_ == index_;
}

void RecursiveZipfileParser::next()
{
    if (!isValid())
        return;
    ++index_;
    advance();
}

const WindowsPath& RecursiveZipfileParser::getPath() const { return path_; }

bool RecursiveZipfileParser::isValid() const { return index_ < zipfile_->getCount(); }

// --- ZipfileParser ------------------------------------------------------------------------

ZipfileParser::ZipfileParser(const kvr::base::SmartPointer<Zipfile>& zipfile, const WindowsPath& directory,
                             const std::u16string& pattern)
    : inner_(zipfile, directory, WindowsPath(pattern)), pattern_(pattern),
      directory_(withoutTrailingSeparator(directory))
{
    skipUnaccepted();
}

// With start directory "a" and no pattern, "a\x.txt" has the parent "a" and is accepted.
// "a\b\c\z.txt" has the parent "a\b\c", which is noted under that full path, not as "a\b". With a
// pattern, the inner parser has already dropped entries whose names do not match.
bool ZipfileParser::accept()
{
    const WindowsPath& entry = inner_.getPath();
    WindowsPath parent;
    parent.setToDirectoryOf(entry);
    if (parent == directory_)
        return true;
    if (!pattern_.isEmpty() && !kvr::os::matchWildcard(parent.getText(), pattern_.getText()))
        return false;
    if (std::find(directories_.begin(), directories_.end(), parent) == directories_.end())
        directories_.push_back(parent);
    return false;
}

// Running the inner parser to its end also completes the list of directories, so it is full before
// the first of them is handed out.
void ZipfileParser::skipUnaccepted()
{
    while (inner_.isValid() && !accept())
        inner_.next();
}

bool ZipfileParser::equals(const kvr::os::DirectoryParser& other) const
{
    const auto* parser = downcast<const ZipfileParser>(&other);
    return inner_.equals(parser->inner_);
}

void ZipfileParser::next()
{
    // When this step ends the files, the first noted directory is already the current item, so
    // nothing may be erased until the following call.
    if (inner_.isValid()) {
        inner_.next();
        skipUnaccepted();
        return;
    }
    if (!directories_.empty())
        directories_.erase(directories_.begin());
}

// Call only while isValid holds: after the last directory the list is empty and has no front.
const WindowsPath& ZipfileParser::getPath() const { return inner_.isValid() ? inner_.getPath() : directories_.front(); }

bool ZipfileParser::isValid() const { return inner_.isValid() || !directories_.empty(); }

bool ZipfileParser::isDirectory() const { return !inner_.isValid(); }

// --- EmbeddedArchiveParser ------------------------------------------------------------

EmbeddedArchiveParser::EmbeddedArchiveParser(const EmbeddedFile* begin, const EmbeddedFile* end,
                                             const WindowsPath& directory, const std::u16string& pattern,
                                             bool recursive)
    : current_(begin), end_(end), pattern_(pattern),
      prefix_(kvr::os::PathBase::convertSeparators(directory.getText(), u"\\", u"/")), recursive_(recursive)
{
    // The closing "/" keeps the start directory "res" from matching "resources/a.txt". An empty
    // prefix stays empty and so fits every name.
    if (!prefix_.empty() && prefix_.back() != u'/')
        prefix_ += u'/';
    advance();
}

void EmbeddedArchiveParser::advance()
{
    for (; current_ != end_; ++current_) {
        const std::u16string name = current_->name ? std::u16string(current_->name) : std::u16string();
        if (name.compare(0, prefix_.size(), prefix_) != 0 || name.size() < prefix_.size())
            continue;
        const std::u16string relative = name.substr(prefix_.size());
        // From "res" without recursion, "res/a.txt" leaves "a.txt" and stays, while
        // "res/img/b.png" leaves "img/b.png" and is skipped for its separator.
        if (!recursive_ && relative.find(u'/') != std::u16string::npos)
            continue;
        const WindowsPath relativePath(relative, u"/");
        // Unlike in the zip walk, the pattern is held against the whole path below the start
        // directory, not just the last name.
        if (!pattern_.empty() && !kvr::os::matchWildcard(relativePath.getText(), pattern_))
            continue;
        if (prefix_.empty()) {
            path_ = relativePath;
        } else {
            path_ = WindowsPath(prefix_, u"/");
            path_.appendPath(relativePath);
        }
        return;
    }
    path_ = WindowsPath();
}

bool EmbeddedArchiveParser::equals(const kvr::os::DirectoryParser& other) const
{
    const auto* parser = downcast<const EmbeddedArchiveParser>(&other);
    return parser->current_ == current_;
}

void EmbeddedArchiveParser::next()
{
    if (current_ == end_)
        return;
    ++current_;
    advance();
}

} // namespace kvr::util
