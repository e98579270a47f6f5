// Extracting the installer's kind of payload: an archive of about 200 MB made by
// Info-ZIP ("zip -r -P") from a tree on disk, every entry encrypted and deflated, text
// and random data in large files plus 2,000 small files in 40 folders. Each round
// extracts it with the framework's ZIP engine, with Info-ZIP unzip -P and with 7-Zip
// 7z x -p, each as a process of its own (ours is this program started again with
// --extract, so that its peak memory is its own and not a fork's inherited pages), in
// an order that turns from round to round. After every extraction the tree is compared
// byte for byte with the source.
//
// Counters per tool (ours, unzip, 7z): <tool>_min_s, <tool>_median_s, <tool>_max_s and
// <tool>_peak_MB (ru_maxrss from wait4); ratio is our median over unzip's (target
// <= 1.1). The tree, the archive and the extracted files live in $KVR_BENCH_DIR, or in
// a temporary folder that is removed afterwards.

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/os/FileBase.h"
#include "kvr/os/FileStream.h"
#include "kvr/os/FileSystem.h"
#include "kvr/util/Zipfile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <fstream>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using kvr::base::FileStream;
using kvr::base::makeSmartPointer;
using kvr::os::FileBase;
using kvr::os::WindowsPath;
using kvr::util::Zipfile;
using kvr::util::ZipfileStream;

constexpr char passwordText[] = "payload password";
constexpr std::uint32_t megabyte = 1 << 20;
// What the archive layer copies an entry with.
constexpr std::uint32_t copyChunk = 4096;

kvr::util::ZipPassword password() { return kvr::util::ZipPassword(passwordText, passwordText + sizeof passwordText - 1); }

void removeTree(const std::string& path)
{
    ::nftw(
        path.c_str(), [](const char* item, const struct stat*, int, FTW*) { return ::remove(item), 0; }, 32,
        FTW_DEPTH | FTW_PHYS);
}

// Deterministic content made piece by piece, so that building the archive never
// holds an entry whole.
class Content {
public:
    Content(bool random, std::uint64_t seed) : random_(random), state_(seed * 2654435761u + 1) {}

    void fill(char* buffer, std::size_t size)
    {
        if (random_) {
            for (std::size_t i = 0; i < size; ++i) {
                state_ ^= state_ << 13;
                state_ ^= state_ >> 7;
                state_ ^= state_ << 17;
                buffer[i] = static_cast<char>(state_ >> 24);
            }
            return;
        }
        static const std::string words[] = {"probe ", "stylus ", "axis ", "calibration ", "table ", "origin ",
                                            "temperature ", "measure ", "point ", "plane "};
        for (std::size_t i = 0; i < size;) {
            if (pending_.empty()) {
                state_ = state_ * 6364136223846793005u + 1442695040888963407u;
                pending_ = words[(state_ >> 33) % 10];
                if ((state_ >> 40) % 8 == 0)
                    pending_ += std::to_string((state_ >> 20) % 100000) + "\r\n";
            }
            const std::size_t n = std::min(size - i, pending_.size());
            pending_.copy(buffer + i, n);
            pending_.erase(0, n);
            i += n;
        }
    }

private:
    bool random_;
    std::uint64_t state_;
    std::string pending_;
};

struct Workspace {
    std::string root;
    bool ownRoot = false;
    std::string archiveHost;
    std::uint64_t totalBytes = 0;
    std::uint32_t largestEntry = 0;

    Workspace()
    {
        if (const char* given = std::getenv("KVR_BENCH_DIR"); given && *given) {
            root = given;
        } else {
            char pattern[] = "/tmp/kvr-zip-bench-XXXXXX";
            root = ::mkdtemp(pattern);
            ownRoot = true;
        }
        // The framework's C: drive is this folder, never the user's own prefix.
        ::setenv("WINEPREFIX", root.c_str(), 1);
        ::mkdir((root + "/drive_c").c_str(), 0755);
        archiveHost = root + "/drive_c/payload.zip";
        build();
    }
    ~Workspace()
    {
        if (ownRoot)
            removeTree(root);
    }

