/*
 * Hands out shared quantities and unit definitions, building each on its first request and keeping
 * it in a process-wide cache until an exit function deletes that cache. A UnitDefinition request
 * that misses its cache asks FixedUnitDefinition::get, which on a miss reads the built-in table
 * entry and asks Quantity::get. The whole chain runs under one lock, so equal requests from
 * several threads get one object. Unit and quantity ids are checked when a fixed definition is
 * created, and the definitions built on it rely on that check.
 */
#include "kvr/base/unit/Unit.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/Messages.h"
#include "kvr/base/unit/UnitTable.h"

#include <array>
#include <charconv>
#include <map>
#include <mutex>

namespace kvr::base {

namespace {

// Indexed directly by quantity id, so the order must follow QuantityId: entry 9 is Angle, entry 13
// is Counter. A name missing at the end would still compile and leave a null pointer for getName
// to return.
constexpr std::array<const char16_t*, quantityCount> quantityNames{
    u"Unknown",
    u"Length",
    u"Mass",
    u"Time",
    u"Electric Current",
    u"Thermodynamic Temperature",
    u"Amount of Substance",
    u"Luminous Intensity",
    u"Positive Length",
    u"Angle",
    u"Velocity",
    u"Acceleration",
    u"Multiplier",
    u"Counter",
};

// The caches are made on first use and released by their exit functions. One
// recursive lock serves all three, since filling one cache fills the next.
std::recursive_mutex& cacheMutex()
{
    // A function-local static is constructed on the first call, and thread-safely, so the lock is
    // usable even when a unit is requested while other static objects are still being initialized.
    static std::recursive_mutex mutex;
    return mutex;
}

using QuantityCache = std::map<std::uint16_t, SmartPointer<Quantity>>;
using FixedDefinitionCache = std::map<std::uint16_t, std::map<std::int16_t, SmartPointer<FixedUnitDefinition>>>;
using DefinitionCache = std::map<std::uint16_t, std::map<std::int32_t, SmartPointer<UnitDefinition>>>;

// Null means not yet made or already released. These pointers and the flag below are read and
// written only while cacheMutex is held.
QuantityCache* quantityCache = nullptr;
FixedDefinitionCache* fixedDefinitionCache = nullptr;
DefinitionCache* definitionCache = nullptr;
// One flag for both definition caches, because a single exit function releases the two together.
bool definitionCleanupRegistered = false;

// The pointer is cleared as the cache is deleted, so a later Quantity::get finds null, makes a new
// cache and registers this function again.
void releaseQuantityCache()
{
    std::lock_guard lock(cacheMutex());
    delete std::exchange(quantityCache, nullptr);
}

void releaseDefinitionCaches()
{
    std::lock_guard lock(cacheMutex());
    // Definitions first: each holds its fixed definition.
    delete std::exchange(definitionCache, nullptr);
    delete std::exchange(fixedDefinitionCache, nullptr);
    // Without this reset, caches made after a release would have no exit function to delete them.
    definitionCleanupRegistered = false;
}

// Called by whichever definition cache is made first; the second call finds the flag set and does
// nothing. The caller holds the cache lock, which also guards the flag.
void registerDefinitionCleanup()
{
    if (!definitionCleanupRegistered) {
        kvr::registerExitFunction(&releaseDefinitionCaches, 0);
        definitionCleanupRegistered = true;
    }
}

// Found or made and stored; the caller holds the cache lock.
template <class Map, class Key, class Make>
typename Map::mapped_type findOrMake(Map& map, const Key& key, Make make)
{
    auto found = map.find(key);
    if (found != map.end())
        return found->second;
    // Made before anything is inserted: when make throws, the map gets no entry for the key and
    // the next equal request tries again. While it runs, make may fill the other caches, which is
    // why the lock has to be recursive.
    auto made = make();
    map.emplace(key, made);
    return made;
}

// Shortest decimal text that reads back as the same double, independent of the locale: 0.1 gives
// "0.1". That form of a double needs far fewer than 64 characters, so the conversion cannot run
// out of room. The characters are plain ASCII, so widening them one by one is enough.
std::u16string numberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, result.ptr);
}

