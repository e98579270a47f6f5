// ZIP files as archives: the installer's payload appended to an executable by Info-ZIP
// and 7-Zip, the encrypted settings archives as other tools see them, the rules of
// the direct handler, the open modes, and entry paths that would leave the shadow.

#include "kvr/base/data/Array.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/os/FileBase.h"
#include "kvr/os/FileStream.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/ReplacementFile.h"
#include "kvr/os/Messages.h"
#include "kvr/util/ArchiveGlobals.h"
#include "kvr/util/Messages.h"
#include "kvr/util/archive/ZipArchive.h"
#include "kvr/util/archive/ZipfileHandler.h"
#include "kvr/xml/ArrayWriter.h"

#include "support/ArchiveTools.h"
#include "support/Deadline.h"
#include "support/PlantedSettingsArchive.h"
#include "support/Raises.h"
#include "support/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <iterator>
#include <set>
#include <stdexcept>

namespace {

using testsupport::win;
using kvr::Iid;
using kvr::base::Array;
using kvr::base::FileStream;
using kvr::base::makeSmartPointer;
using kvr::base::MemoryStream;
using kvr::base::SmartPointer;
using kvr::base::StreamPointer;
using kvr::os::FileBase;
using kvr::os::WindowsPath;
using kvr::util::EncryptedZipArchive;
using kvr::util::ZipArchive;
using kvr::util::ZipfileHandler;
using kvr::util::ZipPassword;
using testsupport::raises;

// Each flag is its own bit, so the tests combine them with |: update | commitOnClose is 0x6,
// readOnly | create is 0x9.
constexpr int readOnly = 0x1, update = 0x2, commitOnClose = 0x4, create = 0x8, noHandler = 0x10;

// It goes into a shell command without quotes, so it has to stay free of characters that the shell
// treats specially.
const std::string payloadPassword = "3F438889CF1586A7";

// Takes the characters over one by one, without a terminating zero, so the password is as long as
// the text.
ZipPassword bytesOf(const std::string& text) { return ZipPassword(text.begin(), text.end()); }

// "C:\a\b" for "a/b".
SmartPointer<Array> sampleArray(const std::u16string& name, std::int32_t number)
{
    // The keys "name" and "number" are the ones expectSample reads back; a change here has to be
    // made there too.
    SmartPointer<Array> array(new Array);
    array->addWString(u"name", name, Iid::silent());
    array->addInt(u"number", number, Iid::silent());
    return array;
}

void expectSample(const SmartPointer<Array>& array, const std::u16string& name, std::int32_t number)
{
    // A null array ends only this helper, before it is dereferenced; the failure is recorded and
    // the calling test carries on.
    ASSERT_TRUE(array);
    EXPECT_EQ(array->getWString(u"name"), name);
    EXPECT_EQ(array->getInt(u"number"), number);
}

std::string extracted(kvr::util::Archive& archive, const WindowsPath& path)
{
    // The 4096 does not limit the content: the payload test passes an entry of 50000 bytes through
    // here.
    auto out = makeSmartPointer<MemoryStream>(4096);
    archive.extract(path, *out);
    return ziptest::contentOf(*out);
}

// Adds two helpers to the tool fixture: one puts an array on disk as a bare XML document for a
// packer to pick up, the other reads the sample back through an encrypted archive that draws on a
// shared budget.
class ZipArchiveTest : public testsupport::ArchiveToolTest {
protected:
    void writeArrayFile(const std::string& relative, const SmartPointer<Array>& array)
    {
        auto stream = makeSmartPointer<FileStream>();
        stream->open(win(relative), FileBase::ModeOverwrite);
        kvr::xml::ArrayWriter::writeArray(StreamPointer(stream.get()), 0, array);
        // Closed before the function returns, so that a tool started afterwards finds the whole
        // document in the file.
        stream->close();
    }

