#pragma once
// Reading the names of a folder's listing, the one loop every listing of the host goes
// through, and the order NTFS lists them in.

#include "host/Paths.h"
#include "host/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <dirent.h>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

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

// How many names a listing read (those passed over included), of the `limit` it may
// read, and whether there were more; names surely longer than `longestName` UTF-16 code
// units are passed over unseen.
struct NamesRead {
    std::size_t limit = std::numeric_limits<std::size_t>::max();
    std::size_t longestName = std::numeric_limits<std::size_t>::max();
    std::size_t count = 0;
    bool more = false;
};

// The fewest UTF-16 code units the host name `name` converts to (fromUtf8): each byte
// that does not continue a UTF-8 sequence gives at least one.
inline std::size_t fewestUnits(std::string_view name)
{
    return static_cast<std::size_t>(
        std::count_if(name.begin(), name.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Like readNames, but `take` sees only the names that can be one component of a Windows
// path (isWindowsComponent) and may be no longer than `read` allows; the others are read
// and counted in `read`, and passed over, the longer ones before any look at their
// characters.
template <typename Take>
int readWindowsNames(DIR* listing, NamesRead& read, Take&& take)
{
    return readNames(listing, [&](std::string_view name, const dirent& entry) {
        if (read.count == read.limit) {
            read.more = true;
            return false;
        }
        ++read.count;
        if (name.size() > read.longestName && fewestUnits(name) > read.longestName)
            return true;
        return !isWindowsComponent(name) || take(name, entry);
    });
}

// Sorts entries as NTFS lists a folder, in the order of compareNames (Text.h): that of
// the folded names, ties broken by the code units. Each name (`nameOf` gives it) is
// folded once rather than at every comparison, and each entry moved once.
template <typename Entry, typename NameOf>
void sortAsNtfsLists(std::vector<Entry>& entries, NameOf nameOf)
{
    std::vector<std::u16string> keys;
    keys.reserve(entries.size());
    for (const Entry& entry : entries) {
        std::u16string& key = keys.emplace_back(nameOf(entry));
        for (char16_t& c : key)
            c = foldCase(c);
    }
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int folded = keys[a].compare(keys[b]);
        return folded != 0 ? folded < 0 : nameOf(entries[a]) < nameOf(entries[b]);
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const std::size_t at : order)
        sorted.push_back(std::move(entries[at]));
    entries = std::move(sorted);
}

// The first of host names in listing order; empty when there is none.
inline std::string firstInListingOrder(const std::vector<std::string>& hostNames)
{
    const std::string* first = nullptr;
    for (const std::string& name : hostNames)
        if (!first || compareNames(fromUtf8(name), fromUtf8(*first)) < 0)
            first = &name;
    return first ? *first : std::string();
}

} // namespace host::detail
