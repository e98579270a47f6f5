/*
 * Builds one table of software modules on first use and answers lookups and list queries from it.
 * Four row arrays are joined into that table: some rows take their version from getProductVersion,
 * the tools carry theirs in the row. Single lookups go through getSoftwareModuleEntry, which falls
 * back to a shared default entry; list queries go through collectModules and hand out copies. Once
 * the table is built only the active flags change, and these are atomic, so readers need no lock
 * and references to entries stay valid.
 */
#include "kvr/SoftwareModule.h"

#include "kvr/ProductVersion.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"

namespace kvr {
namespace {

// Plain numbers and pointers to literals keep the arrays constexpr, so they are ready even when
// the table is asked for during static initialisation.
struct ModuleRow {
    std::uint16_t id;
    const char16_t* shortName;
    const char16_t* longName;
    std::uint16_t parentId;
};

// The measuring product and the 17 modules that belong to it: the product's version.
constexpr ModuleRow productModules[] = {
    {measuringProductModuleId, u"Vorn", u"\uE000Vantrel", measuringProductModuleId},
    {installerModuleId, u"Inst", u"Installer", measuringProductModuleId},
    {3, u"Core", u"Measuring Core", measuringProductModuleId},
    {5, u"Cal", u"Calibration", measuringProductModuleId},
    {6, u"Prb", u"Probe Manager", measuringProductModuleId},
    {7, u"Rep", u"Report Designer", measuringProductModuleId},
    {8, u"Img", u"Image Processing", measuringProductModuleId},
    {9, u"Geo", u"Geometry Kernel", measuringProductModuleId},
    {10, u"Dev", u"Device Server", measuringProductModuleId},
    {11, u"Opt", u"Options Editor", measuringProductModuleId},
    {12, u"LogV", u"Log Viewer", measuringProductModuleId},
    {13, u"Upd", u"Update Service", measuringProductModuleId},
    {14, u"Hlp", u"Online Help", measuringProductModuleId},
    {15, u"Sim", u"Machine Simulator", measuringProductModuleId},
    {16, u"Exp", u"Data Export", measuringProductModuleId},
    {17, u"Imp", u"Data Import", measuringProductModuleId},
    {18, u"Lic", u"Licence Manager", measuringProductModuleId},
    {19, u"Diag", u"Diagnostics", measuringProductModuleId},
};

// For modules whose version is not looked up. Vrm must stay constructible at compile time, or the
// constexpr arrays of these rows no longer build.
struct FixedModuleRow {
    ModuleRow row;
    Vrm version;
};

// Tools with versions of their own, listed before the products of the version table.
constexpr FixedModuleRow earlyTools[] = {
    {{20, u"Tk", u"Framework Toolkit", 20}, Vrm(1, 0, 4, 0)},
    {{21, u"Svc", u"Service Tool", 21}, Vrm(2, 3, 0, 0)},
    {{22, u"Conv", u"Settings Converter", 22}, Vrm(1, 1, 0, 0)},
};

// Three further products and their modules; each has its entry in the product-version
// table.
constexpr ModuleRow versionTableModules[] = {
    {30, u"PrbB", u"Probe Builder", 30},      {31, u"PrbB-Ed", u"Probe Editor", 30},
    {32, u"PrbB-Lib", u"Probe Library", 30},  {33, u"PrbB-Vis", u"Probe Viewer", 30},
    {34, u"PrbB-Chk", u"Probe Checker", 30},  {35, u"PrbB-Imp", u"Probe Import", 30},
    {36, u"PrbB-Exp", u"Probe Export", 30},   {37, u"PrbB-Rep", u"Probe Report", 30},
    {38, u"PrbB-Hlp", u"Probe Builder Help", 30}, {39, u"PrbB-Inst", u"Probe Builder Installer", 30},
    {40, u"Lab", u"Lab Reporter", 40},        {41, u"Lab-Db", u"Lab Database", 40},
    {42, u"Lab-Qry", u"Lab Query", 40},       {43, u"Lab-Chart", u"Lab Charts", 40},
    {44, u"Lab-Tpl", u"Lab Templates", 40},   {45, u"Lab-Prn", u"Lab Printing", 40},
    {46, u"Lab-Sync", u"Lab Synchronisation", 40}, {47, u"Lab-Hlp", u"Lab Reporter Help", 40},
    {48, u"Lab-Adm", u"Lab Administration", 40}, {49, u"Lab-Inst", u"Lab Reporter Installer", 40},
    {50, u"Flt", u"Fleet Server", 50},        {51, u"Flt-Agt", u"Fleet Agent", 50},
    {52, u"Flt-Mon", u"Fleet Monitor", 50},   {53, u"Flt-Sch", u"Fleet Scheduler", 50},
    {54, u"Flt-Dist", u"Fleet Distribution", 50}, {55, u"Flt-Bak", u"Fleet Backup", 50},
    {56, u"Flt-Web", u"Fleet Web Access", 50}, {57, u"Flt-Alrt", u"Fleet Alerts", 50},
    {58, u"Flt-Cfg", u"Fleet Configuration", 50}, {59, u"Flt-Hlp", u"Fleet Server Help", 50},
    {60, u"Flt-Inst", u"Fleet Server Installer", 50},
};

// 71 names 70 as its parent, so getSubModules(70) gives both, although each keeps its own version.
constexpr FixedModuleRow lateTools[] = {
    {{70, u"Fw", u"Controller Firmware", 70}, Vrm(4, 2, 1, 0)},
    {{71, u"FwUp", u"Firmware Updater", 70}, Vrm(4, 2, 0, 0)},
    {{72, u"Bench", u"Test Bench", 72}, Vrm(0, 9, 3, 0)},
    {{73, u"Trans", u"Translation Editor", 73}, Vrm(1, 2, 0, 0)},
    {{74, u"Pack", u"Package Builder", 74}, Vrm(1, 4, 2, 0)},
};

// Built on first use, after the product-version table it reads: the product's modules,
// the early tools, the products of the version table, the late tools.
const std::vector<SoftwareModuleEntry>& moduleTable()
{
    // The language runs this initialiser once, and concurrent first callers wait for it. Nothing
    // called from the lambda may ask for the module table again, since that would re-enter the
    // same initialisation.
    static const std::vector<SoftwareModuleEntry> table = [] {
        const Vrm productVersion = getProductVersion(measuringProductModuleId).getVrm();
        std::vector<SoftwareModuleEntry> rows;
        // The sum covers the four arrays, so emplace_back never reallocates and copies entries. An
        // array added below has to be counted here too.
        rows.reserve(std::size(productModules) + std::size(earlyTools) + std::size(versionTableModules) +
                     std::size(lateTools));
        const auto add = [&rows](const ModuleRow& row, const Vrm& version) {
            rows.emplace_back(SoftwareModule(row.id, version), row.shortName, row.longName, row.parentId);
        };
        for (const ModuleRow& row : productModules)
            add(row, productVersion);
        for (const FixedModuleRow& fixed : earlyTools)
            add(fixed.row, fixed.version);
        // getProductVersion gives the null product version for a number it does not know, so a row
        // added here without an entry there shows 0.0.0.
        for (const ModuleRow& row : versionTableModules)
            add(row, getProductVersion(row.id).getVrm());
        for (const FixedModuleRow& fixed : lateTools)
            add(fixed.row, fixed.version);
        return rows;
    }();
    return table;
}

// Kept outside the table so that the list queries never contain it. Unknown numbers share this one
// object: an active flag set through one of them is seen through the others.
const SoftwareModuleEntry& defaultEntry()
{
    static const SoftwareModuleEntry entry(SoftwareModule(0, Vrm()), u"Unknown", u"Unknown", 0);
    return entry;
}

// The predicate gets the whole entry because parent and active flag live there, while the result
// holds only number and version. No match gives an empty vector, not a null pointer.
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
    // The short name is looked up by number at each call, so a module with a number outside the
    // table is written as "Unknown: " and its version. The version text passes through tr before
    // it is inserted, and the finished text is marked as a whole.
    return markDeveloperText(StringConverter::formatString(u"%1: %2", getSoftwareModuleShortName(id_),
                                                           tr(version_.toDisplayWString(level))));
}

const SoftwareModuleEntry& getSoftwareModuleEntry(std::uint16_t id)
{
    // The first match wins, so numbers must be unique across the four arrays; a second row with
    // the same number could not be reached from here.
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
    // The lookup returns a const reference; setActive is const and works on a mutable atomic,
    // which is what lets the flag change in the otherwise fixed table.
    getSoftwareModuleEntry(id).setActive(active);
}

AutoPointer<std::vector<SoftwareModule>> getSubModules(std::uint16_t parentId)
{
    // A number that is only a child, such as 71, gives an empty list.
    return collectModules([parentId](const SoftwareModuleEntry& entry) { return entry.getParentId() == parentId; });
}

AutoPointer<std::vector<SoftwareModule>> getAllSoftwareModules()
{
    return collectModules([](const SoftwareModuleEntry&) { return true; });
}

AutoPointer<std::vector<SoftwareModule>> getActiveSoftwareModules()
{
    // The flags are read one after another, so a change made by another thread meanwhile may or
    // may not show in the list.
    return collectModules([](const SoftwareModuleEntry& entry) { return entry.isActive(); });
}

} // namespace kvr
