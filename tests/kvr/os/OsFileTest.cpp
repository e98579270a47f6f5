#include "support/OsTestSupport.h"
#include "kvr/os/Messages.h"
#include "kvr/os/OsFile.h"

#include <cstring>

namespace {

using kvr::os::FileBase;
using kvr::os::OsFile;
using kvr::os::WindowsPath;
namespace cat = kvr::os::cat;
using ostest::expectException;
using testsupport::raisedBy;

using OsFiles = ostest::PrefixTest;

TEST_F(OsFiles, OpenModesCreateKeepOrEmptyTheFile)
{
    struct Case {
        std::int32_t mode;
        bool existed;
        const char* after; // content after writing "XY" at the position open gives
    };
    // Each writing mode runs once on "abcdef" and once without a file. ModeWrite keeps the content
    // and starts at 0, so XY replaces ab and gives "XYcdef"; ModeOverwrite empties the file first;
    // ModeAppend starts at the end.
    const Case cases[] = {
        {FileBase::ModeWrite, true, "XYcdef"},      {FileBase::ModeWrite, false, "XY"},
        {FileBase::ModeReadWrite, true, "XYcdef"},  {FileBase::ModeReadWrite, false, "XY"},
        {FileBase::ModeOverwrite, true, "XY"},      {FileBase::ModeOverwrite, false, "XY"},
        {FileBase::ModeAppend, true, "abcdefXY"},   {FileBase::ModeAppend, false, "XY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        if (c.existed)
            write("f", "abcdef");
        else
            ::unlink(prefix.host("f").c_str());
        OsFile file;
        // An existing file is opened as F to show that f is found without regard to case. A new
        // one must be opened as f, because the host helper read("f") looks for exactly that name.
        file.open(WindowsPath(c.existed ? u"C:\\F" : u"C:\\f"), c.mode);
        EXPECT_TRUE(file.isOpen());
        EXPECT_EQ(file.getOpenMode(), c.mode);
        file.write("XY", 2);
        file.close();
        // 0 is the mode of a closed file, and open refuses it as an argument.
        EXPECT_EQ(file.getOpenMode(), 0);
        EXPECT_EQ(read("f"), c.after) << c.mode << " " << c.existed;
    }

    write("f", "abcdef");
    OsFile reader;
    reader.open(WindowsPath(u"C:\\f"), FileBase::ModeRead);
    // Zeroed and larger than the file, so the six bytes read are followed by a terminator and can
    // be compared as a string.
    char buffer[16] = {};
    EXPECT_EQ(reader.read(buffer, sizeof buffer), 6u);
    EXPECT_STREQ(buffer, "abcdef");
    // The end of the file is reported as a count of 0 and not as an exception.
    EXPECT_EQ(reader.read(buffer, sizeof buffer), 0u);

    OsFile writer;
    // reader still has the file open, so a second handle for writing has to be allowed. The mode
    // then limits each handle: this one cannot read, and reader cannot write.
    writer.open(WindowsPath(u"C:\\f"), FileBase::ModeWrite);
    expectException(raisedBy([&] { writer.read(buffer, 1); }),
                    {&cat::MSG_ReadFailed, u"Error reading data from a file.", &cat::FNC_read, &cat::CLS_OsFile,
                     u"The handle is invalid.\r\n"});
    expectException(raisedBy([&] { reader.write("x", 1); }),
                    {&cat::MSG_WriteFailed, u"Error writing data to a file.", &cat::FNC_write, &cat::CLS_OsFile,
                     u"The handle is invalid.\r\n"});
}

TEST_F(OsFiles, OpenFailures)
{
    OsFile file;
    // Failures of the system while opening are logged with high importance, whereas a bad mode,
    // further down, keeps the normal one.
    expectException(raisedBy([&] { file.open(WindowsPath(u"C:\\missing"), FileBase::ModeRead); }),
                    {&cat::MSG_OpenFileFailed, u"Unable to open file 'C:\\missing'.", &cat::FNC_open, &cat::CLS_OsFile,
                     u"The system cannot find the file specified.\r\n", kvr::LogImportanceHigh});
    EXPECT_FALSE(file.isOpen());
    write("locked", "x", 0444);
    // ModeOverwrite would empty the file. The refusal must come before that, which the unchanged
    // content confirms.
    expectException(raisedBy([&] { file.open(WindowsPath(u"C:\\locked"), FileBase::ModeOverwrite); }),
                    {&cat::MSG_OpenFileFailed, u"Unable to open file 'C:\\locked'.", &cat::FNC_open, &cat::CLS_OsFile,
                     u"Access is denied.\r\n", kvr::LogImportanceHigh});
    EXPECT_EQ(read("locked"), "x");
    makeDirectory("dir");
    EXPECT_TRUE(raisedBy([&] { file.open(WindowsPath(u"C:\\dir"), FileBase::ModeOverwrite); }).has_value());
    EXPECT_TRUE(raisedBy([&] { file.open(WindowsPath(u"C:\\none\\f"), FileBase::ModeWrite); }).has_value());
    // Values outside the known modes are a programming error with no system text. They are
    // rejected before the host is touched, so x is not created.
    for (std::int32_t mode : {0, 6, -1})
        expectException(raisedBy([&] { file.open(WindowsPath(u"C:\\x"), mode); }),
                        {&cat::MSG_InternalError, u"Internal error.", &cat::FNC_open, &cat::CLS_OsFile});
    EXPECT_FALSE(exists("x"));

    // Opening twice keeps the first handle working.
    file.open(WindowsPath(u"C:\\first"), FileBase::ModeWrite);
    // The second open fails on the open object before it looks at the new path: the entry is the
    // one for closing, the site is open, and second does not come into being.
    const auto twice = raisedBy([&] { file.open(WindowsPath(u"C:\\second"), FileBase::ModeWrite); });
    ASSERT_TRUE(twice.has_value());
    EXPECT_EQ(twice->getMessageEntry(), &cat::MSG_CloseFileHandleFailed);
    EXPECT_EQ(twice->getFunctionEntry(), &cat::FNC_open);
    file.write("1", 1);
    file.close();
    EXPECT_EQ(read("first"), "1");
    EXPECT_FALSE(exists("second"));
}

TEST_F(OsFiles, EveryOperationNeedsAnOpenFile)
{
    OsFile file;
    char c;
    struct Case {
        const kvr::LogNameEntry* function;
        std::function<void()> action;
    };
    // Message and class are the same for all rows, so the function entry is what shows that each
    // operation does its own check.
    const Case cases[] = {
        {&cat::FNC_read, [&] { file.read(&c, 1); }},
        {&cat::FNC_write, [&] { file.write(&c, 1); }},
        {&cat::FNC_close, [&] { file.close(); }},
        {&cat::FNC_flush, [&] { file.flush(); }},
        {&cat::FNC_getPosition, [&] { file.getPosition(); }},
        {&cat::FNC_setPosition, [&] { file.setPosition(0, FileBase::FromBegin); }},
        {&cat::FNC_getSize, [&] { file.getSize(); }},
    };
    // The first round uses an object that was never opened, the second one that was opened and
    // closed at the end of the first.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases)
            expectException(raisedBy(c.action),
                            {&cat::MSG_FileNotOpen, u"File is not open.", c.function, &cat::CLS_OsFile});
        // The same after a file was opened and closed again.
        file.open(WindowsPath(u"C:\\f"), FileBase::ModeWrite);
        file.close();
    }
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.getOpenMode(), 0);
}