// Only 255 means not set; 0 is an ordinary value and goes to the converter like the others.
std::u16string byteOrNone(std::uint8_t value)
{
    return value == Unit::none ? std::u16string(u"None") : StringConverter::ucharToWString(value);
}

std::u16string quoted(const std::u16string& text)
{
    return u"\"" + text + u"\"";
}

constexpr char16_t lineEnd[] = u"\r\n";

} // namespace

// --- Quantity -----------------------------------------------------------------------

const char16_t* Quantity::getName(std::uint16_t quantityId)
{
    if (quantityId >= quantityCount)
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_InvalidQuantityIdentifier),
                             KVR_SITE(cat::FNC_getName, cat::CLS_Quantity));
    return quantityNames[quantityId];
}

SmartPointer<Quantity> Quantity::get(std::uint16_t quantityId)
{
    // Held over both the search and the insertion; otherwise two threads could each miss and make
    // two objects for one id.
    std::lock_guard lock(cacheMutex());
    if (!quantityCache) {
        quantityCache = new QuantityCache;
        kvr::registerExitFunction(&releaseQuantityCache, 0);
    }
    return findOrMake(*quantityCache, quantityId,
                      [&] { return makeSmartPointer<Quantity>(quantityId); });
}

// --- FixedUnitDefinition ------------------------------------------------------------

FixedUnitDefinition::FixedUnitDefinition(std::int16_t unitId, double offset, double factor,
                                         const std::u16string& separator, const std::u16string& symbol,
                                         const std::u16string& unitName, const std::u16string& unitsName,
                                         const std::u16string& abbreviation, SmartPointer<Quantity> quantity)
    : unitId_(unitId), offset_(offset), factor_(factor), symbol_(symbol),
      spacedSymbol_(kvr::markDeveloperText(kvr::tr(separator) + kvr::tr(symbol))), unitName_(unitName),
      unitsName_(unitsName), abbreviation_(abbreviation), quantity_(std::move(quantity))
{
}

// The cache is keyed first by quantity, then by unit number, since the same unit number means a
// different unit in another quantity's table. A request that create() rejects stores no
// definition, so repeating it raises the exception again.
SmartPointer<FixedUnitDefinition> FixedUnitDefinition::get(std::int16_t unitId, std::uint16_t quantityId)
{
    std::lock_guard lock(cacheMutex());
    if (!fixedDefinitionCache) {
        fixedDefinitionCache = new FixedDefinitionCache;
        registerDefinitionCleanup();
    }
    return findOrMake((*fixedDefinitionCache)[quantityId], unitId, [&] { return create(unitId, quantityId); });
}

SmartPointer<FixedUnitDefinition> FixedUnitDefinition::create(std::int16_t unitId, std::uint16_t quantityId)
{
    if (quantityId >= quantityCount)
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_InvalidQuantityIdentifier),
                             KVR_SITE(cat::FNC_create, cat::CLS_FixedUnitDefinition));
    // Asked for only after the quantity id has passed the range check above. The valid unit
    // numbers are the indexes of this table, so a table of 5 entries accepts 0 to 4.
    const std::span<const UnitTableEntry> table = getUnitTable(quantityId);
    if (unitId < 0 || static_cast<std::size_t>(unitId) >= table.size())
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_UnitNotFound),
                             KVR_SITE(cat::FNC_create, cat::CLS_FixedUnitDefinition));
    const UnitTableEntry& entry = table[static_cast<std::size_t>(unitId)];
    return SmartPointer<FixedUnitDefinition>(
        new FixedUnitDefinition(unitId, entry.offset, entry.factor, entry.separator, entry.symbol, entry.unitName,
                                entry.unitsName, entry.abbreviation, Quantity::get(quantityId)));
}

// --- UnitDefinition -----------------------------------------------------------------

UnitDefinition::UnitDefinition(std::uint8_t precision, std::uint8_t rounding,
                               SmartPointer<FixedUnitDefinition> fixed)
    : precision_(precision), rounding_(rounding), fixed_(std::move(fixed))
{
}

