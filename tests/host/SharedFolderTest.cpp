#include "host/Error.h"
#include "host/Files.h"
#include "host/Folders.h"
#include "host/Paths.h"
#include "host/Security.h"
#include "host/Text.h"
#include "support/FolderSnapshot.h"
#include "support/PrefixTest.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Below C:\ProgramData every user may plant a link, at any level and at any moment: an
// operation that went through one would act on the link's target with the
// installer's rights. The target here is "outside" (C:\outside), a folder of the
// administrator's that must come out of every case exactly as it went in.
class HostSharedFolder : public testsupport::PrefixTest {
protected:
    void SetUp() override
    {
        for (const char* folder :
             {"ProgramData", "ProgramData/Vantrel", "outside", "outside/sub", "outside/empty", "own"})
            makeDirectory(folder);
        write("outside/plain.txt", "outside bytes");
        write("outside/locked.txt", "locked bytes", 0444);
        write("outside/sub/inner.txt", "inner");
        write("own/source.txt", "the installer's bytes");
        ASSERT_TRUE(host::setFileAttributes(u"C:\\outside\\plain.txt", host::FileAttributeHidden));
        before = testsupport::snapshotTree(prefix.host("outside"));
    }

    void plantLink(const std::string& relative, const std::string& target)
    {
        ASSERT_EQ(::symlink(prefix.host(target).c_str(), prefix.host(relative).c_str()), 0) << relative;
    }

    // The last error of a refused link, which names the link.
    static void expectRefusedLink(const std::u16string& link, const std::string& what)
    {
        EXPECT_EQ(host::getLastError(), host::ErrorCantResolveFilename) << what;
        EXPECT_NE(host::lastErrorText().find(u"'" + link + u"'"), std::u16string::npos)
            << what << ": " << host::toUtf8(host::lastErrorText());
    }

    void expectOutsideUnchanged() { EXPECT_EQ(testsupport::snapshotTree(prefix.host("outside")), before); }

    std::map<std::string, std::string> before;
};

struct Operation {
    const char* name;
    std::function<bool(const std::u16string& at)> run;
};

// Every operation the host offers, each reaching into "outside" if the link at `at`
// were followed.
std::vector<Operation> operationsThrough()
{
    using host::FileAttributeNormal;
    const std::uint64_t time = 116444736000000000ull;
    return {
        {"attributes",
         [](const std::u16string& at) {
             return host::getFileAttributes(at + u"\\locked.txt") != host::InvalidFileAttributes;
         }},
        {"attributes and times",
         [](const std::u16string& at) {
             host::FileAttributeData data;
             return host::getFileAttributesEx(at + u"\\plain.txt", data);
         }},
        {"set attributes",
         [](const std::u16string& at) { return host::setFileAttributes(at + u"\\locked.txt", FileAttributeNormal); }},
        {"set times",
         [time](const std::u16string& at) { return host::setFileTime(at + u"\\plain.txt", nullptr, &time, &time); }},
        {"create a folder", [](const std::u16string& at) { return host::createDirectory(at + u"\\made"); }},
        {"remove a folder", [](const std::u16string& at) { return host::removeDirectory(at + u"\\empty"); }},
        {"delete", [](const std::u16string& at) { return host::deleteFile(at + u"\\plain.txt"); }},
        {"copy from",
         [](const std::u16string& at) { return host::copyFile(at + u"\\plain.txt", u"C:\\own\\copy.txt", true); }},
        {"copy to a new file",
         [](const std::u16string& at) { return host::copyFile(u"C:\\own\\source.txt", at + u"\\new.txt", true); }},
        {"copy over a file",
         [](const std::u16string& at) { return host::copyFile(u"C:\\own\\source.txt", at + u"\\plain.txt", false); }},
        {"move out",
         [](const std::u16string& at) { return host::moveFile(at + u"\\plain.txt", u"C:\\own\\moved.txt"); }},
        {"move in",
         [](const std::u16string& at) { return host::moveFile(u"C:\\own\\source.txt", at + u"\\moved.txt"); }},
        {"open for reading",
         [](const std::u16string& at) {
             const host::FileHandle file = host::createFile(at + u"\\plain.txt", host::GenericRead, host::OpenExisting);
             return file != host::InvalidFileHandle && host::closeHandle(file);
         }},
        {"truncate",
         [](const std::u16string& at) {
             const host::FileHandle file =
                 host::createFile(at + u"\\plain.txt", host::GenericWrite, host::CreateAlways);
             return file != host::InvalidFileHandle && host::closeHandle(file);
         }},
        {"create a file",
         [](const std::u16string& at) {
             const host::FileHandle file = host::createFile(at + u"\\new.txt", host::GenericWrite, host::CreateNew);
             return file != host::InvalidFileHandle && host::closeHandle(file);
         }},
        {"replace",
         [](const std::u16string& at) {
             std::u16string temporary;
             const host::FileHandle file = host::createReplacementFile(at + u"\\plain.txt", temporary);
             if (file == host::InvalidFileHandle)
                 return false;
             std::uint32_t written = 0;
             const bool done = host::writeFile(file, "new", 3, written) && host::closeHandle(file) &&
                               host::replaceFile(at + u"\\plain.txt", temporary);
             (void)host::discardReplacementFile(temporary);
             return done;
         }},
        {"list",
         [](const std::u16string& at) {
             host::FindData data;
             return host::findFirstFile(at + u"\\sub\\*", data) != nullptr;
         }},
        {"open a folder to walk", [](const std::u16string& at) { return host::openFolder(at + u"\\sub") != nullptr; }},
        {"read the access list",
         [](const std::u16string& at) { return host::getFileSecurity(at + u"\\sub") != nullptr; }},
        {"grant the Users group",
         [](const std::u16string& at) {
             // Made on a folder of our own, written to one through the link.
             const auto lists = host::getFileSecurity(u"C:\\own");
             return lists && lists->addAllowedEntry(host::builtinUsersSid, 3, host::AccessGenericAll, false) &&
                    host::setFileSecurity(at + u"\\sub", *lists);
         }},
        {"sweep", [](const std::u16string& at) { return host::removeLeftReplacementFiles(at + u"\\sub") != 0; }},
    };
}

