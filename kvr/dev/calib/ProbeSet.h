#pragma once
// Probe sets: the digital probes that a measuring fork carries, as the network they are
// connected to and one identification text per probe ("DigitalProbe 1", ...). The
// collection makes the probe sets that come with the software.

#include "kvr/base/collection/Collection.h"
#include "kvr/base/collection/Element.h"
#include "kvr/dev/instr/dpr/DigProbe.h"

#include <cstdint>
#include <string>

namespace kvr::dev::calib {

// "Network", "Number of Probes", then the probes numbered from 1 without gaps, as long
// as the count is changed only through setNumberOfProbes. Operations address probes by
// their 0-based index. Besides its elements a probe set carries the records of its
// probes for the run time; they are not stored, and a copy holds copies of them.
class ProbeSet : public base::Element {
public:
    static constexpr Uid uid = 0x1D0009;
    static constexpr char16_t networkKey[] = u"Network";
    static constexpr char16_t numberOfProbesKey[] = u"Number of Probes";

    // No elements: they come from initializeDefaults or the stored form.
    ProbeSet() = default;
    ProbeSet(const ProbeSet& source, base::CloneOptions& options) : Element(source, options), probes_(source.probes_)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Element::isOfType(u); }
    std::u16string getTypeName() const override { return u"ProbeSet"; }
    std::u16string getDisplayTypeText() const override { return u"Probe Set"; }

    // Network 0 and six probes with empty texts, silently; the object is marked
    // modified before the probes are added.
    void initializeDefaults();
    // Built-in set 0 to 6 (0 to 3 with the serial numbers of their probes, 4 to 6 with
    // 6, 9 and 27 empty probes); any other type leaves the defaults.
    void applyBuiltInProbeSet(std::int32_t type);

    void setNetwork(std::uint32_t network, const Iid& originator);
    // Adds the probes from the old count up to the new one with empty texts, or removes
    // those from the new count on. Without "Number of Probes", or with a probe element
    // missing: "Item '...' not found.".
    void setNumberOfProbes(std::uint32_t count, const Iid& originator);
    void setDigitalProbe(std::uint32_t index, const std::u16string& text, const Iid& originator);

    std::uint32_t getNetwork() const;
    std::uint32_t getNumberOfProbes() const;
    std::u16string getDigitalProbe(std::uint32_t index) const;
    // "DigitalProbe " and the 1-based number.
    static std::u16string makeDigitalProbeKey(std::uint32_t index);

    const instr::dpr::DigProbeVector& getDigProbes() const { return probes_; }
    instr::dpr::DigProbeVector& getDigProbes() { return probes_; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;

private:
    instr::dpr::DigProbeVector probes_;
};

// May be empty; no default element.
class ProbeSetCollection : public base::Collection {
public:
    static constexpr Uid uid = 0x1D000A;

    ProbeSetCollection() : Collection(true, false, ProbeSet::uid, 0) {}
    ProbeSetCollection(const ProbeSetCollection& source, base::CloneOptions& options) : Collection(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Collection::isOfType(u); }
    std::u16string getTypeName() const override { return u"ProbeSetCollection"; }

    // A new probe set with its defaults, not yet in the collection.
    base::SmartPointer<base::Element> createElement() override;
    std::u16string getElementTypeText() const override { return u"Probe Set"; }
    // A new probe set with the built-in contents of the type, not yet in the collection.
    virtual base::SmartPointer<ProbeSet> createBuiltInProbeSet(std::int32_t type);

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

} // namespace kvr::dev::calib
