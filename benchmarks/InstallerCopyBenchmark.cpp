// The installer's copy step on two payloads: the machine's own libraries (regular files
// below /usr/lib/x86_64-linux-gnu in name order, up to $KVR_BENCH_PAYLOAD_MB, 1024 by
// default), and many small files (2,000 of 1-20 KB in 40 folders, text-like and
// random, plus 4 large ones of about 45 MB). Each is packed by Info-ZIP "zip -P" with
// the payload password and appended to a copy of a program as the build makes an
// installer. Each round installs it with the installation page's copyFiles (this
// program started again with --install, offscreen, so that its time and memory are its
// own), and extracts the plain archive with Info-ZIP unzip -P and with 7-Zip 7z x -p,
// into the same file system, in an order that turns from round to round. Every result
// is compared byte for byte with the payload's files.
//
// Two rows per payload: all cores (ours with one worker per processor the benchmark
// may run on, the tools as they are) and one core (every program held on the first of
// those processors, as `taskset -c` holds it, ours with one worker). On a shared
// machine, run the whole benchmark under `taskset -c <free processors>` so that ours
// and the tools get the same processors.
// Counters per tool (ours, 7z, unzip): <tool>_min_s, <tool>_median_s, <tool>_max_s,
// <tool>_peak_MB (ru_maxrss); ratio is our median over 7-Zip's (targets: <= 0.5 on
// all cores, <= 1.0 on one core). Ours also: ours_vmhwm_MB, the peak memory of the
// installing process itself (VmHWM, target < 64), ours_gap_ms, the longest time the
// event loop went without a pass during the copy, start and end included (target <
// 100), and ours_passes, the event passes of one copy (one per file).
//
// BM_SmallFileSteps: what each step of installing one small file (10 KB) costs, as
// the copy does them, in microseconds per file over many files: open (a new file
// beside the destination), write, start of the writeback, flush (fdatasync), close,
// rename into place (a new destination, and over an earlier file), the status label
// and one event pass.
// The archive and the extracted trees live in $KVR_BENCH_DIR, or in a temporary folder
// that is removed afterwards.

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/app/install/InstallLibrary.h"
#include "kvr/app/install/InstallScript.h"
#include "kvr/app/installer/InstallationPage.h"
#include "kvr/base/data/Array.h"
#include "kvr/os/FileSystem.h"
#include "kvr/ui/qt/widgets/Label.h"

#include "benchmarks/ArchiveBenchmarkSupport.h"

#include <QApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <fstream>
#include <map>
#include <sched.h>
#include <string>
#include <vector>

namespace {

using benchsupport::megabyte;
using benchsupport::removeTree;
using benchsupport::Run;
using benchsupport::runProgram;
using kvr::os::FileSystem;

const std::string libraries = "/usr/lib/x86_64-linux-gnu";

std::string payloadPassword()
{
    const std::vector<std::uint8_t> bytes = kvr::app::install::getArchivePassword();
    return std::string(bytes.begin(), bytes.end());
}

// Regular files below `folder` (relative to `base`), in name order; symbolic links
// are left out, as the tools would store or follow them differently.
void listFiles(const std::string& base, const std::string& folder, std::vector<std::string>& files)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir((base + "/" + folder).c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string relative = folder.empty() ? name : folder + "/" + name;
        struct stat st {};
        if (::lstat((base + "/" + relative).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            listFiles(base, relative, files);
        else if (S_ISREG(st.st_mode) && (st.st_mode & S_IRUSR) && st.st_size > 0)
            files.push_back(relative);
    }
}

std::uint64_t fileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// The processors this program may run on (its affinity, as taskset sets it): how many,
// and the first.
struct Processors {
    unsigned count = 1;
    int first = 0;
};

Processors allowedProcessors()
{
    Processors processors;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return processors;
    processors.count = static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) {
            processors.first = cpu;
            break;
        }
    return processors;
}

enum class Payload { Libraries, SmallFiles };

struct Workspace : benchsupport::SourceTree {
    std::string source;    // the folder the payload's files are below
    std::string archive;   // the plain ZIP file, for unzip and 7z
    std::string installer; // a program with the ZIP file appended, for ours
    std::string list;      // the payload's files, one a line, relative to the source
    std::vector<std::string> files;
    std::uint64_t bytes = 0;
    std::uint64_t largest = 0;
    bool built = false;

