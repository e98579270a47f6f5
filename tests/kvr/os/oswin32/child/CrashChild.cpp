// Crashes as its first argument says, with the crash handler installed:
//   null-write, divide-by-zero, abort, thread-stack-overflow, two-threads
// Before it faults it prints "LINE <n>" with the source line of the faulting
// statement. Any allocation after the fault ends it with exit code 97 and
// "ALLOCATED AFTER THE FAULT" on standard error: the handler must allocate nothing.

#include "kvr/SoftwareModule.h"
#include "kvr/base/thread/Thread.h"
#include "kvr/os/oswin32/CrashHandler.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<bool> faulted = false;
// Never reached: the stack ends first.
volatile int depthLimit = -1;

void allocatedAfterFault()
{
    const char message[] = "ALLOCATED AFTER THE FAULT\n";
    (void)!::write(2, message, sizeof message - 1);
    ::_exit(97);
}

void announce(int line)
{
    std::printf("LINE %d\n", line);
    std::fflush(stdout);
    faulted = true;
}

// The undefined-behaviour checks would stop these before the processor faults.
__attribute__((noinline, no_sanitize("undefined"))) void writeThroughNull(volatile int* target)
{
    announce(__LINE__ + 1);
    *target = 1;
}

__attribute__((noinline, no_sanitize("undefined"))) int divide(int divisor)
{
    volatile int by = divisor;
    announce(__LINE__ + 1);
    return 100 / by;
}

__attribute__((noinline)) int recurse(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == depthLimit)
        return frame[0];
    return recurse(depth + 1) + frame[0];
}

struct OverflowingBody {
    bool run()
    {
        faulted = true;
        recurse(0);
        return false;
    }
};

} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator calls this for every allocation.
extern "C" void __sanitizer_malloc_hook(const volatile void*, std::size_t)
{
    if (faulted.load())
        allocatedAfterFault();
}
#else
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* malloc(std::size_t size)
{
    if (faulted.load())
        allocatedAfterFault();
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size)
{
    if (faulted.load())
        allocatedAfterFault();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, std::size_t size)
{
    if (faulted.load())
        allocatedAfterFault();
    return __libc_realloc(block, size);
}
#endif

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const char* scenario = argv[1];
    kvr::setSoftwareModuleActive(kvr::installerModuleId, true);
    kvr::os::CrashHandler::enableForFrameworkThreads();
    kvr::os::CrashHandlerInstallation crashHandler;

    if (std::strcmp(scenario, "null-write") == 0) {
        writeThroughNull(nullptr);
    } else if (std::strcmp(scenario, "divide-by-zero") == 0) {
        return divide(0);
    } else if (std::strcmp(scenario, "abort") == 0) {
        announce(__LINE__ + 1);
        std::abort();
    } else if (std::strcmp(scenario, "thread-stack-overflow") == 0) {
        OverflowingBody body;
        kvr::base::Thread thread(&body, &OverflowingBody::run, u"Overflow");
        thread.getValidBody()->start();
        thread.getValidBody()->join();
    } else if (std::strcmp(scenario, "two-threads") == 0) {
        std::atomic<int> ready = 0;
        auto crash = [&] {
            kvr::os::CrashHandlerInstallation threadHandler;
            ++ready;
            while (ready.load() < 2) {
            }
            writeThroughNull(nullptr);
        };
        std::thread first(crash), second(crash);
        first.join();
        second.join();
    }
    return 3; // no fault
}
