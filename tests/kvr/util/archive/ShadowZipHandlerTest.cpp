// Archives updated through a shadow copy: which entries come back encrypted after a
// commit, where the decrypted copies live, and that a commit that fails leaves the
// archive file exactly as it was.

#include "host/Paths.h"
#include "kvr/os/FileBase.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/WindowsFileProperties.h"
#include "kvr/os/Messages.h"
#include "kvr/util/Messages.h"
#include "kvr/util/archive/ZipfileHandler.h"

#include "support/ArchiveTools.h"
#include "support/FullDisk.h"
#include "support/Raises.h"
#include "support/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/mount.h>
#include <sys/stat.h>

namespace {

using testsupport::win;
using kvr::base::StreamPointer;
using kvr::os::FileBase;
using kvr::os::WindowsPath;
using kvr::util::ShadowZipHandler;
using kvr::util::ZipPassword;

const std::string secret = "shadow secret";

ZipPassword password() { return ZipPassword(secret.begin(), secret.end()); }

// Takes the mode from the host's file system, since the Windows path has to be translated first.
// The mask drops the file type and keeps the permission bits. If stat fails, the zeroed structure
// yields 0, which matches none of the expected modes.
mode_t hostMode(const WindowsPath& path)
{
    struct stat st {};
    ::stat(host::toHostPath(path.getText()).c_str(), &st);
    return st.st_mode & 07777;
}

// Closes the stream itself, so the entry is complete before a rename or commit that follows.
void writeEntry(ShadowZipHandler& handler, const char16_t* path, const std::string& content)
{
    StreamPointer out = handler.create(WindowsPath(path));
    out->write(content.data(), static_cast<std::uint32_t>(content.size()));
    out->close();
}

class ShadowZip : public testsupport::ArchiveToolTest {
protected:
    // An archive of encrypted and plain entries with a manifest, as earlier programs
    // wrote the settings archives.
    std::string makeArchive(const std::string& relative)
    {
        // An empty password stores the entry in the clear. Besides the plain and encrypted entries
        // that stay put, one is there to be moved out of its folder and one to be deleted.
        const std::string bytes = ziptest::zipBytes({
            {u"__manifest__.xml", "manifest", ""},
            {u"old-secret.txt", "old secret", secret},
            {u"old-clear.txt", "old clear", ""},
            {u"dir\\moved.txt", "moved", secret},
            {u"gone.txt", "gone", secret},
        });
        write(relative, bytes);
        return bytes;
    }
};

struct UpdateCase {
    const char* name;
    // Handed to the handler as its last argument; the other arguments are the same in both cases.
    bool singlePassword;
    // Whether the entry that was stored in the clear comes back encrypted.
    bool clearBecomesEncrypted;
};

class ShadowUpdate : public ShadowZip, public testing::WithParamInterface<UpdateCase> {};

TEST_P(ShadowUpdate, CommitRebuildsTheArchiveWithEachEntrysPassword)
{
    if (!haveTool("python3"))
        GTEST_SKIP() << "python3 comes with scripts/setup";
    makeArchive("settings.zip");
    {
        // The handler lives in its own scope, so the archive is inspected after the shadow has
        // been given up.
        ShadowZipHandler handler(win("settings.zip"), password(), false, true, GetParam().singlePassword);
        // The decrypted copies are the user's alone.
        EXPECT_EQ(hostMode(handler.getRootPath()), 0700u);
        EXPECT_EQ(hostMode(handler.getFullPath(WindowsPath(u"old-secret.txt"))), 0600u);

        // Changes of every kind go into one commit: an added, a moved and a deleted entry, and an
        // empty directory. The directory leaves no trace in the archive, as the expected list
        // shows.
        writeEntry(handler, u"new.txt", "new");
        EXPECT_EQ(hostMode(handler.getFullPath(WindowsPath(u"new.txt"))), 0600u);
        handler.rename(WindowsPath(u"dir\\moved.txt"), WindowsPath(u"moved.txt"));
        handler.deleteFile(WindowsPath(u"gone.txt"));
        handler.createDirectory(WindowsPath(u"empty"));
        handler.commit();
        // A second commit through the same handler must build on the first: its result has to hold
        // new.txt and moved.txt as well as second.txt.
        writeEntry(handler, u"second.txt", "second commit");
        handler.commit();
        // Both checks run after the commits, so they have to hold for the rebuilt archive.
        EXPECT_TRUE(handler.checkPassword(false));
        EXPECT_TRUE(handler.checkIntegrity());
    }

    const auto entries = listWithPython("settings.zip", password());
    // Each name maps to whether it is encrypted and to its content. The manifest stays in the
    // clear even with a single password; old-clear.txt is the one entry whose encryption depends
    // on the case.
    std::map<std::string, std::pair<bool, std::string>> expected = {
        {"__manifest__.xml", {false, "manifest"}},
        {"old-secret.txt", {true, "old secret"}},
        {"old-clear.txt", {GetParam().clearBecomesEncrypted, "old clear"}},
        {"moved.txt", {true, "moved"}},
        {"new.txt", {true, "new"}},
        {"second.txt", {true, "second commit"}},
    };
    // Equal counts, together with the check that each name found is expected, mean that the two
    // sets are the same, so neither gone.txt nor dir\moved.txt can remain.
    EXPECT_EQ(entries.size(), expected.size());
    for (const auto& [name, entry] : entries) {
        SCOPED_TRACE(name);
        // Must come before the lookups below, because operator[] on a map would insert an unknown
        // name with default values.
        ASSERT_TRUE(expected.count(name)) << "not expected in the archive";
        EXPECT_EQ(entry.encrypted, expected[name].first);
        EXPECT_TRUE(entry.readable);
        EXPECT_EQ(entry.content, expected[name].second);
    }
}

INSTANTIATE_TEST_SUITE_P(Records, ShadowUpdate,
                         testing::Values(UpdateCase{"EachEntryItsOwn", false, false},
                                         UpdateCase{"SinglePassword", true, true}),
                         [](const testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

TEST_F(ShadowZip, AMissingArchiveStartsEmptyAndCommitCreatesIt)
{
    // Declared outside the handler's scope so that the path can still be checked once the handler
    // is gone.
    WindowsPath root;
    {
        ShadowZipHandler handler(win("new.zip"), password(), false, true, false);
        root = handler.getRootPath();
        // With no archive there is nothing for the password to contradict, so it is accepted.
        EXPECT_TRUE(handler.checkPassword(true));
        // The shadow folder is there from the start, but empty.
        EXPECT_TRUE(kvr::os::DirectoryIterator(root, true).isEnd());
        writeEntry(handler, u"a\\b.txt", "b");
        handler.commit();
    }
    EXPECT_FALSE(kvr::os::FileSystem::exists(root)) << "the shadow goes with the handler";
    EXPECT_EQ(ziptest::readEntry(read("new.zip"), u"a\\b.txt", secret), "b");
}

// However an entry is spelt when it is written (either separator, "." components,
// doubled separators, another letter case), the archive is written with it encrypted:
// Python's zipfile reads each entry with the password and none without it.
TEST_F(ShadowZip, EveryEntryOfAnEncryptedArchiveIsEncryptedWhateverItsSpelling)
{
    if (!haveTool("python3"))
        GTEST_SKIP() << "python3 comes with scripts/setup";
    makeArchive("spelt.zip");
    write("source.txt", "added file");
    // The first member is the name Python reports, with forward slashes and the spelling the
    // archive ends up with; the function writes that entry in its own odd spelling.
    struct Case {
        const char* listed;
        std::function<void(ShadowZipHandler&)> write;
    };
    const auto created = [](const char16_t* path, const char* content) {
        // Captures the two pointers by value. They point to string literals, which outlive the
        // returned function.
        return [=](ShadowZipHandler& handler) { writeEntry(handler, path, content); };
    };
    // All cases run in this order on one handler and share one commit. Where a name already
    // exists, its old spelling wins: ./OLD-CLEAR.TXT rewrites old-clear.txt, and DIR/added.txt
    // lands in the existing folder dir.
    const std::vector<Case> cases = {
        {"sub/Slash.xml", created(u"sub/Slash.xml", "slash")},
        {"x.xml", created(u".\\x.xml", "dot")},
        {"deep/er/y.xml", created(u"deep\\\\er/./y.xml", "doubled")},
        {"old-clear.txt", created(u"./OLD-CLEAR.TXT", "rewritten in another case")},
        {"streamed/z.xml",
         [](ShadowZipHandler& handler) {
             kvr::base::MemoryStream data(16);
             data.write("streamed", 8);
             // Writing leaves the position behind the data, so without this step there would be
             // nothing left to copy.
             data.setPosition(0);
             handler.writeStream(data, kvr::os::WindowsFileProperties(), WindowsPath(u"streamed/z.xml"),
                                 kvr::os::MayOverwrite);
         }},
        {"opened/w.xml",
         [](ShadowZipHandler& handler) {
             StreamPointer out = handler.open(WindowsPath(u"opened/./w.xml"), FileBase::ModeOverwrite);
             out->write("opened", 6);
             out->close();
         }},
        {"dir/added.txt",
         [this](ShadowZipHandler& handler) {
             handler.addFile(win("source.txt"), WindowsPath(u"DIR/added.txt"), kvr::os::MayOverwrite);
         }},
        {"renamed/v.xml",
         [](ShadowZipHandler& handler) {
             // The folder is renamed after its entry was written, so encryption has to follow the
             // entry to its new path. The source is spelt with a trailing slash, the target
             // without.
             writeEntry(handler, u"folder/v.xml", "renamed with its folder");
             handler.rename(WindowsPath(u"folder/"), WindowsPath(u"renamed"));
         }},
        {"moved.txt",
         [](ShadowZipHandler& handler) {
             handler.rename(WindowsPath(u"DIR/moved.txt"), WindowsPath(u".\\moved.txt"));
         }},
    };
    {
        ShadowZipHandler handler(win("spelt.zip"), password(), false, true, false);
        for (const Case& c : cases) {
            // Catching each failure here lets the remaining cases run and names the one that
            // failed. The text after << is evaluated only if the expectation fails, which is when
            // there is a failure to describe.
            const auto failure = testsupport::raisedBy([&] { c.write(handler); });
            EXPECT_FALSE(failure) << c.listed << ": " << testsupport::describeMessage(failure->getMessageEntry());
        }
        handler.commit();
    }

    // The same archive is listed twice. Being marked as encrypted is not enough: each entry must
    // open with the password and must fail without it.
    const auto withPassword = listWithPython("spelt.zip", password());
    const auto without = listWithPython("spelt.zip");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        ASSERT_TRUE(withPassword.count(c.listed)) << "not in the archive";
        EXPECT_TRUE(withPassword.at(c.listed).encrypted);
        EXPECT_TRUE(withPassword.at(c.listed).readable);
        EXPECT_FALSE(without.at(c.listed).readable) << "read without the password";
    }
    EXPECT_EQ(withPassword.at("dir/added.txt").content, "added file");
    // This entry was in the clear before; writing it anew gave it the password, although this
    // handler does not force a single one.
    EXPECT_EQ(withPassword.at("old-clear.txt").content, "rewritten in another case");
    EXPECT_FALSE(withPassword.at("__manifest__.xml").encrypted);
}

struct UnreadableArchive {
    const char* name;
    std::string bytes;
    // The message the opening fails with; null for any.
    const kvr::MessageEntry* message;
};

// Flips the lowest bit of the 'd' in the stored data, turning "damaged" into "eamaged". The length
// stays right and the checksum no longer matches. The search relies on the data standing
// uncompressed in the archive.
std::string damagedArchive()
{
    ziptest::RawZip zip;
    zip.entries.emplace_back("ok.txt", "fine");
    zip.entries.emplace_back("z.txt", "damaged");
    std::string bytes = zip.build();
    bytes[bytes.find("damaged")] ^= 1;
    return bytes;
}

class UnreadableShadow : public ShadowZip, public testing::WithParamInterface<UnreadableArchive> {};

// An entry that cannot be extracted must fail the opening: a shadow that lacks it
// would be committed over the archive and lose it.
TEST_P(UnreadableShadow, FailsTheOpeningAndLeavesNoShadow)
{
    write("settings.zip", GetParam().bytes);
    const WindowsPath temp = kvr::os::FileSystem::getTempDirectory();
    // The handler is built as a temporary inside the lambda, so the exception has to come from
    // opening; no commit is ever asked for.
    const auto raised =
        testsupport::raisedBy([&] { ShadowZipHandler(win("settings.zip"), ZipPassword(), false, true, false); });
    if (GetParam().message)
        EXPECT_TRUE(testsupport::carries(raised, *GetParam().message));
    else
        EXPECT_TRUE(raised);
    // Relies on the temporary directory being empty before the test, so that whatever is found
    // there was left by the failed opening.
    EXPECT_TRUE(kvr::os::DirectoryIterator(temp, true).isEnd()) << "no partial shadow stays behind";
    EXPECT_EQ(read("settings.zip"), GetParam().bytes);
}

// In each archive an entry that can be extracted stands before the one that cannot, so there may
// be a partial shadow to clean up. A name of 300 characters exceeds the 255 bytes common file
// systems allow, and "a" cannot be both a file and the folder of a\b.txt.
INSTANTIATE_TEST_SUITE_P(
    Archives, UnreadableShadow,
    testing::Values(
        UnreadableArchive{"NameTooLongForTheFileSystem",
                          ziptest::zipBytes({{u"ok.txt", "fine", ""}, {std::u16string(300, u'n'), "long", ""}}),
                          &kvr::os::cat::MSG_OpenFileFailed},
        UnreadableArchive{"FileWhereAFolderMustGo", ziptest::zipBytes({{u"a", "file", ""}, {u"a\\b.txt", "b", ""}}),
                          nullptr},
        UnreadableArchive{"DamagedEntry", damagedArchive(), &kvr::util::cat::MSG_CorruptZipFile}),
    [](const testing::TestParamInfo<UnreadableArchive>& info) { return std::string(info.param.name); });

// --- commits that fail ---------------------------------------------------------------------

enum class Failure { FullDisk, WriteFailsPartWay, ReadOnlyArchive, ReadOnlyFolder };

struct FailingCommit {
    const char* name;
    Failure failure;
};

class FailedCommit : public ShadowZip, public testing::WithParamInterface<FailingCommit> {
protected:
    // Runs after a failed or skipped test too. The detaching unmount succeeds even while something
    // still holds a file open there.
    void TearDown() override
    {
        disk.reset();
        if (mounted)
            ::umount2(prefix.host("box").c_str(), MNT_DETACH);
    }

    // Makes "box/settings.zip" and the failure of its commit; false when this host
    // cannot make that failure.
    bool arrange()
    {
        const std::string box = prefix.host("box");
        switch (GetParam().failure) {
        case Failure::FullDisk:
            disk = std::make_unique<testsupport::FullDisk>(box, 60000);
            makeArchive("box/settings.zip");
            return true;
        case Failure::WriteFailsPartWay:
            // The archive is written before the disk is limited, the reverse of the case above, so
            // it must stay visible through the FullDisk for the later reads.
            makeArchive("box/settings.zip");
            disk = std::make_unique<testsupport::FullDisk>(box, 60000, false);
            return true;
        case Failure::ReadOnlyArchive:
            makeArchive("box/settings.zip");
            // On POSIX systems a file can be replaced by renaming over it whatever its own mode,
            // so this case checks that the commit respects a read-only archive and does not
            // replace it.
            return ::chmod(prefix.host("box/settings.zip").c_str(), 0444) == 0;
        case Failure::ReadOnlyFolder:
            // Mounting needs privileges the test may not have, in which case it is skipped. The
            // archive has to be written between the two mounts, as the second one makes the folder
            // read-only.
            mounted = ::mount("tmpfs", box.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1000000") == 0;
            if (!mounted)
                return false;
            makeArchive("box/settings.zip");
            return ::mount(nullptr, box.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        }
        return false;
    }

    std::unique_ptr<testsupport::FullDisk> disk;
    // Set for the tmpfs mount alone, and as soon as it succeeds, so that TearDown removes it even
    // if the remount fails.
    bool mounted = false;
};

TEST_P(FailedCommit, LeavesTheArchiveByteForByteAsItWas)
{
    makeDirectory("box");
    if (!arrange())
        GTEST_SKIP() << "this host cannot make that failure";
    // Taken after arrange, which is what creates the archive.
    const std::string before = read("box/settings.zip");
    {
        // The fourth character of each name seeds its content: '0', '1' and '2' give the seeds 48,
        // 49 and 50, so the three differ. Random bytes do not compress, which makes at least
        // 120,000 bytes against the 60,000 of the limited disks.
        ShadowZipHandler handler(win("box/settings.zip"), password(), false, true, false);
        // Each entry fits in a file on the full disk; the archive of all three does not.
        for (const char16_t* name : {u"big0.bin", u"big1.bin", u"big2.bin"})
            writeEntry(handler, name, ziptest::randomBytes(40000, name[3]));
        // The writes above stand outside this check and must succeed, even when the archive's
        // folder is read-only, so the shadow cannot live beside the archive.
        EXPECT_TRUE(testsupport::raisedBy([&] { handler.commit(); })) << "the commit should fail";
        EXPECT_EQ(read("box/settings.zip"), before);
        // Exit code 1 from grep means that no other name was listed, hidden ones included: a
        // half-written new archive must be removed at once, while the handler still lives.
        EXPECT_EQ(run("ls -A " + quoted("box") + " | grep -v '^settings.zip$'"), 1)
            << "left behind: " << read("tool.log");
    }
    // Compared again after the handler is destroyed, since its cleanup must not touch the archive
    // or try the commit once more.
    EXPECT_EQ(read("box/settings.zip"), before);
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedCommit,
                         testing::Values(FailingCommit{"FullDisk", Failure::FullDisk},
                                         FailingCommit{"WriteFailsPartWay", Failure::WriteFailsPartWay},
                                         FailingCommit{"ReadOnlyArchive", Failure::ReadOnlyArchive},
                                         FailingCommit{"ReadOnlyFolder", Failure::ReadOnlyFolder}),
                         [](const testing::TestParamInfo<FailingCommit>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