    explicit Workspace(Payload payload)
        : SourceTree(payload == Payload::Libraries ? "installer-copy" : "installer-copy-small")
    {
        archive = root + "/payload.zip";
        installer = root + "/installer.exe";
        list = root + "/payload.list";
        if (payload == Payload::Libraries)
            chooseLibraries();
        else
            makeSmallFiles();
        // The password reaches zip on its command line only; nothing is printed.
        const std::string pack = "cd '" + source + "' && rm -f '" + archive + "' && zip -q -P '" + payloadPassword() +
                                 "' '" + archive + "' -@ < '" + list + "' >/dev/null 2>&1";
        const std::string append =
            "cat /bin/true '" + archive + "' > '" + installer + "' && zip -q -A '" + installer + "' >/dev/null 2>&1";
        built = std::system(pack.c_str()) == 0 && std::system(append.c_str()) == 0;
    }

    // 2,000 files of 1-20 KB in 40 folders, half text-like and half random, and 4 large
    // ones between them in archive order.
    void makeSmallFiles()
    {
        source = root + "/src";
        std::ofstream names(list);
        std::uint64_t seed = 1;
        for (int folder = 0; folder < 40; ++folder) {
            char folderName[32];
            std::snprintf(folderName, sizeof folderName, "module%02d", folder);
            for (int file = 0; file < 50; ++file, ++seed) {
                char fileName[64];
                std::snprintf(fileName, sizeof fileName, "%s/part%03d.%s", folderName, file, file % 2 ? "dat" : "txt");
                const std::uint32_t size = 1024 + static_cast<std::uint32_t>((seed * 2654435761u) % (19 * 1024));
                addFile(fileName, size, file % 2 == 1, seed);
                names << fileName << '\n';
                bytes += size;
            }
            if (folder % 10 == 9) {
                const std::string large = std::string(folderName) + "/large.bin";
                const std::uint32_t size = 45u * megabyte;
                addFile(large, size, folder % 20 == 9, seed++);
                names << large << '\n';
                bytes += size;
            }
        }
        files = SourceTree::files;
        largest = largestEntry;
    }

    void chooseLibraries()
    {
        source = libraries;
        const char* limit = std::getenv("KVR_BENCH_PAYLOAD_MB");
        const std::uint64_t budget = std::uint64_t(limit && *limit ? std::atoi(limit) : 1024) * megabyte;
        std::vector<std::string> all;
        listFiles(libraries, {}, all);
        std::ofstream names(list);
        // Windows names: a file whose path, or a folder on it, differs from another's
        // only in letter case would be installed over it, so only the first is taken;
        // so are only plain ASCII names.
        std::map<std::string, std::string> spellings;
        auto lower = [](std::string text) {
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
            return text;
        };
        for (const std::string& file : all) {
            const std::uint64_t size = fileSize(libraries + "/" + file);
            if (bytes + size > budget)
                continue;
            if (std::any_of(file.begin(), file.end(),
                            [](unsigned char c) { return c < 0x20 || c > 0x7E || c == '\\' || c == ':' || c == '\''; }))
                continue;
            bool clash = false;
            for (std::size_t end = file.find('/'); !clash; end = file.find('/', end + 1)) {
                const std::string prefix = file.substr(0, end);
                const auto known = spellings.find(lower(prefix));
                clash = known != spellings.end() && known->second != prefix;
                if (end == std::string::npos) {
                    clash = clash || known != spellings.end();
                    break;
                }
            }
            if (clash)
                continue;
            for (std::size_t end = file.find('/');; end = file.find('/', end + 1)) {
                spellings.emplace(lower(file.substr(0, end)), file.substr(0, end));
                if (end == std::string::npos)
                    break;
            }
            files.push_back(file);
            names << file << '\n';
            bytes += size;
            largest = std::max(largest, size);
        }
    }
};

Workspace& workspace(Payload payload)
{
    static std::map<Payload, std::unique_ptr<Workspace>> made;
    std::unique_ptr<Workspace>& instance = made[payload];
    if (!instance)
        instance = std::make_unique<Workspace>(payload);
    return *instance;
}

// What an install run of ours reports through its result file.
struct InstallReport {
    double gapMilliseconds = 0;
    long passes = 0;
    long peakKilobytes = 0;
};

struct Tool {
    const char* name;
    std::vector<std::string> (*command)(const Workspace& space, const std::string& target, const std::string& report,
                                        unsigned threads);
};

void installRounds(benchmark::State& state, Payload payload, bool oneCore)
{
    Workspace& space = workspace(payload);
    if (!space.built) {
        state.SkipWithError("zip (Info-ZIP) failed or is not installed");
        return;
    }
    std::array<Tool, 3> tools = {
        Tool{"ours",
             [](const Workspace& s, const std::string& target, const std::string& report, unsigned threads) {
                 return std::vector<std::string>{"/proc/self/exe", "--install", s.installer, target,
                                                 std::to_string(threads), report};
             }},
        Tool{"7z",
             [](const Workspace& s, const std::string& target, const std::string&, unsigned) {
                 return std::vector<std::string>{"7z", "x", "-y", "-bd", "-p" + payloadPassword(), s.archive,
                                                 "-o" + target};
             }},
        Tool{"unzip",
             [](const Workspace& s, const std::string& target, const std::string&, unsigned) {
                 return std::vector<std::string>{"unzip", "-qq", "-o", "-P", payloadPassword(), s.archive, "-d",
                                                 target};
             }},
    };
    // Held on one processor, as taskset -c holds a program, when one core is asked for.
    const Processors processors = allowedProcessors();
    const int cpu = oneCore ? processors.first : -1;
    const unsigned workers = oneCore ? 1 : processors.count;
    InstallReport worst;
    benchsupport::runRounds<Tool>(state, tools, [&](Tool& tool, Run& run) -> std::string {
        const std::string target = space.root + "/" + tool.name;
        const std::string reportFile = space.root + "/ours.report";
        removeTree(target);
        ::mkdir(target.c_str(), 0755);
        run = runProgram(tool.command(space, target, reportFile, workers), cpu);
        if (run.seconds < 0)
            return std::string(tool.name) + " failed or is not installed";
        if (!benchsupport::sameFiles(space.source, target, space.files))
            return std::string(tool.name) + " extracted other bytes than the payload's";
        removeTree(target);
        if (std::string(tool.name) == "ours") {
            InstallReport report;
            std::ifstream in(reportFile);
            if (!(in >> report.gapMilliseconds >> report.passes >> report.peakKilobytes))
                return "ours wrote no report";
            worst.gapMilliseconds = std::max(worst.gapMilliseconds, report.gapMilliseconds);
            worst.peakKilobytes = std::max(worst.peakKilobytes, report.peakKilobytes);
            worst.passes = report.passes;
        }
        return {};
    });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * space.bytes));
    state.counters["ours_vmhwm_MB"] = worst.peakKilobytes / 1024.0;
    state.counters["ours_gap_ms"] = worst.gapMilliseconds;
    state.counters["ours_passes"] = static_cast<double>(worst.passes);
    state.counters["files"] = static_cast<double>(space.files.size());
    state.counters["processors"] = oneCore ? 1.0 : static_cast<double>(processors.count);
    state.counters["payload_MB"] = static_cast<double>(space.bytes) / megabyte;
    state.counters["archive_MB"] = static_cast<double>(fileSize(space.archive)) / megabyte;
    state.counters["largest_file_MB"] = static_cast<double>(space.largest) / megabyte;
    double load[3] = {};
    if (::getloadavg(load, 3) == 3)
        state.counters["load_1min"] = load[0];
}

