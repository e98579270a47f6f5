/*
 * Exercises Windows-style file calls that work on a POSIX file system. Fixture helpers and direct
 * POSIX calls prepare files under a prefix that the host functions see as drive C:, while Z: paths
 * reach system folders such as /dev and /proc. Each test then calls the host functions and checks
 * the result both through them and on the real files. A failed call returns a false, null or
 * invalid value and leaves its reason in getLastError(), which has to be read before another host
 * call can replace it.
 */
#include "host/Error.h"
#include "host/Files.h"
#include "host/Paths.h"
#include "host/Text.h"
#include "support/Deadline.h"
#include "support/PrefixTest.h"

#include <fcntl.h>
#include <set>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

using HostFiles = testsupport::PrefixTest;

// File times count units of 100 ns, so one second has ten million.
constexpr std::uint64_t ticks = 10000000;
// The Unix epoch as a file time: 11644473600 seconds lie between the start of 1601 and that of
// 1970, times ticks.
constexpr std::uint64_t epoch = 116444736000000000ull;

TEST_F(HostFiles, AttributesComeFromWriteBitsAndTheDosAttribute)
{
    write("plain.txt", "x");
    // Mode 0444 has no write bit, which is what makes the file read-only to the host functions.
    write("locked.txt", "x", 0444);
    makeDirectory("dir");
    EXPECT_EQ(host::getFileAttributes(u"C:\\plain.txt"), host::FileAttributeNormal);
    EXPECT_EQ(host::getFileAttributes(u"C:\\LOCKED.TXT"), host::FileAttributeReadOnly);
    EXPECT_EQ(host::getFileAttributes(u"C:\\dir"), host::FileAttributeDirectory);
    // A missing last component is "file not found". A missing parent, or a file standing where a
    // folder is needed, is "path not found".
    EXPECT_EQ(host::getFileAttributes(u"C:\\none"), host::InvalidFileAttributes);
    EXPECT_EQ(host::getLastError(), host::ErrorFileNotFound);
    EXPECT_EQ(host::getFileAttributes(u"C:\\none\\x"), host::InvalidFileAttributes);
    EXPECT_EQ(host::getLastError(), host::ErrorPathNotFound);
    EXPECT_EQ(host::getFileAttributes(u"C:\\plain.txt\\x"), host::InvalidFileAttributes);
    EXPECT_EQ(host::getLastError(), host::ErrorPathNotFound);

    ASSERT_TRUE(host::setFileAttributes(u"C:\\plain.txt", host::FileAttributeHidden | host::FileAttributeArchive |
                                                              host::FileAttributeReadOnly));
    EXPECT_EQ(host::getFileAttributes(u"C:\\plain.txt"),
              host::FileAttributeHidden | host::FileAttributeArchive | host::FileAttributeReadOnly);
    // Read-only is kept in the mode, not in the extended attribute: all write bits are gone.
    EXPECT_EQ(modeOf("plain.txt"), 0444u);
    char stored[16] = {};
    // One byte less than the buffer is offered, so the zero that ends the string survives.
    ASSERT_GT(::getxattr(prefix.host("plain.txt").c_str(), "user.DOSATTRIB", stored, sizeof stored - 1), 0);
    // Hidden (0x02) and archive (0x20) add up to 0x22. With read-only (0x01) stored here too, it
    // would be 0x23.
    EXPECT_STREQ(stored, "0x22");

    ASSERT_TRUE(host::setFileAttributes(u"C:\\plain.txt", host::FileAttributeNormal));
    EXPECT_EQ(host::getFileAttributes(u"C:\\plain.txt"), host::FileAttributeNormal);
    // Only the owner's write bit is required to come back; the rest of the mode is left open.
    EXPECT_EQ(modeOf("plain.txt") & 0200, 0200u);
    // Normal attributes remove the extended attribute instead of storing a zero.
    EXPECT_LT(::getxattr(prefix.host("plain.txt").c_str(), "user.DOSATTRIB", stored, sizeof stored), 0);

    // Attributes that leave the read-only state alone never touch the mode.
    ASSERT_EQ(::chmod(prefix.host("plain.txt").c_str(), 0664), 0);
    ASSERT_TRUE(host::setFileAttributes(u"C:\\plain.txt", host::FileAttributeNormal));
    EXPECT_EQ(modeOf("plain.txt"), 0664u);
}

