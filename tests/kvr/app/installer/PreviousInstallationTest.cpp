// The search for earlier installations over prefixes written by our own writers: the
// entry of every state, the versions from folder names, what is left out, a folder
// that cannot be listed; the orders and whether the upgrade page is needed.

#include "support/Deadline.h"
#include "support/FolderSnapshot.h"
#include "support/KeptNamesBound.h"
#include "support/LogRecorder.h"
#include "support/PlantedSettingsArchive.h"
#include "support/PlantedTree.h"
#include "support/SavedDocument.h"
#include "support/UpgradeFixture.h"
#include "support/ZipTestSupport.h"

#include "kvr/ProductVersion.h"
#include "kvr/SoftwareModule.h"
#include "kvr/GlobalObjectFactory.h"
#include "kvr/Translation.h"
#include "kvr/app/installer/Messages.h"
#include "kvr/os/Messages.h"
#include "kvr/util/Messages.h"
#include "kvr/base/settings/ImageMetaData.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/os/FileBase.h"
#include "kvr/ui/qt/VersionText.h"
#include "kvr/xml/ArrayWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

namespace {

using namespace upgradetest;
using namespace kvr::app::installer;
using kvr::ProductVersion;
using kvr::Vrm;

class Scan : public testsupport::PrefixTest {
protected:
    WindowsPath root = getProductDataRoot();
    WindowsPath folder(const std::u16string& relative) { return root / WindowsPath(relative); }

    // Searches a data root that holds an ordinary installation in "1.4\1.4.0", naming
    // "C:\Cmm\machine.cmm", and what `plant` puts beside it; `logged` receives how many
    // items the search logged.
    SearchResult searchBesideInstallation(const std::function<void()>& plant, const SearchBounds& bounds,
                                          std::size_t& logged)
    {
        EXPECT_EQ(upgradetest::run("rm -rf '" + FileSystem::toHostPath(root) + "'"), 0);
        writeUserOptions(folder(u"1.4\\1.4.0") + u"Vorn.uopt", {Naming::Path, u"C:\\Cmm\\machine.cmm"});
        plant();
        const kvr::test::LogRecorder log;
        SearchResult result = searchPreviousInstallations(WindowsPath(u"C:\\Target"), bounds);
        logged = log.items().size();
        return result;
    }
};

const PreviousInstallation* find(const std::vector<PreviousInstallation>& list, const WindowsPath& directory)
{
    for (const PreviousInstallation& entry : list)
        if (entry.directory == directory)
            return &entry;
    return nullptr;
}

TEST_F(Scan, TheDataRootAndTheDataDirectoryFollowTheProduct)
{
    EXPECT_EQ(root.getText(), FileSystem::getCommonAppDataDirectory().getText() + u"\\Vantrel");
    const std::u16string version = kvr::tr(kvr::getProductVersionOrParent(2).toWString(1));
    EXPECT_EQ(getDataDirectory().getText(), root.getText() + u"\\1.5\\" + version);
    EXPECT_TRUE(kvr::ui::qt::parseVersionText(version, 2, 2008, 2008));
}

TEST_F(Scan, EveryArchiveGivesAnEntryWithTheStateOfItsSettingsFile)
{
    const WindowsPath install(u"C:\\Target");
    writeCmmSettings(install + u"Settings.cmm", u"E4700");
    writeCmmSettings(WindowsPath(u"C:\\Cmm\\machine.cmm"), u"E4713");
    writeCmmSettings(folder(u"1.5\\1.5.3\\Beside.cmm"), u"E4753");
    writeHostBytes(WindowsPath(u"C:\\Cmm\\corrupt.cmm"), "not an archive");
    writeCmmSettings(WindowsPath(u"C:\\Cmm\\probe.cmm"), u"E4799", {}, true);
    writeCmmSettings(WindowsPath(u"C:\\Cmm\\newer.cmm"), u"E4763", Vrm(1, 6, 3));
    writeCmmSettings(WindowsPath(u"C:\\Cmm\\build0.cmm"), u"E4762", Vrm(1, 6, 2, 0));
    writeCmmSettings(WindowsPath(u"C:\\Cmm\\current.cmm"), u"E4797", Vrm(1, 6, 2, 97));
    // A settings file that reads as one, grown one byte beyond the bound on the size of
    // such files by a hole before its central directory, which takes no block of the disk.
    writeCmmSettings(WindowsPath(u"C:\\Cmm\\huge.cmm"), u"E4764");
    {
        std::string archive = hostBytes(WindowsPath(u"C:\\Cmm\\huge.cmm"));
        const std::size_t end = archive.size() - 22; // the end record, without a comment
        auto field = [&](std::size_t at) {
            std::uint32_t value = 0;
            for (int i = 3; i >= 0; --i)
                value = value << 8 | static_cast<unsigned char>(archive[at + i]);
            return value;
        };
        const std::uint32_t directory = field(end + 16);
        const std::uint64_t hole = maximumSettingsFileSize + 1 - archive.size();
        const std::uint32_t moved = static_cast<std::uint32_t>(directory + hole);
        for (int i = 0; i < 4; ++i)
            archive[end + 16 + i] = static_cast<char>(moved >> (8 * i));
        std::ofstream huge(FileSystem::toHostPath(WindowsPath(u"C:\\Cmm\\huge.cmm")), std::ios::binary);
        huge.write(archive.data(), directory);
        huge.seekp(static_cast<std::streamoff>(moved));
        huge.write(archive.data() + directory, static_cast<std::streamsize>(archive.size() - directory));
    }

    const struct {
        const char16_t* folder;
        UserOptions options;
        SettingsFileState state;
        const char16_t* settingsFile; // relative to the root when it starts without a drive
        const char16_t* serial;
        const char16_t* version;
    } cases[] = {
        {u"1.3\\1.3.0 RC2",
         {Naming::Path, u"C:\\Cmm\\machine.cmm"},
         Usable,
         u"C:\\Cmm\\machine.cmm",
         u"QN600600300-E4713",
         u"1.3.0 RC2"},
        {u"1.5\\1.5.3",
         {Naming::Path, u"Beside.cmm"},
         Usable,
         u"1.5\\1.5.3\\Beside.cmm",
         u"QN600600300-E4753",
         u"1.5.3"},
        {u"1.6\\1.6.2-83 Beta", {Naming::Missing}, LocationUnknown, u"", u"", u"1.6.2-83 Beta"},
        {u"1.6\\1.6.1", {Naming::OtherClass, u"C:\\Cmm\\machine.cmm"}, LocationUnknown, u"", u"", u"1.6.1"},
        {u"1.5\\1.5.1", {Naming::Path, u"C:\\Cmm\\machine.cmm", Vrm(1, 6, 3)}, LocationUnknown, u"", u"", u"1.5.1"},
        {u"1.4\\1.4.0", {Naming::Path, u"C:\\Cmm\\gone.cmm"}, NotFound, u"C:\\Cmm\\gone.cmm", u"", u"1.4.0"},
        {u"1.4\\1.4.1", {Naming::Path, u"C:\\Cmm\\corrupt.cmm"}, Corrupt, u"C:\\Cmm\\corrupt.cmm", u"", u"1.4.1"},
        {u"1.4\\1.4.2", {Naming::Path, u"C:\\Cmm\\probe.cmm"}, Corrupt, u"C:\\Cmm\\probe.cmm", u"", u"1.4.2"},
        {u"1.4\\1.4.3", {Naming::Path, u"C:\\Cmm\\huge.cmm"}, Corrupt, u"C:\\Cmm\\huge.cmm", u"", u"1.4.3"},
        {u"1.6\\1.6.3",
         {Naming::Path, u"C:\\Cmm\\newer.cmm"},
         NewerVersion,
         u"C:\\Cmm\\newer.cmm",
         u"QN600600300-E4763",
         u"1.6.3"},
        {u"1.6\\1.6.2",
         {Naming::Path, u"C:\\Cmm\\build0.cmm"},
         NewerVersion,
         u"C:\\Cmm\\build0.cmm",
         u"QN600600300-E4762",
         u"1.6.2"},
        {u"1.6\\1.6.2-96",
         {Naming::Path, u"C:\\Cmm\\current.cmm"},
         Usable,
         u"C:\\Cmm\\current.cmm",
         u"QN600600300-E4797",
         u"1.6.2-96"},
    };
    for (const auto& c : cases)
        writeUserOptions(folder(c.folder) + u"Vorn.uopt", c.options);
    // No entry: no folder name with a version, or no folder at all.
    writeUserOptions(folder(u"Old settings") + u"Vorn.uopt", {Naming::Path, u"C:\\Cmm\\machine.cmm"});
    writeUserOptions(root + u"Vorn.uopt", {Naming::Path, u"C:\\Cmm\\machine.cmm"});
    // A link to a folder is never entered.
    ASSERT_EQ(::symlink(FileSystem::toHostPath(folder(u"1.5")).c_str(),
                        FileSystem::toHostPath(folder(u"1.9.9")).c_str()),
              0);

    const std::vector<PreviousInstallation> list = findPreviousInstallations(install);
    ASSERT_EQ(list.size(), std::size(cases) + 1);
    // In the order the walk meets them: the installation directory's first, then the
    // data directories as their folders list.
    const char16_t* const walked[] = {u"1.3\\1.3.0 RC2", u"1.4\\1.4.0",         u"1.4\\1.4.1",    u"1.4\\1.4.2",
                                      u"1.4\\1.4.3",     u"1.5\\1.5.1",         u"1.5\\1.5.3",    u"1.6\\1.6.1",
                                      u"1.6\\1.6.2",     u"1.6\\1.6.2-83 Beta", u"1.6\\1.6.2-96", u"1.6\\1.6.3"};
    for (std::size_t i = 0; i < std::size(walked); ++i)
        EXPECT_EQ(utf8(list[i + 1].directory.getText()), utf8(folder(walked[i]).getText())) << i;
    const PreviousInstallation& old = list.front();
    EXPECT_TRUE(old.before13);
    EXPECT_EQ(old.directory, install);
    EXPECT_EQ(old.state, Usable);
    EXPECT_EQ(old.settingsFile, install + u"Settings.cmm");
    EXPECT_EQ(old.version, before13Version());
    EXPECT_EQ(utf8(old.serialNumber), "QN600600300-E4700");
    EXPECT_TRUE(old.isSettingsFileInOwnDirectory());
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.folder));
        const PreviousInstallation* entry = find(list, folder(c.folder));
        ASSERT_TRUE(entry);
        EXPECT_FALSE(entry->before13);
        EXPECT_EQ(entry->state, c.state);
        const std::u16string expectedFile = c.settingsFile[0] != 0 && c.settingsFile[1] != u':'
                                                ? folder(c.settingsFile).getText()
                                                : std::u16string(c.settingsFile);
        EXPECT_EQ(utf8(entry->settingsFile.getText()), utf8(expectedFile));
        EXPECT_EQ(utf8(entry->serialNumber), utf8(c.serial));
        EXPECT_EQ(entry->version, *kvr::ui::qt::parseVersionText(c.version, 2, 2008, 2008));
        // Only a file that was read has a date.
        EXPECT_EQ(entry->fileDate.isValid(), c.state == Usable || c.state == Corrupt || c.state == NewerVersion);
        EXPECT_EQ(entry->listItem, nullptr);
    }
}

