#pragma once
// Names looked up ignoring letter case, folder by folder. A folder on a local file
// system is listed once; the kernel then reports every name created, renamed or
// deleted there, by this process or any other, and the listing is kept true from
// those reports. Elsewhere (or when the reports are not available) every look-up lists
// the folder. Of a folder that holds more names than are kept, the names looked up are
// kept, each with what one listing found of it, and kept true from the reports alike:
// a listing keeps no more than that bound, whatever the folder holds.

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace host::detail {

// The entry of `directory` whose name equals `name` ignoring case: the first one in
// listing order. Empty when there is none or the directory cannot be opened; a
// listing that fails part way sets `error` (its errno), since the name may be in
// the part not read.
std::string findIgnoringCase(const std::string& directory, std::u16string_view name, int& error);
// Looks the entry `name` of the folder open as `folder` up without following a link, in
// that very folder whatever has become of its path: as spelled (`hostName` on the
// call), else ignoring case. 0 with its host name in `hostName` and its status in `st`;
// ENOENT when there is none; else the errno of the look that failed.
int lookUpAt(int folder, std::u16string_view name, std::string& hostName, struct stat& st);

} // namespace host::detail
