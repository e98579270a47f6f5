// The payload archive as the installer is built: the script and the payload files
// packed by Info-ZIP with the build's payload password and appended to an executable.

#include "kvr/app/install/InstallLibrary.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/util/Messages.h"
#include "kvr/util/archive/ZipArchive.h"

#include "support/PrefixTest.h"
#include "support/Raises.h"
#include "support/ZipTestSupport.h"

#include <cstdlib>
#include <sys/wait.h>

namespace {

using kvr::base::makeSmartPointer;
using kvr::base::SmartPointer;
using kvr::os::WindowsPath;
using kvr::util::ZipArchive;

std::string fixture(const std::string& name)
{
    const char* root = std::getenv("KVR_TEST_DATA");
    std::ifstream in(std::string(root ? root : "tests/data") + "/install/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PayloadArchive : public testsupport::PrefixTest {
protected:
    int run(const std::string& command)
    {
        const int status =
            std::system(("(" + command + ") </dev/null >'" + prefix.host("tool.log") + "' 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // "installer.exe": a copy of a small program with the payload appended and its
    // offsets adjusted by `zip -A`, as the installer's build makes it.
    void buildInstaller(const std::string& password)
    {
        makeDirectory("payload");
        makeDirectory("payload/bin");
        makeDirectory("payload/docs");
        write("payload/__info__", fixture("info.xml"));
        write("payload/bin/Vorn.exe", ziptest::randomBytes(40000, 3));
        write("payload/docs/Readme.txt", ziptest::textBytes(5000));
        const std::string folder = "'" + prefix.host("payload") + "'";
        ASSERT_EQ(run("cd " + folder + " && zip -q -r -P " + password + " ../payload.zip __info__ bin docs"), 0)
            << read("tool.log");
        std::ifstream self("/bin/true", std::ios::binary);
        write("installer.exe", std::string(std::istreambuf_iterator<char>(self), {}) + read("payload.zip"), 0755);
        ASSERT_EQ(run("zip -q -A '" + prefix.host("installer.exe") + "'"), 0) << read("tool.log");
    }

    std::string passwordText() const
    {
        const std::vector<std::uint8_t> bytes = kvr::app::install::getArchivePassword();
        return std::string(bytes.begin(), bytes.end());
    }

    // The installer's own file, read-only with the build's payload password, as the
    // installation opens it.
    SmartPointer<ZipArchive> installer()
    {
        return makeSmartPointer<ZipArchive>(WindowsPath(u"C:\\installer.exe"), 0x1, kvr::app::install::getArchivePassword(),
                                            false);
    }

    static std::string entry(ZipArchive& archive, const char16_t* path)
    {
        auto out = makeSmartPointer<kvr::base::MemoryStream>(4096);
        archive.extract(WindowsPath(path), *out);
        return ziptest::contentOf(*out);
    }
};

TEST_F(PayloadArchive, TheBuildPasswordOpensEveryEntry)
{
    if (run("command -v zip") != 0)
        GTEST_SKIP() << "zip is not installed (scripts/setup installs it)";
    buildInstaller(passwordText());
    auto archive = installer();
    EXPECT_TRUE(archive->checkPassword(false));
    EXPECT_EQ(entry(*archive, u"__info__"), fixture("info.xml"));
    EXPECT_EQ(entry(*archive, u"bin\\Vorn.exe"), read("payload/bin/Vorn.exe"));
    EXPECT_EQ(entry(*archive, u"docs\\Readme.txt"), read("payload/docs/Readme.txt"));
}

TEST_F(PayloadArchive, APayloadOfAnotherPasswordIsRefused)
{
    if (run("command -v zip") != 0)
        GTEST_SKIP() << "zip is not installed (scripts/setup installs it)";
    buildInstaller("0123456789ABCDEF0123456789ABCDEF");
    auto archive = installer();
    // A wrong password passes the one-byte check of an entry once in 256 tries; the
    // entry's CRC-32 then refuses it. Of three entries, at least one fails the check.
    int badPasswords = 0;
    for (const char16_t* entry : {u"__info__", u"bin\\Vorn.exe", u"docs\\Readme.txt"}) {
        const auto thrown = testsupport::raisedBy([&] { PayloadArchive::entry(*archive, entry); });
        ASSERT_TRUE(thrown);
        if (thrown->getMessageEntry() == &kvr::util::cat::MSG_BadPassword)
            ++badPasswords;
        else
            EXPECT_EQ(thrown->getMessageEntry(), &kvr::util::cat::MSG_CorruptZipFile);
    }
    EXPECT_GE(badPasswords, 1);
}

} // namespace
