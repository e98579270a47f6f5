/*
 * Exercises the handlers that map archive entries to files below a root directory, first the plain
 * one and then the one working on a shadow copy. Each test prepares files through the host side,
 * acts through the handler with Windows paths, and compares the resulting directory tree and
 * contents. New content is held apart from the entry until its stream is finished, so streams are
 * closed or released before the result is read. The shadow handler adds a further step: its
 * changes reach the root only through commit.
 */
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/os/FileBase.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/Messages.h"
#include "kvr/util/Messages.h"
#include "kvr/util/archive/ArchiveFiles.h"
#include "kvr/util/archive/DirectoryHandler.h"
#include "kvr/util/archive/EmbeddedArchive.h"
#include "support/PrefixTest.h"
#include "support/Raises.h"
#include "support/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <set>

namespace kvr::util {
namespace {

using base::MemoryStream;
using base::SmartPointer;
using base::StreamPointer;
using kvr::os::FileBase;
using kvr::os::WindowsPath;
using testsupport::raises;

// Writes the bytes without a terminator and leaves the position at the end, so a memory stream
// filled this way must be set back to 0 before it is used as a source.
void writeText(base::StreamBase& stream, const std::string& text)
{
    stream.write(text.data(), static_cast<std::uint32_t>(text.size()));
}

// A source that yields `good` bytes and then fails.
class BrokenSource : public MemoryStream {
public:
    BrokenSource(const std::string& bytes, std::uint32_t good) : MemoryStream(64), good_(good)
    {
        // Fills the stream through the base class and then rewinds it, so that reading starts at
        // the first byte.
        MemoryStream::write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        MemoryStream::setPosition(0);
    }
    // Delivers the good bytes first and fails on the next call. With 10 bytes of which 4 are good,
    // a read of 10 returns 4 and the following one raises. The test for the limit comes first,
    // since otherwise the shortened count would be 0 and look like a normal end of the data.
    std::uint32_t read(void* buffer, std::uint32_t count) override
    {
        if (getPosition() >= good_)
            throw Exception(LogTextBase(&cat::MSG_CorruptZipFile), KVR_SITE(cat::FNC_read, cat::CLS_ZipStream));
        return MemoryStream::read(buffer, std::min(count, good_ - getPosition()));
    }

private:
    std::uint32_t good_;
};

// Each test starts with an empty root directory and a writable handler on it.
class DirectoryHandlerTest : public testsupport::PrefixTest {
protected:
    void SetUp() override { makeDirectory("root"); }

    // The names below a host folder, recursively, "/" separated; directories end with "/".
    std::set<std::string> tree(const std::string& relative)
    {
        std::set<std::string> names;
        // Each sub path starts and ends with a slash, so the collected names look like
        // /in/renamed.txt. The function is held in a std::function because it has to call itself.
        std::function<void(const std::string&)> walk = [&](const std::string& sub) {
            // A folder that cannot be opened adds no names, so an empty set does not prove that
            // the folder exists.
            DIR* dir = ::opendir(prefix.host(relative + sub).c_str());
            if (!dir)
                return;
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                // A link to a directory has a type of its own; it is listed as a plain name and
                // not followed.
                if (entry->d_type == DT_DIR) {
                    names.insert(sub + name + "/");
                    walk(sub + name + "/");
                } else {
                    names.insert(sub + name);
                }
            }
            ::closedir(dir);
        };
        walk("/");
        return names;
    }

