// The search for earlier installations (findPreviousInstallations) over data roots that
// a local user planted, and new files written below the shared folder, each in a fresh
// prefix below $KVR_BENCH_DIR or a temporary folder, removed afterwards:
//
// BM_ScanNestedFolders/<levels>: a chain of that many folders "a" in the data root
//   with a user-options archive in a folder "1.4.0" at its bottom, beside one ordinary
//   installation ("1.4\1.4.0").
// BM_ScanHardLinks/<names>: one user-options archive under that many names (hard links)
//   in one data directory.
// BM_ScanDistinctArchives/<archives>: that many user-options archives, each a file of
//   its own in a data directory of its own, all naming one CMM settings file.
// BM_ScanWideRoot/<archives>: 200,000 folders in the data root, that many of them data
//   directories (listed first) with an archive naming a CMM settings file missing in
//   the root, the others empty.
// BM_ScanDeepSettingsFile/<levels>: 1,000 names (hard links) of one user-options
//   archive naming a CMM settings file at the bottom of a chain of that many folders
//   outside the data root.
// BM_ScanInflatingArchives/<archives>: that many user-options archives, each a file of
//   its own in a data directory of its own, whose user settings inflate to the bound of
//   one entry (32 MiB) from some 100 KB on disk.
// BM_WriteNewFiles/<files>: that many new files of 1 KB written through ReplacementFile
//   into one folder below C:\ProgramData and into one below C:\Program Files, in an
//   order that turns from round to round. Counters: shared_s and program_files_s (the
//   median round of each), ratio (shared over program files; the goal is at most 2).
//
// Every round checks what it made: the entries the scan found and their states (the
// search may stop at its bound on the archives it reads, and then finds fewer than were
// planted), the files written and their bytes. The goal for every scan: under 10 s.
// Rounds: $KVR_BENCH_ROUNDS (3 by default).

#include "kvr/app/installer/LibraryRegistrations.h"
#include "kvr/app/installer/PreviousInstallation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/version/VersionTransitionRegistry.h"
#include "kvr/mch/cmm/CmmProperties.h"
#include "kvr/mch/cmm/CmmPropertiesData.h"
#include "kvr/StringConverter.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/ReplacementFile.h"
#include "kvr/os/StorableWindowsPath.h"
#include "kvr/util/archive/ZipArchive.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using kvr::app::installer::PreviousInstallation;
using kvr::base::Array;
using kvr::base::makeSmartPointer;
using kvr::os::FileSystem;
using kvr::os::WindowsPath;
using Clock = std::chrono::steady_clock;

const kvr::Iid silent = kvr::Iid::silent();

