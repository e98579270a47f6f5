// Reading the calibration-table file and correcting positions with it: a table of 18
// tables (three rotations and three translations per machine axis) of N samples each,
// written as the binary file (every real a 32-bit float) and as the keyword text form
// (table type 4, named tables, CR LF), then read back by ours; and the correction of
// 10^6 machine positions spread over the tables.
//
// Every read is checked against the table it came from: each sample, divided by the
// factor the form applies (0.001 for a rotation in text, else 1), is the 32-bit float
// that was written, and the grid is the one written. The checksum is the sum of the bit
// patterns of those floats, so that another reader of the same files (compare-
// calibration.sh runs numpy.fromfile and numpy.loadtxt) can prove it read the same values
// whatever the order of its sums.
//
// Modes (one process each, so that compare-calibration.sh can take turns with numpy and
// measure each reader's own peak memory):
//   --write FOLDER SAMPLES   writes FOLDER/data.bin and FOLDER/data.txt; prints the checksum
//   --read binary|text FILE  reads the file once; prints "seconds checksum peak_kB start_kB"
//   --correct FILE           reads the binary file, then corrects 10^6 positions; prints
//                            "seconds positions"
// Without a mode, the Google benchmarks run on files of 100,000 samples per table in
// $KVR_BENCH_DIR (or a temporary folder removed afterwards).

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/stream/BinaryEncoding.h"
#include "kvr/base/stream/TextReader.h"
#include "kvr/dev/calib/tables/CalibrationCoder.h"
#include "kvr/dev/calib/tables/CalibrationTable.h"
#include "kvr/os/FileStream.h"

#include "benchmarks/ArchiveBenchmarkSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using kvr::dev::calib::CalibrationTable;
using kvr::dev::calib::CalibrationTableId;

constexpr std::size_t defaultSamples = 100000;
constexpr std::size_t correctedPositions = 1000000;
constexpr double firstPosition = -200.0;
constexpr double increment = 0.5;

kvr::os::WindowsPath windowsPath(const std::string& hostPath)
{
    std::u16string text = u"Z:" + kvr::StringConverter::fromUtf8(hostPath);
    for (char16_t& c : text)
        if (c == u'/')
            c = u'\\';
    return kvr::os::WindowsPath(text);
}

using benchsupport::peakKilobytes;

// The 18 tables in file order: per axis record rotation 0, translation 0, rotation 1, ...
CalibrationTableId tableId(std::size_t index)
{
    return {index % 2 == 0 ? CalibrationTableId::rotation : CalibrationTableId::translation,
            static_cast<std::uint8_t>(index % 6 / 2), static_cast<std::uint8_t>(index / 6)};
}

// The float the file holds for sample i of table t (static or hysteresis part).
float sampleValue(std::size_t table, std::size_t i, bool hysteresis)
{
    const double t = static_cast<double>(table);
    const double x = static_cast<double>(i);
    return hysteresis ? static_cast<float>(2.0e-4 * std::cos(0.0011 * x + t))
                      : static_cast<float>(3.0e-3 * std::sin(0.0007 * x + 0.5 * t) + 1.0e-5 * t);
}

std::uint64_t bits(float value)
{
    std::uint32_t pattern = 0;
    std::memcpy(&pattern, &value, sizeof pattern);
    return pattern;
}

CalibrationTable makeTable(std::size_t samples)
{
    CalibrationTable table;
    table.setTime(kvr::AnsiTime(1700000000));
    table.getSquareness().setAngles(1.0e-4, -2.0e-4, 3.0e-4);
    for (std::size_t t = 0; t < 18; ++t) {
        std::vector<double> staticSamples(samples);
        std::vector<double> hysteresisSamples(samples);
        for (std::size_t i = 0; i < samples; ++i) {
            staticSamples[i] = sampleValue(t, i, false);
            hysteresisSamples[i] = sampleValue(t, i, true);
        }
        kvr::dev::calib::BaseTable& target = table.getTable(tableId(t));
        target.setSamples(firstPosition, increment, std::move(staticSamples), std::move(hysteresisSamples));
        target.setLines(1.0e-6 * static_cast<double>(t), 0.0, 0.0, 0.0);
        if (tableId(t).kind == CalibrationTableId::rotation)
            table.getRotationOffsets(tableId(t)) = {10.0 + static_cast<double>(t), -5.0};
    }
    return table;
}