TEST_F(HostFiles, TimesAreWindowsFileTimes)
{
    write("t.txt", "x");
    // The fraction ends in 0.45 ms, so a conversion that rounds to seconds or to milliseconds is
    // caught.
    const std::uint64_t access = epoch + 1000000000ull * ticks + 1234500; // 2001-09-09, with 123.45 ms
    const std::uint64_t written = epoch + 1500000000ull * ticks;
    // A null pointer leaves that time as it is. The creation time is not passed here, and further
    // down a call without a write time must keep the one set now.
    ASSERT_TRUE(host::setFileTime(u"C:\\t.txt", nullptr, &access, &written));
    host::FileAttributeData data;
    ASSERT_TRUE(host::getFileAttributesEx(u"C:\\t.txt", data));
    EXPECT_EQ(data.lastAccessTime, access);
    EXPECT_EQ(data.lastWriteTime, written);
    EXPECT_EQ(data.size, 1u);
    EXPECT_NE(data.creationTime, 0u);

    // A creation time cannot be set here: it is kept, and the call still succeeds.
    const std::uint64_t creation = epoch;
    const std::uint64_t before = data.creationTime;
    ASSERT_TRUE(host::setFileTime(u"C:\\t.txt", &creation, nullptr, nullptr));
    ASSERT_TRUE(host::getFileAttributesEx(u"C:\\t.txt", data));
    EXPECT_EQ(data.creationTime, before);
    EXPECT_EQ(data.lastWriteTime, written);
    EXPECT_FALSE(host::setFileTime(u"C:\\gone.txt", nullptr, &access, nullptr));

    const std::uint64_t now = host::getSystemTimeAsFileTime();
    // Both sides are in whole seconds. The tolerance covers a second that ticks over between the
    // two clock readings.
    EXPECT_NEAR(double((now - epoch) / ticks), double(::time(nullptr)), 2.0);
    // Only the round trip is checked, so the expected value does not depend on the machine's time
    // zone.
    EXPECT_EQ(host::localFileTimeToFileTime(host::fileTimeToLocalFileTime(written)), written);
}

TEST_F(HostFiles, DirectoriesAreCreatedExclusivelyAndRemovedOnlyWhenEmpty)
{
    ASSERT_TRUE(host::createDirectory(u"C:\\New"));
    // The existing "New" is found under another letter case and counts as the same directory.
    EXPECT_FALSE(host::createDirectory(u"C:\\new"));
    EXPECT_EQ(host::getLastError(), host::ErrorAlreadyExists);
    // Missing parents are not created along the way: C:\a does not exist, so C:\a\b fails.
    EXPECT_FALSE(host::createDirectory(u"C:\\a\\b"));
    EXPECT_EQ(host::getLastError(), host::ErrorPathNotFound);
    write("file", "x");
    EXPECT_FALSE(host::createDirectory(u"C:\\file\\b"));
    EXPECT_EQ(host::getLastError(), host::ErrorPathNotFound);
    // 0700 grants nothing to group and others, so a usual umask, which clears only their bits,
    // leaves it unchanged.
    ASSERT_TRUE(host::createDirectory(u"C:\\private", 0700));
    EXPECT_EQ(modeOf("private"), 0700u);

    write("New/x", "x");
    EXPECT_FALSE(host::removeDirectory(u"C:\\NEW"));
    EXPECT_EQ(host::getLastError(), host::ErrorDirNotEmpty);
    // A file is no directory to remove, and the error says so instead of claiming that the path is
    // missing.
    EXPECT_FALSE(host::removeDirectory(u"C:\\file"));
    EXPECT_EQ(host::getLastError(), host::ErrorDirectory);
    // The directory has to be emptied first; the same removal failed above while x was still in
    // it.
    ASSERT_TRUE(host::deleteFile(u"C:\\new\\X"));
    ASSERT_TRUE(host::removeDirectory(u"C:\\NEW"));
    EXPECT_FALSE(exists("New"));
}

TEST_F(HostFiles, DeletingFollowsTheWindowsRules)
{
    write("locked.txt", "x", 0444);
    makeDirectory("dir");
    // POSIX unlink asks for write permission on the directory, not on the file, so it would remove
    // this one. The refusal has to come from the host function's own look at the read-only state.
    EXPECT_FALSE(host::deleteFile(u"C:\\locked.txt"));
    EXPECT_EQ(host::getLastError(), host::ErrorAccessDenied);
    EXPECT_TRUE(exists("locked.txt"));
    EXPECT_FALSE(host::deleteFile(u"C:\\dir"));
    EXPECT_EQ(host::getLastError(), host::ErrorAccessDenied);
    EXPECT_FALSE(host::deleteFile(u"C:\\none.txt"));
    EXPECT_EQ(host::getLastError(), host::ErrorFileNotFound);

    // A link is removed itself, never what it points to.
    write("dir/keep", "x");
    // The link points to a directory, which deleteFile refused above. Here it must act on the link
    // without following it.
    ASSERT_EQ(::symlink(prefix.host("dir").c_str(), prefix.host("link").c_str()), 0);
    ASSERT_TRUE(host::deleteFile(u"C:\\link"));
    EXPECT_FALSE(exists("link"));
    EXPECT_TRUE(exists("dir/keep"));
}

