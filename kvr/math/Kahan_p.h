#pragma once
// The compensated (Kahan) running sum shared by the sums and the grid walks.

namespace kvr::math::detail {

struct KahanSum {
    double sum = 0.0;
    double compensation = 0.0;

    void add(double value)
    {
        const double y = value - compensation;
        const double t = sum + y;
        compensation = (t - sum) - y;
        sum = t;
    }
};

} // namespace kvr::math::detail
