// The keyword text form of the calibration table.

#include "kvr/base/stream/MemoryStream.h"
#include "kvr/base/stream/TextReader.h"
#include "kvr/dev/calib/tables/CalibrationTable.h"
#include "kvr/dev/calib/Messages.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <clocale>

namespace kvr::dev::calib {
namespace {

using Samples = std::vector<double>;

// Lines joined with CR LF, each line ended by it.
std::string crlf(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

void readText(const std::string& text, CalibrationTable& table)
{
    auto stream = base::makeSmartPointer<base::ConstMemoryStream>(text.data(), static_cast<std::uint32_t>(text.size()));
    auto reader = base::makeSmartPointer<base::TextReader>(stream.get(), new base::Ascii7BitDecoder('?'), true,
                                                            u"\r\n");
    table.read(*reader);
}

const RotationTable& rotation(const CalibrationTable& t, int component, int axis)
{
    return t.getAxis(static_cast<std::uint32_t>(axis)).rotations[static_cast<std::size_t>(component)];
}
const TranslationTable& translation(const CalibrationTable& t, int component, int axis)
{
    return t.getAxis(static_cast<std::uint32_t>(axis)).translations[static_cast<std::size_t>(component)];
}

void expectSamples(const BaseTable& table, double first, double increment, const Samples& s, const Samples& h)
{
    EXPECT_DOUBLE_EQ(table.getFirstPosition(), first);
    EXPECT_DOUBLE_EQ(table.getPositionIncrement(), increment);
    ASSERT_EQ(table.getStaticSamples().size(), s.size());
    ASSERT_EQ(table.getHysteresisSamples().size(), h.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_DOUBLE_EQ(table.getStaticSamples()[i], s[i]) << i;
        EXPECT_DOUBLE_EQ(table.getHysteresisSamples()[i], h[i]) << i;
    }
}

TEST(CalibrationText, NamedTablesFromTypeFour)
{
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        std::setlocale(LC_ALL, locale);
        CalibrationTable table;
        readText(crlf({"Machine", "1 4.0", "Table RotXY", "10 5 1", "20 7 1", "# a comment", "Lines",
                       "RotZX 1 2 3 4   # rotations are in thousandths", "TransYY\t1\t2\t3\t4", "Offsets",
                       "RotYX 0.5 * 0.7", "Main", "Time 1234", "UseYcoord 1", "SquareXy 0.001"}),
                 table);
        expectSamples(rotation(table, 0, 1), 10, 10, {0.005, 0.007}, {0.001, 0.001});
        const RotationTable& rotZX = rotation(table, 2, 0);
        EXPECT_DOUBLE_EQ(rotZX.getStaticSlope(), 0.001);
        EXPECT_DOUBLE_EQ(rotZX.getStaticIntercept(), 0.002);
        EXPECT_DOUBLE_EQ(rotZX.getHysteresisSlope(), 0.003);
        EXPECT_DOUBLE_EQ(rotZX.getHysteresisIntercept(), 0.004);
        EXPECT_EQ(translation(table, 1, 1).getStaticIntercept(), 2.0);
        EXPECT_EQ(rotation(table, 1, 0).getOffsets(), (RotationTable::Offsets{0.5, 0.7}));
        EXPECT_EQ(table.getTime().getTime(), 1234);
        EXPECT_TRUE(table.getUseY());
        EXPECT_EQ(table.getSquareness().getAngle(0), 0.001);
    }
    std::setlocale(LC_ALL, "C");
}

TEST(CalibrationText, NumberedTablesByTableType)
{
    struct Case {
        const char* name;
        std::string text;
        std::function<void(const CalibrationTable&)> check;
    };
    const Case cases[] = {
        {"no type reads as type 0: unit factor -1, legacy offsets, use-Y cleared",
         crlf({"Offsets", "2 0.25", "Machine", "7 100", "22 0.5", "Main", "UseYcoord 1", "Table16", "150 0.002"}),
         [](const CalibrationTable& t) {
             expectSamples(translation(t, 0, 0), 250, 1, {-0.002}, {0});
             // Offset 2 (about Z, lever y, X record) comes from the legacy parameters.
             EXPECT_EQ(rotation(t, 2, 0).getOffsets().first, -0.5);
             EXPECT_FALSE(t.getUseY());
         }},
        {"type below 0",
         crlf({"Machine", "1 -1", "8 6", "11 3", "Table1", "0 1", "10 2", "Table17", "0 1 0.5", "10 2 0.5"}),
         [](const CalibrationTable& t) {
             expectSamples(rotation(t, 0, 0), 0, 10, {-0.001, -0.002}, {0, 0});
             // Positions (x + 6) * -1, reversed to ascend.
             expectSamples(translation(t, 1, 1), -16, 10, {-2, -1}, {-0.5, -0.5});
             EXPECT_EQ(rotation(t, 1, 1).getOffsets().second, 3.0);   // offset 10: m[11]
             EXPECT_EQ(rotation(t, 2, 1).getOffsets().second, -3.0);  // offset 7: m[17] - m[11]
             EXPECT_FALSE(t.getUseY());
         }},
        {"type 1 sets use-Y",
         crlf({"Machine", "1 1", "9 4", "12 2", "Table18", "10 1", "20 2"}),
         [](const CalibrationTable& t) {
             expectSamples(translation(t, 2, 2), -16, 10, {-2, -1}, {0, 0});
             EXPECT_EQ(rotation(t, 2, 1).getOffsets().first, 2.0); // offset 8 of type 1: m[12]
             EXPECT_TRUE(t.getUseY());
         }},
        {"type 3: reference offsets, no legacy offsets",
         crlf({"Main", "Version 3", "UseYcoord 0", "Machine", "9 4", "Offsets", "2 0.25", "Table18", "10 1", "20 2"}),
         [](const CalibrationTable& t) {
             expectSamples(translation(t, 2, 2), 14, 10, {1, 2}, {0, 0});
             EXPECT_EQ(rotation(t, 2, 0).getOffsets().first, 0.25);
             EXPECT_TRUE(t.getUseY());
         }},
        {"a header followed by a header empties the first table; table 0 is skipped",
         crlf({"Main", "Version 4", "Table RotXY", "Table RotZZ", "10 1", "Machine", "1 2", "Table0", "5 5"}),
         [](const CalibrationTable& t) {
             EXPECT_FALSE(rotation(t, 0, 1).hasSamples());
             expectSamples(rotation(t, 2, 2), 10, 1, {0.001}, {0});
         }},
        {"hysteresis strength scales the axis records",
         crlf({"Main", "Version 4", "HystStrengthY 2", "Table TransXY", "0 1 1", "10 1 3"}),
         [](const CalibrationTable& t) { expectSamples(translation(t, 0, 1), 0, 10, {1, 1}, {2, 6}); }},
        {"no final line end, trailing blank lines",
         "Main\r\nVersion 4\r\nTable RotXY\r\n10 5\r\n20 7\r\n\r\n\r\n",
         [](const CalibrationTable& t) { expectSamples(rotation(t, 0, 1), 10, 10, {0.005, 0.007}, {0, 0}); }},
        {"no final line end",
         "Main\r\nVersion 4\r\nTable RotXY\r\n10 5\r\n20 7",
         [](const CalibrationTable& t) { expectSamples(rotation(t, 0, 1), 10, 10, {0.005, 0.007}, {0, 0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalibrationTable table;
        table.getAxis(0).rotations[2].getOffsets() = {9, 9};
        table.getAxis(0).rotations[1].setSamples(0, 1, {1, 2}, {3, 4});
        table.getAxis(1).rotations[0].setSamples(0, 1, {1, 2}, {3, 4});
        readText(c.text, table);
        c.check(table);
    }
}

TEST(CalibrationText, RefusedFiles)
{
    struct Case {
        const char* name;
        std::string text;
        const MessageEntry& message;
    };
    const Case cases[] = {
        {"translation in the offset table", crlf({"Main", "Version 4", "Offsets", "TransXX 1 * 2"}),
         cat::MSG_TranslationInOffsetTable},
        {"own column of an offset not *", crlf({"Main", "Version 4", "Offsets", "RotYX 0.5 0.6 0.7"}),
         cat::MSG_CorruptCalibrationFile},
        {"blank line before more content", crlf({"Main", "Version 4", "", "Table RotXY", "1 1", "2 2"}),
         cat::MSG_CorruptCalibrationFile},
        // Without a section nothing would be read: the tables of the file would be lost.
        {"LF line ends, read as one line", "Machine\n1 4\nTable RotXY\n10 5\n20 7\n", cat::MSG_CorruptCalibrationFile},
        {"no section keyword", crlf({"# calibration", "1 4", "Version 4"}), cat::MSG_CorruptCalibrationFile},
        {"empty text", "", cat::MSG_CorruptCalibrationFile},
        {"table name with a letter outside X, Y, Z", crlf({"Main", "Version 4", "Table RotXQ"}),
         cat::MSG_CorruptCalibrationFile},
        {"hysteresis key with another letter", crlf({"Main", "HystStrengthW 2"}), cat::MSG_CorruptCalibrationFile},
        {"too few tokens", crlf({"Machine", "1"}), cat::MSG_NoMoreTokens},
        {"too few tokens in lines", crlf({"Lines", "3 1 2 3"}), cat::MSG_NoMoreTokens},
        {"linear compensation", crlf({"Main", "LinearcompX 0.1"}), cat::MSG_UnexpectedValue},
        {"squareness angles without a real root", crlf({"Machine", "102 1.5", "103 -1.5"}), cat::MSG_UnexpectedValue},
        {"equal first and last positions", crlf({"Main", "Version 4", "Table RotXY", "1 1", "2 2", "1 3"}),
         cat::MSG_EqualEnds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalibrationTable table;
        EXPECT_TRUE(testsupport::raises([&] { readText(c.text, table); }, c.message));
    }
    CalibrationTable table;
    EXPECT_TRUE(testsupport::raisedBy([&] { readText(crlf({"Machine", "1 four"}), table); }).has_value());
}

} // namespace
} // namespace kvr::dev::calib