// Any local user can plant a FIFO under the data root: under each name the scan
// opens it counts as unreadable, and the scan never waits for a writer. A folder where
// user options name their CMM settings file is no file: that file is not found.
TEST_F(Scan, AFifoInPlaceOfAFileIsUnreadableAndAFolderIsNotFound)
{
    const WindowsPath install(u"C:\\Target");
    const WindowsPath namedPipe(u"C:\\Cmm\\machine.cmm");
    auto plantFifo = [](const WindowsPath& file) {
        WindowsPath folder;
        folder.setToDirectoryOf(file);
        FileSystem::createPath(folder);
        ASSERT_EQ(::mkfifo(FileSystem::toHostPath(file).c_str(), 0666), 0) << utf8(file.getText());
    };
    plantFifo(install + u"Settings.cmm");
    plantFifo(folder(u"1.4\\1.4.0") + u"Vorn.uopt");
    plantFifo(namedPipe);
    writeUserOptions(folder(u"1.5\\1.5.3") + u"Vorn.uopt", {Naming::Path, namedPipe.getText()});
    const WindowsPath namedFolder(u"C:\\Cmm\\folder.cmm");
    FileSystem::createPath(namedFolder);
    writeUserOptions(folder(u"1.5\\1.5.4") + u"Vorn.uopt", {Naming::Path, namedFolder.getText()});

    const testsupport::Deadline deadline(60, "the scan waited on a FIFO");
    const std::vector<PreviousInstallation> list = findPreviousInstallations(install);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_TRUE(list[0].before13);
    EXPECT_EQ(list[0].state, Corrupt);
    const PreviousInstallation* pipeOptions = find(list, folder(u"1.4\\1.4.0"));
    ASSERT_TRUE(pipeOptions);
    EXPECT_EQ(pipeOptions->state, LocationUnknown);
    const PreviousInstallation* namingPipe = find(list, folder(u"1.5\\1.5.3"));
    ASSERT_TRUE(namingPipe);
    EXPECT_EQ(namingPipe->state, Corrupt);
    EXPECT_EQ(namingPipe->settingsFile, namedPipe);
    const PreviousInstallation* namingFolder = find(list, folder(u"1.5\\1.5.4"));
    ASSERT_TRUE(namingFolder);
    EXPECT_EQ(namingFolder->state, NotFound);
}

