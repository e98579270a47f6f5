#pragma once
// Vectors, positions, directions, orientations, poses and displacements as settings
// records, so that they can be stored in settings files, edited through parameter
// sets and shown as summaries. A new record is empty; its elements come from its set
// operation or from stored data. Lengths are stored in the default unit of their
// quantity; direction components carry no quantity. Every element is added silently.

#include "kvr/base/custom/Structured.h"
#include "kvr/math/Vector3DBase.h"

namespace kvr::math {

// "x", "y": the base of two-dimensional records.
class Vector2DCtm : public base::Structured {
public:
    static constexpr Uid uid = 0x50000;

    Vector2DCtm() = default;
    Vector2DCtm(const Vector2DCtm& source, base::CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"Vector2DCtm"; }
};

// "x", "y" edited as lengths in the display unit of Length.
class Position2DCtm : public Vector2DCtm {
public:
    static constexpr Uid uid = 0x50001;

    Position2DCtm() = default;
    Position2DCtm(const Position2DCtm& source, base::CloneOptions& options) : Vector2DCtm(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Vector2DCtm::isOfType(u); }
    std::u16string getTypeName() const override { return u"Position2DCtm"; }

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// "x", "y", "z": the base of three-dimensional records.
class Vector3DCtm : public base::Structured {
public:
    static constexpr Uid uid = 0x50007;

    Vector3DCtm() = default;
    Vector3DCtm(const Vector3DCtm& source, base::CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"Vector3DCtm"; }

    // Adds the components as lengths and marks the record modified. A record is filled
    // once: on one that holds them the array reports the existing identifier.
    void set(double x, double y, double z);
    void set(const Vector3DBase& vector) { set(vector.x, vector.y, vector.z); }
    Vector3DBase get() const;
};

// A position: the components are lengths.
class Position3DCtm : public Vector3DCtm {
public:
    static constexpr Uid uid = 0x50003;

    Position3DCtm() = default;
    Position3DCtm(const Position3DCtm& source, base::CloneOptions& options) : Vector3DCtm(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Vector3DCtm::isOfType(u); }
    std::u16string getTypeName() const override { return u"Position3DCtm"; }

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // "(x, y, z) unit", one format shared by every position.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// A direction: plain components, normalized when read.
class Direction3DCtm : public Vector3DCtm {
public:
    static constexpr Uid uid = 0x50002;

    Direction3DCtm() = default;
    Direction3DCtm(const Direction3DCtm& source, base::CloneOptions& options) : Vector3DCtm(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Vector3DCtm::isOfType(u); }
    std::u16string getTypeName() const override { return u"Direction3DCtm"; }

    static base::SmartPointer<Direction3DCtm> create(const Direction3D& direction);
    // Adds the components as plain doubles and marks the record modified.
    void set(const Direction3D& direction);
    // The stored components normalized; a stored zero vector raises "Can not be
    // normalized.".
    Direction3D get() const;
    void get(Direction3D& direction) const { direction = get(); }

    // The record's parameter shows its details and does not follow its children.
    base::SmartPointer<base::Parameter> createParameter(const std::u16string& identifier, const std::u16string& name,
                                                        const base::ParameterCreationOptions& options,
                                                        const std::u16string& description, const std::u16string& help,
                                                        const std::u16string& owner,
                                                        std::int32_t transferableDataBehavior) override;
    // Never editable, -1 to 1.
    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // "(x, y, z)", one format shared by every direction.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// "xa", "ya", "za": the axes, each a nested Direction3DCtm.
class Orientation3DCtm : public base::Structured {
public:
    static constexpr Uid uid = 0x50004;

    Orientation3DCtm() = default;
    Orientation3DCtm(const Orientation3DCtm& source, base::CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"Orientation3DCtm"; }

    // The nested axis 0, 1 or 2. A missing element fails as the array reports it; one
    // of another class makes the stored data unusable ("Incompatible types.").
    base::SmartPointer<Direction3DCtm> getAxis(int index) const;

    base::SmartPointer<base::Parameter> createParameter(const std::u16string& identifier, const std::u16string& name,
                                                        const base::ParameterCreationOptions& options,
                                                        const std::u16string& description, const std::u16string& help,
                                                        const std::u16string& owner,
                                                        std::int32_t transferableDataBehavior) override;
    // The three axes, never editable.
    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// "pos" (a nested Position3DCtm) and "rot" (a nested Orientation3DCtm).
class Pose3DCtm : public base::Structured {
public:
    static constexpr Uid uid = 0x50005;

    Pose3DCtm() = default;
    Pose3DCtm(const Pose3DCtm& source, base::CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"Pose3DCtm"; }

    base::SmartPointer<Position3DCtm> getPosition() const;
    base::SmartPointer<Orientation3DCtm> getRotation() const;

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// "Direction" (a nested Direction3DCtm) and "Length" (a positive length).
class Displacement3DCtm : public base::Structured {
public:
    static constexpr Uid uid = 0x50006;

    Displacement3DCtm() = default;
    Displacement3DCtm(const Displacement3DCtm& source, base::CloneOptions& options) : Structured(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Structured::isOfType(u); }
    std::u16string getTypeName() const override { return u"Displacement3DCtm"; }

    // The vector's direction and length; the zero vector is direction (1, 0, 0) and
    // length 0. Marks the record modified.
    void set(const Vector3DBase& vector);
    // The stored direction (normalized) scaled to the stored length.
    Vector3DBase get() const;
    base::SmartPointer<Direction3DCtm> getDirection() const;

    void createParameterSet(const base::ParameterCreationOptions& options, base::ParameterSet& parameterSet,
                            const Iid& originator) override;
    // "direction length", one format shared by every displacement.
    base::SmartPointer<base::SummaryFormat> getSummary() const override;

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

// A settings record of whatever doubles a stored file holds.
class DoubleVectorCtm : public base::Customizable {
public:
    static constexpr Uid uid = 0x50008;

    DoubleVectorCtm() = default;
    DoubleVectorCtm(const DoubleVectorCtm& source, base::CloneOptions& options) : Customizable(source, options) {}

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Customizable::isOfType(u); }
    std::u16string getTypeName() const override { return u"DoubleVectorCtm"; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

} // namespace kvr::math
