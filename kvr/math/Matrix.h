#pragma once
// Small matrices: the abstract interface, square matrices of a fixed size, the packed
// storage of n(n+1)/2 elements, and the upper triangle built on it.

#include <cstdint>
#include <vector>

namespace kvr::base {
class TextWriter;
}

namespace kvr::math {

using MatrixPredicate = bool (*)(double);

class MatrixBase {
public:
    MatrixBase() = default;
    MatrixBase(const MatrixBase&) = default;
    MatrixBase& operator=(const MatrixBase&) = default;
    virtual ~MatrixBase() = default;

    virtual double get(std::uint32_t row, std::uint32_t column) const = 0;
    virtual void set(std::uint32_t row, std::uint32_t column, double value) = 0;
    virtual std::uint32_t getRows() const = 0;
    virtual std::uint32_t getColumns() const = 0;
    virtual bool allOf(MatrixPredicate predicate) const = 0;
    virtual bool anyOf(MatrixPredicate predicate) const = 0;
    // "<rows> by <columns>" CR LF, then per row "[ " and each element followed by a
    // space, "]" CR LF; numbers as the writer's encoder writes them.
    virtual void print(base::TextWriter& writer) const;
};

class SpecialSquareMatrix : public MatrixBase {
public:
    explicit SpecialSquareMatrix(std::uint32_t size) : size(size) {}

    std::uint32_t getRows() const override { return size; }
    std::uint32_t getColumns() const override { return size; }

protected:
    std::uint32_t size;
};

// The position of element (i, j), i <= j, in column-by-column packed storage.
constexpr std::size_t packedIndex(std::uint32_t i, std::uint32_t j)
{
    return i + std::size_t{j} * (std::size_t{j} + 1) / 2;
}

// n(n+1)/2 elements, all 0.0 at first; element access belongs to the derived class.
class HalfMatrix : public SpecialSquareMatrix {
public:
    explicit HalfMatrix(std::uint32_t size) : SpecialSquareMatrix(size), elements(packedIndex(0, size)) {}

    bool allOf(MatrixPredicate predicate) const override;
    bool anyOf(MatrixPredicate predicate) const override;
    const std::vector<double>& getElements() const { return elements; }

protected:
    std::vector<double> elements;
};

// Stores the elements with i <= j; those below the diagonal are 0. An index beyond
// the size, or setting an element below the diagonal, raises and changes nothing.
class UpperTriangle : public HalfMatrix {
public:
    explicit UpperTriangle(std::uint32_t size) : HalfMatrix(size) {}

    double get(std::uint32_t row, std::uint32_t column) const override;
    void set(std::uint32_t row, std::uint32_t column, double value) override;
    // The predicate must hold for 0.0 too, which stands for the elements below the
    // diagonal; anyOf is true when it holds for 0.0 or for a stored element.
    bool allOf(MatrixPredicate predicate) const override;
    bool anyOf(MatrixPredicate predicate) const override;
};

} // namespace kvr::math
