/*
 * Runs the installer from its command line to its exit code. The arguments are checked first, then
 * the framework is prepared and crash reports are switched on, and only after that are the Qt
 * application and the wizard created. Caught failures are turned into log items by one helper, so
 * the same text can go to the standard error and, once Qt exists, into a message box. The order
 * matters: libraries register before the transition registry closes, and the permission sets are
 * created before the GUI and outlive it.
 */
#include "kvr/app/entry/Startup.h"

#include "kvr/Exception.h"
#include "kvr/SoftwareModule.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/Utf8.h"
#include "kvr/app/entry/Messages.h"
#include "kvr/app/installer/InstallationWizard.h"
#include "kvr/app/installer/LibraryRegistrations.h"
#include "kvr/base/version/VersionTransitionRegistry.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/ModuleFileName.h"
#include "kvr/os/oswin32/CrashHandler.h"
#include "kvr/ui/qt/base/LogMessageBox.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

namespace kvr::app::entry {

namespace {

constexpr std::uint16_t installerModuleId = 4;
constexpr char captionOption[] = "/Caption";

void writeToStandardError(const kvr::LogItemBase& failure)
{
    const std::string text = StringConverter::toUtf8(failure.toWString());
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

// Any failure as a framework error that can be shown; a framework error as it is.
std::unique_ptr<kvr::LogItemBase> asLogItem(std::exception_ptr failure)
{
    const LogLocation site = KVR_SITE(cat::FNC_main, cat::CLS_Startup);
    try {
        // Rethrowing lets the catch clauses sort the failure by its type. The pointer must not be
        // null, which holds for the callers here because they pass current_exception from inside a
        // handler.
        std::rethrow_exception(failure);
    } catch (const kvr::LogItem& item) {
        return std::make_unique<kvr::LogItem>(item);
    } catch (const std::exception& standard) {
        return std::make_unique<Exception>(
            LogText(&cat::MSG_StartupFailed, markDeveloperText(StringConverter::fromUtf8(standard.what()))), site);
    } catch (...) {
        return std::make_unique<Exception>(LogText(&cat::MSG_StartupFailed, markDeveloperText(u"unknown")), site);
    }
}

kvr::os::WindowsPath getOwnPath()
{
    kvr::os::WindowsPath path = kvr::os::getModuleFileName();
    if (path.isEmpty())
        throw Exception(LogText(&cat::MSG_OwnPathUnknown, markDeveloperText(kvr::os::getLastErrorText())),
                        KVR_SITE(cat::FNC_getOwnPath, cat::CLS_Startup));
    return path;
}

} // namespace

std::u16string widenArgument(std::string_view bytes)
{
    std::u16string wide;
    // UTF-16 never needs more units than UTF-8 needs bytes, so one reservation is enough.
    wide.reserve(bytes.size());
    while (!bytes.empty()) {
        const utf8::Sequence sequence = utf8::decodeSequence(bytes);
        if (sequence.status == utf8::Status::Valid) {
            utf8::appendUtf16(wide, sequence.value);
            bytes.remove_prefix(sequence.length);
        } else {
            // The cast keeps a signed char from widening as a negative value: the byte 0xFC
            // becomes U+00FC, not U+FFFC. Only this one byte is consumed, so decoding is tried
            // again at the next one.
            wide.push_back(static_cast<unsigned char>(bytes.front()));
            bytes.remove_prefix(1);
        }
    }
    return wide;
}

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    // argc counts the program name: 1 and 3 are accepted, 2 and anything above 3 return with
    // accepted still false.
    if (argc == 2 || argc > 3)
        return line;
    if (argc == 3 && std::strcmp(argv[1], captionOption) == 0) {
        line.caption = widenArgument(argv[2]);
    }
    line.accepted = true;
    return line;
}

void registerLibraries()
{
    static std::once_flag registered;
    // If the lambda throws, the flag stays unset and a later call runs both steps again.
    std::call_once(registered, [] {
        // The qualified name picks the installer library's function; the bare name would find the
        // enclosing function and enter the same flag again.
        kvr::app::installer::registerLibraries();
        kvr::base::VersionTransitionRegistry::global().closeRegistration(true);
    });
}

kvr::base::ApplicationPermissionSets prepareFramework()
{
    kvr::resetTranslation();
    registerLibraries();
    kvr::setSoftwareModuleActive(installerModuleId, true);
    return kvr::base::installApplicationPermissionSets();
}

int runInstaller(int argc, char** argv)
{
    const CommandLine line = parseCommandLine(argc, argv);
    if (!line.accepted)
        return ExitWrongCommandLine;

    kvr::base::ApplicationPermissionSets sets;
    try {
        sets = prepareFramework();
    } catch (...) {
        writeToStandardError(*asLogItem(std::current_exception()));
        return ExitStartupFailed;
    }

    // A crash of the GUI thread or of any framework thread leaves its diagnostics
    // report. Without it the installation can still go on: the reason is told.
    std::optional<kvr::os::CrashHandlerInstallation> crashHandler;
    try {
        kvr::os::CrashHandler::enableForFrameworkThreads();
        crashHandler.emplace();
    } catch (...) {
        writeToStandardError(*asLogItem(std::current_exception()));
    }

    // The toolkit reads its own options (-platform, -display, -style, ...) from the
    // arguments it is given; the ignored pair of arguments must not reach it.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    QApplication application(toolkitArgc, toolkitArgv);
    std::optional<kvr::app::installer::InstallationWizard> wizard;
    try {
        wizard.emplace(getOwnPath(), line.caption);
    } catch (...) {
        const std::unique_ptr<kvr::LogItemBase> failure = asLogItem(std::current_exception());
        writeToStandardError(*failure);
        kvr::ui::qt::base::LogMessageBox::showLogItem(nullptr, u"Error", *failure, 1, 0, 1, true, nullptr);
        return ExitStartupFailed;
    }
    // The event loop's own result says nothing about the installation: only a wizard
    // that was finished has installed.
    QObject::connect(&*wizard, &QDialog::finished, &application, [](int result) {
        QCoreApplication::exit(result == QDialog::Accepted ? ExitInstalled : ExitNotInstalled);
    });
    wizard->show();
    const int loopResult = QApplication::exec();
    // Zero is also what the loop returns when it is ended by quit, so it is checked against the
    // wizard's own result before it is reported as installed.
    if (loopResult != ExitInstalled)
        return loopResult;
    return wizard->result() == QDialog::Accepted ? ExitInstalled : ExitNotInstalled;
}

} // namespace kvr::app::entry
