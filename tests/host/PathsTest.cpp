#include "host/Error.h"
#include "host/Paths.h"
#include "host/Text.h"
#include "support/PrefixTest.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class HostPaths : public testsupport::PrefixTest {
protected:
    void touch(const std::string& relative) { write(relative, ""); }
};

TEST_F(HostPaths, FullPathNamesFollowTheWindowsRules)
{
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    // The current directory is C:\ (the prefix's drive_c).
    for (const Case c : {Case{u"C:\\a\\b\\..\\c", u"C:\\a\\c"}, Case{u"c:/a//b/./", u"C:\\a\\b\\"},
                         Case{u"C:", u"C:\\"}, Case{u"C:x", u"C:\\x"}, Case{u"\\x", u"C:\\x"},
                         Case{u"x\\y", u"C:\\x\\y"}, Case{u"D:x", u"D:\\x"}, Case{u"C:\\..\\..", u"C:\\"},
                         Case{u"\\\\?\\C:\\a", u"C:\\a"}, Case{u"Z:\\tmp\\", u"Z:\\tmp\\"}, Case{u"C:\\a\\.", u"C:\\a"}}) {
        std::u16string full;
        ASSERT_TRUE(host::getFullPathName(c.in, full)) << host::toUtf8(c.in);
        EXPECT_EQ(full, c.out) << host::toUtf8(c.in);
    }

    makeDirectory("sub");
    ASSERT_EQ(::chdir(prefix.host("sub").c_str()), 0);
    for (const Case c : {Case{u"x", u"C:\\sub\\x"}, Case{u"C:x", u"C:\\sub\\x"}, Case{u"..\\y", u"C:\\y"},
                         Case{u"D:x", u"D:\\x"}, Case{u"\\", u"C:\\"}}) {
        std::u16string full;
        ASSERT_TRUE(host::getFullPathName(c.in, full));
        EXPECT_EQ(full, c.out) << host::toUtf8(c.in);
    }

    struct Failure {
        const char16_t* in;
        std::uint32_t error;
    };
    for (const Failure f : {Failure{u"", host::ErrorPathNotFound}, Failure{u"\\\\server\\share", host::ErrorBadNetPath},
                            Failure{u"1:\\x", host::ErrorInvalidName}}) {
        std::u16string full;
        EXPECT_FALSE(host::getFullPathName(f.in, full));
        EXPECT_EQ(host::getLastError(), f.error) << host::toUtf8(f.in);
    }
}

TEST_F(HostPaths, DrivesMapAsInAWinePrefix)
{
    EXPECT_EQ(host::toHostPath(u"C:\\Program Files\\x.txt"), prefix.host("Program Files/x.txt"));
    EXPECT_EQ(host::toHostPath(u"c:\\"), prefix.driveC());
    EXPECT_EQ(host::toHostPath(u"Z:\\etc\\hostname"), "/etc/hostname");
    EXPECT_EQ(host::toHostPath(u"Z:\\"), "/");

    EXPECT_EQ(host::fromHostPath(prefix.host("a/b")), u"C:\\a\\b");
    EXPECT_EQ(host::fromHostPath(prefix.driveC() + "/"), u"C:\\");
    EXPECT_EQ(host::fromHostPath("/usr//lib/"), u"Z:\\usr\\lib");
    EXPECT_EQ(host::fromHostPath("/"), u"Z:\\");
    EXPECT_EQ(host::fromHostPath("rel"), u"C:\\rel");
    EXPECT_EQ(host::fromHostPath(prefix.root() + "/other"), host::fromHostPath(prefix.root()) + u"\\other");

    // Another letter is a link in dosdevices; a letter without one is no drive.
    ASSERT_EQ(::mkdir((prefix.root() + "/dosdevices").c_str(), 0755), 0);
    makeDirectory("elsewhere");
    ASSERT_EQ(::symlink(prefix.host("elsewhere").c_str(), (prefix.root() + "/dosdevices/d:").c_str()), 0);
    EXPECT_EQ(host::toHostPath(u"d:\\f"), prefix.root() + "/dosdevices/d:/f");
    EXPECT_EQ(host::toHostPath(u"Q:\\f"), "");
    EXPECT_EQ(host::getLastError(), host::ErrorPathNotFound);

    std::u16string name;
    EXPECT_TRUE(host::getVolumeInformation(u"C:\\", name));
    EXPECT_EQ(name, u"NTFS");
    EXPECT_FALSE(host::getVolumeInformation(u"Q:\\", name));
}

