/*
 * Holds the two tables the base library announces at start-up and serves requests from them. The
 * catalogue rows are copied once into a table indexed by UID; createObject reads a maker from it,
 * and provideCatalogueMaker fills the slots of rows marked as provided, which make nothing before
 * that. The transition rows pair class UIDs with versions and, for changes of the stored form, a
 * conversion function. initializeModule hands createObject and the transition table to their
 * registries, while the makers of other libraries may come before or after it.
 */
#include "kvr/base/version/BaseModule.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/StringConverter.h"
#include "kvr/base/settings/AnsiTimeCustomizable.h"
#include "kvr/base/settings/ArraySupportStorage.h"
#include "kvr/base/version/BaseConversions.h"
#include "kvr/base/numberparam/BoolParameter.h"
#include "kvr/base/textparam/CharParameter.h"
#include "kvr/base/collection/Collection.h"
#include "kvr/base/settings/ColorCtm.h"
#include "kvr/base/settings/ColorParameter.h"
#include "kvr/base/settings/ColorFCtm.h"
#include "kvr/base/settings/CronExpression.h"
#include "kvr/base/custom/CustomizableParameter.h"
#include "kvr/base/log/DefaultLogHandler.h"
#include "kvr/base/settings/DimensionCtm.h"
#include "kvr/base/settings/DimensionDisplayCtm.h"
#include "kvr/base/settings/DimensionSettingsCollection.h"
#include "kvr/base/settings/DimensionSettingsElement.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/custom/FilteredListData.h"
#include "kvr/base/custom/FilteredListParameter.h"
#include "kvr/base/settings/ImageMetaData.h"
#include "kvr/base/numberparam/IntParameter.h"
#include "kvr/base/settings/LicenseAgreementSettings.h"
#include "kvr/base/log/LogFileData.h"
#include "kvr/base/numberparam/LongParameter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/settings/RegionalOptions.h"
#include "kvr/base/param/SeparatorParameter.h"
#include "kvr/base/numberparam/ShortParameter.h"
#include "kvr/base/param/SimpleNameGenerator.h"
#include "kvr/base/log/StorableLogData.h"
#include "kvr/base/textparam/StringParameter.h"
#include "kvr/base/custom/PSetParameter.h"
#include "kvr/base/custom/Structured.h"
#include "kvr/base/settings/TranslationTable.h"
#include "kvr/base/version/TransitionTables.h"
#include "kvr/base/numberparam/UCharParameter.h"
#include "kvr/base/numberparam/UIntParameter.h"
#include "kvr/base/numberparam/ULongParameter.h"
#include "kvr/base/version/VersionTransitionContext.h"
#include "kvr/base/textparam/WCharParameter.h"
#include "kvr/base/textparam/WStringParameter.h"

#include <array>
#include <atomic>
#include <mutex>

