/*
 * Plants small folder trees under a test prefix, opens them by Windows path and checks what a
 * listing returns: its order, which entries count as folders, and how each bound cuts it short. A
 * folder must be opened before it can be listed, and the listing then reports its entries along
 * with how many names were read and whether a bound stopped it.
 */
#include "host/Error.h"
#include "host/Folders.h"
#include "host/Text.h"
#include "support/PlantedTree.h"
#include "support/PrefixTest.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class HostFolders : public testsupport::PrefixTest {};

TEST_F(HostFolders, AListingIsSortedAsNtfsListsAndReadsNoMoreNamesThanAllowed)
{
    makeDirectory("d");
    makeDirectory("d/Sub");
    makeDirectory("elsewhere");
    for (const char* name : {"b.txt", "A.xml", "c.XML"})
        write(std::string("d/") + name, "x");
    ASSERT_EQ(::symlink(prefix.host("elsewhere").c_str(), prefix.host("d/Link").c_str()), 0);
    // The folder was made as "d", so this open also shows that case is ignored in a path.
    const auto folder = host::openFolder(u"C:\\D");
    ASSERT_TRUE(folder);

    host::FolderListing listing;
    ASSERT_TRUE(host::listFolder(*folder, {.names = 5}, listing));
    std::vector<std::u16string> names;
    std::vector<bool> folders;
    for (const host::FolderEntry& entry : listing.entries) {
        names.push_back(entry.name);
        folders.push_back(entry.isFolder);
    }
    // Case is ignored in the order: by plain code units "Link" and "Sub" would come before
    // "b.txt".
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A.xml", u"b.txt", u"c.XML", u"Link", u"Sub"}));
    // A link to a folder is no folder of a walk.
    EXPECT_EQ(folders, (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(listing.namesRead, 5u);
    // Reading exactly as many names as allowed leaves nothing over, so five of five is not "more".
    EXPECT_FALSE(listing.more);

    // The same listing is passed again with its five entries still in it; a size of 3 shows they
    // are replaced, not added to. Which three come back is left open.
    ASSERT_TRUE(host::listFolder(*folder, {.names = 3}, listing));
    EXPECT_EQ(listing.entries.size(), 3u);
    EXPECT_EQ(listing.namesRead, 3u);
    EXPECT_TRUE(listing.more);

    EXPECT_EQ(host::openFolder(u"C:\\d\\b.txt"), nullptr);
    EXPECT_EQ(host::openFolder(u"C:\\missing"), nullptr);
    // Checked right after the missing folder, before another failing call can set a different
    // error.
    EXPECT_EQ(host::getLastError(), host::ErrorPathNotFound);
    EXPECT_EQ(host::openFolderAt(*folder, u"Link"), nullptr);
    EXPECT_EQ(host::getLastError(), host::ErrorCantResolveFilename);
}

// A listing keeps no name longer than it may (in UTF-16 code units, whatever the bytes
// of its UTF-8) and passes over such names before they count against the bytes it may
// keep; past those bytes it stops reading, keeping nothing, so that a folder stuffed
// with names costs no more memory than its bound.
TEST_F(HostFolders, AListingKeepsNoLongerNamesAndNoMoreBytesThanItMay)
{
    makeDirectory("few");
    // In UTF-8 these take 9, 10, 6, 10 and 11 bytes, 46 together; the second is 10 bytes but only
    // 9 UTF-16 units.
    for (const char* name : {"short.txt", "\xC3\x84rger.txt", "\xE6\x97\xA5\xE6\x9C\xAC", "ten bytes.", "eleven.byte"})
        write(std::string("few/") + name, "");
    makeDirectory("many");
    ASSERT_TRUE(testsupport::plantNames(prefix.host("many"), 1000, 100));
    constexpr std::size_t all = std::numeric_limits<std::size_t>::max();
    // With 45 bytes allowed, only the fifth name can pass the bound, in whatever order they are
    // read. In "many", 100 names fill 10000 bytes and the 101st passes it; at 99 units all 1000
    // are skipped uncounted.
    const struct {
        const char* name;
        const char* folder;
        host::ListingBounds bounds;
        std::vector<std::u16string> kept;
        std::size_t namesRead;
        bool tooLarge;
    } cases[] = {
        {"names of nine units", "few", {all, 9, all}, {u"short.txt", u"\u00C4rger.txt", u"\u65E5\u672C"}, 5, false},
        {"every name in its bytes",
         "few",
         {all, all, 46},
         {u"eleven.byte", u"short.txt", u"ten bytes.", u"\u00C4rger.txt", u"\u65E5\u672C"},
         5,
         false},
        {"a byte fewer", "few", {all, all, 45}, {}, 5, true},
        {"a hundred names of a hundred bytes", "many", {all, all, 10000}, {}, 101, true},
        {"names longer than kept", "many", {all, 99, 10000}, {}, 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = host::openFolder(u"C:\\" + host::fromUtf8(c.folder));
        ASSERT_TRUE(folder);
        host::FolderListing listing;
        ASSERT_TRUE(host::listFolder(*folder, c.bounds, listing));
        EXPECT_EQ(listing.namesRead, c.namesRead);
        EXPECT_EQ(listing.tooLarge, c.tooLarge);
        // Running out of bytes is told by tooLarge alone; "more" stays false even where reading
        // stopped early.
        EXPECT_FALSE(listing.more);
        std::vector<std::u16string> names;
        for (const host::FolderEntry& entry : listing.entries)
            names.push_back(entry.name);
        EXPECT_EQ(names, c.kept);
    }
}

} // namespace
