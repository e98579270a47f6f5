#include "kvr/SoftwareModule.h"

#include "kvr/ProductVersion.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"

namespace kvr {
namespace {

// The rows the installer relies on; the product line's other modules are not part
// of this program.
const std::vector<SoftwareModuleEntry>& moduleTable()
{
    static const std::vector<SoftwareModuleEntry> table = [] {
        const Vrm productVersion = getProductVersion(measuringProductModuleId).getVrm();
        return std::vector<SoftwareModuleEntry>{
            {SoftwareModule(measuringProductModuleId, productVersion), u"Vorn", u"\uE000Vantrel",
             measuringProductModuleId},
            {SoftwareModule(installerModuleId, productVersion), u"Inst", u"Installer", measuringProductModuleId},
        };
    }();
    return table;
}

const SoftwareModuleEntry& defaultEntry()
{
    static const SoftwareModuleEntry entry(SoftwareModule(0, Vrm()), u"Unknown", u"Unknown", 0);
    return entry;
}

template <class Predicate>
AutoPointer<std::vector<SoftwareModule>> collectModules(Predicate take)
{
    const auto& table = moduleTable();
    AutoPointer<std::vector<SoftwareModule>> modules(new std::vector<SoftwareModule>);
    modules->reserve(table.size());
    for (const auto& entry : table)
        if (take(entry))
            modules->push_back(entry.getModule());
    return modules;
}

} // namespace

std::u16string SoftwareModule::toWString(int level) const
{
    return markDeveloperText(StringConverter::formatString(u"%1: %2", getSoftwareModuleShortName(id_),
                                                           tr(version_.toDisplayWString(level))));
}

const SoftwareModuleEntry& getSoftwareModuleEntry(std::uint16_t id)
{
    for (const auto& entry : moduleTable())
        if (entry.getModule().getId() == id)
            return entry;
    return defaultEntry();
}

const SoftwareModule& getSoftwareModule(std::uint16_t id) { return getSoftwareModuleEntry(id).getModule(); }
const Vrm& getSoftwareModuleVersion(std::uint16_t id) { return getSoftwareModule(id).getVersion(); }
const std::u16string& getSoftwareModuleShortName(std::uint16_t id) { return getSoftwareModuleEntry(id).getShortName(); }
const std::u16string& getSoftwareModuleLongName(std::uint16_t id) { return getSoftwareModuleEntry(id).getLongName(); }

void setSoftwareModuleActive(std::uint16_t id, bool active)
{
    getSoftwareModuleEntry(id).setActive(active);
}

AutoPointer<std::vector<SoftwareModule>> getSubModules(std::uint16_t parentId)
{
    return collectModules([parentId](const SoftwareModuleEntry& entry) { return entry.getParentId() == parentId; });
}

AutoPointer<std::vector<SoftwareModule>> getAllSoftwareModules()
{
    return collectModules([](const SoftwareModuleEntry&) { return true; });
}

AutoPointer<std::vector<SoftwareModule>> getActiveSoftwareModules()
{
    return collectModules([](const SoftwareModuleEntry& entry) { return entry.isActive(); });
}

} // namespace kvr
