// The compatible calibration: its table stored as "data.bin" in an archive and read back
// from the binary or the text form, stored paths that would leave the base folder, the
// correction of positions, and the calibration that does nothing.

#include "kvr/Messages.h"
#include "kvr/Translation.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/stream/BinaryEncoding.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/dev/calib/tables/CalibrationCoder.h"
#include "kvr/dev/calib/tables/CompatibleCalibration.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/util/archive/FileArchive.h"

#include "support/CanonicalCalibrationTable.h"
#include "support/PrefixTest.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kvr::dev::calib {
namespace {

using base::SmartPointer;
using math::Vector3DBase;
using os::WindowsPath;
using testsupport::raises;

// The file image of a table, every real as a 32-bit float.
std::string fileOf(const CalibrationTable& table)
{
    auto stream = base::makeSmartPointer<base::MemoryStream>(1024);
    base::BinaryWriter writer(stream.get(), new CalibrationEncoder);
    table.writeBinary(writer);
    return std::string(stream->getData(), stream->getSize());
}

SmartPointer<PropertiesCtm> propertiesOf(const std::u16string& path, bool isText)
{
    SmartPointer<CompatibleCalibrationCtm> properties(new CompatibleCalibrationCtm);
    auto data = base::makeSmartPointer<base::Array>();
    data->addWString(u"path", path, Iid::silent());
    data->addBool(u"isText", isText, Iid::silent());
    properties->setData(data);
    return SmartPointer<PropertiesCtm>(properties);
}

class CompatibleCalibrationTest : public testsupport::PrefixTest {
protected:
    void SetUp() override
    {
        makeDirectory("data");
        makeDirectory("data/cal");
    }
    SmartPointer<util::Archive> archive() const
    {
        return SmartPointer<util::Archive>(new util::FileArchive(WindowsPath(u"C:\\data"), 0));
    }
};

TEST_F(CompatibleCalibrationTest, StoredTableReadsBackRoundedToFloats)
{
    CompatibleCalibration stored;
    test::fillCanonical(stored.getTable());
    const SmartPointer<PropertiesCtm> properties = stored.store(*archive(), WindowsPath(u"cal"));
    ASSERT_TRUE(properties);
    EXPECT_TRUE(properties->isOfType(CompatibleCalibrationCtm::uid));
    EXPECT_TRUE(properties->isOfType(PropertiesCtm::uid));
    EXPECT_EQ(properties->getData()->getWString(u"path"), u"data.bin");
    EXPECT_FALSE(properties->getData()->getBool(u"isText"));
    EXPECT_EQ(read("data/cal/data.bin"), fileOf(stored.getTable()));

    CompatibleCalibration loaded;
    loaded.load(properties, *archive(), WindowsPath(u"cal"));
    EXPECT_EQ(fileOf(loaded.getTable()), fileOf(stored.getTable()));
    EXPECT_EQ(loaded.getTable().getTime().getTime(), test::canonicalTime);
    EXPECT_EQ(loaded.getTable().getSquareness().getAngle(0), static_cast<double>(static_cast<float>(1.0e-4)));
}

TEST_F(CompatibleCalibrationTest, TextFormIsReadWhenThePropertiesSaySo)
{
    write("data/cal/old.txt", "Main\r\nVersion 4\r\nTime 1234\r\nTable RotXY\r\n10 5\r\n20 7");
    CompatibleCalibration calibration;
    calibration.load(propertiesOf(u"old.txt", true), *archive(), WindowsPath(u"cal"));
    EXPECT_EQ(calibration.getTable().getTime().getTime(), 1234);
    EXPECT_EQ(calibration.getTable().getAxis(1).rotations[0].getStaticSamples(), (std::vector<double>{0.005, 0.007}));
}

TEST_F(CompatibleCalibrationTest, StoredPathsMustStayBelowTheBasePath)
{
    write("secret.bin", fileOf(CalibrationTable()));
    write("data/secret.bin", fileOf(CalibrationTable()));
    makeDirectory("data/cal/sub");
    CompatibleCalibration source;
    test::fillCanonical(source.getTable());
    write("data/cal/sub/data.bin", fileOf(source.getTable()));
    for (const char16_t* path : {u"..\\secret.bin", u"sub\\..\\..\\secret.bin", u"sub/../../secret.bin", u"..",
                                 u"C:\\secret.bin", u"C:secret.bin", u"Z:\\etc\\passwd", u"\\secret.bin",
                                 u"/secret.bin", u"\\\\server\\share\\data.bin", u""}) {
        SCOPED_TRACE(StringConverter::toUtf8(path));
        CompatibleCalibration calibration;
        const std::string before = fileOf(calibration.getTable());
        EXPECT_TRUE(raises([&] { calibration.load(propertiesOf(path, false), *archive(), WindowsPath(u"cal")); },
                           cat::MSG_UnsafeDataPath));
        EXPECT_EQ(fileOf(calibration.getTable()), before);
    }
    CompatibleCalibration nested;
    nested.load(propertiesOf(u"sub\\data.bin", false), *archive(), WindowsPath(u"cal"));
    EXPECT_EQ(fileOf(nested.getTable()), fileOf(source.getTable()));
}

TEST_F(CompatibleCalibrationTest, UnusablePropertiesAndFilesAreRefused)
{
    write("data/cal/short.bin", fileOf(CalibrationTable()).substr(0, 40));
    SmartPointer<PropertiesCtm> withoutText(new CompatibleCalibrationCtm);
    auto data = base::makeSmartPointer<base::Array>();
    data->addWString(u"path", u"data.bin", Iid::silent());
    withoutText->setData(data);
    struct Case {
        const char* name;
        SmartPointer<PropertiesCtm> properties;
        const MessageEntry& message;
    };
    const Case cases[] = {
        {"device properties of another class", SmartPointer<PropertiesCtm>(new PropertiesCtm),
         base::cat::MSG_IncompatibleTypes},
        {"no properties", {}, base::cat::MSG_IncompatibleTypes},
        {"no isText", withoutText, base::cat::MSG_ItemNotFound},
        {"truncated file", propertiesOf(u"short.bin", false), cat::MSG_CorruptCalibrationFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompatibleCalibration calibration;
        EXPECT_TRUE(raises([&] { calibration.load(c.properties, *archive(), WindowsPath(u"cal")); }, c.message));
    }
}

TEST(CompatibleCalibration, ANewCalibrationCorrectsNothing)
{
    const CompatibleCalibration calibration;
    for (const Vector3DBase& start : {Vector3DBase(0, 0, 0), Vector3DBase(120.5, -33.0, 250.25)}) {
        Vector3DBase position = start;
        calibration.correct({1, 2, 3}, position);
        EXPECT_EQ(position, start);
        calibration.uncorrect({1, 1, 1}, {1, 2, 3}, position);
        EXPECT_EQ(position, start);
    }
}

TEST(CompatibleCalibration, CorrectAddsTheTableThenSquaresAndUncorrectUndoesIt)
{
    CompatibleCalibration calibration;
    test::fillCanonical(calibration.getTable());
    const CalibrationTable& table = calibration.getTable();
    const Vector3DBase hysteresis(0.5, -1.0, 1.0);
    const Vector3DBase lever(10.0, 20.0, -5.0);
    for (const Vector3DBase& start : {Vector3DBase(1.0, 2.0, 3.0), Vector3DBase(-7.5, 4.25, 12.0)}) {
        SCOPED_TRACE(start.x);
        Vector3DBase expected = start;
        expected += table.getCorrection(start, hysteresis, lever);
        table.getSquareness().apply(expected);
        Vector3DBase position = start;
        calibration.correct(hysteresis, lever, position);
        EXPECT_EQ(position, expected);

        Vector3DBase zeroHysteresis = start;
        calibration.correct(lever, zeroHysteresis);
        Vector3DBase direct = start;
        calibration.correct(Vector3DBase(), lever, direct);
        EXPECT_EQ(zeroHysteresis, direct);

        // Undone up to the change of the correction between the two evaluation points.
        Vector3DBase moved = start;
        moved += table.getCorrection(start, hysteresis, lever);
        Vector3DBase back = moved;
        back -= table.getCorrection(moved, hysteresis, lever);
        calibration.uncorrect(hysteresis, lever, position);
        EXPECT_NEAR(position.x, back.x, 1e-9);
        EXPECT_NEAR(position.y, back.y, 1e-9);
        EXPECT_NEAR(position.z, back.z, 1e-9);
    }
}

TEST(DummyCalibration, ChangesAndStoresNothing)
{
    DummyCalibration dummy;
    const SmartPointer<util::Archive> closed(new util::FileArchive(WindowsPath(u"C:\\none"), util::Archive::ModeNoHandler));
    EXPECT_FALSE(dummy.store(*closed, WindowsPath()));
    dummy.load(propertiesOf(u"..", false), *closed, WindowsPath());
    Vector3DBase position(1, 2, 3);
    dummy.correct({4, 5, 6}, {7, 8, 9}, position);
    dummy.uncorrect({4, 5, 6}, position);
    EXPECT_EQ(position, Vector3DBase(1, 2, 3));
    EXPECT_TRUE(dummy.isOfType(Calibration::uid));
}

} // namespace
} // namespace kvr::dev::calib
