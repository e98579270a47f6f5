/*
 * Keeps a set of digital probes as a keyed array: a network number, a probe count and one text per
 * probe. initializeDefaults has to run first, because it creates the members that the setters and
 * getters look up. The setters change the array under the exclusive lock and send the change once
 * the lock is released; the getters read under the shared lock. The collection hands out sets that
 * are already initialized, either with defaults or filled from a built-in table.
 */
#include "kvr/dev/calib/ProbeSet.h"

#include "kvr/StringConverter.h"

#include <span>

namespace kvr::dev::calib {

using base::Array;
using base::SmartPointer;

namespace {

constexpr std::uint32_t defaultProbeCount = 6;

// The serial numbers of the probes of the built-in sets 0 to 3; set 3 is set 2 with
// three more probes of the same series.
constexpr const char16_t* probeSet0[] = {u"207K114A31", u"207K114A47", u"207K115A02",
                                         u"207K115A19", u"207K116A08", u"207K116A25"};
constexpr const char16_t* probeSet1[] = {u"211M093B12", u"211M093B40", u"211M094B05",
                                         u"211M094B33", u"211M095B21", u"211M095B48"};
constexpr const char16_t* probeSeries[] = {u"315P208C01", u"315P208C02", u"315P208C03",
                                           u"315P208C04", u"315P208C05", u"315P208C06",
                                           u"315P208C07", u"315P208C08", u"315P208C09"};

struct BuiltInProbeSet {
    // When texts is not empty it must hold at least count entries, since applyBuiltInProbeSet
    // indexes it up to count - 1 without a further check.
    std::uint32_t count;
    // Empty: every probe gets an empty text.
    std::span<const char16_t* const> texts;
};

// The position in this table is the type number, so entries must not be reordered. Types 2 and 3
// share one series: type 2 takes its first 6 texts, type 3 all 9.
const BuiltInProbeSet builtInProbeSets[] = {
    {6, probeSet0},
    {6, probeSet1},
    {6, std::span<const char16_t* const>(probeSeries).first(6)},
    {9, probeSeries},
    {6, {}},
    {9, {}},
    {27, {}},
};

} // namespace

// --- the probe set ---------------------------------------------------------------------------

void ProbeSet::initializeDefaults()
{
    const Iid silent = Iid::silent();
    {
        base::ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        addUInt(networkKey, 0, silent);
        addUInt(numberOfProbesKey, 0, silent);
        setModified(true);
    }
    // Called outside the block because it takes the exclusive lock itself. The count was set to 0
    // above, so this adds all six probe members.
    setNumberOfProbes(defaultProbeCount, silent);
}

void ProbeSet::applyBuiltInProbeSet(std::int32_t type)
{
    // A type outside 0 to 6 changes nothing. After createBuiltInProbeSet(7) the set therefore
    // keeps its defaults: network 0 and six probes with empty texts.
    if (type < 0 || type >= static_cast<std::int32_t>(std::size(builtInProbeSets)))
        return;
    const Iid silent = Iid::silent();
    const BuiltInProbeSet& set = builtInProbeSets[type];
    setNetwork(0, silent);
    setNumberOfProbes(set.count, silent);
    for (std::uint32_t i = 0; i < set.count; ++i)
        setDigitalProbe(i, set.texts.empty() ? std::u16string() : std::u16string(set.texts[i]), silent);
}

void ProbeSet::setNetwork(std::uint32_t network, const Iid& originator)
{
    {
        base::ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        setUInt(std::u16string_view(networkKey), network, originator);
    }
    sendChange(originator, 0);
}

// Adds or removes only the difference, so the texts of the remaining probes are kept. Going from 6
// to 9 adds "DigitalProbe 7" to "DigitalProbe 9", going back removes them, and an equal count runs
// neither loop.
void ProbeSet::setNumberOfProbes(std::uint32_t count, const Iid& originator)
{
    {
        base::ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        const std::uint32_t old = getUInt(std::u16string_view(numberOfProbesKey));
        setUInt(std::u16string_view(numberOfProbesKey), count, originator);
        for (std::uint32_t index = old; index < count; ++index)
            addWString(makeDigitalProbeKey(index), std::u16string(), Iid::silent());
        for (std::uint32_t index = count; index < old; ++index)
            remove(std::u16string_view(makeDigitalProbeKey(index)), Iid::silent());
    }
    // Sent after the guard's scope has ended, so that a receiver can call the getters, which take
    // the same lock.
    sendChange(originator, 0);
}

void ProbeSet::setDigitalProbe(std::uint32_t index, const std::u16string& text, const Iid& originator)
{
    {
        base::ReadWriteMutex::ExclusiveGuard guard(getReadWriteMutex());
        setWString(std::u16string_view(makeDigitalProbeKey(index)), text, originator);
    }
    sendChange(originator, 0);
}

std::uint32_t ProbeSet::getNetwork() const
{
    base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return getUInt(std::u16string_view(networkKey));
}

std::uint32_t ProbeSet::getNumberOfProbes() const
{
    base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    return getUInt(std::u16string_view(numberOfProbesKey));
}

std::u16string ProbeSet::getDigitalProbe(std::uint32_t index) const
{
    base::ReadWriteMutex::SharedGuard guard(getReadWriteMutex());
    // The view refers to a temporary key string that lives until the end of this statement. The
    // text is returned by value and stays valid after the lock is gone.
    return getWString(std::u16string_view(makeDigitalProbeKey(index)));
}

std::u16string ProbeSet::makeDigitalProbeKey(std::uint32_t index)
{
    // Indexes count from 0 but the stored keys from 1: index 0 gives "DigitalProbe 1".
    return StringConverter::formatString(u"DigitalProbe %1", StringConverter::uintToWString(index + 1));
}

void ProbeSet::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<ProbeSet>(copy, context);
}

// --- the collection --------------------------------------------------------------------------

SmartPointer<base::Element> ProbeSetCollection::createElement()
{
    auto probeSet = base::makeSmartPointer<ProbeSet>();
    // Without this call the new set would have no members at all, not even a count.
    probeSet->initializeDefaults();
    return probeSet;
}

SmartPointer<ProbeSet> ProbeSetCollection::createBuiltInProbeSet(std::int32_t type)
{
    auto probeSet = base::makeSmartPointer<ProbeSet>();
    probeSet->initializeDefaults();
    probeSet->applyBuiltInProbeSet(type);
    return probeSet;
}

void ProbeSetCollection::cloneDerived(SmartPointer<Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<ProbeSetCollection>(copy, context);
}

} // namespace kvr::dev::calib
