// Archives exchanged with Info-ZIP zip and unzip, 7-Zip and Python's zipfile, all
// run as separate programs on files in the test's prefix. A tool that is missing
// skips its test with a message.

#include "support/ZipTestSupport.h"

#include "kvr/os/FileBase.h"
#include "kvr/os/FileStream.h"
#include "kvr/util/Messages.h"
#include "kvr/os/ReplacementFile.h"
#include "kvr/os/WindowsFileProperties.h"
#include "kvr/util/archive/ZipArchive.h"
#include "kvr/util/archive/ZipfileHandler.h"
#include "support/LogRecorder.h"
#include "support/FullDisk.h"
#include "support/PrefixTest.h"
#include "support/Raises.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <optional>

namespace {

using kvr::base::FileStream;
using kvr::base::makeSmartPointer;
using kvr::os::FileBase;
using kvr::os::WindowsPath;
using kvr::util::Zipfile;
using namespace ziptest;
namespace cat = kvr::util::cat;

using Tree = std::map<std::string, std::string>;

// Relative name with "/" (UTF-8 as on disk) to content, files only.
Tree readTree(const std::string& root, const std::string& relative = {})
{
    // A folder that cannot be opened gives an empty tree, so an extraction that wrote nothing
    // shows up as missing names. Empty folders leave no trace in the result.
    Tree tree;
    DIR* dir = ::opendir((root + "/" + relative).c_str());
    if (!dir)
        return tree;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = relative.empty() ? name : relative + "/" + name;
        struct stat st {};
        ::stat((root + "/" + path).c_str(), &st);
        if (S_ISDIR(st.st_mode)) {
            // merge leaves behind keys that already exist, but names below different folders
            // cannot collide.
            tree.merge(readTree(root, path));
        } else {
            std::ifstream in(root + "/" + path, std::ios::binary);
            tree[path] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    ::closedir(dir);
    return tree;
}

// Names first, then each file's content, without printing whole files.
void expectSameTree(const Tree& actual, const Tree& expected, const std::string& label)
{
    std::vector<std::string> actualNames, expectedNames;
    for (const auto& item : actual)
        actualNames.push_back(item.first);
    for (const auto& item : expected)
        expectedNames.push_back(item.first);
    // Both lists come from maps and are therefore sorted, so the order in which readdir returned
    // the files plays no part.
    EXPECT_EQ(actualNames, expectedNames) << label;
    for (const auto& [name, content] : expected) {
        const auto found = actual.find(name);
        // The comparison of the names has already reported this one.
        if (found == actual.end())
            continue;
        EXPECT_TRUE(found->second == content)
            << label << ": " << name << " differs (" << found->second.size() << " bytes, not " << content.size() << ")";
    }
}

std::u16string wide(const std::string& utf8)
{
    std::u16string text = kvr::StringConverter::fromUtf8(utf8);
    std::replace(text.begin(), text.end(), u'/', u'\\');
    return text;
}

// Runs the other programs through the shell on files below the prefix and gives the tests our own
// reader and writer for the same files. Each command overwrites tool.log, including the lookups of
// have(), so lastOutput() has to be called before the next run().
class ZipInterop : public testsupport::PrefixTest {
protected:
    bool have(const std::string& tool) { return run("command -v " + tool) == 0; }

    // The exit status of a shell command; its output is kept for lastOutput().
    int run(const std::string& command)
    {
        // The parentheses put a whole chain of commands under one redirection, while a redirection
        // inside the command still wins for its own part. With /dev/null as input, a tool that
        // asks for a password or about overwriting reads the end of input instead of waiting.
        const int status = std::system(("(" + command + ") </dev/null >" + host("tool.log") + " 2>&1").c_str());
        // A command that did not exit normally gives -1, which never passes for success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string lastOutput() { return read("tool.log"); }

    // Quoted as one shell word, so it is for commands only; code that opens the path itself takes
    // prefix.host().
    std::string host(const std::string& relative) const { return "'" + prefix.host(relative) + "'"; }

    SmartPointer<FileStream> file(const std::string& relative, std::int32_t mode)
    {
        auto stream = makeSmartPointer<FileStream>();
        // The same relative name serves both sides: the tools see it below the prefix, our classes
        // see it on drive C.
        stream->open(WindowsPath(u"C:\\" + wide(relative)), mode);
        return stream;
    }

    // Every file of `expected` read through our Zipfile from the archive.
    void expectOursReads(const std::string& archive, const Tree& expected, const std::string& pass)
    {
        // Only the expected names are looked up. Further entries in the archive, such as folders,
        // go unnoticed here and need a check of the count.
        auto stream = file(archive, FileBase::ModeRead);
        auto zip = makeSmartPointer<Zipfile>(stream.get(), false);
        for (const auto& [name, content] : expected)
            EXPECT_EQ(readEntry(*zip, wide(name), pass), content) << archive << ": " << name;
    }

    // A tree of files for the other writers: text, random data, empty, nested.
    Tree makeSources(const std::string& root)
    {
        const Tree tree = {
            {"docs/readme.txt", textBytes(50000)},
            {"data.bin", randomBytes(70000, 21)},
            {"empty.txt", ""},
            {"sub/deep/more.txt", textBytes(3000) + randomBytes(2000, 5)},
        };
        // Parents come before their subfolders, since each call names one further level.
        for (const std::string& dir : {root, root + "/docs", root + "/sub", root + "/sub/deep"})
            makeDirectory(dir);
        for (const auto& [name, content] : tree)
            write(root + "/" + name, content);
        return tree;
    }

    // Entries through our Zipfile into a file of the prefix.
    void writeOurs(const std::string& archive, const Tree& tree, const std::string& pass, bool append = false)
    {
        // Appending needs the mode that keeps the present content; the other mode starts the file
        // afresh.
        auto stream = file(archive, append ? FileBase::ModeReadWrite : FileBase::ModeOverwrite);
        std::vector<EntryData> entries;
        // The map decides the order of the entries: they are written sorted by name.
        for (const auto& [name, content] : tree)
            entries.push_back({wide(name), content, pass});
        writeEntries(*stream, entries, append);
    }
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave the helper and the test would go on. It stops at the first tool that is not found.
#define REQUIRE_TOOLS(...)                                                                      \
    do {                                                                                        \
        for (const std::string tool : {__VA_ARGS__}) {                                          \
            if (!have(tool))                                                                    \
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";        \
        }                                                                                       \
    } while (false)

// Covers text that deflates well, random data that hardly shrinks, an empty entry and a name
// beyond ASCII. The literal is split after \x9F because the following "e" is a hex digit and would
// be read as part of the escape.
const Tree ourTree = {
    {"docs/readme.txt", textBytes(100000)},
    {"bin/data.bin", randomBytes(300000, 77)},
    {"empty.txt", ""},
    {"Gr\xC3\xBC\xC3\x9F" "e/\xC3\xA4nderung.txt", "umlaut"},
};

// testzip reads each entry, checks its CRC and returns the first bad name or None. Status 3 thus
// means damaged data, while an uncaught exception, for instance over a wrong password, ends Python
// with status 1. An empty third argument means no password.
const char* const pythonExtract = R"(
import sys, zipfile
archive, target, password = sys.argv[1], sys.argv[2], sys.argv[3]
with zipfile.ZipFile(archive) as z:
    if password:
        z.setpassword(password.encode('latin-1'))
    if z.testzip() is not None:
        sys.exit(3)
    z.extractall(target)
)";

TEST_F(ZipInterop, OtherToolsTestAndExtractOurArchivesByteForByte)
{
    REQUIRE_TOOLS("unzip", "7z", "python3");
    write("extract.py", pythonExtract);
    for (const std::string pass : {"", "s3cret pass"}) {
        SCOPED_TRACE(pass);
        // Separate archive names also give each round its own output folders, so no file of the
        // first round can stand in for one of the second.
        const std::string archive = pass.empty() ? "ours-plain.zip" : "ours-encrypted.zip";
        writeOurs(archive, ourTree, pass);
        const std::string p = pass.empty() ? "" : " -P '" + pass + "'";

        EXPECT_EQ(run("unzip -tqq" + p + " " + host(archive)), 0) << lastOutput();
        // The UTF-8 locale makes unzip write the umlaut names as UTF-8, the form in which ourTree
        // holds them.
        EXPECT_EQ(run("LC_ALL=C.UTF-8 unzip -qq" + p + " " + host(archive) + " -d " + host(archive + ".unzip")), 0)
            << lastOutput();
        expectSameTree(readTree(prefix.host(archive + ".unzip")), ourTree, "unzip");

        // 7z gets a password in both rounds; an archive without encrypted entries does not use it.
        const std::string p7 = " '-p" + (pass.empty() ? std::string("unused") : pass) + "'";
        EXPECT_EQ(run("7z t" + p7 + " " + host(archive)), 0) << lastOutput();
        // The folder follows -o without a space, so the quotes go round the switch and the path
        // together.
        EXPECT_EQ(run("LC_ALL=C.UTF-8 7z x -y" + p7 + " " + host(archive) + " '-o" + prefix.host(archive + ".7z") + "'"), 0)
            << lastOutput();
        expectSameTree(readTree(prefix.host(archive + ".7z")), ourTree, "7z");

        EXPECT_EQ(run("python3 " + host("extract.py") + " " + host(archive) + " " + host(archive + ".py") + " '" +
                      pass + "'"),
                  0)
            << lastOutput();
        expectSameTree(readTree(prefix.host(archive + ".py")), ourTree, "python");

        // Wrong password: the other tools refuse it too.
        if (!pass.empty()) {
            EXPECT_NE(run("unzip -tqq -P wrong " + host(archive)), 0);
        }
    }
}

TEST_F(ZipInterop, OurAppendedArchiveIsReadByOtherTools)
{
    REQUIRE_TOOLS("unzip", "python3");
    write("extract.py", pythonExtract);
    // The program ends in a complete end record of an empty archive: four signature bytes and 18
    // zeros make 22. Appending must leave it alone as part of the program, and readers must go by
    // the real record further down.
    const std::string executable = randomBytes(20000, 4) + "PK\5\6" + std::string(18, '\0');
    write("setup.exe", executable);
    writeOurs("setup.exe", ourTree, "payload", true);
    EXPECT_EQ(read("setup.exe").substr(0, executable.size()), executable);
    // Offsets counted from the start of the file: no "extra bytes" warning (status 1).
    EXPECT_EQ(run("unzip -tqq -P payload " + host("setup.exe")), 0) << lastOutput();
    EXPECT_EQ(run("python3 " + host("extract.py") + " " + host("setup.exe") + " " + host("out") + " payload"), 0)
        << lastOutput();
    expectSameTree(readTree(prefix.host("out")), ourTree, "python");
    expectOursReads("setup.exe", ourTree, "payload");
}

TEST_F(ZipInterop, ArchivesOfInfoZipAreReadByteForByte)
{
    REQUIRE_TOOLS("zip");
    const Tree tree = makeSources("src");
    Tree expected;
    // zip runs in the folder above and is given "src", so this prefix is part of each stored name.
    for (const auto& [name, content] : tree)
        expected["src/" + name] = content;
    write("comment.txt", "An archive comment\nwith two lines\n");

    // The password stands twice, in the options for zip and in the field for our reader, and the
    // two must agree.
    struct Case {
        const char* archive;
        std::string options;
        std::string pass;
    };
    // -n .bin stores the random file; the rest is deflated. Unix extra fields are on.
    const Case cases[] = {
        {"info-plain.zip", "-r -n .bin", ""},
        {"info-encrypted.zip", "-r -n .bin -P zipPassword", "zipPassword"},
        {"info-stored.zip", "-r -0 -P stored", "stored"},
        {"info-best.zip", "-r -9 -X", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        ASSERT_EQ(run("cd " + host("") + " && zip -q " + c.options + " " + c.archive + " src"), 0) << lastOutput();
        // With -z, zip reads the comment from standard input. This redirection is inside the
        // parentheses of run() and so replaces /dev/null.
        ASSERT_EQ(run("cd " + host("") + " && zip -q -z " + c.archive + " < comment.txt"), 0) << lastOutput();
        expectOursReads(c.archive, expected, c.pass);

        auto stream = file(c.archive, FileBase::ModeRead);
        auto zip = makeSmartPointer<Zipfile>(stream.get(), false);
        std::string comment = zip->getComment();
        // zip may end comment lines with CR LF. Dropping the CR and comparing only the beginning
        // makes the test independent of that and of a final line end.
        std::erase(comment, '\r');
        EXPECT_EQ(comment.rfind("An archive comment\nwith two lines", 0), 0u) << comment;
        EXPECT_EQ(zip->isEncrypted(WindowsPath(u"src\\data.bin")), !c.pass.empty());
        // For the archives without encryption this asks with an empty password, which must be
        // accepted too.
        EXPECT_TRUE(zip->checkPassword(password(c.pass), false));
        EXPECT_TRUE(zip->checkIntegrity(password(c.pass))) << c.archive;
        // zip -r stores the folders as entries of their own.
        EXPECT_EQ(zip->getCount(), tree.size() + 4) << c.archive;
    }
}

// Only tests, extracts nothing. It reads the second argument in any case, so callers without a
// password have to pass an empty one.
const char* const pythonTest = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    if sys.argv[2]:
        z.setpassword(sys.argv[2].encode('latin-1'))
    sys.exit(0 if z.testzip() is None else 3)
)";

// Our rewritten directory drops the other writer's extra fields and comments, so it
// may be shorter than the one it replaces; the archive must stay whole for that
// writer's own reader and for Python.
TEST_F(ZipInterop, ArchiveOfInfoZipTakesOurEntriesAndStaysValid)
{
    REQUIRE_TOOLS("zip", "unzip", "python3");
    makeSources("src");
    write("comment.txt", "kept comment\n");
    write("test.py", pythonTest);
    struct Case {
        const char* name;
        std::vector<EntryData> added;
    };
    // The second case puts an encrypted and a plain entry into one archive; the tools get the
    // password for both and use it where it is needed.
    const Case cases[] = {
        {"one small entry", {{u"plain.txt", "plain", ""}}},
        {"two entries", {{u"added\\ours.txt", textBytes(9000), "pw"}, {u"plain.txt", "plain", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the removal, zip would update the archive of the previous case, and unzip would
        // ask whether to overwrite its files.
        ASSERT_EQ(run("cd " + host("") + " && rm -rf both.zip both && zip -q -r -P pw both.zip src && "
                      "zip -q -z both.zip < comment.txt"),
                  0)
            << lastOutput();
        {
            // ModeReadWrite keeps the entries of zip, and the end of the block lets go of the file
            // before other programs open it.
            auto stream = file("both.zip", FileBase::ModeReadWrite);
            writeEntries(*stream, c.added);
        }
        EXPECT_EQ(run("unzip -tqq -P pw " + host("both.zip")), 0) << lastOutput();
        EXPECT_EQ(run("python3 " + host("test.py") + " " + host("both.zip") + " pw"), 0) << lastOutput();
        EXPECT_EQ(run("unzip -qq -P pw " + host("both.zip") + " -d " + host("both")), 0) << lastOutput();
        for (const EntryData& e : c.added) {
            std::string name = kvr::StringConverter::toUtf8(e.path);
            std::replace(name.begin(), name.end(), '\\', '/');
            EXPECT_TRUE(read("both/" + name) == e.data) << name;
        }
        // The size and seed are those of makeSources, so the expected bytes can be made again
        // instead of being kept. This entry was there before ours and must come through the
        // rewrite of the directory unchanged.
        EXPECT_TRUE(read("both/src/data.bin") == randomBytes(70000, 21));
        // The status is that of grep, the last command of the pipe, so only the presence of the
        // text counts.
        EXPECT_EQ(run("unzip -z " + host("both.zip") + " | grep -q 'kept comment'"), 0) << lastOutput();
    }
}

// An entry given up because the disk is full leaves the entries committed before
// it readable by other tools: nothing of its data stays behind the directory.
TEST_F(ZipInterop, EntryGivenUpOnAFullDiskLeavesTheCommittedEntriesReadable)
{
    REQUIRE_TOOLS("unzip", "python3");
    write("test.py", pythonTest);
    makeDirectory("full");
    const Tree committed = {{"first.txt", textBytes(20000)}, {"second.bin", randomBytes(30000, 8)}};
    // The two committed entries need at most about 50000 bytes and fit into the 256 KiB; the
    // megabyte that follows does not. It is random so that deflating cannot make it fit.
    testsupport::FullDisk disk(prefix.host("full"), 256 * 1024);
    auto stream = file("full/archive.zip", FileBase::ModeOverwrite);
    auto zip = makeSmartPointer<Zipfile>(stream.get(), false);
    for (const auto& [name, content] : committed) {
        zip->openWriteStream(WindowsPath(wide(name)), kvr::os::WindowsFileProperties(), {});
        // The temporary stream is destroyed at the end of this statement, which completes the
        // entry before the next one is opened.
        kvr::util::ZipfileStream(zip.get()).write(content.data(), static_cast<std::uint32_t>(content.size()));
    }
    const std::string big = randomBytes(1024 * 1024, 13);
    // A full disk may be noticed only when buffered data goes out, so close() belongs inside the
    // lambda with the writes. The megabyte divides evenly into 16 pieces of 65536 bytes.
    const std::optional<kvr::Exception> failure = testsupport::raisedBy([&] {
        zip->openWriteStream(WindowsPath(u"big.bin"), kvr::os::WindowsFileProperties(), {});
        kvr::util::ZipfileStream out(zip.get());
        for (std::size_t at = 0; at < big.size(); at += 65536)
            out.write(big.data() + at, 65536);
        out.close();
    });
    ASSERT_TRUE(failure.has_value()) << "the disk took a megabyte";
    // The disk is still limited here, so the directory has to find room after the entry that was
    // given up.
    zip->flush();
    // The zip file works on the stream and therefore goes first; the tools look at the archive
    // after both are released.
    zip = nullptr;
    stream = nullptr;
    EXPECT_TRUE(endsWithEndRecord(read("full/archive.zip")));
    EXPECT_EQ(run("unzip -tqq " + host("full/archive.zip")), 0) << lastOutput();
    EXPECT_EQ(run("python3 " + host("test.py") + " " + host("full/archive.zip") + " ''"), 0) << lastOutput();
    expectOursReads("full/archive.zip", committed, "");
}

// A file size limit that the entry's data stays within and the directory crosses: the
// caller who flushes (or finishes the handler, or closes the archive) hears of it; a
// zip file or handler released without that writes nothing, keeps a replaced file as it
// was and logs what is lost, and Python still reads the old archive.
TEST_F(ZipInterop, AWriteFailureAtTheEndIsReportedToWhoeverFinishes)
{
    REQUIRE_TOOLS("python3");
    write("test.py", pythonTest);
    makeDirectory("limited");
    const std::string content = randomBytes(20000, 4);
    const auto writeEntry = [&](Zipfile& zip) {
        zip.openWriteStream(WindowsPath(u"a.bin"), kvr::os::WindowsFileProperties(), {});
        kvr::util::ZipfileStream out(&zip);
        out.write(content.data(), static_cast<std::uint32_t>(content.size()));
        out.close();
    };
    // The sizes without a limit: the directory of one entry "a.bin" is its central
    // header (46 bytes and the name) and the end record (22 bytes).
    {
        auto stream = file("limited/sized.zip", FileBase::ModeOverwrite);
        auto zip = makeSmartPointer<Zipfile>(stream.get(), false);
        writeEntry(*zip);
        zip->flush();
        stream->close();
    }
    const std::size_t whole = read("limited/sized.zip").size();
    // The directory takes 46 + 5 + 22 = 73 bytes. A limit 40 bytes below the full size leaves room
    // for the data and 33 bytes of the directory, so the failure falls into the central header.
    const std::size_t limit = whole - 40;
    const std::string old = ziptest::zipBytes({{u"old.txt", "the old archive", ""}});

    struct Case {
        const char* name;
        bool explicitEnd;
        bool handler;
    };
    // Crosses the two ways of writing, straight into the file or through a handler with a
    // replacement file, with the two ways of ending, by an explicit call or by mere release.
    for (const Case& c : {Case{"zip file flushed", true, false}, Case{"zip file released", false, false},
                          Case{"handler finished", true, true}, Case{"handler released", false, true}}) {
        SCOPED_TRACE(c.name);
        write("limited/target.zip", old);
        // The recorder lives outside the block below, so it also catches what destructors log at
        // the end of that block.
        kvr::test::LogRecorder log;
        std::optional<kvr::Exception> failure;
        {
            // Declared first and so destroyed last: the zip file or handler is released while the
            // limit still holds.
            testsupport::FullDisk disk(prefix.host("limited"), limit, false);
            if (c.handler) {
                auto replacement = makeSmartPointer<kvr::os::ReplacementFile>(WindowsPath(u"C:\\limited\\target.zip"));
                kvr::util::ZipfileHandler handler(replacement.get(), {}, false, false);
                kvr::base::MemoryStream data(64);
                data.write(content.data(), static_cast<std::uint32_t>(content.size()));
                // Writing has left the position at the end, and the handler is to read from the
                // first byte.
                data.setPosition(0);
                handler.writeStream(data, kvr::os::WindowsFileProperties(), WindowsPath(u"a.bin"),
                                    kvr::os::MayOverwrite);
                if (c.explicitEnd)
                    failure = testsupport::raisedBy([&] { handler.finish(); });
            } else {
                auto stream = file("limited/target.zip", FileBase::ModeOverwrite);
                auto zip = makeSmartPointer<Zipfile>(stream.get(), false);
                writeEntry(*zip);
                if (c.explicitEnd)
                    failure = testsupport::raisedBy([&] {
                        zip->flush();
                        stream->close();
                    });
            }
        }
        // A failure is caught only in the cases with an explicit end; after a mere release the log
        // is the one place that tells of the loss.
        EXPECT_EQ(failure.has_value(), c.explicitEnd);
        // Released unfinished, the directory goes unwritten and the loss is logged; a
        // failure the caller heard of is not logged again.
        EXPECT_EQ(log.messageIds(), c.explicitEnd ? std::vector<int>{}
                                                  : std::vector<int>{kvr::util::cat::MSG_ArchiveChangesNotWritten.id});
        // The cases without a handler opened the target itself for overwriting, so there is no old
        // archive left to compare.
        if (c.handler) {
            EXPECT_TRUE(read("limited/target.zip") == old) << "the replaced archive changed";
            EXPECT_EQ(run("python3 " + host("test.py") + " " + host("limited/target.zip") + " ''"), 0) << lastOutput();
        }
    }
}

// More entries than the end record counts: read whole or refused, never shorter.
TEST_F(ZipInterop, ArchiveOfPythonWithMoreThan65535EntriesIsRefused)
{
    REQUIRE_TOOLS("python3");
    // The count in the end record has 16 bits. Cut to that size, 65537 would become 1, and a
    // reader that believed it would show one entry and hide the others.
    write("many.py", "import sys, zipfile\n"
                     "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                     "    for i in range(65537):\n"
                     "        z.writestr('e%05d' % i, b'')\n");
    ASSERT_EQ(run("python3 " + host("many.py") + " " + host("many.zip")), 0) << lastOutput();
    auto stream = file("many.zip", FileBase::ModeRead);
    // The constructor itself must raise, before a caller can ask for a count or an entry.
    EXPECT_RAISES(makeSmartPointer<Zipfile>(stream.get(), false), cat::MSG_ArchiveTooLarge);
}

TEST_F(ZipInterop, ArchivesOfPythonAreReadByteForByte)
{
    REQUIRE_TOOLS("python3");
    const Tree tree = {
        {"stored.txt", textBytes(20000)},
        {"deflated/text.txt", textBytes(80000)},
        {"deflated/random.bin", randomBytes(50000, 3)},
        {"\xC3\xBC" "ber/\xE6\x97\xA5\xE6\x9C\xAC.txt", "utf-8 names"},
    };
    // The script is put together here because the names and methods of the entries come from the
    // tree. fill() is shared, so both archives have the same entries in the same order.
    std::string script = "import sys, zipfile\n"
                         "def fill(z):\n"
                         "    z.comment = b'python comment'\n";
    int source = 0;
    for (const auto& [name, content] : tree) {
        // The files on disk get plain names and the archive name is passed to z.write separately,
        // so the file system never sees the name beyond ASCII.
        const std::string file = "py-" + std::to_string(++source);
        write(file, content);
        script += "    z.write('" + file + "', '" + name + "', " +
                  (name == "stored.txt" ? "zipfile.ZIP_STORED" : "zipfile.ZIP_DEFLATED") + ")\n";
    }
    // A seekable file, and an unseekable stream whose entries carry data descriptors.
    script += "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n    fill(z)\n"
              "with zipfile.ZipFile(sys.stdout.buffer, 'w') as z:\n    fill(z)\n";
    write("make.py", script);
    // The redirection inside the command sends the second archive to its file; tool.log then holds
    // only the error output.
    ASSERT_EQ(run("cd " + host("") + " && python3 make.py py.zip > py-stream.zip"), 0) << lastOutput();
    for (const std::string archive : {"py.zip", "py-stream.zip"}) {
        SCOPED_TRACE(archive);
        expectOursReads(archive, tree, "");
        auto stream = file(archive, FileBase::ModeRead);
        auto zip = makeSmartPointer<Zipfile>(stream.get(), false);
        EXPECT_EQ(zip->getComment(), "python comment");
        // The entries follow the order of the map: deflated/random.bin, deflated/text.txt,
        // stored.txt, and last the name starting with the byte C3, since std::string compares
        // bytes as unsigned.
        EXPECT_EQ(zip->getEntryPath(3).getText(), u"\u00FCber\\\u65E5\u672C.txt");
    }
}

// Names as other writers store them, found through the archive front end by the names
// an install script gives (UTF-16, "\\" between components): Info-ZIP's zip in a UTF-8
// locale stores UTF-8 bytes without the UTF-8 flag or a Unicode path field, 7-Zip
// marks them, and a name of Latin-1 bytes (not UTF-8) is stored as it is on disk.
TEST_F(ZipInterop, NamesOfOtherWritersAreFoundByTheScriptsNames)
{
    REQUIRE_TOOLS("zip", "7z");
    const std::string umlautFolder = "Gr\xC3\xBC\xC3\x9F"
                                     "e";
    const std::string umlautFile = "\xC3\xA4nderung.txt";
    makeDirectory("utf8");
    makeDirectory("utf8/" + umlautFolder);
    write("utf8/" + umlautFolder + "/" + umlautFile, "umlaut content");
    write("utf8/plain.txt", "plain content");
    makeDirectory("latin1");
    // The file name is FC DF in the middle, which is not well-formed UTF-8, so this folder needs a
    // file system that takes names as plain bytes.
    write("latin1/Gr\xFC\xDF"
          "e.txt",
          "latin-1 content");

    struct Case {
        const char* archive;
        std::string command;
        std::vector<std::pair<std::u16string, std::string>> entries;
    };
    const std::vector<std::pair<std::u16string, std::string>> utf8Entries = {{u"Gr\u00FC\u00DF"
                                                                              "e\\\u00E4nderung.txt",
                                                                              "umlaut content"},
                                                                             {u"plain.txt", "plain content"}};
    // Packing "." from inside the folder keeps the folder's own name out of the entries. The
    // archive goes one level up so that it does not become part of what is packed.
    const Case cases[] = {
        {"info-zip.zip", "cd " + host("utf8") + " && LC_ALL=C.UTF-8 zip -q -r ../info-zip.zip .", utf8Entries},
        {"info-zip-encrypted.zip",
         "cd " + host("utf8") + " && LC_ALL=C.UTF-8 zip -q -r -P pw ../info-zip-encrypted.zip .", utf8Entries},
        {"seven.zip", "cd " + host("utf8") + " && LC_ALL=C.UTF-8 7z a -tzip ../seven.zip .", utf8Entries},
        {"latin1.zip",
         "cd " + host("latin1") + " && LC_ALL=C zip -q -r ../latin1.zip .",
         {{u"Gr\u00FC\u00DF"
           "e.txt",
           "latin-1 content"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        ASSERT_EQ(run(c.command), 0) << lastOutput();
        // The archive's name decides the password, so a further encrypted case needs "encrypted"
        // in its name.
        const std::string pass = std::string(c.archive).find("encrypted") != std::string::npos ? "pw" : "";
        auto archive = makeSmartPointer<kvr::util::ZipArchive>(WindowsPath(u"C:\\" + wide(c.archive)),
                                                               kvr::util::Archive::ModeReadOnly, password(pass), false);
        for (const auto& [name, content] : c.entries) {
            SCOPED_TRACE(kvr::StringConverter::toUtf8(name));
            EXPECT_TRUE(archive->isFile(WindowsPath(name)));
            kvr::base::MemoryStream out(64);
            // raisedBy gives an empty optional when nothing is raised; the content is compared
            // even if extraction failed.
            EXPECT_FALSE(testsupport::raisedBy([&] { archive->extract(WindowsPath(name), out); }));
            EXPECT_EQ(std::string(static_cast<const char*>(out.getData()), out.getSize()), content);
        }
        archive->close();
    }
    // What zip stored: UTF-8 bytes without the flag and without a Unicode path field.
    const std::string raw = read("info-zip.zip");
    EXPECT_NE(raw.find(umlautFolder + "/" + umlautFile), std::string::npos);
    // The extra fields of the central directory, walked by their lengths: the bytes "up"
    // (0x7075) can also stand in a time stamp or a CRC by chance.
    write("extra-ids.py", "import struct, sys, zipfile\n"
                          "def ids(extra):\n"
                          "    at = 0\n"
                          "    while at + 4 <= len(extra):\n"
                          "        tag, size = struct.unpack('<HH', extra[at:at + 4])\n"
                          "        yield tag\n"
                          "        at += 4 + size\n"
                          "with zipfile.ZipFile(sys.argv[1]) as z:\n"
                          "    sys.exit(any(0x7075 in ids(i.extra) for i in z.infolist()))\n");
    // any() gives a bool, which sys.exit takes as a number: True, a field that was found, ends
    // with status 1, and False with 0.
    EXPECT_EQ(run("cd " + host("") + " && python3 extra-ids.py info-zip.zip"), 0) << "a Unicode path field";
}

TEST_F(ZipInterop, ArchiveAppendedWithZipAOffsetsIsRead)
{
    REQUIRE_TOOLS("zip");
    const Tree tree = makeSources("src");
    ASSERT_EQ(run("cd " + host("") + " && zip -q -r -P sfx payload.zip src"), 0) << lastOutput();
    // Signatures of an end record, a local header and a central header stand in the middle of the
    // stub, with random bytes behind them. A reader that took the first signature it met would
    // start in the wrong place.
    const std::string stub = randomBytes(30000, 6) + "PK\5\6PK\3\4PK\1\2" + randomBytes(100, 7);
    write("installer.exe", stub + read("payload.zip"));
    // The stub is 30000 + 12 + 100 = 30112 bytes long, and the offsets in the payload are short by
    // that much. With -A, zip rewrites them to count from the start of the whole file.
    ASSERT_EQ(run("zip -q -A " + host("installer.exe")), 0) << lastOutput();
    Tree expected;
    for (const auto& [name, content] : tree)
        expected["src/" + name] = content;
    expectOursReads("installer.exe", expected, "sfx");
}

// Damage to an archive of another writer: each case raises a clear message.
TEST_F(ZipInterop, DamagedArchivesRaiseClearErrors)
{
    REQUIRE_TOOLS("zip");
    makeSources("src");
    ASSERT_EQ(run("cd " + host("") + " && zip -q -r -n .bin -P good damaged.zip src"), 0) << lastOutput();
    const std::string good = read("damaged.zip");

    // A wrong password fails the check byte, or, once in 256, the CRC at the end.
    int badPassword = 0;
    for (int i = 0; i < 8; ++i) {
        // A new stream and zip file for each attempt keep one password from influencing the next.
        auto stream = memoryStream(good);
        auto zip = makeSmartPointer<Zipfile>(stream.get(), false);
        const auto e =
            testsupport::raisedBy([&] { readEntry(*zip, u"src\\docs\\readme.txt", "bad" + std::to_string(i)); });
        EXPECT_TRUE(e) << "a wrong password read the entry";
        if (e) {
            // The messages are told apart by the address of their entry, not by their text.
            if (e->getMessageEntry() == &cat::MSG_BadPassword)
                ++badPassword;
            else
                EXPECT_EQ(e->getMessageEntry(), &cat::MSG_CorruptZipFile);
        }
    }
    // Each wrong password has a chance of 1 in 256 to pass the check byte. Two such passes in
    // eight are allowed for; three or more come about once in 300,000 runs.
    EXPECT_GE(badPassword, 6);

    // Without an archive comment the end record is exactly the last 22 bytes, and the offset of
    // the directory stands at byte 16 of it.
    const std::size_t directory = get32(good, good.size() - 22 + 16);
    // Writes the value with the lowest byte first, as zip stores numbers: 900 in two bytes becomes
    // 84 03.
    auto patched = [&](std::size_t at, std::uint32_t value, int bytes) {
        std::string copy = good;
        for (int i = 0; i < bytes; ++i)
            copy[at + i] = static_cast<char>(value >> (8 * i));
        return copy;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const kvr::MessageEntry* message;
    };
    // A byte inside the stored, encrypted data of src/data.bin (its local header
    // comes first in the file): only its CRC-32 can tell.
    std::string flipped = good;
    const std::size_t name = good.find("src/data.bin");
    // The name follows the 30 fixed bytes of the local header, so name - 30 is the start of that
    // header. The data comes after the 12 characters of the name and the extra field, whose length
    // stands at byte 28.
    const std::size_t data = name + 12 + get16(good, name - 30 + 28);
    ASSERT_EQ(get16(good, name - 30 + 8), 0) << "data.bin is not stored";
    // The first 12 bytes are the encryption header, so this changes one bit in byte 1000 of the
    // content. As the entry is stored, there is no inflating that could trip over it.
    flipped[data + 12 + 1000] ^= 0x20;
    // Cutting off 10 bytes leaves 12 of the 22 bytes of the end record. In the patched cases that
    // record is whole, but its offset or its entry count (at byte 10) contradicts the rest of the
    // file.
    const Case cases[] = {
        {"flipped byte in the data", flipped, &cat::MSG_CorruptZipFile},
        {"truncated before the end record", good.substr(0, good.size() - 10), &cat::MSG_WrongFormat},
        {"truncated in the data", good.substr(0, directory / 2), &cat::MSG_WrongFormat},
        {"directory outside the file", patched(good.size() - 22 + 16, 0x7FFFFFF0, 4), &cat::MSG_WrongFormat},
        {"entry count larger than the directory", patched(good.size() - 22 + 10, 900, 2), &cat::MSG_WrongFormat},
    };
    for (const Case& c : cases) {
        auto stream = memoryStream(c.bytes);
        // Opening and reading share one lambda, because some kinds of damage show in the
        // constructor and the flipped byte only when its entry has been read to the end.
        const auto e = testsupport::raisedBy([&] {
            auto zip = makeSmartPointer<Zipfile>(stream.get(), false);
            for (std::uint32_t i = 0; i < zip->getCount(); ++i) {
                const WindowsPath path = zip->getEntryPath(i);
                readEntry(*zip, path.getText(), "good");
            }
        });
        EXPECT_TRUE(e) << c.name << ": no error";
        if (e) {
            EXPECT_EQ(e->getMessageEntry(), c.message)
                << c.name << ": " << kvr::StringConverter::toUtf8(e->getReason());
        }
    }
}

} // namespace
