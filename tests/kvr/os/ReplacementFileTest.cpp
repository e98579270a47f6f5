// Replacing a file the user has: the old bytes stay until the new ones are complete,
// and no temporary file stays behind, whatever fails.

#include "support/OsTestSupport.h"

#include "host/Error.h"
#include "host/Files.h"
#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/Messages.h"
#include "kvr/os/OsFile.h"
#include "kvr/os/ReplacementFile.h"
#include "kvr/os/WindowsFileProperties.h"
#include "support/FullDisk.h"

#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

    // The folder as named in another letter case holds the temporary file too.
    {
        ReplacementFile file(WindowsPath(u"C:\\DIR\\Other.txt"));
        put(file, "other");
        EXPECT_EQ(namesIn("dir").size(), 3u);
        file.commit();
    }
    EXPECT_EQ(read("dir/Other.txt"), "other");
    EXPECT_EQ(namesIn("dir"), (std::set<std::string>{"Settings.xml", "fresh.txt", "Other.txt"}));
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

// A symbolic link at the target is replaced by the new file; what it points to keeps
// its bytes and its mode, and lends the new file nothing (a read-only file behind the
// link does not refuse the replacement).
TEST_F(Replacement, ALinkAtTheTargetIsReplacedNeverFollowed)
{
    makeDirectory("outside");
    makeDirectory("dir");
    write("outside/keep.txt", "not ours", 0444);
    struct Case {
        const char* name;
        const char* pointsTo;
    };
    const Case cases[] = {{"to a read-only file", "../outside/keep.txt"},
                          {"to a folder", "../outside"},
                          {"dangling", "../outside/nothing.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(prefix.host("dir/app.dll").c_str());
        ASSERT_EQ(::symlink(c.pointsTo, prefix.host("dir/app.dll").c_str()), 0);
        ReplacementFile file(WindowsPath(u"C:\\dir\\app.dll"));
        EXPECT_TRUE(file.isReplacing());
        put(file, "new library");
        file.complete();
        file.commit();
        struct stat entry {};
        ASSERT_EQ(::lstat(prefix.host("dir/app.dll").c_str(), &entry), 0);
        EXPECT_TRUE(S_ISREG(entry.st_mode));
        EXPECT_NE(entry.st_mode & 0200, 0u);
        EXPECT_EQ(read("dir/app.dll"), "new library");
        EXPECT_EQ(read("outside/keep.txt"), "not ours");
        EXPECT_EQ(modeOf("outside/keep.txt"), 0444u);
        EXPECT_EQ(namesIn("outside"), std::set<std::string>{"keep.txt"});
        EXPECT_EQ(namesIn("dir"), std::set<std::string>{"app.dll"});
    }
}

// Only what stood at the target needs its data on the disk before the rename; either
// way, completing ends the writing and the commit puts the whole content in place.
// The new file has its attributes and times before it takes the target's place, so
// nothing is set through the target's name afterwards; a read-only new file keeps the
// replaced file's other attributes, and one given up is removed all the same.
TEST_F(Replacement, PropertiesAreTheNewFilesOwnBeforeItTakesThePlace)
{
    makeDirectory("dir");
    write("dir/a.txt", "old");
    ASSERT_TRUE(host::setFileAttributes(u"C:\\dir\\a.txt", host::FileAttributeHidden));
    kvr::os::WindowsFileProperties properties;
    properties.setAttributes(host::FileAttributeArchive);
    properties.setReadOnly(true);
    ASSERT_EQ(properties.setLastWriteTime(kvr::AnsiTime(1000000000)), -1);
    {
        ReplacementFile file(WindowsPath(u"C:\\dir\\a.txt"));
        put(file, "new");
        file.setProperties(properties);
        file.complete();
        const WindowsPath temporary = file.getTemporaryPath();
        EXPECT_EQ(host::getFileAttributes(temporary.getText()),
                  host::FileAttributeArchive | host::FileAttributeReadOnly);
        EXPECT_EQ(host::getFileAttributes(u"C:\\dir\\a.txt"), host::FileAttributeHidden);
        file.commit();
    }
    kvr::AnsiTime written;
    kvr::os::WindowsFileProperties(WindowsPath(u"C:\\dir\\a.txt")).getLastWriteTime(written);
    EXPECT_EQ(written.getTime(), 1000000000);
    EXPECT_EQ(host::getFileAttributes(u"C:\\dir\\a.txt"), host::FileAttributeArchive | host::FileAttributeReadOnly);

    ::chmod(prefix.host("dir/a.txt").c_str(), 0644);
    ASSERT_TRUE(host::setFileAttributes(u"C:\\dir\\a.txt", host::FileAttributeHidden));
    {
        ReplacementFile file(WindowsPath(u"C:\\dir\\a.txt"));
        put(file, "read-only");
        file.setReadOnly();
        file.commit();
    }
    EXPECT_EQ(read("dir/a.txt"), "read-only");
    EXPECT_EQ(host::getFileAttributes(u"C:\\dir\\a.txt"), host::FileAttributeHidden | host::FileAttributeReadOnly);
    {
        ReplacementFile file(WindowsPath(u"C:\\dir\\b.txt"));
        put(file, "given up");
        file.setReadOnly();
        file.complete();
    }
    EXPECT_EQ(namesIn("dir"), std::set<std::string>{"a.txt"});
}

TEST_F(Replacement, OnlyWhatStoodAtTheTargetIsReplacing)
{
    write("old.txt", "old");
    for (const char16_t* target : {u"C:\\old.txt", u"C:\\new.txt"}) {
        const bool existed = std::u16string_view(target) == u"C:\\old.txt";
        SCOPED_TRACE(existed);
        ReplacementFile file{WindowsPath(target)};
        EXPECT_EQ(file.isReplacing(), existed);
        put(file, "complete content");
        file.complete();
        EXPECT_FALSE(file.isOpen());
        EXPECT_TRUE(raisedBy([&] { put(file, "more"); }).has_value());
        file.makeDurable();
        file.commit();
    }
    EXPECT_EQ(read("old.txt"), "complete content");
    EXPECT_EQ(read("new.txt"), "complete content");
    EXPECT_EQ(namesIn(""), (std::set<std::string>{"new.txt", "old.txt"}));
}

// A process killed while it replaced a file leaves its temporary file; a later run
// removes it, and only it: not those of running processes, not other files, folders
// or links of similar names.
// A folder below the common application data folder, where other users may put
// anything, is opened once, its missing levels made, and its entries are replaced
// through it. What others put in the way (a link or a file where a level of the folder
// belongs, anything at the name of a file that may replace nothing) is told as in the
// way, naming it, and changes nothing; what stands at a name that may be replaced gives
// way, a folder moved aside.
TEST_F(Replacement, AnOpenFolderThatOthersMayWriteHasItsEntriesReplacedThroughIt)
{
    makeDirectory("ProgramData");
    makeDirectory("outside");
    const auto inTheWay = [](const std::function<void()>& action, const std::u16string& named) {
        const auto raised = raisedBy(action);
        if (!raised)
            return testing::AssertionFailure() << "nothing raised";
        if (raised->getMessageEntry() != &kvr::os::cat::MSG_EntryInTheWay)
            return testing::AssertionFailure() << kvr::StringConverter::toUtf8(raised->toWString());
        if (raised->toWString().find(u"'" + named + u"'") == std::u16string::npos)
            return testing::AssertionFailure() << "not named: " << kvr::StringConverter::toUtf8(raised->toWString());
        return testing::AssertionSuccess();
    };
    const WindowsPath data(u"C:\\ProgramData\\Vantrel\\1.5\\1.5.0");
    makeDirectory("ProgramData/Vantrel");
    ASSERT_EQ(::symlink(prefix.host("outside").c_str(), prefix.host("ProgramData/Vantrel/1.5").c_str()), 0);
    EXPECT_TRUE(inTheWay([&] { kvr::os::OpenFolder::openMaking(data); }, u"C:\\ProgramData\\Vantrel\\1.5"));
    ::unlink(prefix.host("ProgramData/Vantrel/1.5").c_str());
    write("ProgramData/Vantrel/1.5", "a file");
    EXPECT_TRUE(inTheWay([&] { kvr::os::OpenFolder::openMaking(data); }, u"C:\\ProgramData\\Vantrel\\1.5"));
    ::unlink(prefix.host("ProgramData/Vantrel/1.5").c_str());
    EXPECT_TRUE(namesIn("outside").empty());

    const kvr::os::OpenFolder folder = kvr::os::OpenFolder::openMaking(data);
    ASSERT_TRUE(folder.isOpen());
    makeDirectory("ProgramData/Vantrel/1.5/1.5.0/Vorn.uopt");
    write("ProgramData/Vantrel/1.5/1.5.0/Settings.cmm", "another machine");
    {
        const auto file = kvr::base::makeSmartPointer<ReplacementFile>(folder, u"Vorn.uopt");
        put(*file, "new options");
        file->commit();
    }
    auto copy = kvr::base::makeSmartPointer<ReplacementFile>(folder, u"Settings.cmm", kvr::os::MayNotOverwrite);
    put(*copy, "the copy");
    EXPECT_TRUE(inTheWay([&] { copy->commit(); }, data.getText() + u"\\Settings.cmm"));
    EXPECT_EQ(read("ProgramData/Vantrel/1.5/1.5.0/Vorn.uopt"), "new options");
    EXPECT_EQ(read("ProgramData/Vantrel/1.5/1.5.0/Settings.cmm"), "another machine");
    EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5/1.5.0"),
              (std::set<std::string>{"Settings.cmm", "Vorn.uopt", "Vorn.uopt (moved aside)"}));
}

