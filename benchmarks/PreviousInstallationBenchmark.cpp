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
// BM_ScanPlantedBesideLayout/<kind>: an ordinary installation ("1.4\1.4.0") and, beside
//   it, what a local user plants in a second: 0 1,000 empty files "*.uopt" in the data
//   root, 1 the same in a folder "0\x", 2 1,000,001 names (hard links of an empty file)
//   in the data root, 3 200,000 empty folders there. The ordinary installation must be
//   offered.
// BM_ScanManyEntryArchives/<archives>: that many user-options archives, each a file of
//   its own in a data directory of its own, of 65,535 empty entries each (5.6 MB).
// BM_ScanLongNames/<bytes>/<where>: 1,000,000 names of that many bytes ending in ".uopt"
//   (hard links of empty files), which sort after "Vorn.uopt", beside the user options
//   of an ordinary installation in its data directory ("1.4\1.4.0", where 0) or in the
//   data root (where 1): 250 bytes make paths longer than the search takes, 200 bytes do
//   not. The ordinary installation must be offered.
// BM_ScanLargeFolder/<names>: that many names (hard links) of one user-options archive
//   naming a CMM settings file missing in a folder of 2,200,000 names outside the data
//   root.
// BM_TakeOverIntoLargeFolder: the take-over (import) of an ordinary installation when
//   the data directory of the version being installed ("1.5\1.5.0") was made in
//   advance holding 2,200,000 names, and, as the reference in the same round, into an
//   empty one. Counters: large_s and empty_s (the median take-over of each), ratio,
//   scan_s (the median scan before the take-over into the large folder).
// BM_WriteNewFiles/<files>: that many new files of 1 KB written through ReplacementFile
//   into one folder below C:\ProgramData and into one below C:\Program Files, in an
//   order that turns from round to round. Counters: shared_s and program_files_s (the
//   median round of each), ratio (shared over program files; the goal is at most 2).
//
// The folder of 2,200,000 names is planted once per process (in some 45 s) outside every
// prefix, and moved where a case needs it. Every round starts with no listing kept by
// the host's look-ups, as a new installer process does.
//
// Every round checks what it made: the entries the scan found and their states (the
// search may stop at its bound on the archives it reads, and then finds fewer than were
// planted), the files written and their bytes. Counter peak_MB: the highest peak of this
// process's resident memory in a round (VmHWM, reset to the current size through
// clear_refs before each). The goals: every scan and every take-over under 10 s, peak
// memory under 500 MB. Rounds: $KVR_BENCH_ROUNDS (3 by default).

#include "host/FolderNames.h"
#include "kvr/app/installer/LibraryRegistrations.h"
#include "kvr/app/installer/PreviousInstallation.h"
#include "kvr/app/installer/SettingsUpgrade.h"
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
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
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

// Each round starts as a new installer does, with no listing of a folder kept by the
// host's look-ups: setting the bound on the names they keep forgets every folder.
void forgetKeptListings() { host::setKeptNamesBound(host::setKeptNamesBound(0)); }

// The peak resident memory of this process is set back to its current size.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The peak resident memory of this process (VmHWM) in megabytes; 0 when unknown.
double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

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
    double peak = 0;
    for (auto _ : state) {
        forgetKeptListings();
        resetPeakMemory();
        const Clock::time_point start = Clock::now();
        const std::vector<PreviousInstallation> list = kvr::app::installer::findPreviousInstallations(installDir);
        state.SetIterationTime(secondsSince(start));
        peak = std::max(peak, peakMegabytes());
        if (const std::string fault = check(list); !fault.empty()) {
            state.SkipWithError(fault.c_str());
            return;
        }
        found = static_cast<double>(list.size());
    }
    state.counters["entries"] = found;
    state.counters["peak_MB"] = peak;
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The check that the ordinary installation "1.4\1.4.0" was offered as it is.
std::string ordinaryOffered(const std::vector<PreviousInstallation>& list)
{
    const auto ordinary = std::find_if(list.begin(), list.end(), [](const PreviousInstallation& entry) {
        return entry.directory == dataFolder(u"1.4\\1.4.0");
    });
    if (ordinary == list.end() || ordinary->state != kvr::app::installer::Usable)
        return "the ordinary installation was not offered";
    return {};
}

