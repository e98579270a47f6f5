// The earlier installation that the end-to-end run installs over, written into the
// prefix named by WINEPREFIX with the framework's own writers, and the user options of
// the data directory being installed as the framework's own reader sees them after
// the run.
//
//     earlier-installation write
//         A 1.4.0 installation whose user options name a CMM settings file outside its
//         data directory ("C:\Cmm\Settings.cmm", with "Tools.calib" beside it), and its
//         interface settings ("Vorn.uiset").
//     earlier-installation show
//         Three lines: the host path of the data directory being installed, the host
//         path that its user options name under "0008:0002", and their "0001:0001".
//
// Exits 1 with the reason on the standard error when a step fails.

#include "support/UpgradeFixture.h"

#include "kvr/LogItem.h"
#include "kvr/app/entry/Startup.h"
#include "kvr/os/StorableWindowsPath.h"

#include <cstdio>
#include <iostream>
#include <string_view>

namespace {

using namespace upgradetest;
using kvr::app::installer::getDataDirectory;
using kvr::app::installer::getProductDataRoot;

void writeEarlierInstallation()
{
    const WindowsPath cmmFile(u"C:\\Cmm\\Settings.cmm");
    writeCmmSettings(cmmFile, u"E4714");
    writeHostBytes(WindowsPath(u"C:\\Cmm\\Tools.calib"), "tool calibration of the earlier installation");
    const WindowsPath earlier = getProductDataRoot() + u"1.4" + u"1.4.0";
    writeUserOptions(earlier + u"Vorn.uopt", {Naming::Path, cmmFile.getText()});
    writeHostBytes(earlier + u"Vorn.uiset", "interface settings of 1.4.0");
}

void showUpgradedOptions()
{
    const WindowsPath directory = getDataDirectory();
    const auto settings = readUserOptions(directory + u"Vorn.uopt");
    const auto* named = dynamic_cast<const kvr::base::StorableWindowsPath*>(settings->getStorable(u"0008:0002").get());
    std::cout << FileSystem::toHostPath(directory) << '\n'
              << (named ? FileSystem::toHostPath(named->getPath()) : std::string("(not a path)")) << '\n'
              << utf8(settings->getWString(u"0001:0001")) << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view command = argc == 2 ? argv[1] : "";
    if (command != "write" && command != "show") {
        std::fprintf(stderr, "usage: %s write|show\n", argv[0]);
        return 2;
    }
    try {
        // As the installer prepares the framework: the same registrations, module and
        // data directory.
        const auto sets = kvr::app::entry::prepareFramework();
        if (command == "write")
            writeEarlierInstallation();
        else
            showUpgradedOptions();
        return 0;
    } catch (const kvr::LogItemBase& failure) {
        std::cerr << utf8(failure.toWString()) << '\n';
        return 1;
    }
}
