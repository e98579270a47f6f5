/*
 * Checks that archives backed by constant in-memory tables of files give back the right bytes,
 * raise the expected messages and refuse changes. Two generated tables are compared with the
 * source files they should hold, while a small handwritten table supplies entries that cannot be
 * read or that share a name. Reading goes through an Archive made from a table; the refused write
 * operations are called on the handler directly. The final test copies entries out to a real
 * folder, once pushed by the embedded handler and once pulled by a directory handler.
 */
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/os/FileBase.h"
#include "kvr/util/Messages.h"
#include "kvr/util/archive/DirectoryHandler.h"
#include "kvr/util/archive/EmbeddedArchive.h"
#include "support/PrefixTest.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace kvr::util::test {
// A const object at namespace scope has internal linkage by default, so extern is what ties these
// names to tables defined in another source file.
extern const EmbeddedFileTable storedTestFiles;
extern const EmbeddedFileTable deflatedTestFiles;
} // namespace kvr::util::test

namespace kvr::util {
namespace {

using base::MemoryStream;
using base::SmartPointer;
using kvr::os::WindowsPath;
using testsupport::raises;

// KVR_TEST_DATA must be set, since the result of getenv goes straight into a std::string, which
// must not be built from null. A file that cannot be opened yields an empty string, so a wrong
// folder shows up as a failed comparison and not as an exception.
std::string sourceFile(const std::string& name)
{
    std::ifstream in(std::string(std::getenv("KVR_TEST_DATA")) + "/embedded/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The string is built from pointer and size, so zero bytes in the content do not cut it short.
std::string extracted(Archive& archive, const WindowsPath& path)
{
    MemoryStream target(4096);
    archive.extract(path, target);
    return std::string(target.getData(), target.getSize());
}

// Reads in pieces of at most 100 bytes until a read returns 0. Content longer than that takes
// several calls, so the stream has to keep its position between them.
std::string readAll(base::StreamBase& stream)
{
    std::string bytes;
    char buffer[100];
    while (const std::uint32_t count = stream.read(buffer, sizeof buffer))
        bytes.append(buffer, count);
    return bytes;
}

TEST(EmbeddedArchive, GeneratedTablesReadBackTheirFiles)
{
    // Must stop the test on failure, because the next lines index entries 0 and 1.
    ASSERT_EQ(test::storedTestFiles.count, 2u);
    EXPECT_EQ(test::storedTestFiles.files[0].kind, EmbeddedFile::Stored);
    EXPECT_EQ(test::storedTestFiles.files[1].kind, EmbeddedFile::Stored);
    // One deflated entry is enough; a table may mix kinds, and the loop does not care which file
    // was compressed.
    bool someDeflated = false;
    for (std::uint32_t i = 0; i < test::deflatedTestFiles.count; ++i)
        someDeflated = someDeflated || test::deflatedTestFiles.files[i].kind == EmbeddedFile::RawDeflate;
    EXPECT_TRUE(someDeflated) << "the repeated text is smaller deflated";

    // Both tables must behave alike from here on: how an entry is stored must not show through the
    // Archive interface.
    for (const EmbeddedFileTable* table : {&test::storedTestFiles, &test::deflatedTestFiles}) {
        SCOPED_TRACE(table == &test::storedTestFiles ? "stored" : "deflated");
        SmartPointer<Archive> archive(new EmbeddedArchive(*table));
        EXPECT_EQ(archive->getPath().getText(), u"Embedded Archive");
        EXPECT_EQ(extracted(*archive, WindowsPath(u"hello.txt")), sourceFile("hello.txt"));
        // Either separator, any letter case.
        EXPECT_EQ(extracted(*archive, WindowsPath(u"SUB\\repeated.TXT")), sourceFile("sub/Repeated.txt"));
        EXPECT_TRUE(archive->isFile(WindowsPath(u"sub/Repeated.txt")));
        // The folder exists just as a prefix of an entry name and has no entry of its own, so it
        // is no file.
        EXPECT_FALSE(archive->isFile(WindowsPath(u"sub")));
        base::StreamPointer stream = archive->open(WindowsPath(u"sub\\Repeated.txt"));
        EXPECT_EQ(readAll(*stream), sourceFile("sub/Repeated.txt"));

        std::vector<std::u16string> names;
        // An empty path with recursion walks the whole table. Names come back with backslashes,
        // whichever separator was used to look them up.
        for (auto it = archive->createParser(WindowsPath(), true); !it.isEnd(); ++it)
            names.push_back((*it).getText());
        EXPECT_EQ(names, (std::vector<std::u16string>{u"hello.txt", u"sub\\Repeated.txt"}));
    }
}

const std::uint8_t someBytes[] = {'a', 'b', 'c'};
// Order and sizes matter here. The last two names differ in letter case alone, and their sizes 3
// and 2 tell which one was found. The bytes "abc" are no valid deflate data: the low three bits of
// 'a' (0x61) announce a final stored block, whose length fields need four bytes where two are
// left.
const EmbeddedFile oddFiles[] = {
    {someBytes, 3, 2, u"kind2.bin"},
    {someBytes, 3, EmbeddedFile::RawDeflate, u"broken.bin"},
    {someBytes, 3, EmbeddedFile::Stored, u"abc.txt"},
    {someBytes, 2, EmbeddedFile::Stored, u"ABC.TXT"},
};

TEST(EmbeddedArchive, Failures)
{
    SmartPointer<Archive> archive(new EmbeddedArchive(oddFiles, 4));
    EXPECT_TRUE(raises([&] { archive->open(WindowsPath(u"kind2.bin")); }, cat::MSG_TypeNotSupported));
    EXPECT_TRUE(raises([&] { archive->open(WindowsPath(u"missing.txt")); }, cat::MSG_FileNotFound));
    // Goes through extraction, because the bytes have to be inflated for their damage to matter.
    EXPECT_TRUE(raises([&] { extracted(*archive, WindowsPath(u"broken.bin")); }, cat::MSG_CorruptZipFile));
    // Matches both of the last two entries when case is ignored; the second one would give "ab".
    EXPECT_EQ(extracted(*archive, WindowsPath(u"Abc.Txt")), "abc") << "the first equal name wins";
}

TEST(EmbeddedArchive, WritingIsRefusedNeverDroppedSilently)
{
    EmbeddedArchiveHandler handler(oddFiles, 4);
    MemoryStream source(16);
    // The lambdas hold references to the handler and the source stream, so they must run while
    // both are in scope. Those that need an existing entry name abc.txt, so that a missing file
    // cannot be the reason for the refusal.
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"open for writing", [&] { handler.open(WindowsPath(u"abc.txt"), kvr::os::FileBase::ModeOverwrite); }},
        {"create", [&] { handler.create(WindowsPath(u"new.txt")); }},
        {"writeStream",
         [&] { handler.writeStream(source, kvr::os::WindowsFileProperties(), WindowsPath(u"new.txt"), 0); }},
        {"addFile", [&] { handler.addFile(WindowsPath(u"C:\\x"), WindowsPath(u"new.txt"), 0); }},
        {"importEntry", [&] { handler.importEntry(handler, WindowsPath(u"abc.txt"), WindowsPath(u"new.txt"), 0); }},
        {"copy", [&] { handler.copy(WindowsPath(u"abc.txt"), WindowsPath(u"new.txt"), 0); }},
        {"rename", [&] { handler.rename(WindowsPath(u"abc.txt"), WindowsPath(u"new.txt")); }},
        {"deleteFile", [&] { handler.deleteFile(WindowsPath(u"abc.txt")); }},
        {"createDirectory", [&] { handler.createDirectory(WindowsPath(u"d")); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(raises(operation, cat::MSG_NoWriteAccess));
    }
    // Unlike the operations above, commit is allowed: nothing could have been changed, so there is
    // nothing to refuse.
    EXPECT_NO_THROW(handler.commit());
    // Entries have no file on disk, which callers learn from an empty path and not from an
    // exception.
    EXPECT_TRUE(handler.getFullPath(WindowsPath(u"abc.txt")).isEmpty());
    EXPECT_TRUE(handler.getRootPath().isEmpty());

    // Closing an embedded archive writes nothing and raises nothing.
    SmartPointer<Archive> archive(new EmbeddedArchive(oddFiles, 4));
    EXPECT_NO_THROW(archive->close());
    archive->reopen(Archive::ModeNoHandler);
    EXPECT_FALSE(archive->isOpen());
}

class EmbeddedArchiveCopies : public testsupport::PrefixTest {};

TEST_F(EmbeddedArchiveCopies, RecordsCopiedOut)
{
    makeDirectory("out");
    // The older content makes the extraction prove that it replaces an existing file, which
    // MayOverwrite permits.
    write("out/hello.txt", "an older file");
    EmbeddedArchiveHandler handler(test::deflatedTestFiles.files, test::deflatedTestFiles.count);
    handler.extractToFile(WindowsPath(u"hello.txt"), WindowsPath(u"C:\\out\\hello.txt"), kvr::os::MayOverwrite);
    EXPECT_EQ(read("out/hello.txt"), sourceFile("hello.txt"));

    // Paths given to this handler are relative to C:\out, the folder the test reads back as "out".
    DirectoryHandler directory(WindowsPath(u"C:\\out"), false);
    // Nothing has made the folder "deep", so the export has to create it on the way.
    handler.exportTo(WindowsPath(u"sub\\Repeated.txt"), directory, WindowsPath(u"deep\\copy.txt"),
                     kvr::os::MayOverwrite);
    EXPECT_EQ(read("out/deep/copy.txt"), sourceFile("sub/Repeated.txt"));
    directory.importEntry(handler, WindowsPath(u"hello.txt"), WindowsPath(u"imported.txt"), kvr::os::MayOverwrite);
    EXPECT_EQ(read("out/imported.txt"), sourceFile("hello.txt"));
}

} // namespace
} // namespace kvr::util
