#include "host/Error.h"
#include "host/Folders.h"
#include "host/Text.h"
#include "support/PrefixTest.h"

#include <fcntl.h>
#include <gtest/gtest.h>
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
    const auto folder = host::openFolder(u"C:\\D");
    ASSERT_TRUE(folder);

    host::FolderListing listing;
    ASSERT_TRUE(host::listFolder(*folder, 5, listing));
    std::vector<std::u16string> names;
    std::vector<bool> folders;
    for (const host::FolderEntry& entry : listing.entries) {
        names.push_back(entry.name);
        folders.push_back(entry.isFolder);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A.xml", u"b.txt", u"c.XML", u"Link", u"Sub"}));
    // A link to a folder is no folder of a walk.
    EXPECT_EQ(folders, (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(listing.namesRead, 5u);
    EXPECT_FALSE(listing.more);

    ASSERT_TRUE(host::listFolder(*folder, 3, listing));
    EXPECT_EQ(listing.entries.size(), 3u);
    EXPECT_EQ(listing.namesRead, 3u);
    EXPECT_TRUE(listing.more);

    EXPECT_EQ(host::openFolder(u"C:\\d\\b.txt"), nullptr);
    EXPECT_EQ(host::openFolder(u"C:\\missing"), nullptr);
    EXPECT_EQ(host::getLastError(), host::ErrorPathNotFound);
    EXPECT_EQ(host::openFolderAt(*folder, u"Link"), nullptr);
    EXPECT_EQ(host::getLastError(), host::ErrorCantResolveFilename);
}

} // namespace