TEST_F(HostFiles, MovingNeverReplacesAnExistingTarget)
{
    write("a.txt", "A");
    write("b.txt", "B");
    // POSIX rename would silently replace the target. The existing b.txt has to be found as B.TXT
    // first, and both contents are checked to show that nothing moved.
    EXPECT_FALSE(host::moveFile(u"C:\\a.txt", u"C:\\B.TXT"));
    EXPECT_EQ(host::getLastError(), host::ErrorAlreadyExists);
    EXPECT_EQ(read("b.txt"), "B");
    EXPECT_EQ(read("a.txt"), "A");

    ASSERT_TRUE(host::moveFile(u"C:\\a.txt", u"C:\\c.txt"));
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_EQ(read("c.txt"), "A");

    // Changing only the letter case renames the entry.
    ASSERT_TRUE(host::moveFile(u"C:\\c.txt", u"C:\\C.TXT"));
    // Ignoring case, source and target are the same entry, which must not count as an existing
    // target. The fixture's helpers look names up in their exact case, so they can tell the two
    // spellings apart.
    EXPECT_EQ(read("C.TXT"), "A");
    EXPECT_FALSE(exists("c.txt"));

    EXPECT_FALSE(host::moveFile(u"C:\\none", u"C:\\x"));
    EXPECT_EQ(host::getLastError(), host::ErrorFileNotFound);
    // A source that is missing is "file not found", but a target whose folder is missing is "path
    // not found".
    EXPECT_FALSE(host::moveFile(u"C:\\b.txt", u"C:\\missing\\x"));
    EXPECT_EQ(host::getLastError(), host::ErrorPathNotFound);

    makeDirectory("d1");
    write("d1/in", "x");
    // A directory moves as a whole, with what it holds.
    ASSERT_TRUE(host::moveFile(u"C:\\d1", u"C:\\d2"));
    EXPECT_EQ(read("d2/in"), "x");
}

TEST_F(HostFiles, CopyingKeepsTimesAndAttributes)
{
    write("src.txt", "content", 0444);
    // 0x2 is the hidden attribute; the length 3 leaves out the terminating zero.
    ASSERT_EQ(::setxattr(prefix.host("src.txt").c_str(), "user.DOSATTRIB", "0x2", 3, 0), 0);
    const std::uint64_t written = epoch + 1400000000ull * ticks;
    ASSERT_TRUE(host::setFileTime(u"C:\\src.txt", nullptr, nullptr, &written));

    ASSERT_TRUE(host::copyFile(u"C:\\SRC.txt", u"C:\\dst.txt", true));
    EXPECT_EQ(read("dst.txt"), "content");
    host::FileAttributeData data;
    ASSERT_TRUE(host::getFileAttributesEx(u"C:\\dst.txt", data));
    EXPECT_EQ(data.lastWriteTime, written);
    // The two bits come from different places, read-only from the mode and hidden from the
    // extended attribute, so a copy has to carry both.
    EXPECT_EQ(data.attributes, host::FileAttributeReadOnly | host::FileAttributeHidden);

    // Fail-if-exists, then the read-only target Windows refuses to replace.
    EXPECT_FALSE(host::copyFile(u"C:\\src.txt", u"C:\\dst.txt", true));
    // The target exists and is read-only; with fail-if-exists set, its existence is reported
    // first. A copy says ErrorFileExists where a move says ErrorAlreadyExists.
    EXPECT_EQ(host::getLastError(), host::ErrorFileExists);
    EXPECT_FALSE(host::copyFile(u"C:\\src.txt", u"C:\\dst.txt", false));
    EXPECT_EQ(host::getLastError(), host::ErrorAccessDenied);

    // The old text is longer than the new one (11 bytes against 7), so a copy that did not
    // truncate would leave a tail.
    write("other.txt", "old old old");
    ASSERT_TRUE(host::copyFile(u"C:\\src.txt", u"C:\\other.txt", false));
    EXPECT_EQ(read("other.txt"), "content");

    // A copy onto itself must fail: emptying the target first would destroy the source. Which
    // error it gives is not pinned.
    EXPECT_FALSE(host::copyFile(u"C:\\src.txt", u"C:\\src.txt", false));
    EXPECT_FALSE(host::copyFile(u"C:\\none", u"C:\\x", false));
    EXPECT_EQ(host::getLastError(), host::ErrorFileNotFound);
    EXPECT_FALSE(host::copyFile(u"C:\\src.txt", u"C:\\none\\x", false));
    EXPECT_EQ(host::getLastError(), host::ErrorPathNotFound);
    makeDirectory("dir");
    EXPECT_FALSE(host::copyFile(u"C:\\dir", u"C:\\dir2", false));
    EXPECT_EQ(host::getLastError(), host::ErrorAccessDenied);
}