int rounds()
{
    const char* given = std::getenv("KVR_BENCH_ROUNDS");
    return given && *given ? std::max(1, std::atoi(given)) : 3;
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A fresh prefix for one benchmark, the process's WINEPREFIX while it lives.
class Prefix {
public:
    Prefix()
    {
        // As the installer's start-up registers them, once.
        [[maybe_unused]] static const bool registered = [] {
            kvr::app::installer::registerLibraries();
            auto& registry = kvr::base::VersionTransitionRegistry::global();
            if (registry.isRegistrationOpen())
                registry.closeRegistration(false);
            return true;
        }();
        std::string parent = "/tmp";
        if (const char* given = std::getenv("KVR_BENCH_DIR"); given && *given) {
            ::mkdir(given, 0755);
            parent = given;
        }
        std::string pattern = parent + "/kvr-scan-bench-XXXXXX";
        root_ = ::mkdtemp(pattern.data());
        ::setenv("WINEPREFIX", root_.c_str(), 1);
        ::mkdir((root_ + "/drive_c").c_str(), 0777);
    }
    // GNU rm removes a tree of any depth.
    ~Prefix() { [[maybe_unused]] const int removed = std::system(("rm -rf '" + root_ + "'").c_str()); }
    Prefix(const Prefix&) = delete;
    Prefix& operator=(const Prefix&) = delete;

private:
    std::string root_;
};

std::string hostPath(const WindowsPath& path) { return FileSystem::toHostPath(path); }

std::string bytesOf(const WindowsPath& file)
{
    std::ifstream in(hostPath(file), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void createFolder(const WindowsPath& folder) { FileSystem::createPath(folder); }

bool writeHostFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    return static_cast<bool>(out << bytes);
}

void createFolderOf(const WindowsPath& file)
{
    WindowsPath folder;
    folder.setToDirectoryOf(file);
    createFolder(folder);
}

// A user-options archive at `file` naming `settingsFile`; returns its bytes.
std::string writeUserOptions(const WindowsPath& file, const std::u16string& settingsFile)
{
    createFolderOf(file);
    auto settings = makeSmartPointer<Array>();
    settings->addWString(u"0001:0001", u"kept as it was", silent);
    settings->addStorable(u"0008:0002", makeSmartPointer<kvr::base::StorableWindowsPath>(WindowsPath(settingsFile)),
                          silent);
    auto archive = makeSmartPointer<kvr::util::EncryptedZipArchive>(file, kvr::util::Archive::ModeCreate, false);
    archive->setModuleId(2);
    archive->writeArray(WindowsPath(u"UserSettings.xml"), settings);
    archive->close();
    return bytesOf(file);
}

// A CMM settings file of a machine of type 7.
void writeCmmSettings(const WindowsPath& file)
{
    createFolderOf(file);
    auto data = makeSmartPointer<Array>();
    data->addInt(u"Type", 7, silent);
    data->addDouble(u"Accuracy", 0.0015, silent);
    data->addWString(u"SerialNumberSuffix", u"E4713", silent);
    kvr::mch::cmm::CmmProperties properties;
    properties.fromArray(*data, false);
    kvr::base::SmartPointer<kvr::mch::cmm::CmmPropertiesData> holder(new kvr::mch::cmm::CmmPropertiesData);
    holder->storeObject(properties, silent);
    auto archive = makeSmartPointer<kvr::util::EncryptedZipArchive>(file, kvr::util::Archive::ModeCreate, false);
    archive->setModuleId(2);
    archive->writeArray(WindowsPath(u"cmm.xml"), holder);
    archive->close();
}

const WindowsPath installDir(u"C:\\Target");
const WindowsPath machine(u"C:\\Cmm\\machine.cmm");

WindowsPath dataFolder(const std::u16string& relative)
{
    return kvr::app::installer::getProductDataRoot() / WindowsPath(relative);
}

std::u16string numbered(const char16_t* prefix, int i) { return prefix + kvr::StringConverter::intToWString(i); }

// The name of a data directory of its own for each number: a released build of 1.4
// (each part of a version is a byte, and a released build is even).
std::string versionFolder(int i) { return "1.4." + std::to_string(i / 100) + "-" + std::to_string(2 + 2 * (i % 100)); }

// A data directory of its own for each of `count` archives, below the host folder
// `parent`.
bool plantArchives(const std::string& parent, int count, const std::string& bytes)
{
    for (int i = 0; i < count; ++i) {
        const std::string folder = parent + "/" + versionFolder(i);
        if (::mkdir(folder.c_str(), 0755) != 0 || !writeHostFile(folder + "/Vorn.uopt", bytes))
            return false;
    }
    return true;
}

// Times the scan over the planted prefix, round after round, checking its result.
void scanRounds(benchmark::State& state,
                const std::function<std::string(const std::vector<PreviousInstallation>&)>& check)
{
    double found = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const std::vector<PreviousInstallation> list = kvr::app::installer::findPreviousInstallations(installDir);
        state.SetIterationTime(secondsSince(start));
        if (const std::string fault = check(list); !fault.empty()) {
            state.SkipWithError(fault.c_str());
            return;
        }
        found = static_cast<double>(list.size());
    }
    state.counters["entries"] = found;
}

// The check of a scan over `planted` archives of one kind: each entry found in `state`
// (the scan may stop at its bound, and then finds fewer).
std::function<std::string(const std::vector<PreviousInstallation>&)>
foundAs(kvr::app::installer::SettingsFileState state, int planted)
{
    return [=](const std::vector<PreviousInstallation>& list) -> std::string {
        if (list.empty() || list.size() > static_cast<std::size_t>(planted) ||
            !std::all_of(list.begin(), list.end(),
                         [&](const PreviousInstallation& entry) { return entry.state == state; }))
            return "the planted archives were not found as they are";
        return {};
    };
}

// Gives the archive "Vorn.uopt" in the host folder `folder` that many names in all
// (hard links of it beside it).
bool plantNames(const std::string& folder, int names)
{
    for (int i = 1; i < names; ++i)
        if (::link((folder + "/Vorn.uopt").c_str(), (folder + "/Vorn " + std::to_string(i) + ".uopt").c_str()) != 0)
            return false;
    return true;
}

// Plants a chain of `levels` folders "a" below the host folder `top`, level by level as
// a user would with mkdir and cd, so that no path of the chain is ever longer than one
// name, then runs the Python statements `atBottom` in the deepest (with `argument` as
// sys.argv[3]).
bool plantChain(const std::string& top, int levels, const std::string& atBottom, const std::string& argument = {})
{
    const std::string plant = "python3 -c \"import os, shutil, sys\n"
                              "os.chdir(sys.argv[1])\n"
                              "for _ in range(int(sys.argv[2])):\n"
                              "    os.mkdir('a'); os.chdir('a')\n" +
                              atBottom + "\" '" + top + "' " + std::to_string(levels) + " '" + argument + "'";
    return std::system(plant.c_str()) == 0;
}

void BM_ScanNestedFolders(benchmark::State& state)
{
    const Prefix prefix;
    const int levels = static_cast<int>(state.range(0));
    writeCmmSettings(machine);
    const std::string archive = writeUserOptions(dataFolder(u"1.4\\1.4.0") + u"Vorn.uopt", machine.getText());
    if (archive.empty() || !plantChain(hostPath(kvr::app::installer::getProductDataRoot()), levels,
                                       "os.mkdir('1.4.0'); shutil.copy(sys.argv[3], '1.4.0/Vorn.uopt')",
                                       hostPath(dataFolder(u"1.4\\1.4.0") + u"Vorn.uopt"))) {
        state.SkipWithError("the chain could not be planted");
        return;
    }
    scanRounds(state, [](const std::vector<PreviousInstallation>& list) -> std::string {
        const auto ordinary = std::find_if(list.begin(), list.end(), [](const PreviousInstallation& entry) {
            return entry.directory == dataFolder(u"1.4\\1.4.0");
        });
        if (ordinary == list.end() || ordinary->state != kvr::app::installer::Usable || list.size() > 2)
            return "the ordinary installation was not found as it is";
        return {};
    });
}

void BM_ScanHardLinks(benchmark::State& state)
{
    const Prefix prefix;
    const int names = static_cast<int>(state.range(0));
    writeCmmSettings(machine);
    const WindowsPath folder = dataFolder(u"1.4\\1.4.0");
    writeUserOptions(folder + u"Vorn.uopt", machine.getText());
    if (!plantNames(hostPath(folder), names)) {
        state.SkipWithError("the links could not be planted");
        return;
    }
    scanRounds(state, foundAs(kvr::app::installer::Usable, names));
}

void BM_ScanDistinctArchives(benchmark::State& state)
{
    const Prefix prefix;
    const int archives = static_cast<int>(state.range(0));
    writeCmmSettings(machine);
    const std::string bytes = writeUserOptions(dataFolder(u"1.4") + u"Vorn.uopt", machine.getText());
    const std::string parent = hostPath(dataFolder(u"1.4"));
    ::unlink((parent + "/Vorn.uopt").c_str());
    if (!plantArchives(parent, archives, bytes)) {
        state.SkipWithError("the archives could not be planted");
        return;
    }
    scanRounds(state, foundAs(kvr::app::installer::Usable, archives));
}

void BM_ScanWideRoot(benchmark::State& state)
{
    const Prefix prefix;
    const int archives = static_cast<int>(state.range(0));
    const WindowsPath root = kvr::app::installer::getProductDataRoot();
    const std::string bytes = writeUserOptions(root + u"Vorn.uopt", (root + u"nope.cmm").getText());
    const std::string rootHost = hostPath(root);
    ::unlink((rootHost + "/Vorn.uopt").c_str());
    bool planted = plantArchives(rootHost, archives, bytes);
    for (int i = archives; i < 200000 && planted; ++i)
        planted = ::mkdir((rootHost + "/f" + std::to_string(i)).c_str(), 0755) == 0;
    if (!planted) {
        state.SkipWithError("the folders could not be planted");
        return;
    }
    scanRounds(state, foundAs(kvr::app::installer::NotFound, archives));
}

void BM_ScanDeepSettingsFile(benchmark::State& state)
{
    const Prefix prefix;
    const int levels = static_cast<int>(state.range(0));
    std::u16string deep = u"C:\\deep";
    for (int i = 0; i < levels; ++i)
        deep += u"\\a";
    const WindowsPath settingsFile = WindowsPath(deep) + u"machine.cmm";
    createFolder(WindowsPath(u"C:\\deep"));
    const WindowsPath folder = dataFolder(u"1.4\\1.4.0");
    writeUserOptions(folder + u"Vorn.uopt", settingsFile.getText());
    if (!plantChain(hostPath(WindowsPath(u"C:\\deep")), levels, "open('machine.cmm', 'wb').close()") ||
        !plantNames(hostPath(folder), 1000)) {
        state.SkipWithError("the tree could not be planted");
        return;
    }
    // An empty file where the search looks for it, which it cannot read; none where the
    // folder is out of its reach.
    scanRounds(state, foundAs(deep.size() <= 259 ? kvr::app::installer::Corrupt : kvr::app::installer::NotFound, 1000));
}

void BM_ScanInflatingArchives(benchmark::State& state)
{
    const Prefix prefix;
    const int archives = static_cast<int>(state.range(0));
    const WindowsPath file = dataFolder(u"1.4") + u"Vorn.uopt";
    createFolderOf(file);
    auto settings = makeSmartPointer<Array>();
    // Texts of 2 Mi characters, each well within the bound of one text, as UTF-16 a
    // little more than the bound of the entry together.
    for (int i = 0; i < 8; ++i)
        settings->addWString(numbered(u"0001:", i), std::u16string(2u << 20, u'x'), silent);
    {
        auto archive = makeSmartPointer<kvr::util::EncryptedZipArchive>(file, kvr::util::Archive::ModeCreate, false);
        archive->setModuleId(2);
        archive->writeArray(WindowsPath(u"UserSettings.xml"), settings);
        archive->close();
    }
    const std::string bytes = bytesOf(file);
    const std::string parent = hostPath(dataFolder(u"1.4"));
    ::unlink((parent + "/Vorn.uopt").c_str());
    if (bytes.empty() || !plantArchives(parent, archives, bytes)) {
        state.SkipWithError("the archives could not be planted");
        return;
    }
    state.counters["archive_bytes"] = static_cast<double>(bytes.size());
    scanRounds(state, foundAs(kvr::app::installer::LocationUnknown, archives));
}

// Writes `count` new files into `folder`; the seconds it took, or a negative number when
// a file did not come out as written.
double writeNewFiles(const WindowsPath& folder, int count, const std::string& bytes)
{
    std::filesystem::remove_all(hostPath(folder));
    createFolder(folder);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        kvr::os::ReplacementFile file(folder + numbered(u"File ", i));
        file.write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        file.commit();
    }
    const double seconds = secondsSince(start);
    for (int i = 0; i < count; i += std::max(1, count / 50))
        if (bytesOf(folder + numbered(u"File ", i)) != bytes)
            return -1;
    const auto names = std::filesystem::directory_iterator(hostPath(folder));
    const auto written = std::distance(std::filesystem::begin(names), std::filesystem::end(names));
    return written == count ? seconds : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_WriteNewFiles(benchmark::State& state)
{
    const Prefix prefix;
    const int count = static_cast<int>(state.range(0));
    const std::string bytes(1024, 'x');
    const WindowsPath shared = kvr::app::installer::getProductDataRoot() + u"Common";
    const WindowsPath programFiles(u"C:\\Program Files\\Vantrel\\Common");
    std::vector<double> sharedSeconds;
    std::vector<double> programFilesSeconds;
    bool sharedFirst = true;
    for (auto _ : state) {
        double round[2] = {};
        for (int turn = 0; turn < 2; ++turn) {
            const bool inShared = (turn == 0) == sharedFirst;
            round[inShared ? 0 : 1] = writeNewFiles(inShared ? shared : programFiles, count, bytes);
        }
        sharedFirst = !sharedFirst;
        if (round[0] < 0 || round[1] < 0) {
            state.SkipWithError("a file did not come out as written");
            return;
        }
        sharedSeconds.push_back(round[0]);
        programFilesSeconds.push_back(round[1]);
        state.SetIterationTime(round[0] + round[1]);
    }
    state.counters["shared_s"] = median(sharedSeconds);
    state.counters["program_files_s"] = median(programFilesSeconds);
    state.counters["ratio"] = median(sharedSeconds) / median(programFilesSeconds);
}

// The rounds of every row, timed by the rows themselves.
void inRounds(benchmark::internal::Benchmark* row)
{
    row->UseManualTime()->Iterations(rounds())->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_ScanNestedFolders)->Arg(2000)->Arg(4000)->Arg(10000)->Apply(inRounds);
BENCHMARK(BM_ScanHardLinks)->Arg(1000)->Arg(10000)->Arg(50000)->Apply(inRounds);
BENCHMARK(BM_ScanDistinctArchives)->Arg(1000)->Arg(10000)->Apply(inRounds);
BENCHMARK(BM_ScanWideRoot)->Arg(100)->Arg(1000)->Arg(4000)->Apply(inRounds);
BENCHMARK(BM_ScanDeepSettingsFile)->Arg(100)->Arg(1000)->Arg(10000)->Apply(inRounds);
BENCHMARK(BM_ScanInflatingArchives)->Arg(10)->Arg(1000)->Apply(inRounds);
BENCHMARK(BM_WriteNewFiles)->Arg(1000)->Arg(5000)->Arg(10000)->Apply(inRounds);

BENCHMARK_MAIN();
