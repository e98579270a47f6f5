/*
 * Keeps two process-wide flags and starts no runtime. initializeCom() sets the first and registers
 * uninitializeCom() to clear it at exit; the security flag is never cleared here.
 */
#include "kvr/os/win32/com/Com.h"

#include "kvr/Log.h"

#include <atomic>
#include <mutex>

namespace kvr::os::win32::com {

namespace {

std::mutex& comLock()
{
    static std::mutex lock;
    return lock;
}

std::atomic<bool> comInitialized = false;
std::atomic<bool> comSecurityInitialized = false;

} // namespace

void initializeCom()
{
    if (comInitialized.load())
        return;
    std::lock_guard<std::mutex> locker(comLock());
    // Second check under the lock: another thread may have finished since the first check, and the
    // exit function would then be registered twice.
    if (comInitialized.load())
        return;
    registerExitFunction(&uninitializeCom, 0);
    comInitialized.store(true);
}

void uninitializeCom()
{
    if (!comInitialized.load())
        return;
    std::lock_guard<std::mutex> locker(comLock());
    comInitialized.store(false);
}

bool isComInitialized() { return comInitialized.load(); }

bool initializeComSecurity()
{
    comSecurityInitialized.store(true);
    return true;
}

void markComSecurityInitialized() { comSecurityInitialized.store(true); }

bool isComSecurityInitialized() { return comSecurityInitialized.load(); }

} // namespace kvr::os::win32::com