TEST_F(HostPaths, MissingComponentsAreFoundIgnoringCaseFirstInListingOrder)
{
    makeDirectory("Data");
    makeDirectory("DATA");
    touch("DATA/File.txt");
    touch("Data/only-here");

    host::HostPath resolved;
    ASSERT_TRUE(host::resolvePath(u"C:\\data\\FILE.TXT", resolved));
    EXPECT_EQ(resolved.path, prefix.host("DATA/File.txt"));
    EXPECT_TRUE(resolved.found);

    // The exact spelling wins over the listing order.
    EXPECT_EQ(host::toHostPath(u"C:\\Data\\ONLY-HERE"), prefix.host("Data/only-here"));

    ASSERT_TRUE(host::resolvePath(u"C:\\data\\new.txt", resolved));
    EXPECT_EQ(resolved.path, prefix.host("DATA/new.txt"));
    EXPECT_FALSE(resolved.found);
    EXPECT_FALSE(resolved.parentMissing);
    EXPECT_EQ(resolved.literalName, "new.txt");

    ASSERT_TRUE(host::resolvePath(u"C:\\missing\\new.txt", resolved));
    EXPECT_TRUE(resolved.parentMissing);
    ASSERT_TRUE(host::resolvePath(u"C:\\DATA\\File.txt\\below", resolved));
    EXPECT_TRUE(resolved.parentMissing);
    EXPECT_FALSE(resolved.found);
}

TEST_F(HostPaths, NamesTheHostCannotHoldAreRefused)
{
    struct Case {
        std::u16string path;
        std::uint32_t error;
    };
    for (const Case& c : {Case{u"C:\\a?b", host::ErrorInvalidName}, Case{u"C:\\a\\b:c", host::ErrorInvalidName},
                          Case{std::u16string(u"C:\\a\0b", 6), host::ErrorInvalidName},
                          Case{u"C:\\" + std::u16string(300, u'n'), host::ErrorFilenameExcedRange}}) {
        host::HostPath resolved;
        EXPECT_FALSE(host::resolvePath(c.path, resolved)) << host::toUtf8(c.path);
        EXPECT_EQ(host::getLastError(), c.error) << host::toUtf8(c.path);
    }
}

TEST_F(HostPaths, SpecialFoldersFollowThePrefixLayout)
{
    const std::u16string user = u"C:\\users\\" + host::userName();
    const std::u16string roaming = user + u"\\AppData\\Roaming";
    const std::u16string startMenu = roaming + u"\\Microsoft\\Windows\\Start Menu";
    const std::u16string common = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu";
    struct Case {
        int csidl;
        std::u16string path;
    };
    const Case cases[] = {
        {host::CsidlWindows, u"C:\\windows"},
        {host::CsidlSystem, u"C:\\windows\\system32"},
        {host::CsidlAppData, roaming},
        {host::CsidlCommonAppData, u"C:\\ProgramData"},
        {host::CsidlDesktop, user + u"\\Desktop"},
        {host::CsidlDesktopDirectory, user + u"\\Desktop"},
        {host::CsidlCommonDesktopDirectory, u"C:\\users\\Public\\Desktop"},
        {host::CsidlStartup, startMenu + u"\\Programs\\Startup"},
        {host::CsidlCommonStartup, common + u"\\Programs\\Startup"},
        {host::CsidlStartMenu, startMenu},
        {host::CsidlCommonStartMenu, common},
        {host::CsidlPrograms, startMenu + u"\\Programs"},
        {host::CsidlCommonPrograms, common + u"\\Programs"},
        {host::CsidlProgramFiles, u"C:\\Program Files"},
        {host::CsidlPersonal, user + u"\\Documents"},
        {host::CsidlCommonDocuments, u"C:\\users\\Public\\Documents"},
        {host::CsidlSendTo, roaming + u"\\Microsoft\\Windows\\SendTo"},
    };
    for (const auto& c : cases) {
        std::u16string path;
        ASSERT_TRUE(host::getSpecialFolderPath(c.csidl, path)) << c.csidl;
        EXPECT_EQ(path, c.path) << c.csidl;
    }
    std::u16string path;
    EXPECT_FALSE(host::getSpecialFolderPath(0x99, path));
    EXPECT_EQ(host::getLastError(), host::ErrorInvalidParameter);

    struct stat st;
    EXPECT_NE(::stat(host::toHostPath(user + u"\\Documents").c_str(), &st), 0);
    ASSERT_TRUE(host::getSpecialFolderPath(host::CsidlPersonal, path, true));
    ASSERT_EQ(::stat(host::toHostPath(path).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(HostPaths, TemporaryFolderIsPrivateAndEndsWithASeparator)
{
    std::u16string temp;
    ASSERT_TRUE(host::getTempPath(temp));
    EXPECT_EQ(temp, u"C:\\users\\" + host::userName() + u"\\AppData\\Local\\Temp\\");
    struct stat st;
    ASSERT_EQ(::stat(prefix.host("users/" + host::toUtf8(host::userName()) + "/AppData/Local/Temp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(HostPaths, ExecutableIsNamedByItsWindowsPath)
{
    const std::u16string exe = host::getModuleFileName();
    ASSERT_GE(exe.size(), 3u);
    EXPECT_EQ(exe.substr(0, 3), u"Z:\\");
    EXPECT_NE(exe.find(u"kvr_host_tests"), std::u16string::npos);
    EXPECT_EQ(host::toHostPath(exe), ([] {
                  char buffer[4096];
                  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
                  return std::string(buffer, n > 0 ? std::size_t(n) : 0);
              })());
}

} // namespace