TEST_F(Replacement, TheLeftoversOfAKilledWriterAreRemovedLater)
{
    makeDirectory("dir");
    write("dir/Settings.cmm", "the user's settings");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed while writing: no destructor runs.
        auto* file = new ReplacementFile(WindowsPath(u"C:\\dir\\Settings.cmm"));
        file->write("partial", 7);
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string gone = std::to_string(child);
    const std::string own = std::to_string(::getpid());
    const std::set<std::string> kept = {"Settings.cmm",
                                        ".Settings.cmm." + own + "-7.tmp",
                                        ".Vorn.uopt.1-0.tmp",
                                        ".folder." + gone + "-2.tmp",
                                        ".link." + gone + "-3.tmp",
                                        "." + gone + "-4.tmp",
                                        ".x." + gone + "-.tmp",
                                        ".x." + gone + "-5.tmp.bak",
                                        "x." + gone + "-6.tmp"};
    for (const std::string& name : kept)
        if (name.find("folder") != std::string::npos)
            makeDirectory("dir/" + name);
        else if (name.find("link") != std::string::npos)
            ASSERT_EQ(::symlink("Settings.cmm", prefix.host("dir/" + name).c_str()), 0);
        else if (name != "Settings.cmm")
            write("dir/" + name, "x");
    write("dir/.a-b.c.txt." + gone + "-11.tmp", "left by the same writer");
    EXPECT_EQ(namesIn("dir").size(), kept.size() + 2);

    ReplacementFile::removeLeftovers(WindowsPath(u"C:\\dir"));
    EXPECT_EQ(namesIn("dir"), kept);
    EXPECT_EQ(read("dir/Settings.cmm"), "the user's settings");
    // A missing folder has none.
    ReplacementFile::removeLeftovers(WindowsPath(u"C:\\missing"));
}

} // namespace
