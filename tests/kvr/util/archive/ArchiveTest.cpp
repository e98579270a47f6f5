/*
 * Drives an Archive over a real directory and checks when it is open, what it writes on closing
 * and how failures come out. The mode given at construction decides whether a handler is opened
 * and whether closing may write. The manifest exists only after it has been loaded, and it reaches
 * the disk when the archive is closed, either by close or by the release of the last pointer. For
 * that reason the tests end the life of one archive first and then look at the files or open a
 * second archive over the same directory.
 */
#include "kvr/Translation.h"
#include "kvr/base/log/LogSequence.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/os/FileBase.h"
#include "kvr/util/Messages.h"
#include "kvr/util/archive/ArchiveManifest.h"
#include "kvr/util/archive/FileArchive.h"
#include "support/ArrayTestSupport.h"
#include "support/LogRecorder.h"
#include "support/PrefixTest.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <functional>

namespace kvr::util {
namespace {

using base::Array;
using base::SmartPointer;
using kvr::os::WindowsPath;
using testsupport::raises;

// Gives each test an empty data directory. The file helpers take host paths relative to the
// prefix, while the archive sees the same place as C:\data.
class ArchiveTest : public testsupport::PrefixTest {
protected:
    void SetUp() override { makeDirectory("data"); }

    // Returns the only reference, so setting the pointer to null or leaving its scope destroys the
    // archive and thereby closes it.
    static SmartPointer<Archive> directoryArchive(int mode)
    {
        return SmartPointer<Archive>(new FileArchive(WindowsPath(u"C:\\data"), mode));
    }
};

// With ModeNoHandler the constructor leaves the archive closed. Reading, writing, listing and
// manifest calls must all raise the same message, and the refused writes must leave no files.
TEST_F(ArchiveTest, ClosedArchiveRefusesEveryEntryOperation)
{
    write("data/a.txt", "a");
    SmartPointer<Archive> archive = directoryArchive(Archive::ModeNoHandler);
    EXPECT_FALSE(archive->isOpen());

    // The calls are stored as functions that refer to the archive by reference. They must run
    // before the pointer is set to null further down.
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"open", [&] { archive->open(WindowsPath(u"a.txt")); }},
        {"open with mode", [&] { archive->open(WindowsPath(u"a.txt"), kvr::os::FileBase::ModeOverwrite); }},
        {"isFile", [&] { archive->isFile(WindowsPath(u"a.txt")); }},
        {"extract",
         [&] {
             base::MemoryStream target(16);
             archive->extract(WindowsPath(u"a.txt"), target);
         }},
        {"createParser", [&] { archive->createParser(WindowsPath(), true); }},
        {"readArray", [&] { archive->readArray(WindowsPath(u"a.txt")); }},
        {"writeArray",
         [&] {
             archive->writeArray(WindowsPath(u"b.xml"), test::arrayOf({{u"v", 1}}));
         }},
        {"loadManifest", [&] { archive->loadManifest(); }},
        {"hasManifest", [&] { archive->hasManifest(); }},
        {"writeManifest", [&] { archive->writeManifest(); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(raises(operation, cat::MSG_ArchiveIsClosed));
    }
    // Asking for the loaded manifest is no entry operation: it answers null instead of raising.
    // Closing an archive that is already closed is allowed as well.
    EXPECT_EQ(archive->getManifest(), nullptr);
    archive->close();
    archive = nullptr;
    EXPECT_FALSE(exists("data/__manifest__.xml"));
    EXPECT_FALSE(exists("data/b.xml"));

    // A closed archive opens later.
    archive = directoryArchive(Archive::ModeNoHandler);
    archive->reopen(Archive::ModeReadOnly);
    EXPECT_TRUE(archive->isFile(WindowsPath(u"a.txt")));
}

// A manifest is written on closing when it was loaded and the mode lets changes through. Read-only
// never writes, and a shadow needs its commit. ModeCommitOnClose without ModeShadow is expected to
// write none.
TEST_F(ArchiveTest, WhatClosingWritesFollowsTheMode)
{
    struct Case {
        const char* name;
        int mode;
        bool loadManifest;
        bool manifestWritten;
    } cases[] = {
        {"read-only", Archive::ModeReadOnly, true, false},
        {"writable, manifest never loaded", 0, false, false},
        {"writable", 0, true, true},
        {"shadow committed on close", Archive::ModeShadow | Archive::ModeCommitOnClose, true, true},
        {"shadow never committed", Archive::ModeShadow, true, false},
        {"commit on close without shadow", Archive::ModeCommitOnClose, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Lives in a block of its own because the manifest is written when the pointer goes.
            // The check after the block would otherwise come too early.
            SmartPointer<Archive> archive = directoryArchive(c.mode);
            ASSERT_TRUE(archive->isOpen());
            if (c.loadManifest)
                archive->loadManifest();
            if (!(c.mode & Archive::ModeShadow)) {
                archive->commit();
                EXPECT_FALSE(exists("data/__manifest__.xml")) << "commit without the shadow bit does nothing";
            }
        }
        // The file is removed afterwards, so that a manifest written in one case cannot be taken
        // for the result of the next.
        EXPECT_EQ(exists("data/__manifest__.xml"), c.manifestWritten);
        ::unlink(prefix.host("data/__manifest__.xml").c_str());
    }
    // A shadow exists to be written to, so combining it with read-only leaves the archive closed.
    EXPECT_FALSE(directoryArchive(Archive::ModeShadow | Archive::ModeReadOnly)->isOpen());
}

// Asking for a manifest that is not there answers false and creates nothing. loadManifest, in
// contrast, supplies a new manifest when the entry is missing, and closing writes it.
TEST_F(ArchiveTest, HasManifestLoadsItWhenTheEntryExists)
{
    SmartPointer<Archive> archive = directoryArchive(0);
    EXPECT_FALSE(archive->hasManifest());
    EXPECT_EQ(archive->getManifest(), nullptr);

    archive->loadManifest();
    archive->setSavePath(WindowsPath(u"C:\\saved\\here"));
    archive->close();
    ASSERT_TRUE(exists("data/__manifest__.xml"));

    SmartPointer<Archive> reread = directoryArchive(Archive::ModeReadOnly);
    EXPECT_TRUE(reread->hasManifest());
    ASSERT_NE(reread->getManifest(), nullptr);
    EXPECT_EQ(reread->getManifest()->getSavePath().getText(), u"C:\\saved\\here");
    // No data was written into the archive, so the new manifest still carries the first data
    // version.
    EXPECT_EQ(reread->getManifest()->getDataVrm(), Archive::firstDataVersion);
}

TEST_F(ArchiveTest, ArraysWrittenAndReadBack)
{
    SmartPointer<Archive> archive = directoryArchive(0);
    archive->loadManifest();
    archive->setDataVersion(Vrm(1, 0, 0));
    // The sub directory does not exist yet; writing the entry makes it.
    archive->writeArray(WindowsPath(u"sub\\values.xml"), test::arrayOf({{u"one", 1}, {u"two", 2}}));
    const SmartPointer<Array> read = archive->readArray(WindowsPath(u"sub\\values.xml"));
    EXPECT_EQ(read->getInt(u"one"), 1);
    EXPECT_EQ(read->getInt(u"two"), 2);
    archive->close();

    SmartPointer<Archive> reread = directoryArchive(Archive::ModeReadOnly);
    ASSERT_TRUE(reread->hasManifest());
    // Compared with at least, because writing the array may call for a higher version than the
    // 1.0.0 set above.
    EXPECT_GE(reread->getManifest()->getDataVrm(), Vrm(1, 0, 0)) << "the archive's own data version is the floor";
}

// The log passed to readArray gets one informational item naming the entry, as context for the
// failure. The exception itself is not wrapped: it keeps the message of the handler.
TEST_F(ArchiveTest, FailedReadIsNotedInTheCallersLog)
{
    SmartPointer<Archive> archive = directoryArchive(Archive::ModeReadOnly);
    SmartPointer<base::LogSequence> log(new base::LogHistory(10));
    const auto raised =
        testsupport::raisedBy([&] { archive->readArray(WindowsPath(u"missing.xml"), false, nullptr, log); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_NE(raised->getMessageEntry(), &cat::MSG_UnableToOpenFile) << "the handler's own failure passes unchanged";

    ASSERT_EQ(log->size(), 1u);
    auto items = log->createIterator(true, nullptr);
    const LogItemBase& item = items->current();
    EXPECT_EQ(item.getType(), LogTypeInfo);
    EXPECT_TRUE(testsupport::sameMessage(item.getMessageEntry(), cat::MSG_UnableToOpenFile));
    EXPECT_EQ(item.getArguments()->getArgument(0), markDeveloperText(u"missing.xml"));

    // Without a log nothing is noted, and the failure is the same.
    EXPECT_TRUE(testsupport::raisedBy([&] { archive->readArray(WindowsPath(u"missing.xml")); }).has_value());
}

// The same failure takes two routes. An explicit close can raise it to the caller, but a
// destructor must not throw, so there it becomes a log item with the original failure as its
// cause.
TEST_F(ArchiveTest, FailureWhileClosingIsRaisedByCloseAndLoggedByTheDestructor)
{
    // A directory where the manifest file must go: the manifest cannot be written.
    makeDirectory("data/__manifest__.xml");
    {
        SmartPointer<Archive> archive = directoryArchive(0);
        archive->loadManifest();
        EXPECT_TRUE(testsupport::raisedBy([&] { archive->close(); }).has_value());
        EXPECT_FALSE(archive->isOpen()) << "a failed close still releases the handler";
    }
    // Started only after the first block, so the single item expected comes from the second
    // archive.
    test::LogRecorder recorder;
    {
        SmartPointer<Archive> archive = directoryArchive(0);
        archive->loadManifest();
    }
    ASSERT_EQ(recorder.items().size(), 1u);
    EXPECT_TRUE(testsupport::sameMessage(recorder.items()[0]->getMessageEntry(), cat::MSG_ArchiveNotClosed));
    EXPECT_EQ(recorder.items()[0]->getArguments()->getArgument(0), markDeveloperText(u"C:\\data"));
    EXPECT_NE(recorder.items()[0]->getCause(), nullptr);
}

} // namespace
} // namespace kvr::util
