#pragma once
// Forks: the measuring device of the basic calibration that carries the digital probes.
// A fork is described by the distance between its probes, the distance from its edge to
// the probes' midpoint and the displacements of its two shanks; the collection makes
// the two forks that come with the software.

#include "kvr/base/collection/Collection.h"
#include "kvr/base/collection/Element.h"
#include "kvr/base/custom/Structured.h"
#include "kvr/dev/MeasuringDevice.h"
#include "kvr/math/Vector3DBase.h"

#include <cstdint>
#include <string>

namespace kvr::dev::calib {

// "ProbeSetX" (Nil), "ProbeDistance" and "EdgeMidpointDistance" (positive lengths in
// millimetres), "DisplacementShank1" and "DisplacementShank2" (nested positions).
class Fork : public base::Element, public MeasuringDevice {
public:
    static constexpr Uid uid = 0x1D0006;
    static constexpr char16_t probeSetKey[] = u"ProbeSetX";
    static constexpr char16_t probeDistanceKey[] = u"ProbeDistance";
    static constexpr char16_t edgeMidpointDistanceKey[] = u"EdgeMidpointDistance";
    static constexpr char16_t displacementShank1Key[] = u"DisplacementShank1";
    static constexpr char16_t displacementShank2Key[] = u"DisplacementShank2";
    // The forks of applyBuiltInFork.
    static constexpr std::int32_t builtInForkCount = 2;

    // No elements: they come from initializeDefaults or the stored form.
    Fork() = default;
    Fork(const Fork& source, base::CloneOptions& options) : Element(source, options), MeasuringDevice(source) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Element::isOfType(u); }
    std::u16string getTypeName() const override { return u"Fork"; }
    std::u16string getDisplayTypeText() const override { return u"Fork"; }

    // The five elements with zero lengths and positions, silently; then marked modified.
    void initializeDefaults();

    // Millimetres. A value equal to the stored one is not stored again and announces
    // nothing.
    void setProbeDistance(double distance, const Iid& originator);
    void setEdgeMidpointDistance(double distance, const Iid& originator);
    // Replaces the nested position by a new one.
    void setDisplacementShank1(const math::Vector3DBase& displacement, const Iid& originator);
    void setDisplacementShank2(const math::Vector3DBase& displacement, const Iid& originator);
    // Built-in fork 0 or 1 through the four setters; any other number changes nothing.
    void applyBuiltInFork(std::int32_t number, const Iid& originator);

    double getProbeDistance() const;
    double getEdgeMidpointDistance() const;
    // A position of another class: "Incompatible types.".
    math::Vector3DBase getDisplacementShank1() const;
    math::Vector3DBase getDisplacementShank2() const;

    // A fork is there and real; its offset is the zero vector.
    bool isAvailable() const override { return true; }
    bool isSimulated() const override { return false; }
    MeasurementDeviceType::Enum getMeasurementDeviceType() const override { return MeasurementDeviceType::Fork; }
    void getOffset(math::Vector3DBase& offset) const override { offset = math::Vector3DBase(0.0, 0.0, 0.0); }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;

private:
    void storeDistance(const char16_t* key, double distance, const Iid& originator);
    void storeDisplacement(const char16_t* key, const math::Vector3DBase& displacement, const Iid& originator);
    math::Vector3DBase getDisplacement(const char16_t* key) const;
};

// May be empty and supports a default element.
class ForkCollection : public base::Collection {
public:
    static constexpr Uid uid = 0x1D0008;

    ForkCollection() : Collection(true, true, Fork::uid, 0) {}
    ForkCollection(const ForkCollection& source, base::CloneOptions& options) : Collection(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Collection::isOfType(u); }
    std::u16string getTypeName() const override { return u"ForkCollection"; }

    // A new fork with its defaults, not yet in the collection.
    base::SmartPointer<base::Element> createElement() override;
    std::u16string getElementTypeText() const override { return u"Fork"; }
    // New forks with the geometry of built-in fork 0 and 1, not yet in the collection.
    virtual base::SmartPointer<Fork> createBuiltInFork0();
    virtual base::SmartPointer<Fork> createBuiltInFork1();

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// A stored class of the fork group that holds what stored data gives it.
class Forks : public base::Structured {
public:
    static constexpr Uid uid = 0x1D0007;

    Forks() = default;
    Forks(const Forks& source, base::CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"Forks"; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

} // namespace kvr::dev::calib
