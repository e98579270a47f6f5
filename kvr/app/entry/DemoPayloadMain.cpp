// Appends a demo payload to a copy of the installer program: the files named on the
// command line, read from a payload folder, and the install script "__info__" that
// installs each of them under its own relative path and offers a shortcut to
// "bin\Vorn.exe" when there is one, as an archive encrypted with the build's payload
// password. The password never leaves this program.
//
//     vantrel-demo-payload <program copy> <payload folder> <relative file>...

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/app/install/InstallFile.h"
#include "kvr/app/install/InstallLibrary.h"
#include "kvr/app/install/InstallLink.h"
#include "kvr/app/install/InstallScript.h"
#include "kvr/base/data/Array.h"
#include "kvr/os/FileBase.h"
#include "kvr/os/FileSystem.h"
#include "kvr/util/archive/ZipArchive.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using kvr::base::Array;
using kvr::base::makeSmartPointer;
using kvr::base::SmartPointer;
using kvr::os::WindowsPath;

const kvr::Iid silent = kvr::Iid::silent();

constexpr char16_t agreement[] =
    u"Vantrel Demo Licence\n\n"
    u"This demonstration installs a few sample files and a shortcut. It comes without any warranty. "
    u"Accept the agreement to continue.";

std::u16string windowsRelative(const std::string& relative)
{
    std::u16string text = kvr::StringConverter::fromUtf8(relative);
    for (char16_t& c : text)
        if (c == u'/')
            c = u'\\';
    return text;
}

SmartPointer<Array> storables(const std::vector<SmartPointer<kvr::base::Storable>>& records)
{
    auto array = makeSmartPointer<Array>();
    array->allowDuplicateIds();
    for (const auto& record : records)
        array->addStorable(record, silent);
    return array;
}

SmartPointer<Array> demoScript(const std::vector<std::string>& files)
{
    std::vector<SmartPointer<kvr::base::Storable>> fileRecords;
    bool program = false;
    for (const std::string& file : files) {
        const std::u16string path = windowsRelative(file);
        program = program || kvr::StringConverter::equalsIgnoreCase(path, u"bin\\Vorn.exe");
        auto array = makeSmartPointer<Array>();
        array->addWString(u"source", path, silent);
        array->addWString(u"destination", path, silent);
        array->addInt(u"attributes", 0, silent);
        auto record = makeSmartPointer<kvr::app::install::InstallFile>();
        record->fromArray(*array, false);
        fileRecords.push_back(record);
    }
    std::vector<SmartPointer<kvr::base::Storable>> linkRecords;
    if (program) {
        auto destinations = makeSmartPointer<Array>();
        destinations->allowDuplicateIds();
        destinations->addWString(u"$${DESKTOP}", silent);
        destinations->addWString(u"$${PROGRAMS}\\Vantrel", silent);
        auto array = makeSmartPointer<Array>();
        array->addWString(u"arguments", u"/demo", silent);
        array->addWString(u"description", u"Starts Vantrel", silent);
        array->addArray(u"destinations", destinations, silent);
        array->addWString(u"file", u"bin\\Vorn.exe", silent);
        array->addWString(u"iconFile", u"bin\\Vorn.exe", silent);
        array->addUInt(u"iconIndex", 0, silent);
        array->addWString(u"name", u"Vantrel", silent);
        array->addWString(u"workingDirectory", u"bin", silent);
        auto record = makeSmartPointer<kvr::app::install::InstallLink>();
        record->fromArray(*array, false);
        linkRecords.push_back(record);
    }
    auto array = makeSmartPointer<Array>();
    array->addInt(u"moduleId", 2, silent);
    array->addWString(u"agreement", agreement, silent);
    array->addWString(u"directory", u"", silent);
    array->addArray(u"files", storables(fileRecords), silent);
    array->addArray(u"links", storables(linkRecords), silent);
    array->addWString(u"caption", u"Vantrel Demo", silent);
    array->addBool(u"enableUpgradeVornScenarios", true, silent);
    // Through the script's own reading and writing, so that the entry holds exactly
    // what the installer's script writes.
    auto script = makeSmartPointer<kvr::app::install::InstallScript>();
    script->fromArray(*array, false);
    return script->toArray();
}

std::string readHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void appendPayload(const std::string& program, const std::string& folder, const std::vector<std::string>& files)
{
    kvr::app::install::registerInstallLibrary();
    // The archive goes after the program's bytes; its offsets count from the start of
    // the file, as the installer reads them.
    kvr::util::ZipArchive archive(kvr::os::FileSystem::fromHostPath(program), 0,
                                  kvr::app::install::getArchivePassword(), true);
    archive.setModuleId(2);
    for (const std::string& file : files) {
        const std::string bytes = readHostFile(folder + "/" + file);
        const kvr::base::StreamPointer entry =
            archive.open(WindowsPath(windowsRelative(file)), kvr::os::FileBase::ModeOverwrite);
        entry->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        entry->close();
    }
    archive.writeArray(WindowsPath(u"__info__"), demoScript(files));
    archive.close();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <program copy> <payload folder> <relative file>...\n", argv[0]);
        return 2;
    }
    try {
        appendPayload(argv[1], argv[2], std::vector<std::string>(argv + 3, argv + argc));
        return 0;
    } catch (const kvr::LogItemBase& failure) {
        std::fprintf(stderr, "%s\n", kvr::StringConverter::toUtf8(failure.toWString()).c_str());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
    }
    return 1;
}
