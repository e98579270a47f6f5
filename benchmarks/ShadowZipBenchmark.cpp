// Updating an encrypted archive through a shadow copy: 2,000 entries, 50 MB, made by
// Info-ZIP ("zip -r -P"), every entry encrypted. Each round updates a fresh copy of it
// twice, each as a process of its own, in an order that turns from round to round:
//   ours: this program started again with --update, which opens the archive with the
//         shadow mode (every entry extracted into a private temporary folder) and
//         commits it (the archive rebuilt from the folder beside the old file, flushed
//         to the disk and renamed over it);
//   pair: Info-ZIP "unzip -P" into a folder, then "zip -r -P" of that folder into a new
//         archive.
// Every archive written is extracted again by unzip (outside the timing) and compared
// byte for byte with the source tree.
//
// The argument is the number of large entries that share 30 MB of the 50 (the rest is
// 1,996 or 1,999 small files): 4 large entries of 7.5 MB, or 1 of 30 MB. Our peak memory
// (ours_peak_MB) must not grow with the entry size.
//
// Counters per tool: <tool>_min_s, <tool>_median_s, <tool>_max_s, <tool>_peak_MB;
// ratio is our median over the pair's (target <= 1.2). The tree and the archives live
// in $KVR_BENCH_DIR, or in a temporary folder that is removed afterwards.

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/os/WindowsPath.h"
#include "kvr/util/archive/ZipArchive.h"

#include "benchmarks/ArchiveBenchmarkSupport.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using benchsupport::megabyte;
using benchsupport::removeTree;
using benchsupport::runProgram;

constexpr char passwordText[] = "settings password";
constexpr std::uint32_t totalSize = 50 * megabyte;
constexpr std::uint32_t largeShare = 30 * megabyte;
constexpr int entryCount = 2000;

struct Workspace : benchsupport::SourceTree {
    std::string archive;
    bool built = false;

    explicit Workspace(int largeEntries) : SourceTree("shadow" + std::to_string(largeEntries))
    {
        archive = root + "/settings.zip";
        for (int i = 0; i < largeEntries; ++i)
            addFile("large/part" + std::to_string(i) + (i % 2 ? ".bin" : ".txt"), largeShare / largeEntries, i % 2,
                    1 + i);
        const int small = entryCount - largeEntries;
        const std::uint32_t smallSize = (totalSize - largeShare) / small;
        for (int i = 0; i < small; ++i) {
            const bool random = i % 3 == 0;
            addFile("small/folder" + std::to_string(i % 40) + "/file" + std::to_string(i) + (random ? ".bin" : ".txt"),
                    smallSize / 2 + (i * 7919u) % smallSize, random, 100 + i);
        }
        built = std::system(("cd '" + root + "' && rm -f '" + archive + "' && zip -q -r -P '" + passwordText + "' '" +
                             archive + "' src")
                                .c_str()) == 0;
    }
    // A fresh copy of the archive for one update.
    bool copyArchive(const std::string& target) const
    {
        return std::system(("cp '" + archive + "' '" + target + "'").c_str()) == 0;
    }

    // True when unzip extracts exactly the source tree from the archive.
    bool holdsTheSource(const std::string& updated) const
    {
        const std::string check = root + "/check";
        removeTree(check);
        const bool extracted = std::system(("unzip -qq -o -P '" + std::string(passwordText) + "' '" + updated +
                                            "' -d '" + check + "'")
                                               .c_str()) == 0;
        const bool same = extracted && sameTree(check);
        removeTree(check);
        return same;
    }
};

struct Tool {
    const char* name;
    std::vector<std::string> (*command)(const Workspace& space, const std::string& archive);
    // The archive the command leaves.
    std::string (*result)(const std::string& archive);
};

void BM_ShadowUpdateAgainstUnzipAndZip(benchmark::State& state)
{
    Workspace space(static_cast<int>(state.range(0)));
    if (!space.built) {
        state.SkipWithError("zip (Info-ZIP) failed or is not installed");
        return;
    }
    std::array<Tool, 2> tools = {
        Tool{"ours",
             [](const Workspace&, const std::string& archive) {
                 return std::vector<std::string>{"/proc/self/exe", "--update", archive};
             },
             [](const std::string& archive) { return archive; }},
        Tool{"pair",
             [](const Workspace& s, const std::string& archive) {
                 const std::string folder = s.root + "/pair";
                 return std::vector<std::string>{
                     "sh", "-c",
                     "rm -rf '" + folder + "' && unzip -qq -P '" + passwordText + "' '" + archive + "' -d '" + folder +
                         "' && cd '" + folder + "' && zip -q -r -P '" + passwordText + "' '" + archive + ".new' src"};
             },
             [](const std::string& archive) { return archive + ".new"; }},
    };
    benchsupport::runRounds<Tool>(state, tools, [&](Tool& tool, benchsupport::Run& run) -> std::string {
        const std::string archive = space.root + "/drive_c/" + tool.name + ".zip";
        std::remove(archive.c_str());
        std::remove((archive + ".new").c_str());
        if (!space.copyArchive(archive))
            return "the archive could not be copied";
        run = runProgram(tool.command(space, archive));
        if (run.seconds < 0)
            return std::string(tool.name) + " failed or is not installed";
        if (!space.holdsTheSource(tool.result(archive)))
            return std::string(tool.name) + " wrote an archive that differs from the source";
        return {};
    });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * space.totalBytes));
    state.counters["entries"] = static_cast<double>(space.files.size());
    state.counters["largest_entry_MB"] = space.largestEntry / double(megabyte);
}

BENCHMARK(BM_ShadowUpdateAgainstUnzipAndZip)
    ->Arg(4)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The update the settings code performs: the archive opened with the shadow mode and
// committed when it is closed.
int update(const std::string& hostPath)
{
    try {
        const kvr::util::ZipPassword password(passwordText, passwordText + sizeof passwordText - 1);
        auto archive = kvr::base::makeSmartPointer<kvr::util::ZipArchive>(
            kvr::os::WindowsPath(kvr::StringConverter::fromUtf8("Z:" + hostPath)),
            kvr::util::Archive::ModeShadow | kvr::util::Archive::ModeCommitOnClose, password, false);
        archive->close();
        return 0;
    } catch (const kvr::Exception& e) {
        std::fprintf(stderr, "%s\n", kvr::StringConverter::toUtf8(e.getReason()).c_str());
        return 99;
    }
}

} // namespace

// "--update <archive>" updates the archive (a host path) and exits; otherwise the
// benchmarks run.
int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--update")
        return update(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