TEST_F(OsFiles, PositionsAndSizesAreSixtyFourBit)
{
    OsFile file;
    file.open(WindowsPath(u"C:\\big"), FileBase::ModeReadWrite);
    file.write("head", 4);
    EXPECT_EQ(file.getPosition(), 4u);
    // 4294967306, which is 2^32 + 10. Cut to 32 bits it would become 10, so a narrow type anywhere
    // on the way shows up in the position or the size.
    const std::int64_t far = (std::int64_t(1) << 32) + 10;
    // Moving past the end is allowed and does not enlarge the file. Only the write that follows
    // does, which makes the size far + 1.
    file.setPosition(far, FileBase::FromBegin);
    EXPECT_EQ(file.getPosition(), std::uint64_t(far));
    file.write("!", 1);
    EXPECT_EQ(file.getSize(), std::uint64_t(far) + 1);
    // One byte before the end is position far, where the exclamation mark was written. Reading it
    // moves the position to far + 1.
    file.setPosition(-1, FileBase::FromEnd);
    char c = 0;
    EXPECT_EQ(file.read(&c, 1), 1u);
    EXPECT_EQ(c, '!');
    // Goes back by far + 1, exactly the current position, and so ends at 0. This needs a negative
    // offset wider than 32 bits.
    file.setPosition(-std::int64_t(far) - 1, FileBase::FromCurrent);
    EXPECT_EQ(file.getPosition(), 0u);
    file.flush();

    expectException(raisedBy([&] { file.setPosition(0, 3); }),
                    {&cat::MSG_InternalError, u"Internal error.", &cat::FNC_setPosition, &cat::CLS_OsFile});
    expectException(raisedBy([&] { file.setPosition(-5, FileBase::FromBegin); }),
                    {&cat::MSG_SetFilePositionFailed, u"Could not set the file position.", &cat::FNC_setPosition,
                     &cat::CLS_OsFile,
                     u"An attempt was made to move the file pointer before the beginning of the file.\r\n"});
    // Neither of the two refused moves has changed the position.
    EXPECT_EQ(file.getPosition(), 0u);

    OsFile moved(std::move(file));
    EXPECT_TRUE(moved.isOpen());
    // Moving hands over the handle together with its mode and leaves the source closed, so just
    // one object owns the handle.
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(moved.getOpenMode(), FileBase::ModeReadWrite);
}

} // namespace
