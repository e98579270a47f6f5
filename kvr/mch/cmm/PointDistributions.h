#pragma once
// The point distributions of the six kinds of geometric element a touch probe measures,
// and the pattern that holds one of each. They store counts and describe them; no
// point is computed here.

#include "kvr/mch/cmm/Distribution.h"

#include <cstdint>

namespace kvr::mch::cmm {

// What the kinds have alike: the class identity, the copy and the clone. `Kind` is the
// kind's class and names itself in `typeName`.
template <class Kind, Uid kindUid>
class DistributionKind : public Distribution {
public:
    static constexpr Uid uid = kindUid;

    DistributionKind() = default;
    DistributionKind(const DistributionKind& source, base::CloneOptions& options) : Distribution(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Distribution::isOfType(u); }
    std::u16string getTypeName() const override { return Kind::typeName; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override
    {
        this->template cloneUnderSharedLock<Kind>(copy, context);
    }
};

// The counts of the kinds on circles: "Circles" circles of "Number" points each.
template <class Kind, Uid kindUid>
class CircularDistributionKind : public DistributionKind<Kind, kindUid> {
public:
    using DistributionKind<Kind, kindUid>::DistributionKind;

    std::uint32_t getCircles() const;
    std::uint32_t getNumber() const;
};

class CylinderDistribution;
class ConeDistribution;
class SphereDistribution;
extern template class CircularDistributionKind<CylinderDistribution, 0x8003b>;
extern template class CircularDistributionKind<ConeDistribution, 0x8003e>;
extern template class CircularDistributionKind<SphereDistribution, 0x80028>;

// "Number" points on a line.
class LineDistribution : public DistributionKind<LineDistribution, 0x8003a> {
public:
    static constexpr const char16_t* typeName = u"LineDistribution";
    using DistributionKind::DistributionKind;

    // "Number" 3, then the distribution members (margin 0, type 0, spacing 1).
    void setDefaults();
    std::uint32_t getNumber() const;

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // "%1 Point" or "%1 Points" over "Number"; the spacing form for type 1.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;
};

// "Number" points on a circle or arc.
class CircleDistribution : public DistributionKind<CircleDistribution, 0x80026> {
public:
    static constexpr const char16_t* typeName = u"CircleDistribution";
    using DistributionKind::DistributionKind;

    // "Number" 4, then the distribution members (margin 0, type 0, spacing 1).
    void setDefaults();
    std::uint32_t getNumber() const;

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    base::SmartPointer<base::SummaryFormat> getSummary() const override;
};

// A grid of "Rows" by "Columns" points on a plane.
class PlaneDistribution : public DistributionKind<PlaneDistribution, 0x80027> {
public:
    static constexpr const char16_t* typeName = u"PlaneDistribution";
    using DistributionKind::DistributionKind;

    // "Rows" 2 and "Columns" 2, then the distribution members (margin 0, type 0, spacing 1).
    void setDefaults();
    std::uint32_t getRows() const;
    std::uint32_t getColumns() const;

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // Rows times columns points.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;
};

// "Circles" circles of "Number" points each on a cylinder.
class CylinderDistribution : public CircularDistributionKind<CylinderDistribution, 0x8003b> {
public:
    static constexpr const char16_t* typeName = u"CylinderDistribution";
    using CircularDistributionKind::CircularDistributionKind;

    // "Circles" 2 and "Number" 3, then the distribution members (margin 0, type 0, spacing 2).
    void setDefaults();

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // Circles times points per circle.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;
};

// "Circles" circles of "Number" points each on a cone.
class ConeDistribution : public CircularDistributionKind<ConeDistribution, 0x8003e> {
public:
    static constexpr const char16_t* typeName = u"ConeDistribution";
    using CircularDistributionKind::CircularDistributionKind;

    // "Circles" 2 and "Number" 3, then the distribution members (margin 0, type 0, spacing 2).
    void setDefaults();

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // Circles times points per circle.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;
};

// "Circles" circles of "Number" points each on a sphere, and its pole.
class SphereDistribution : public CircularDistributionKind<SphereDistribution, 0x80028> {
public:
    static constexpr const char16_t* typeName = u"SphereDistribution";
    using CircularDistributionKind::CircularDistributionKind;

    // "Circles" 1 and "Number" 4, then the distribution members (margin 0, type 0, spacing 2).
    void setDefaults();

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // Circles times points per circle, plus the pole.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;
};

// One distribution of each kind, nested under "Line", "Circle", "Plane", "Cylinder",
// "Cone" and "Sphere". It has no summary of its own.
class PatternOfDistribution : public base::Structured {
public:
    static constexpr Uid uid = 0x80025;

    PatternOfDistribution() = default;
    PatternOfDistribution(const PatternOfDistribution& source, base::CloneOptions& options)
        : Structured(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"PatternOfDistribution"; }

    // A distribution of each kind with its defaults, silently; then the pattern is modified.
    void setDefaults();

    // The nested distribution: a missing key raises the array's "not found" error, a
    // nested record of another class the fatal downcast error.
    base::SmartPointer<const LineDistribution> getLineDistribution() const;
    base::SmartPointer<const CircleDistribution> getCircleDistribution() const;
    base::SmartPointer<const PlaneDistribution> getPlaneDistribution() const;
    base::SmartPointer<const CylinderDistribution> getCylinderDistribution() const;
    base::SmartPointer<const ConeDistribution> getConeDistribution() const;
    base::SmartPointer<const SphereDistribution> getSphereDistribution() const;

    // One parameter per distribution, each the distribution's own parameter.
    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

} // namespace kvr::mch::cmm
