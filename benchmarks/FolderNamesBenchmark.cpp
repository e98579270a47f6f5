// New files in one folder through the host layer, as an extraction makes them: each
// new name is first looked up ignoring letter case. The time per file should not grow
// with the number of files already in the folder.

#include "host/Files.h"
#include "host/Text.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fresh prefix folder for the process, removed at the end.
class Prefix {
public:
    Prefix()
    {
        char pattern[] = "/tmp/kvr-folder-names-XXXXXX";
        root_ = ::mkdtemp(pattern);
        ::setenv("WINEPREFIX", root_.c_str(), 1);
    }
    ~Prefix() { removeTree(root_); }

    static void removeTree(const std::string& path)
    {
        ::nftw(
            path.c_str(), [](const char* entry, const struct stat*, int, FTW*) { return ::remove(entry); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    std::string driveC() const { return root_ + "/drive_c"; }

private:
    std::string root_;
};

Prefix& prefix()
{
    static Prefix instance;
    return instance;
}

void BM_CreateFilesInOneFolder(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string folder = prefix().driveC() + "/Folder";
    for (auto _ : state) {
        state.PauseTiming();
        Prefix::removeTree(folder);
        ::mkdir(prefix().driveC().c_str(), 0777);
        ::mkdir(folder.c_str(), 0777);
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            // The lower-case folder name is itself found ignoring case, as an
            // archive's spelling of an existing folder would be.
            const std::u16string path = u"C:\\folder\\File " + host::fromUtf8(std::to_string(i)) + u".txt";
            const host::FileHandle file = host::createFile(path, host::GenericWrite, host::CreateNew);
            if (file == host::InvalidFileHandle || !host::closeHandle(file)) {
                state.SkipWithError("a file could not be created");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_CreateFilesInOneFolder)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
