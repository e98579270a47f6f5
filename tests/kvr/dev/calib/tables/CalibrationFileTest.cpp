// The binary calibration-table file: files written by Python's struct read field by
// field, our file checked by struct, and hostile files refused before any allocation.

#include "support/CanonicalCalibrationTable.h"
#include "kvr/base/stream/BinaryEncoding.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/Messages.h"
#include "kvr/dev/calib/tables/CalibrationCoder.h"
#include "kvr/dev/calib/Messages.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace kvr::dev::calib {
namespace {

using base::makeSmartPointer;
using test::asFloat;
using test::canonicalValues;

// Binary mode keeps the bytes unchanged on platforms that translate line ends. A file that cannot
// be opened marks the test as failed but does not stop it, so the caller goes on with an empty
// string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void readBytes(const std::string& bytes, CalibrationTable& table)
{
    // The stream is declared before the reader, which gets only a raw pointer to it, so the reader
    // is destroyed first and never outlives its stream. The bytes belong to the caller and stay
    // valid for the whole call.
    auto stream = makeSmartPointer<base::ConstMemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    base::BinaryReader reader(stream.get(), new CalibrationDecoder);
    table.read(reader);
}

std::string writeBytes(const CalibrationTable& table)
{
    auto stream = makeSmartPointer<base::MemoryStream>(1024);
    base::BinaryWriter writer(stream.get(), new CalibrationEncoder);
    table.writeBinary(writer);
    // The string is built from pointer and length because the data contains zero bytes, at which a
    // plain C string would end.
    return {stream->getData(), stream->getSize()};
}

// Each double is written as the nearest float, as a rounding cast would give it: up to
// half a float step beyond the largest float that is the largest float, from the tie
// on the infinity of that sign.
TEST(CalibrationEncoder, WritesTheNearestFloatNearTheFloatLimit)
{
    // The largest float is 2^128 - 2^104 and the floats just below 2^128 are 2^104 apart, so half
    // a step is 2^103. A double holds their sum, 2^128 - 2^103, exactly, which lets the cases sit
    // right on the tie and one double to either side of it.
    constexpr double largest = std::numeric_limits<float>::max();
    constexpr double halfStep = 0x1p103;
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        double value;
        float written;
    };
    const Case cases[] = {
        {largest, std::numeric_limits<float>::max()},
        {std::nextafter(largest, 0.0), std::numeric_limits<float>::max()},
        {std::nextafter(largest, HUGE_VAL), std::numeric_limits<float>::max()},
        {largest + halfStep / 2, std::numeric_limits<float>::max()},
        {std::nextafter(largest + halfStep, 0.0), std::numeric_limits<float>::max()},
        {largest + halfStep, inf},
        {std::nextafter(largest + halfStep, HUGE_VAL), inf},
        {0x1p128, inf},
        {std::numeric_limits<double>::max(), inf},
        {HUGE_VAL, inf},
        {1.0 + 0x1p-30, 1.0F},
        {std::numeric_limits<float>::denorm_min() / 4, 0.0F},
    };
    for (const Case& c : cases) {
        // Each case runs with both signs, because rounding must be symmetric and the overflow must
        // give the infinity of the same sign.
        for (const double sign : {1.0, -1.0}) {
            const double value = sign * c.value;
            SCOPED_TRACE(testing::Message() << std::hexfloat << value);
            auto stream = makeSmartPointer<base::MemoryStream>(16);
            base::BinaryWriter writer(stream.get(), new CalibrationEncoder);
            writer << value;
            // A double takes 8 bytes in memory but must take 4 in the file. The ASSERT also guards
            // the copy of 4 bytes below.
            ASSERT_EQ(stream->getSize(), 4u);
            float stored = 0.0F;
            std::memcpy(&stored, stream->getData(), 4);
            EXPECT_EQ(stored, static_cast<float>(sign) * c.written);
            // Comparing values is not enough for the smallest case: -0.0 equals 0.0, so only the
            // sign bit shows that a tiny negative number was written as negative zero.
            EXPECT_EQ(std::signbit(stored), sign < 0);
        }
    }
    // NaN is tested apart from the table because it compares unequal to everything, itself
    // included.
    auto stream = makeSmartPointer<base::MemoryStream>(16);
    base::BinaryWriter writer(stream.get(), new CalibrationEncoder);
    writer << std::numeric_limits<double>::quiet_NaN();
    float stored = 0.0F;
    std::memcpy(&stored, stream->getData(), 4);
    EXPECT_TRUE(std::isnan(stored));
}