    // Built together with the fixture, before SetUp makes the directory. The constructor therefore
    // has to accept a root that does not exist yet.
    DirectoryHandler handler{WindowsPath(u"C:\\root"), false};
};

// Opening for writing creates the missing parent directories. Opening for reading must fail
// instead and leave no directory behind, which is why x is looked for afterwards.
TEST_F(DirectoryHandlerTest, WritingMakesTheDirectoriesItNeeds)
{
    StreamPointer stream = handler.open(WindowsPath(u"a\\b\\c.txt"), FileBase::ModeOverwrite);
    writeText(*stream, "deep");
    stream->close();
    EXPECT_EQ(read("root/a/b/c.txt"), "deep");

    EXPECT_TRUE(testsupport::raisedBy([&] { handler.open(WindowsPath(u"x\\y\\z.txt"), FileBase::ModeRead); }));
    EXPECT_FALSE(exists("root/x"));

    handler.createDirectory(WindowsPath(u"empty"));
    EXPECT_TRUE(handler.isDirectory(WindowsPath(u"empty")));
    // The empty path stands for the root itself.
    EXPECT_TRUE(handler.isDirectory(WindowsPath()));
    EXPECT_TRUE(handler.isFile(WindowsPath(u"a\\b\\c.txt")));
    EXPECT_FALSE(handler.isFile(WindowsPath(u"a\\b")));
    EXPECT_EQ(handler.getFullPath(WindowsPath(u"a\\b\\c.txt")).getText(), u"C:\\root\\a\\b\\c.txt");
}

// Only entry paths are relative to the root; the outside source and the extraction target are full
// Windows paths. No call here meets an existing target, so MayNotOverwrite does not get in the
// way.
TEST_F(DirectoryHandlerTest, FilesComeInAndOut)
{
    write("outside.txt", "from outside");
    handler.addFile(WindowsPath(u"C:\\outside.txt"), WindowsPath(), kvr::os::MayNotOverwrite);
    EXPECT_EQ(read("root/outside.txt"), "from outside") << "an empty entry path keeps the file's name";
    handler.addFile(WindowsPath(u"C:\\outside.txt"), WindowsPath(u"in\\renamed.txt"), kvr::os::MayNotOverwrite);
    EXPECT_EQ(read("root/in/renamed.txt"), "from outside");

    handler.copy(WindowsPath(u"in\\renamed.txt"), WindowsPath(u"copy.txt"), kvr::os::MayNotOverwrite);
    handler.rename(WindowsPath(u"copy.txt"), WindowsPath(u"moved.txt"));
    handler.deleteFile(WindowsPath(u"outside.txt"));
    // outside.txt was deleted and copy.txt now has its new name, so what remains is the renamed
    // file with its directory and moved.txt.
    EXPECT_EQ(tree("root"), (std::set<std::string>{"/in/", "/in/renamed.txt", "/moved.txt"}));

    MemoryStream target(64);
    handler.extract(WindowsPath(u"moved.txt"), target);
    // Built from data and size, as the stream content has no terminator.
    EXPECT_EQ(std::string(target.getData(), target.getSize()), "from outside");
    handler.extractToFile(WindowsPath(u"moved.txt"), WindowsPath(u"C:\\out.txt"), kvr::os::MayNotOverwrite);
    EXPECT_EQ(read("out.txt"), "from outside");
}

// The pattern is applied to the file names, and the recursive form also searches below directories
// that do not match it. Results are paths relative to the root, and they are gathered in sets
// because the order of a listing is not part of the check.
TEST_F(DirectoryHandlerTest, Listing)
{
    write("root/one.xml", "1");
    write("root/two.txt", "2");
    makeDirectory("root/sub");
    write("root/sub/three.xml", "3");

    std::set<std::u16string> flat;
    for (auto it = handler.createParser(WindowsPath(), u"*.xml", false); !it.isEnd(); ++it)
        flat.insert((*it).getText());
    EXPECT_EQ(flat, (std::set<std::u16string>{u"one.xml"}));

    std::set<std::u16string> deep;
    for (auto it = handler.createParser(WindowsPath(), u"*.xml", true); !it.isEnd(); ++it)
        deep.insert((*it).getText());
    EXPECT_EQ(deep, (std::set<std::u16string>{u"one.xml", u"sub\\three.xml"}));

    // A missing directory gives a listing that is already at its end, not an exception.
    EXPECT_TRUE(handler.createParser(WindowsPath(u"nowhere"), u"", false).isEnd());
    EXPECT_TRUE(handler.createParser(WindowsPath(u"nowhere"), u"", true).isEnd());
}

// Runs each path that is absolute, rooted, bound to a drive or climbing above the root through the
// operations taking an entry path. Reading and asking are refused like writing, all with the same
// message.
TEST_F(DirectoryHandlerTest, EntryPathsNeverLeaveTheRoot)
{
    write("outside.txt", "keep");
    write("root/inside.txt", "inside");
    // Both slash forms appear, since either separates directories. In the sixth path the first
    // step up only cancels a, and the second one leaves the root, so looking at the start of a
    // path is not enough.
    const char16_t* unsafe[] = {u"..\\x", u"../x", u"C:x", u"\\x", u"/x", u"a\\..\\..\\x", u"C:\\outside.txt"};
    for (const char16_t* text : unsafe) {
        const WindowsPath path(text);
        SCOPED_TRACE(StringConverter::toUtf8(text));
        MemoryStream source(16);
        writeText(source, "evil");
        const std::pair<const char*, std::function<void()>> operations[] = {
            {"open", [&] { handler.open(path, FileBase::ModeOverwrite); }},
            {"openForReading", [&] { handler.openForReading(path); }},
            {"create", [&] { handler.create(path); }},
            {"writeStream",
             [&] { handler.writeStream(source, kvr::os::WindowsFileProperties(), path, kvr::os::MayOverwrite); }},
            {"addFile", [&] { handler.addFile(WindowsPath(u"C:\\outside.txt"), path, kvr::os::MayOverwrite); }},
            {"copy to", [&] { handler.copy(WindowsPath(u"inside.txt"), path, kvr::os::MayOverwrite); }},
            {"rename to", [&] { handler.rename(WindowsPath(u"inside.txt"), path); }},
            {"delete", [&] { handler.deleteFile(path); }},
            {"isFile", [&] { handler.isFile(path); }},
        };
        for (const auto& [name, operation] : operations) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(raises(operation, cat::MSG_UnsafeEntryPath));
        }
    }
    // The last path names this very file, so delete and overwrite would both have shown here.
    EXPECT_EQ(read("outside.txt"), "keep");
    // The climbing paths lead from C:\root to C:\x, which is where a stray file would appear.
    EXPECT_EQ(tree("").count("/x"), 0u);
    EXPECT_EQ(tree("root"), (std::set<std::string>{"/inside.txt"}));
}

