// Reading and writing a step-gauge measurement file (the header, the data class's lines,
// the column names and one TAB row per measurement, CR LF), one run per process, so that
// compare-step-gauge.sh can take turns with Python's csv module on the same file and
// measure each side's own peak memory.
//
// The rows are made from their index, so that a reader process can check every row it
// read without the writer. The checksum is the sum of the end planes and of the bit
// patterns of the five doubles of every row: another reader of the same file (Python's
// csv module and float()) proves with it that it read the same numbers.
//
// Modes:
//   --write FILE ROWS   writes the file through a text writer on a file stream;
//                       prints "seconds checksum peak_kB start_kB"
//   --read FILE ROWS    reads the file into new measurement data, then checks every row
//                       against the one made from its index;
//                       prints "seconds checksum peak_kB start_kB"
// start_kB is the peak of the process before the timed part (for --write it holds the
// rows made in memory), peak_kB the peak right after it, before any check.

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/stream/TextReader.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/dev/calib/stepgauge/StepGaugeMeasurementData.h"
#include "kvr/os/FileStream.h"
#include "kvr/os/FileSystem.h"

#include "benchmarks/ArchiveBenchmarkSupport.h"

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using kvr::base::SmartPointer;
using kvr::dev::calib::StepGaugeMeasurement;
using kvr::dev::calib::StepGaugeMeasurementData;
using kvr::os::FileSystem;

// Row i: planes cycle through a gauge of 52, positions and deviations with digits that
// need every one of a double's 17.
StepGaugeMeasurement makeRow(int i)
{
    const double x = static_cast<double>(i);
    return StepGaugeMeasurement(0, i % 52 + 1, {x * 0.001 + 1.0 / 3.0, -x / 7.0, 1e-7 * x}, 20.0 * (i % 52 + 1),
                                std::sin(x) * 1e-3);
}

std::uint64_t bits(double value)
{
    std::uint64_t pattern = 0;
    std::memcpy(&pattern, &value, sizeof pattern);
    return pattern;
}

std::uint64_t rowChecksum(const StepGaugeMeasurement& row)
{
    return static_cast<std::uint64_t>(row.getEndPlane()) + bits(row.getPosInScs().x) + bits(row.getPosInScs().y) +
           bits(row.getPosInScs().z) + bits(row.getNominalLength()) + bits(row.getDeviation());
}

SmartPointer<StepGaugeMeasurementData> makeData(int rows)
{
    SmartPointer<StepGaugeMeasurementData> data(new StepGaugeMeasurementData);
    SmartPointer<kvr::dev::calib::StepGaugeMeasurementType> type(new kvr::dev::calib::StepGaugeMeasurementType);
    type->initialize(kvr::dev::MeasurementDeviceType::Touch, kvr::dev::calib::StepGaugeMeasurementCategory::Normal,
                     kvr::dev::calib::StepGaugeMeasurementDirection::XX, 0);
    data->setMeasurementType(type);
    data->setNumberOfMeasurements(rows);
    data->getMeasurements().reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i)
        data->getMeasurements().push_back(SmartPointer<StepGaugeMeasurement>(new StepGaugeMeasurement(makeRow(i))));
    return data;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void writeFile(const StepGaugeMeasurementData& data, const std::string& path)
{
    auto stream = kvr::base::makeSmartPointer<kvr::base::BufferedFileStream>();
    stream->open(FileSystem::fromHostPath(path), kvr::os::FileBase::ModeOverwrite);
    {
        kvr::base::TextWriter writer(stream.get(), new kvr::base::Ascii7BitEncoder(u'?'));
        data.writeHeader(writer);
        data.writeMeasurements(writer);
    }
    stream->close();
}

void readFile(const std::string& path, StepGaugeMeasurementData& data)
{
    auto stream = kvr::base::makeSmartPointer<kvr::base::BufferedFileStream>();
    stream->open(FileSystem::fromHostPath(path), kvr::os::FileBase::ModeRead);
    kvr::base::TextReader reader(stream.get(), new kvr::base::Ascii7BitDecoder(u'?'), true, u"\r\n");
    data.readHeader(reader);
    data.readMeasurements(reader);
}

int run(const std::string& mode, const std::string& path, int rows)
{
    if (mode == "--write") {
        const SmartPointer<StepGaugeMeasurementData> data = makeData(rows);
        std::uint64_t checksum = 0;
        for (const auto& row : data->getMeasurements())
            checksum += rowChecksum(*row);
        const long startKilobytes = benchsupport::peakKilobytes();
        const auto start = std::chrono::steady_clock::now();
        writeFile(*data, path);
        const double seconds = secondsSince(start);
        std::printf("%.6f %" PRIu64 " %ld %ld\n", seconds, checksum, benchsupport::peakKilobytes(),
                    startKilobytes);
        return 0;
    }
    if (mode == "--read") {
        const long startKilobytes = benchsupport::peakKilobytes();
        const auto start = std::chrono::steady_clock::now();
        const SmartPointer<StepGaugeMeasurementData> data(new StepGaugeMeasurementData);
        readFile(path, *data);
        const double seconds = secondsSince(start);
        const long peak = benchsupport::peakKilobytes();
        const auto& read = data->getMeasurements();
        if (read.size() != static_cast<std::size_t>(rows) || data->getNumberOfMeasurements() != rows) {
            std::fprintf(stderr, "%zu rows read, %d expected\n", read.size(), rows);
            return 2;
        }
        std::uint64_t checksum = 0;
        for (int i = 0; i < rows; ++i) {
            const StepGaugeMeasurement& row = *read[static_cast<std::size_t>(i)];
            if (!(row == makeRow(i))) {
                std::fprintf(stderr, "row %d differs\n", i);
                return 2;
            }
            checksum += rowChecksum(row);
        }
        std::printf("%.6f %" PRIu64 " %ld %ld\n", seconds, checksum, peak, startKilobytes);
        return 0;
    }
    std::fprintf(stderr, "usage: --write|--read FILE ROWS\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s --write|--read FILE ROWS\n", argv[0]);
        return 1;
    }
    try {
        return run(argv[1], argv[2], std::atoi(argv[3]));
    } catch (const kvr::Exception& e) {
        std::fprintf(stderr, "%s\n", kvr::StringConverter::toUtf8(e.getReason()).c_str());
        return 99;
    }
}
