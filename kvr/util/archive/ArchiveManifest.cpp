/*
 * Holds the record of when and by what software an archive was written, and turns it into a stored
 * value array and back. addToArray and fromArray are a pair: element names and formats must agree,
 * and whatever the one leaves out the other must manage without. The module list is built from the
 * process only when first needed, while a manifest that was read keeps the list it was stored
 * with. For a save, raiseDataVrm and prepareForWrite have to run before addToArray, which stores
 * the fields as they stand.
 */
#include "kvr/util/archive/ArchiveManifest.h"

#include "kvr/EnumTypeInfo.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/data/ValueConverter.h"
#include "kvr/base/data/ValueEnum.h"
#include "kvr/os/FileSystem.h"
#include "kvr/util/ArchiveGlobals.h"

#include <ctime>
#include <limits>

namespace kvr::util {

using kvr::base::Array;
using kvr::base::SmartPointer;

namespace {

// The data version a new manifest starts from; raiseDataVrm can only move it upwards.
constexpr Vrm firstDataVersion{0, 81, 0, 0};

// The null id passed with each element added here. It is built on the first call and lives until
// the process ends, so the returned reference stays valid.
const Iid& originator()
{
    static const Iid none = Iid::null();
    return none;
}

// Each part becomes an element of its own: 1.6.2-97 is stored as version 1, release 6,
// modification 2 and build 97. vrmFromArray looks the parts up by these names.
SmartPointer<Array> vrmToArray(const Vrm& vrm)
{
    SmartPointer<Array> array(new Array());
    array->addUChar(u"version", vrm.getVersion(), originator());
    array->addUChar(u"release", vrm.getRelease(), originator());
    array->addUChar(u"modification", vrm.getModification(), originator());
    array->addUChar(u"build", vrm.getBuild(), originator());
    return array;
}

// No defaults are given, so an array that lacks one of the four parts raises an error instead of
// yielding half a version.
Vrm vrmFromArray(const Array& array)
{
    return Vrm(array.getUChar(u"version"), array.getUChar(u"release"), array.getUChar(u"modification"),
               array.getUChar(u"build"));
}

// The text form matters: timeFromArray takes a UInt element for the packed older format, so
// seconds stored as a number would be unpacked into a different date.
std::u16string timeToText(const AnsiTime& time)
{
    return StringConverter::uintToWString(kvr::base::ValueConverter::int64ToUInt32(time.getTime(), false));
}

AnsiTime timeFromArray(const Array& array, std::u16string_view key)
{
    // The type of the element, not the manifest's data version, tells the two formats apart.
    if (array.getType(key) == kvr::base::ValueTypeIds::UInt)
        return ArchiveManifest::unpackLegacyTime(array.getUInt(key));
    return AnsiTime(StringConverter::wstringToUInt(array.getWString(key)));
}

// The version of the module in the list, 0.0.0.0 when it is not listed.
Vrm moduleVersion(const std::vector<SoftwareModule>& modules, std::uint16_t moduleId)
{
    // Should an id be listed twice, the first entry counts.
    for (const SoftwareModule& module : modules)
        if (module.getId() == moduleId)
            return module.getVersion();
    return Vrm();
}

// The enum type cannot be deduced from the arguments, so callers must name it. Reads the names
// that addToArray writes with toInternalWString.
template <class Enum>
Enum enumFromName(const Array& array, std::u16string_view key)
{
    const std::u16string name = array.getWString(key, std::u16string());
    return EnumTypeInfo<Enum>::tryFromInternalWString(name);
}

std::uint16_t clampedYear(const Array& array, std::u16string_view key)
{
    const std::uint32_t year = array.getUInt(key, 0);
    // 2024 stays 2024, while 65535 and above become 0. A plain cast would keep the low 16 bits and
    // turn 67560 into a believable 2024.
    return year >= 65535 ? 0 : static_cast<std::uint16_t>(year);
}

std::u16string versionText(const Vrm& vrm)
{
    std::u16string text = StringConverter::uintToWString(vrm.getVersion()) + u"." +
                          StringConverter::uintToWString(vrm.getRelease()) + u"." +
                          StringConverter::uintToWString(vrm.getModification());
    // A build of 0 is left out: {1, 6, 2, 97} gives "1.6.2-97", {0, 81, 0, 0} gives "0.81.0".
    if (vrm.getBuild() != 0)
        text += u"-" + StringConverter::uintToWString(vrm.getBuild());
    return text;
}

} // namespace

// The modification time copies the creation time instead of reading the clock again, so both are
// equal in a new manifest; this relies on creationTime_ being declared first. The module list
// stays null until getModules is called.
ArchiveManifest::ArchiveManifest()
    : creationTime_(), modificationTime_(creationTime_), dataVrm_(firstDataVersion), scdVersion_(currentDataVersion),
      usedSoftware_(emptyProductVersion())
{}

// The module list has a single owner, so it is copied in depth. A list not built yet stays null,
// and the copy then builds its own on demand.
ArchiveManifest::ArchiveManifest(const ArchiveManifest& other)
    : kvr::base::ArraySupport(other), creationTime_(other.creationTime_), modificationTime_(other.modificationTime_),
      modules_(other.modules_ ? std::make_unique<std::vector<SoftwareModule>>(*other.modules_) : nullptr),
      dataVrm_(other.dataVrm_), scdVersion_(other.scdVersion_), savePath_(other.savePath_),
      lastUpdate_(other.lastUpdate_), usedSoftware_(other.usedSoftware_)
{}

ArchiveManifest& ArchiveManifest::operator=(const ArchiveManifest& other)
{
    if (this != &other) {
        // Copying the module list can fail, so it happens before the first member changes; the
        // finished list is then only moved over.
        ArchiveManifest copy(other);
        creationTime_ = copy.creationTime_;
        modificationTime_ = copy.modificationTime_;
        modules_ = std::move(copy.modules_);
        dataVrm_ = copy.dataVrm_;
        scdVersion_ = copy.scdVersion_;
        savePath_ = copy.savePath_;
        lastUpdate_ = copy.lastUpdate_;
        usedSoftware_ = copy.usedSoftware_;
    }
    return *this;
}

ArchiveManifest::~ArchiveManifest() = default;

AnsiTime ArchiveManifest::unpackLegacyTime(std::uint32_t packed)
{
    // Bit 0 is the daylight-saving flag, so the seconds start at bit 1.
    const std::uint32_t d = packed >> 1;
    std::tm fields{};
    fields.tm_isdst = static_cast<int>(packed & 1);
    fields.tm_sec = static_cast<int>(d % 60);
    fields.tm_min = static_cast<int>(d / 60 % 60);
    fields.tm_hour = static_cast<int>(d / 3600 % 24);
    // Months count 31 days and years 372. Day 400 gives 400 % 31 + 1 = 29, month 12 % 12 = 0 and
    // year 1970 + 12 / 12 = 1971, which is 29 January 1971.
    const std::uint32_t days = d / 86400;
    fields.tm_mday = static_cast<int>(days % 31 + 1);
    fields.tm_mon = static_cast<int>(days / 31 % 12);
    fields.tm_year = static_cast<int>(1970 + days / 31 / 12) - 1900;
    // mktime takes the fields as local time, which is what was packed, and needs the
    // daylight-saving flag to resolve the hour.
    return AnsiTime(static_cast<std::int64_t>(std::mktime(&fields)));
}

void ArchiveManifest::addToArray(Array& array) const
{
    array.addWString(u"creationTime", timeToText(creationTime_), originator());
    array.addWString(u"modificationTime", timeToText(modificationTime_), originator());
    SmartPointer<Array> modules(new Array());
    // May build the module list although this method is const. The entries have no names;
    // fromArray reads them by index.
    for (const SoftwareModule& module : getModules()) {
        SmartPointer<Array> entry(new Array());
        entry->addUInt(u"moduleId", module.getId(), originator());
        entry->addArray(u"vrm", vrmToArray(module.getVersion()), originator());
        modules->addArray(entry, originator());
    }
    array.addArray(u"modules", modules, originator());
    array.addArray(u"dataVrm", vrmToArray(dataVrm_), originator());
    array.addArray(u"scdVersion", vrmToArray(scdVersion_), originator());
    // An empty product version is not stored. The version number of the software is not stored
    // here either: fromArray looks it up in "modules" by the module id.
    if (!(usedSoftware_ == emptyProductVersion())) {
        SmartPointer<Array> software(new Array());
        software->addUInt(u"moduleId", usedSoftware_.getModuleId(), originator());
        software->addWString(
            u"developmentPhase",
            EnumTypeInfo<DevelopmentPhase::Enum>::toInternalWString(usedSoftware_.getDevelopmentPhase()), originator());
        software->addWString(u"releaseState",
                             EnumTypeInfo<ReleaseState::Enum>::toInternalWString(usedSoftware_.getReleaseState()),
                             originator());
        software->addUInt(u"copyrightBeginYear", usedSoftware_.getFirstYear(), originator());
        software->addUInt(u"copyrightEndYear", usedSoftware_.getReleaseYear(), originator());
        array.addArray(u"usedSoftware", software, originator());
    }
    if (!savePath_.isEmpty())
        array.addWString(u"savePath", savePath_.getText(), originator());
    if (!lastUpdate_.empty())
        array.addWString(u"lastUpdate", lastUpdate_, originator());
}

void ArchiveManifest::fromArray(const Array& array, bool)
{
    // Everything is read into locals first. Elements read without a default are required, and
    // those read with one may be absent.
    const AnsiTime creation = timeFromArray(array, u"creationTime");
    const AnsiTime modification = timeFromArray(array, u"modificationTime");

    auto modules = std::make_unique<std::vector<SoftwareModule>>();
    const SmartPointer<Array> moduleList = array.getArray(u"modules");
    for (std::uint32_t i = 0; i < moduleList->getSize(); ++i) {
        const SmartPointer<Array> entry = moduleList->getArray(i);
        const std::uint32_t id = entry->getUInt(u"moduleId");
        modules->emplace_back(static_cast<std::uint16_t>(id), vrmFromArray(*entry->getArray(u"vrm")));
    }

    const Vrm dataVrm = vrmFromArray(*array.getArray(u"dataVrm"));
    const SmartPointer<Array> scd = array.getArray(u"scdVersion", nullptr);
    // Without an "scdVersion" element the data version stands in for it.
    const Vrm scdVersion = scd ? vrmFromArray(*scd) : dataVrm;

    ProductVersion usedSoftware;
    if (const SmartPointer<Array> software = array.getArray(u"usedSoftware", nullptr)) {
        const std::uint32_t id = software->getUInt(u"moduleId", 0);
        // An id that does not fit 16 bits becomes 0 instead of being cut down to some other
        // module's id.
        const std::uint16_t moduleId = id > 65535 ? 0 : static_cast<std::uint16_t>(id);
        usedSoftware = ProductVersion::fromStoredFields(
            moduleId, moduleVersion(*modules, moduleId), clampedYear(*software, u"copyrightBeginYear"),
            clampedYear(*software, u"copyrightEndYear"),
            enumFromName<DevelopmentPhase::Enum>(*software, u"developmentPhase"),
            enumFromName<ReleaseState::Enum>(*software, u"releaseState"));
    } else {
        // With no software recorded, the running program's module id is assumed, with the version
        // the manifest lists for that module. A manifest stored with the empty product version
        // also ends up here, so that value does not survive being written and read.
        const std::uint16_t moduleId = currentProductVersion().getModuleId();
        usedSoftware = ProductVersion::fromStoredFields(moduleId, moduleVersion(*modules, moduleId), 0, 0,
                                                        DevelopmentPhase::PreAlpha, ReleaseState::None);
        completeProductVersion(usedSoftware);
    }

    const std::u16string savePath = array.getWString(u"savePath", std::u16string());
    const std::u16string lastUpdate = array.getWString(u"lastUpdate", std::u16string());

    // Taken over only once everything is read: a manifest that fails stays as it was.
    creationTime_ = creation;
    modificationTime_ = modification;
    modules_ = std::move(modules);
    dataVrm_ = dataVrm;
    scdVersion_ = scdVersion;
    usedSoftware_ = usedSoftware;
    savePath_ = kvr::os::WindowsPath(savePath);
    lastUpdate_ = lastUpdate;
}

void ArchiveManifest::dump(kvr::base::Writer& writer) const
{
    const std::u16string end = kvr::os::lineEnd;
    writer << std::u16string(u"ArchiveManifest") << end;
    writer << std::u16string(u"Creation Time: ") << tr(creationTime_.toDisplayWString()) << end;
    writer << std::u16string(u"Modification Time: ") << tr(modificationTime_.toDisplayWString()) << end;
    writer << std::u16string(u"Modules:") << end;
    for (const SoftwareModule& module : getModules())
        writer << std::u16string(u"- ") << tr(module.toWString(2)) << end;
    writer << std::u16string(u"Stored Target Data Version (STD): ") << versionText(dataVrm_) << end;
    writer << std::u16string(u"Stored Current Data Version (SCD): ") << versionText(scdVersion_) << end;
}

// The reference is good only until the list is replaced, which assignment, fromArray and
// prepareForWrite do.
const std::vector<SoftwareModule>& ArchiveManifest::getModules() const
{
    if (!modules_) {
        auto all = getAllSoftwareModules();
        modules_ = std::make_unique<std::vector<SoftwareModule>>(*all);
    }
    return *modules_;
}

// An equal or lower version changes nothing, so writing older data never lowers what the manifest
// records.
void ArchiveManifest::raiseDataVrm(const Vrm& version)
{
    if (version > dataVrm_)
        dataVrm_ = version;
}

// The creation time and data version are kept. Product version and module list must change
// together, since a reader finds the product's version in that list; dropping the list makes
// getModules take it from the running process.
void ArchiveManifest::prepareForWrite()
{
    modificationTime_ = AnsiTime();
    scdVersion_ = currentDataVersion;
    usedSoftware_ = currentProductVersion();
    modules_.reset();
}

ArchiveManifestConversionHandler::ArchiveManifestConversionHandler() : ConversionHandler(true, true) {}

// Both versions are ignored because fromArray copes with older layouts itself: packed times, and a
// missing "scdVersion" or "usedSoftware".
kvr::base::ConversionHandler::Decision ArchiveManifestConversionHandler::checkConversion(const Vrm&, const Vrm&)
{
    return {NoConversion, ReasonNone};
}

} // namespace kvr::util
