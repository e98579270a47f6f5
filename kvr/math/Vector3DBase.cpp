#include "kvr/math/Vector3DBase.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/base/stream/BinaryEncoding.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/math/MathUtilities.h"
#include "kvr/math/Messages.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvr::math {

namespace {

double squaredLength(double x, double y, double z) { return x * x + y * y + z * z; }

} // namespace

Vector3DBase& Vector3DBase::operator+=(const Vector3DBase& other)
{
    x += other.x;
    y += other.y;
    z += other.z;
    return *this;
}

Vector3DBase& Vector3DBase::operator-=(const Vector3DBase& other)
{
    x -= other.x;
    y -= other.y;
    z -= other.z;
    return *this;
}

void Vector3DBase::negate()
{
    x = -x;
    y = -y;
    z = -z;
}

double Vector3DBase::getLength() const { return std::sqrt(squaredLength(x, y, z)); }

namespace {

[[noreturn]] void cannotSetLength()
{
    throw Exception(LogTextBase(&cat::MSG_CanNotSetLength), KVR_SITE(cat::FNC_setLength, cat::CLS_Vector3DBase));
}

bool isNormalPositive(double value)
{
    return value >= std::numeric_limits<double>::min() && value <= std::numeric_limits<double>::max();
}

} // namespace

double Vector3DBase::setLength(double length)
{
    if (length < 0.0)
        throw Exception(LogTextBase(&cat::MSG_LengthTooSmall), KVR_SITE(cat::FNC_setLength, cat::CLS_Vector3DBase));
    // Any scaled candidate of a vector with an infinite or NaN component holds a NaN,
    // and such a vector has no largest component to rescale by: refuse it at once.
    if (!isFinite(x) || !isFinite(y) || !isFinite(z))
        cannotSetLength();
    const double target = length * length;
    double present = squaredLength(x, y, z);
    const double largest = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
    // Squares beyond the range of doubles would turn a huge vector into the zero
    // vector, leave a vector untouched for a huge length, or make a tiny vector look
    // like the zero vector: such vectors are scaled to unit size by a power of two
    // (exactly) and then by the length.
    if (isFinite(largest) && largest > 0.0 && length == length &&
        (!isNormalPositive(present) || !(target <= std::numeric_limits<double>::max()) ||
         (length > 0.0 && !isNormalPositive(target))))
        return setLengthBeyondSquares(length, largest);

    const double previousLength = std::sqrt(present);
    const double factor = length / previousLength;
    Vector3DBase candidate(x * factor, y * factor, z * factor);
    if (!isFinite(candidate.x) || !isFinite(candidate.y) || !isFinite(candidate.z))
        cannotSetLength();
    // Accept a candidate only while it brings the squared length strictly closer to
    // the target; each step rescales the accepted vector once more.
    double candidateSquared = squaredLength(candidate.x, candidate.y, candidate.z);
    while (std::fabs(target - present) > std::fabs(target - candidateSquared)) {
        present = candidateSquared;
        *this = candidate;
        const double rescale = length / std::sqrt(present);
        candidate.set(candidate.x * rescale, candidate.y * rescale, candidate.z * rescale);
        candidateSquared = squaredLength(candidate.x, candidate.y, candidate.z);
    }
    return previousLength;
}

double Vector3DBase::setLengthBeyondSquares(double length, double largest)
{
    const int exponent = std::ilogb(largest);
    Vector3DBase unit(std::scalbn(x, -exponent), std::scalbn(y, -exponent), std::scalbn(z, -exponent));
    const double previousLength = std::scalbn(unit.getLength(), exponent);
    unit.setLength(1.0);
    const Vector3DBase scaled(unit.x * length, unit.y * length, unit.z * length);
    if (!isFinite(scaled.x) || !isFinite(scaled.y) || !isFinite(scaled.z))
        cannotSetLength();
    *this = scaled;
    return previousLength;
}

double Vector3DBase::normalize()
{
    try {
        return setLength(1.0);
    } catch (const Exception& cause) {
        throw Exception(cause, LogTextBase(&cat::MSG_CanNotBeNormalized),
                        KVR_SITE(cat::FNC_normalize, cat::CLS_Vector3DBase));
    }
}

void Vector3DBase::assignWithLength(double length, const Vector3DBase& vector)
{
    *this = vector;
    setLength(length);
}

void Vector3DBase::print(base::TextWriter& writer) const
{
    writer << u"(" << StringConverter::doubleToWString(x, 3, u'.') << u" "
           << StringConverter::doubleToWString(y, 3, u'.') << u" " << StringConverter::doubleToWString(z, 3, u'.')
           << u")";
}

void Vector3DBase::readBinary(base::BinaryReader& reader)
{
    reader.read(x);
    reader.read(y);
    reader.read(z);
}

Direction3D::Direction3D(double newX, double newY, double newZ) : Vector3DBase(newX, newY, newZ) { normalize(); }

void Direction3D::set(double newX, double newY, double newZ)
{
    Vector3DBase normalized(newX, newY, newZ);
    normalized.normalize();
    Vector3DBase::operator=(normalized);
}

DirectedLength3D::DirectedLength3D(const Vector3DBase& vector) : length(vector.getLength())
{
    try {
        direction = Direction3D(vector);
    } catch (const Exception&) {
        direction = Direction3D();
    }
}

namespace {
const std::u16string& unknownName()
{
    static const std::u16string text = u"--unknown--";
    return text;
}
} // namespace

const std::u16string& axisName(int index)
{
    static const std::u16string names[] = {u"\uE000X", u"\uE000Y", u"\uE000Z"};
    return index >= 0 && index < 3 ? names[index] : unknownName();
}

const std::u16string& axisName2D(int index)
{
    static const std::u16string names[] = {u"\uE000X", u"\uE000Y"};
    return index >= 0 && index < 2 ? names[index] : unknownName();
}

int axisIndex(std::u16string_view name)
{
    if (name == u"X" || name == u"x")
        return 0;
    if (name == u"Y" || name == u"y")
        return 1;
    if (name == u"Z" || name == u"z")
        return 2;
    return 3;
}

const std::u16string& planeName(int plane)
{
    static const std::u16string names[] = {u"XY", u"XZ", u"YZ"};
    return plane >= 0 && plane < 3 ? names[plane] : unknownName();
}

} // namespace kvr::math