void BM_InstallLibrariesAllCores(benchmark::State& state) { installRounds(state, Payload::Libraries, false); }
void BM_InstallLibrariesOneCore(benchmark::State& state) { installRounds(state, Payload::Libraries, true); }
void BM_InstallSmallFilesAllCores(benchmark::State& state) { installRounds(state, Payload::SmallFiles, false); }
void BM_InstallSmallFilesOneCore(benchmark::State& state) { installRounds(state, Payload::SmallFiles, true); }

// --- the steps of one small file ---------------------------------------------------------

// Each step over `count` files of 10 KB, timed apart, in microseconds per file; the
// files go to the benchmark's folder, on the same file system as the installs.
void BM_SmallFileSteps(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const benchsupport::SourceTree tree("installer-steps");
    const std::string folder = tree.root + "/steps";
    constexpr int count = 500;
    const std::string bytes(10 * 1024, 'x');
    enum Step { Open, Write, Writeback, Flush, Close, RenameNew, RenameOver, Status, Steps };
    static const char* const names[Steps] = {"open_us",  "write_us",      "writeback_us",   "fdatasync_us",
                                             "close_us", "rename_new_us", "rename_over_us", "status_and_events_us"};
    double total[Steps] = {};
    int argc = 1;
    char name[] = "steps";
    char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    kvr::ui::qt::Label label(nullptr);
    label.show();
    for (auto _ : state) {
        removeTree(folder);
        ::mkdir(folder.c_str(), 0755);
        double round[Steps] = {};
        auto timed = [&](Step step, auto action) {
            const Clock::time_point start = Clock::now();
            action();
            round[step] += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        };
        for (int i = 0; i < count; ++i) {
            const std::string target = folder + "/file" + std::to_string(i) + ".dll";
            const std::string temporary = folder + "/.file" + std::to_string(i) + ".dll.tmp";
            // Every other file replaces an earlier one.
            const bool replacing = i % 2 == 1;
            if (replacing)
                std::ofstream(target) << "earlier";
            int fd = -1;
            timed(Open, [&] { fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644); });
            timed(Write, [&] { [[maybe_unused]] ssize_t n = ::write(fd, bytes.data(), bytes.size()); });
            timed(Writeback, [&] { ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); });
            timed(Flush, [&] { ::fdatasync(fd); });
            timed(Close, [&] { ::close(fd); });
            timed(replacing ? RenameOver : RenameNew, [&] { ::rename(temporary.c_str(), target.c_str()); });
            timed(Status, [&] {
                label.setText(kvr::StringConverter::formatString(kvr::tr(u"Installing...\n%1"),
                                                                 kvr::StringConverter::fromUtf8(target)));
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            });
        }
        double sum = 0;
        for (int step = 0; step < Steps; ++step) {
            const double perFile = round[step] / (step == RenameNew || step == RenameOver ? count / 2 : count);
            total[step] += perFile;
            sum += round[step];
        }
        state.SetIterationTime(sum / 1e6);
    }
    for (int step = 0; step < Steps; ++step)
        state.counters[names[step]] = total[step] / static_cast<double>(state.iterations());
    double load[3] = {};
    if (::getloadavg(load, 3) == 3)
        state.counters["load_1min"] = load[0];
    removeTree(folder);
}