TEST_F(HostFiles, HandlesOpenByDisposition)
{
    write("exists.txt", "abc");
    struct Case {
        const char16_t* path;
        std::uint32_t access;
        host::CreationDisposition disposition;
        bool opens;
        std::uint32_t error;
        const char* contentAfter; // null: the file does not exist afterwards
    };
    // Asks for both reading and writing.
    const std::uint32_t rw = host::GenericRead | host::GenericWrite;
    // The rows run in order on shared files, so they cannot be rearranged freely. exists.txt must
    // be read as "abc" before TruncateExisting empties it, and new1.txt is made by the OpenAlways
    // row so that CreateNew can fail on it later.
    const Case cases[] = {
        {u"C:\\exists.txt", host::GenericRead, host::OpenExisting, true, 0, "abc"},
        {u"C:\\missing.txt", host::GenericRead, host::OpenExisting, false, host::ErrorFileNotFound, nullptr},
        {u"C:\\nodir\\x.txt", rw, host::OpenAlways, false, host::ErrorPathNotFound, nullptr},
        {u"C:\\exists.txt", rw, host::OpenAlways, true, 0, "abc"},
        {u"C:\\new1.txt", host::GenericWrite, host::OpenAlways, true, 0, ""},
        {u"C:\\EXISTS.TXT", host::GenericWrite, host::TruncateExisting, true, 0, ""},
        {u"C:\\missing.txt", host::GenericWrite, host::TruncateExisting, false, host::ErrorFileNotFound, nullptr},
        {u"C:\\new1.txt", host::GenericWrite, host::CreateNew, false, host::ErrorFileExists, ""},
        {u"C:\\new2.txt", host::GenericWrite, host::CreateAlways, true, 0, ""},
        {u"C:\\", host::GenericRead, host::OpenExisting, false, host::ErrorAccessDenied, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        const host::FileHandle handle = host::createFile(c.path, c.access, c.disposition);
        EXPECT_EQ(handle != host::InvalidFileHandle, c.opens) << host::toUtf8(c.path) << " " << c.disposition;
        // The error is compared only when the open fails; a successful open is not required to
        // reset the last error.
        if (handle != host::InvalidFileHandle)
            EXPECT_TRUE(host::closeHandle(handle));
        else
            EXPECT_EQ(host::getLastError(), c.error) << host::toUtf8(c.path);
        // Null skips this check, as for the drive root, which has no content to read. That
        // missing.txt was not created is checked after the loop.
        if (c.contentAfter) {
            // Dropping three characters removes "C:\" and leaves the name relative to the prefix.
            EXPECT_EQ(read(host::toUtf8(std::u16string(c.path).substr(3))), c.contentAfter) << host::toUtf8(c.path);
        }
    }
    EXPECT_FALSE(exists("missing.txt"));

    write("locked.txt", "x", 0444);
    // OpenAlways does not get around the read-only state: writing is denied, while the same file
    // opens for reading below.
    EXPECT_EQ(host::createFile(u"C:\\locked.txt", host::GenericWrite, host::OpenAlways), host::InvalidFileHandle);
    EXPECT_EQ(host::getLastError(), host::ErrorAccessDenied);
    const host::FileHandle reader = host::createFile(u"C:\\locked.txt", host::GenericRead, host::OpenExisting);
    EXPECT_NE(reader, host::InvalidFileHandle);
    EXPECT_TRUE(host::closeHandle(reader));

    const host::FileHandle temporary =
        host::createFile(u"C:\\tmp.bin", host::GenericWrite, host::CreateNew, host::FileAttributeTemporary);
    ASSERT_NE(temporary, host::InvalidFileHandle);
    EXPECT_TRUE(host::closeHandle(temporary));
    // The temporary attribute makes the new file readable and writable for its owner alone.
    EXPECT_EQ(modeOf("tmp.bin"), 0600u);
}

// A FIFO, a device or a socket may never deliver or never end: whatever a path names,
// reading it opens a regular file or fails at once. Writing to a device still works.
TEST_F(HostFiles, OnlyRegularFilesAreOpenedForReading)
{
    // A plain open of a FIFO for reading waits until somebody writes. The deadline turns such a
    // wait into a failure with this message.
    const testsupport::Deadline deadline(20, "opening a FIFO waited for a writer");
    ASSERT_EQ(::mkfifo(prefix.host("pipe").c_str(), 0666), 0);
    // The link shows that what counts is the file reached, not the entry named.
    ASSERT_EQ(::symlink(prefix.host("pipe").c_str(), prefix.host("to-pipe").c_str()), 0);
    write("plain.txt", "abc");
    // Access that includes reading is treated as reading: Z:\dev\null is refused with it, but
    // opens for writing alone further down.
    const std::uint32_t rw = host::GenericRead | host::GenericWrite;
    const struct {
        const char16_t* path;
        std::uint32_t access;
        host::CreationDisposition disposition;
    } refused[] = {
        {u"C:\\pipe", host::GenericRead, host::OpenExisting},
        {u"C:\\to-pipe", host::GenericRead, host::OpenExisting},
        {u"C:\\pipe", rw, host::OpenAlways},
        {u"Z:\\dev\\zero", host::GenericRead, host::OpenExisting},
        {u"Z:\\dev\\null", rw, host::OpenExisting},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(host::toUtf8(c.path));
        EXPECT_EQ(host::createFile(c.path, c.access, c.disposition), host::InvalidFileHandle);
        EXPECT_EQ(host::getLastError(), host::ErrorAccessDenied);
    }
    // Nobody reads the FIFO: writing to it fails instead of waiting for a reader.
    EXPECT_EQ(host::createFile(u"C:\\pipe", host::GenericWrite, host::OpenExisting), host::InvalidFileHandle);
    // A copy reads its source the same way.
    EXPECT_FALSE(host::copyFile(u"C:\\pipe", u"C:\\copy", true));
    EXPECT_EQ(host::getLastError(), host::ErrorAccessDenied);
    // The refused source must not leave an empty target behind.
    EXPECT_FALSE(exists("copy"));

    const host::FileHandle null = host::createFile(u"Z:\\dev\\null", host::GenericWrite, host::OpenExisting);
    ASSERT_NE(null, host::InvalidFileHandle);
    std::uint32_t written = 0;
    EXPECT_TRUE(host::writeFile(null, "abc", 3, written));
    EXPECT_TRUE(host::closeHandle(null));

    // A regular file reads as before, and its handle blocks as a file handle does.
    const host::FileHandle plain = host::createFile(u"C:\\plain.txt", host::GenericRead, host::OpenExisting);
    ASSERT_NE(plain, host::InvalidFileHandle);
    // A file opened without waiting would still carry O_NONBLOCK unless the flag is taken off
    // again. fcntl() can be asked directly because the handle is a POSIX descriptor.
    EXPECT_EQ(::fcntl(plain, F_GETFL) & O_NONBLOCK, 0);
    char buffer[4] = {};
    std::uint32_t got = 0;
    // Four bytes are asked for and three exist. A short read at the end is a success, and got
    // holds the true count.
    EXPECT_TRUE(host::readFile(plain, buffer, 4, got));
    EXPECT_EQ(std::string(buffer, got), "abc");
    EXPECT_TRUE(host::closeHandle(plain));
}

// An open file tells its identity whatever has become of the names it was opened by:
// one content under two names (a hard link) has one identity until it changes; a copy,
// or the file that took the name afterwards, has another.
TEST_F(HostFiles, AnOpenFileHasOneIdentityUnderEveryNameUntilItChanges)
{
    makeDirectory("d");
    write("d/a", "content");
    // Same content as d/a on purpose: equal bytes alone must not give equal identities.
    write("d/copy", "content");
    ASSERT_EQ(::link(prefix.host("d/a").c_str(), prefix.host("d/linked").c_str()), 0);
    ASSERT_EQ(::symlink(prefix.host("d/a").c_str(), prefix.host("d/symbolic").c_str()), 0);
    // The file is closed before the identity is returned, so identities can be compared without
    // keeping their files open.
    auto identityOf = [](const std::u16string& path) {
        host::FileIdentity identity;
        const host::FileHandle file = host::createFile(path, host::GenericRead, host::OpenExisting);
        EXPECT_NE(file, host::InvalidFileHandle) << host::toUtf8(path);
        EXPECT_TRUE(host::getFileIdentityByHandle(file, identity)) << host::toUtf8(path);
        EXPECT_TRUE(host::closeHandle(file));
        return identity;
    };
    const host::FileIdentity a = identityOf(u"C:\\d\\a");
    EXPECT_EQ(identityOf(u"C:\\d\\LINKED"), a);
    EXPECT_EQ(identityOf(u"C:\\d\\symbolic"), a);
    EXPECT_NE(identityOf(u"C:\\d\\copy"), a);

    const host::FileHandle held = host::createFile(u"C:\\d\\a", host::GenericRead, host::OpenExisting);
    ASSERT_NE(held, host::InvalidFileHandle);
    // The copy takes over the name d/a. The held handle still refers to the first file, which now
    // lives on as d/linked, so its identity stays and the name's identity changes.
    ASSERT_EQ(::rename(prefix.host("d/copy").c_str(), prefix.host("d/a").c_str()), 0);
    host::FileIdentity renamedAway;
    ASSERT_TRUE(host::getFileIdentityByHandle(held, renamedAway));
    EXPECT_EQ(renamedAway, a);
    EXPECT_NE(identityOf(u"C:\\d\\a"), a);

    // UTIME_OMIT leaves the access time alone; only the modification time is set. The change is
    // made through d/linked and must show through the held handle, because both are one file.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, prefix.host("d/linked").c_str(), times, 0), 0);
    host::FileIdentity touched;
    ASSERT_TRUE(host::getFileIdentityByHandle(held, touched));
    EXPECT_NE(touched, a);
    EXPECT_EQ(identityOf(u"C:\\d\\linked"), touched);
    // The fixture rewrites the same file rather than replacing it; otherwise the held handle could
    // not see the longer content.
    write("d/linked", "content and more");
    host::FileIdentity grown;
    ASSERT_TRUE(host::getFileIdentityByHandle(held, grown));
    EXPECT_NE(grown, touched);
    EXPECT_TRUE(host::closeHandle(held));

    host::FileIdentity none;
    EXPECT_FALSE(host::getFileIdentityByHandle(host::InvalidFileHandle, none));
    EXPECT_EQ(host::getLastError(), host::ErrorInvalidHandle);
}

TEST_F(HostFiles, ReadWriteAndSixtyFourBitPositions)
{
    const host::FileHandle handle =
        host::createFile(u"C:\\big.bin", host::GenericRead | host::GenericWrite, host::CreateAlways);
    ASSERT_NE(handle, host::InvalidFileHandle);
    std::uint32_t done = 0;
    ASSERT_TRUE(host::writeFile(handle, "hello", 5, done));
    EXPECT_EQ(done, 5u);

    // 5 << 30 is 5368709120. Cut to 32 bits it would become 1073741824, so a lost upper half shows
    // in the position and in the size. The bytes skipped over form a hole that was never written.
    const std::int64_t far = 5ll << 30; // beyond 32 bits
    std::uint64_t position = 0;
    ASSERT_TRUE(host::setFilePointer(handle, far, host::FileBegin, &position));
    EXPECT_EQ(position, std::uint64_t(far));
    ASSERT_TRUE(host::writeFile(handle, "!", 1, done));
    std::uint64_t size = 0;
    ASSERT_TRUE(host::getFileSize(handle, size));
    EXPECT_EQ(size, std::uint64_t(far) + 1);

    // The size is far + 1, so two back from the end is far - 1. One step forward from there is
    // far, where the "!" was written.
    ASSERT_TRUE(host::setFilePointer(handle, -2, host::FileEnd, &position));
    EXPECT_EQ(position, std::uint64_t(far) - 1);
    ASSERT_TRUE(host::setFilePointer(handle, 1, host::FileCurrent, &position));
    char c = 0;
    ASSERT_TRUE(host::readFile(handle, &c, 1, done));
    EXPECT_EQ(c, '!');
    // Reading at the end succeeds and reports zero bytes; callers must look at the count, not only
    // at the result.
    ASSERT_TRUE(host::readFile(handle, &c, 1, done));
    EXPECT_EQ(done, 0u); // at the end

    // A position before the start and an origin that is none of the three known ones fail with
    // different errors.
    EXPECT_FALSE(host::setFilePointer(handle, -1, host::FileBegin, &position));
    EXPECT_EQ(host::getLastError(), host::ErrorNegativeSeek);
    EXPECT_FALSE(host::setFilePointer(handle, 0, 7, &position));
    EXPECT_EQ(host::getLastError(), host::ErrorInvalidParameter);

    // The pointer for the new position is optional.
    ASSERT_TRUE(host::setFilePointer(handle, 0, host::FileBegin, nullptr));
    char buffer[16] = {};
    ASSERT_TRUE(host::readFile(handle, buffer, 5, done));
    EXPECT_EQ(std::string(buffer, done), "hello");
    EXPECT_TRUE(host::flushFileBuffers(handle));
    EXPECT_TRUE(host::closeHandle(handle));

    const host::FileHandle reader = host::createFile(u"C:\\big.bin", host::GenericRead, host::OpenExisting);
    // Writing through a handle opened for reading is an invalid handle, not a denied access.
    EXPECT_FALSE(host::writeFile(reader, "x", 1, done));
    EXPECT_EQ(host::getLastError(), host::ErrorInvalidHandle);
    EXPECT_TRUE(host::closeHandle(reader));
}

// Gathers the names a search yields, in its order, with their attributes at the same indexes when
// asked. A search that cannot start gives an empty list and leaves its reason in the last error.
std::vector<std::u16string> list(const std::u16string& pattern, std::vector<std::uint32_t>* attributes = nullptr)
{
    std::vector<std::u16string> names;
    host::FindData data;
    auto search = host::findFirstFile(pattern, data);
    if (!search)
        return names;
    // findFirstFile has already filled data with the first entry, so it is stored before next() is
    // called.
    do {
        names.push_back(data.name);
        if (attributes)
            attributes->push_back(data.attributes);
    } while (search->next(data));
    // next() also returns false at the normal end; this code marks that end.
    EXPECT_EQ(host::getLastError(), host::ErrorNoMoreFiles);
    return names;
}

TEST_F(HostFiles, SearchesListSortedIgnoringCase)
{
    makeDirectory("d");
    for (const char* name : {"b.txt", "A.xml", "c.XML", "_x", "Zeta", "alpha"})
        write(std::string("d/") + name, "x");
    makeDirectory("d/sub");
    ASSERT_EQ(::symlink(prefix.host("d/sub").c_str(), prefix.host("d/link").c_str()), 0);

    std::vector<std::uint32_t> attributes;
    // "_x" comes before "A.xml" because letters compare as lower case: the underscore (0x5F) lies
    // below "a" (0x61) but above "Z" (0x5A). Plain byte order would instead put "Zeta" ahead of
    // both "_x" and "alpha".
    EXPECT_EQ(list(u"C:\\D\\*", &attributes), (std::vector<std::u16string>{u".", u"..", u"_x", u"A.xml", u"alpha",
                                                                            u"b.txt", u"c.XML", u"link", u"sub",
                                                                            u"Zeta"}));
    // Six files, the directory and the link make eight, and the two dot entries complete the ten.
    ASSERT_EQ(attributes.size(), 10u);
    EXPECT_EQ(attributes[0], host::FileAttributeDirectory);
    EXPECT_EQ(attributes[7], host::FileAttributeReparsePoint); // the link is never a directory to walk into
    EXPECT_EQ(attributes[8], host::FileAttributeDirectory);
    EXPECT_EQ(list(u"C:\\d\\*.xml"), (std::vector<std::u16string>{u"A.xml", u"c.XML"}));
    // The question mark stands for exactly one character, and the letter case of the extension
    // does not matter.
    EXPECT_EQ(list(u"C:\\d\\?.x*"), (std::vector<std::u16string>{u"A.xml", u"c.XML"}));
    // A pattern without wildcards finds the entry too, and gives the name as it is stored.
    EXPECT_EQ(list(u"C:\\d\\ZETA"), (std::vector<std::u16string>{u"Zeta"}));
    // "*.*" matches names without a dot as well, so it lists as many entries as "*".
    EXPECT_EQ(list(u"C:\\d\\*.*").size(), 10u);

    // A drive root lists no dot entries.
    const auto root = list(u"C:\\*");
    ASSERT_FALSE(root.empty());
    // Dot entries would sort ahead of "d", so the first name shows that there are none.
    EXPECT_EQ(root.front(), u"d");

    host::FindData data;
    // A pattern that matches nothing is "file not found"; a folder that is missing or is really a
    // file is "path not found".
    EXPECT_EQ(host::findFirstFile(u"C:\\d\\*.none", data), nullptr);
    EXPECT_EQ(host::getLastError(), host::ErrorFileNotFound);
    EXPECT_EQ(host::findFirstFile(u"C:\\missing\\*", data), nullptr);
    EXPECT_EQ(host::getLastError(), host::ErrorPathNotFound);
    EXPECT_EQ(host::findFirstFile(u"C:\\d\\b.txt\\*", data), nullptr);
    EXPECT_EQ(host::getLastError(), host::ErrorPathNotFound);
}

TEST_F(HostFiles, UnreadableDirectoryIsAccessDenied)
{
    makeDirectory("closed");
    write("closed/x", "x");
    ASSERT_EQ(::chmod(prefix.host("closed").c_str(), 0700), 0);
    // Permission bits do not hold back the superuser, so the search has to run as an ordinary
    // user. The lambda folds both conditions, the null search and its error, into one result.
    EXPECT_TRUE(holdsForUnprivilegedUser([] {
        host::FindData data;
        return !host::findFirstFile(u"C:\\closed\\*", data) && host::getLastError() == host::ErrorAccessDenied;
    }));
}

// A file whose name is as long as a host name may be is replaced too: the part of the
// temporary name taken from the target's name is shortened, by whole characters, so
// that the whole fits. What a process killed while it wrote such a replacement left is
// still known as its leftover.
TEST_F(HostFiles, AReplacementOfTheLongestNameHasATemporaryNameThatFitsAndIsSweptWhenLeft)
{
    makeDirectory("long");
    // The long names fill 255 bytes exactly: 251 + 4, then 127 * 2 + 1, then 63 * 4 + 3. In the
    // fourth case each of the 255 code units stands for a single byte. The short name needs no
    // cut.
    const struct {
        const char* name;
        std::u16string file;
    } cases[] = {
        {"255 ASCII bytes", std::u16string(251, u'a') + u".cmm"},
        {"two-byte characters", std::u16string(127, u'\u00E9') + u"x"},
        {"four-byte characters",
         [] {
             // Each of these characters takes two code units here and four bytes on the host, so a
             // cut at an arbitrary place could split one.
             std::u16string name;
             for (int i = 0; i < 63; ++i)
                 name += u"\U0001F600";
             return name + u"abc";
         }()},
        {"bytes that are no UTF-8", std::u16string(255, char16_t(0xDCFF))},
        {"a short name", u"Vorn.uopt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(host::toUtf8(c.file).size(), 255u);
        const std::u16string target = u"C:\\long\\" + c.file;
        std::u16string temporary;
        const host::FileHandle file = host::createReplacementFile(target, temporary);
        ASSERT_NE(file, host::InvalidFileHandle) << host::toUtf8(host::lastErrorText());
        // The temporary name consists of one leading character, the kept start of the target's
        // name, a dot, the process id, a hyphen and a remainder. What lies between the first
        // character and that dot is taken out below.
        const std::u16string name = temporary.substr(temporary.rfind(u'\\') + 1);
        EXPECT_LE(host::toUtf8(name).size(), 255u);
        // A start of the target's name, cut between characters.
        const std::u16string kept =
            name.substr(1, name.find(u'.' + host::fromUtf8(std::to_string(::getpid())) + u'-') - 1);
        EXPECT_EQ(c.file.substr(0, kept.size()), kept);
        // Whole characters survive the way to host bytes and back unchanged.
        EXPECT_EQ(host::fromUtf8(host::toUtf8(kept)), kept);
        // The limit of 100 separates the short name, 9 code units, from the long ones, which have
        // at least 128. A name that fits is kept whole.
        if (c.file.size() < 100) {
            EXPECT_EQ(kept, c.file);
        }
        std::uint32_t written = 0;
        ASSERT_TRUE(host::writeFile(file, "new", 3, written));
        ASSERT_TRUE(host::closeHandle(file));
        // The replacement takes the target's name only now, after it was written and closed, so
        // the target never shows half the content.
        ASSERT_TRUE(host::replaceFile(target, temporary));
        EXPECT_EQ(read("long/" + host::toUtf8(c.file)), "new");

        // Left by a process that is gone.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child creates a temporary file and leaves without replacing anything, as a killed
        // process would. _exit() keeps it from running the test program's own cleanup.
        if (child == 0) {
            std::u16string left;
            ::_exit(host::createReplacementFile(target, left) == host::InvalidFileHandle ? 1 : 0);
        }
        int status = 0;
        // The wait does more than fetch the status: it reaps the child, so that the process id in
        // the leftover's name belongs to no running process when the sweep looks.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // The finished target and the child's leftover. The sweep must remove just the second and
        // return how many it removed.
        ASSERT_EQ(namesIn("long").size(), 2u);
        EXPECT_EQ(host::removeLeftReplacementFiles(u"C:\\long"), 1u);
        EXPECT_EQ(namesIn("long"), std::set<std::string>{host::toUtf8(c.file)});
        // The folder is emptied because the next case again expects exactly two names.
        for (const std::string& left : namesIn("long"))
            ASSERT_EQ(::unlink(prefix.host("long/" + left).c_str()), 0);
    }
}

// The network folder of a process that has ended but is not yet reaped opens, and
// reading it fails: the kernel's own listing that fails.
TEST_F(HostFiles, ListingThatFailsIsAnErrorNotAShorterListing)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    siginfo_t info{};
    // WNOWAIT waits for the child's end but leaves it unreaped, so its folder under /proc remains
    // for the checks below.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    const std::u16string folder = u"Z:\\proc\\" + host::fromUtf8(std::to_string(child)) + u"\\net";

    host::FindData data;
    // A search that cannot read the folder gives null and the cause. "File not found" would
    // wrongly say that the folder was read and held no match.
    EXPECT_EQ(host::findFirstFile(folder + u"\\*", data), nullptr);
    EXPECT_EQ(host::getLastError(), host::ErrorInvalidParameter);
    // A name missing in its exact case would be in the part not read.
    host::HostPath resolved;
    EXPECT_FALSE(host::resolvePath(folder + u"\\NO-SUCH-NAME", resolved));
    EXPECT_EQ(host::getLastError(), host::ErrorInvalidParameter);

    // Reaped last, since the folder under /proc goes away with the child.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
}

} // namespace
