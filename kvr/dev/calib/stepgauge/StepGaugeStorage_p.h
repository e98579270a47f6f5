#pragma once
// Helpers of the step-gauge classes for their stored members.

#include "kvr/AnsiTime.h"
#include "kvr/base/settings/AnsiTimeCustomizable.h"

namespace kvr::dev::calib::detail {

// The record's time; the current time when the record has no time element at all.
inline AnsiTime timeOf(const base::AnsiTimeCustomizable& record)
{
    if (!record.contains(base::AnsiTimeCustomizable::timeKey))
        return AnsiTime();
    return record.getTime();
}

} // namespace kvr::dev::calib::detail