TEST_F(HostSharedFolder, NoLinkIsFollowedOnTheWayBelowTheSharedFolder)
{
    makeDirectory("ProgramData/Vantrel/1.5");
    write("outside/sub/.x.1-0.tmp", "a leftover's name");
    before = testsupport::snapshotTree(prefix.host("outside"));
    plantLink("ProgramData/Vantrel/Link", "outside");
    plantLink("ProgramData/Vantrel/1.5/1.5.0", "outside");
    // Another drive letter for drive_c, and a link of the administrator's to the
    // shared folder: both reach it by other names.
    ASSERT_EQ(::mkdir((prefix.root() + "/dosdevices").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("../drive_c", (prefix.root() + "/dosdevices/d:").c_str()), 0);
    plantLink("alias", "ProgramData");
    std::u16string driveC = u"Z:" + host::fromUtf8(prefix.driveC());
    for (char16_t& c : driveC)
        if (c == u'/')
            c = u'\\';

    // The shared folder's rule holds however a path spells the way there: it is
    // decided by the folder the way reaches, not by the text.
    const struct {
        const char* name;
        std::u16string (*spell)(const std::u16string& driveC, const std::u16string& belowC);
    } spellings[] = {
        {"as the shared folder is named",
         [](const std::u16string&, const std::u16string& below) { return u"C:" + below; }},
        {"in other letter case",
         [](const std::u16string&, const std::u16string& below) {
             return u"c:\\programdata\\VANTREL" + below.substr(std::u16string(u"\\ProgramData\\Vantrel").size());
         }},
        {"through Z:", [](const std::u16string& c, const std::u16string& below) { return c + below; }},
        {"through another drive letter",
         [](const std::u16string&, const std::u16string& below) { return u"D:" + below; }},
        {"with . and .. on the way",
         [](const std::u16string&, const std::u16string& below) { return u"C:\\users\\..\\.\\" + below.substr(1); }},
        {"through Z:, in other letter case, with ..",
         [](const std::u16string& c, const std::u16string& below) {
             return c + u"\\Program Files\\..\\programdata\\vantrel" +
                    below.substr(std::u16string(u"\\ProgramData\\Vantrel").size());
         }},
        {"through the administrator's link to the shared folder",
         [](const std::u16string&, const std::u16string& below) {
             return u"C:\\alias" + below.substr(std::u16string(u"\\ProgramData").size());
         }},
    };
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(spelling.name);
        for (const std::u16string link : {u"\\ProgramData\\Vantrel\\Link", u"\\ProgramData\\Vantrel\\1.5\\1.5.0"}) {
            const std::u16string spelled = spelling.spell(driveC, link);
            for (const Operation& operation : operationsThrough()) {
                EXPECT_FALSE(operation.run(spelled)) << operation.name << " " << host::toUtf8(spelled);
                expectRefusedLink(u"C:" + link, operation.name);
            }
        }
    }
    // Spelled in another letter case, a link is the same link.
    EXPECT_EQ(host::getFileAttributes(u"C:\\PROGRAMDATA\\VANTREL\\LINK\\plain.txt"), host::InvalidFileAttributes);
    EXPECT_EQ(host::getLastError(), host::ErrorCantResolveFilename);
    expectOutsideUnchanged();
    EXPECT_EQ(namesIn("own"), std::set<std::string>{"source.txt"});
}

