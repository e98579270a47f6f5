/*
 * Saves shortcut files through ShellLink and checks them from outside, by running the lnkinfo tool
 * on the host file and comparing the fields it prints. Each test sets a link's fields, saves it
 * under a Windows path, then looks at the matching host path below the test prefix. The other
 * tests cover what a save leaves in the folder and in getCurrentFile, the exceptions raised when
 * no file can be written, and the component state that constructing a link sets up.
 */
#include "kvr/os/win32/com/Com.h"
#include "kvr/os/win32/com/Messages.h"
#include "kvr/os/win32/com/ShellLink.h"
#include "support/OsTestSupport.h"

#include "kvr/StringConverter.h"

#include <cstdio>
#include <filesystem>
#include <map>

namespace kvr::os::win32::com {
namespace {

// The fields `lnkinfo` reports for a link file, by their label.
std::map<std::string, std::string> readWithLnkinfo(const std::string& hostPath)
{
    std::map<std::string, std::string> fields;
    // The quotes keep a path with spaces, such as "links/empty fields.lnk", one argument. Error
    // output is merged in, so a complaint containing a colon also reaches "#raw".
    FILE* pipe = ::popen(("lnkinfo '" + hostPath + "' 2>&1").c_str(), "r");
    if (!pipe)
        return fields;
    char line[8192];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // Splitting at the first colon keeps later ones in the value: "Local path : C:\vorn.exe"
        // gives the label "Local path" and the value "C:\vorn.exe". Lines without a colon are
        // dropped, from "#raw" too.
        const std::size_t colon = text.find(':');
        if (colon == std::string::npos)
            continue;
        std::size_t start = text.find_first_not_of(" \t");
        std::string label = text.substr(start, colon - start);
        // For an empty label the search gives npos, and npos + 1 wraps to 0, so the erase stays
        // valid.
        label.erase(label.find_last_not_of(" \t") + 1);
        std::size_t value = text.find_first_not_of(" \t", colon + 1);
        fields["#raw"] += text + "\n";
        // A label printed without a value is still stored, so count() tells it from an absent one.
        // A repeated label keeps its last value.
        fields[label] = value == std::string::npos ? "" : text.substr(value);
    }
    ::pclose(pipe);
    return fields;
}

class ShellLinkTest : public ostest::PrefixTest {};

struct LinkCase {
    const char* name;
    std::u16string path;
    std::u16string arguments;
    std::u16string workingDirectory;
    std::u16string iconFile;
    std::int32_t iconIndex;
    std::u16string description;
    // The fields lnkinfo must show; an empty value means the field must be absent.
    std::map<std::string, std::string> expected;
};

TEST_F(ShellLinkTest, LinksAreReadBackByLnkinfo)
{
    const LinkCase cases[] = {
        {"latin-1",
         u"C:\\Program Files\\Vorn\\vorn.exe",
         u"-settings \"C:\\Program Files\\Vorn\\a b.xml\" /q",
         u"C:\\Program Files\\Vorn",
         u"C:\\Program Files\\Vorn\\vorn.ico",
         0,
         u"Vorn Messgerät",
         {{"Local path", "C:\\Program Files\\Vorn\\vorn.exe"},
          {"Command line arguments", "-settings \"C:\\Program Files\\Vorn\\a b.xml\" /q"},
          {"Working directory", "C:\\Program Files\\Vorn"},
          {"Icon location", "C:\\Program Files\\Vorn\\vorn.ico"},
          {"Icon index", "0"},
          {"Description", "Vorn Messgerät"},
          {"File size", "5 bytes"}}},
        {"beyond latin-1",
         u"C:\\users\\Łukasz\\Vorn\\vorn.exe",
         u"--name \"Łukasz Żak\" 'x y'",
         u"C:\\users\\Łukasz",
         u"C:\\users\\Łukasz\\Vorn\\図.ico",
         7,
         u"Zażółć gęślą jaźń",
         {{"Local path", "C:\\users\\Łukasz\\Vorn\\vorn.exe"},
          {"Command line arguments", "--name \"Łukasz Żak\" 'x y'"},
          {"Working directory", "C:\\users\\Łukasz"},
          {"Icon location", "C:\\users\\Łukasz\\Vorn\\図.ico"},
          {"Icon index", "7"},
          {"Description", "Zażółć gęślą jaźń"}}},
        {"empty fields",
         u"C:\\vorn.exe",
         u"",
         u"",
         u"",
         0,
         u"",
         {{"Local path", "C:\\vorn.exe"},
          {"Icon index", "0"},
          {"Command line arguments", ""},
          {"Working directory", ""},
          {"Icon location", ""},
          {"Description", ""}}},
    };
    makeDirectory("Program Files");
    makeDirectory("Program Files/Vorn");
    // These five bytes are the "5 bytes" expected in the first case. The targets of the other
    // cases are not created, and those cases expect no particular size.
    write("Program Files/Vorn/vorn.exe", "12345");
    makeDirectory("links");
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShellLink link;
        ASSERT_TRUE(link.isValid());
        link.setPath(c.path);
        link.setArguments(c.arguments);
        link.setWorkingDirectory(c.workingDirectory);
        link.setIconLocation(c.iconFile, c.iconIndex);
        link.setDescription(c.description);
        // The case name becomes the file name, so it must be unique and valid in a path.
        link.save(u"C:\\links\\" + StringConverter::fromUtf8(c.name) + u".lnk", true);

        auto fields = readWithLnkinfo(prefix.host(std::string("links/") + c.name + ".lnk"));
        for (const auto& [label, value] : c.expected) {
            // Absence is tested with count(), because operator[] would insert the label and give
            // "" for both an absent and an empty field.
            if (value.empty())
                EXPECT_EQ(fields.count(label), 0u) << label << "\n" << fields["#raw"];
            else
                EXPECT_EQ(fields[label], value) << label << "\n" << fields["#raw"];
        }
    }
}

