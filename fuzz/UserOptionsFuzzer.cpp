// libFuzzer target: the scan for earlier installations over one planted file, with the
// libraries registered as the installer registers them. The first byte chooses where
// the rest goes: even, a user-options archive "Vorn.uopt" of an earlier version under
// the data root (ZIP, derived password, manifest, "UserSettings.xml"); odd, the CMM
// settings file "Settings.cmm" of an installation before 1.3 (ZIP, manifest,
// "cmm.xml"). The scan must answer with its list or a kvr::Exception, never with a
// crash, another exception, a hang or unbounded memory.

#include "FuzzPrefix.h"
#include "FuzzSetup.h"

#include "kvr/Exception.h"
#include "kvr/app/installer/PreviousInstallation.h"
#include "kvr/os/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {

using kvr::os::FileSystem;
using kvr::os::WindowsPath;

struct Places {
    WindowsPath install{u"C:\\Target"};
    std::string settings;
    std::string options;
};

Places places;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvr::fuzz::makeTemporaryPrefix();
    kvr::fuzz::registerAsTheInstallerDoes();
    FileSystem::createPath(places.install);
    const WindowsPath folder = kvr::app::installer::getProductDataRoot() / WindowsPath(u"1.5\\1.5.3");
    FileSystem::createPath(folder);
    places.settings = FileSystem::toHostPath(places.install + u"Settings.cmm");
    places.options = FileSystem::toHostPath(folder + u"Vorn.uopt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool settingsFile = (data[0] & 1) != 0;
    const std::string& file = settingsFile ? places.settings : places.options;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    try {
        const auto found = kvr::app::installer::findPreviousInstallations(places.install);
        // One entry for the one file: the scan drops none and invents none.
        if (found.size() != 1)
            std::abort();
    } catch (const kvr::Exception&) {
        // Only the entry of an installation before 1.3 may raise: when the file's
        // properties cannot be read.
        if (!settingsFile)
            std::abort();
    }
    std::remove(file.c_str());
    return 0;
}
