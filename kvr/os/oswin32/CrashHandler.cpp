/*
 * Prepares a fault report ahead of time and hands it to the host layer, which does the signal
 * work. An install while no report is active gathers the report path and the module lines; an
 * install after that only gives the calling thread its alternate stack. Install and uninstall
 * share one lock, so the check and the setup that follows cannot interleave with another thread.
 * Host refusals become one exception, which framework threads log rather than pass on.
 */
#include "kvr/os/oswin32/CrashHandler.h"

#include "host/CrashReport.h"
#include "host/Paths.h"
#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/ProductVersion.h"
#include "kvr/SoftwareModule.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/thread/Thread.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/oswin32/Messages.h"

#include <mutex>

namespace kvr::os {

namespace {

constexpr char16_t developerTextMarker = u'\uE000';

// Removes at most one marker, and only at the front, so the module name can go into a file name.
std::u16string withoutMarker(std::u16string text)
{
    if (!text.empty() && text.front() == developerTextMarker)
        text.erase(0, 1);
    return text;
}

[[noreturn]] void raiseNotInstalled()
{
    // The system's last error text is read here, so call this straight after the failing step,
    // before another call can replace it.
    throw Exception(LogTextBase(&cat::MSG_CrashHandlerNotInstalled),
                    KVR_SITE(cat::FNC_installCrashHandler, cat::CLS_CrashHandler),
                    std::make_unique<LogDataWString>(markDeveloperText(getLastErrorText())));
}

std::mutex& installLock()
{
    static std::mutex lock;
    return lock;
}

// A framework thread cannot take an exception from its start: a failure is logged.
void installForFrameworkThread()
{
    try {
        CrashHandler::installCrashHandler();
    } catch (const Exception& e) {
        Log::write(e);
    }
}

} // namespace

WindowsPath CrashHandler::getReportPath()
{
    const std::u16string name =
        withoutMarker(getSoftwareModuleLongName(currentProductVersion().getModuleId())) + u" Diagnostics.log";
    std::u16string folder = FileSystem::getPersonalDirectory().getText();
    // `C:\Docs` gains a backslash and `C:\` does not; an empty folder stays empty, leaving a bare
    // file name.
    if (!folder.empty() && folder.back() != u'\\')
        folder += u'\\';
    return WindowsPath(folder + name);
}

std::u16string CrashHandler::getExceptionName(std::uint32_t code)
{
    return StringConverter::fromUtf8(host::exceptionName(code));
}

void CrashHandler::installCrashHandler()
{
    std::lock_guard<std::mutex> locker(installLock());
    if (host::isCrashReportInstalled()) {
        if (!host::installThreadCrashStack())
            raiseNotInstalled();
        return;
    }
    // The documents folder may not exist yet; the handler can only create the file.
    std::u16string documents;
    if (!host::getSpecialFolderPath(host::CsidlPersonal, documents, true))
        raiseNotInstalled();
    host::CrashReportSetup setup;
    setup.reportPath = host::toHostPath(getReportPath().getText());
    if (setup.reportPath.empty())
        raiseNotInstalled();
    const AutoPointer<std::vector<SoftwareModule>> modules = getActiveSoftwareModules();
    // The lines are rendered now, as ordinary code, because translating and allocating are not
    // possible reliably inside a signal handler.
    for (const SoftwareModule& module : *modules)
        setup.moduleLines += StringConverter::toUtf8(tr(module.toWString(2))) + "\n";
    if (!host::installCrashReport(setup))
        raiseNotInstalled();
}

void CrashHandler::removeThreadCrashHandler() { host::removeThreadCrashStack(); }

void CrashHandler::uninstallCrashHandler()
{
    std::lock_guard<std::mutex> locker(installLock());
    host::uninstallCrashReport();
}

void CrashHandler::enableForFrameworkThreads()
{
    base::setThreadCrashHandlerHooks({&installForFrameworkThread, &CrashHandler::removeThreadCrashHandler});
}

} // namespace kvr::os
