/*
 * Prints matrices through their virtual accessors and implements the packed upper triangle. Its
 * element access checks the indices first, then maps a row and column to a slot of the packed
 * vector, or to the implied zero below the diagonal. The predicate tests of the triangle add that
 * implied zero to the scan of the stored elements.
 */
#include "kvr/math/Matrix.h"

#include "kvr/Exception.h"
#include "kvr/LogText.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/math/Messages.h"

#include <algorithm>

namespace kvr::math {

void MatrixBase::print(base::TextWriter& writer) const
{
    const std::uint32_t rows = getRows();
    const std::uint32_t columns = getColumns();
    writer << static_cast<unsigned int>(rows) << u" by " << static_cast<unsigned int>(columns) << u"\r\n";
    for (std::uint32_t row = 0; row < rows; ++row) {
        writer << u"[ ";
        // Going through get() makes a triangle print as a full square, its implied zeros included.
        for (std::uint32_t column = 0; column < columns; ++column)
            writer << get(row, column) << u" ";
        writer << u"]\r\n";
    }
}

bool HalfMatrix::allOf(MatrixPredicate predicate) const
{
    // With size 0 there are no elements, so this is true and anyOf is false.
    return std::all_of(elements.begin(), elements.end(), predicate);
}

bool HalfMatrix::anyOf(MatrixPredicate predicate) const
{
    return std::any_of(elements.begin(), elements.end(), predicate);
}

namespace {
void checkInside(std::uint32_t row, std::uint32_t column, std::uint32_t size, const LogNameEntry& function)
{
    if (row >= size || column >= size)
        throw Exception(LogText(&cat::MSG_OutsideMatrix, row, column, size),
                        KVR_SITE(function, cat::CLS_UpperTriangle));
}
} // namespace

double UpperTriangle::get(std::uint32_t row, std::uint32_t column) const
{
    checkInside(row, column, size, cat::FNC_get);
    // In a 3 by 3 triangle, (1, 2) maps to 1 + 2 * 3 / 2 = 4 of the six slots, while (2, 1) has no
    // slot and reads as 0.
    return column < row ? 0.0 : elements[packedIndex(row, column)];
}

void UpperTriangle::set(std::uint32_t row, std::uint32_t column, double value)
{
    // The range check comes first, so (5, 1) in a 3 by 3 triangle is reported as outside, not as
    // below the diagonal.
    checkInside(row, column, size, cat::FNC_set);
    if (column < row)
        throw Exception(LogText(&cat::MSG_BelowDiagonal, row, column), KVR_SITE(cat::FNC_set, cat::CLS_UpperTriangle));
    elements[packedIndex(row, column)] = value;
}

bool UpperTriangle::allOf(MatrixPredicate predicate) const { return predicate(0.0) && HalfMatrix::allOf(predicate); }

bool UpperTriangle::anyOf(MatrixPredicate predicate) const { return predicate(0.0) || HalfMatrix::anyOf(predicate); }

} // namespace kvr::math