// Packs unit number, precision and rounding into one 32-bit key, 16, 8 and 8 bits wide, so
// different triples never collide. Unit 13 with precision 4 and rounding 255 gives 0x000D04FF. The
// quantity id is not in the key; it selects the inner map.
SmartPointer<UnitDefinition> UnitDefinition::get(std::int16_t unitId, std::uint16_t quantityId,
                                                 std::uint8_t precision, std::uint8_t rounding)
{
    std::lock_guard lock(cacheMutex());
    if (!definitionCache) {
        definitionCache = new DefinitionCache;
        registerDefinitionCleanup();
    }
    // The unit number is sign-extended into the high half.
    const std::int32_t key = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::int32_t{unitId}) << 16 |
                                                       std::uint32_t{precision} << 8 | rounding);
    return findOrMake((*definitionCache)[quantityId], key,
                      [&] { return create(unitId, quantityId, precision, rounding); });
}

// Precision and rounding are taken as they come. A bad unit number or quantity id raises from the
// call to FixedUnitDefinition::get, before a UnitDefinition is allocated or cached.
SmartPointer<UnitDefinition> UnitDefinition::create(std::int16_t unitId, std::uint16_t quantityId,
                                                    std::uint8_t precision, std::uint8_t rounding)
{
    return SmartPointer<UnitDefinition>(
        new UnitDefinition(precision, rounding, FixedUnitDefinition::get(unitId, quantityId)));
}

std::int16_t UnitDefinition::getUnitId() const
{
    return fixed_.getValidBody()->getUnitId();
}

std::uint16_t UnitDefinition::getQuantityId() const
{
    return fixed_.getValidBody()->getQuantity().getValidBody()->getId();
}

// The result refers to a string inside the fixed definition, which this object keeps alive; a
// caller that lets go of the definition must copy the text first.
const std::u16string& UnitDefinition::getSymbol(bool withSeparator) const
{
    const FixedUnitDefinition* fixed = fixed_.getValidBody();
    return withSeparator ? fixed->getSpacedSymbol() : fixed->getSymbol();
}

const std::u16string& UnitDefinition::getUnitName() const
{
    return fixed_.getValidBody()->getUnitName();
}

const std::u16string& UnitDefinition::getUnitsName() const
{
    return fixed_.getValidBody()->getUnitsName();
}

const std::u16string& UnitDefinition::getAbbreviation() const
{
    return fixed_.getValidBody()->getAbbreviation();
}

double UnitDefinition::getOffset() const
{
    return fixed_.getValidBody()->getOffset();
}

double UnitDefinition::getFactor() const
{
    return fixed_.getValidBody()->getFactor();
}

std::u16string UnitDefinition::dump() const
{
    // This id passed the range check when the fixed definition was created, so the name lookup
    // below does not raise.
    const std::uint16_t quantityId = getQuantityId();
    std::u16string text = u"UnitDefinition";
    text += lineEnd;
    text += u"id ................. = " + StringConverter::shortToWString(getUnitId()) + lineEnd;
    text += u"quantity ........... = " + StringConverter::ushortToWString(quantityId) + u" (" +
            quoted(Quantity::getName(quantityId)) + u")" + lineEnd;
    text += u"offset ............. = " + numberText(getOffset()) + lineEnd;
    text += u"factor ............. = " + numberText(getFactor()) + lineEnd;
    text += u"precision .......... = " + byteOrNone(precision_) + lineEnd;
    text += u"rounding ........... = " + byteOrNone(rounding_) + lineEnd;
    // The spaced form is written, so the text between the quotes also contains the marker and the
    // translated separator.
    text += u"symbol ............. = " + quoted(getSymbol(true)) + lineEnd;
    text += u"unitName ........... = " + quoted(getUnitName()) + lineEnd;
    text += u"unitsName .......... = " + quoted(getUnitsName()) + lineEnd;
    text += u"abbreviation ....... = " + quoted(getAbbreviation()) + lineEnd;
    return text;
}

// --- UnitReference ------------------------------------------------------------------

UnitReference::UnitReference(const std::u16string& name, const SmartPointer<Unit>& target)
    : name_(name), target_(target)
{
}

std::u16string UnitReference::dump() const
{
    std::u16string text = u"UnitReference";
    text += lineEnd;
    text += u"name ............... = " + quoted(name_) + lineEnd;
    // The target's own description follows on the same line and brings its line ends with it, so
    // none is added here. When the target is itself a reference, the arrows nest.
    text += u"unit ............... = ---> " + target_.getValidBody()->dump();
    return text;
}

} // namespace kvr::base
