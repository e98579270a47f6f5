#pragma once
// Earlier installations for the upgrade tests, written with the framework's own
// writers: user-options archives ("Vorn.uopt") naming their CMM settings file in every
// way the product has stored it, CMM settings files of each data-version band, and
// the files that travel with them, with set modification times.

#include "kvr/StringConverter.h"
#include "kvr/Vrm.h"
#include "kvr/app/installer/PreviousInstallation.h"
#include "kvr/base/data/Array.h"
#include "kvr/mch/cmm/CmmProperties.h"
#include "kvr/mch/cmm/CmmPropertiesData.h"
#include "kvr/os/FileSystem.h"
#include "kvr/os/StorableWindowsPath.h"
#include "kvr/util/archive/ZipArchive.h"

#include "support/ArrayTestSupport.h"
#include "support/PrefixTest.h"
#include "support/TextSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace upgradetest {

using kvr::base::Array;
using kvr::base::makeSmartPointer;
using kvr::base::SmartPointer;
using kvr::os::FileSystem;
using kvr::os::WindowsPath;
using kvr::test::silent;

inline int run(const std::string& command) { return std::system(command.c_str()); }

using kvr::test::utf8;

// How a user-options archive names its CMM settings file under "0008:0002".
enum class Naming { Path, Missing, OtherClass };

struct UserOptions {
    UserOptions(Naming naming, std::u16string path = {}, kvr::Vrm dataVersion = {})
        : naming(naming), path(std::move(path)), dataVersion(dataVersion)
    {
    }
    Naming naming;
    std::u16string path; // absolute, or relative to the archive's folder
    kvr::Vrm dataVersion;
};

// The other user settings travel unchanged: "0001:0001" stands for them, and
// `padding`, when given, goes under "0001:0002" (to make the archive large).
inline SmartPointer<Array> userSettings(const UserOptions& options, const std::u16string& padding = {})
{
    auto settings = makeSmartPointer<Array>();
    settings->addWString(u"0001:0001", u"kept as it was", silent);
    if (!padding.empty())
        settings->addWString(u"0001:0002", padding, silent);
    if (options.naming == Naming::Path)
        settings->addStorable(u"0008:0002",
                              makeSmartPointer<kvr::base::StorableWindowsPath>(WindowsPath(options.path)), silent);
    else if (options.naming == Naming::OtherClass)
        settings->addWString(u"0008:0002", options.path, silent);
    return settings;
}

inline void writeUserOptions(const WindowsPath& file, const UserOptions& options, const std::u16string& padding = {})
{
    FileSystem::createPath([&] {
        WindowsPath folder;
        folder.setToDirectoryOf(file);
        return folder;
    }());
    const SmartPointer<Array> settings = userSettings(options, padding);
    auto archive =
        makeSmartPointer<kvr::util::EncryptedZipArchive>(file, kvr::util::Archive::ModeCreate, false);
    archive->setModuleId(2);
    if (options.dataVersion != kvr::Vrm())
        archive->setDataVersion(options.dataVersion);
    archive->writeArray(WindowsPath(u"UserSettings.xml"), settings);
    archive->close();
}

inline SmartPointer<Array> readUserOptions(const WindowsPath& file)
{
    auto archive =
        makeSmartPointer<kvr::util::EncryptedZipArchive>(file, kvr::util::Archive::ModeReadOnly, false);
    return archive->readArray(WindowsPath(u"UserSettings.xml"));
}

// What "cmm.xml" holds for a machine of type 7 ("QN600600300-<suffix>"); with
// `otherClass`, the probe data holder instead of the machine's properties.
inline SmartPointer<Array> cmmHolder(const std::u16string& suffix, bool otherClass = false)
{
    auto data = makeSmartPointer<Array>();
    data->addInt(u"Type", 7, silent);
    data->addDouble(u"Accuracy", 0.0015, silent);
    data->addWString(u"SerialNumberSuffix", suffix, silent);
    SmartPointer<Array> holder;
    if (otherClass) {
        holder = SmartPointer<Array>(new kvr::mch::cmm::ProbeData);
        holder->addArray(u"Data", data, silent);
    } else {
        kvr::mch::cmm::CmmProperties properties;
        properties.fromArray(*data, false);
        SmartPointer<kvr::mch::cmm::CmmPropertiesData> properitesHolder(new kvr::mch::cmm::CmmPropertiesData);
        properitesHolder->storeObject(properties, silent);
        holder = properitesHolder;
    }
    return holder;
}

// A CMM settings file of a machine of type 7 ("QN600600300-<suffix>"); `otherClass`
// stores the probe data holder in "cmm.xml" instead of the machine's properties.
inline void writeCmmSettings(const WindowsPath& file, const std::u16string& suffix, kvr::Vrm dataVersion = {},
                             bool otherClass = false)
{
    WindowsPath folder;
    folder.setToDirectoryOf(file);
    FileSystem::createPath(folder);
    const SmartPointer<Array> holder = cmmHolder(suffix, otherClass);
    auto archive =
        makeSmartPointer<kvr::util::EncryptedZipArchive>(file, kvr::util::Archive::ModeCreate, false);
    archive->setModuleId(2);
    if (dataVersion != kvr::Vrm())
        archive->setDataVersion(dataVersion);
    archive->writeArray(WindowsPath(u"cmm.xml"), holder);
    archive->close();
}

// Sets a file's modification time (UTC, "2020-01-02 03:04:05").
inline void setFileTime(const WindowsPath& file, const std::string& utc)
{
    const std::string command = "touch -m -d '" + utc + " UTC' '" + FileSystem::toHostPath(file) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

inline std::string hostBytes(const WindowsPath& file)
{
    std::ifstream in(FileSystem::toHostPath(file), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void writeHostBytes(const WindowsPath& file, const std::string& bytes)
{
    WindowsPath folder;
    folder.setToDirectoryOf(file);
    FileSystem::createPath(folder);
    std::ofstream(FileSystem::toHostPath(file), std::ios::binary) << bytes;
}

} // namespace upgradetest
