/*
 * Walks a tree as a queue: folders_ lists the folders met, nextFolder_ marks the next one to open,
 * and files_ holds the matches of the folder listed last. moveToMatch() hands out files_, then
 * opens and lists the next folder, whose subfolders join the end of the queue; that gives the
 * breadth-first order. With a layout the queue runs twice, first over the layout's folders and
 * then, after leaveLayout(), from the start directory again. Folders are known by their index in
 * folders_, in held_ too, so held_ must be emptied whenever folders_ is cut back.
 */
#include "kvr/os/walk/BreadthFirstFileSystemParser.h"

#include "host/Folders.h"
#include "kvr/Exception.h"
#include "kvr/Identifiable.h"
#include "kvr/Translation.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/Messages.h"

#include <algorithm>

namespace kvr::os {

namespace {

// Enough for the folders above the ones being walked in any tree that holds more
// than a handful of folders per level; each costs a descriptor.
constexpr std::size_t heldFolders = 16;

} // namespace

BreadthFirstFileSystemParser::BreadthFirstFileSystemParser(const WindowsPath& startDirectory,
                                                           const std::u16string& pattern, const Bounds& bounds)
    : BreadthFirstFileSystemParser(startDirectory, pattern, bounds, Layout())
{}

BreadthFirstFileSystemParser::BreadthFirstFileSystemParser(const WindowsPath& startDirectory,
                                                           const std::u16string& pattern, const Bounds& bounds,
                                                           Layout layout)
    : startDirectory_(startDirectory), pattern_(pattern), bounds_(bounds), layout_(std::move(layout))
{
    // Zero openings end the walk before the start directory is touched: no exception, just an
    // invalid parser that names its bound.
    if (bounds_.folderOpenings == 0) {
        stopAtBound(Bound::FolderOpenings);
        return;
    }
    ++openings_;
    start_ = host::openFolder(startDirectory.getText());
    inLayout_ = !layout_.levels.empty();
    // Index 0 is its own parent, so climbs through parent have to stop there. It is listed right
    // here, hence the queue starts at 1.
    folders_.push_back({0, {}, startDirectory.getText().size(), 0, true});
    nextFolder_ = 1;
    // A name bound reached here is no failure: list() returns true for it, and moveToMatch() then
    // ends the walk.
    if (!start_ || !list(0, start_))
        throw Exception(LogTextBase(&cat::MSG_CanNotFindFiles), KVR_SITE(cat::FNC_start, cat::CLS_DirectoryParser),
                        std::make_unique<LogDataWString>(markDeveloperText(getLastErrorText())));
    moveToMatch();
}

BreadthFirstFileSystemParser::~BreadthFirstFileSystemParser() = default;

bool BreadthFirstFileSystemParser::equals(const DirectoryParser& other) const
{
    const auto* parser = downcast<const BreadthFirstFileSystemParser>(&other);
    return isValid() == parser->isValid();
}

void BreadthFirstFileSystemParser::next()
{
    if (valid_)
        moveToMatch();
}

// Meant for a current match: listed_ changes with each listing, and listedPath_ follows when the
// first match of that listing is reported.
OpenFolder BreadthFirstFileSystemParser::getFolder() const
{
    OpenFolder folder;
    folder.folder_ = listed_;
    folder.path_ = listedPath_.empty() ? startDirectory_ : startDirectory_ / WindowsPath(listedPath_);
    return folder;
}

void BreadthFirstFileSystemParser::moveToMatch()
{
    valid_ = false;
    while (!stoppedAt_) {
        if (nextFile_ < files_.size()) {
            // Tested only when one more match is waiting: with a bound of 2, a tree of two matches
            // ends normally, and a third match stops the walk.
            if (reported_ == bounds_.files) {
                stopAtBound(Bound::Files);
                return;
            }
            ++reported_;
            // Made for the folders that hold a match only: a path costs its depth.
            if (nextFile_ == 0)
                listedPath_ = relativePath(listedFolder_);
            const std::u16string& name = files_[nextFile_++];
            current_ = WindowsPath(listedPath_.empty() ? name : listedPath_ + u'\\' + name);
            valid_ = true;
            return;
        }
        // Comes after files_ is used up, so the file found by name is still reported, and before
        // the layout is left, so a spent layout budget ends the whole walk.
        if (stopAfterFiles_) {
            stopAtBound(*stopAfterFiles_);
            return;
        }
        // leaveLayout() fills files_ and folders_ anew, so the loop must look at both again before
        // it takes the walk as finished.
        if (nextFolder_ == folders_.size() && inLayout_) {
            leaveLayout();
            continue;
        }
        if (nextFolder_ == folders_.size()) {
            held_.clear();
            start_.reset();
            listed_.reset();
            return;
        }
        // The index moves on before the opening, so a folder that fails is passed over. If a bound
        // made open() fail, stoppedAt_ ends the loop.
        const std::size_t folder = nextFolder_++;
        if (const Held open = this->open(folder))
            list(folder, open);
    }
}

BreadthFirstFileSystemParser::Held BreadthFirstFileSystemParser::held(std::size_t folder)
{
    if (folder == 0)
        return start_;
    const auto found = std::find_if(held_.begin(), held_.end(), [&](const auto& item) { return item.first == folder; });
    if (found == held_.end())
        return nullptr;
    // Moves the folder to the back as the one used last: with 3, 5, 7 held, asking for 3 leaves 5,
    // 7, 3, and hold() would drop 5 first.
    std::rotate(found, found + 1, held_.end());
    return held_.back().second;
}

void BreadthFirstFileSystemParser::hold(std::size_t folder, Held open)
{
    if (held_.size() == heldFolders)
        held_.erase(held_.begin());
    held_.emplace_back(folder, std::move(open));
}

// Climbs to the nearest held folder, then opens downwards from it. If 9 lies in 4 and 4 in 1, and
// only 1 is held, way becomes 9, 4; 4 is opened from 1 and 9 from 4, which costs two openings.
// start_ must be open, since it is what ends the climb at index 0.
BreadthFirstFileSystemParser::Held BreadthFirstFileSystemParser::open(std::size_t folder)
{
    // The folders between the nearest held one and this, from the top down.
    std::vector<std::size_t> way;
    Held open;
    for (std::size_t at = folder; !(open = held(at)); at = folders_[at].parent)
        way.push_back(at);
    for (auto level = way.rbegin(); level != way.rend(); ++level) {
        if (openings_ == bounds_.folderOpenings) {
            stopAtBound(Bound::FolderOpenings);
            return nullptr;
        }
        ++openings_;
        open = host::openFolderAt(*open, folders_[*level].name);
        if (!open)
            return nullptr;
        hold(*level, open);
    }
    return open;
}

bool BreadthFirstFileSystemParser::list(std::size_t folder, const Held& open)
{
    // A copy, because adding subfolders to folders_ below may move its elements.
    const Folder listed = folders_[folder];
    const bool leaf = isLayoutLeaf(listed);
    const auto matches = [&](const std::u16string& name) { return pattern_.empty() || matchWildcard(name, pattern_); };
    // Names that would make a path longer than the walk takes are passed over as they
    // are read.
    const std::size_t longestName =
        listed.pathLength < bounds_.pathLength ? bounds_.pathLength - listed.pathLength - 1 : 0;
    std::optional<host::FolderEntry> first;
    if (inLayout_ && leaf && !layout_.firstFile.empty() && layout_.firstFile.size() <= longestName) {
        first = host::findEntry(*open, layout_.firstFile);
        if (first && (first->isFolder || !matches(first->name)))
            first.reset();
    }
    host::FolderListing listing;
    bool read = false;
    if (inLayout_) {
        // The layout's folders alone, and in the last level's folders the files but the
        // one reported first.
        const auto layoutName = [&](std::u16string_view name, bool isFolder) {
            // In a last-level folder depth equals levels.size(), so the test of leaf must come
            // before the indexing.
            if (isFolder)
                return !leaf && layout_.levels[listed.depth](name);
            return leaf && !(first && name == first->name) && matches(std::u16string(name));
        };
        read = host::listFolder(*open, {layout_.names - layoutNamesRead_, longestName, bounds_.listingBytes}, listing,
                                layoutName);
        if (read)
            layoutNamesRead_ += listing.namesRead;
    } else {
        read = host::listFolder(*open, {bounds_.names - namesRead_, longestName, bounds_.listingBytes}, listing);
        if (read)
            namesRead_ += listing.namesRead;
    }
    // Nothing has been changed yet, and the earlier files_ is used up, so the caller can simply go
    // on to the next folder.
    if (!read && !first)
        return false;
    files_.clear();
    nextFile_ = 0;
    listed_ = open;
    listedFolder_ = folder;
    if (first)
        files_.push_back(std::move(first->name));
    if (!read)
        return false;
    // The entries of a listing cut short are not used; at most the file found by name is reported
    // before the walk stops.
    if (listing.more) {
        stopAfterFiles_ = inLayout_ ? Bound::LayoutNames : Bound::Names;
        return true;
    }
    if (listing.tooLarge) {
        leaveOut(folder);
        return true;
    }
    // Beyond the layout, the files of its last level's folders were reported already.
    const bool filesReported = !inLayout_ && leaf;
    for (host::FolderEntry& entry : listing.entries) {
        const std::size_t length = listed.pathLength + 1 + entry.name.size();
        if (entry.isFolder) {
            const std::size_t depth = listed.depth + 1;
            // A folder belongs to the layout only below one that does. With two levels, a folder
            // at depth 3 fails the size test before levels is indexed.
            const bool onLayout =
                listed.onLayout && depth <= layout_.levels.size() && layout_.levels[depth - 1](entry.name);
            folders_.push_back({folder, std::move(entry.name), length, depth, onLayout});
        } else if (!filesReported && matches(entry.name)) {
            files_.push_back(std::move(entry.name));
        }
    }
    return true;
}

// Starts the second pass. held_ is cleared because its indices would now name other folders.
// start_ stays open, and openings_ and reported_ run on, so those two bounds cover both passes
// together.
void BreadthFirstFileSystemParser::leaveLayout()
{
    inLayout_ = false;
    held_.clear();
    listed_.reset();
    files_.clear();
    nextFile_ = 0;
    folders_.resize(1);
    nextFolder_ = 1;
    // A start directory that can no longer be listed ends the walk.
    if (!list(0, start_))
        folders_.resize(1);
}

// Collects the names from the folder upwards and joins them in reverse: sub, dir becomes dir\sub.
// The start directory gives an empty path.
std::u16string BreadthFirstFileSystemParser::relativePath(std::size_t folder) const
{
    std::vector<const std::u16string*> names;
    for (std::size_t at = folder; at != 0; at = folders_[at].parent)
        names.push_back(&folders_[at].name);
    std::u16string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.empty())
            path += u'\\';
        path += **name;
    }
    return path;
}

void BreadthFirstFileSystemParser::leaveOut(std::size_t folder)
{
    if (folderLeftOut_)
        return;
    const std::u16string relative = relativePath(folder);
    const WindowsPath path = relative.empty() ? startDirectory_ : startDirectory_ / WindowsPath(relative);
    folderLeftOut_.emplace(LogText(&cat::MSG_FolderLeftOutOfWalk, markDeveloperText(path.getText()),
                                   static_cast<std::uint64_t>(bounds_.listingBytes)),
                           KVR_SITE(cat::FNC_next, cat::CLS_DirectoryParser), LogTypeWarning);
}

// Empties folders_ as well, so a caller that holds an index into it must return at once, as open()
// does.
void BreadthFirstFileSystemParser::stopAtBound(Bound bound)
{
    stoppedAt_ = bound;
    valid_ = false;
    held_.clear();
    start_.reset();
    listed_.reset();
    files_.clear();
    folders_.clear();
}

} // namespace kvr::os