    // What reading the sample's user settings from "Vorn.uopt", opened by the caller
    // and sharing `budget`, raised; nothing when they read as the sample.
    std::optional<kvr::Exception> readSampleSharing(const std::shared_ptr<kvr::util::InflationBudget>& budget)
    {
        // Every call opens the file and the archive anew, so the budget is the only state that
        // passes from one call to the next. A wrong value fails through expectSample and is not
        // part of the result, which holds just what was thrown.
        return testsupport::raisedBy([&] {
            auto file = makeSmartPointer<FileStream>();
            file->open(win("Vorn.uopt"), FileBase::ModeRead);
            // The path is handed over beside the opened stream; the budget tests expect a refusal
            // to name it.
            auto archive = makeSmartPointer<EncryptedZipArchive>(StreamPointer(file.get()), win("Vorn.uopt"), budget);
            expectSample(archive->readArray(WindowsPath(u"UserSettings.xml")), u"kept", 7);
        });
    }
};

// --- the installer's payload ------------------------------------------------------------

struct PayloadTool {
    // Becomes the suffix of the test's name, so it may hold only characters that are valid there,
    // such as letters and digits.
    const char* name;
    // The executable that has to be installed; the test is skipped without it.
    const char* tool;
    // Packs the listed items of the current folder into ../payload.zip; PASSWORD is
    // replaced by the password.
    const char* command;
};

class PayloadArchive : public ZipArchiveTest, public testing::WithParamInterface<PayloadTool> {};

// Packs a small folder tree with a foreign tool, puts an executable in front of it, and reads
// everything back through ZipArchive: the script as an array, then each file by content and CRC.
TEST_P(PayloadArchive, ReadsTheScriptAndEveryFileOfThePayloadAppendedToAnExecutable)
{
    // zip is needed in the 7-Zip case as well, because it adjusts the offsets once the executable
    // stands in front.
    if (!haveTool("zip") || !haveTool(GetParam().tool) || !haveTool("python3"))
        GTEST_SKIP() << "zip, " << GetParam().tool << " and python3 come with scripts/setup";
    makeDirectory("payload");
    makeDirectory("payload/bin");
    makeDirectory("payload/docs");
    makeDirectory("payload/docs/de");
    writeArrayFile("payload/__info__", sampleArray(u"Vantrel 7.2", 72));
    // Random bytes leave a packer nothing to gain from deflating and an empty file has nothing to
    // deflate, while text does shrink. The check of the methods further down depends on this
    // mixture.
    write("payload/bin/Vorn.exe", ziptest::randomBytes(40000, 3));
    write("payload/docs/Readme.txt", ziptest::textBytes(50000));
    write("payload/docs/de/Liesmich.txt", ziptest::textBytes(3000));
    write("payload/empty.txt", "");
    const std::set<std::string> files = {"__info__", "bin/Vorn.exe", "docs/Readme.txt", "docs/de/Liesmich.txt",
                                         "empty.txt"};

    std::string command = GetParam().command;
    // Replaces the first PASSWORD, 8 characters long. A command without the word would make find
    // return npos, and replace would throw std::out_of_range.
    command.replace(command.find("PASSWORD"), 8, payloadPassword);
    // Packing from inside the folder keeps "payload/" out of the entry names, so they equal the
    // names in the set above.
    ASSERT_EQ(run("cd " + quoted("payload") + " && " + command), 0) << read("tool.log");
    // Any real executable serves as the prefix; its bytes come before the first entry of the
    // archive.
    std::ifstream self("/bin/true", std::ios::binary);
    write("installer.exe", std::string(std::istreambuf_iterator<char>(self), {}) + read("payload.zip"), 0755);
    // The directory still counts offsets from the start of payload.zip. -A rewrites them for the
    // joined file: an entry at offset 0 moves to the length of the executable.
    ASSERT_EQ(run("zip -q -A " + quoted("installer.exe")), 0) << read("tool.log");

    // The fixture holds stored and deflated entries, as the payload does.
    std::set<int> methods;
    // Folders are skipped, because they are stored too and would add a 0 that says nothing about
    // the files.
    for (const auto& [name, entry] : listWithPython("payload.zip"))
        if (files.count(name))
            methods.insert(entry.method);
    EXPECT_EQ(methods, (std::set<int>{0, 8}));

    auto archive = makeSmartPointer<ZipArchive>(win("installer.exe"), readOnly, bytesOf(payloadPassword), false);
    expectSample(archive->readArray(WindowsPath(u"__info__")), u"Vantrel 7.2", 72);
    // True takes a password that was actually tried: a handler without one answers false to the
    // same call, as the read-only test below shows.
    EXPECT_TRUE(archive->checkPassword(false));

    std::set<std::string> seen;
    // The walk starts at the empty path, the archive's root, and has to descend, since files two
    // folders deep are expected.
    for (auto entry = archive->createParser(WindowsPath(), true); !entry.isEnd(); ++entry) {
        std::string relative = kvr::StringConverter::toUtf8((*entry).getText());
        // The archive gives paths with backslashes, the set holds slashes: "docs\de\Liesmich.txt"
        // becomes "docs/de/Liesmich.txt" before the lookup.
        for (char& c : relative)
            c = c == '\\' ? '/' : c;
        SCOPED_TRACE(relative);
        // A packer may or may not write entries for folders, so the three folders are allowed but
        // not required. They have no content to compare, hence the continue.
        if (!files.count(relative)) {
            EXPECT_TRUE(relative == "bin" || relative == "docs" || relative == "docs/de") << "unexpected entry";
            continue;
        }
        seen.insert(relative);
        const std::string bytes = extracted(*archive, *entry);
        EXPECT_EQ(bytes, read("payload/" + relative));
        // The CRC belongs to the plain content, after decrypting and inflating, and not to the
        // bytes as packed.
        EXPECT_EQ(archive->getCrc(*entry), ziptest::crcOf(bytes));
    }
    // The loop checks only what the walk delivers; this comparison catches a file that it left
    // out.
    EXPECT_EQ(seen, files);
}

// Both commands encrypt with the traditional ZIP cipher, -P in Info-ZIP and ZipCrypto in 7-Zip, so
// one password and one way of reading serve both archives.
INSTANTIATE_TEST_SUITE_P(
    Tools, PayloadArchive,
    testing::Values(PayloadTool{"InfoZip", "zip", "zip -q -r -P PASSWORD ../payload.zip __info__ bin docs empty.txt"},
                    PayloadTool{"SevenZipZipCrypto", "7z",
                                "7z a -bd -tzip -mem=ZipCrypto -pPASSWORD ../payload.zip __info__ bin docs empty.txt"}),
    [](const testing::TestParamInfo<PayloadTool>& info) { return std::string(info.param.name); });

// --- entry paths that lead out of the shadow ----------------------------------------------

class UnsafeEntryPath : public ZipArchiveTest, public testing::WithParamInterface<const char*> {};

// Each parameter is an entry name that would land outside the folder it is unpacked into. Opening
// for update has to fail on it and leave the archive, the test's folder and the temporary folder
// as they were.
TEST_P(UnsafeEntryPath, RefusesToOpenTheArchiveForUpdateAndWritesNothing)
{
    if (!haveTool("python3"))
        GTEST_SKIP() << "python3 comes with scripts/setup";
    // Two levels down, "../x" taken from the archive's folder gives deep/x, which is still within
    // the tree that find searches below.
    makeDirectory("deep");
    makeDirectory("deep/down");
    // The harmless ok.txt comes first, so the refusal also has to hold when a good entry stands
    // before the bad one.
    write("make.py", R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("ok.txt", b"fine")
    z.writestr(zipfile.ZipInfo(sys.argv[2]), b"escaped")
)");
    // The single quotes keep the shell from consuming the backslash in "..\x".
    ASSERT_EQ(run("python3 " + quoted("make.py") + " " + quoted("deep/down/slip.zip") + " '" + GetParam() + "'"), 0)
        << read("tool.log");
    const std::string before = read("deep/down/slip.zip");
    const WindowsPath temp = kvr::os::FileSystem::getTempDirectory();

    // The constructor itself has to raise, since nothing is called on the object. commitOnClose is
    // set, so a half-opened archive that closed normally could rewrite the file.
    EXPECT_TRUE(raises([&] { ZipArchive(win("deep/down/slip.zip"), update | commitOnClose, false); },
                       kvr::util::cat::MSG_UnsafeEntryPath));

    // find succeeds whether or not it matches, so grep supplies the status: 0 if a path was
    // printed, 1 if none was.
    EXPECT_EQ(run("find " + quoted("") + " -name x -o -name 'C:x' | grep ."), 1) << read("tool.log");
    EXPECT_EQ(read("deep/down/slip.zip"), before);
    // The shadow went with the failed opening.
    EXPECT_TRUE(kvr::os::DirectoryIterator(temp, true).isEnd());
}

// "a/../../x" goes one folder down and two up, so it leaves although it starts harmlessly. The
// others go up at once, with either separator, name a drive, or start at the root.
INSTANTIATE_TEST_SUITE_P(Paths, UnsafeEntryPath, testing::Values("../x", "..\\x", "C:x", "/x", "a/../../x"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // The paths hold characters that test names do not allow, so the
                             // index is used: "../x" is Case0.
                             return "Case" + std::to_string(info.index);
                         });

// --- encrypted settings archives ----------------------------------------------------------

TEST_F(ZipArchiveTest, AnEncryptedArchiveKeepsItsManifestInTheClearAndItsDataUnderTheDerivedPassword)
{
    if (!haveTool("python3") || !haveTool("unzip"))
        GTEST_SKIP() << "python3 and unzip come with scripts/setup";
    // Two archives under different names show that the derived password does not depend on the
    // file's name. The name is also stored in each, so that mixed-up contents would be noticed.
    for (const char* name : {"Vorn.uopt", "Later.uopt"}) {
        // No password is passed here: the class supplies its own, unlike ZipArchive in the payload
        // test.
        auto archive = makeSmartPointer<EncryptedZipArchive>(win(name), create, false);
        archive->writeArray(WindowsPath(u"UserSettings.xml"), sampleArray(kvr::StringConverter::fromUtf8(name), 5));
        archive->close();
    }

    // unzip gets no password, so it succeeds only if the manifest is not encrypted.
    EXPECT_EQ(run("unzip -p " + quoted("Vorn.uopt") + " __manifest__.xml"), 0) << read("tool.log");
    // The log holds what unzip printed. FF FE is the byte order mark of little-endian UTF-16, so
    // the document came out readable.
    EXPECT_EQ(read("tool.log").substr(0, 2), "\xFF\xFE");
    EXPECT_NE(run("unzip -p -P wrong " + quoted("Vorn.uopt") + " UserSettings.xml"), 0);

    const auto password = derivePassword(kvr::util::archiveKeyMaterial(), kvr::util::archiveDerivationValue());
    for (const char* name : {"Vorn.uopt", "Later.uopt"}) {
        SCOPED_TRACE(name);
        const auto entries = listWithPython(name, password);
        // An assertion, because at() below throws when an entry is absent. It also shows that
        // nothing beyond the manifest and the settings was written.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_FALSE(entries.at("__manifest__.xml").encrypted);
        EXPECT_TRUE(entries.at("__manifest__.xml").readable);
        EXPECT_TRUE(entries.at("UserSettings.xml").encrypted);
        ASSERT_TRUE(entries.at("UserSettings.xml").readable);

        auto archive = makeSmartPointer<EncryptedZipArchive>(win(name), readOnly, false);
        EXPECT_TRUE(archive->hasManifest());
        // Compares the raw bytes with what Python decrypted, so an error shared by the product's
        // writer and reader would show up.
        EXPECT_EQ(extracted(*archive, WindowsPath(u"UserSettings.xml")), entries.at("UserSettings.xml").content);
        expectSample(archive->readArray(WindowsPath(u"UserSettings.xml")), kvr::StringConverter::fromUtf8(name), 5);
    }
}

TEST_F(ZipArchiveTest, AnEncryptedArchiveWithoutManifestOpensAndAModeWithoutHandlerIsRefused)
{
    if (!haveTool("python3"))
        GTEST_SKIP() << "python3 comes with scripts/setup";
    const auto password = derivePassword(kvr::util::archiveKeyMaterial(), kvr::util::archiveDerivationValue());
    {
        // A plain ZipArchive given the derived password encrypts the settings in the same way but
        // adds no manifest, which makes the archive this test needs.
        auto plain = makeSmartPointer<ZipArchive>(win("Old.uopt"), create, password, false);
        plain->writeArray(WindowsPath(u"UserSettings.xml"), sampleArray(u"old", 1));
        plain->close();
    }
    auto archive = makeSmartPointer<EncryptedZipArchive>(win("Old.uopt"), readOnly, false);
    EXPECT_FALSE(archive->hasManifest());
    expectSample(archive->readArray(WindowsPath(u"UserSettings.xml")), u"old", 1);

    // ZipArchive accepts this mode and stays closed, as OpenModesDecideTheHandler shows; the
    // encrypted archive refuses it on construction.
    EXPECT_TRUE(raises([&] { EncryptedZipArchive(win("Old.uopt"), readOnly | create, false); },
                       kvr::util::cat::MSG_NoHandlerForMode));
}

// Settings archives are read from folders that every user may write: an entry read as
// an array, the manifest included, inflates no further than the archive's bound,
// whatever its headers declare and wherever in the document the bound is reached.
TEST_F(ZipArchiveTest, ASettingsArchiveReadsNoEntryThatInflatesBeyondItsBound)
{
    using testsupport::grownDocument;
    using testsupport::PlantedEntry;
    constexpr std::uint64_t bound = EncryptedZipArchive::maximumEntrySize;
    const std::string settings = testsupport::documentOf(sampleArray(u"kept", 7));
    const PlantedEntry manifest{"__manifest__.xml", testsupport::deflatedDocument(testsupport::manifestDocument())};
    const PlantedEntry plainSettings{"UserSettings.xml", testsupport::deflatedDocument(settings)};
    // The document complete, then comments up to a mebibyte short of the bound, then two
    // mebibytes of blanks: the bound falls where the document could end.
    const std::string comment = kvr::xml::test::utf16Bytes(u"\r\n<!-- x -->", false);
    // 2^20 blanks take two bytes each in UTF-16, which makes the two mebibytes.
    const std::string blanks = kvr::xml::test::utf16Bytes(std::u16string(1u << 20, u' '), false);
    // The division rounds down, so the comments end a mebibyte, plus less than one comment, before
    // the bound. With the blanks the entry grows to about a mebibyte beyond it, and the document
    // is complete long before that.
    const auto completeThenBlanks =
        ziptest::deflateRepeated(settings, comment, (bound - (1u << 20) - settings.size()) / comment.size(), blanks);
    // Sizes are in bytes, and a UTF-16 character takes two, so bound + 2 is the smallest step over
    // the bound. In the ZIP64 case 0xFFFFFFFF sends the reader to the extra field, which states
    // the small size while the data inflates to 256 MiB.
    const struct {
        const char* name;
        std::vector<PlantedEntry> entries;
        // The entry the refusal names; none when the settings read.
        const char* refused;
    } cases[] = {
        {"user settings of exactly the bound",
         {manifest, {"UserSettings.xml", grownDocument(settings, bound)}},
         nullptr},
        {"user settings one character beyond the bound",
         {manifest, {"UserSettings.xml", grownDocument(settings, bound + 2)}},
         "UserSettings.xml"},
        {"a manifest of half a gibibyte",
         {{"__manifest__.xml", grownDocument(testsupport::manifestDocument(), 512u << 20)}, plainSettings},
         "__manifest__.xml"},
        // The true size is declared in a ZIP64 field as the document's own.
        {"user settings whose size is the ZIP64 stand-in",
         {manifest,
          {"UserSettings.xml", grownDocument(settings, 256u << 20), 0xFFFFFFFF,
           ziptest::zip64SizeField(settings.size())}},
         "UserSettings.xml"},
        {"user settings complete within the bound, blanks after them beyond it",
         {manifest, {"UserSettings.xml", completeThenBlanks}},
         "UserSettings.xml"},
    };
    // Created once before the loop, it covers all the cases and the payload read after them, so a
    // reader that runs on ends in a failure instead of a hang.
    const testsupport::Deadline deadline(120, "a settings archive was read beyond its bound");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("Vorn.uopt", testsupport::plantedArchive(c.entries));
        // Opening and reading share one lambda, so a refusal counts whether the manifest raises it
        // or the settings do.
        const auto raised = testsupport::raisedBy([&] {
            auto archive = makeSmartPointer<EncryptedZipArchive>(win("Vorn.uopt"), readOnly, false);
            expectSample(archive->readArray(WindowsPath(u"UserSettings.xml")), u"kept", 7);
        });
        if (!c.refused) {
            // The message is evaluated only when the expectation fails, that is when raised holds
            // an exception, so the dereference is valid.
            EXPECT_FALSE(raised) << kvr::StringConverter::toUtf8(raised->getReason());
            continue;
        }
        EXPECT_TRUE(testsupport::carries(raised, kvr::util::cat::MSG_SettingsEntryTooLarge));
        // Moves on to the next case without touching the empty optional, so one failure does not
        // hide the others.
        if (!raised)
            continue;
        const std::string reason = kvr::StringConverter::toUtf8(raised->getReason());
        // The reason has to name the refused entry, the archive's path and the bound in decimal
        // digits.
        for (const std::string& named :
             {std::string(c.refused), kvr::StringConverter::toUtf8(win("Vorn.uopt").getText()), std::to_string(bound)})
            EXPECT_NE(reason.find(named), std::string::npos) << reason;
    }