// A path that user options name is outside input, and any local user (uid 65534, in
// the group "users") may have planted links on the way to it: the scan reads the file
// only through links that the administrator alone can have made (the link and its
// folder root's, or the installing user's, and no one else may write the folder).
// Through any other link the file cannot be opened, and so is Corrupt; below the data
// root no link is followed, however the path spells the way there. Nor is a file read
// that not every local user could read, also behind root's own link. Only a file that is
// not there is NotFound.
TEST_F(Scan, ASettingsFileIsReadOnlyThroughTheAdministratorsLinks)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the files of a local user need the tests to run as root";
    auto host = [&](const std::string& relative) { return prefix.host(relative); };
    auto link = [&](const std::string& relative, const std::string& target, uid_t owner) {
        ASSERT_EQ(::symlink(host(target).c_str(), host(relative).c_str()), 0) << relative;
        ASSERT_EQ(::lchown(host(relative).c_str(), owner, 100), 0) << relative;
    };
    // Root's own settings file, in a folder no one else may enter.
    writeCmmSettings(WindowsPath(u"C:\\secret\\Settings.cmm"), u"E4799");
    ASSERT_EQ(::chmod(host("secret").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(host("secret/Settings.cmm").c_str(), 0600), 0);
    // Root's settings file that every user may read, which the links lead to: only the
    // links keep it from being read.
    writeCmmSettings(WindowsPath(u"C:\\open\\Settings.cmm"), u"E4798");
    // The user's own settings file in the user's folder.
    writeCmmSettings(WindowsPath(u"C:\\home\\u\\own\\Settings.cmm"), u"E4720");
    for (const char* owned : {"home/u", "home/u/own", "home/u/own/Settings.cmm"})
        ASSERT_EQ(::lchown(host(owned).c_str(), 65534, 100), 0) << owned;
    link("home/u/d", "open", 65534);
    link("home/u/own/d.cmm", "open/Settings.cmm", 65534);
    makeDirectory("admin");
    link("admin/cmm", "open", 0);
    makeDirectory("shared");
    ASSERT_EQ(::chmod(host("shared").c_str(), 0777), 0);
    link("shared/cmm", "open", 0);
    link("admin/secret", "secret", 0);
    // A link at 1.5 below the data root, to a folder holding a CMM settings file.
    writeCmmSettings(WindowsPath(u"C:\\outside\\1.5.3\\s.cmm"), u"E4753");
    makeDirectory("ProgramData");
    makeDirectory("ProgramData/Vantrel");
    ASSERT_EQ(::symlink(host("outside").c_str(), host("ProgramData/Vantrel/1.5").c_str()), 0);
    ASSERT_EQ(::mkdir((prefix.root() + "/dosdevices").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("../drive_c", (prefix.root() + "/dosdevices/e:").c_str()), 0);
    std::u16string driveC = u"Z:" + kvr::StringConverter::fromUtf8(prefix.driveC());
    std::replace(driveC.begin(), driveC.end(), u'/', u'\\');

    const struct {
        const char* name;
        std::u16string settingsFile;
        SettingsFileState state;
        const char* serial = ""; // of the machine whose file was read
    } cases[] = {
        {"the user's own file in the user's folder", u"C:\\home\\u\\own\\Settings.cmm", Usable, "QN600600300-E4720"},
        {"the user's link on the way", u"C:\\home\\u\\d\\Settings.cmm", Corrupt},
        {"the user's link at the file", u"C:\\home\\u\\own\\d.cmm", Corrupt},
        {"no file of that name in the user's folder", u"C:\\home\\u\\own\\gone.cmm", NotFound},
        {"no folder of that name on the way", u"C:\\home\\u\\gone\\Settings.cmm", NotFound},
        {"a missing file behind root's link", u"C:\\admin\\cmm\\gone.cmm", NotFound},
        {"root's link in a folder of root's alone", u"C:\\admin\\cmm\\Settings.cmm", Usable, "QN600600300-E4798"},
        {"root's link to a folder of root's alone", u"C:\\admin\\secret\\Settings.cmm", Corrupt},
        {"root's link in a folder everyone may write", u"C:\\shared\\cmm\\Settings.cmm", Corrupt},
        {"a link below the data root", u"C:\\ProgramData\\Vantrel\\1.5\\1.5.3\\s.cmm", Corrupt},
        {"a link below the data root, through Z:", driveC + u"\\ProgramData\\Vantrel\\1.5\\1.5.3\\s.cmm", Corrupt},
        {"a link below the data root, in other letter case", u"c:\\programdata\\VANTREL\\1.5\\1.5.3\\s.cmm", Corrupt},
        {"a link below the data root, through another drive letter", u"E:\\ProgramData\\Vantrel\\1.5\\1.5.3\\s.cmm",
         Corrupt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        writeUserOptions(folder(u"1.4\\1.4." + kvr::StringConverter::fromUtf8(std::to_string(i))) + u"Vorn.uopt",
                         {Naming::Path, cases[i].settingsFile});
    const auto before = testsupport::snapshotTree(host("secret"));

    const std::vector<PreviousInstallation> list = findPreviousInstallations(WindowsPath(u"C:\\Target"));
    ASSERT_EQ(list.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const PreviousInstallation* entry =
            find(list, folder(u"1.4\\1.4." + kvr::StringConverter::fromUtf8(std::to_string(i))));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->state, cases[i].state);
        EXPECT_EQ(utf8(entry->serialNumber), cases[i].serial);
    }
    EXPECT_EQ(testsupport::snapshotTree(host("secret")), before);
}

// A CMM settings file that user options name is looked for only in a folder whose path
// the Windows file services take (259 characters), whatever the length of its own
// name: one farther away is NotFound, there or not, and costs no look however deep it
// lies. The bound is on what planted files name: the "Settings.cmm" in the installation
// directory the administrator chose is read wherever that lies.
TEST_F(Scan, ASettingsFileIsLookedForOnlyInAFolderWithinReach)
{
    const std::u16string longName = std::u16string(251, u'm') + u".cmm";
    // C:\ and two levels: 3 + 200 + 1 + 55 characters.
    const WindowsPath within = WindowsPath(u"C:\\" + std::u16string(200, u'a')) + std::u16string(55, u'b');
    ASSERT_EQ(within.getText().size(), 259u);
    const WindowsPath beyond = WindowsPath(u"C:\\" + std::u16string(200, u'a')) + std::u16string(56, u'b');
    std::u16string deep = u"C:\\deep";
    for (int level = 0; level < 1000; ++level)
        deep += u"\\a";
    writeCmmSettings(within + longName, u"E4720");
    writeCmmSettings(beyond + u"s.cmm", u"E4721");
    makeDirectory("deep");
    const int bottom = testsupport::plantChain(prefix.host("deep"), 1000);
    ASSERT_GE(bottom, 0);
    EXPECT_TRUE(testsupport::writeFileAt(bottom, "s.cmm", hostBytes(beyond + u"s.cmm")));
    ::close(bottom);
    const struct {
        const char* name;
        std::u16string settingsFile;
        SettingsFileState state;
    } cases[] = {
        {"a name of the longest length in a folder within reach", (within + longName).getText(), Usable},
        {"a folder one character beyond", (beyond + u"s.cmm").getText(), NotFound},
        {"a folder a thousand levels deep", deep + u"\\s.cmm", NotFound},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        writeUserOptions(folder(u"1.4\\1.4." + kvr::StringConverter::fromUtf8(std::to_string(i))) + u"Vorn.uopt",
                         {Naming::Path, cases[i].settingsFile});
    writeCmmSettings(beyond + u"Settings.cmm", u"E4722");

    const std::vector<PreviousInstallation> list = findPreviousInstallations(beyond);
    ASSERT_EQ(list.size(), std::size(cases) + 1);
    EXPECT_TRUE(list[0].before13);
    EXPECT_EQ(list[0].state, Usable);
    EXPECT_EQ(utf8(list[0].serialNumber), "QN600600300-E4722");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(list[i + 1].state, cases[i].state);
        EXPECT_EQ(list[i + 1].settingsFile.getText(), cases[i].settingsFile);
    }
}

// A settings archive whose entry is the document as given: by default the user
// settings of a user-options archive.
void plantUserSettings(const WindowsPath& file, const kvr::test::document::SavedDocument& document,
                       const char16_t* entryName = userSettingsEntryName)
{
    WindowsPath folder;
    folder.setToDirectoryOf(file);
    FileSystem::createPath(folder);
    auto archive = makeSmartPointer<kvr::util::EncryptedZipArchive>(file, kvr::util::Archive::ModeCreate, false);
    archive->setModuleId(2);
    const std::string bytes = document.bytes();
    const auto entry = archive->open(WindowsPath(entryName), kvr::os::FileBase::ModeOverwrite);
    entry->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    entry->close();
    archive->close();
}

// A stored class of a test module whose reading trips over a broken invariant (it takes
// a member the file lacks for present): it stands for a reader that misses a check.
class CarelessReader : public kvr::base::Storable {
public:
    static constexpr kvr::Uid uid = (kvr::Uid(149) << 16) | 1;

    kvr::Uid getUid() const override { return uid; }
    bool isOfType(kvr::Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"CarelessReader"; }
    SmartPointer<Storable> duplicate() const override { return makeSmartPointer<CarelessReader>(*this); }
    void addToArray(Array&) const override {}
    void fromArray(const Array& array, bool) override
    {
        array.getArray(u"member", SmartPointer<Array>()).getValidBody();
    }
};

std::unique_ptr<kvr::Identifiable> makeCarelessReader(kvr::Uid uid)
{
    return uid == CarelessReader::uid ? std::make_unique<CarelessReader>() : nullptr;
}

// The version our writer gives a document of the sample: a document of that version
// is read without conversion.
kvr::Vrm dataVersionOf(const SmartPointer<Array>& sample)
{
    SmartPointer<kvr::base::MemoryStream> stream(new kvr::base::MemoryStream(4096));
    return kvr::xml::ArrayWriter::writeArray(kvr::base::StreamPointer(stream.get()), 2, sample);
}

// The version of an image description, which stands for the user settings.
kvr::Vrm currentDataVersion()
{
    auto sample = makeSmartPointer<Array>();
    sample->addStorable(u"Image", makeSmartPointer<kvr::base::ImageMetaData>(), silent);
    return dataVersionOf(sample);
}

// Any local user can plant a user-options archive under the data root. One whose
// content the readers refuse counts as unreadable; the scan goes on with the others.
TEST_F(Scan, APlantedArchiveThatCannotBeReadIsUnreadable)
{
    const WindowsPath install(u"C:\\Target");
    writeCmmSettings(WindowsPath(u"C:\\Cmm\\machine.cmm"), u"E4713");
    writeUserOptions(folder(u"1.5\\1.5.3") + u"Vorn.uopt", {Naming::Path, u"C:\\Cmm\\machine.cmm"});
    using kvr::test::document::SavedDocument;
    using kvr::test::document::nested;
    using kvr::test::document::stored;
    const kvr::Vrm current = currentDataVersion();
    kvr::GlobalObjectFactory::registerPredefinedFactory(makeCarelessReader, 149);
    const struct {
        const char* name;
        const char16_t* folder;
        std::function<void(const WindowsPath&)> plant;
    } planted[] = {
        // The manifest's root address names no array of the document.
        {"manifest without its root array", u"1.4\\1.4.0",
         [](const WindowsPath& file) {
             ziptest::RawZip zip;
             zip.entries.emplace_back("__manifest__.xml", "<data ver=\"0.81.0\" root=\"1\"/>", true);
             writeHostBytes(file, zip.build());
         }},
        // A directory claimed larger than the archive spends no budget of the search.
        {"an end record claiming a directory of four gigabytes", u"1.4\\1.4.4",
         [](const WindowsPath& file) {
             ziptest::RawZip zip;
             zip.entries.emplace_back("__manifest__.xml", "<data ver=\"0.81.0\" root=\"1\"/>", true);
             zip.sizeShift = 0xFEFF0000;
             writeHostBytes(file, zip.build());
         }},
        {"an image description whose creation time is of another class", u"1.4\\1.4.1",
         [&](const WindowsPath& file) {
             plantUserSettings(file, SavedDocument(current)
                                         .add(1, 0, {stored(u"0001:0003", 2)})
                                         .addStored(2, kvr::base::ImageMetaData::uid,
                                                    {nested(kvr::base::ImageMetaData::creationTimeKey, 3)})
                                         .add(3, 0, {}));
         }},
        // Arrays nested through their addresses deeper than the stack reaches.
        {"user settings nested twenty thousand levels deep", u"1.4\\1.4.3",
         [&](const WindowsPath& file) {
             SavedDocument document(current);
             for (int address = 1; address < 20000; ++address)
                 document.add(address, 0, {nested(u"n", address + 1)});
             plantUserSettings(file, document.add(20000, 0, {}));
         }},
        // Whatever reader misses a check, its fatal error ends the reading of this one
        // archive only.
        {"a stored object whose reading raises a fatal error", u"1.4\\1.4.2",
         [&](const WindowsPath& file) {
             plantUserSettings(
                 file,
                 SavedDocument(current).add(1, 0, {stored(u"0001:0003", 2)}).addStored(2, CarelessReader::uid, {}));
         }},
    };
    for (const auto& p : planted)
        p.plant(folder(p.folder) + u"Vorn.uopt");

    const std::vector<PreviousInstallation> list = findPreviousInstallations(install);
    ASSERT_EQ(list.size(), std::size(planted) + 1);
    const PreviousInstallation* kept = find(list, folder(u"1.5\\1.5.3"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->state, Usable);
    for (const auto& p : planted) {
        SCOPED_TRACE(p.name);
        const PreviousInstallation* entry = find(list, folder(p.folder));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->state, LocationUnknown);
        EXPECT_TRUE(entry->settingsFile.isEmpty());
    }
}

// A few kilobytes of archive can hold a settings entry that inflates to far more than
// the product ever writes; the scan does not read it and cannot tell the location.
TEST_F(Scan, ASettingsEntryThatInflatesBeyondBoundsIsUnreadable)
{
    const WindowsPath settings(u"C:\\Cmm\\machine.cmm");
    writeCmmSettings(settings, u"E4713");
    const WindowsPath file = folder(u"1.5\\1.5.3") + u"Vorn.uopt";
    FileSystem::createPath(folder(u"1.5\\1.5.3"));
    auto padded = makeSmartPointer<Array>();
    // 36 MB as UTF-16, in texts each well within the bound of one text.
    for (int i = 0; i < 9; ++i)
        padded->addWString(u"0001:" + kvr::StringConverter::intToWString(i), std::u16string(2u << 20, u'x'), silent);
    padded->addStorable(u"0008:0002", makeSmartPointer<kvr::base::StorableWindowsPath>(settings), silent);
    {
        auto archive = makeSmartPointer<kvr::util::EncryptedZipArchive>(file, kvr::util::Archive::ModeCreate, false);
        archive->setModuleId(2);
        archive->writeArray(WindowsPath(u"UserSettings.xml"), padded);
        archive->close();
    }

    const std::vector<PreviousInstallation> list = findPreviousInstallations(WindowsPath(u"C:\\Target"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].state, LocationUnknown);
    EXPECT_TRUE(list[0].settingsFile.isEmpty());
}

// The manifest is the first thing read of a settings archive, and any local user can
// plant one: a few hundred kilobytes that inflate to half a gibibyte make the archive
// unreadable after no more than the bound's worth of reading, and an archive whose
// entry reaches the bound exactly is still read.
TEST_F(Scan, AManifestThatInflatesBeyondBoundsIsUnreadable)
{
    using testsupport::deflatedDocument;
    using testsupport::documentOf;
    using testsupport::grownDocument;
    const WindowsPath machine(u"C:\\Cmm\\machine.cmm");
    const WindowsPath bomb(u"C:\\Cmm\\bomb.cmm");
    writeCmmSettings(machine, u"E4713");
    const auto manifestBomb = grownDocument(testsupport::manifestDocument(), 512u << 20);
    const auto manifest = deflatedDocument(testsupport::manifestDocument());
    const auto namingMachine = documentOf(userSettings({Naming::Path, machine.getText()}));
    writeHostBytes(bomb, testsupport::plantedArchive({{"__manifest__.xml", manifestBomb},
                                                      {"cmm.xml", deflatedDocument(documentOf(cmmHolder(u"E4799")))}}));
    const struct {
        const char16_t* folder;
        std::vector<testsupport::PlantedEntry> entries;
        SettingsFileState state;
    } cases[] = {
        {u"1.4\\1.4.0",
         {{"__manifest__.xml", manifestBomb}, {"UserSettings.xml", deflatedDocument(namingMachine)}},
         LocationUnknown},
        {u"1.4\\1.4.1",
         {{"__manifest__.xml", manifest},
          {"UserSettings.xml", deflatedDocument(documentOf(userSettings({Naming::Path, bomb.getText()})))}},
         Corrupt},
        {u"1.4\\1.4.2",
         {{"__manifest__.xml", manifest},
          {"UserSettings.xml", grownDocument(namingMachine, kvr::util::EncryptedZipArchive::maximumEntrySize)}},
         Usable},
    };
    for (const auto& c : cases)
        writeHostBytes(folder(c.folder) + u"Vorn.uopt", testsupport::plantedArchive(c.entries));

    const testsupport::Deadline deadline(60, "the scan read a planted archive beyond its bound");
    const std::vector<PreviousInstallation> list = findPreviousInstallations(WindowsPath(u"C:\\Target"));
    ASSERT_EQ(list.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.folder));
        const PreviousInstallation* entry = find(list, folder(c.folder));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->state, c.state);
    }
}

