#pragma once
// Turns the path templates of the install script into concrete paths: directory
// variables such as "$${PROGRAM_FILES}" become the machine's special folders, and a
// relative result lies in the installation directory.

#include "kvr/base/log/WStringTemplate.h"
#include "kvr/os/WindowsPath.h"

#include <array>

namespace kvr::app::install {

struct DirectoryVariable {
    const char16_t* name; // literal, doubled dollar sign and braces included
    int folder;           // the shell folder number
};

// The sixteen variables in the order in which they are looked up.
const std::array<DirectoryVariable, 16>& getDirectoryVariables();

class WindowsDirectoriesTemplate : public base::WStringTemplate {
public:
    // The values array holds one text per variable whose folder the system knows, under
    // the variable's name; a folder it cannot give leaves its variable out.
    explicit WindowsDirectoriesTemplate(const os::WindowsPath& installDir);
    ~WindowsDirectoriesTemplate() override;

    const os::WindowsPath& getInstallDir() const { return installDir_; }

    // An empty template gives the installation directory with emptyIsInstallDir, else
    // an empty path. Otherwise the variables are expanded in one pass: a folder path or
    // the installation directory that holds a variable's name stays as it is. An
    // absolute result (a variable's folder, a drive or a leading "\") is the script's
    // choice and is returned as it is. A relative result is normalised and joined to
    // the installation directory; one whose ".." leads out of it is refused with an
    // exception that names `record` (for example "the file 'a.dll'").
    os::WindowsPath expand(const os::WindowsPath& pathTemplate, bool emptyIsInstallDir,
                           const std::u16string& record = {}) const;
    using base::WStringTemplate::expand;

private:
    os::WindowsPath installDir_;
};

} // namespace kvr::app::install
