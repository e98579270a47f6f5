// Replacing a file the user has: the old bytes stay until the new ones are complete,
// and no temporary file stays behind, whatever fails.

#include "support/OsTestSupport.h"

#include "host/Error.h"
#include "host/Files.h"
#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/Messages.h"
#include "kvr/os/ReplacementFile.h"
#include "support/FullDisk.h"

#include <sys/acl.h>

#include <memory>
#include <set>
#include <thread>

namespace {

using kvr::os::FileSystem;
using kvr::os::ReplacementFile;
using kvr::os::WindowsPath;
using testsupport::raisedBy;

class Replacement : public ostest::PrefixTest {
protected:
    static void put(ReplacementFile& file, const std::string& bytes)
    {
        file.write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
};

TEST_F(Replacement, CommitReplacesTheFileAndKeepsItsPermissions)
{
    makeDirectory("dir");
    write("dir/Settings.xml", "old content", 0640);
    {
        ReplacementFile file(WindowsPath(u"C:\\dir\\settings.xml"));
        put(file, "new");
        // Until the commit, readers see the old file.
        EXPECT_EQ(read("dir/Settings.xml"), "old content");
        EXPECT_EQ(namesIn("dir").size(), 2u);
        put(file, " content, longer");
        file.commit();
        EXPECT_TRUE(file.getTemporaryPath().isEmpty());
    }
    EXPECT_EQ(read("dir/Settings.xml"), "new content, longer");
    EXPECT_EQ(modeOf("dir/Settings.xml"), 0640u);
    EXPECT_EQ(namesIn("dir"), std::set<std::string>{"Settings.xml"});

    // A missing target is created; close() commits as well.
    {
        ReplacementFile file(WindowsPath(u"C:\\dir\\fresh.txt"));
        put(file, "fresh");
        file.close();
    }
    EXPECT_EQ(read("dir/fresh.txt"), "fresh");
}

// Completing writes the content out and closes it; the target changes only at the
// commit, which may come from another thread.
TEST_F(Replacement, ACompletedFileReplacesTheTargetOnlyAtItsCommit)
{
    write("lib.so", "old library");
    auto file = std::make_unique<ReplacementFile>(WindowsPath(u"C:\\lib.so"));
    put(*file, "new library");
    file->complete();
    EXPECT_FALSE(file->isOpen());
    EXPECT_EQ(read("lib.so"), "old library");
    EXPECT_EQ(namesIn("").size(), 2u);
    std::thread([&] { file->commit(); }).join();
    EXPECT_EQ(read("lib.so"), "new library");
    EXPECT_EQ(namesIn(""), std::set<std::string>{"lib.so"});
}

TEST_F(Replacement, GivingUpLeavesTheOldFileAndNoTemporaryFile)
{
    write("keep.txt", "the user's data");
    struct Case {
        const char* name;
        std::function<void(ReplacementFile&)> giveUp;
    };
    const Case cases[] = {
        {"discard", [](ReplacementFile& file) { file.discard(); }},
        {"destroyed without a commit", [](ReplacementFile&) {}},
        {"completed, then destroyed", [](ReplacementFile& file) { file.complete(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ReplacementFile file(WindowsPath(u"C:\\keep.txt"));
            put(file, "half written");
            c.giveUp(file);
        }
        EXPECT_EQ(read("keep.txt"), "the user's data");
        EXPECT_EQ(namesIn(""), std::set<std::string>{"keep.txt"});
    }
}

TEST_F(Replacement, TargetsThatCannotBeReplacedAreRefusedUntouched)
{
    write("readonly.txt", "locked", 0444);
    makeDirectory("folder");
    struct Case {
        const char16_t* target;
        std::uint32_t hostError;
    };
    const Case cases[] = {
        {u"C:\\readonly.txt", host::ErrorAccessDenied},
        {u"C:\\folder", host::ErrorAccessDenied},
        {u"C:\\missing\\file.txt", host::ErrorPathNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kvr::StringConverter::toUtf8(c.target));
        const auto failure = raisedBy([&] { ReplacementFile file{WindowsPath(c.target)}; });
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->getMessageEntry(), &kvr::os::cat::MSG_OpenFileFailed);
        EXPECT_EQ(host::getLastError(), c.hostError);
    }
    EXPECT_EQ(read("readonly.txt"), "locked");
    EXPECT_EQ(namesIn(""), (std::set<std::string>{"folder", "readonly.txt"}));
}

// A full disk fails the write of the replacement, or of a copy over the file: the
// old bytes stay, and so does nothing else.
TEST_F(Replacement, FullDiskLeavesTheOldFileByteForByte)
{
    makeDirectory("small");
    const std::string old(20000, 'o');
    write("small/data.bin", old);
    write("big.bin", std::string(400000, 'n'));
    testsupport::FullDisk disk(prefix.host("small"), 128 * 1024);
    if (disk.mounted())
        write("small/data.bin", old);

    const auto failure = raisedBy([&] {
        ReplacementFile file(WindowsPath(u"C:\\small\\data.bin"));
        for (int i = 0; i < 40; ++i)
            put(file, std::string(10000, 'n'));
        file.commit();
    });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->getMessageEntry(), &kvr::os::cat::MSG_WriteFailed);
    EXPECT_TRUE(read("small/data.bin") == old);
    EXPECT_EQ(namesIn("small"), std::set<std::string>{"data.bin"});

    EXPECT_FALSE(host::copyFile(u"C:\\big.bin", u"C:\\small\\data.bin", false));
    EXPECT_TRUE(read("small/data.bin") == old);
    EXPECT_EQ(namesIn("small"), std::set<std::string>{"data.bin"});
    const auto copyFailure = raisedBy([] {
        FileSystem::copyFile(WindowsPath(u"C:\\big.bin"), WindowsPath(u"C:\\small\\data.bin"), kvr::os::MayOverwrite);
    });
    EXPECT_TRUE(copyFailure.has_value());
    EXPECT_TRUE(read("small/data.bin") == old);
    EXPECT_EQ(namesIn("small"), std::set<std::string>{"data.bin"});
}

} // namespace