// Each entry inflates no further than its bound, but a local user can plant many
// archives that inflate to it, user options and the CMM settings files they name: the
// scan takes what all of them inflate from one budget of four such entries, stops
// within it, says so once in the log, and offers the installations found until then
// (breadth first, the data directories of the layout before anything deeper).
TEST_F(Scan, ArchivesInflatingToTheirBoundEndTheScanAtItsBudget)
{
    using testsupport::deflatedDocument;
    using testsupport::documentOf;
    using testsupport::grownDocument;
    constexpr std::uint64_t bound = kvr::util::EncryptedZipArchive::maximumEntrySize;
    const WindowsPath machine(u"C:\\Cmm\\machine.cmm");
    writeCmmSettings(machine, u"E4713");
    const char16_t* const layout[] = {u"1.3\\1.3.0", u"1.5\\1.5.3", u"1.6\\1.6.2"};
    for (const char16_t* data : layout)
        writeUserOptions(folder(data) + u"Vorn.uopt", {Naming::Path, machine.getText()});
    const testsupport::PlantedEntry manifest{"__manifest__.xml", deflatedDocument(testsupport::manifestDocument())};
    // Eight planted below the data directories, every other one naming a CMM settings
    // file of its own whose machine's properties inflate to the bound.
    for (int i = 0; i < 8; ++i) {
        const WindowsPath planted = folder(u"1.4\\deeper\\1.4." + kvr::StringConverter::intToWString(i)) + u"Vorn.uopt";
        const WindowsPath bomb = WindowsPath(u"C:\\Cmm") + (u"bomb" + kvr::StringConverter::intToWString(i) + u".cmm");
        const std::string naming = documentOf(userSettings({Naming::Path, (i % 2 ? bomb : machine).getText()}));
        if (i % 2)
            writeHostBytes(bomb, testsupport::plantedArchive(
                                     {manifest, {"cmm.xml", grownDocument(documentOf(cmmHolder(u"E4799")), bound)}}));
        writeHostBytes(
            planted,
            testsupport::plantedArchive(
                {manifest, {"UserSettings.xml", i % 2 ? deflatedDocument(naming) : grownDocument(naming, bound)}}));
    }

    const kvr::test::LogRecorder log;
    const testsupport::Deadline deadline(120, "the scan read planted archives beyond its budget");
    const std::vector<PreviousInstallation> list = findPreviousInstallations(WindowsPath(u"C:\\Target"));
    // The layout's three, then three planted ones read whole; the fourth, whose reading
    // used up the budget, and what lies beyond it are not offered.
    ASSERT_EQ(list.size(), 6u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].directory,
                  i < 3 ? folder(layout[i]) : folder(u"1.4\\deeper\\1.4." + kvr::StringConverter::intToWString(i - 3)));
        EXPECT_EQ(list[i].state, Usable);
        EXPECT_EQ(utf8(list[i].serialNumber), i == 4 ? "QN600600300-E4799" : "QN600600300-E4713");
    }
    ASSERT_EQ(log.items().size(), 1u);
    const kvr::LogItemBase& item = *log.items().front();
    EXPECT_EQ(item.getMessageEntry(), &kvr::app::installer::cat::MSG_SearchReachedBound);
    EXPECT_EQ(item.getType(), kvr::LogTypeWarning);
    EXPECT_NE(item.getReason().find(u"128 MiB"), std::u16string::npos) << utf8(item.getReason());
}