// The old file must remain readable until the new content is complete. A stream that goes away
// because an exception is passing drops its content, while closing it, or releasing it in the
// normal course, puts the content in place.
TEST_F(DirectoryHandlerTest, ReplacingAFileKeepsTheOldOneUntilTheNewOneIsComplete)
{
    write("root/settings.xml", "old content");

    // A writer that fails half-way: the old file stays, nothing else is left behind.
    EXPECT_THROW(
        {
            StreamPointer stream = handler.open(WindowsPath(u"settings.xml"), FileBase::ModeOverwrite);
            writeText(*stream, "new but");
            EXPECT_EQ(read("root/settings.xml"), "old content");
            throw Exception(LogTextBase(&cat::MSG_WrongFormat), KVR_SITE(cat::FNC_write, cat::CLS_Zipfile));
        },
        Exception);
    // The exception destroyed the stream on its way out of the block, so its seven bytes must have
    // been thrown away.
    EXPECT_EQ(read("root/settings.xml"), "old content");

    // A source failing half-way, over the existing file and as a new one.
    for (const char16_t* name : {u"settings.xml", u"new.xml"}) {
        SCOPED_TRACE(StringConverter::toUtf8(name));
        // Four bytes arrive before the failure, so the handler has already begun to write when it
        // has to clean up.
        BrokenSource broken("0123456789", 4);
        EXPECT_TRUE(raises(
            [&] {
                handler.writeStream(broken, kvr::os::WindowsFileProperties(), WindowsPath(name), kvr::os::MayOverwrite);
            },
            cat::MSG_CorruptZipFile));
    }
    EXPECT_EQ(read("root/settings.xml"), "old content");
    EXPECT_EQ(tree("root"), (std::set<std::string>{"/settings.xml"})) << "no half-written or temporary file";

    // Closed, the stream replaces the file; dropped without an error passing, too.
    StreamPointer stream = handler.create(WindowsPath(u"settings.xml"));
    writeText(*stream, "new content");
    stream->close();
    EXPECT_EQ(read("root/settings.xml"), "new content");
    stream = handler.open(WindowsPath(u"settings.xml"), FileBase::ModeOverwrite);
    writeText(*stream, "newer");
    // Released without a close and with no exception under way, so this counts as finished and the
    // file is replaced.
    stream = nullptr;
    EXPECT_EQ(read("root/settings.xml"), "newer");
    EXPECT_EQ(tree("root"), (std::set<std::string>{"/settings.xml"}));
}

