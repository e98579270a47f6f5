#pragma once
// Reading the names of a folder's listing, the one loop every listing of the host goes
// through.

#include <cerrno>
#include <dirent.h>
#include <string_view>

namespace host::detail {

// Calls `take` (name, entry) with every name of the listing but "." and "..", until it
// returns false. Returns 0, or the errno of a listing cut short: the names not read may
// hold what was looked for, so it is a failure rather than a shorter listing.
template <typename Take>
int readNames(DIR* listing, Take&& take)
{
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry)
            return errno;
        const std::string_view name(entry->d_name);
        if (name != "." && name != ".." && !take(name, *entry))
            return 0;
    }
}

} // namespace host::detail