    // One file of the source tree, written piece by piece.
    void addFile(const std::string& relative, std::uint32_t size, bool random, std::uint64_t seed)
    {
        const std::string path = root + "/src/" + relative;
        for (std::size_t slash = path.find('/', root.size() + 1); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            ::mkdir(path.substr(0, slash).c_str(), 0755);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        Content content(random, seed);
        std::vector<char> buffer(megabyte);
        for (std::uint32_t left = size; left != 0;) {
            const std::uint32_t n = std::min(left, megabyte);
            content.fill(buffer.data(), n);
            std::fwrite(buffer.data(), 1, n, file);
            left -= n;
        }
        std::fclose(file);
        files.push_back(relative);
        totalBytes += size;
        largestEntry = std::max(largestEntry, size);
    }

    void build()
    {
        addFile("large/manual.txt", 50 * megabyte, false, 1);
        addFile("large/data-1.bin", 50 * megabyte, true, 2);
        addFile("large/tables.txt", 40 * megabyte, false, 3);
        addFile("large/data-2.bin", 40 * megabyte, true, 4);
        for (int i = 0; i < 2000; ++i) {
            const bool random = i % 3 == 0;
            addFile("small/folder" + std::to_string(i % 40) + "/file" + std::to_string(i) + (random ? ".bin" : ".txt"),
                    1000 + (i * 7919u) % 19000, random, 100 + i);
        }
        const std::string command = "cd '" + root + "' && rm -f '" + archiveHost + "' && zip -q -r -P '" +
                                    passwordText + "' '" + archiveHost + "' src";
        built = std::system(command.c_str()) == 0;
    }

    // True when every file of the source is below `target` with the same bytes.
    bool sameTree(const std::string& target) const
    {
        std::vector<char> a(megabyte), b(megabyte);
        for (const std::string& relative : files) {
            std::ifstream source(root + "/src/" + relative, std::ios::binary);
            std::ifstream copy(target + "/src/" + relative, std::ios::binary);
            if (!copy)
                return false;
            for (;;) {
                source.read(a.data(), megabyte);
                copy.read(b.data(), megabyte);
                if (source.gcount() != copy.gcount() || std::memcmp(a.data(), b.data(), source.gcount()) != 0)
                    return false;
                if (source.gcount() == 0)
                    break;
            }
        }
        return true;
    }

    std::vector<std::string> files;
    bool built = false;
};

Workspace& workspace()
{
    static Workspace instance;
    return instance;
}

// The extraction the installer performs: every entry opened with the password and
// copied in chunks into a file below the target folder.
void extractWithZipfile(const WindowsPath& archive, const WindowsPath& target)
{
    auto stream = makeSmartPointer<FileStream>();
    stream->open(archive, FileBase::ModeRead);
    auto zip = makeSmartPointer<Zipfile>(stream.get(), false);
    const kvr::util::ZipPassword pass = password();
    for (std::uint32_t i = 0; i < zip->getCount(); ++i) {
        const WindowsPath entry = zip->getEntryPath(i);
        kvr::util::checkEntryPath(entry);
        const WindowsPath file = target / entry;
        // Folders stored as entries of their own (Info-ZIP's "src/") are made, not written.
        kvr::os::WindowsFileProperties properties;
        zip->getFileProperties(entry, properties);
        if (properties.getAttributes() & 0x10) {
            if (!kvr::os::FileSystem::isDirectory(file))
                kvr::os::FileSystem::createPath(file);
            continue;
        }
        WindowsPath folder;
        folder.setToDirectoryOf(file);
        if (!kvr::os::FileSystem::isDirectory(folder))
            kvr::os::FileSystem::createPath(folder);
        zip->open(entry, FileBase::ModeRead, pass);
        ZipfileStream in(zip.get());
        FileStream out;
        out.open(file, FileBase::ModeOverwrite);
        out.copyFrom(in, copyChunk);
        out.close();
    }
}

struct Run {
    double seconds = 0;
    long peakKilobytes = 0;
};

// Runs a program as a child process and measures its wall time and peak memory.
Run runProgram(const std::vector<std::string>& arguments)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKilobytes = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.seconds = -1;
    return run;
}

struct Tool {
    const char* name;
    std::vector<std::string> (*command)(const Workspace& space, const std::string& target);
    std::vector<double> seconds;
    long peakKilobytes = 0;
};

void BM_ExtractEncryptedArchiveAgainstUnzip(benchmark::State& state)
{
    Workspace& space = workspace();
    if (!space.built) {
        state.SkipWithError("zip (Info-ZIP) failed or is not installed");
        return;
    }
    std::array<Tool, 3> tools = {
        Tool{"ours",
             [](const Workspace& s, const std::string& target) {
                 return std::vector<std::string>{"/proc/self/exe", "--extract", s.archiveHost, target};
             },
             {}},
        Tool{"unzip",
             [](const Workspace& s, const std::string& target) {
                 return std::vector<std::string>{"unzip", "-qq", "-o", "-P", passwordText, s.archiveHost, "-d", target};
             },
             {}},
        Tool{"7z",
             [](const Workspace& s, const std::string& target) {
                 return std::vector<std::string>{"7z", "x", "-y", "-bd", std::string("-p") + passwordText,
                                                 s.archiveHost, "-o" + target};
             },
             {}},
    };
    std::size_t round = 0;
    for (auto _ : state) {
        // The tool that goes first turns from round to round, so that none always
        // meets a cold or a warm page cache.
        for (std::size_t k = 0; k < tools.size(); ++k) {
            Tool& tool = tools[(round + k) % tools.size()];
            const std::string target = space.root + "/drive_c/" + tool.name;
            removeTree(target);
            const Run run = runProgram(tool.command(space, target));
            if (run.seconds < 0) {
                state.SkipWithError((std::string(tool.name) + " failed or is not installed").c_str());
                return;
            }
            if (!space.sameTree(target)) {
                state.SkipWithError((std::string(tool.name) + " extracted other bytes than the source's").c_str());
                return;
            }
            tool.seconds.push_back(run.seconds);
            tool.peakKilobytes = std::max(tool.peakKilobytes, run.peakKilobytes);
            if (&tool == &tools[0])
                state.SetIterationTime(run.seconds);
        }
        ++round;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * space.totalBytes));
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    };
    for (const Tool& tool : tools) {
        const std::string name = tool.name;
        state.counters[name + "_min_s"] = *std::min_element(tool.seconds.begin(), tool.seconds.end());
        state.counters[name + "_median_s"] = median(tool.seconds);
        state.counters[name + "_max_s"] = *std::max_element(tool.seconds.begin(), tool.seconds.end());
        state.counters[name + "_peak_MB"] = tool.peakKilobytes / 1024.0;
    }
    state.counters["ratio"] = median(tools[0].seconds) / median(tools[1].seconds);
    state.counters["largest_entry_MB"] = space.largestEntry / double(megabyte);
}

BENCHMARK(BM_ExtractEncryptedArchiveAgainstUnzip)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

// "--extract <archive> <folder>" extracts with the framework's engine (host paths
// inside the prefix's drive_c) and exits; otherwise the benchmarks run.
int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--extract") {
        try {
            extractWithZipfile(WindowsPath(kvr::StringConverter::fromUtf8(std::string("Z:") + argv[2])),
                               WindowsPath(kvr::StringConverter::fromUtf8(std::string("Z:") + argv[3])));
            return 0;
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