TEST_F(HostSharedFolder, ALinkThatIsTheObjectIsRefusedOrReplacedNeverFollowed)
{
    const std::u16string folder = u"C:\\ProgramData\\Vantrel\\1.5";
    const std::u16string file = u"C:\\ProgramData\\Vantrel\\Vorn.uopt";
    auto plant = [&] {
        ::unlink(prefix.host("ProgramData/Vantrel/1.5").c_str());
        ::unlink(prefix.host("ProgramData/Vantrel/Vorn.uopt").c_str());
        plantLink("ProgramData/Vantrel/1.5", "outside");
        plantLink("ProgramData/Vantrel/Vorn.uopt", "outside/plain.txt");
    };
    plant();
    const std::uint64_t time = 116444736000000000ull;
    host::FileAttributeData data;
    host::FindData found;
    struct Refused {
        const char* name;
        std::u16string link;
        std::function<bool()> run;
    };
    const std::vector<Refused> refused = {
        {"attributes", file, [&] { return host::getFileAttributes(file) != host::InvalidFileAttributes; }},
        {"attributes and times", file, [&] { return host::getFileAttributesEx(file, data); }},
        {"set attributes", file, [&] { return host::setFileAttributes(file, host::FileAttributeReadOnly); }},
        {"set times", file, [&] { return host::setFileTime(file, nullptr, &time, &time); }},
        {"open for reading", file,
         [&] { return host::createFile(file, host::GenericRead, host::OpenExisting) != host::InvalidFileHandle; }},
        {"truncate", file,
         [&] { return host::createFile(file, host::GenericWrite, host::CreateAlways) != host::InvalidFileHandle; }},
        {"copy from", file, [&] { return host::copyFile(file, u"C:\\own\\copy.txt", true); }},
        {"create a folder", folder, [&] { return host::createDirectory(folder); }},
        {"list", folder, [&] { return host::findFirstFile(folder + u"\\*", found) != nullptr; }},
        {"open a folder to walk", folder, [&] { return host::openFolder(folder) != nullptr; }},
        {"read the access list", folder, [&] { return host::getFileSecurity(folder) != nullptr; }},
    };
    for (const Refused& operation : refused) {
        EXPECT_FALSE(operation.run()) << operation.name;
        expectRefusedLink(operation.link, operation.name);
    }
    EXPECT_EQ(host::removeLeftReplacementFiles(folder), 0u);

    // What acts on the name alone acts on the link itself.
    ASSERT_TRUE(host::copyFile(u"C:\\own\\source.txt", file, false));
    EXPECT_EQ(read("ProgramData/Vantrel/Vorn.uopt"), "the installer's bytes");
    plant();
    ASSERT_TRUE(host::deleteFile(file));
    EXPECT_FALSE(exists("ProgramData/Vantrel/Vorn.uopt"));
    plant();
    std::u16string temporary;
    const host::FileHandle replacement = host::createReplacementFile(file, temporary);
    ASSERT_NE(replacement, host::InvalidFileHandle);
    std::uint32_t written = 0;
    ASSERT_TRUE(host::writeFile(replacement, "new", 3, written));
    ASSERT_TRUE(host::closeHandle(replacement));
    ASSERT_TRUE(host::replaceFile(file, temporary));
    EXPECT_EQ(read("ProgramData/Vantrel/Vorn.uopt"), "new");
    ASSERT_TRUE(host::moveFile(folder, u"C:\\ProgramData\\Vantrel\\moved"));
    EXPECT_EQ(host::getFileAttributes(u"C:\\ProgramData\\Vantrel\\moved"), host::InvalidFileAttributes);
    expectOutsideUnchanged();
}

