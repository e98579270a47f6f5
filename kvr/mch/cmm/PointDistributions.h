#pragma once
// The point distributions of the six kinds of geometric element a touch probe measures,
// and the pattern that holds one of each. They store counts and describe them; no
// point is computed here.

#include "kvr/mch/cmm/Distribution.h"

#include <cstdint>

namespace kvr::mch::cmm {

// "Number" points on a line.
class LineDistribution : public Distribution {
public:
    static constexpr Uid uid = 0x8003a;

    LineDistribution() = default;
    LineDistribution(const LineDistribution& source, base::CloneOptions& options) : Distribution(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Distribution::isOfType(u); }
    std::u16string getTypeName() const override { return u"LineDistribution"; }

    // "Number" 3, then the distribution members (margin 0, type 0, spacing 1).
    void setDefaults();
    std::uint32_t getNumber() const;

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // "%1 Point" or "%1 Points" over "Number"; the spacing form for type 1.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// "Number" points on a circle or arc.
class CircleDistribution : public Distribution {
public:
    static constexpr Uid uid = 0x80026;

    CircleDistribution() = default;
    CircleDistribution(const CircleDistribution& source, base::CloneOptions& options) : Distribution(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Distribution::isOfType(u); }
    std::u16string getTypeName() const override { return u"CircleDistribution"; }

    // "Number" 4, then the distribution members (margin 0, type 0, spacing 1).
    void setDefaults();
    std::uint32_t getNumber() const;

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    base::SmartPointer<base::SummaryFormat> getSummary() const override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// A grid of "Rows" by "Columns" points on a plane.
class PlaneDistribution : public Distribution {
public:
    static constexpr Uid uid = 0x80027;

    PlaneDistribution() = default;
    PlaneDistribution(const PlaneDistribution& source, base::CloneOptions& options) : Distribution(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Distribution::isOfType(u); }
    std::u16string getTypeName() const override { return u"PlaneDistribution"; }

    // "Rows" 2 and "Columns" 2, then the distribution members (margin 0, type 0, spacing 1).
    void setDefaults();
    std::uint32_t getRows() const;
    std::uint32_t getColumns() const;

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // Rows times columns points.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// "Circles" circles of "Number" points each on a cylinder.
class CylinderDistribution : public Distribution {
public:
    static constexpr Uid uid = 0x8003b;

    CylinderDistribution() = default;
    CylinderDistribution(const CylinderDistribution& source, base::CloneOptions& options)
        : Distribution(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Distribution::isOfType(u); }
    std::u16string getTypeName() const override { return u"CylinderDistribution"; }

    // "Circles" 2 and "Number" 3, then the distribution members (margin 0, type 0, spacing 2).
    void setDefaults();
    std::uint32_t getCircles() const;
    std::uint32_t getNumber() const;

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // Circles times points per circle.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// "Circles" circles of "Number" points each on a cone.
class ConeDistribution : public Distribution {
public:
    static constexpr Uid uid = 0x8003e;

    ConeDistribution() = default;
    ConeDistribution(const ConeDistribution& source, base::CloneOptions& options) : Distribution(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Distribution::isOfType(u); }
    std::u16string getTypeName() const override { return u"ConeDistribution"; }

    // "Circles" 2 and "Number" 3, then the distribution members (margin 0, type 0, spacing 2).
    void setDefaults();
    std::uint32_t getCircles() const;
    std::uint32_t getNumber() const;

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // Circles times points per circle.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// "Circles" circles of "Number" points each on a sphere, and its pole.
class SphereDistribution : public Distribution {
public:
    static constexpr Uid uid = 0x80028;

    SphereDistribution() = default;
    SphereDistribution(const SphereDistribution& source, base::CloneOptions& options) : Distribution(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Distribution::isOfType(u); }
    std::u16string getTypeName() const override { return u"SphereDistribution"; }

    // "Circles" 1 and "Number" 4, then the distribution members (margin 0, type 0, spacing 2).
    void setDefaults();
    std::uint32_t getCircles() const;
    std::uint32_t getNumber() const;

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // Circles times points per circle, plus the pole.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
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
