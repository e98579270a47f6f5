#pragma once
// What the archive benchmarks share: a source tree of deterministic content written
// piece by piece and compared byte for byte with an extracted copy, programs run as
// child processes with their wall time and peak memory, and the rounds that run each
// tool in turn and report their times.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <functional>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <sched.h>
#include <string>
#include <csignal>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace benchsupport {

constexpr std::uint32_t megabyte = 1 << 20;

inline void removeTree(const std::string& path)
{
    ::nftw(
        path.c_str(), [](const char* item, const struct stat*, int, FTW*) { return ::remove(item), 0; }, 32,
        FTW_DEPTH | FTW_PHYS);
}

// True when every one of `files` (relative paths) below `target` has the bytes of the
// same file below `source`.
inline bool sameFiles(const std::string& source, const std::string& target, const std::vector<std::string>& files)
{
    std::vector<char> a(megabyte), b(megabyte);
    for (const std::string& relative : files) {
        std::ifstream original(source + "/" + relative, std::ios::binary);
        std::ifstream copy(target + "/" + relative, std::ios::binary);
        if (!copy)
            return false;
        for (;;) {
            original.read(a.data(), megabyte);
            copy.read(b.data(), megabyte);
            if (original.gcount() != copy.gcount() || std::memcmp(a.data(), b.data(), original.gcount()) != 0)
                return false;
            if (original.gcount() == 0)
                break;
        }
    }
    return true;
}

// Deterministic content made piece by piece, so that building a tree never holds a
// file whole: random bytes, or words and numbers that compress like text.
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

// The files below `root` + "/src", as made by addFile. The root is $KVR_BENCH_DIR
// (joined with `subfolder` when one is given), or else a new temporary folder that goes
// with the tree. The framework's C: drive, and so its temporary folder, is the root's
// "drive_c", never the user's own prefix.
struct SourceTree {
    std::string root;
    std::vector<std::string> files;
    std::uint64_t totalBytes = 0;
    std::uint32_t largestEntry = 0;

    explicit SourceTree(const std::string& subfolder = {})
    {
        if (const char* given = std::getenv("KVR_BENCH_DIR"); given && *given) {
            ::mkdir(given, 0755);
            root = subfolder.empty() ? std::string(given) : std::string(given) + "/" + subfolder;
            ::mkdir(root.c_str(), 0755);
        } else {
            char pattern[] = "/tmp/kvr-archive-bench-XXXXXX";
            root = ::mkdtemp(pattern);
            ownRoot_ = true;
        }
        ::setenv("WINEPREFIX", root.c_str(), 1);
        ::mkdir((root + "/drive_c").c_str(), 0755);
    }
    ~SourceTree()
    {
        if (ownRoot_)
            removeTree(root);
    }
    SourceTree(const SourceTree&) = delete;
    SourceTree& operator=(const SourceTree&) = delete;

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

    // True when every file of the source is below `target` + "/src" with the same bytes.
    bool sameTree(const std::string& target) const { return sameFiles(root + "/src", target + "/src", files); }

private:
    bool ownRoot_ = false;
};

// The "<field>: N kB" line of a /proc status file (VmHWM, VmRSS, ...), in kilobytes;
// 0 when it cannot be read.
inline long statusKilobytes(const std::string& statusFile, const char* field)
{
    std::FILE* status = std::fopen(statusFile.c_str(), "r");
    if (!status)
        return 0;
    const std::string format = std::string(field) + ": %ld kB";
    char line[256];
    long kilobytes = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, format.c_str(), &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes;
}

// The peak resident memory of this process image (VmHWM): unlike ru_maxrss, which a
// child inherits across exec, it starts again at exec, so it does not count the process
// that started this one, and a benchmark that runs in a process of its own measures
// only itself. 0 when it cannot be read.
inline long peakKilobytes() { return statusKilobytes("/proc/self/status", "VmHWM"); }

struct Run {
    // -1 when the program failed.
    double seconds = 0;
    long peakKilobytes = 0;
};

// Runs a program as a child process (its output discarded) and measures its wall time
// and peak memory (ru_maxrss, which covers the children it waited for). With `cpu` set,
// the program runs on that processor only.
inline Run runProgram(const std::vector<std::string>& arguments, int cpu = -1)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (cpu >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            if (::sched_setaffinity(0, sizeof one, &one) != 0)
                ::_exit(126);
        }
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

// Runs a program as a child process (its output discarded) and measures its wall time
// and its own peak memory: the child is traced only to stop it when it exits, while its
// memory still exists, and to read its VmHWM, which belongs to the program's image alone.
// peakKilobytes is 0 when the exit could not be observed; seconds is -1 when the
// program failed.
inline Run runProgramOwnPeak(const std::vector<std::string>& arguments)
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
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    Run run;
    int status = 0;
    ::waitpid(pid, &status, 0); // the stop before exec
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
    ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    for (;;) {
        if (::waitpid(pid, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status))
            break;
        int signal = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            run.peakKilobytes = statusKilobytes("/proc/" + std::to_string(pid) + "/status", "VmHWM");
        } else if (WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP) {
            signal = WSTOPSIG(status);
        }
        ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.seconds = -1;
    return run;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The times and peak memory of one tool over the rounds.
struct Timings {
    std::vector<double> seconds;
    long peakKilobytes = 0;
};

// Runs every tool once per round. The tool that goes first turns from round to round,
// so that none always meets a cold or a warm page cache. `runOne` runs a tool and
// checks what it wrote; it returns an error text (empty on success) that ends the
// benchmark. The first tool's time is the iteration time. Counters per tool:
// <name>_min_s, <name>_median_s, <name>_max_s and <name>_peak_MB; ratio is the first
// tool's median over the second's.
template <class Tool, std::size_t count>
void runRounds(benchmark::State& state, std::array<Tool, count>& tools,
               const std::function<std::string(Tool&, Run&)>& runOne)
{
    std::array<Timings, count> timings;
    std::size_t round = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t index = (round + k) % count;
            Run run;
            const std::string error = runOne(tools[index], run);
            if (!error.empty()) {
                state.SkipWithError(error.c_str());
                return;
            }
            timings[index].seconds.push_back(run.seconds);
            timings[index].peakKilobytes = std::max(timings[index].peakKilobytes, run.peakKilobytes);
            if (index == 0)
                state.SetIterationTime(run.seconds);
        }
        ++round;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = tools[i].name;
        const std::vector<double>& seconds = timings[i].seconds;
        state.counters[name + "_min_s"] = *std::min_element(seconds.begin(), seconds.end());
        state.counters[name + "_median_s"] = median(seconds);
        state.counters[name + "_max_s"] = *std::max_element(seconds.begin(), seconds.end());
        state.counters[name + "_peak_MB"] = timings[i].peakKilobytes / 1024.0;
    }
    state.counters["ratio"] = median(timings[0].seconds) / median(timings[1].seconds);
}

} // namespace benchsupport