// An archive the product writes lists two or three entries, but one a local user plants
// may list 65,535, whose headers are read and kept while an entry is looked for: the
// scan takes the entries of every archive's directory from one budget (lowered to 1,000
// here), stops within it, says so, and offers the installations found until then.
TEST_F(Scan, ArchivesOfManyEntriesEndTheScanAtItsBudgetOfEntries)
{
    using testsupport::deflatedDocument;
    using testsupport::documentOf;
    const WindowsPath machine(u"C:\\Cmm\\machine.cmm");
    writeCmmSettings(machine, u"E4713");
    const char16_t* const layout[] = {u"1.3\\1.3.0", u"1.5\\1.5.3", u"1.6\\1.6.2"};
    for (const char16_t* data : layout)
        writeUserOptions(folder(data) + u"Vorn.uopt", {Naming::Path, machine.getText()});
    // Each naming the machine's settings file, with 298 empty entries beside.
    std::vector<testsupport::PlantedEntry> entries = {
        {"__manifest__.xml", deflatedDocument(testsupport::manifestDocument())},
        {"UserSettings.xml", deflatedDocument(documentOf(userSettings({Naming::Path, machine.getText()})))}};
    for (int i = 0; i < 298; ++i)
        entries.push_back({"padding " + std::to_string(i), deflatedDocument({})});
    const std::string planted = testsupport::plantedArchive(entries);
    for (int i = 0; i < 6; ++i)
        writeHostBytes(folder(u"1.4\\deeper\\1.4." + kvr::StringConverter::intToWString(i)) + u"Vorn.uopt", planted);
    SearchBounds bounds;
    bounds.directoryEntries = 1000;

    const kvr::test::LogRecorder log;
    const SearchResult result = searchPreviousInstallations(WindowsPath(u"C:\\Target"), bounds);
    // The layout's three and the settings file take a few entries, three planted ones
    // 900 more; the fourth is refused, and nothing beyond it is read.
    ASSERT_EQ(result.installations.size(), 6u);
    for (std::size_t i = 0; i < result.installations.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result.installations[i].directory,
                  i < 3 ? folder(layout[i]) : folder(u"1.4\\deeper\\1.4." + kvr::StringConverter::intToWString(i - 3)));
        EXPECT_EQ(result.installations[i].state, Usable);
    }
    ASSERT_TRUE(result.stopped);
    EXPECT_EQ(result.stopped->getMessageEntry(), &kvr::app::installer::cat::MSG_SearchReachedBound);
    EXPECT_NE(result.stopped->getReason().find(u"1000 entries"), std::u16string::npos)
        << utf8(result.stopped->getReason());
    EXPECT_EQ(log.items().size(), 1u);
}

TEST_F(Scan, TheOwnDataFolderIsTheVersionBeingInstalled)
{
    // This build is the released 1.5.0-2, whose folder "1.5.0" drops the even build;
    // read back alone, the name would be the finished 1.5.0, a newer version.
    const ProductVersion& current = kvr::getProductVersionOrParent(2);
    WindowsPath own;
    own.setToNameOf(getDataDirectory());
    ASSERT_EQ(own.getText(), u"1.5.0");
    ASSERT_TRUE(current < *kvr::ui::qt::parseVersionText(own.getText(), 2, 2008, 2008));

    writeCmmSettings(WindowsPath(u"C:\\Cmm\\machine.cmm"), u"E4713");
    writeUserOptions(getDataDirectory() + u"Vorn.uopt", {Naming::Path, u"C:\\Cmm\\machine.cmm"});
    auto list = findPreviousInstallations(WindowsPath(u"C:\\Target"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].directory, getDataDirectory());
    EXPECT_TRUE(list[0].version == current);
    // Installing this version again asks nothing: its own settings are in order.
    EXPECT_FALSE(isUpgradeNeeded(list));

    // Beside an older installation, it is still the newest one not newer than this.
    writeUserOptions(folder(u"1.4\\1.4.0") + u"Vorn.uopt", {Naming::Path, u"C:\\Cmm\\machine.cmm"});
    list = findPreviousInstallations(WindowsPath(u"C:\\Target"));
    ASSERT_EQ(list.size(), 2u);
    const PreviousInstallation* ownEntry = find(list, getDataDirectory());
    ASSERT_TRUE(ownEntry);
    EXPECT_TRUE(ownEntry->version == current);
    EXPECT_EQ(std::min_element(list.begin(), list.end(), byVersionCurrentFirst)->directory, getDataDirectory());
    // A finished 1.5.0 in another folder's name is still newer than this build.
    writeUserOptions(folder(u"1.5\\1.5.0 Final") + u"Vorn.uopt", {Naming::Path, u"C:\\Cmm\\machine.cmm"});
    list = findPreviousInstallations(WindowsPath(u"C:\\Target"));
    const PreviousInstallation* finished = find(list, folder(u"1.5\\1.5.0 Final"));
    ASSERT_TRUE(finished);
    EXPECT_TRUE(current < finished->version);
}

TEST_F(Scan, NothingFoundWithoutSettingsOrDataRoot)
{
    makeDirectory("Target");
    EXPECT_TRUE(findPreviousInstallations(WindowsPath(u"C:\\Target")).empty());
    EXPECT_FALSE(isUpgradeNeeded({}));
}

TEST_F(Scan, AFolderThatCannotBeListedIsPassedOver)
{
    writeCmmSettings(WindowsPath(u"C:\\Cmm\\machine.cmm"), u"E4713");
    writeUserOptions(folder(u"1.4\\1.4.0") + u"Vorn.uopt", {Naming::Path, u"C:\\Cmm\\machine.cmm"});
    writeUserOptions(folder(u"1.5\\1.5.3") + u"Vorn.uopt", {Naming::Path, u"C:\\Cmm\\machine.cmm"});
    ASSERT_EQ(::chmod(FileSystem::toHostPath(folder(u"1.4")).c_str(), 0700), 0);
    // Only an unprivileged user meets the closed folder; the search then still finds
    // the other installation instead of failing as a whole.
    EXPECT_TRUE(holdsForUnprivilegedUser([&] {
        try {
            const auto list = findPreviousInstallations(WindowsPath(u"C:\\Target"));
            return list.size() == 1 && list[0].directory == folder(u"1.5\\1.5.3") && list[0].state == Usable;
        } catch (const kvr::Exception&) {
            return false;
        }
    }));
}

// A backslash is an ordinary byte of a host name, so another user may plant folders
// whose names read as several levels, or as a way up, once appended to a Windows path:
// the walk passes them over, instead of walking the data root again and again, leaving
// it, or entering the link it never enters. So it passes over names that hold another
// character that no Windows name holds, which make a path that no file service takes.
// A name that is not UTF-8 is walked.
TEST_F(Scan, NamesThatAreNoWindowsComponentAreNotWalked)
{
    writeCmmSettings(WindowsPath(u"C:\\Cmm\\machine.cmm"), u"E4713");
    const UserOptions options{Naming::Path, u"C:\\Cmm\\machine.cmm"};
    writeUserOptions(folder(u"1.4\\1.4.0") + u"Vorn.uopt", options);
    writeUserOptions(folder(u"\xDCFF\xDCFF\\1.4.2") + u"Vorn.uopt", options);
    // Reached only through the planted names: above the data root, and behind a link.
    writeUserOptions(WindowsPath(u"C:\\ProgramData\\x\\1.3.0") + u"Vorn.uopt", options);
    writeUserOptions(WindowsPath(u"C:\\outside\\1.3.1") + u"Vorn.uopt", options);
    ASSERT_EQ(::symlink(prefix.host("outside").c_str(), prefix.host("ProgramData/Vantrel/L").c_str()), 0);
    for (const char* name : {"x\\..", "1.5\\..\\..\\x", "z\\..\\L"})
        makeDirectory(std::string("ProgramData/Vantrel/") + name);
    for (const char* name : {"a*b/1.4.3", "a?b/1.4.4", "a:b/1.4.5", "1.4.6|"}) {
        const std::string host = prefix.host(std::string("ProgramData/Vantrel/") + name);
        ASSERT_EQ(run("mkdir -p '" + host + "' && cp '" + FileSystem::toHostPath(folder(u"1.4\\1.4.0")) +
                      "/Vorn.uopt' '" + host + "/'"),
                  0);
    }

    const testsupport::Deadline deadline(60, "the scan of planted names");
    const auto list = findPreviousInstallations(WindowsPath(u"C:\\Target"));
    std::vector<std::u16string> found;
    for (const PreviousInstallation& entry : list) {
        found.push_back(entry.directory.getText());
        EXPECT_EQ(entry.state, Usable) << utf8(entry.directory.getText());
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found,
              (std::vector<std::u16string>{folder(u"1.4\\1.4.0").getText(), folder(u"\xDCFF\xDCFF\\1.4.2").getText()}));
}

