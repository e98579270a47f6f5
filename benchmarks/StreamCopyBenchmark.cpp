// Copying 256 MB through the buffered file stream and through the memory stream.
// The files live in $KVR_BENCH_DIR (default /tmp), reached through the Z: drive.

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/stream/MemoryStream.h"
#include "kvr/os/FileStream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace kvr::base;
using kvr::os::FileBase;
using kvr::os::WindowsPath;

// That is 268,435,456 bytes, which fits the 32-bit sizes of the streams. The fill loops below
// write whole blocks of 1 MiB, here 256 of them, so the value must stay a multiple of 1 MiB.
// Otherwise the source would be longer than copySize and the length checks after each copy would
// fail.
constexpr std::uint32_t copySize = 256u << 20;

std::string hostDirectory()
{
    const char* directory = std::getenv("KVR_BENCH_DIR");
    // A variable that is set but empty counts as unset, since an empty folder would put the files
    // into the root directory.
    return directory && *directory ? directory : "/tmp";
}

std::string hostPath(const char* name) { return hostDirectory() + "/" + name; }

WindowsPath windowsPath(const std::string& hostPath)
{
    // "/tmp/a.bin" becomes "Z:\tmp\a.bin". The host path has to be absolute, because nothing is
    // put between the drive and the text.
    std::u16string text = u"Z:" + kvr::StringConverter::fromUtf8(hostPath);
    for (char16_t& c : text)
        if (c == u'/')
            c = u'\\';
    return WindowsPath(text);
}

// Accepts and forgets every byte: the "> /dev/null" of the stream world.
class NullStream : public StreamBase {
public:
    std::uint32_t getSize() const override { return 0; }
    void setPosition(std::uint32_t) override {}
    std::uint32_t getPosition() const override { return 0; }
    std::uint32_t read(void*, std::uint32_t) override { return 0; }
    using StreamBase::write;
    // DoNotOptimize makes the pointer count as used, so the compiler can't drop the work that
    // produced it.
    void write(const void* data, std::uint32_t size) override { benchmark::DoNotOptimize(data), (void)size; }
    void close() override {}
    void flush() override {}
    bool isOpen() const override { return true; }
};

const std::string& sourceFile()
{
    // The lambda runs on the first call alone and later calls return the stored name. If it
    // throws, the static stays uninitialized and the next call tries again.
    static const std::string path = [] {
        std::string name = hostPath("kvr-stream-bench-source.bin");
        auto stream = makeSmartPointer<BufferedFileStream>();
        stream->open(windowsPath(name), FileBase::ModeOverwrite);
        std::string block(1 << 20, '\0');
        // The low eight bits are kept. Each run of 4096 bytes is the previous one shifted by one
        // in value: byte 0 is 0 and byte 4096 is 1, so neighbouring blocks of that size differ.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 31 + i / 4096);
        for (std::uint32_t written = 0; written < copySize; written += static_cast<std::uint32_t>(block.size()))
            stream->write(block.data(), static_cast<std::uint32_t>(block.size()));
        stream->close();
        return name;
    }();
    return path;
}

// The benchmark's argument is the chunk size for copyFrom. The source file is made before the loop
// and so stays out of the time, while opening both streams and closing the target are inside it.
void fileToStream(benchmark::State& state, bool toFile)
{
    const WindowsPath source = windowsPath(sourceFile());
    const std::string targetName = hostPath("kvr-stream-bench-target.bin");
    for (auto _ : state) {
        auto reader = makeSmartPointer<BufferedFileStream>();
        reader->open(source, FileBase::ModeRead);
        SmartPointer<StreamBase> target;
        if (toFile) {
            auto writer = makeSmartPointer<BufferedFileStream>();
            writer->open(windowsPath(targetName), FileBase::ModeOverwrite);
            target = writer;
        } else {
            target = makeSmartPointer<NullStream>();
        }
        const std::uint32_t copied = target->copyFrom(*reader, static_cast<std::uint32_t>(state.range(0)));
        target->close();
        if (copied != copySize)
            state.SkipWithError("short copy");
    }
    // The cast makes the product 64 bits wide; 16 iterations already reach 2^32 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * copySize);
    // The source file stays, because further runs share it; main removes it at the end.
    if (toFile)
        std::remove(targetName.c_str());
}

void BM_BufferedFileStreamToNull(benchmark::State& state) { fileToStream(state, false); }
void BM_BufferedFileStreamToFile(benchmark::State& state) { fileToStream(state, true); }

// The position is left at the end of the data, so callers set it to 0 before they copy from or
// over the stream.
SmartPointer<MemoryStream> filledMemoryStream()
{
    auto stream = makeSmartPointer<MemoryStream>(copySize);
    std::string block(1 << 20, 'm');
    for (std::uint32_t written = 0; written < copySize; written += static_cast<std::uint32_t>(block.size()))
        stream->write(block.data(), static_cast<std::uint32_t>(block.size()));
    return stream;
}

// Into a new stream: the growth of the block, with the growth step as the argument.
void BM_MemoryStreamCopy(benchmark::State& state)
{
    const auto source = filledMemoryStream();
    for (auto _ : state) {
        // The copy before left the position at the end; without this the next one would find
        // nothing to read and report a short copy.
        source->setPosition(0);
        // The target is made and destroyed in each iteration, so its allocations and their release
        // are part of the time.
        auto target = makeSmartPointer<MemoryStream>(static_cast<std::uint32_t>(state.range(0)));
        const std::uint32_t copied = target->copyFrom(*source, StreamBase::defaultChunkSize);
        benchmark::DoNotOptimize(target->getData());
        if (copied != copySize)
            state.SkipWithError("short copy");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * copySize);
}

// Into a stream grown before: the copy alone.
void BM_MemoryStreamCopyIntoGrownStream(benchmark::State& state)
{
    const auto source = filledMemoryStream();
    // Filled to the full size up front, so each copy overwrites bytes that are already there.
    const auto target = filledMemoryStream();
    for (auto _ : state) {
        source->setPosition(0);
        target->setPosition(0);
        const std::uint32_t copied = target->copyFrom(*source, StreamBase::defaultChunkSize);
        benchmark::DoNotOptimize(target->getData());
        if (copied != copySize)
            state.SkipWithError("short copy");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * copySize);
}

} // namespace

// Chunks of 4096 bytes as the archive code copies, and of 64 KiB, which bypass the buffers.
BENCHMARK(BM_BufferedFileStreamToNull)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BufferedFileStreamToFile)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();
// Growth step 4096 as the common callers use it, and the expected total size.
BENCHMARK(BM_MemoryStreamCopy)->Arg(4096)->Arg(copySize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemoryStreamCopyIntoGrownStream)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Initialize takes the flags it knows out of argv, so it must run before the check for
    // arguments that are left over.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const kvr::Exception& e) {
        std::fprintf(stderr, "%s\n", kvr::StringConverter::toUtf8(e.toWString()).c_str());
        return 1;
    }
    benchmark::Shutdown();
    // The name must match the one in sourceFile. If a filter left out the file benchmarks, there
    // is nothing to remove and the ignored result does no harm.
    std::remove(hostPath("kvr-stream-bench-source.bin").c_str());
    return 0;
}