namespace kvr::base {

namespace {

// The UID is ignored; the parameter is there so that each instance fits ObjectFactoryFunction. T
// needs a default constructor.
template <class T>
std::unique_ptr<Identifiable> make(Uid)
{
    return std::make_unique<T>();
}

// For classes that are Identifiable through more than one base.
template <class T, class Base>
std::unique_ptr<Identifiable> makeAs(Uid)
{
    // Going through Base picks one of the Identifiable subobjects; a direct conversion from T
    // would be ambiguous. Collection, for instance, is handed out through its Array side.
    return std::unique_ptr<Identifiable>(static_cast<Base*>(new T));
}

// Makes log sequences, which get their capacity as a constructor argument, here LogHistory's
// default whichever class is made.
template <class T>
std::unique_ptr<Identifiable> makeSequence(Uid)
{
    return std::make_unique<T>(LogHistory::defaultCapacity);
}

// A row is in one of two states: it has its own maker, or it has null and provided set, which
// opens the slot to provideCatalogueMaker.
struct CatalogueRow {
    Uid uid;
    // Null for the classes that another library provides.
    ObjectFactoryFunction maker;
    // Made by the maker that a higher library provides.
    bool provided = false;
};

// The provided rows make nothing until the higher library hands over its makers at start-up.
constexpr CatalogueRow catalogueRows[] = {
    {0x20002, make<BoolParameter>},      // BoolParameter
    {0x20003, make<CharParameter>},      // CharParameter
    {0x20004, make<ColorParameter>},     // ColorParameter
    {0x20005, make<DoubleParameter>},    // DoubleParameter
    {0x20006, make<IntParameter>},       // IntParameter
    {0x20007, make<LongParameter>},      // LongParameter
    {0x20008, make<ParameterSet>},       // ParameterSet
    {0x20009, make<PSetParameter>},      // PSetParameter
    {0x2000a, make<ShortParameter>},     // ShortParameter
    {0x2000b, make<StringParameter>},    // StringParameter
    {0x2000c, make<UCharParameter>},     // UCharParameter
    {0x2000d, make<UIntParameter>},      // UIntParameter
    {0x2000e, make<ULongParameter>},     // ULongParameter
    {0x2000f, nullptr, true},            // WindowsFileParameter, from the OS layer
    {0x20010, make<WCharParameter>},     // WCharParameter
    {0x20011, make<WStringParameter>},   // WStringParameter
    {0x20012, nullptr, true},            // StorableWindowsPath, from the OS layer
    {0x20035, make<Structured>},         // Structured
    {0x20037, makeAs<Collection, Array>}, // Collection
    {0x2003a, make<ColorCtm>}, // ColorCtm
    {0x2003b, make<SimpleNameGenerator>}, // SimpleNameGenerator
    {0x2003c, make<CustomizableParameter>}, // CustomizableParameter
    {0x2003d, make<DefaultLogHandler>},  // DefaultLogHandler
    {0x20040, makeSequence<LogHistory>}, // LogHistory
    {0x20042, makeSequence<LogSummary>}, // LogSummary
    {0x20044, make<SeparatorParameter>}, // SeparatorParameter
    {0x20046, make<FilteredListParameter>}, // FilteredListParameter
    {0x2004c, make<FilteredListData>},   // FilteredListData
    {0x2004f, make<DimensionCtm>}, // DimensionCtm
    {0x20050, make<DimensionDisplayCtm>}, // DimensionDisplayCtm
    {0x20051, make<DimensionSettingsElement>}, // DimensionSettingsElement
    {0x20053, make<LogDataArray>},       // LogDataArray
    {0x2005c, make<AnsiTimeCustomizable>}, // AnsiTimeCustomizable
    {0x2006c, make<RegionalOptions>}, // RegionalOptions
    {0x2006f, make<LogFileData>},        // LogFileData
    {0x20070, make<TranslationTable>},   // TranslationTable
    {0x20073, makeSequence<LogInteractive>}, // LogInteractive
    {0x20077, makeAs<DimensionSettingsCollection, Storable>}, // DimensionSettingsCollection
    {0x20078, nullptr, true},            // WindowsDirectoryParameter, from the OS layer
    {0x20079, make<LicenseAgreementSettings>}, // LicenseAgreementSettings
    {0x20084, make<ArraySupportStorage>}, // ArraySupportStorage
    {0x20087, make<CronExpression>}, // CronExpression
    {0x2008f, make<ColorFCtm>}, // ColorFCtm
    {0x20090, make<ImageMetaData>}, // ImageMetaData
};

// Both bounds have to match the lowest and highest UID in the rows: they size the arrays, and the
// constructor indexes without a check. 0x20090 - 0x20002 + 1 gives 143 slots, more than there are
// rows, and the gaps stay null and not provided.
constexpr Uid firstCatalogueUid = 0x20002;
constexpr Uid lastCatalogueUid = 0x20090;

// Indexed directly by UID; provided makers are filled in at start-up.
struct Catalogue {
    // Atomic so that a maker can be handed over while another thread is creating objects.
    std::array<std::atomic<ObjectFactoryFunction>, lastCatalogueUid - firstCatalogueUid + 1> makers{};
    std::array<bool, lastCatalogueUid - firstCatalogueUid + 1> provided{};

