#pragma once
// What the look-ups of names ignoring letter case do with the folders they list (see
// FolderNames_p.h), as far as others need to know it: how often they have listed one
// and how many names they read, so that a reader of paths others give can bound what
// its look-ups cost, and the bound on the names they keep, which a test lowers to make
// a folder too large to keep without making it large.

#include <cstddef>
#include <cstdint>

namespace host {

// The listings of folders that look-ups ignoring case have made on this thread, and
// the names those listings read.
std::uint64_t countLookUpListings();
std::uint64_t countLookUpNames();

// Sets the bound on the names kept of all folders together, forgetting every folder
// kept; returns the bound before. Of a folder that alone holds more (or names longer
// than 32 bytes on average to as many bytes), only the names looked up in it are kept,
// each found by a listing of its own.
std::size_t setKeptNamesBound(std::size_t names);

} // namespace host
