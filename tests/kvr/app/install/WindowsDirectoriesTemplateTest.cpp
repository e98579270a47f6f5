// Directory variables: the special folders of the prefix, one-pass expansion, and
// relative results kept inside the installation directory.

#include "kvr/StringConverter.h"
#include "kvr/app/install/Messages.h"
#include "kvr/app/install/WindowsDirectoriesTemplate.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/WString.h"
#include "host/Paths.h"

#include "support/ArrayTestSupport.h"
#include "support/TempPrefix.h"
#include "support/Raises.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using kvr::app::install::WindowsDirectoriesTemplate;
using kvr::os::WindowsPath;
using kvr::StringConverter;

// Checks how directory templates become Windows paths for a given installation directory. A
// template's variables are replaced from a table of folders, and a result that is still relative
// is then joined to the installation directory and tidied, or refused if it climbs out of it. The
// tests cover the table itself, the expansion rules, the refusals and the single pass of
// replacement. Most of them share this directory, so their expected texts repeat it.
const WindowsPath installDir(u"C:\\Program Files\\Vantrel");

// UTF-8 form of a UTF-16 text, for trace and failure messages.
std::string text(const std::u16string& value) { return StringConverter::toUtf8(value); }

TEST(WindowsDirectoriesTemplate, SixteenVariablesNameThePrefixFolders)
{
    testsupport::TempPrefix prefix;
    const std::u16string user = u"C:\\users\\" + host::userName();
    const std::u16string roaming = user + u"\\AppData\\Roaming";
    const std::u16string startMenu = roaming + u"\\Microsoft\\Windows\\Start Menu";
    const std::u16string commonStartMenu = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu";
    // The order counts: entries are compared with the table by index, so a new variable must be
    // added here at the same position.
    const std::pair<std::u16string, std::u16string> expected[] = {
        {u"$${WINDOWS}", u"C:\\windows"},
        {u"$${SYSTEM}", u"C:\\windows\\system32"},
        {u"$${APPDATA}", roaming},
        {u"$${COMMON_APPDATA}", u"C:\\ProgramData"},
        {u"$${DESKTOP}", user + u"\\Desktop"},
        {u"$${COMMON_DESKTOP}", u"C:\\users\\Public\\Desktop"},
        {u"$${STARTUP}", startMenu + u"\\Programs\\Startup"},
        {u"$${COMMON_STARTUP}", commonStartMenu + u"\\Programs\\Startup"},
        {u"$${STARTMENU}", startMenu},
        {u"$${COMMON_STARTMENU}", commonStartMenu},
        {u"$${PROGRAMS}", startMenu + u"\\Programs"},
        {u"$${COMMON_PROGRAMS}", commonStartMenu + u"\\Programs"},
        {u"$${PROGRAM_FILES}", u"C:\\Program Files"},
        {u"$${DOCUMENTS}", user + u"\\Documents"},
        {u"$${COMMON_DOCUMENTS}", u"C:\\users\\Public\\Documents"},
        {u"$${SENDTO}", roaming + u"\\Microsoft\\Windows\\SendTo"},
    };
    const WindowsDirectoriesTemplate folders(installDir);
    const kvr::base::Array& values = *folders.getValues();
    // Has to hold before the loop, which uses the table's size to index expected.
    ASSERT_EQ(values.getSize(), std::size(expected));
    for (std::uint32_t index = 0; index < values.getSize(); ++index) {
        const auto& [variable, folder] = expected[index];
        SCOPED_TRACE(text(variable));
        EXPECT_EQ(values.getId(index), variable); // in look-up order
        // Each folder starts with a drive, so the result is not joined to installDir:
        // $${WINDOWS}\x.txt gives C:\windows\x.txt.
        EXPECT_EQ(folders.expand(WindowsPath(variable + u"\\x.txt"), false).getText(), folder + u"\\x.txt");
    }

    // The folders are those of the prefix: a file written there lands below drive_c.
    const WindowsPath installed = folders.expand(WindowsPath(u"$${COMMON_DOCUMENTS}\\Vantrel\\a.txt"), false);
    // No file is created; only the host path that the expanded text maps to is compared.
    EXPECT_EQ(host::toHostPath(installed.getText()), prefix.host("users/Public/Documents/Vantrel/a.txt"));
}

