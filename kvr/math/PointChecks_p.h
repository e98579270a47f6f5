/*
 * Each check throws on the first violation and otherwise returns without effect, so callers can
 * chain them ahead of their work. The caller passes its function name for the exception site.
 * Lengths should be compared before one vector's index is used on the other.
 */
#pragma once
// The input checks of the spline, the resamplers and the sample arithmetic: they
// raise before anything is changed.

#include "kvr/Exception.h"
#include "kvr/LogText.h"
#include "kvr/math/Messages.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvr::math::detail {

inline void checkEqualLengths(std::size_t first, std::size_t second, const LogNameEntry& function)
{
    if (first != second)
        throw Exception(
            LogText(&cat::MSG_LengthsDiffer, static_cast<std::uint64_t>(first), static_cast<std::uint64_t>(second)),
            KVR_SITE(function, cat::CLS_SampledFunction));
}

inline void checkAtLeastTwo(std::size_t count, const LogNameEntry& function)
{
    if (count < 2)
        throw Exception(LogText(&cat::MSG_TooFewPoints, static_cast<std::uint64_t>(count)),
                        KVR_SITE(function, cat::CLS_SampledFunction));
}

// Every position finite and greater than the one before.
inline void checkStrictlyAscending(const std::vector<double>& positions, const LogNameEntry& function)
{
    // An empty vector passes and a single position is tested for finiteness only; a minimum count
    // is the job of checkAtLeastTwo.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // Equal neighbours fail as well, since they would give a step of zero to divide by.
        if (!std::isfinite(positions[i]) || (i > 0 && !(positions[i - 1] < positions[i])))
            throw Exception(LogText(&cat::MSG_PositionsNotAscending, static_cast<std::uint64_t>(i)),
                            KVR_SITE(function, cat::CLS_SampledFunction));
    }
}

inline void checkGrid(double first, double increment, const LogNameEntry& function, const LogNameEntry& className)
{
    // The finiteness tests matter for infinity, which would pass the comparison with zero.
    if (!std::isfinite(first) || !std::isfinite(increment) || !(increment > 0.0))
        throw Exception(LogTextBase(&cat::MSG_InvalidGrid), KVR_SITE(function, className));
}

} // namespace kvr::math::detail