std::uint64_t expectedChecksum(std::size_t samples)
{
    std::uint64_t sum = 0;
    for (std::size_t t = 0; t < 18; ++t)
        for (std::size_t i = 0; i < samples; ++i)
            sum += bits(sampleValue(t, i, false)) + bits(sampleValue(t, i, true));
    return sum;
}

void writeBinary(const CalibrationTable& table, const std::string& path)
{
    auto stream = kvr::base::makeSmartPointer<kvr::base::BufferedFileStream>();
    stream->open(windowsPath(path), kvr::os::FileBase::ModeOverwrite);
    {
        kvr::base::BinaryWriter writer(stream.get(), new kvr::dev::calib::CalibrationEncoder);
        table.writeBinary(writer);
    }
    stream->close();
}

// The text form as the machine software wrote it from table type 4 on: "Table <name>"
// then one row per sample, position, static and hysteresis value, each with the digits
// that give back the float.
bool writeText(std::size_t samples, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    static const char* const axes = "XYZ";
    std::fprintf(file, "Main\r\nVersion 4.0\r\nTime 1700000000\r\n");
    for (std::size_t t = 0; t < 18; ++t) {
        const CalibrationTableId id = tableId(t);
        std::fprintf(file, "Table %s%c%c\r\n", id.kind == CalibrationTableId::rotation ? "Rot" : "Trans",
                     axes[id.component], axes[id.axis]);
        for (std::size_t i = 0; i < samples; ++i)
            std::fprintf(file, "%.1f %.9g %.9g\r\n", firstPosition + increment * static_cast<double>(i),
                         static_cast<double>(sampleValue(t, i, false)), static_cast<double>(sampleValue(t, i, true)));
    }
    return std::fclose(file) == 0;
}

// Both read into a new table, as a calibration being loaded does.
void readBinary(const std::string& path, CalibrationTable& table)
{
    auto stream = kvr::base::makeSmartPointer<kvr::base::BufferedFileStream>();
    stream->open(windowsPath(path), kvr::os::FileBase::ModeRead);
    kvr::base::BinaryReader reader(stream.get(), new kvr::dev::calib::CalibrationDecoder);
    table.read(reader);
}

void readText(const std::string& path, CalibrationTable& table)
{
    auto stream = kvr::base::makeSmartPointer<kvr::base::BufferedFileStream>();
    stream->open(windowsPath(path), kvr::os::FileBase::ModeRead);
    kvr::base::TextReader reader(stream.get(), new kvr::base::Ascii7BitDecoder('?'), true, u"\r\n");
    table.read(reader);
}

void readFile(const std::string& path, bool text, CalibrationTable& table)
{
    if (text)
        readText(path, table);
    else
        readBinary(path, table);
}

// The checksum of what was read, or an error text when a table differs from the
// one written. The text form reads rotations in thousandths.
std::string verify(const CalibrationTable& table, bool text, std::uint64_t& checksum)
{
    checksum = 0;
    for (std::size_t t = 0; t < 18; ++t) {
        const kvr::dev::calib::BaseTable& read = table.getTable(tableId(t));
        const double factor = text && tableId(t).kind == CalibrationTableId::rotation ? 0.001 : 1.0;
        const std::vector<double>& s = read.getStaticSamples();
        const std::vector<double>& h = read.getHysteresisSamples();
        if (read.getFirstPosition() != firstPosition || read.getPositionIncrement() != increment ||
            s.size() != h.size())
            return "table " + std::to_string(t) + ": another grid";
        for (std::size_t i = 0; i < s.size(); ++i) {
            const float a = static_cast<float>(s[i] / factor);
            const float b = static_cast<float>(h[i] / factor);
            if (a != sampleValue(t, i, false) || b != sampleValue(t, i, true))
                return "table " + std::to_string(t) + " sample " + std::to_string(i) + " differs";
            checksum += bits(a) + bits(b);
        }
    }
    return {};
}