// The scan ends within a generous deadline over ten thousand nested folders, more than
// any path it takes: it walks no deeper than the longest path, and finds what lies
// within it at any depth.
TEST_F(Scan, TenThousandNestedFoldersEndTheScan)
{
    const UserOptions options{Naming::Path, u"C:\\Cmm\\machine.cmm"};
    writeCmmSettings(WindowsPath(u"C:\\Cmm\\machine.cmm"), u"E4713");
    writeUserOptions(folder(u"1.4\\1.4.0") + u"Vorn.uopt", options);
    std::u16string hundred;
    for (int level = 0; level < 100; ++level)
        hundred += u"a\\";
    writeUserOptions(folder(hundred + u"1.3.1") + u"Vorn.uopt", options);
    writeUserOptions(folder(u"1.5\\1.5.3") + u"Vorn.uopt", options);
    // At the bottom, a data directory with an archive, deeper than any path the scan takes.
    const int bottom = testsupport::plantChain(FileSystem::toHostPath(folder(u"1.5\\1.5.3")), 10000);
    ASSERT_GE(bottom, 0);
    ASSERT_EQ(::mkdirat(bottom, "1.5.4", 0755), 0);
    const int deepest = ::openat(bottom, "1.5.4", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(bottom);
    ASSERT_GE(deepest, 0);
    EXPECT_TRUE(testsupport::writeFileAt(deepest, "Vorn.uopt", hostBytes(folder(u"1.4\\1.4.0") + u"Vorn.uopt")));
    ::close(deepest);

    std::vector<PreviousInstallation> list;
    {
        const testsupport::Deadline deadline(120, "the scan of ten thousand nested folders");
        list = findPreviousInstallations(WindowsPath(u"C:\\Target"));
    }
    std::vector<std::u16string> found;
    for (const PreviousInstallation& entry : list) {
        found.push_back(entry.directory.getText());
        EXPECT_EQ(entry.state, Usable) << utf8(entry.directory.getText());
    }
    EXPECT_EQ(found, (std::vector<std::u16string>{folder(u"1.4\\1.4.0").getText(), folder(u"1.5\\1.5.3").getText(),
                                                  folder(hundred + u"1.3.1").getText()}));
    testsupport::removePlantedTree(FileSystem::toHostPath(folder(u"1.5")));
    testsupport::removePlantedTree(FileSystem::toHostPath(folder(u"a")));
}

// A stored class of a test module that counts its readings: a document that holds one
// tells how often it was read.
class CountedReading : public kvr::base::Storable {
public:
    static constexpr kvr::Uid uid = (kvr::Uid(150) << 16) | 1;
    static inline int readings = 0;

    kvr::Uid getUid() const override { return uid; }
    bool isOfType(kvr::Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"CountedReading"; }
    SmartPointer<Storable> duplicate() const override { return makeSmartPointer<CountedReading>(*this); }
    void addToArray(Array&) const override {}
    void fromArray(const Array&, bool) override { ++readings; }
};

std::unique_ptr<kvr::Identifiable> makeCountedReading(kvr::Uid uid)
{
    return uid == CountedReading::uid ? std::make_unique<CountedReading>() : nullptr;
}

// A user-options archive naming `settingsFile`, and counting its readings.
void plantCountedUserOptions(const WindowsPath& file, const std::u16string& settingsFile)
{
    using namespace kvr::test::document;
    plantUserSettings(file, SavedDocument(currentDataVersion())
                                .add(1, 0, {stored(u"0008:0002", 2), stored(u"0150:0001", 3)})
                                .addStored(2, kvr::base::StorableWindowsPath::uid, {text(u"path", settingsFile)})
                                .addStored(3, CountedReading::uid, {}));
}

void hardLink(const WindowsPath& existing, const WindowsPath& name)
{
    WindowsPath folder;
    folder.setToDirectoryOf(name);
    FileSystem::createPath(folder);
    ASSERT_EQ(::link(FileSystem::toHostPath(existing).c_str(), FileSystem::toHostPath(name).c_str()), 0)
        << utf8(name.getText());
}

// What is the same file is read once by one scan: a user-options archive under every
// name it has (each name still an installation of its own, a relative path in it
// resolved against that name's folder), and a CMM settings file however many archives
// name it.
TEST_F(Scan, AFileMetUnderManyNamesIsReadOnce)
{
    using namespace kvr::test::document;
    kvr::GlobalObjectFactory::registerPredefinedFactory(makeCountedReading, 150);
    const WindowsPath machine(u"C:\\Cmm\\machine.cmm");
    // The machine's properties as our writer stores them, and a counted reading beside.
    std::vector<Member> properties = {integer(u"Type", 7), dbl(u"Accuracy", 0.0015, 1),
                                      text(u"SerialNumberSuffix", u"E4713")};
    for (const char16_t* flag : {u"TouchProbeCapable", u"TouchProbeAvailable", u"TouchProbeService", u"VideoCapable",
                                 u"VideoAvailable", u"VideoService", u"MotorizedProbeHeadAvailable"})
        properties.push_back(boolean(flag, false));
    properties.push_back(boolean(u"IgnoreControl", true));
    plantUserSettings(machine,
                      SavedDocument(dataVersionOf(cmmHolder(u"E4713")))
                          .add(1, kvr::mch::cmm::CmmPropertiesData::uid, {nested(u"Data", 2), stored(u"0150:0001", 3)})
                          .add(2, 0, properties)
                          .addStored(3, CountedReading::uid, {}),
                      u"cmm.xml");
    const WindowsPath archive = folder(u"1.4\\1.4.0") + u"Vorn.uopt";
    plantCountedUserOptions(archive, machine.getText());
    for (const char16_t* name : {u"1.4\\1.4.2\\Vorn.uopt", u"1.5\\1.5.3\\Vorn.uopt", u"1.5\\1.5.3\\Copy.uopt"})
        hardLink(archive, folder(name));
    plantCountedUserOptions(folder(u"1.6\\1.6.1") + u"Vorn.uopt", machine.getText());
    const WindowsPath relative = folder(u"1.3\\1.3.0") + u"Vorn.uopt";
    plantCountedUserOptions(relative, u"Beside.cmm");
    hardLink(relative, folder(u"1.3\\1.3.1") + u"Vorn.uopt");
    writeCmmSettings(folder(u"1.3\\1.3.0") + u"Beside.cmm", u"E4753");

    CountedReading::readings = 0;
    const std::vector<PreviousInstallation> list = findPreviousInstallations(WindowsPath(u"C:\\Target"));
    // Three archives and the settings file they name, each once.
    EXPECT_EQ(CountedReading::readings, 4);
    const struct {
        const char16_t* folder;
        SettingsFileState state;
        std::u16string settingsFile;
        const char* serial;
    } expected[] = {
        {u"1.3\\1.3.0", Usable, folder(u"1.3\\1.3.0\\Beside.cmm").getText(), "QN600600300-E4753"},
        {u"1.3\\1.3.1", NotFound, folder(u"1.3\\1.3.1\\Beside.cmm").getText(), ""},
        {u"1.4\\1.4.0", Usable, machine.getText(), "QN600600300-E4713"},
        {u"1.4\\1.4.2", Usable, machine.getText(), "QN600600300-E4713"},
        {u"1.5\\1.5.3", Usable, machine.getText(), "QN600600300-E4713"},
        {u"1.5\\1.5.3", Usable, machine.getText(), "QN600600300-E4713"},
        {u"1.6\\1.6.1", Usable, machine.getText(), "QN600600300-E4713"},
    };
    ASSERT_EQ(list.size(), std::size(expected));
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(utf8(expected[i].folder));
        EXPECT_EQ(list[i].directory, folder(expected[i].folder));
        EXPECT_EQ(list[i].state, expected[i].state);
        EXPECT_EQ(utf8(list[i].settingsFile.getText()), utf8(expected[i].settingsFile));
        EXPECT_EQ(utf8(list[i].serialNumber), expected[i].serial);
        EXPECT_EQ(list[i].fileDate.isValid(), expected[i].state == Usable);
        if (expected[i].state == Usable && list[i].settingsFile == machine) {
            EXPECT_EQ(list[i].fileDate.compare(list[2].fileDate), 0);
        }
    }

    // A new scan reads them again.
    CountedReading::readings = 0;
    findPreviousInstallations(WindowsPath(u"C:\\Target"));
    EXPECT_EQ(CountedReading::readings, 4);
}