// Gives `count` names to empty files in the host folder `folder`: hard links, each file
// taking at most 60,000 names (ext4 gives one at most 65,000), as a user plants them
// fast, without an inode for each. The names are `stem`, a number and `suffix`, made
// `length` bytes long with "x" after the stem where they would be shorter.
bool plantLinks(const std::string& folder, const std::string& stem, int count, const std::string& suffix = {},
                std::size_t length = 0)
{
    const int at = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0)
        return false;
    std::string source;
    bool planted = true;
    for (int i = 0; i < count && planted; ++i) {
        const std::string number = std::to_string(i) + suffix;
        const std::string name =
            stem + std::string(length > stem.size() + number.size() ? length - stem.size() - number.size() : 0, 'x') +
            number;
        if (i % 60000 == 0) {
            const int file = ::openat(at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            planted = file >= 0 && ::close(file) == 0;
            source = name;
        } else {
            planted = ::linkat(at, source.c_str(), at, name.c_str(), 0) == 0;
        }
    }
    ::close(at);
    return planted;
}

void BM_ScanPlantedBesideLayout(benchmark::State& state)
{
    const Prefix prefix;
    writeCmmSettings(machine);
    writeUserOptions(dataFolder(u"1.4\\1.4.0") + u"Vorn.uopt", machine.getText());
    const std::string root = hostPath(kvr::app::installer::getProductDataRoot());
    bool planted = true;
    switch (state.range(0)) {
    case 0:
        planted = plantLinks(root, "", 1000, ".uopt");
        break;
    case 1:
        planted = ::mkdir((root + "/0").c_str(), 0755) == 0 && ::mkdir((root + "/0/x").c_str(), 0755) == 0;
        for (int i = 0; i < 1000 && planted; ++i)
            planted = writeHostFile(root + "/0/x/" + std::to_string(i) + ".uopt", {});
        break;
    case 2:
        planted = plantLinks(root, "name ", 1000001);
        break;
    default:
        for (int i = 0; i < 200000 && planted; ++i)
            planted = ::mkdir((root + "/f" + std::to_string(i)).c_str(), 0755) == 0;
        break;
    }
    if (!planted) {
        state.SkipWithError("the planted files could not be made");
        return;
    }
    scanRounds(state, ordinaryOffered);
}

void BM_ScanLongNames(benchmark::State& state)
{
    const Prefix prefix;
    writeCmmSettings(machine);
    const WindowsPath folder = dataFolder(u"1.4\\1.4.0");
    writeUserOptions(folder + u"Vorn.uopt", machine.getText());
    const std::string planted = hostPath(state.range(1) == 0 ? folder : kvr::app::installer::getProductDataRoot());
    if (!plantLinks(planted, "x", 1000000, ".uopt", static_cast<std::size_t>(state.range(0)))) {
        state.SkipWithError("the names could not be planted");
        return;
    }
    scanRounds(state, ordinaryOffered);
}

// A ZIP archive of `count` empty stored entries and nothing else, as small as the format
// allows (some 85 bytes an entry).
std::string manyEntryArchive(int count)
{
    std::string local;
    std::string central;
    auto put16 = [](std::string& out, unsigned value) {
        out.push_back(char(value & 0xFF));
        out.push_back(char((value >> 8) & 0xFF));
    };
    auto put32 = [&](std::string& out, std::uint32_t value) {
        put16(out, value & 0xFFFF);
        put16(out, value >> 16);
    };
    for (int i = 0; i < count; ++i) {
        const std::string name = "e" + std::to_string(i);
        const auto offset = static_cast<std::uint32_t>(local.size());
        put32(local, 0x04034B50);
        put16(local, 10);                       // version needed
        for (int field = 0; field < 4; ++field) // flags, method, time, date
            put16(local, 0);
        for (int field = 0; field < 3; ++field) // CRC, sizes
            put32(local, 0);
        put16(local, static_cast<unsigned>(name.size()));
        put16(local, 0);
        local += name;
        put32(central, 0x02014B50);
        put16(central, 20); // made by
        put16(central, 10);
        for (int field = 0; field < 4; ++field)
            put16(central, 0);
        for (int field = 0; field < 3; ++field)
            put32(central, 0);
        put16(central, static_cast<unsigned>(name.size()));
        for (int field = 0; field < 4; ++field) // extra, comment, disk, internal attributes
            put16(central, 0);
        put32(central, 0); // external attributes
        put32(central, offset);
        central += name;
    }
    std::string end;
    put32(end, 0x06054B50);
    put16(end, 0);
    put16(end, 0);
    put16(end, static_cast<unsigned>(count));
    put16(end, static_cast<unsigned>(count));
    put32(end, static_cast<std::uint32_t>(central.size()));
    put32(end, static_cast<std::uint32_t>(local.size()));
    put16(end, 0);
    return local + central + end;
}

