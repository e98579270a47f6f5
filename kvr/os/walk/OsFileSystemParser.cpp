/*
 * Walks one directory through a host search handle, holding one entry at a time. The constructor
 * opens the search and loads the first entry, and next() loads the following one; both then step
 * over the dot entries when asked to. A null search_ marks the end, so isValid() turns false as
 * soon as the search runs out.
 */
#include "kvr/os/walk/OsFileSystemParser.h"

#include "host/Error.h"
#include "host/Files.h"
#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/Messages.h"

namespace kvr::os {

namespace {

[[noreturn]] void throwCanNotFindFiles(const LogLocation& location)
{
    throw Exception(LogTextBase(&cat::MSG_CanNotFindFiles), location,
                    std::make_unique<LogDataWString>(markDeveloperText(getLastErrorText())));
}

} // namespace

OsFileSystemParser::OsFileSystemParser(const WindowsPath& directory, const std::u16string& pattern, bool skipDots)
    : skipDots_(skipDots)
{
    start(directory, pattern.empty() ? std::u16string(defaultSearchPattern) : pattern);
    skipDotEntries();
}

OsFileSystemParser::OsFileSystemParser(const WindowsPath& directory, bool skipDots)
    : OsFileSystemParser(directory, defaultSearchPattern, skipDots)
{
}

// Defined here because the header only forward-declares host::DirectorySearch, and unique_ptr
// needs the complete type to delete it.
OsFileSystemParser::~OsFileSystemParser() = default;

void OsFileSystemParser::start(const WindowsPath& directory, const std::u16string& pattern)
{
    WindowsPath searchPath(directory);
    searchPath.append(pattern);
    host::FindData data;
    search_ = host::findFirstFile(searchPath.getText(), data);
    if (!search_) {
        // Only this error means an empty result: search_ stays null and the parser starts at its
        // end. Other errors throw.
        if (host::getLastError() == host::ErrorFileNotFound)
            return;
        throwCanNotFindFiles(KVR_SITE(cat::FNC_start, cat::CLS_DirectoryParser));
    }
    current_ = WindowsPath(data.name);
    currentIsDirectory_ = data.attributes & host::FileAttributeDirectory;
}

void OsFileSystemParser::moveOn()
{
    if (!search_)
        return;
    host::FindData data;
    if (!search_->next(data)) {
        if (host::getLastError() != host::ErrorNoMoreFiles)
            throwCanNotFindFiles(KVR_SITE(cat::FNC_start, cat::CLS_DirectoryParser));
        // current_ keeps the last name after the end, and equals() still compares it.
        search_.reset();
        return;
    }
    current_ = WindowsPath(data.name);
    currentIsDirectory_ = data.attributes & host::FileAttributeDirectory;
}

void OsFileSystemParser::next()
{
    moveOn();
    skipDotEntries();
}

void OsFileSystemParser::skipDotEntries()
{
    if (!skipDots_)
        return;
    // A loop, because the two dot entries can follow each other; moveOn() clears search_ at the
    // end, which stops it.
    while (search_ && (current_.compare(u".") == 0 || current_.compare(u"..") == 0))
        moveOn();
}

bool OsFileSystemParser::equals(const DirectoryParser& other) const
{
    const auto* parser = downcast<const OsFileSystemParser>(&other);
    return search_ == parser->search_ && current_.getKind() == parser->current_.getKind() &&
           current_.compare(parser->current_.getText()) == 0;
}

} // namespace kvr::os