    // The payload's archive is the product's own, not a settings archive: its install
    // script is read whatever its size.
    const auto bigScript = grownDocument(settings, bound + 2);
    // The same size is refused as user settings above; here ZipArchive has to read it.
    write("payload.zip", testsupport::plantedArchive({{"__info__", bigScript}}));
    auto payload = makeSmartPointer<ZipArchive>(win("payload.zip"), readOnly, false);
    expectSample(payload->readArray(WindowsPath(u"__info__")), u"kept", 7);
}

// A reader of many settings archives shares one budget among them: once their entries
// have given all of it, the next entry is refused, naming the budget's bytes, the entry
// and its archive, wherever in the entry the budget ends; an archive read without a
// budget is not held to it.
TEST_F(ZipArchiveTest, SettingsArchivesSharingABudgetInflateNoMoreThanItTogether)
{
    const std::string settings = testsupport::documentOf(sampleArray(u"kept", 7));
    const std::string manifest = testsupport::manifestDocument();
    write("Vorn.uopt", testsupport::plantedArchive({{"__manifest__.xml", testsupport::deflatedDocument(manifest)},
                                                    {"UserSettings.xml", testsupport::deflatedDocument(settings)}}));
    // The budget counts inflated bytes, so one archive costs the plain sizes of its two documents,
    // not their packed sizes.
    const std::uint64_t oneArchive = manifest.size() + settings.size();
    // The budget keeps the refusal, and which of its parts ran out.
    auto expectRefused = [&](const std::shared_ptr<kvr::util::InflationBudget>& shared,
                             const std::optional<kvr::Exception>& raised, std::uint64_t budget, const char* entry) {
        // Leaves only the lambda, so the checks that follow the call still run.
        ASSERT_TRUE(testsupport::carries(raised, kvr::util::cat::MSG_InflationBudgetSpent));
        const std::string reason = kvr::StringConverter::toUtf8(raised->getReason());
        for (const std::string& named :
             {std::string(entry), kvr::StringConverter::toUtf8(win("Vorn.uopt").getText()), std::to_string(budget)})
            EXPECT_NE(reason.find(named), std::string::npos) << reason;
        EXPECT_EQ(shared->spentOn(), kvr::util::InflationBudget::Part::Inflated);
        ASSERT_TRUE(shared->getRefusal());
        EXPECT_EQ(shared->getRefusal()->getReason(), raised->getReason());
    };

    // Exactly two archives' worth: both are read, then nothing is left for a third,
    // which is refused as it reads its manifest.
    const auto exact = std::make_shared<kvr::util::InflationBudget>(2 * oneArchive);
    EXPECT_FALSE(readSampleSharing(exact));
    EXPECT_FALSE(readSampleSharing(exact));
    EXPECT_EQ(exact->getLeft(), 0u);
    // Using up the last byte does not spend the budget; it counts as spent only once something was
    // refused. Hence zero left and not spent at the same time.
    EXPECT_FALSE(exact->isSpent());
    expectRefused(exact, readSampleSharing(exact), 2 * oneArchive, "__manifest__.xml");
    EXPECT_TRUE(exact->isSpent());

    // One that ends within the second archive's user settings.
    const std::uint64_t short_ = oneArchive + manifest.size() + settings.size() / 2;
    const auto within = std::make_shared<kvr::util::InflationBudget>(short_);
    EXPECT_FALSE(readSampleSharing(within));
    expectRefused(within, readSampleSharing(within), short_, "UserSettings.xml");
    EXPECT_TRUE(within->isSpent());

    // Runs after both budgets are spent and still succeeds, so a refusal stays with its budget
    // object.
    EXPECT_FALSE(readSampleSharing(nullptr));
}