// The constructor flag blocks everything that would change the directory, even where the entry
// exists. Opening is judged by its mode: append is refused, reading works.
TEST_F(DirectoryHandlerTest, ReadOnlyHandlerRefusesWriting)
{
    write("root/a.txt", "a");
    DirectoryHandler readOnly(WindowsPath(u"C:\\root"), true);
    MemoryStream source(16);
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"open", [&] { readOnly.open(WindowsPath(u"a.txt"), FileBase::ModeAppend); }},
        {"create", [&] { readOnly.create(WindowsPath(u"b.txt")); }},
        {"writeStream",
         [&] { readOnly.writeStream(source, kvr::os::WindowsFileProperties(), WindowsPath(u"b.txt"), 0); }},
        {"addFile", [&] { readOnly.addFile(WindowsPath(u"C:\\root\\a.txt"), WindowsPath(u"b.txt"), 0); }},
        {"copy", [&] { readOnly.copy(WindowsPath(u"a.txt"), WindowsPath(u"b.txt"), 0); }},
        {"rename", [&] { readOnly.rename(WindowsPath(u"a.txt"), WindowsPath(u"b.txt")); }},
        {"deleteFile", [&] { readOnly.deleteFile(WindowsPath(u"a.txt")); }},
        {"createDirectory", [&] { readOnly.createDirectory(WindowsPath(u"d")); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(raises(operation, cat::MSG_NoWriteAccess));
    }
    EXPECT_EQ(tree("root"), (std::set<std::string>{"/a.txt"}));
    StreamPointer stream = readOnly.open(WindowsPath(u"a.txt"), FileBase::ModeRead);
    char byte = 0;
    EXPECT_EQ(stream->read(&byte, 1), 1u);
}

// Follows a shadow from copy to commit. Files are changed, deleted and added in the copy while the
// root is watched; commit then makes the root match the copy, and the copy disappears with its
// handler.
TEST_F(DirectoryHandlerTest, ShadowDirectoryCommitsOnlyWhenAsked)
{
    write("root/keep.txt", "keep");
    write("root/change.txt", "old");
    write("root/gone.txt", "gone");
    makeDirectory("root/old");
    write("root/old/x.txt", "x");
    // Read-only and unchanged: commit leaves it alone, and the copy of it goes too.
    write("root/locked.txt", "locked", 0444);

    // Declared outside the block, because the path is needed after the handler is gone.
    WindowsPath temporary;
    {
        ShadowDirectoryHandler shadow(WindowsPath(u"C:\\root"));
        temporary = shadow.getRootPath();
        EXPECT_TRUE(kvr::os::FileSystem::isFile(temporary + u"keep.txt"));
        EXPECT_EQ(read("root/old/x.txt"), "x");
        std::string hostCopy = StringConverter::toUtf8(temporary.getText().substr(3));
        std::replace(hostCopy.begin(), hostCopy.end(), '\\', '/');
        EXPECT_EQ(modeOf(hostCopy), 0700u) << "only the user enters the copy";

        StreamPointer stream = shadow.open(WindowsPath(u"change.txt"), FileBase::ModeOverwrite);
        writeText(*stream, "new");
        stream->close();
        shadow.deleteFile(WindowsPath(u"gone.txt"));
        // Deleted in the copy directly, not through the handler. Commit has to notice the missing
        // directory by itself, since no handler call told it.
        kvr::os::FileSystem::deleteDirectoryTree(shadow.getFullPath(WindowsPath(u"old")));
        stream = shadow.create(WindowsPath(u"added\\y.txt"));
        writeText(*stream, "y");
        stream->close();
        // A read-only file in the copy does not keep the copy from going.
        MemoryStream source(16);
        writeText(source, "ro");
        // Without this the source would stand at its end and the entry would come out empty.
        source.setPosition(0);
        kvr::os::WindowsFileProperties readOnly;
        readOnly.setReadOnly(true);
        shadow.writeStream(source, readOnly, WindowsPath(u"ro.txt"), kvr::os::MayOverwrite);
        ASSERT_TRUE(kvr::os::WindowsFileProperties(shadow.getFullPath(WindowsPath(u"ro.txt"))).isReadOnly());
        EXPECT_EQ(read("root/change.txt"), "old") << "nothing reaches the directory before commit";

        shadow.commit();
        // gone.txt and the old directory have left the root, the new entries have arrived, and
        // locked.txt is still there although it may not be written.
        EXPECT_EQ(tree("root"), (std::set<std::string>{"/added/", "/added/y.txt", "/change.txt", "/keep.txt",
                                                       "/locked.txt", "/ro.txt"}));
        EXPECT_EQ(read("root/change.txt"), "new");
        // A second commit with nothing new must succeed and keep what the first one brought over.
        shadow.commit();
        EXPECT_EQ(read("root/added/y.txt"), "y");
    }
    EXPECT_FALSE(kvr::os::FileSystem::exists(temporary)) << "the copy goes with the handler";

    // Unlike the plain handler, the shadow needs its directory at construction, because that is
    // when it takes the copy.
    EXPECT_TRUE(
        raises([&] { ShadowDirectoryHandler(WindowsPath(u"C:\\missing")); }, kvr::os::cat::MSG_DirectoryDoesNotExist));
}

} // namespace
} // namespace kvr::util