// A walk opens the folders and files that a folder's listing names following no link,
// wherever the folder lies: a link there is refused, named where it lies, and said to lie
// in a folder that every user may write to exactly where the folder is the shared folder
// or below it, however the folder was reached.
TEST_F(HostSharedFolder, ALinkMetFromAnOpenFolderIsRefusedSayingWhereItLies)
{
    makeDirectory("ProgramData/Vantrel/1.5");
    for (const char* folder : {"ProgramData", "ProgramData/Vantrel", "ProgramData/Vantrel/1.5", "own"}) {
        plantLink(std::string(folder) + "/folder", "outside");
        plantLink(std::string(folder) + "/file", "outside/plain.txt");
    }
    std::u16string driveC = u"Z:" + host::fromUtf8(prefix.driveC());
    std::replace(driveC.begin(), driveC.end(), u'/', u'\\');
    const struct {
        const char16_t* folder; // as spelled on C:, and through Z:
        const char16_t* where;  // where it lies
        bool belowShared;
    } cases[] = {
        {u"C:\\ProgramData", u"C:\\ProgramData", true},
        {u"C:\\ProgramData\\Vantrel", u"C:\\ProgramData\\Vantrel", true},
        {u"c:\\programdata\\VANTREL\\1.5", u"C:\\ProgramData\\Vantrel\\1.5", true},
        {u"C:\\own", u"C:\\own", false},
    };
    for (const auto& c : cases)
        for (const std::u16string& spelling : {std::u16string(c.folder), driveC + (c.folder + 2)}) {
            SCOPED_TRACE(host::toUtf8(spelling));
            const auto folder = host::openFolder(spelling);
            ASSERT_TRUE(folder) << host::toUtf8(host::lastErrorText());
            const std::u16string where(c.where);
            for (const bool isFolder : {true, false}) {
                if (isFolder)
                    EXPECT_EQ(host::openFolderAt(*folder, u"folder"), nullptr);
                else
                    EXPECT_EQ(host::openFileInFolder(*folder, u"file"), host::InvalidFileHandle);
                const std::u16string link = where + (isFolder ? u"\\folder" : u"\\file");
                expectRefusedLink(link, isFolder ? "a folder" : "a file");
                EXPECT_EQ(host::lastErrorText().find(u"in a folder that every user may write to") !=
                              std::u16string::npos,
                          c.belowShared)
                    << host::toUtf8(host::lastErrorText());
            }
        }
    expectOutsideUnchanged();
}

