// Step-gauge measurement files: the header and rows written by ours read back equal,
// read by Python's csv module and written by it; damaged headers; the array form and
// copies of the data objects.

#include "kvr/Messages.h"
#include "kvr/base/Messages.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/dev/calib/CalibModule.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/dev/calib/stepgauge/StepGaugeMeasurementData.h"
#include "kvr/math/GeometrySettings.h"
#include "kvr/math/Messages.h"
#include "kvr/mch/cmm/Messages.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace kvr::dev::calib {
namespace {

using base::Array;
using base::SmartPointer;
using testsupport::raisedBy;
using testsupport::raises;

// Shared by the header's NrOfMeasurements, the rows of filledData and the files exchanged with the
// script, so the number has to change on both sides together.
constexpr int canonicalRows = 25;

// The rows that measurement_file.py writes, with the same formulas.
StepGaugeMeasurement canonicalRow(int i)
{
    // Thirds, tenths and sevenths have no exact binary form, so the rows compare equal after a
    // round trip only if the text keeps enough digits. Row 0 has end plane 1, length 20 and
    // deviation -12/7000; row 12 has a deviation of exactly 0.
    return StepGaugeMeasurement(0, i + 1, {i / 3.0, -0.1 * i, 1e-7 * i}, 20.0 * (i + 1), (i - 12) / 7000.0);
}

SmartPointer<StepGaugeMeasurementType> measurementType(MeasurementDeviceType::Enum device,
                                                       StepGaugeMeasurementCategory::Enum category,
                                                       StepGaugeMeasurementDirection::Enum direction,
                                                       std::uint32_t steps)
{
    SmartPointer<StepGaugeMeasurementType> type(new StepGaugeMeasurementType);
    // A type must be initialized before its header can be written: a newly constructed one has no
    // Device element, and writing it fails, as the test of unwritable records shows.
    type->initialize(device, category, direction, steps);
    return type;
}

SmartPointer<StepGaugeMeasurementData> filledData()
{
    SmartPointer<StepGaugeMeasurementData> data(new StepGaugeMeasurementData);
    data->setCmmSerialNumber(mch::cmm::SerialNumber(u"-"));
    // Select differs from the Koba of a new object, so the read-back test can tell whether the
    // brand travels through the file.
    data->setStepGaugeInfo(StepGaugeInfo(StepGaugeBrand::Select, u"230-0001", u"SIM 000001"));
    data->setMeasurementType(measurementType(MeasurementDeviceType::Video, StepGaugeMeasurementCategory::BaseLine,
                                             StepGaugeMeasurementDirection::XY2, 4));
    data->setEnvironment(CalibratingEnvironmentInfo(AnsiTime(1700000000), 293.15 + 1.0 / 3.0, u"Ann", u"Hall 3"));
    // A time of -1 checks that values before 1970 keep their sign in the file and are not taken as
    // a missing time.
    data->setCalibrationTableTime(0, AnsiTime(-1));
    data->setCalibrationTableTime(1, AnsiTime(1650000000));
    // The vector has length 3, the root of 1 + 4 + 4, and so comes back as 1/3, 2/3, 2/3 after
    // normalization.
    data->setAlignmentXDirInKcs(math::Direction3D(1.0, 2.0, 2.0));
    // The count is a member of its own and does not follow the list of rows, so whoever fills the
    // rows has to set it to match.
    data->setNumberOfMeasurements(canonicalRows);
    data->setRoundtrip(true);
    data->setNumberOfTrips(2);
    for (int i = 0; i < canonicalRows; ++i)
        data->getMeasurements().push_back(SmartPointer<StepGaugeMeasurement>(new StepGaugeMeasurement(canonicalRow(i))));
    data->getMeasurements()[3]->setStartPlane(7);
    return data;
}

// The file bytes: UTF-16 with its byte-order mark, as the framework's default writer.
std::string fileOf(const StepGaugeBaseData& data)
{
    SmartPointer<base::MemoryStream> stream(new base::MemoryStream(4096));
    base::TextWriter writer(stream.get());
    // Neither the writer nor writeHeader puts out the byte-order mark, so it has to go into the
    // stream before the first header line.
    writer.getEncoder().writePreamble(*stream);
    data.writeHeader(writer);
    data.writeMeasurements(writer);
    // The size is passed explicitly because UTF-16 text is full of zero bytes, at which a plain C
    // string would end.
    return std::string(stream->getData(), stream->getSize());
}

SmartPointer<base::TextReader> readerOf(const std::string& bytes, bool utf16)
{
    SmartPointer<base::MemoryStream> stream(new base::MemoryStream(4096));
    stream->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // Writing leaves the position at the end, so it must be set back before reading. A byte-order
    // mark FF FE is stepped over by starting at 2; text made by utf16Of has none and starts at 0.
    stream->setPosition(utf16 && bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0 ? 2 : 0);
    // The cast gives both branches of the conditional the same base pointer type, which two
    // unrelated decoder classes would not have by themselves.
    base::CharacterDecoderBase* decoder = utf16 ? static_cast<base::CharacterDecoderBase*>(new base::Utf16Decoder)
                                                : new base::Ascii7BitDecoder(0);
    return SmartPointer<base::TextReader>(new base::TextReader(stream.get(), decoder, true, u"\r\n"));
}

std::string utf16Of(const std::u16string& text)
{
    // Copies the code units as they lie in memory, two bytes each in the machine's byte order, and
    // puts no byte-order mark in front.
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

void readFile(StepGaugeBaseData& data, const std::string& bytes, bool utf16 = true)
{
    // Header and rows must come from the same reader, because the rows begin where reading the
    // header stopped.
    const SmartPointer<base::TextReader> reader = readerOf(bytes, utf16);
    data.readHeader(*reader);
    data.readMeasurements(*reader);
}

void expectRows(const StepGaugeMeasurementData& data, int count)
{
    // A wrong count ends this function at once, before the loop could index past the end of the
    // rows. The calling test goes on.
    ASSERT_EQ(data.getMeasurements().size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(*data.getMeasurements()[i] == canonicalRow(i)) << i;
}

std::string filesFolder()
{
    return KVR_CALIB_FILES_DIR;
}

std::string runScript(const std::string& arguments)
{
    // The paths go to the shell without quotes, so they must not contain blanks.
    const std::string command = std::string(KVR_PYTHON3_PATH) + " " + KVR_MEASUREMENT_SCRIPT_PATH + " " + arguments;
    // Success gives an empty text and failure the whole command, so a failed comparison with ""
    // prints what was run.
    return std::system(command.c_str()) == 0 ? std::string() : command + " failed";
}

TEST(StepGaugeMeasurementFile, WhatOursWritesReadsBackEqual)
{
    const auto written = filledData();
    StepGaugeMeasurementData read;
    readFile(read, fileOf(*written));

    EXPECT_EQ(read.getCmmSerialNumber(), written->getCmmSerialNumber());
    // The file names no brand.
    EXPECT_EQ(read.getStepGaugeInfo(), StepGaugeInfo(StepGaugeBrand::Koba, u"230-0001", u"SIM 000001"));
    // A result of 0 means equal. The contents are compared because the read object has a
    // measurement type of its own, at another address.
    EXPECT_EQ(read.getMeasurementType()->compare(*written->getMeasurementType(), false, true,
                                                 base::ArrayCompareMode::ByIdentifier),
              0);
    EXPECT_EQ(read.getEnvironment().getTemperature(), written->getEnvironment().getTemperature());
    EXPECT_EQ(read.getEnvironment().getOperator(), u"Ann");
    EXPECT_EQ(read.getEnvironment().getLocation(), u"Hall 3");
    EXPECT_EQ(read.getEnvironment().getTime().getTime(), 1700000000);
    EXPECT_EQ(read.getCalibrationTableTime(0).getTime(), -1);
    EXPECT_EQ(read.getCalibrationTableTime(1).getTime(), 1650000000);
    const math::Direction3D& alignment = read.getAlignmentXDirInKcs();
    // The components are compared exactly. They are those of (1, 2, 2) divided by its length 3, so
    // the read direction has unit length without drifting by a rounding step.
    EXPECT_EQ(std::vector<double>({alignment.x, alignment.y, alignment.z}),
              std::vector<double>({1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0}));
    EXPECT_EQ(read.getNumberOfMeasurements(), canonicalRows);
    EXPECT_TRUE(read.isRoundtrip());
    EXPECT_EQ(read.getNumberOfTrips(), 2);
    // The start plane is not part of a measurement row's text.
    written->getMeasurements()[3]->setStartPlane(0);
    expectRows(read, canonicalRows);
}

TEST(StepGaugeMeasurementFile, PythonsCsvReadsTheSameColumnsAndDoubles)
{
    const auto data = filledData();
    const std::string path = filesFolder() + "/measurement-ours.txt";
    const std::string doubles = filesFolder() + "/measurement-ours.bin";
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the script opens it.
    std::ofstream(path, std::ios::binary) << fileOf(*data);
    ASSERT_EQ(runScript("doubles " + path + " " + doubles), "");

    std::ifstream in(doubles, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as the
    // declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The script stores six doubles for each row, 25 * 6 * 8 = 1200 bytes in all. A shorter file
    // would make the memcpy below read past the end.
    ASSERT_EQ(bytes.size(), canonicalRows * 6 * sizeof(double));
    for (int i = 0; i < canonicalRows; ++i) {
        const StepGaugeMeasurement& row = *data->getMeasurements()[i];
        // The values stand in the order of the file's columns: end plane, the three coordinates,
        // nominal length, deviation. The end plane is converted because the script writes every
        // column as a double.
        const double expected[6] = {static_cast<double>(row.getEndPlane()), row.getPosInScs().x, row.getPosInScs().y,
                                    row.getPosInScs().z, row.getNominalLength(), row.getDeviation()};
        double actual[6];
        // Row i begins at byte i * 48. Copying avoids reading doubles through a char pointer that
        // may not be aligned for them.
        std::memcpy(actual, bytes.data() + i * sizeof(actual), sizeof(actual));
        for (int f = 0; f < 6; ++f)
            EXPECT_EQ(actual[f], expected[f]) << i << " " << f;
    }
}

TEST(StepGaugeMeasurementFile, AFileWrittenByPythonsCsvReads)
{
    const std::string path = filesFolder() + "/measurement-python.txt";
    ASSERT_EQ(runScript("write " + path), "");
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    StepGaugeMeasurementData data;
    // The script's file is read through the 7-bit decoder, which shows that reading depends on the
    // decoder handed in and not on UTF-16.
    readFile(data, bytes, false);
    EXPECT_EQ(data.getStepGaugeInfo(), StepGaugeInfo(StepGaugeBrand::Koba, u"512304 KB017", u"KLM 20091147"));
    EXPECT_EQ(data.getMeasurementType()->getDirection(), StepGaugeMeasurementDirection::XYZ2);
    EXPECT_EQ(data.getMeasurementType()->getOffsetSteps(), 3u);
    EXPECT_EQ(data.getEnvironment().getTemperature(), 293.15);
    EXPECT_EQ(data.getAlignmentXDirInKcs().z, 1.0);
    EXPECT_TRUE(data.isRoundtrip());
    EXPECT_EQ(data.getNumberOfTrips(), 2);
    // The script works out its rows by the formulas of canonicalRow, so the texts from its own
    // number formatting must give back the very same doubles.
    expectRows(data, canonicalRows);
}

TEST(StepGaugeMeasurementFile, ARecordThatCannotBeWrittenLeavesNothingOfItself)
{
    struct Case {
        const char* what;
        // Changes one member of otherwise valid data, so that the error can only come from that
        // member.
        std::function<void(StepGaugeMeasurementData&)> spoil;
        const MessageEntry& message;
        const char16_t* keyword; // named in the reason; null when the message names none
    };
    const auto environment = [](const std::u16string& operatorName, const std::u16string& location) {
        return CalibratingEnvironmentInfo(AnsiTime(1700000000), 293.15, operatorName, location);
    };
    // A TAB, CR or LF inside a field would split it on reading, so writing refuses it wherever it
    // stands, even at the very end of the text. The last case uses 2^31 = 2147483648, one more
    // than the largest signed 32-bit time.
    const Case cases[] = {
        {"a TAB in the certificate", [](auto& d) { d.setStepGaugeInfo(StepGaugeInfo(StepGaugeBrand::Koba, u"S", u"C\t1")); },
         cat::MSG_FieldHoldsSeparator, u"StepGaugeCertificateNumber"},
        {"a LF in the gauge serial", [](auto& d) { d.setStepGaugeInfo(StepGaugeInfo(StepGaugeBrand::Koba, u"S\n1", u"C")); },
         cat::MSG_FieldHoldsSeparator, u"StepGaugeSerialNumber"},
        {"a CR at the end of the location", [&](auto& d) { d.setEnvironment(environment(u"Ann", u"Hall 3\r")); },
         cat::MSG_FieldHoldsSeparator, u"Location"},
        {"a CR LF in the operator", [&](auto& d) { d.setEnvironment(environment(u"Ann\r\nBob", u"Hall 3")); },
         cat::MSG_FieldHoldsSeparator, u"Operator"},
        {"a measurement type not yet set", [](auto& d) { d.setMeasurementType(SmartPointer<StepGaugeMeasurementType>(new StepGaugeMeasurementType)); },
         base::cat::MSG_ItemNotFound, u"Device"},
        {"a table time beyond 32 bits", [](auto& d) { d.setCalibrationTableTime(1, AnsiTime(std::int64_t(1) << 31)); },
         base::cat::MSG_CanNotConvert, nullptr},
    };
    for (const Case& c : cases) {
        // Every case starts from fresh data, so the damage of one does not carry over into the
        // next.
        const auto data = filledData();
        c.spoil(*data);
        SmartPointer<base::MemoryStream> stream(new base::MemoryStream(4096));
        base::TextWriter writer(stream.get());
        // Run twice for most cases, once for the message and once for its reason. Both runs meet
        // the same state because a failed write puts nothing into the stream.
        const auto write = [&] { data->writeHeader(writer); };
        EXPECT_TRUE(raises(write, c.message)) << c.what;
        if (c.keyword) {
            const std::u16string reason = raisedBy(write)->getReason();
            EXPECT_NE(reason.find(c.keyword), std::u16string::npos) << c.what;
        }
        // The size is 0 even when the bad field belongs to a later line such as the location. The
        // header is thus checked as a whole before its first byte goes out, not line by line.
        EXPECT_EQ(stream->getSize(), 0u) << c.what;
    }
}

// --- damaged headers -------------------------------------------------------------------------

std::vector<std::u16string> goodHeader()
{
    // The order is fixed, and the tests below address the lines by index: 0 is the serial number,
    // 3 the measurement type, 7 the measurement time, 11 the row count and 13 the trips. A line
    // inserted here shifts those indices.
    return {u"SerialNumber\t-",
            u"StepGaugeSerialNumber\tS 1",
            u"StepGaugeCertificateNumber\tC 1",
            u"MeasurementType\tTouch\tNormal\tXYZ2\t3",
            u"Temperature\t293.15",
            u"Location\tHall 3",
            u"Operator\tAnn",
            u"MeasurementTime\t1700000000\t2023-11-14T22:13:20",
            u"StaticCalibrationTableTime\t1600000000",
            u"DynamicCalibrationTableTime\t1650000000",
            u"AlignmentXDirInKcs\t0\t0\t2",
            u"NrOfMeasurements\t25",
            u"Roundtrip\t1",
            u"NumberOfTrips\t2"};
}

std::string textOf(const std::vector<std::u16string>& lines)
{
    std::u16string text;
    for (const std::u16string& line : lines)
        text += line + u"\r\n";
    return utf16Of(text);
}

TEST(StepGaugeMeasurementFile, EveryHeaderKeywordIsChecked)
{
    const std::vector<std::u16string> good = goodHeader();
    for (std::size_t line = 0; line < good.size(); ++line) {
        // The x goes in front of the keyword and gives "xRoundtrip"; the blank goes just before
        // the TAB and gives "Roundtrip ". Keywords are therefore neither searched for within the
        // line nor trimmed.
        for (const std::u16string& damage : {std::u16string(u"x"), std::u16string(u" ")}) {
            std::vector<std::u16string> lines = good;
            lines[line].insert(damage == u"x" ? 0 : lines[line].find(u'\t'), damage);
            StepGaugeMeasurementData data;
            // A value no good header contains, so it shows whether reading got as far as the
            // trips.
            data.setNumberOfTrips(-9);
            EXPECT_TRUE(raises([&] { data.readHeader(*readerOf(textOf(lines), true)); },
                               cat::MSG_CorruptMeasurementFile))
                << line;
            // The last line is the one that carries the trips, so for it only the message is
            // checked.
            if (line < good.size() - 1) {
                EXPECT_EQ(data.getNumberOfTrips(), -9) << line;
            }
        }
    }
    std::vector<std::u16string> lower = good;
    // The letters are right and only their case differs, so this shows that keywords are compared
    // with regard to case.
    lower[0] = u"serialnumber\t-";
    EXPECT_TRUE(raises([&] { StepGaugeMeasurementData().readHeader(*readerOf(textOf(lower), true)); },
                       cat::MSG_CorruptMeasurementFile));
}

TEST(StepGaugeMeasurementFile, DamagedHeaderLinesGiveTheirMessageAndKeepTheMembersAfterThem)
{
    struct Case {
        const char* what;
        std::size_t line;            // the line changed (0-based)
        std::u16string text;         // its new text; "-" drops the line and those after it
        const MessageEntry& message; // the message raised
    };
    // Three kinds of failure are told apart: a wrong or misplaced keyword makes the file corrupt,
    // a line with too few fields counts as the end of the input, and a field that is present but
    // unusable passes on the message of its own conversion.
    const Case cases[] = {
        {"static and dynamic lines swapped", 8, u"DynamicCalibrationTableTime\t1650000000", cat::MSG_CorruptMeasurementFile},
        {"an empty line", 5, u"", cat::MSG_CorruptMeasurementFile},
        {"a keyword without its TAB", 4, u"Temperature", base::cat::MSG_EndOfFileReached},
        {"a measurement type of four fields", 3, u"MeasurementType\tTouch\tNormal\tXYZ2", base::cat::MSG_EndOfFileReached},
        {"an alignment of two numbers", 10, u"AlignmentXDirInKcs\t0\t0", base::cat::MSG_EndOfFileReached},
        {"a short file", 7, u"-", base::cat::MSG_EndOfFileReached},
        {"a serial number of no machine type", 0, u"SerialNumber\tQN1-A1", mch::cmm::cat::MSG_SuffixDoesNotMatchType},
        {"a direction by its display text", 3, u"MeasurementType\tTouch\tNormal\tXYZ 2\t3",
         kvr::cat::MSG_NoEnumForInternalString},
        {"a category in another case", 3, u"MeasurementType\tTouch\tBaseline\tXX\t3", kvr::cat::MSG_NoEnumForInternalString},
        {"an empty temperature", 4, u"Temperature\t", kvr::cat::MSG_StringEmpty},
        {"a time beyond 32 bits", 7, u"MeasurementTime\t2147483648", kvr::cat::MSG_NumberTooBig},
        {"an alignment of no length", 10, u"AlignmentXDirInKcs\t0\t0\t0", math::cat::MSG_CanNotBeNormalized},
        {"a fraction of trips", 13, u"NumberOfTrips\t2.5", kvr::cat::MSG_NumberContainsDecimals},
        {"a roundtrip line missing", 12, u"NumberOfTrips\t2", cat::MSG_CorruptMeasurementFile},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> lines = goodHeader();
        if (c.text == u"-")
            lines.resize(c.line);
        else
            lines[c.line] = c.text;
        StepGaugeMeasurementData data;
        // The old values differ from those of the good header, so each check below can tell a
        // member that was set from one left alone.
        data.setEnvironment(CalibratingEnvironmentInfo(AnsiTime(5), 1.0, u"old", u"old"));
        data.setNumberOfMeasurements(-1);
        data.setNumberOfTrips(-9);
        EXPECT_TRUE(raises([&] { data.readHeader(*readerOf(textOf(lines), true)); }, c.message)) << c.what;
        // Lines before the failing one took effect, the others did not.
        EXPECT_EQ(data.getStepGaugeInfo().getSerialNumber(), c.line > 2 ? u"S 1" : u"") << c.what;
        EXPECT_EQ(data.getEnvironment().getLocation(), c.line > 5 ? u"Hall 3" : u"old") << c.what;
        EXPECT_EQ(data.getEnvironment().getOperator(), c.line > 6 ? u"Ann" : u"old") << c.what;
        EXPECT_EQ(data.getNumberOfMeasurements(), c.line > 11 ? 25 : -1) << c.what;
        EXPECT_EQ(data.getNumberOfTrips(), -9) << c.what;
    }
}

TEST(StepGaugeMeasurementFile, HeaderFieldsBeyondThoseNeededAreIgnored)
{
    std::vector<std::u16string> lines = goodHeader();
    lines[3] += u"\tmore";
    // The TAB at the end makes one more field that is empty, which must not count as part of the
    // serial number.
    lines[0] = u"SerialNumber\t-\t";
    // The readable date after the number is left out here, so only the number is needed and it
    // alone decides the time.
    lines[7] = u"MeasurementTime\t-1";
    StepGaugeMeasurementData data;
    data.readHeader(*readerOf(textOf(lines), true));
    EXPECT_EQ(data.getMeasurementType()->getOffsetSteps(), 3u);
    EXPECT_EQ(data.getEnvironment().getTime().getTime(), -1);
    // The header holds 0, 0, 2, and reading scales it to unit length, giving 1 for z.
    EXPECT_EQ(data.getAlignmentXDirInKcs().z, 1.0);
}

// --- rows ------------------------------------------------------------------------------------

TEST(StepGaugeMeasurementFile, RowsEndAtTheEndOfTheInputOrAtAnEmptyLine)
{
    const std::u16string columns = u"EndPlane\tPosInScs.X\tPosInScs.Y\tPosInScs.Z\tNominalLength\tDeviation\r\n";
    const std::u16string row = u"1\t0\t0\t0\t20\t0.001\r\n";
    struct Case {
        std::u16string text;
        std::size_t rows;
    };
    // In order: column names alone; an empty line at once, which hides the row after it; an empty
    // line after two rows, which hides the third; and a last row without a line end and with a
    // seventh field, which still counts.
    const Case cases[] = {
        {columns, 0},
        {columns + u"\r\n" + row, 0},
        {columns + row + row + u"\r\n" + row, 2},
        {columns + row + u"1\t0\t0\t0\t20\t0.001\tignored", 2},
    };
    for (const Case& c : cases) {
        StepGaugeMeasurementData data;
        // An old row is put in first, so the cases that expect 0 also prove that reading clears
        // the list instead of adding to it.
        data.getMeasurements().push_back(SmartPointer<StepGaugeMeasurement>(new StepGaugeMeasurement));
        data.readMeasurements(*readerOf(utf16Of(c.text), true));
        EXPECT_EQ(data.getMeasurements().size(), c.rows);
    }

    StepGaugeVerificationData verification;
    // The line of column names is required: input with nothing in it is an error, while column
    // names without rows are not.
    EXPECT_TRUE(raises([&] { verification.readMeasurements(*readerOf("", true)); }, base::cat::MSG_EndOfFileReached));
    // The second row stops after four of its five fields, and the missing deviation raises the
    // error.
    const std::u16string verificationRows = u"StartPlane\tEndPlane\tNominalLengthAtReferenceTemperature\t"
                                            u"NominalLength\tDeviation\r\n2\t5\t60.0001\t60\t-0.002\r\n3\t6\t60\t60\r\n";
    EXPECT_TRUE(raises([&] { verification.readMeasurements(*readerOf(utf16Of(verificationRows), true)); },
                       base::cat::MSG_EndOfFileReached));
    // The first row was complete before the second one failed, and it stays in the list. After an
    // error the caller must expect a partly filled object.
    ASSERT_EQ(verification.getMeasurements().size(), 1u);
    EXPECT_TRUE(*verification.getMeasurements()[0] == StepGaugeVerification(2, 5, 60.0001, 60.0, -0.002));
}

// --- the array form and copies ---------------------------------------------------------------

TEST(StepGaugeMeasurementData, ArrayFormReadsBackEqualAndANewObjectStores)
{
    const auto written = filledData();
    auto array = base::makeSmartPointer<Array>();
    written->addToArray(*array);
    // The positions are checked along with the names, so a member added in the middle of the array
    // form shows up here.
    EXPECT_EQ(array->getId(0), u"SerialNumber");
    EXPECT_EQ(array->getId(8), u"Measurements");
    EXPECT_EQ(array->getId(10), u"NumberOfTrips");

    StepGaugeMeasurementData read;
    read.fromArray(*array, false);
    EXPECT_EQ(read.getStepGaugeInfo(), written->getStepGaugeInfo());
    EXPECT_EQ(read.getCalibrationTableTime(1).getTime(), 1650000000);
    EXPECT_EQ(read.getEnvironment().getTemperature(), written->getEnvironment().getTemperature());
    EXPECT_TRUE(read.isRoundtrip());
    ASSERT_EQ(read.getMeasurements().size(), static_cast<std::size_t>(canonicalRows));
    // Row 3 is the one to which filledData gives a start plane.
    EXPECT_TRUE(*read.getMeasurements()[3] == *written->getMeasurements()[3]);

    // A new object has a valid brand, a measurement type, no trips and no round trip.
    StepGaugeMeasurementData fresh;
    EXPECT_FALSE(fresh.isRoundtrip());
    EXPECT_EQ(fresh.getNumberOfTrips(), 0);
    EXPECT_EQ(fresh.getNumberOfMeasurements(), 0);
    auto stored = base::makeSmartPointer<Array>();
    // Storing an untouched object must not fail, although nobody has set its brand, measurement
    // type or environment.
    fresh.addToArray(*stored);
    StepGaugeMeasurementData again;
    again.fromArray(*stored, false);
    EXPECT_EQ(again.getStepGaugeInfo().getBrand(), StepGaugeBrand::Koba);
    EXPECT_EQ(again.getEnvironment().getTemperature(), 273.15);

    StepGaugeVerificationData verification;
    verification.getMeasurements().push_back(
        SmartPointer<StepGaugeVerification>(new StepGaugeVerification(1, 4, 60.0001, 60.0, 0.003)));
    auto verificationArray = base::makeSmartPointer<Array>();
    verification.addToArray(*verificationArray);
    StepGaugeVerificationData verificationRead;
    verificationRead.fromArray(*verificationArray, false);
    ASSERT_EQ(verificationRead.getMeasurements().size(), 1u);
    EXPECT_TRUE(*verificationRead.getMeasurements()[0] == *verification.getMeasurements()[0]);
}

TEST(StepGaugeMeasurementData, StoredObjectsOfAnotherClassAreAnError)
{
    const auto written = filledData();
    struct Case {
        const char* what;
        // A plain function pointer is enough, because none of the lambdas below captures anything.
        void (*damage)(Array&);
    };
    const Case cases[] = {
        {"a verification row among measurements",
         [](Array& a) {
             // The row put in is itself a valid stored object, just not a measurement, so the
             // class of every row counts and not only that of the list.
             a.getArray(u"Measurements")
                 ->setStorable(0u, SmartPointer<base::Storable>(new StepGaugeVerification), Iid::silent());
         }},
        {"gauge info of another class",
         [](Array& a) { a.setArray(u"StepGauge Info", base::makeSmartPointer<Array>(), Iid::silent()); }},
        {"a measurement type of another class",
         [](Array& a) { a.setArray(u"MeasurementType", base::makeSmartPointer<StepGaugeInfoCtm>(), Iid::silent()); }},
        {"an environment of another class",
         [](Array& a) { a.setArray(u"Calibrating Environment Info", base::makeSmartPointer<Array>(), Iid::silent()); }},
        {"a table time of another class",
         [](Array& a) { a.setArray(u"StaticCalibrationTableTime", base::makeSmartPointer<Array>(), Iid::silent()); }},
        {"an alignment of another class",
         [](Array& a) { a.setArray(u"AlignmentXDirInKcs", base::makeSmartPointer<math::Position3DCtm>(), Iid::silent()); }},
    };
    for (const Case& c : cases) {
        auto array = base::makeSmartPointer<Array>();
        // The array is built anew for each case, so exactly one element of it is wrong.
        written->addToArray(*array);
        c.damage(*array);
        StepGaugeMeasurementData read;
        const auto raised = raisedBy([&] { read.fromArray(*array, false); });
        ASSERT_TRUE(raised) << c.what;
        EXPECT_TRUE(testsupport::carries(raised, base::cat::MSG_IncompatibleTypes)) << c.what;
    }

    const SmartPointer<StepGaugeMeasurement> stored(new StepGaugeMeasurement(canonicalRow(1)));
    const SmartPointer<Array> row = stored->toArray();
    // A direction stands where a position belongs, the reverse of the alignment case above. The
    // two classes are not interchangeable although both describe three coordinates.
    row->setArray(u"PosInScs", base::makeSmartPointer<math::Direction3DCtm>(), Iid::silent());
    StepGaugeMeasurement measurement;
    EXPECT_TRUE(raises([&] { measurement.fromArray(*row, false); }, base::cat::MSG_IncompatibleTypes));
}

TEST(StepGaugeMeasurementData, ACopySharesNoRow)
{
    const auto source = filledData();
    const SmartPointer<base::Storable> copy = source->duplicate();
    // The raw pointer is valid only as long as copy holds the duplicate.
    auto* data = dynamic_cast<StepGaugeMeasurementData*>(copy.get());
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isRoundtrip());
    EXPECT_EQ(data->getNumberOfTrips(), 2);
    ASSERT_EQ(data->getMeasurements().size(), source->getMeasurements().size());
    EXPECT_NE(data->getMeasurements()[0].get(), source->getMeasurements()[0].get());
    // Changing the copy and then comparing the source with its formula shows that the rows are
    // separate objects in fact, beyond having different addresses.
    data->getMeasurements()[0]->setDeviation(9.0);
    EXPECT_TRUE(*source->getMeasurements()[0] == canonicalRow(0));
    // The measurement type is the exception: source and copy point to the same object, so a change
    // made through one shows in the other. To give a copy another type, set a new object.
    EXPECT_EQ(data->getMeasurementType().get(), source->getMeasurementType().get());
}

TEST(CalibrationFactory, MakesTheMeasurementDataClasses)
{
    for (const Uid uid : {StepGaugeMeasurementData::uid, StepGaugeVerificationData::uid, StepGaugeMeasurement::uid,
                          StepGaugeVerification::uid}) {
        const auto made = createObject(uid);
        ASSERT_NE(made, nullptr) << uid;
        // The uid is read back from the object, so a factory entry that makes the wrong one of
        // these four classes is found out.
        EXPECT_EQ(made->getUid(), uid);
    }
}

} // namespace
} // namespace kvr::dev::calib
