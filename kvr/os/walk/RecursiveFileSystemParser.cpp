/*
 * Walks a directory tree without recursion, using a stack of open directory levels. The back of
 * levels_ is the directory being read, and the levels before it wait on the subdirectory they
 * entered. The constructor and next() both rely on moveToMatch(), which stops on a matching file
 * or empties the stack, and the empty stack marks the end.
 */
#include "kvr/os/walk/RecursiveFileSystemParser.h"

#include "kvr/Identifiable.h"

namespace kvr::os {

RecursiveFileSystemParser::DirectoryLevel::DirectoryLevel(const WindowsPath& directory)
    : directory(directory), parser(directory, defaultSearchPattern, true)
{
}

RecursiveFileSystemParser::RecursiveFileSystemParser(const WindowsPath& startDirectory, const std::u16string& pattern)
    : pattern_(pattern), startDirectory_(startDirectory)
{
    auto level = std::make_unique<DirectoryLevel>(startDirectory);
    if (level->parser.isValid())
        levels_.push_back(std::move(level));
    moveToMatch();
}

bool RecursiveFileSystemParser::equals(const DirectoryParser& other) const
{
    const auto* parser = downcast<const RecursiveFileSystemParser>(&other);
    return isValid() == parser->isValid();
}

void RecursiveFileSystemParser::next()
{
    if (levels_.empty())
        return;
    levels_.back()->parser.next();
    moveToMatch();
}

void RecursiveFileSystemParser::moveToMatch()
{
    while (!levels_.empty()) {
        DirectoryLevel& top = *levels_.back();
        if (!top.parser.isValid()) {
            // The reference top dangles after this pop. The parent still stands on the directory
            // just finished, so it must advance or that directory would be entered again.
            levels_.pop_back();
            if (!levels_.empty())
                levels_.back()->parser.next();
            continue;
        }
        if (top.parser.isDirectory()) {
            WindowsPath subdirectory;
            combinePaths(top.directory, top.parser.getPath(), subdirectory);
            levels_.push_back(std::make_unique<DirectoryLevel>(subdirectory));
            continue;
        }
        // The pattern is tested on the bare file name; directories are entered whatever their
        // name.
        if (pattern_.empty() || matchWildcard(top.parser.getPath().getText(), pattern_)) {
            combinePaths(top.directory, top.parser.getPath(), current_);
            stripBasePath(startDirectory_, current_);
            return;
        }
        top.parser.next();
    }
}

} // namespace kvr::os