int rounds()
{
    const char* given = std::getenv("KVR_BENCH_ROUNDS");
    return given && *given ? std::max(1, std::atoi(given)) : 3;
}

// --- one install, in a process of its own ----------------------------------------------

// The script of the payload: every file installed at its own path below the target.
kvr::base::SmartPointer<kvr::app::install::InstallScript> scriptOf(const std::string& list)
{
    using kvr::base::Array;
    using kvr::base::makeSmartPointer;
    const kvr::Iid silent = kvr::Iid::silent();
    auto files = makeSmartPointer<Array>();
    files->allowDuplicateIds();
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);) {
        std::u16string path = kvr::StringConverter::fromUtf8(line);
        std::replace(path.begin(), path.end(), u'/', u'\\');
        auto array = makeSmartPointer<Array>();
        array->addWString(u"source", path, silent);
        array->addWString(u"destination", path, silent);
        array->addInt(u"attributes", 0, silent);
        auto record = makeSmartPointer<kvr::app::install::InstallFile>();
        record->fromArray(*array, false);
        files->addStorable(record, silent);
    }
    auto array = makeSmartPointer<Array>();
    array->addInt(u"moduleId", 2, silent);
    array->addWString(u"agreement", u"", silent);
    array->addWString(u"directory", u"", silent);
    array->addArray(u"files", files, silent);
    array->addArray(u"links", makeSmartPointer<Array>(), silent);
    array->addWString(u"caption", u"Benchmark", silent);
    array->addBool(u"enableUpgradeVornScenarios", false, silent);
    auto script = makeSmartPointer<kvr::app::install::InstallScript>();
    script->fromArray(*array, false);
    return script;
}

// --install <installer> <target folder> <threads> <report file>
int install(char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    QApplication application(argc, argv);
    const std::string installer = argv[2];
    const std::string target = argv[3];
    const unsigned threads = static_cast<unsigned>(std::atoi(argv[4]));
    const std::string list = installer.substr(0, installer.rfind('/')) + "/payload.list";

    kvr::app::installer::InstallationPage page(FileSystem::fromHostPath(installer), scriptOf(list), 2, nullptr, nullptr,
                                               nullptr);
    page.setInstallDir(FileSystem::fromHostPath(target));
    page.setCopyThreads(threads);

    // A zero timer fires once in every pass of the event loop.
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    double longest = 0;
    long passes = 0;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        ++passes;
    });
    probe.start();
    last = Clock::now();
    page.copyFiles();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - last).count());
    probe.stop();
    if (page.statusLabel()->text() != QString::fromStdU16String(u"All files have been copied."))
        return 3;
    std::ofstream(argv[5]) << longest << ' ' << passes << ' ' << benchsupport::peakKilobytes() << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "--install") {
        try {
            return install(argv);
        } catch (const kvr::Exception& e) {
            std::fprintf(stderr, "%s\n", kvr::StringConverter::toUtf8(e.getReason()).c_str());
            return 99;
        }
    }
    const std::pair<const char*, void (*)(benchmark::State&)> rows[] = {
        {"BM_InstallLibrariesAllCores", BM_InstallLibrariesAllCores},
        {"BM_InstallLibrariesOneCore", BM_InstallLibrariesOneCore},
        {"BM_InstallSmallFilesAllCores", BM_InstallSmallFilesAllCores},
        {"BM_InstallSmallFilesOneCore", BM_InstallSmallFilesOneCore},
        {"BM_SmallFileSteps", BM_SmallFileSteps},
    };
    for (const auto& [name, function] : rows)
        benchmark::RegisterBenchmark(name, function)
            ->UseManualTime()
            ->Iterations(rounds())
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
