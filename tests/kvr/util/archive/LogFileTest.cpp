// Saved logs: what the file holds and who can read it, saving over an old log, and
// failures with and without error reporting.

#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArraySupport.h"
#include "kvr/base/param/FileFilter.h"
#include "kvr/os/Messages.h"
#include "kvr/util/ArchiveGlobals.h"
#include "kvr/util/archive/ArchiveManifest.h"
#include "kvr/util/archive/LogFile.h"
#include "kvr/util/Messages.h"
#include "kvr/util/archive/ZipArchive.h"

#include "support/ArchiveTools.h"
#include "support/FullDisk.h"
#include "support/LogRecorder.h"
#include "support/Raises.h"
#include "support/ZipTestSupport.h"

#include <gtest/gtest.h>

namespace {

using testsupport::win;
using kvr::Iid;
using kvr::base::Array;
using kvr::base::SmartPointer;
using kvr::os::WindowsPath;
using kvr::util::LogFile;

// Log data of one text element.
class TextLog : public kvr::base::ArraySupport {
public:
    // Writing and reading use the same key, "text", which savedText also looks up, so the three
    // have to change together.
    explicit TextLog(std::u16string text) : text_(std::move(text)) {}
    void addToArray(Array& array) const override { array.addWString(u"text", text_, Iid::silent()); }
    void fromArray(const Array& array, bool) override { text_ = array.getWString(u"text"); }

private:
    std::u16string text_;
};

// Opens the archive with the log password and reads the element back, so it also fails if the log
// was saved under any other password.
std::u16string savedText(const WindowsPath& path)
{
    auto archive = kvr::base::makeSmartPointer<kvr::util::ZipArchive>(path, 0x1, kvr::util::logFilePassword(), false);
    return archive->readArray(WindowsPath(u"log.xml"))->getWString(u"text");
}

class LogFileTest : public testsupport::ArchiveToolTest {};

TEST_F(LogFileTest, ASavedLogHoldsTheDataUnderTheLogPasswordAndTheManifestInTheClear)
{
    LogFile::writeToZipArchive(TextLog(u"first"), 11, win("a.log"), true);
    EXPECT_EQ(savedText(win("a.log")), u"first");
    {
        // Opened without a password this time. The inner scope drops this reader before the same
        // path is saved again below.
        auto archive = kvr::base::makeSmartPointer<kvr::util::ZipArchive>(win("a.log"), 0x1, false);
        ASSERT_TRUE(archive->hasManifest()) << "the manifest needs no password";
        EXPECT_EQ(archive->getManifest()->getSavePath(), win("a.log"));
        EXPECT_TRUE(testsupport::raises([&] { archive->readArray(WindowsPath(u"log.xml")); },
                                        kvr::util::cat::MSG_NoPassword));
    }
    // A second opinion from an independent ZIP reader, skipped where Python is not installed. The
    // count of two also rules out stray entries.
    if (haveTool("python3")) {
        const auto entries = listWithPython("a.log", kvr::util::logFilePassword());
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_TRUE(entries.at("log.xml").encrypted);
        EXPECT_TRUE(entries.at("log.xml").readable);
        EXPECT_FALSE(entries.at("__manifest__.xml").encrypted);
    }

    // Saving over an existing log must replace it; the first text may not survive.
    LogFile::writeToZipArchive(TextLog(u"second"), 11, win("a.log"), true);
    EXPECT_EQ(savedText(win("a.log")), u"second");
}

TEST_F(LogFileTest, AFailedSaveKeepsTheOldLogAndIsReportedOrRaised)
{
    makeDirectory("box");
    // The limited disk is in place before the old log is written, so the old log is known to fit
    // and to lie on the disk that later runs full.
    testsupport::FullDisk disk(prefix.host("box"), 40000);
    LogFile::writeToZipArchive(TextLog(u"old"), 11, win("box/a.log"), true);
    const std::string old = read("box/a.log");
    ASSERT_FALSE(old.empty());

    // Random text does not compress: the new log does not fit.
    const std::string noise = ziptest::randomBytes(60000, 7);
    // Each random byte becomes one character from 0x4E00 to 0x4EFF, all of them legal in XML. The
    // cast matters where char is signed: byte 0xFF would count as -1 and give 0x4DFF. With 8
    // random bits each, 60,000 characters cannot be packed into the 40,000 the disk was set up
    // with.
    std::u16string big;
    for (char c : noise)
        big += char16_t(0x4E00 + static_cast<unsigned char>(c));
    const TextLog tooBig(big);

    // Has to exist before the save, or the report would not be recorded.
    kvr::test::LogRecorder log;
    LogFile::writeToZipArchive(tooBig, 11, win("box/a.log"), true);
    // The archive's own notice that it could not be finished may come first.
    ASSERT_FALSE(log.items().empty());
    const kvr::LogItemBase& reported = *log.items().back();
    EXPECT_EQ(reported.getMessageEntry(), &kvr::util::cat::MSG_CouldNotSaveLog);
    EXPECT_EQ(reported.getType(), kvr::LogTypeError);
    EXPECT_NE(reported.getCause(), nullptr);
    EXPECT_EQ(read("box/a.log"), old);

    // The same failure with the last argument false: it reaches the caller as an exception instead
    // of a log item.
    EXPECT_TRUE(testsupport::raisedBy([&] { LogFile::writeToZipArchive(tooBig, 11, win("box/a.log"), false); }));
    EXPECT_EQ(read("box/a.log"), old);
    // grep exits with 1 when it selects no line, so 1 means that the folder holds nothing besides
    // a.log. ls -A lists hidden files too, which would reveal a leftover temporary file.
    EXPECT_EQ(run("ls -A " + quoted("box") + " | grep -v '^a.log$'"), 1) << "left behind: " << read("tool.log");
}

TEST_F(LogFileTest, AMissingFolderFailsTheSave)
{
    EXPECT_TRUE(testsupport::raises([&] { LogFile::writeToZipArchive(TextLog(u"x"), 11, win("nowhere/a.log"), false); },
                                    kvr::os::cat::MSG_OpenFileFailed));
    kvr::test::LogRecorder log;
    LogFile::writeToZipArchive(TextLog(u"x"), 11, win("nowhere/a.log"), true);
    ASSERT_EQ(log.items().size(), 1u);
    EXPECT_EQ(log.items()[0]->getMessageEntry(), &kvr::util::cat::MSG_CouldNotSaveLog);
    // The save must not make the missing folder on its own.
    EXPECT_FALSE(exists("nowhere"));
}

TEST_F(LogFileTest, TheDefaultNameIsTheLocalTimeInTheDocumentsFolder)
{
    kvr::AnsiTime time;
    // The arguments are hour, minute, second, year, month and day: 9, 5, 3, 2013, 5, 17 becomes
    // 20130517090503, each part padded with zeros.
    time.set(9, 5, 3, 2013, 5, 17);
    EXPECT_EQ(LogFile::getDefaultFileName(time),
              kvr::util::getDocumentsDirectory() / WindowsPath(u"20130517090503.log"));
    EXPECT_EQ(LogFile::getFileFilter().toFilterString(), u"Log Files (*.log)");
}

} // namespace
