#pragma once
// What the look-ups of names ignoring letter case do with the folders they list (see
// FolderNames_p.h), as far as others need to know it: how often they have listed one,
// and the bound on the names they keep, which a test lowers to make a folder too large
// to keep without making it large.

#include <cstddef>
#include <cstdint>

namespace host {

// The listings of folders that look-ups ignoring case have made in this process.
std::uint64_t countLookUpListings();

// Sets the bound on the names kept of all folders together, forgetting every folder
// kept; returns the bound before. Of a folder that alone holds more, only the names
// looked up in it are kept, each found by a listing of its own.
std::size_t setKeptNamesBound(std::size_t names);

} // namespace host
