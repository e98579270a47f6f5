// Extracting the installer's kind of payload: an archive of about 200 MB, every entry
// encrypted and deflated, text and random data in large entries plus 2,000 small
// files. Each iteration extracts it with the framework's ZIP engine and with Info-ZIP
// unzip, each in a child process of its own, so that wall time and peak memory
// (ru_maxrss from wait4) are measured the same way for both.
//
// Counters: unzip_s (unzip's mean time), ratio (ours / unzip, target <= 1.1),
// ours_peak_MB and unzip_peak_MB, largest_entry_MB. The archive and the extracted
// files live in $KVR_BENCH_DIR, or in a temporary folder that is removed afterwards.

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/os/FileBase.h"
#include "kvr/os/FileStream.h"
#include "kvr/os/FileSystem.h"
#include "kvr/util/Zipfile.h"

#include <benchmark/benchmark.h>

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
    WindowsPath archive{u"C:\\payload.zip"};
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

    void addEntry(Zipfile& zip, const std::u16string& path, std::uint32_t size, bool random, std::uint64_t seed)
    {
        zip.openWriteStream(WindowsPath(path), kvr::os::WindowsFileProperties(), password());
        ZipfileStream out(&zip);
        Content content(random, seed);
        std::vector<char> buffer(megabyte);
        for (std::uint32_t left = size; left != 0;) {
            const std::uint32_t n = std::min(left, megabyte);
            content.fill(buffer.data(), n);
            out.write(buffer.data(), n);
            left -= n;
        }
        totalBytes += size;
        largestEntry = std::max(largestEntry, size);
    }

    void build()
    {
        auto stream = makeSmartPointer<FileStream>();
        stream->open(archive, FileBase::ModeOverwrite);
        auto zip = makeSmartPointer<Zipfile>(stream.get(), false);
        addEntry(*zip, u"large\\manual.txt", 50 * megabyte, false, 1);
        addEntry(*zip, u"large\\data-1.bin", 50 * megabyte, true, 2);
        addEntry(*zip, u"large\\tables.txt", 40 * megabyte, false, 3);
        addEntry(*zip, u"large\\data-2.bin", 40 * megabyte, true, 4);
        for (int i = 0; i < 2000; ++i) {
            const std::u16string folder = u"small\\folder" + kvr::StringConverter::intToWString(i % 40);
            const bool random = i % 3 == 0;
            const std::u16string name =
                folder + u"\\file" + kvr::StringConverter::intToWString(i) + (random ? u".bin" : u".txt");
            addEntry(*zip, name, 1000 + (i * 7919u) % 19000, random, 100 + i);
        }
        zip->flush();
    }
};

Workspace& workspace()
{
    static Workspace instance;
    return instance;
}

// The extraction the installer performs: every entry opened with the password and
// copied in chunks into a file below the target folder.
void extractWithZipfile(const WindowsPath& target)
{
    auto stream = makeSmartPointer<FileStream>();
    stream->open(workspace().archive, FileBase::ModeRead);
    auto zip = makeSmartPointer<Zipfile>(stream.get(), false);
    const kvr::util::ZipPassword pass = password();
    for (std::uint32_t i = 0; i < zip->getCount(); ++i) {
        const WindowsPath entry = zip->getEntryPath(i);
        kvr::util::checkEntryPath(entry);
        const WindowsPath file = target / entry;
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

template <class Child>
Run runChild(Child child)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 0;
        try {
            code = child();
        } catch (const kvr::Exception& e) {
            std::fprintf(stderr, "%s\n", kvr::StringConverter::toUtf8(e.getReason()).c_str());
            code = 99;
        } catch (...) {
            code = 99;
        }
        ::_exit(code);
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

void BM_ExtractEncryptedArchiveAgainstUnzip(benchmark::State& state)
{
    Workspace& space = workspace();
    const std::string oursHost = space.root + "/drive_c/ours";
    const std::string unzipHost = space.root + "/drive_c/unzip";
    double oursTotal = 0, unzipTotal = 0;
    long oursPeak = 0, unzipPeak = 0;
    for (auto _ : state) {
        removeTree(oursHost);
        removeTree(unzipHost);

        const Run ours = runChild([] {
            extractWithZipfile(WindowsPath(u"C:\\ours"));
            return 0;
        });
        const Run unzip = runChild([&] {
            ::execlp("unzip", "unzip", "-qq", "-o", "-P", passwordText, space.archiveHost.c_str(), "-d",
                     unzipHost.c_str(), static_cast<char*>(nullptr));
            return 127;
        });
        if (ours.seconds < 0 || unzip.seconds < 0) {
            state.SkipWithError(ours.seconds < 0 ? "our extraction failed" : "unzip failed or is not installed");
            return;
        }
        state.SetIterationTime(ours.seconds);
        oursTotal += ours.seconds;
        unzipTotal += unzip.seconds;
        oursPeak = std::max(oursPeak, ours.peakKilobytes);
        unzipPeak = std::max(unzipPeak, unzip.peakKilobytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * space.totalBytes));
    state.counters["unzip_s"] = unzipTotal / static_cast<double>(state.iterations());
    state.counters["ratio"] = oursTotal / unzipTotal;
    state.counters["ours_peak_MB"] = oursPeak / 1024.0;
    state.counters["unzip_peak_MB"] = unzipPeak / 1024.0;
    state.counters["largest_entry_MB"] = space.largestEntry / double(megabyte);
}

BENCHMARK(BM_ExtractEncryptedArchiveAgainstUnzip)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