TEST_F(ShellLinkTest, SavingReplacesAnExistingLinkWithoutLeavingAnythingBeside)
{
    makeDirectory("links");
    ShellLink link;
    link.setPath(u"C:\\a.exe");
    link.setDescription(u"first");
    link.save(u"C:\\links\\a.lnk", false);
    // Saving with false writes the file but does not make it the link's current file; the later
    // save with true does, in the spelling it was given.
    EXPECT_EQ(link.getCurrentFile(), u"");
    link.setDescription(u"second");
    link.save(u"C:\\LINKS\\A.lnk", true);
    EXPECT_EQ(link.getCurrentFile(), u"C:\\LINKS\\A.lnk");

    EXPECT_EQ(readWithLnkinfo(prefix.host("links/a.lnk"))["Description"], "second");
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(prefix.host("links")))
        names += entry.path().filename().string() + " ";
    // The differently cased path must have replaced the same host file: a second "A.lnk" or a
    // leftover temporary file would add a name here.
    EXPECT_EQ(names, "a.lnk ");
}

TEST_F(ShellLinkTest, SavingWhereNoFileCanBeWrittenRaises)
{
    makeDirectory("readonly");
    ASSERT_EQ(::chmod(prefix.host("readonly").c_str(), 0555), 0);
    ShellLink link;
    link.setPath(u"C:\\a.exe");

    ostest::expectException(testsupport::raisedBy([&] { link.save(u"C:\\missing\\a.lnk", true); }),
                            {&cat::MSG_SaveShortcutFailed, u"Unable to save the shortcut 'C:\\missing\\a.lnk'.",
                             &cat::FNC_save, &cat::CLS_PersistFile, u"The system cannot find the path specified.\r\n"});
    EXPECT_EQ(link.getCurrentFile(), u"");
    // Permission bits do not hold back root, so the write into the 0555 folder is tried as an
    // unprivileged user.
    EXPECT_TRUE(holdsForUnprivilegedUser([&] {
        return static_cast<bool>(
            testsupport::raises([&] { link.save(u"C:\\readonly\\a.lnk", true); }, cat::MSG_SaveShortcutFailed));
    }));
    EXPECT_FALSE(exists("readonly/a.lnk"));

    // 0x10000 is 65536 characters, one more than the 16-bit length of a string in a link file can
    // express. The save must fail and leave no partial file.
    link.setArguments(std::u16string(0x10000, u'x'));
    ostest::expectException(testsupport::raisedBy([&] { link.save(u"C:\\long.lnk", true); }),
                            {&cat::MSG_SaveShortcutFailed, u"Unable to save the shortcut 'C:\\long.lnk'.",
                             &cat::FNC_save, &cat::CLS_PersistFile, u"The parameter is incorrect.\r\n"});
    EXPECT_FALSE(exists("long.lnk"));
}

TEST_F(ShellLinkTest, MakingALinkStartsTheComponentLayerAndSettlesItsSecurity)
{
    ShellLink link;
    EXPECT_TRUE(isComInitialized());
    EXPECT_TRUE(isComSecurityInitialized());
    // Asking again once security is settled must still report success.
    EXPECT_TRUE(initializeComSecurity());
}

} // namespace
} // namespace kvr::os::win32::com
