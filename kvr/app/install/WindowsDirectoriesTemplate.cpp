/*
 * Expands the install script's path templates and keeps relative results inside the installation
 * directory. The constructor looks up the machine's folders for a fixed table of variables and
 * hands them as values to the base template. expand() then substitutes them, returns an absolute
 * path at once and sends a relative one through normalizedRelative(), which resolves ".." on the
 * text alone, without touching the disk.
 */
#include "kvr/app/install/WindowsDirectoriesTemplate.h"

#include "kvr/Exception.h"
#include "kvr/Iid.h"
#include "kvr/Translation.h"
#include "kvr/app/install/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/os/FileSystem.h"

#include <optional>
#include <vector>

namespace kvr::app::install {

namespace {

constexpr std::array<DirectoryVariable, 16> directoryVariables{{
    {u"$${WINDOWS}", os::FolderWindows},
    {u"$${SYSTEM}", os::FolderSystem},
    {u"$${APPDATA}", os::FolderAppData},
    {u"$${COMMON_APPDATA}", os::FolderCommonAppData},
    {u"$${DESKTOP}", os::FolderDesktopDirectory},
    {u"$${COMMON_DESKTOP}", os::FolderCommonDesktopDirectory},
    {u"$${STARTUP}", os::FolderStartup},
    {u"$${COMMON_STARTUP}", os::FolderCommonStartup},
    {u"$${STARTMENU}", os::FolderStartMenu},
    {u"$${COMMON_STARTMENU}", os::FolderCommonStartMenu},
    {u"$${PROGRAMS}", os::FolderPrograms},
    {u"$${COMMON_PROGRAMS}", os::FolderCommonPrograms},
    {u"$${PROGRAM_FILES}", os::FolderProgramFiles},
    {u"$${DOCUMENTS}", os::FolderPersonal},
    {u"$${COMMON_DOCUMENTS}", os::FolderCommonDocuments},
    {u"$${SENDTO}", os::FolderSendTo},
}};

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The relative text with "." and "name\.." taken out; nothing when a ".." climbs
// above the start. A text without such components is returned as it is.
std::optional<std::u16string> normalizedRelative(const std::u16string& text)
{
    // Works as a stack: "a\b\..\c" pushes a and b, pops b at the ".." and pushes c, which gives
    // "a\c".
    std::vector<std::u16string> components;
    bool changed = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        const std::u16string component = text.substr(start, end - start);
        if (component == u"..") {
            // Checked at each "..", not on the end result: "a\..\..\a" is refused because the
            // second ".." finds nothing left to pop, although a name follows it.
            if (components.empty())
                return std::nullopt;
            components.pop_back();
            changed = true;
        } else if (component == u".") {
            changed = true;
        } else if (!component.empty()) {
            components.push_back(component);
        }
        start = end + 1;
    }
    // The unchanged text keeps its own separators, doubled and trailing ones included. A rebuilt
    // one is joined with "\" and loses empty components: "a/./b/" becomes "a\b".
    if (!changed)
        return text;
    std::u16string result;
    for (const std::u16string& component : components) {
        if (!result.empty())
            result += u'\\';
        result += component;
    }
    return result;
}

} // namespace

const std::array<DirectoryVariable, 16>& getDirectoryVariables() { return directoryVariables; }

WindowsDirectoriesTemplate::WindowsDirectoriesTemplate(const os::WindowsPath& installDir)
{
    auto values = base::makeSmartPointer<base::Array>();
    for (const DirectoryVariable& variable : directoryVariables) {
        const os::WindowsPath folder = os::FileSystem::getSpecialFolder(variable.folder);
        if (!folder.isEmpty())
            values->addWString(variable.name, folder.getText(), Iid::silent());
    }
    installDir_ = installDir;
    setValues(values);
}

WindowsDirectoriesTemplate::~WindowsDirectoriesTemplate() = default;

os::WindowsPath WindowsDirectoriesTemplate::expand(const os::WindowsPath& pathTemplate, bool emptyIsInstallDir,
                                                  const std::u16string& record) const
{
    if (pathTemplate.isEmpty())
        return emptyIsInstallDir ? installDir_ : os::WindowsPath();
    // Expansion has to come before the test for an absolute path: "$${WINDOWS}\a.ini" shows itself
    // as absolute only once its folder is filled in.
    const os::WindowsPath expanded(base::WStringTemplate::expand(pathTemplate.getText(), 1));
    if (expanded.isAbsolute())
        return expanded;
    const std::optional<std::u16string> relative = normalizedRelative(expanded.getText());
    // Without a record name the message speaks of the install script as a whole.
    if (!relative)
        throw Exception(LogText(&cat::MSG_PathLeavesInstallationDirectory, markDeveloperText(pathTemplate.getText()),
                                markDeveloperText(record.empty() ? u"the install script" : record),
                                markDeveloperText(installDir_.getText())),
                        KVR_SITE(cat::FNC_expand, cat::CLS_WindowsDirectoriesTemplate));
    return installDir_ / os::WindowsPath(*relative);
}

} // namespace kvr::app::install