TEST_F(HostSharedFolder, AFolderSwappedForALinkAfterItWasOpenedTakesNothingElsewhere)
{
    makeDirectory("ProgramData/Vantrel/1.5");
    const std::u16string target = u"C:\\ProgramData\\Vantrel\\1.5\\Vorn.uopt";
    std::u16string temporary;
    const host::FileHandle file = host::createReplacementFile(target, temporary);
    ASSERT_NE(file, host::InvalidFileHandle);
    std::uint32_t written = 0;
    ASSERT_TRUE(host::writeFile(file, "settings", 8, written));

    // Another user renames the folder away and plants a link in its place.
    ASSERT_EQ(::rename(prefix.host("ProgramData/Vantrel/1.5").c_str(), prefix.host("ProgramData/Vantrel/old").c_str()),
              0);
    plantLink("ProgramData/Vantrel/1.5", "outside");

    // Times and attributes set on the open file reach that file and no other.
    const std::uint64_t time = 116444736000000000ull + 1000000000ull * 10000000ull;
    ASSERT_TRUE(host::setFileTimeByHandle(file, nullptr, &time, &time));
    ASSERT_TRUE(host::setFileAttributesByHandle(file, host::FileAttributeHidden | host::FileAttributeReadOnly));
    ASSERT_TRUE(host::closeHandle(file));
    EXPECT_FALSE(host::replaceFile(target, temporary));
    expectRefusedLink(u"C:\\ProgramData\\Vantrel\\1.5", "the rename");
    EXPECT_FALSE(host::discardReplacementFile(temporary));
    expectOutsideUnchanged();

    const std::string left = host::toUtf8(temporary.substr(temporary.rfind(u'\\') + 1));
    struct stat st {};
    ASSERT_EQ(::stat(prefix.host("ProgramData/Vantrel/old/" + left).c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mode & 0222, 0u);
}

// A walk opens each folder from the one above it: once open, a folder is walked on
// whatever is renamed or planted on the way that led to it.
TEST_F(HostSharedFolder, AWalkGoesOnThroughTheFoldersItOpenedWhateverTakesTheirNames)
{
    makeDirectory("ProgramData/Vantrel/1.5");
    makeDirectory("ProgramData/Vantrel/1.5/1.5.0");
    write("ProgramData/Vantrel/1.5/1.5.0/Vorn.uopt", "options");
    const auto root = host::openFolder(u"C:\\ProgramData\\Vantrel");
    const auto version = root ? host::openFolderAt(*root, u"1.5") : nullptr;
    ASSERT_TRUE(version);

    ASSERT_EQ(::rename(prefix.host("ProgramData/Vantrel/1.5").c_str(), prefix.host("ProgramData/Vantrel/old").c_str()),
              0);
    plantLink("ProgramData/Vantrel/1.5", "outside");
    host::FolderListing listing;
    ASSERT_TRUE(host::listFolder(*version, {.names = 10}, listing));
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].name, u"1.5.0");
    EXPECT_TRUE(listing.entries[0].isFolder);
    const auto release = host::openFolderAt(*version, u"1.5.0");
    ASSERT_TRUE(release && host::listFolder(*release, {.names = 10}, listing));
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].name, u"Vorn.uopt");
    EXPECT_FALSE(listing.entries[0].isFolder);
    // And what it lists is read from there.
    const host::FileHandle file = host::openFileInFolder(*release, u"Vorn.uopt");
    ASSERT_NE(file, host::InvalidFileHandle);
    char bytes[16] = {};
    std::uint32_t read = 0;
    EXPECT_TRUE(host::readFile(file, bytes, sizeof bytes, read));
    EXPECT_EQ(std::string(bytes, read), "options");
    EXPECT_TRUE(host::closeHandle(file));

    // The link now in the folder's place is listed as no folder, and not entered.
    ASSERT_TRUE(host::listFolder(*root, {.names = 10}, listing));
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.entries[0].name, u"1.5");
    EXPECT_FALSE(listing.entries[0].isFolder);
    EXPECT_EQ(host::openFolderAt(*root, u"1.5"), nullptr);
    EXPECT_EQ(host::getLastError(), host::ErrorCantResolveFilename);
    EXPECT_EQ(host::openFolderAt(*root, u".."), nullptr);
    EXPECT_EQ(host::getLastError(), host::ErrorInvalidName);
    expectOutsideUnchanged();
}

TEST_F(HostSharedFolder, NamesThatAreNoWindowsComponentAreNotListed)
{
    const std::string root = "ProgramData/Vantrel/";
    // Names that hold a character no Windows name may hold name no path either.
    const char* const notInWindowsNames[] = {"a*b", "a?b", "a:b", "a\"b", "a<b>", "a|b", "a\x01b"};
    for (const char* name : {"x\\..", "1.5\\..\\..\\x", "z\\..\\L", "\xFF\xFF", "1.5"})
        makeDirectory(root + name);
    for (const char* name : notInWindowsNames)
        makeDirectory(root + name);
    std::vector<std::u16string> names;
    host::FindData data;
    auto search = host::findFirstFile(u"C:\\ProgramData\\Vantrel\\*", data);
    ASSERT_NE(search, nullptr);
    do
        names.push_back(data.name);
    while (search->next(data));
    EXPECT_EQ(names, (std::vector<std::u16string>{u".", u"..", u"1.5", u"\xDCFF\xDCFF"}));
    host::FolderListing listing;
    const auto folder = host::openFolder(u"C:\\ProgramData\\Vantrel");
    ASSERT_TRUE(folder && host::listFolder(*folder, {.names = 100}, listing));
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.entries[0].name, u"1.5");
    EXPECT_EQ(listing.entries[1].name, u"\xDCFF\xDCFF");
    EXPECT_EQ(listing.namesRead, 5u + std::size(notInWindowsNames));
    // The name that is not UTF-8 names its folder again.
    EXPECT_EQ(host::getFileAttributes(u"C:\\ProgramData\\Vantrel\\\xDCFF\xDCFF"), host::FileAttributeDirectory);
    EXPECT_FALSE(host::isWindowsComponent("a\\b"));
    EXPECT_FALSE(host::isWindowsComponent(".."));
    EXPECT_TRUE(host::isWindowsComponent("..."));
    for (const char* name : notInWindowsNames)
        EXPECT_FALSE(host::isWindowsComponent(name)) << name;
    EXPECT_TRUE(host::isWindowsComponent("a b.c~d"));
}

