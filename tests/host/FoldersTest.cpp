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

TEST_F(HostFolders, OneContentUnderTwoNamesHasOneIdentityUntilItChanges)
{
    makeDirectory("d");
    write("d/a", "content");
    write("d/copy", "content");
    ASSERT_EQ(::link(prefix.host("d/a").c_str(), prefix.host("d/linked").c_str()), 0);
    ASSERT_EQ(::symlink(prefix.host("d/a").c_str(), prefix.host("d/symbolic").c_str()), 0);
    const auto folder = host::openFolder(u"C:\\d");
    ASSERT_TRUE(folder);
    auto byPath = [](const std::u16string& path) {
        host::FileIdentity identity;
        EXPECT_TRUE(host::getFileIdentity(path, identity)) << host::toUtf8(path);
        return identity;
    };
    auto inFolder = [&](const std::u16string& name) {
        host::FileIdentity identity;
        EXPECT_TRUE(host::getFileIdentityAt(*folder, name, identity)) << host::toUtf8(name);
        return identity;
    };
    const host::FileIdentity a = byPath(u"C:\\d\\a");
    EXPECT_EQ(inFolder(u"a"), a);
    EXPECT_EQ(byPath(u"C:\\d\\LINKED"), a);
    EXPECT_NE(byPath(u"C:\\d\\copy"), a);
    // Outside the shared folder a path follows a link; a name in a folder never does.
    EXPECT_EQ(byPath(u"C:\\d\\symbolic"), a);
    EXPECT_NE(inFolder(u"symbolic"), a);

    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, prefix.host("d/a").c_str(), times, 0), 0);
    const host::FileIdentity touched = byPath(u"C:\\d\\a");
    EXPECT_NE(touched, a);
    EXPECT_EQ(byPath(u"C:\\d\\linked"), touched);
    write("d/a", "other!!");
    EXPECT_NE(byPath(u"C:\\d\\a"), touched);

    host::FileIdentity none;
    EXPECT_FALSE(host::getFileIdentity(u"C:\\d\\missing", none));
    EXPECT_EQ(host::getLastError(), host::ErrorFileNotFound);
    EXPECT_FALSE(host::getFileIdentityAt(*folder, u"missing", none));
}

} // namespace