void BM_ScanManyEntryArchives(benchmark::State& state)
{
    const Prefix prefix;
    const int archives = static_cast<int>(state.range(0));
    const std::string bytes = manyEntryArchive(65535);
    createFolder(dataFolder(u"1.4"));
    if (!plantArchives(hostPath(dataFolder(u"1.4")), archives, bytes)) {
        state.SkipWithError("the archives could not be planted");
        return;
    }
    state.counters["archive_bytes"] = static_cast<double>(bytes.size());
    scanRounds(state, foundAs(kvr::app::installer::LocationUnknown, archives));
}

// The folder of 2,200,000 names, planted on first use and removed when the process
// ends. At rest it lies outside every prefix, in a folder of its own.
class LargeFolder {
public:
    static constexpr int names = 2200000;

    static LargeFolder& instance()
    {
        static LargeFolder folder;
        return folder;
    }
    LargeFolder(const LargeFolder&) = delete;
    LargeFolder& operator=(const LargeFolder&) = delete;

    // Empty when it could not be planted.
    const std::string& path() const { return path_; }
    // Where it rests, as a Windows path (through Z:).
    WindowsPath windowsPath() const { return FileSystem::fromHostPath(path_); }

    // Moves it to the host path `place` (whose folder exists) and back at the end of
    // the scope.
    class Moved {
    public:
        Moved(const LargeFolder& folder, std::string place) : from_(folder.path()), to_(std::move(place))
        {
            moved_ = ::rename(from_.c_str(), to_.c_str()) == 0;
        }
        ~Moved()
        {
            if (moved_)
                ::rename(to_.c_str(), from_.c_str());
        }
        Moved(const Moved&) = delete;
        Moved& operator=(const Moved&) = delete;
        bool moved() const { return moved_; }

    private:
        std::string from_;
        std::string to_;
        bool moved_ = false;
    };

private:
    LargeFolder()
    {
        std::string parent = "/tmp";
        if (const char* given = std::getenv("KVR_BENCH_DIR"); given && *given)
            parent = given;
        std::string pattern = parent + "/kvr-large-folder-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return;
        top_ = pattern;
        const std::string folder = top_ + "/large";
        if (::mkdir(folder.c_str(), 0755) == 0 && plantLinks(folder, "File ", names))
            path_ = folder;
    }
    ~LargeFolder()
    {
        if (!top_.empty()) [[maybe_unused]]
            const int removed = std::system(("rm -rf '" + top_ + "'").c_str());
    }

    std::string top_;
    std::string path_;
};

void BM_ScanLargeFolder(benchmark::State& state)
{
    const LargeFolder& large = LargeFolder::instance();
    if (large.path().empty()) {
        state.SkipWithError("the large folder could not be planted");
        return;
    }
    const Prefix prefix;
    const int names = static_cast<int>(state.range(0));
    const WindowsPath folder = dataFolder(u"1.4\\1.4.0");
    writeUserOptions(folder + u"Vorn.uopt", (large.windowsPath() + u"machine.cmm").getText());
    if (!plantNames(hostPath(folder), names)) {
        state.SkipWithError("the links could not be planted");
        return;
    }
    scanRounds(state, foundAs(kvr::app::installer::NotFound, names));
}