    Catalogue()
    {
        for (const CatalogueRow& row : catalogueRows) {
            // The slot is the distance from the first UID: Collection, 0x20037, lands in slot
            // 0x35, which is 53.
            makers[row.uid - firstCatalogueUid].store(row.maker);
            provided[row.uid - firstCatalogueUid] = row.provided;
        }
    }
};

Catalogue& catalogue()
{
    // Built on first use, so it is ready even for callers that run during static initialization,
    // and the language makes that construction happen once across threads.
    static Catalogue instance;
    return instance;
}

// Guards the subtraction used as an index. A UID in a gap, such as 0x20013, passes too and then
// finds a null maker.
bool inRange(Uid uid) { return uid >= firstCatalogueUid && uid <= lastCatalogueUid; }

using Kind = VersionTransitionKind;

// A birth row carries no conversion function; the version and sub number are stored as given.
constexpr VersionTransition birth(Uid uid, const Vrm& vrm, std::int32_t sub)
{
    return VersionTransition(Kind::Birth, static_cast<std::int32_t>(uid), vrm, sub);
}

constexpr VersionTransition read(Uid uid, const Vrm& vrm, std::int32_t sub)
{
    return VersionTransition(Kind::Read, static_cast<std::int32_t>(uid), vrm, sub);
}

// The one helper here that takes a function; rows whose data stays unchanged pass convertNothing.
constexpr VersionTransition transition(Uid uid, const Vrm& vrm, std::int32_t sub, VersionTransitionFunction function)
{
    return VersionTransition(Kind::Transition, static_cast<std::int32_t>(uid), vrm, sub, function);
}

// Shared by the first 33 rows, which differ in UID and in the sub number running from 1 to 33.
constexpr Vrm v081{0, 81, 0, 0};

// Registration order matters to the registry's checks. Three lines of the library's
// history are not part of this table.
VersionTransition baseTransitions[] = {
    birth(0x20002, v081, 1),
    birth(0x20003, v081, 2),
    birth(0x20037, v081, 3),
    birth(0x2003a, v081, 4),
    birth(0x20004, v081, 5),
    birth(0x2003c, v081, 6),
    birth(0x2004f, v081, 7),
    birth(0x20050, v081, 8),
    birth(0x20051, v081, 9),
    birth(0x20005, v081, 10),
    birth(0x2004c, v081, 11),
    birth(0x20046, v081, 12),
    birth(0x20006, v081, 13),
    birth(0x20040, v081, 14),
    birth(0x20007, v081, 15),
    birth(0x20042, v081, 16),
    birth(0x20038, v081, 17),
    birth(0x20009, v081, 18),
    birth(0x20008, v081, 19),
    birth(0x20044, v081, 20),
    birth(0x2000a, v081, 21),
    birth(0x2003b, v081, 22),
    birth(0x2005b, v081, 23),
    birth(0x2005a, v081, 24),
    birth(0x20012, v081, 25),
    birth(0x2000b, v081, 26),
    birth(0x20035, v081, 27),
    birth(0x2000c, v081, 28),
    birth(0x2000d, v081, 29),
    birth(0x2000e, v081, 30),
    birth(0x20010, v081, 31),
    birth(0x20011, v081, 32),
    birth(0x2000f, v081, 33),
    birth(0x20053, {0, 82, 0, 0}, 1),
    birth(0x2005c, {0, 83, 0, 0}, 1),
    birth(0x2006c, {0, 83, 0, 0}, 2),
    birth(0x2003d, {1, 0, 0, 0}, 1),
    birth(0x2006f, {1, 0, 0, 0}, 2),
    birth(0x20070, {1, 0, 0, 0}, 3),
    birth(0x20073, {1, 2, 0, 1}, 2),
    birth(0x20075, {1, 2, 0, 23}, 4),
    birth(0x20077, {1, 3, 0, 40}, 6),
    transition(0x20040, {1, 3, 0, 86}, 1, convertNothing),
    birth(0x20078, {1, 3, 0, 99}, 1),
    read(0x20012, {1, 3, 0, 121}, 1),
    read(0x20012, {1, 3, 0, 122}, 1),
    read(0x20012, {1, 3, 0, 123}, 1),
    read(0x20012, {1, 3, 0, 124}, 1),
    read(0x20012, {1, 3, 0, 153}, 3),
    read(0x20012, {1, 3, 0, 154}, 3),
    read(0x20012, {1, 3, 0, 155}, 3),
    read(0x20012, {1, 3, 0, 156}, 3),
    read(0x20012, {1, 3, 0, 157}, 3),
    read(0x20012, {1, 3, 0, 158}, 3),
    read(0x20012, {1, 3, 0, 159}, 3),
    read(0x20037, {1, 3, 0, 214}, 2),
    transition(0x2000f, {1, 3, 0, 224}, 1, markConversionImpossible),
    read(0x20012, {1, 4, 0, 25}, 3),
    transition(0x2000f, {1, 4, 0, 27}, 1, addEmptyAllowed),
    read(0x2005c, {1, 4, 0, 137}, 1),
    birth(0x20087, {1, 4, 1, 105}, 1),
    read(0x20087, {1, 4, 1, 109}, 1),
    read(0x20087, {1, 4, 1, 111}, 1),
    read(0x20087, {1, 4, 1, 113}, 1),
    read(0x20087, {1, 4, 1, 115}, 1),
    transition(0x20073, {1, 5, 0, 33}, 1, convertLogItems),
    transition(0x20040, {1, 5, 0, 33}, 2, convertLogItems),
    transition(0x20042, {1, 5, 0, 33}, 3, convertLogItems),
    read(0x20012, {1, 6, 0, 67}, 1),
    read(0x20012, {1, 6, 0, 69}, 1),
    read(0x20012, {1, 6, 0, 71}, 1),
    read(0x20012, {1, 6, 0, 73}, 1),
    read(0x20012, {1, 6, 0, 83}, 1),
    read(0x20012, {1, 6, 0, 85}, 1),
    read(0x20012, {1, 6, 0, 87}, 1),
    read(0x20012, {1, 6, 0, 89}, 1),
    read(0x2005c, {1, 6, 1, 9}, 2),
    read(0x2005c, {1, 6, 1, 11}, 2),
    read(0x2005c, {1, 6, 1, 13}, 2),
    read(0x2005c, {1, 6, 1, 15}, 2),
    read(0x2005c, {1, 6, 1, 17}, 2),
    read(0x2005c, {1, 6, 1, 25}, 2),
    read(0x2004c, {1, 6, 1, 76}, 1),
    transition(0x20073, {1, 6, 1, 81}, 1, convertNothing),
    transition(0x20040, {1, 6, 1, 81}, 2, convertNothing),
    transition(0x20042, {1, 6, 1, 81}, 3, convertNothing),
    read(0x2004c, {1, 6, 1, 177}, 1),
    birth(0x2008e, {1, 6, 1, 253}, 1),
    birth(0x2008f, {1, 6, 1, 255}, 1),
    birth(0x20090, {1, 6, 2, 19}, 1),
    read(0x2005c, {1, 6, 2, 85}, 1),
    read(0x20012, {1, 6, 2, 93}, 1),
};

} // namespace

std::unique_ptr<Identifiable> createObject(Uid uid)
{
    if (!inRange(uid))
        return nullptr;
    // Loaded once into a local, so the null test and the call see the same pointer even if a maker
    // is handed over meanwhile. Null covers a gap as well as a provided row still waiting for its
    // maker.
    const ObjectFactoryFunction maker = catalogue().makers[uid - firstCatalogueUid].load();
    return maker ? maker(uid) : nullptr;
}

std::vector<Uid> getCatalogueUids()
{
    std::vector<Uid> uids;
    // The ascending order is simply the order of the rows, so a new row has to go in its place.
    // Rows still without a maker are listed too.
    for (const CatalogueRow& row : catalogueRows)
        uids.push_back(row.uid);
    return uids;
}

// A second call for the same UID replaces the earlier maker, and null takes it away again.
void provideCatalogueMaker(Uid uid, ObjectFactoryFunction maker)
{
    // The range test has to come first, since the provided lookup indexes the array. A class made
    // here, such as 0x20002, is refused because its row is not marked, so its maker can't be
    // replaced.
    if (!inRange(uid) || !catalogue().provided[uid - firstCatalogueUid])
        throw FatalException(LogText(&kvr::cat::MSG_AssertFailed,
                                     u"no class of another library at " + StringConverter::uintToHexWString(uid)),
                             KVR_SITE(cat::FNC_provideCatalogueMaker, cat::CLS_BaseModule));
    catalogue().makers[uid - firstCatalogueUid].store(maker);
}

// A read-only view of the static array, not a copy; it stays valid while the program runs and is
// the same storage that is passed for registration.
std::span<const VersionTransition> getBaseTransitions() { return baseTransitions; }

// May be called repeatedly and from several threads; a concurrent caller waits until the running
// step is finished.
void initializeModule()
{
    // Each step has its own flag: call_once leaves a flag unset when its step throws, so a later
    // call repeats that step but not one that already succeeded.
    static std::once_flag factoryRegistered;
    std::call_once(factoryRegistered, [] { GlobalObjectFactory::registerPredefinedFactory(createObject, baseModuleNumber); });
    static std::once_flag transitionsRegistered;
    // The length comes from the array itself, so adding a row needs no other change here.
    std::call_once(transitionsRegistered,
                   [] { registerTransitions(baseTransitions, static_cast<std::uint32_t>(std::size(baseTransitions))); });
}

} // namespace kvr::base
