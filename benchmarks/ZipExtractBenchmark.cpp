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

#include "benchmarks/ArchiveBenchmarkSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kvr::base::FileStream;
using kvr::base::makeSmartPointer;
using kvr::os::FileBase;
using kvr::os::WindowsPath;
using kvr::util::Zipfile;
using kvr::util::ZipfileStream;
using benchsupport::megabyte;
using benchsupport::removeTree;
using benchsupport::Run;
using benchsupport::runProgram;

constexpr char passwordText[] = "payload password";
// What the archive layer copies an entry with.
constexpr std::uint32_t copyChunk = 4096;

kvr::util::ZipPassword password() { return kvr::util::ZipPassword(passwordText, passwordText + sizeof passwordText - 1); }

struct Workspace : benchsupport::SourceTree {
    std::string archiveHost;

    Workspace()
    {
        archiveHost = root + "/drive_c/payload.zip";
        build();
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

struct Tool {
    const char* name;
    std::vector<std::string> (*command)(const Workspace& space, const std::string& target);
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
             }},
        Tool{"unzip",
             [](const Workspace& s, const std::string& target) {
                 return std::vector<std::string>{"unzip", "-qq", "-o", "-P", passwordText, s.archiveHost, "-d", target};
             }},
        Tool{"7z",
             [](const Workspace& s, const std::string& target) {
                 return std::vector<std::string>{"7z", "x", "-y", "-bd", std::string("-p") + passwordText,
                                                 s.archiveHost, "-o" + target};
             }},
    };
    benchsupport::runRounds<Tool>(state, tools, [&](Tool& tool, Run& run) -> std::string {
        const std::string target = space.root + "/drive_c/" + tool.name;
        removeTree(target);
        run = runProgram(tool.command(space, target));
        if (run.seconds < 0)
            return std::string(tool.name) + " failed or is not installed";
        if (!space.sameTree(target))
            return std::string(tool.name) + " extracted other bytes than the source's";
        return {};
    });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * space.totalBytes));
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