// The take-over of the ordinary installation's settings (import) after a scan; the
// seconds of the take-over, or a negative number when its files did not come out as
// they should. `scanSeconds` receives the scan's.
double takeOver(double& scanSeconds)
{
    using namespace kvr::app::installer;
    Clock::time_point start = Clock::now();
    const std::vector<PreviousInstallation> list = findPreviousInstallations(installDir);
    scanSeconds = secondsSince(start);
    const auto ordinary = std::find_if(list.begin(), list.end(), [](const PreviousInstallation& entry) {
        return entry.directory == dataFolder(u"1.4\\1.4.0") && entry.state == Usable;
    });
    if (ordinary == list.end())
        return -1;
    SettingsUpgradeChoice choice;
    choice.haveInstallations = true;
    choice.selected = &*ordinary;
    const WindowsPath data = getDataDirectory();
    start = Clock::now();
    const std::optional<kvr::LogItem> leftOut = upgradeSettings(choice, data);
    const double seconds = secondsSince(start);
    const auto archive =
        makeSmartPointer<kvr::util::EncryptedZipArchive>(data + u"Vorn.uopt", kvr::util::Archive::ModeReadOnly, false);
    const auto stored = archive->readArray(WindowsPath(u"UserSettings.xml"))->getStorable(u"0008:0002");
    const auto* named = dynamic_cast<const kvr::base::StorableWindowsPath*>(stored.get());
    archive->close();
    const bool written = !leftOut && named && named->getPath() == data + u"machine.cmm" &&
                         bytesOf(data + u"machine.cmm") == bytesOf(machine);
    for (const char* file : {"Vorn.uopt", "machine.cmm"})
        ::unlink((hostPath(data) + "/" + file).c_str());
    return written ? seconds : -1;
}

void BM_TakeOverIntoLargeFolder(benchmark::State& state)
{
    const LargeFolder& large = LargeFolder::instance();
    if (large.path().empty()) {
        state.SkipWithError("the large folder could not be planted");
        return;
    }
    const Prefix prefix;
    writeCmmSettings(machine);
    writeUserOptions(dataFolder(u"1.4\\1.4.0") + u"Vorn.uopt", machine.getText());
    const WindowsPath data = kvr::app::installer::getDataDirectory();
    createFolderOf(data + u"x");
    std::vector<double> largeSeconds;
    std::vector<double> emptySeconds;
    std::vector<double> scanSeconds;
    double peak = 0;
    bool largeFirst = true;
    for (auto _ : state) {
        double round[2] = {};
        for (int turn = 0; turn < 2; ++turn) {
            const bool inLarge = (turn == 0) == largeFirst;
            double scan = 0;
            forgetKeptListings();
            if (inLarge) {
                ::rmdir(hostPath(data).c_str());
                const LargeFolder::Moved moved(large, hostPath(data));
                resetPeakMemory();
                round[0] = moved.moved() ? takeOver(scan) : -1;
                peak = std::max(peak, peakMegabytes());
                scanSeconds.push_back(scan);
            } else {
                round[1] = takeOver(scan);
            }
            createFolder(data);
        }
        largeFirst = !largeFirst;
        if (round[0] < 0 || round[1] < 0) {
            state.SkipWithError("the take-over did not write its files as it should");
            return;
        }
        largeSeconds.push_back(round[0]);
        emptySeconds.push_back(round[1]);
        state.SetIterationTime(round[0]);
    }
    state.counters["large_s"] = median(largeSeconds);
    state.counters["empty_s"] = median(emptySeconds);
    state.counters["ratio"] = median(largeSeconds) / median(emptySeconds);
    state.counters["scan_s"] = median(scanSeconds);
    state.counters["peak_MB"] = peak;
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
BENCHMARK(BM_ScanPlantedBesideLayout)->DenseRange(0, 3)->Apply(inRounds);
BENCHMARK(BM_ScanManyEntryArchives)->Arg(100)->Apply(inRounds);
BENCHMARK(BM_ScanLongNames)->Args({250, 0})->Args({200, 0})->Args({200, 1})->Apply(inRounds);
BENCHMARK(BM_ScanLargeFolder)->Arg(1)->Arg(3)->Arg(1000)->Apply(inRounds);
BENCHMARK(BM_TakeOverIntoLargeFolder)->Apply(inRounds);
BENCHMARK(BM_WriteNewFiles)->Arg(1000)->Arg(5000)->Arg(10000)->Apply(inRounds);

BENCHMARK_MAIN();