// Every field of the canonical table as the file holds it, `hysteresisFactors` applied
// to the hysteresis part of each axis record.
void expectCanonical(const CalibrationTable& table, const double (&hysteresisFactors)[3] = {1.0, 1.0, 1.0})
{
    for (int plane = 0; plane < 3; ++plane)
        EXPECT_EQ(table.getSquareness().getAngle(static_cast<std::uint32_t>(plane)),
                  asFloat(test::canonicalAngles[plane]));
    EXPECT_TRUE(table.getUseY());
    for (int axis = 0; axis < 3; ++axis) {
        // Only the axis with index 1 carries the negative flag, so records read in the wrong order
        // would be noticed.
        EXPECT_EQ(table.getAxis(static_cast<std::uint32_t>(axis)).negative, axis == 1);
        for (int slot = 0; slot < 6; ++slot) {
            SCOPED_TRACE("axis " + std::to_string(axis) + " slot " + std::to_string(slot));
            const test::TableValues v = canonicalValues(axis, slot);
            const double factor = hysteresisFactors[axis];
            // canonicalSlot takes a table it may change, hence the cast. This function only reads
            // through the result.
            const BaseTable& t = test::canonicalSlot(const_cast<CalibrationTable&>(table), axis, slot);
            EXPECT_EQ(t.getStaticIntercept(), asFloat(v.lines[0]));
            EXPECT_EQ(t.getStaticSlope(), asFloat(v.lines[1]));
            // The factor is applied after rounding to float. The factors in use are 1 and 2, which
            // multiply without rounding error, so exact comparison is still right. The static part
            // is never scaled.
            EXPECT_EQ(t.getHysteresisIntercept(), asFloat(v.lines[2]) * factor);
            EXPECT_EQ(t.getHysteresisSlope(), asFloat(v.lines[3]) * factor);
            EXPECT_EQ(t.getFirstPosition(), asFloat(v.first));
            EXPECT_EQ(t.getPositionIncrement(), asFloat(v.increment));
            // The loop below indexes both sample lists up to v.count, so a wrong size must stop
            // here. An ASSERT leaves only this function, and the calling test continues after it.
            ASSERT_EQ(t.getStaticSamples().size(), v.count);
            ASSERT_EQ(t.getHysteresisSamples().size(), v.count);
            for (std::size_t i = 0; i < v.count; ++i) {
                EXPECT_EQ(t.getStaticSamples()[i], asFloat(v.staticSamples[i]));
                EXPECT_EQ(t.getHysteresisSamples()[i], asFloat(v.hysteresisSamples[i]) * factor);
            }
            // Rotation and translation tables alternate, with rotations in the even slots. The
            // static_cast is valid only there, since offsets belong to rotation tables alone.
            if (slot % 2 == 0) {
                const RotationTable::Offsets& o = static_cast<const RotationTable&>(t).getOffsets();
                EXPECT_EQ(o.first, asFloat(v.offsets.first));
                EXPECT_EQ(o.second, asFloat(v.offsets.second));
            }
        }
    }
}

class CalibrationFileFromPython : public ::testing::Test {
protected:
    static std::string file(const char* name) { return readFile(test::filesFolder() + "/" + name); }
};

