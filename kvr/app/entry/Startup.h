#pragma once
// The installer's start-up: the command line, the framework's preparation (translation
// state, the libraries' registrations, the closed transition registry, the installer's
// module marked active, the permission sets) and the run of the wizard.

#include "kvr/base/permission/PermissionSet.h"

#include <string>
#include <string_view>

namespace kvr::app::entry {

// Exit codes of the installer.
enum ExitCode : int {
    ExitInstalled = 0,      // the wizard was finished
    ExitWrongCommandLine = 1, // no window was shown
    ExitStartupFailed = 2,  // the start-up failed; the reason was shown
    ExitNotInstalled = 3,   // the wizard was cancelled or closed before it finished
};

// An argument's bytes as wide text: UTF-8 where the bytes are valid UTF-8, each byte
// of an invalid sequence as the Latin-1 character of its value, as a caption written in
// the system's single-byte code page arrives.
std::u16string widenArgument(std::string_view bytes);

struct CommandLine {
    bool accepted = false;
    // The text after "/Caption" (compared exactly); empty without the option.
    std::u16string caption;
};
// No argument, or two: "/Caption" and its text, or two others, which are ignored.
CommandLine parseCommandLine(int argc, const char* const* argv);

// Steps that run once per process, before the GUI application exists; raises what the
// registrations and the registry's checks raise.
void registerLibraries();
// Sets the translation state back, registers the libraries, closes the transition
// registry with its full check, marks the installer's module active and makes the
// permission sets, "main" the current one. The sets must live as long as the program.
kvr::base::ApplicationPermissionSets prepareFramework();

// The whole program: ExitWrongCommandLine at once for a command line it refuses, else
// the start-up and the wizard's run; a failure of the start-up is shown (on the
// standard error before the GUI exists, and in an "Error" box after) and ends the
// program with ExitStartupFailed.
int runInstaller(int argc, char** argv);

} // namespace kvr::app::entry