// The central directories of the archives that share a budget are taken from it too,
// as their end records tell them: an archive whose directory lists more entries, or
// holds more bytes, than are left is refused, naming the budget and the archive, and
// the budget is spent.
TEST_F(ZipArchiveTest, SettingsArchivesSharingABudgetListNoMoreEntriesThanItTogether)
{
    const std::string settings = testsupport::documentOf(sampleArray(u"kept", 7));
    std::vector<testsupport::PlantedEntry> entries = {
        {"__manifest__.xml", testsupport::deflatedDocument(testsupport::manifestDocument())},
        {"UserSettings.xml", testsupport::deflatedDocument(settings)}};
    // With the manifest and the settings this makes ten entries in each archive. The padding is
    // never read, so it weighs only on the directory.
    for (int i = 0; i < 8; ++i)
        entries.push_back({"padding " + std::to_string(i), testsupport::deflatedDocument({})});
    const std::string bytes = testsupport::plantedArchive(entries);
    write("Vorn.uopt", bytes);
    // The end record, the archive's last 22 bytes, gives the directory's size at 12.
    const std::uint64_t directoryBytes = ziptest::get32(bytes, bytes.size() - 22 + 12);
    // A directory header has 46 fixed bytes plus its name, so ten of them exceed 460. This guards
    // against having picked up the wrong field.
    ASSERT_GT(directoryBytes, 10u * 46);
    // Lifts the limit from one part, so that each case runs out of the other alone.
    constexpr std::uint64_t unbounded = kvr::util::InflationBudget::unbounded;
    // `read` is how many archives fit. Of 20 entries two archives take 10 each and the third is
    // refused; of 19 the first leaves 9, too few for the second. The byte cases work likewise.
    const struct {
        const char* name;
        std::uint64_t entries;
        std::uint64_t bytes;
        int read;
    } cases[] = {
        {"two archives' entries", 20, unbounded, 2},
        {"an entry short of two archives'", 19, unbounded, 1},
        {"two archives' directory bytes", unbounded, 2 * directoryBytes, 2},
        {"a byte short of two archives'", unbounded, 2 * directoryBytes - 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A gibibyte for inflated data is far more than these small documents need, so that part
        // cannot be what runs out.
        const auto budget = std::make_shared<kvr::util::InflationBudget>(1u << 30, c.entries, c.bytes);
        for (int i = 0; i < c.read; ++i)
            EXPECT_FALSE(readSampleSharing(budget));
        EXPECT_FALSE(budget->isSpent());
        const auto raised = readSampleSharing(budget);
        ASSERT_TRUE(testsupport::carries(raised, kvr::util::cat::MSG_DirectoryBudgetSpent));
        const std::string reason = kvr::StringConverter::toUtf8(raised->getReason());
        // The number to look for is the limit of the case, not the `unbounded` of the other part.
        for (const std::string& named : {kvr::StringConverter::toUtf8(win("Vorn.uopt").getText()),
                                         c.entries == unbounded ? std::to_string(c.bytes) : std::to_string(c.entries)})
            EXPECT_NE(reason.find(named), std::string::npos) << reason;
        EXPECT_TRUE(budget->isSpent());
        // The budget keeps the refusal, and which of its parts ran out first, whatever
        // it refuses later (every part is spent then).
        const auto part = c.entries == unbounded ? kvr::util::InflationBudget::Part::DirectoryBytes
                                                 : kvr::util::InflationBudget::Part::DirectoryEntries;
        EXPECT_EQ(budget->spentOn(), part);
        ASSERT_TRUE(budget->getRefusal());
        EXPECT_EQ(budget->getRefusal()->getReason(), raised->getReason());
        EXPECT_TRUE(readSampleSharing(budget));
        EXPECT_EQ(budget->spentOn(), part);
    }
}

// --- the direct handler and the open modes -------------------------------------------------

TEST(ZipfileHandler, AWritableHandlerAddsNewEntriesOnlyAndWritesTheDirectoryWhenFinished)
{
    // Created outside the block, so the bytes outlive the handler and can be read back once it is
    // gone.
    auto stream = ziptest::memoryStream();
    {
        ZipfileHandler handler(stream.get(), bytesOf("secret"), false, false);
        // Reading is refused by mode: open on a writable handler serves new entries only.
        EXPECT_TRUE(raises([&] { handler.open(WindowsPath(u"a.txt"), FileBase::ModeRead); },
                           kvr::util::cat::MSG_CanNotAppendToFile));
        StreamPointer out = handler.open(WindowsPath(u"a.txt"), FileBase::ModeOverwrite);
        out->write("alpha", 5);
        out->close();
        // The manifest is written through the same handler and password as a.txt, yet the checks
        // below expect it unencrypted.
        handler.create(WindowsPath(u"__manifest__.xml"))->close();
        // Names are compared without regard to case, so A.TXT counts as the a.txt written above,
        // and an entry cannot be replaced.
        EXPECT_TRUE(raises([&] { handler.open(WindowsPath(u"A.TXT"), FileBase::ModeOverwrite); },
                           kvr::util::cat::MSG_FileAlreadyExists));
        // Reading works through openForReading only.
        auto in = makeSmartPointer<MemoryStream>(64);
        // Works before finish, while the stream has no directory yet, so entries just written can
        // already be read back.
        handler.extract(WindowsPath(u"a.txt"), *in);
        EXPECT_EQ(ziptest::contentOf(*in), "alpha");
        EXPECT_TRUE(handler.isEncrypted(WindowsPath(u"a.txt")));
        EXPECT_FALSE(handler.isEncrypted(WindowsPath(u"__manifest__.xml")));
        // The answer is true for a file, an unknown name and the empty path alike, so it cannot be
        // used to tell files from folders.
        for (const char16_t* path : {u"a.txt", u"nothing", u""})
            EXPECT_TRUE(handler.isDirectory(WindowsPath(path)));
        // The directory is written here; the independent read after the block needs it to find the
        // entry.
        handler.finish();
    }
    EXPECT_EQ(ziptest::readEntry(ziptest::contentOf(*stream), u"a.txt", "secret"), "alpha");
}

TEST(ZipfileHandler, AReadOnlyHandlerRefusesEveryWrite)
{
    auto stream = ziptest::memoryStream(ziptest::zipBytes({{u"a.txt", "alpha", ""}}));
    ZipfileHandler handler(stream.get(), ZipPassword(), true, false);
    // b.txt is not in the archive, so the refusals come from the handler being read-only and not
    // from a duplicate name. std::function gives the three lambdas one type to loop over.
    for (auto attempt : std::vector<std::function<void()>>{
             [&] { handler.open(WindowsPath(u"b.txt"), FileBase::ModeOverwrite); },
             [&] { handler.create(WindowsPath(u"b.txt")); },
             [&] { handler.commit(); },
         })
        EXPECT_TRUE(raises(attempt, kvr::util::cat::MSG_NoWriteAccess));
    EXPECT_FALSE(handler.checkPassword(false)) << "no password, nothing checked";
    EXPECT_TRUE(handler.checkIntegrity());
}

TEST_F(ZipArchiveTest, OpenModesDecideTheHandler)
{
    EXPECT_TRUE(raises([&] { ZipArchive(win("missing.zip"), readOnly, false); }, kvr::os::cat::MSG_OpenFileFailed));
    // The failed opening must not leave an empty file behind.
    EXPECT_FALSE(exists("missing.zip"));

    // This combination constructs without an error even though the file does not exist, but gets
    // no handler; the first use raises instead.
    auto closed = makeSmartPointer<ZipArchive>(win("none.zip"), readOnly | create, false);
    EXPECT_TRUE(raises([&] { closed->isFile(WindowsPath(u"a")); }, kvr::util::cat::MSG_ArchiveIsClosed));
    EXPECT_FALSE(exists("none.zip"));

    write("a.zip", ziptest::zipBytes({{u"a.txt", "alpha", ""}}));
    auto later = makeSmartPointer<ZipArchive>(win("a.zip"), noHandler, false);
    EXPECT_TRUE(raises([&] { later->isFile(WindowsPath(u"a.txt")); }, kvr::util::cat::MSG_ArchiveIsClosed));
    // reopen brings its own mode, so an archive constructed with noHandler becomes usable without
    // a new object.
    later->reopen(readOnly);
    EXPECT_TRUE(later->isFile(WindowsPath(u"a.txt")));
}

TEST_F(ZipArchiveTest, ANewArchiveReplacesTheOldFileOnlyWhenFinished)
{
    const std::string old = ziptest::zipBytes({{u"old.txt", "old", ""}});
    write("a.zip", old);
    {
        auto archive = makeSmartPointer<ZipArchive>(win("a.zip"), create, false);
        // The stream returned by open is released at the end of the statement, which ends the
        // entry before the archive is closed.
        archive->open(WindowsPath(u"new.txt"), FileBase::ModeOverwrite)->write("new", 3);
        EXPECT_EQ(read("a.zip"), old);
        archive->close();
    }
    EXPECT_EQ(ziptest::readEntry(read("a.zip"), u"new.txt"), "new");

    // Failing halfway: the archive goes while the exception passes, and the file
    // keeps what it held.
    const std::string second = read("a.zip");
    // The throw destroys the archive before the handler runs, so the check after the block sees
    // what an archive that was never closed leaves behind.
    try {
        auto archive = makeSmartPointer<ZipArchive>(win("a.zip"), create, false);
        archive->open(WindowsPath(u"half.txt"), FileBase::ModeOverwrite)->write("half", 4);
        throw std::runtime_error("failed while writing");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(read("a.zip"), second);
    // -A lists names that begin with a dot too; status 1 from grep means that no name ends in tmp.
    EXPECT_EQ(run("ls -A " + quoted("") + " | grep 'tmp$'"), 1) << "left behind: " << read("tool.log");
}

TEST_F(ZipArchiveTest, ANewArchiveClosedBesideItsFileReplacesItOnlyWhenCommitted)
{
    const std::string old = ziptest::zipBytes({{u"old.txt", "old", ""}});
    write("a.zip", old);
    // Taken before any archive is written; the same set afterwards proves that the temporary file
    // is gone.
    const std::set<std::string> names = namesIn("");
    {
        auto archive = makeSmartPointer<ZipArchive>(win("a.zip"), create, false);
        archive->open(WindowsPath(u"new.txt"), FileBase::ModeOverwrite)->write("new", 3);
        // Closes the archive but leaves the old file in place. The returned object holds the
        // pending replacement, and the file changes only through its commit.
        const auto beside = archive->closeBesideFile();
        ASSERT_TRUE(beside);
        EXPECT_FALSE(archive->isOpen());
        // Complete beside the file, which still holds the old archive.
        EXPECT_EQ(read("a.zip"), old);
        // Has to be read before commit, while the new archive still lies under its temporary path.
        std::ifstream temporary(kvr::os::FileSystem::toHostPath(beside->getTemporaryPath()), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(temporary), std::istreambuf_iterator<char>()};
        EXPECT_EQ(ziptest::readEntry(bytes, u"new.txt"), "new");
        beside->commit();
    }
    EXPECT_EQ(ziptest::readEntry(read("a.zip"), u"new.txt"), "new");
    EXPECT_EQ(namesIn(""), names);

    // Dropped uncommitted, it leaves the file and nothing beside it.
    const std::string second = read("a.zip");
    {
        auto archive = makeSmartPointer<ZipArchive>(win("a.zip"), create, false);
        archive->open(WindowsPath(u"dropped.txt"), FileBase::ModeOverwrite)->write("x", 1);
        // The result is not kept, so it is destroyed at the end of the statement without a commit,
        // and the new archive goes with it.
        EXPECT_TRUE(archive->closeBesideFile());
    }
    EXPECT_EQ(read("a.zip"), second);
    EXPECT_EQ(namesIn(""), names);

    // An archive that replaces no file is closed as usual.
    auto reading = makeSmartPointer<ZipArchive>(win("a.zip"), readOnly, false);
    // An empty result is no failure: there was nothing to replace, and the archive is closed all
    // the same, as the next line checks.
    EXPECT_FALSE(reading->closeBesideFile());
    EXPECT_FALSE(reading->isOpen());
}

} // namespace