TEST_F(CalibrationFileFromPython, ReadsEveryVersionFieldByField)
{
    struct Case {
        const char* name;
        bool hasTime;
        double factors[3];
    };
    const Case cases[] = {
        {"v42.bin", true, {1.0, 1.0, 1.0}},
        {"v41.bin", false, {1.0, 1.0, 1.0}},
        // Strength 2, 1, 1 doubles the hysteresis of the X axis record's tables.
        {"v40_strength.bin", false, {2.0, 1.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalibrationTable table;
        // The time is preset to a recognisable value. A version without a time field must leave it
        // at 12345, while v42.bin must overwrite it with the canonical time.
        table.setTime(AnsiTime(12345));
        readBytes(file(c.name), table);
        EXPECT_EQ(table.getTime().getTime(), c.hasTime ? test::canonicalTime : 12345);
        expectCanonical(table, c.factors);
    }
}

TEST_F(CalibrationFileFromPython, OldFileWithLinearCompensationIsRefused)
{
    CalibrationTable table;
    // Reading fills the table as it goes and does not roll back. After an error the table holds a
    // mixture of new and former contents and should not be used as a result.
    EXPECT_TRUE(testsupport::raises([&] { readBytes(file("v40_compensation.bin"), table); }, cat::MSG_UnexpectedValue));
    // The angles before the compensation were read; the tables after it were not.
    EXPECT_EQ(table.getSquareness().getAngle(0), asFloat(test::canonicalAngles[0]));
    EXPECT_FALSE(table.getAxis(0).translations[0].hasSamples());
}

TEST_F(CalibrationFileFromPython, OurFileIsTheLayoutStructReads)
{
    CalibrationTable table;
    test::fillCanonical(table);
    const std::string bytes = writeBytes(table);
    // The files must agree byte for byte, which covers field order, widths and the absence of
    // padding, not just values that read back alike.
    EXPECT_EQ(bytes, file("v42.bin"));

    const std::string path = test::filesFolder() + "/ours.bin";
    // The stream is a temporary that is destroyed at the end of this statement. That flushes and
    // closes the file before the script opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    const std::string command = std::string(KVR_PYTHON3_PATH) + " " + KVR_CALIB_SCRIPT_PATH + " check " + path;
    // The script reports its verdict by its exit status, and zero means the check passed. The
    // command is printed on failure so that it can be repeated by hand.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(CalibrationFile, WrittenAndReadBackRoundsEveryRealToFloat)
{
    CalibrationTable written;
    test::fillCanonical(written);
    CalibrationTable read;
    // Writer and reader are tested against each other here, so an error made alike in both would
    // go unnoticed. The comparison with the Python files covers that case.
    readBytes(writeBytes(written), read);
    EXPECT_EQ(read.getTime().getTime(), test::canonicalTime);
    expectCanonical(read);

    // Count 0 in the file empties a table that had samples.
    CalibrationTable empty;
    // The same object is read into again on purpose: samples and offsets from the first file must
    // be replaced by those of the empty table and not kept or added to.
    readBytes(writeBytes(empty), read);
    EXPECT_FALSE(read.getAxis(0).rotations[1].hasSamples());
    EXPECT_EQ(read.getAxis(0).rotations[1].getOffsets(), RotationTable::Offsets{});
    EXPECT_TRUE(read.getAxis(1).negative);
}

// An angle that the text form or a caller may give but a float cannot hold would make
// a file that no reader takes again: it is refused, and nothing is written.
TEST(CalibrationFile, AnglesTheFileCannotHoldAreRefusedBeforeWriting)
{
    CalibrationTable table;
    // 1.8e85 is an ordinary double, and setAngle takes it, but the largest float is about 3.4e38,
    // so it would be written as infinity.
    table.getSquareness().setAngle(0, 1.8e85);
    auto stream = makeSmartPointer<base::MemoryStream>(1024);
    base::BinaryWriter writer(stream.get(), new CalibrationEncoder);
    EXPECT_TRUE(testsupport::raises([&] { table.writeBinary(writer); }, cat::MSG_UnexpectedValue));
    // The angles are checked before the first byte goes out. If the check came in the middle of
    // writing, the version field would already be in the stream.
    EXPECT_EQ(stream->getSize(), 0u);

    // Within the float range the table is written and reads back.
    table.getSquareness().setAngle(0, 1.0e30);
    CalibrationTable read;
    readBytes(writeBytes(table), read);
    EXPECT_EQ(read.getSquareness().getAngle(0), double(float(1.0e30)));
}

// --- hostile files ---------------------------------------------------------------------------

void putFloat(std::string& bytes, std::size_t offset, float value) { std::memcpy(&bytes[offset], &value, 4); }
// Overwrites 4 bytes in place and leaves the length alone, so a damaged file differs from the good
// one in just that field. The offset plus 4 must lie within the string.
void putInt(std::string& bytes, std::size_t offset, std::int32_t value) { std::memcpy(&bytes[offset], &value, 4); }

// The canonical file: version, time, three angles, use-Y, then the X record's flag and
// its first table record (a rotation of count 0 at byte 18).
constexpr std::size_t firstCountOffset = 4 + 4 + 12 + 1 + 1;

TEST(CalibrationFile, HostileFilesFailWithAClearErrorAndNoAllocationBeyondTheFile)
{
    CalibrationTable canonical;
    test::fillCanonical(canonical);
    const std::string good = writeBytes(canonical);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases hold pointers to the message entries, so each one can demand its exact error and
    // not merely some error.
    const MessageEntry* corrupt = &cat::MSG_CorruptCalibrationFile;
    const MessageEntry* unexpectedValue = &cat::MSG_UnexpectedValue;
    const MessageEntry* endOfStream = &base::cat::MSG_UnexpectedEndOfStream;

    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        const MessageEntry* message;
    };
    // The count lies at byte 22 and each sample pair takes 8 bytes. The third case claims (size -
    // 22) / 8 pairs, which leaves at most 3 of the bytes after the count for everything else.
    // Cutting the header at byte 10 falls inside the first angle and runs out of stream, whereas a
    // shortened last table is reported as corrupt because its count no longer fits the bytes that
    // remain.
    const Case cases[] = {
        {"count -1", [](std::string& b) { putInt(b, firstCountOffset, -1); }, corrupt},
        {"count 2^31-1", [](std::string& b) { putInt(b, firstCountOffset, 0x7FFFFFFF); }, corrupt},
        {"count one pair beyond the file",
         [](std::string& b) { putInt(b, firstCountOffset, static_cast<std::int32_t>((b.size() - firstCountOffset) / 8)); },
         corrupt},
        {"version 9.9", [](std::string& b) { putFloat(b, 0, 9.9F); }, corrupt},
        {"version 4.3", [](std::string& b) { putFloat(b, 0, 4.3F); }, corrupt},
        {"version NaN", [&](std::string& b) { putFloat(b, 0, nan); }, corrupt},
        {"angle NaN", [&](std::string& b) { putFloat(b, 8, nan); }, unexpectedValue},
        {"angle XY of 90 degrees", [](std::string& b) { putFloat(b, 8, static_cast<float>(std::acos(0.0))); },
         unexpectedValue},
        {"angles without a real root", [](std::string& b) { putFloat(b, 12, 1.5F); putFloat(b, 16, -1.5F); },
         unexpectedValue},
        {"truncated in the header", [](std::string& b) { b.resize(10); }, endOfStream},
        {"truncated in the last table", [](std::string& b) { b.resize(b.size() - 3); }, corrupt},
        {"empty", [](std::string& b) { b.clear(); }, endOfStream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case damages a fresh copy of the good file and reads it into a fresh table, so no
        // case depends on another.
        std::string bytes = good;
        c.damage(bytes);
        CalibrationTable table;
        EXPECT_TRUE(testsupport::raises([&] { readBytes(bytes, table); }, *c.message));
    }
}

TEST(CalibrationFile, EveryTruncationFailsCleanly)
{
    CalibrationTable canonical;
    test::fillCanonical(canonical);
    const std::string good = writeBytes(canonical);
    // The loop covers each proper prefix, from the empty file to one byte short. The full length
    // is left out because that file is valid.
    for (std::size_t size = 0; size < good.size(); ++size) {
        CalibrationTable table;
        // Any raised message will do here, since the error depends on where the cut falls. A
        // result of 0 would mean that a shortened file was accepted.
        EXPECT_NE(testsupport::raisedMessageId([&] { readBytes(good.substr(0, size), table); }), 0) << size;
    }
}

} // namespace
} // namespace kvr::dev::calib
