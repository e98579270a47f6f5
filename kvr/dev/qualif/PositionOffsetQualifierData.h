#pragma once
// The stored geometry of a position-offset qualifier, the placement of its
// field-of-view part, and the stored geometry of a qualification sphere.

#include "kvr/EnumTypeInfo.h"
#include "kvr/base/data/ArraySupport.h"
#include "kvr/math/Vector3DBase.h"

#include <cstdint>
#include <string>

namespace kvr::base {
class Array;
}

namespace kvr::dev::qualif {

// Lengths in the default unit of Length, stored as quantified doubles of that unit.
class PositionOffsetQualifierData : public base::ArraySupport {
public:
    static constexpr const char16_t* heightKey = u"height";
    static constexpr const char16_t* qcOffsetXKey = u"qcOffsetX";
    static constexpr const char16_t* qcOffsetYKey = u"qcOffsetY";
    static constexpr const char16_t* qcDiameterKey = u"qcDiameter";
    static constexpr const char16_t* qcRadiusOffsetKey = u"qcRadiusOffset";
    static constexpr const char16_t* trpOffsetXKey = u"trpOffsetX";
    static constexpr const char16_t* trpOffsetYKey = u"trpOffsetY";
    static constexpr const char16_t* vrcOffsetXKey = u"vrcOffsetX";
    static constexpr const char16_t* vrcOffsetYKey = u"vrcOffsetY";
    static constexpr const char16_t* vrcDiameterKey = u"vrcDiameter";
    static constexpr const char16_t* fovqmIsSeparateKey = u"fovqmIsSeparate";
    static constexpr const char16_t* fovOffsetUpXKey = u"fovOffsetUpX";
    static constexpr const char16_t* fovOffsetUpYKey = u"fovOffsetUpY";
    static constexpr const char16_t* fovOffsetRightXKey = u"fovOffsetRightX";
    static constexpr const char16_t* fovOffsetRightYKey = u"fovOffsetRightY";
    static constexpr const char16_t* fovOffsetZKey = u"fovOffsetZ";

    // All zero, field-of-view part not separate.
    PositionOffsetQualifierData() = default;
    // Read with fromArray.
    explicit PositionOffsetQualifierData(const base::Array& array) { fromArray(array, false); }

    // The sixteen members in stored order.
    void addToArray(base::Array& array) const override;
    // A missing key or one of another type fails with the array's error; the members
    // read before it keep their new values, and the caller discards the record.
    void fromArray(const base::Array& array, bool notify) override;

    double height = 0.0;
    double qcDiameter = 0.0;
    double qcRadiusOffset = 0.0;
    double qcOffsetX = 0.0;
    double qcOffsetY = 0.0;
    double trpOffsetX = 0.0;
    double trpOffsetY = 0.0;
    double vrcDiameter = 0.0;
    double vrcOffsetX = 0.0;
    double vrcOffsetY = 0.0;
    bool fovqmIsSeparate = false;
    double fovOffsetUpX = 0.0;
    double fovOffsetUpY = 0.0;
    double fovOffsetRightX = 0.0;
    double fovOffsetRightY = 0.0;
    double fovOffsetZ = 0.0;
};

// Where the field-of-view part of a qualifier sits.
struct FovqPlacement {
    enum Enum : std::int32_t { Up = 1, Right = 2 };

    // "Up", "Right"; the enumeration's messages for anything else.
    static std::u16string toInternalWString(Enum value) { return EnumTypeInfo<Enum>::toInternalWString(value); }
    static std::u16string toDisplayWString(Enum value) { return EnumTypeInfo<Enum>::toDisplayWString(value); }
    static Enum fromInternalWString(const std::u16string& text)
    {
        return EnumTypeInfo<Enum>::fromInternalWString(text);
    }
};
void registerEnumTypeInfo(EnumTypeInfo<FovqPlacement::Enum>& info);

// The sphere's offset as a nested displacement record, its z angle as a plain double
// and the stem's three measures as positive lengths in millimetres.
class PositionOffsetQualificationSphereData : public base::ArraySupport {
public:
    static constexpr const char16_t* offsetKey = u"Offset";
    static constexpr const char16_t* zAngleKey = u"ZAngle";
    static constexpr const char16_t* stemCylinderDiameterKey = u"StemCylinderDiameter";
    static constexpr const char16_t* stemFrustumLengthKey = u"StemFrustumLength";
    static constexpr const char16_t* stemFrustumTopDiameterKey = u"StemFrustumTopDiameter";

    PositionOffsetQualificationSphereData(const math::Vector3DBase& offset, double zAngle, double stemCylinderDiameter,
                                          double stemFrustumLength, double stemFrustumTopDiameter)
        : offset(offset), zAngle(zAngle), stemCylinderDiameter(stemCylinderDiameter),
          stemFrustumLength(stemFrustumLength), stemFrustumTopDiameter(stemFrustumTopDiameter)
    {}
    // Zero members, then fromArray.
    explicit PositionOffsetQualificationSphereData(const base::Array& array) { fromArray(array, false); }

    void addToArray(base::Array& array) const override;
    // "Offset" must hold a displacement record ("Incompatible types." otherwise); a
    // missing key fails with the array's error.
    void fromArray(const base::Array& array, bool notify) override;

    math::Vector3DBase offset;
    double zAngle = 0.0;
    double stemCylinderDiameter = 0.0;
    double stemFrustumLength = 0.0;
    double stemFrustumTopDiameter = 0.0;
};

} // namespace kvr::dev::qualif
