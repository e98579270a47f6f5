#pragma once
// Plain values of three-dimensional geometry: the vector, the unit vector, a length
// with a direction, and the names of the coordinate axes and planes.

#include <string>
#include <string_view>

namespace kvr::base {
class BinaryReader;
class TextWriter;
} // namespace kvr::base

namespace kvr::math {

class Vector3DBase {
public:
    constexpr Vector3DBase() = default;
    constexpr Vector3DBase(double x, double y, double z) : x(x), y(y), z(z) {}
    // The vector scaled to the length (see setLength).
    Vector3DBase(double length, const Vector3DBase& vector) { assignWithLength(length, vector); }
    constexpr Vector3DBase(const Vector3DBase&) = default;
    constexpr Vector3DBase& operator=(const Vector3DBase&) = default;

    void set(double newX, double newY, double newZ)
    {
        x = newX;
        y = newY;
        z = newZ;
    }
    Vector3DBase& operator+=(const Vector3DBase& other);
    Vector3DBase& operator-=(const Vector3DBase& other);
    void negate();
    // Exact comparison; a NaN component always differs.
    bool operator!=(const Vector3DBase& other) const { return x != other.x || y != other.y || z != other.z; }
    bool operator==(const Vector3DBase& other) const { return !(*this != other); }

    double getLength() const;
    // Scales the vector to the length, refining until its squared length is as close
    // to length^2 as it gets; returns the length it had before. Vectors and lengths
    // whose squares leave the range of doubles are scaled through a unit vector
    // instead. Raises "Length too small." for a negative length and "Can not set
    // length." when the scaled vector is not finite (the zero vector); the vector is
    // then unchanged.
    double setLength(double length);
    // setLength(1); a failure raises "Can not be normalized." with the cause nested.
    double normalize();
    void assignWithLength(double length, const Vector3DBase& vector);

    // "(x y z)", each with three decimals and '.' as decimal separator; no line end.
    void print(base::TextWriter& writer) const;
    void readBinary(base::BinaryReader& reader);

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

private:
    double setLengthBeyondSquares(double length, double largest);
};

// A vector that its own operations keep at length 1.
class Direction3D : public Vector3DBase {
public:
    constexpr Direction3D() : Vector3DBase(1.0, 0.0, 0.0) {}
    // Normalizes; raises as normalize does.
    Direction3D(double x, double y, double z);
    explicit Direction3D(const Vector3DBase& vector) : Direction3D(vector.x, vector.y, vector.z) {}

    // Stores the normalized vector; on failure the direction keeps its value and the
    // exception propagates.
    void set(double newX, double newY, double newZ);
    void set(const Vector3DBase& vector) { set(vector.x, vector.y, vector.z); }

private:
    struct Exact {};
    constexpr Direction3D(Exact, double x, double y, double z) : Vector3DBase(x, y, z) {}
    friend struct Axes;
};

// A length and a direction.
class DirectedLength3D {
public:
    DirectedLength3D() = default;
    // The vector's length and direction; a vector without direction gets (1, 0, 0).
    explicit DirectedLength3D(const Vector3DBase& vector);

    double length = 0.0;
    Direction3D direction;
};

struct Axes {
    static constexpr Direction3D x{Direction3D::Exact{}, 1.0, 0.0, 0.0};
    static constexpr Direction3D y{Direction3D::Exact{}, 0.0, 1.0, 0.0};
    static constexpr Direction3D z{Direction3D::Exact{}, 0.0, 0.0, 1.0};
};
inline constexpr Vector3DBase zeroVector{};

// "X", "Y", "Z" (developer texts); "--unknown--" for any other index.
const std::u16string& axisName(int index);
// "X", "Y" (developer texts); "--unknown--" for any other index.
const std::u16string& axisName2D(int index);
// 0, 1, 2 for "X"/"x", "Y"/"y", "Z"/"z"; 3 for anything else.
int axisIndex(std::u16string_view name);
// "XY", "XZ", "YZ" for the planes 0, 1, 2; "--unknown--" for any other index.
const std::u16string& planeName(int plane);

} // namespace kvr::math