// A folder that holds more names than the look-ups keep (their bound lowered to 100,
// the folder holding 101) is listed for each name looked up in it: the names of one
// archive naming a CMM settings file missing there list it once in one search, however
// many, and distinct archives naming distinct files missing there stop the search at
// its bound on the names its look-ups read (lowered to 1,000), which it says.
TEST_F(Scan, AFolderTooLargeToKeepIsListedOnceForEachNameTheArchivesNameThere)
{
    const testsupport::KeptNamesBound kept(100);
    makeDirectory("Large");
    for (int i = 0; i < 101; ++i)
        write("Large/File " + std::to_string(i), "");
    const std::string host = FileSystem::toHostPath(root);
    SearchBounds fewLookUps;
    fewLookUps.lookUpNames = 1000;
    const struct {
        const char* name;
        int archives;
        int names; // of each archive
        SearchBounds bounds;
        std::size_t offered;
        bool stopped;
    } cases[] = {
        {"one name of one archive", 1, 1, {}, 1, false},
        {"fifty names of one archive", 1, 50, {}, 50, false},
        // Ten listings of 101 names pass the bound.
        {"twenty archives naming twenty files", 20, 1, fewLookUps, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(upgradetest::run("rm -rf '" + host + "'"), 0);
        // Files no case looked for before.
        const std::u16string row = kvr::StringConverter::intToWString(static_cast<int>(&c - cases));
        for (int a = 0; a < c.archives; ++a) {
            const std::u16string number = kvr::StringConverter::intToWString(a);
            const WindowsPath archive = folder(u"1.4\\1.4." + number) + u"Vorn.uopt";
            writeUserOptions(archive, {Naming::Path, u"C:\\Large\\machine " + row + u"-" + number + u".cmm"});
            for (int n = 1; n < c.names; ++n)
                hardLink(archive,
                         folder(u"1.4\\1.4." + number) + (u"Vorn " + kvr::StringConverter::intToWString(n) + u".uopt"));
        }
        const std::uint64_t before = host::countLookUpNames();
        const SearchResult result = searchPreviousInstallations(WindowsPath(u"C:\\Target"), c.bounds);
        const std::uint64_t listed = host::countLookUpNames() - before;
        ASSERT_EQ(result.installations.size(), c.offered);
        for (const PreviousInstallation& entry : result.installations)
            EXPECT_EQ(entry.state, NotFound);
        EXPECT_EQ(result.stopped.has_value(), c.stopped);
        if (!c.stopped) {
            EXPECT_GE(listed, 101u);
            EXPECT_LT(listed, 2u * 101);
        }
    }
}

// Past its bound on the user-options archives it reads, the scan stops, says so once in
// the log and offers what it found: breadth first, the data directories of the layout
// before anything planted deeper.
TEST_F(Scan, TheBoundStopsTheScanAfterTheDataDirectoriesAndIsLogged)
{
    const WindowsPath machine(u"C:\\Cmm\\machine.cmm");
    writeCmmSettings(machine, u"E4713");
    const UserOptions options{Naming::Path, machine.getText()};
    const char16_t* const layout[] = {u"1.3\\1.3.0", u"1.5\\1.5.3", u"1.6\\1.6.2"};
    for (const char16_t* data : layout)
        writeUserOptions(folder(data) + u"Vorn.uopt", options);
    const WindowsPath planted = folder(u"1.4\\deeper\\1.4.0");
    writeUserOptions(planted + u"Vorn.uopt", options);
    for (int i = 1; i <= 1000; ++i)
        hardLink(planted + u"Vorn.uopt", planted + (u"Vorn " + kvr::StringConverter::intToWString(i) + u".uopt"));

    const kvr::test::LogRecorder log;
    std::vector<PreviousInstallation> list = findPreviousInstallations(WindowsPath(u"C:\\Target"));
    ASSERT_EQ(list.size(), 1000u);
    for (std::size_t i = 0; i < std::size(layout); ++i)
        EXPECT_EQ(list[i].directory, folder(layout[i]));
    for (const PreviousInstallation& entry : list)
        EXPECT_EQ(entry.state, Usable);
    ASSERT_EQ(log.items().size(), 1u);
    const kvr::LogItemBase& item = *log.items().front();
    EXPECT_EQ(item.getMessageEntry(), &kvr::app::installer::cat::MSG_SearchReachedBound);
    EXPECT_EQ(item.getType(), kvr::LogTypeWarning);
    EXPECT_NE(item.getReason().find(u"'" + root.getText() + u"'"), std::u16string::npos) << utf8(item.getReason());

    // As many archives as it reads, and no more: the scan is complete.
    for (int i = 997; i <= 1000; ++i)
        FileSystem::deleteFile(planted + (u"Vorn " + kvr::StringConverter::intToWString(i) + u".uopt"));
    list = findPreviousInstallations(WindowsPath(u"C:\\Target"));
    EXPECT_EQ(list.size(), 1000u);
    EXPECT_EQ(log.items().size(), 1u);
}

// What a local user plants in the data root in a second, beside an administrator's
// installation in "1.4\1.4.0", spends no bound before that installation is read: the
// data directories the product writes are examined first, and only archives in a
// folder whose name holds a version are read and counted. Where the rest of the walk
// then stops at a bound (lowered here where the real one would make the test slow),
// the search says so. Only what is planted among those data directories, or a data
// root whose listing alone outgrows what the search reads of it, can hide it.
TEST_F(Scan, WhatIsPlantedBesideTheDataDirectoriesSpendsNoBoundBeforeThem)
{
    const WindowsPath machine(u"C:\\Cmm\\machine.cmm");
    writeCmmSettings(machine, u"E4713");
    const std::string host = FileSystem::toHostPath(root);
    const auto plantFiles = [&](const std::string& folder, int count, const std::string& suffix) {
        ASSERT_EQ(upgradetest::run("mkdir -p '" + host + "/" + folder + "'"), 0);
        const int at = ::open((host + "/" + folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(at, 0);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(testsupport::writeFileAt(at, (std::to_string(i) + suffix).c_str(), ""));
        ::close(at);
    };
    const auto plantFolders = [&](int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(::mkdir((host + "/f" + std::to_string(i)).c_str(), 0755), 0);
    };
    SearchBounds few;
    few.folderOpenings = 50;
    few.names = 100;
    SearchBounds smallLayout;
    smallLayout.layoutNames = 100;
    const struct {
        const char* name;
        std::function<void()> plant;
        SearchBounds bounds;
        bool offered;
        bool stopped;
    } cases[] = {
        {"1,000 empty archives in the data root", [&] { plantFiles(".", 1000, ".uopt"); }, {}, true, false},
        {"1,000 empty archives in 0\\x", [&] { plantFiles("0/x", 1000, ".uopt"); }, {}, true, false},
        {"more empty folders than are opened", [&] { plantFolders(60); }, few, true, true},
        {"more names in the data root than are read", [&] { plantFiles(".", 101, ".txt"); }, few, true, true},
        {"1,001 empty archives in a data directory listed before",
         [&] { plantFiles("1.3/1.3.0", 1001, ".uopt"); },
         {},
         false,
         true},
        {"more names in the data root than the data directories' walk reads", [&] { plantFiles(".", 101, ".txt"); },
         smallLayout, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t logged = 0;
        const SearchResult result = searchBesideInstallation(c.plant, c.bounds, logged);
        const PreviousInstallation* real = find(result.installations, folder(u"1.4\\1.4.0"));
        EXPECT_EQ(real != nullptr, c.offered);
        if (real) {
            EXPECT_EQ(real->state, Usable);
            EXPECT_EQ(utf8(real->serialNumber), "QN600600300-E4713");
        }
        ASSERT_EQ(result.stopped.has_value(), c.stopped);
        EXPECT_EQ(logged, c.stopped ? 1u : 0u);
        if (c.stopped) {
            EXPECT_EQ(result.stopped->getMessageEntry(), &kvr::app::installer::cat::MSG_SearchReachedBound);
            EXPECT_EQ(result.stopped->getType(), kvr::LogTypeWarning);
            EXPECT_NE(result.stopped->getReason().find(u"'" + root.getText() + u"'"), std::u16string::npos);
        }
    }
}

// A search that did not look everywhere names the bound it reached, with its number,
// and carries what told of it first where a reader told it in a message of its own: the
// settings archives' budget names the archive it refused, told as the part of the
// budget that ran out (the central directories' bytes as bytes, not as entries), and the
// walk names the folder it left out. Each bound is lowered in turn below what is planted
// beside an installation in "1.4\1.4.0".
TEST_F(Scan, TheWarningNamesTheBoundReachedWithItsNumber)
{
    const WindowsPath machine(u"C:\\Cmm\\machine.cmm");
    writeCmmSettings(machine, u"E4713");
    const std::string host = FileSystem::toHostPath(root);
    const auto plant = [&](const std::string& folder, int count, std::size_t length, const std::string& suffix) {
        ASSERT_EQ(upgradetest::run("mkdir -p '" + host + "/" + folder + "'"), 0);
        ASSERT_TRUE(testsupport::plantNames(host + "/" + folder, count, length, "", suffix));
    };
    // Look-ups of files missing in a folder too large to keep list all of it.
    const testsupport::KeptNamesBound kept(100);
    makeDirectory("Large");
    ASSERT_TRUE(testsupport::plantNames(prefix.host("Large"), 101, 0, "File "));
    const auto plantArchives = [&](int count, const std::u16string& naming) {
        for (int i = 1; i <= count; ++i) {
            const std::u16string number = kvr::StringConverter::intToWString(i);
            writeUserOptions(folder(u"1.4\\1.4." + number) + u"Vorn.uopt", {Naming::Path, naming + number + u".cmm"});
        }
    };
    const auto lowered = [](std::size_t SearchBounds::*bound, std::size_t value) {
        SearchBounds bounds;
        bounds.*bound = value;
        return bounds;
    };
    const auto loweredBudget = [](std::uint64_t SearchBounds::*bound, std::uint64_t value) {
        SearchBounds bounds;
        bounds.*bound = value;
        return bounds;
    };
    namespace utilCat = kvr::util::cat;
    const struct {
        const char* name;
        std::function<void()> plant;
        SearchBounds bounds;
        std::string bound;
        const kvr::MessageEntry* cause;
        bool offered;
    } cases[] = {
        {"user-options archives", [&] { plantArchives(2, u"C:\\Cmm\\machine"); }, lowered(&SearchBounds::archives, 2),
         "2 user-options archives read", nullptr, true},
        {"folders",
         [&] {
             plant("f/0", 0, 0, "");
             plant("g/0", 0, 0, "");
         },
         lowered(&SearchBounds::folderOpenings, 5), "5 folders opened", nullptr, true},
        {"names beyond the data directories", [&] { plant(".", 101, 0, ".txt"); }, lowered(&SearchBounds::names, 100),
         "100 names listed beyond the data directories", nullptr, true},
        {"names of the data directories", [&] { plant(".", 101, 0, ".txt"); }, lowered(&SearchBounds::layoutNames, 100),
         "100 names listed while examining the data directories", nullptr, false},
        {"archives found", [&] { plant(".", 11, 0, ".uopt"); }, lowered(&SearchBounds::files, 10),
         "10 user-options archives found, read or not", nullptr, true},
        {"the bytes of a folder's names", [&] { plant("1.4/1.4.1", 20, 100, ""); },
         lowered(&SearchBounds::listingBytes, 1000), "1000 bytes of names in one folder",
         &kvr::os::cat::MSG_FolderLeftOutOfWalk, true},
        {"the bytes inflated", [] {}, loweredBudget(&SearchBounds::inflatedBytes, 100),
         "100 bytes inflated from the settings archives it reads", &utilCat::MSG_InflationBudgetSpent, false},
        {"the central directories' entries", [] {}, loweredBudget(&SearchBounds::directoryEntries, 3),
         "3 entries in the central directories of the settings archives it reads", &utilCat::MSG_DirectoryBudgetSpent,
         false},
        {"the central directories' bytes", [] {}, loweredBudget(&SearchBounds::directoryBytes, 100),
         "100 bytes of central directories of the settings archives it reads", &utilCat::MSG_DirectoryBudgetSpent,
         false},
        {"the names the look-ups read", [&] { plantArchives(20, u"C:\\Large\\machine "); },
         loweredBudget(&SearchBounds::lookUpNames, 1000),
         "1000 names read by the look-ups of the files the archives name", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t logged = 0;
        const SearchResult result = searchBesideInstallation(c.plant, c.bounds, logged);
        const PreviousInstallation* real = find(result.installations, folder(u"1.4\\1.4.0"));
        EXPECT_EQ(real && real->state == Usable, c.offered);
        ASSERT_TRUE(result.stopped);
        EXPECT_EQ(logged, 1u);
        EXPECT_EQ(result.stopped->getMessageEntry(), &kvr::app::installer::cat::MSG_SearchReachedBound);
        const std::string reason = utf8(result.stopped->getReason());
        EXPECT_NE(reason.find("\nit reached its bound of " + c.bound + ", "), std::string::npos) << reason;
        // That bound alone, not a list of them.
        EXPECT_EQ(reason.find("entries") != std::string::npos, c.bound.find("entries") != std::string::npos) << reason;
        const kvr::LogItemBase* cause = result.stopped->getCause();
        EXPECT_EQ(cause ? cause->getMessageEntry() : nullptr, c.cause);
    }
}

// --- the orders and the question whether to ask ------------------------------------

// An entry as the search would give it, without files.
PreviousInstallation entry(const ProductVersion& version, std::int64_t date, SettingsFileState state = Usable,
                           bool ownDirectory = true, bool before13 = false)
{
    const WindowsPath directory = WindowsPath(u"C:\\Data") + kvr::tr(version.toWString(2));
    PreviousInstallation result(before13, directory, LocationUnknown,
                                ownDirectory ? directory + u"Settings.cmm" : WindowsPath(u"C:\\Elsewhere\\s.cmm"),
                                before13 ? before13Version() : version);
    result.state = state;
    result.fileDate = kvr::AnsiTime(date);
    return result;
}

PreviousInstallation entry(const char16_t* version, std::int64_t date, SettingsFileState state = Usable,
                           bool ownDirectory = true, bool before13 = false)
{
    return entry(*kvr::ui::qt::parseVersionText(version, 2, 2008, 2008), date, state, ownDirectory, before13);
}

TEST(UpgradeNeeded, AsksOnlyWhenTheNewestSettingsAreNotPlainlyTheOnesToTake)
{
    const ProductVersion& current = kvr::getProductVersionOrParent(2);
    const struct {
        const char* name;
        std::vector<PreviousInstallation> list;
        bool needed;
    } cases[] = {
        {"nothing found", {}, false},
        {"before 1.3 alone, usable", {entry(u"1.2.0", 10, Usable, true, true)}, false},
        {"before 1.3 alone, corrupt", {entry(u"1.2.0", 10, Corrupt, true, true)}, true},
        {"before 1.3 alone, newer", {entry(u"1.2.0", 10, NewerVersion, true, true)}, true},
        {"the version being installed alone, file elsewhere", {entry(current, 10, Usable, false)}, false},
        {"the version being installed alone, file missing", {entry(current, -1, NotFound, false)}, true},
        {"newest file on the newest version", {entry(u"1.4.0", 20), entry(u"1.3.0", 10)}, false},
        {"newest file on an older version", {entry(u"1.4.0", 10), entry(u"1.3.0", 20)}, true},
        {"newest file on the newest version, kept elsewhere",
         {entry(u"1.4.0", 20, Usable, false), entry(u"1.3.0", 10)},
         true},
        {"newest file on the newest version, unusable", {entry(u"1.4.0", 20, Corrupt), entry(u"1.3.0", 10)}, true},
        {"newest file on a version newer than this one", {entry(u"1.6.3", 20), entry(u"1.4.0", 10)}, true},
        {"a newer version with an older file", {entry(u"1.6.3", 10), entry(u"1.4.0", 20)}, true},
        // Build 0 is the finished version: above this program's build of 1.5.0.
        {"the finished 1.5.0 is newer than this build", {entry(u"1.5.0", 20), entry(u"1.4.0", 10)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isUpgradeNeeded(c.list), c.needed);
    }
}

TEST(UpgradeNeeded, TheOrdersOfTheList)
{
    const PreviousInstallation newer = entry(u"1.6.3", 30);
    const PreviousInstallation build0 = entry(u"1.5.0", -1);
    const PreviousInstallation current = entry(kvr::getProductVersionOrParent(2), 10);
    const PreviousInstallation older = entry(u"1.3.0 RC2", 20);
    const PreviousInstallation before13 = entry(u"1.2.0", 5, Usable, true, true);
    const struct {
        const char* name;
        bool (*order)(const PreviousInstallation&, const PreviousInstallation&);
        std::vector<const PreviousInstallation*> expected;
    } cases[] = {
        {"version, newest first", byVersionNewestFirst, {&newer, &build0, &current, &older, &before13}},
        {"version, this one's first", byVersionCurrentFirst, {&current, &older, &before13, &newer, &build0}},
        {"date, newest first, no date last", byDateNewestFirst, {&newer, &older, &current, &before13, &build0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PreviousInstallation> list = {older, build0, before13, newer, current};
        std::sort(list.begin(), list.end(), c.order);
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i].directory, c.expected[i]->directory) << i;
    }
}

} // namespace