// Positions that run through every table's range, with hysteresis both ways.
double correctAll(const CalibrationTable& table, std::size_t samples)
{
    const double span = increment * static_cast<double>(samples - 1);
    const double step = span / static_cast<double>(correctedPositions);
    const kvr::math::Vector3DBase hysteresis(1.0, -1.0, 1.0);
    const kvr::math::Vector3DBase leverArm(0.0, 0.0, 25.0);
    double sum = 0.0;
    for (std::size_t i = 0; i < correctedPositions; ++i) {
        const double d = static_cast<double>(i) * step;
        const kvr::math::Vector3DBase position(firstPosition + d, firstPosition + span - d,
                                               firstPosition + std::fmod(7.0 * d, span));
        const kvr::math::Vector3DBase c = table.getCorrection(position, hysteresis, leverArm);
        sum += c.x + c.y + c.z;
    }
    return sum;
}

// --- the Google benchmarks -------------------------------------------------------------------

struct Files : benchsupport::SourceTree {
    std::string binary;
    std::string text;
    std::uint64_t checksum = 0;
    bool written = false;

    Files() : SourceTree("calibration")
    {
        binary = root + "/data.bin";
        text = root + "/data.txt";
        writeBinary(makeTable(defaultSamples), binary);
        written = writeText(defaultSamples, text);
        checksum = expectedChecksum(defaultSamples);
    }
};

Files& files()
{
    static Files instance;
    return instance;
}

void readFiles(benchmark::State& state, bool text)
{
    Files& f = files();
    if (!f.written) {
        state.SkipWithError("the files could not be written");
        return;
    }
    std::unique_ptr<CalibrationTable> table;
    for (auto _ : state) {
        table = std::make_unique<CalibrationTable>();
        readFile(text ? f.text : f.binary, text, *table);
        benchmark::DoNotOptimize(table.get());
    }
    std::uint64_t checksum = 0;
    const std::string error = verify(*table, text, checksum);
    if (!error.empty() || checksum != f.checksum)
        state.SkipWithError(error.empty() ? "checksum differs" : error.c_str());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 18 * defaultSamples));
    state.counters["peak_rss_MB"] = static_cast<double>(peakKilobytes()) / 1024.0;
}

void BM_ReadBinaryFile(benchmark::State& state) { readFiles(state, false); }
BENCHMARK(BM_ReadBinaryFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadTextFile(benchmark::State& state) { readFiles(state, true); }
BENCHMARK(BM_ReadTextFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetCorrection(benchmark::State& state)
{
    CalibrationTable table;
    readBinary(files().binary, table);
    for (auto _ : state)
        benchmark::DoNotOptimize(correctAll(table, defaultSamples));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * correctedPositions));
}
BENCHMARK(BM_GetCorrection)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- the single runs of compare-calibration.sh ------------------------------------------------

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int run(int argc, char** argv)
{
    const std::string mode = argv[1];
    if (mode == "--write" && argc == 4) {
        const std::string folder = argv[2];
        const std::size_t samples = std::strtoull(argv[3], nullptr, 10);
        writeBinary(makeTable(samples), folder + "/data.bin");
        if (!writeText(samples, folder + "/data.txt"))
            return 1;
        std::printf("%" PRIu64 "\n", expectedChecksum(samples));
        return 0;
    }
    if (mode == "--read" && argc == 4) {
        const bool text = std::string(argv[2]) == "text";
        const long startKilobytes = peakKilobytes();
        const auto start = std::chrono::steady_clock::now();
        auto table = std::make_unique<CalibrationTable>();
        readFile(argv[3], text, *table);
        const double seconds = secondsSince(start);
        const long peak = peakKilobytes();
        std::uint64_t checksum = 0;
        const std::string error = verify(*table, text, checksum);
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        std::printf("%.6f %" PRIu64 " %ld %ld\n", seconds, checksum, peak, startKilobytes);
        return 0;
    }
    if (mode == "--correct" && argc == 3) {
        CalibrationTable table;
        readBinary(argv[2], table);
        const std::size_t samples = table.getTable(tableId(0)).getStaticSamples().size();
        const auto start = std::chrono::steady_clock::now();
        const double sum = correctAll(table, samples);
        const double seconds = secondsSince(start);
        if (!std::isfinite(sum))
            return 2;
        std::printf("%.6f %zu\n", seconds, correctedPositions);
        return 0;
    }
    std::fprintf(stderr, "unknown mode\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strncmp(argv[1], "--", 2) == 0 && std::strncmp(argv[1], "--benchmark", 11) != 0) {
        try {
            return run(argc, argv);
        } catch (const kvr::Exception& e) {
            std::fprintf(stderr, "%s\n", kvr::StringConverter::toUtf8(e.getReason()).c_str());
            return 99;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