// A FIFO that another user planted where a file below the shared folder is written, and
// holds open for reading, would be handed what is written there: an open for writing
// takes only a regular file there, at once. The administrator's own paths may still
// write to a FIFO or a device.
TEST_F(HostSharedFolder, AFileIsWrittenBelowTheSharedFolderOnlyAsARegularFile)
{
    for (const char* fifo : {"ProgramData/Vantrel/Vorn.uopt", "own/fifo"})
        ASSERT_EQ(::mkfifo(prefix.host(fifo).c_str(), 0666), 0) << fifo;
    const struct {
        const char16_t* path;
        host::CreationDisposition disposition;
        bool taken;
    } cases[] = {
        {u"C:\\ProgramData\\Vantrel\\Vorn.uopt", host::OpenAlways, false},
        {u"C:\\ProgramData\\Vantrel\\Vorn.uopt", host::CreateAlways, false},
        {u"C:\\ProgramData\\Vantrel\\Vorn.uopt", host::TruncateExisting, false},
        {u"C:\\own\\fifo", host::OpenAlways, true},
        {u"Z:\\dev\\null", host::OpenExisting, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(host::toUtf8(c.path));
        // The planting user's end of the FIFO.
        const std::string hostPath = host::toHostPath(c.path);
        const int reader = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        const host::FileHandle file = host::createFile(c.path, host::GenericWrite, c.disposition);
        EXPECT_EQ(file != host::InvalidFileHandle, c.taken) << host::toUtf8(host::lastErrorText());
        if (file != host::InvalidFileHandle) {
            EXPECT_TRUE(host::closeHandle(file));
        } else {
            EXPECT_EQ(host::getLastError(), host::ErrorAccessDenied);
        }
        ::close(reader);
    }
}

// The entries of a folder that others may write are changed through the folder held
// open: a folder made or opened there refuses a link and what is no folder, an entry
// removed is the entry itself whatever it is (a link is never followed), and a folder
// is moved aside, never replaced, under a new name that fits a host name.
TEST_F(HostSharedFolder, TheEntriesOfAnOpenFolderAreChangedThroughIt)
{
    const auto root = host::openFolder(u"C:\\ProgramData\\Vantrel");
    ASSERT_TRUE(root);
    const auto made = host::openOrMakeFolderAt(*root, u"1.5");
    ASSERT_TRUE(made);
    EXPECT_TRUE(std::filesystem::is_directory(prefix.host("ProgramData/Vantrel/1.5")));
    write("ProgramData/Vantrel/1.5/file", "x");
    EXPECT_TRUE(host::openOrMakeFolderAt(*root, u"1.5")) << "an existing folder is opened";
    EXPECT_FALSE(host::openOrMakeFolderAt(*made, u"file"));
    EXPECT_EQ(host::getLastError(), host::ErrorDirectory);
    EXPECT_NE(host::lastErrorText().find(u"'C:\\ProgramData\\Vantrel\\1.5\\file' is no folder."), std::u16string::npos)
        << host::toUtf8(host::lastErrorText());
    plantLink("ProgramData/Vantrel/1.5/link", "outside");
    EXPECT_FALSE(host::openOrMakeFolderAt(*made, u"link"));
    expectRefusedLink(u"C:\\ProgramData\\Vantrel\\1.5\\link", "open a link as a folder");

    write("ProgramData/Vantrel/1.5/read-only", "x", 0444);
    ASSERT_EQ(::mkfifo(prefix.host("ProgramData/Vantrel/1.5/fifo").c_str(), 0600), 0);
    makeDirectory("ProgramData/Vantrel/1.5/folder");
    for (const char16_t* name : {u"FILE", u"read-only", u"link", u"fifo"})
        EXPECT_TRUE(host::removeEntryAt(*made, name)) << host::toUtf8(name);
    EXPECT_FALSE(host::removeEntryAt(*made, u"folder"));
    EXPECT_EQ(host::getLastError(), host::ErrorDirectory);
    EXPECT_FALSE(host::removeEntryAt(*made, u"missing"));
    EXPECT_EQ(host::getLastError(), host::ErrorFileNotFound);

    std::u16string aside;
    ASSERT_TRUE(host::moveEntryAside(*made, u"FOLDER", aside));
    EXPECT_EQ(host::toUtf8(aside), "folder (moved aside)");
    makeDirectory("ProgramData/Vantrel/1.5/folder");
    ASSERT_TRUE(host::moveEntryAside(*made, u"folder", aside));
    EXPECT_EQ(host::toUtf8(aside), "folder (moved aside 2)");
    const std::string longest(255, 'n');
    write("ProgramData/Vantrel/1.5/" + longest, "x");
    ASSERT_TRUE(host::moveEntryAside(*made, host::fromUtf8(longest), aside));
    EXPECT_EQ(host::toUtf8(aside), std::string(255 - 14, 'n') + " (moved aside)");
    EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5"),
              (std::set<std::string>{"folder (moved aside)", "folder (moved aside 2)", host::toUtf8(aside)}));
    expectOutsideUnchanged();
}

