/*
 * Checks how file attributes, sizes and times are read into a WindowsFileProperties object,
 * changed there and written back with applyTo(). Changes stay in the object until it is applied,
 * so the tests read the file into a second object to see what arrived. Reading a missing file
 * throws, whereas applying to one returns false. The last test covers the free functions for full
 * path names and volume types.
 */
#include "support/OsTestSupport.h"
#include "host/Error.h"
#include "host/Files.h"
#include "kvr/os/Messages.h"
#include "kvr/os/WindowsFileProperties.h"

namespace {

using kvr::AnsiTime;
using kvr::os::WindowsFileProperties;
using kvr::os::WindowsPath;
namespace cat = kvr::os::cat;

using FileProperties = ostest::PrefixTest;

TEST(FileTimes, ConvertWholeSeconds)
{
    // File times count steps of 100 nanoseconds from 1601, AnsiTime counts seconds from 1970. The
    // first value is the distance between the two starting points; one second more adds 10000000
    // steps.
    EXPECT_EQ(WindowsFileProperties::toFileTime(AnsiTime(0)), 116444736000000000ull);
    EXPECT_EQ(WindowsFileProperties::toFileTime(AnsiTime(1)), 116444736010000000ull);
    // One step short of second 2: the fraction is cut off, not rounded, so the result is 1.
    EXPECT_EQ(WindowsFileProperties::fromFileTime(116444736019999999ull).getTime(), 1);
    EXPECT_EQ(WindowsFileProperties::fromFileTime(WindowsFileProperties::toFileTime(AnsiTime(4102444800))).getTime(),
              4102444800); // 2100: beyond 32-bit seconds
}

TEST_F(FileProperties, ReadFromAFile)
{
    // Mode 0444 has no write bit, which is what isReadOnly() reports below.
    write("f", "12345", 0444);
    const std::uint64_t written = WindowsFileProperties::toFileTime(AnsiTime(1500000000));
    // The null pointer passes no creation time; the other two times get the same value, so both
    // can be checked against 1500000000.
    ASSERT_TRUE(host::setFileTime(u"C:\\f", nullptr, &written, &written));

    const WindowsFileProperties properties(WindowsPath(u"C:\\F"));
    EXPECT_TRUE(properties.isReadOnly());
    EXPECT_FALSE(properties.isDirectory());
    EXPECT_EQ(properties.getSize(), 5u);
    AnsiTime time;
    properties.getLastWriteTime(time);
    EXPECT_EQ(time.getTime(), 1500000000);
    properties.getLastAccessTime(time);
    EXPECT_EQ(time.getTime(), 1500000000);

    makeDirectory("d");
    EXPECT_TRUE(WindowsFileProperties(WindowsPath(u"C:\\d")).isDirectory());

    ostest::expectException(testsupport::raisedBy([] { WindowsFileProperties missing(WindowsPath(u"C:\\none")); }),
                            {&cat::MSG_GetFilePropertiesFailed, u"Can not get file properties of 'C:\\none'.",
                             &cat::FNC_WindowsFileProperties, &cat::CLS_WindowsFileProperties,
                             u"The system cannot find the file specified.\r\n", kvr::LogImportanceHigh});
}

TEST_F(FileProperties, EarlierTimesMoveTheCreationTime)
{
    WindowsFileProperties properties;
    AnsiTime creation;
    properties.getCreationTime(creation);
    // New properties start at the current time. The clock may tick between the two readings, hence
    // the tolerance of two seconds.
    EXPECT_NEAR(double(creation.getTime()), double(AnsiTime().getTime()), 2.0);

    // The setters return how the new time compares with the creation time: 1 for later, 0 for
    // equal, -1 for earlier. An earlier time also pulls the creation time back, so that it does
    // not lie after the others. Traced below: 1000 gives -1 and moves creation to 1000, a second
    // 1000 gives 0, and 999 gives -1 and moves it again.
    EXPECT_EQ(properties.setLastWriteTime(AnsiTime(creation.getTime() + 100)), 1);
    AnsiTime after;
    properties.getCreationTime(after);
    EXPECT_EQ(after.getTime(), creation.getTime());

    EXPECT_EQ(properties.setLastWriteTime(AnsiTime(1000)), -1);
    properties.getCreationTime(after);
    EXPECT_EQ(after.getTime(), 1000);
    EXPECT_EQ(properties.setLastAccessTime(AnsiTime(1000)), 0);
    EXPECT_EQ(properties.setLastAccessTime(AnsiTime(999)), -1);
    properties.getCreationTime(after);
    EXPECT_EQ(after.getTime(), 999);

    // The low half of the size comes first, then the high half: 5 and 1 make 4294967301 bytes.
    properties.setSize(5, 1);
    EXPECT_EQ(properties.getSize(), (std::uint64_t(1) << 32) + 5);
}

TEST_F(FileProperties, ApplyWritesAttributesAndTimes)
{
    // The file starts read-only, so finding attributeNormal afterwards proves that applying fresh
    // properties cleared that state.
    write("f", "x", 0444);
    const WindowsFileProperties fresh;
    AnsiTime now;
    fresh.getLastWriteTime(now);
    ASSERT_TRUE(fresh.applyTo(WindowsPath(u"C:\\f")));
    const WindowsFileProperties applied(WindowsPath(u"C:\\f"));
    EXPECT_EQ(applied.getAttributes(), WindowsFileProperties::attributeNormal);
    AnsiTime time;
    applied.getLastWriteTime(time);
    EXPECT_EQ(time.getTime(), now.getTime());
    applied.getLastAccessTime(time);
    EXPECT_EQ(time.getTime(), now.getTime());

    // Read-only set and cleared again, as the installer does around an overwrite.
    WindowsFileProperties properties(WindowsPath(u"C:\\f"));
    properties.setReadOnly(true);
    ASSERT_TRUE(properties.applyTo(WindowsPath(u"C:\\f")));
    EXPECT_TRUE(WindowsFileProperties(WindowsPath(u"C:\\f")).isReadOnly());
    properties.setReadOnly(false);
    // Setting and clearing read-only must lead back to attributeNormal, not to 0 with no attribute
    // at all.
    EXPECT_EQ(properties.getAttributes(), WindowsFileProperties::attributeNormal);
    ASSERT_TRUE(properties.applyTo(WindowsPath(u"C:\\f")));
    EXPECT_FALSE(WindowsFileProperties(WindowsPath(u"C:\\f")).isReadOnly());

    // The properties of one file copied onto another keep the times.
    write("g", "y");
    // g was written later than the times held in applied, so equality below shows that they were
    // really set on it.
    ASSERT_TRUE(applied.applyTo(WindowsPath(u"C:\\g")));
    WindowsFileProperties(WindowsPath(u"C:\\g")).getLastWriteTime(time);
    EXPECT_EQ(time.getTime(), now.getTime());

    EXPECT_FALSE(fresh.applyTo(WindowsPath(u"C:\\none")));
}

TEST_F(FileProperties, ApplyFailsWhenTheAttributesCannotBeSetThoughTheTimesCan)
{
    // A pipe takes times but no user attributes (the DOS attributes live in one).
    ASSERT_EQ(::mkfifo(prefix.host("pipe").c_str(), 0644), 0);
    WindowsFileProperties properties;
    // Hidden has no counterpart in the permission bits and needs the user attribute, which a pipe
    // refuses. One failed part makes the whole call false, and the last error must still be that
    // of the refusal when it returns.
    properties.setAttributes(0x2); // hidden
    EXPECT_FALSE(properties.applyTo(WindowsPath(u"C:\\pipe")));
    EXPECT_EQ(host::getLastError(), host::ErrorAccessDenied);

    // The same pipe accepts normal attributes, so the failure above came from the attribute and
    // not from the times.
    properties.setAttributes(WindowsFileProperties::attributeNormal);
    EXPECT_TRUE(properties.applyTo(WindowsPath(u"C:\\pipe")));
}

TEST_F(FileProperties, FullPathsAndVolumes)
{
    // The full name resolves ".." and capitalises the drive letter. A relative path is completed
    // from the root of C:, and a server path gives an empty result instead of an exception.
    EXPECT_EQ(kvr::os::getFullPathName(WindowsPath(u"c:\\a\\..\\b")).getText(), u"C:\\b");
    EXPECT_EQ(kvr::os::getFullPathName(WindowsPath(u"rel")).getText(), u"C:\\rel");
    EXPECT_TRUE(kvr::os::getFullPathName(WindowsPath(u"\\\\server\\x")).isEmpty());
    // The path below the drive need not exist: C:\anything gives 1 although this test creates
    // nothing. Q: and the server path give 0.
    EXPECT_EQ(kvr::os::getFileSystemType(WindowsPath(u"C:\\anything")), 1);
    EXPECT_EQ(kvr::os::getFileSystemType(WindowsPath(u"Z:\\")), 1);
    EXPECT_EQ(kvr::os::getFileSystemType(WindowsPath(u"Q:\\x")), 0);
    EXPECT_EQ(kvr::os::getFileSystemType(WindowsPath(u"\\\\server\\x")), 0);
}

} // namespace