TEST(WindowsDirectoriesTemplate, ExpandsTemplates)
{
    const struct {
        const char* name;
        // Whether a path is relative is decided on the expanded text. x$${WINDOWS} becomes
        // xC:\windows, which does not begin with a drive and so goes below installDir. Unknown or
        // lower-case names stay as plain text and are joined likewise. Paths with a drive or a
        // leading backslash come back unchanged, even with ".." inside.
        std::u16string pathTemplate;
        // Matters for an empty template: true gives the installation directory, false an empty
        // path.
        bool emptyIsInstallDir;
        std::u16string expected;
    } cases[] = {
        {"variable and folder", u"$${PROGRAM_FILES}\\Tools\\a.exe", false, u"C:\\Program Files\\Tools\\a.exe"},
        {"relative folder", u"bin\\a.dll", false, u"C:\\Program Files\\Vantrel\\bin\\a.dll"},
        {"empty as installation directory", u"", true, u"C:\\Program Files\\Vantrel"},
        {"empty as nothing", u"", false, u""},
        {"unknown name", u"$${NOWHERE}\\a", false, u"C:\\Program Files\\Vantrel\\$${NOWHERE}\\a"},
        {"variable mid-text", u"x$${WINDOWS}", false, u"C:\\Program Files\\Vantrel\\xC:\\windows"},
        {"lower-case name", u"$${windows}\\a", false, u"C:\\Program Files\\Vantrel\\$${windows}\\a"},
        {"drive", u"D:\\Data\\a", false, u"D:\\Data\\a"},
        {"root of the drive", u"\\Data\\a", false, u"\\Data\\a"},
        {"absolute stays the script's choice", u"C:\\a\\..\\..\\b", false, u"C:\\a\\..\\..\\b"},
        {"name then up", u"a\\..\\b", false, u"C:\\Program Files\\Vantrel\\b"},
        {"current folder", u".\\a\\.\\b", false, u"C:\\Program Files\\Vantrel\\a\\b"},
        {"forward slashes", u"a/../b", false, u"C:\\Program Files\\Vantrel\\b"},
        {"back to the directory itself", u"a\\..", false, u"C:\\Program Files\\Vantrel"},
    };
    const WindowsDirectoriesTemplate folders(installDir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(folders.expand(WindowsPath(c.pathTemplate), c.emptyIsInstallDir).getText(), c.expected);
    }
}

TEST(WindowsDirectoriesTemplate, RefusesRelativePathsThatLeaveTheInstallationDirectory)
{
    const WindowsDirectoriesTemplate folders(installDir);
    // What counts is the depth reached on the way. In a\..\..\x the steps give 1, 0, -1, and going
    // below 0 is refused, while a\.. ends at 0 and is accepted in ExpandsTemplates. The unknown
    // $${NOWHERE} counts as one ordinary folder name.
    for (const char16_t* escape : {u"..\\..\\x", u"a\\..\\..\\x", u"..", u"a/../../x", u"$${NOWHERE}\\..\\..\\x"}) {
        SCOPED_TRACE(text(escape));
        // The third argument describes whose path it is; it must reappear in the error text.
        const auto thrown =
            testsupport::raisedBy([&] { folders.expand(WindowsPath(escape), false, u"the file 'bin\\a.dll'"); });
        ASSERT_TRUE(thrown);
        EXPECT_EQ(thrown->getMessageEntry(), &kvr::app::install::cat::MSG_PathLeavesInstallationDirectory);
        EXPECT_NE(thrown->getReason().find(u"the file 'bin\\a.dll'"), std::u16string::npos)
            << text(thrown->getReason());
        // The message quotes the template as written, so a/../../x keeps its forward slashes.
        EXPECT_NE(thrown->getReason().find(escape), std::u16string::npos);
    }
}

TEST(WindowsDirectoriesTemplate, FoldersAndTheDirectoryAreNeverExpandedAgain)
{
    // An installation directory that holds a variable's name is joined as it is.
    const WindowsDirectoriesTemplate named(WindowsPath(u"C:\\$${SYSTEM}"));
    // The directory is joined after the replacement, so its own $${SYSTEM} is not looked up.
    EXPECT_EQ(named.expand(WindowsPath(u"bin"), false).getText(), u"C:\\$${SYSTEM}\\bin");
    EXPECT_EQ(named.expand(WindowsPath(), true).getText(), u"C:\\$${SYSTEM}");

    // A folder value that holds a variable's name is inserted as it is.
    WindowsDirectoriesTemplate folders(installDir);
    // This is the table the template itself reads: the change made through it shows in the
    // expansions below.
    const auto values = folders.getValues();
    // The id is passed again so that the entry keeps its variable name along with the new value.
    values->setValue(values->getIndex(u"$${DOCUMENTS}"), std::make_unique<kvr::base::WString>(u"D:\\$${SYSTEM}"),
                     u"$${DOCUMENTS}", kvr::test::silent);
    EXPECT_EQ(folders.expand(WindowsPath(u"$${DOCUMENTS}\\a"), false).getText(), u"D:\\$${SYSTEM}\\a");
    // The scan goes on behind the inserted value: $${SYSTEM} from the first folder stays, while
    // the later $${WINDOWS} is still replaced. This overload takes plain text and joins nothing to
    // the installation directory.
    EXPECT_EQ(folders.expand(std::u16string(u"$${DOCUMENTS} $${WINDOWS}"), 1u), u"D:\\$${SYSTEM} C:\\windows");
}

} // namespace