// A held replacement is written in a folder of its own that only this user may enter,
// and takes the rights a new file of the folder takes, never those of what stands at
// its name. Its commit goes into the folder it was made in, whatever has become of that
// folder's path, and puts the new file in the place of whatever stands at the name: a
// folder is moved aside. One that may replace nothing leaves anything there alone.
TEST_F(HostSharedFolder, AHeldReplacementIsWrittenWhereNoOtherUserMayReachIt)
{
    makeDirectory("ProgramData/Vantrel/1.5");
    const std::string folder = prefix.host("ProgramData/Vantrel/1.5");
    ASSERT_EQ(std::system(("setfacl -m g:users:rwx -d -m g:users:rwx '" + folder + "'").c_str()), 0);
    const auto held = host::openFolder(u"C:\\ProgramData\\Vantrel\\1.5");
    ASSERT_TRUE(held);
    auto replace = [&](const std::u16string& name, bool mayReplace) {
        host::HeldReplacement replacement;
        const host::FileHandle file = host::createHeldReplacement(held, name, replacement);
        EXPECT_NE(file, host::InvalidFileHandle);
        std::uint32_t written = 0;
        EXPECT_TRUE(host::writeFile(file, "new", 3, written));
        EXPECT_TRUE(host::closeHandle(file));
        return std::make_pair(replacement, host::commitHeldReplacement(replacement, mayReplace));
    };

    // What another user put at the names: a read-only file granting no one but them, a
    // link, a FIFO, a folder.
    write("ProgramData/Vantrel/1.5/Vorn.uopt", "theirs", 0400);
    ASSERT_EQ(std::system(("setfacl -b '" + folder + "/Vorn.uopt'").c_str()), 0);
    plantLink("ProgramData/Vantrel/1.5/Tools.calib", "outside/plain.txt");
    ASSERT_EQ(::mkfifo((folder + "/Vorn.uiset").c_str(), 0600), 0);
    makeDirectory("ProgramData/Vantrel/1.5/Settings.cmm");
    write("ProgramData/Vantrel/1.5/Settings.cmm/inside", "theirs");
    for (const char16_t* name : {u"VORN.UOPT", u"Tools.calib", u"Vorn.uiset", u"Settings.cmm"}) {
        SCOPED_TRACE(host::toUtf8(name));
        const auto [replacement, committed] = replace(name, true);
        EXPECT_TRUE(committed) << host::toUtf8(host::lastErrorText());
    }
    EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5"), (std::set<std::string>{"Settings.cmm", "Settings.cmm (moved aside)",
                                                                         "Tools.calib", "Vorn.uiset", "Vorn.uopt"}));
    ::close(::open((folder + "/fresh").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666));
    const std::string freshRights = testsupport::aclText(folder + "/fresh", ACL_TYPE_ACCESS);
    ASSERT_NE(freshRights.find("group:users:rwx"), std::string::npos) << freshRights;
    ::unlink((folder + "/fresh").c_str());
    for (const char* name : {"Vorn.uopt", "Tools.calib", "Vorn.uiset", "Settings.cmm"}) {
        EXPECT_EQ(read("ProgramData/Vantrel/1.5/" + std::string(name)), "new") << name;
        EXPECT_EQ(testsupport::aclText(folder + "/" + name, ACL_TYPE_ACCESS), freshRights) << name;
    }
    EXPECT_EQ(read("ProgramData/Vantrel/1.5/Settings.cmm (moved aside)/inside"), "theirs");

    // While it is written, its own folder lets no one else in; another user may rename
    // the folder it replaces an entry of, and the commit follows the folder.
    host::HeldReplacement replacement;
    const host::FileHandle file = host::createHeldReplacement(held, u"Vorn.uopt", replacement);
    ASSERT_NE(file, host::InvalidFileHandle);
    const std::string staging = folder + "/" + replacement.stagingName;
    struct stat st {};
    ASSERT_EQ(::stat(staging.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(testsupport::aclText(staging, ACL_TYPE_ACCESS), "user::rwx,group::---,other::---");
    std::uint32_t written = 0;
    ASSERT_TRUE(host::writeFile(file, "moved", 5, written));
    ASSERT_TRUE(host::closeHandle(file));
    ASSERT_EQ(::rename(folder.c_str(), (folder + "-moved").c_str()), 0);
    plantLink("ProgramData/Vantrel/1.5", "outside");
    EXPECT_TRUE(host::commitHeldReplacement(replacement, true));
    EXPECT_EQ(read("ProgramData/Vantrel/1.5-moved/Vorn.uopt"), "moved");
    EXPECT_FALSE(exists("ProgramData/Vantrel/1.5-moved/" + replacement.stagingName));

    // Nothing is replaced where nothing may be.
    const auto [kept, committed] = replace(u"Settings.cmm", false);
    EXPECT_FALSE(committed);
    EXPECT_EQ(host::getLastError(), host::ErrorAlreadyExists);
    EXPECT_TRUE(host::discardHeldReplacement(kept));
    EXPECT_EQ(namesIn("ProgramData/Vantrel/1.5-moved"),
              (std::set<std::string>{"Settings.cmm", "Settings.cmm (moved aside)", "Tools.calib", "Vorn.uiset",
                                     "Vorn.uopt"}));
    expectOutsideUnchanged();
}

// The sweep of what killed replacements left: only a regular file of this user, or a
// folder of this user's alone (that of a held replacement), whose name carries a process
// id that can be, of a process that is gone.
TEST_F(HostSharedFolder, TheSweepRemovesOnlyOwnLeftoversOfGoneProcesses)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    const std::string folder = "ProgramData/Vantrel/";
    auto leftover = [&](const std::string& pid) { return folder + ".Vorn.uopt." + pid + "-0.tmp"; };

    write(leftover(dead), "dead");
    write(leftover("1"), "alive");
    write(leftover("99999999"), "above the highest process id");
    write(leftover(std::to_string(4294967296LL + child)), "the dead process as a 32-bit number");
    makeDirectory(folder + ".Vantrel." + dead + "-4.tmp");
    // The own folder of a held replacement: this user's, and only this user's to enter.
    const std::string staging = folder + ".Settings.cmm." + dead + "-5.tmp";
    makeDirectory(staging);
    write(staging + "/Settings.cmm", "part of a copy");
    ASSERT_EQ(::chmod(prefix.host(staging).c_str(), 0700), 0);
    plantLink(folder + ".Vorn.uiset." + dead + "-1.tmp", "outside/plain.txt");
    ASSERT_EQ(::mkfifo(prefix.host(folder + ".Tools.calib." + dead + "-2.tmp").c_str(), 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        write(folder + ".cmm." + dead + "-3.tmp", "another user's");
        ASSERT_EQ(::chown(prefix.host(folder + ".cmm." + dead + "-3.tmp").c_str(), 65534, 65534), 0);
    }
    const auto kept = namesIn("ProgramData/Vantrel");

    EXPECT_EQ(host::removeLeftReplacementFiles(u"C:\\ProgramData\\Vantrel"), 2u);
    auto expected = kept;
    expected.erase(".Vorn.uopt." + dead + "-0.tmp");
    expected.erase(".Settings.cmm." + dead + "-5.tmp");
    EXPECT_EQ(namesIn("ProgramData/Vantrel"), expected);
    expectOutsideUnchanged();
    if (!root)
        GTEST_SKIP() << "another user's leftover needs the tests to run as root";
}

} // namespace
