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

namespace host::detail {

// The entry of `directory` whose name equals `name` ignoring case: the first one in
// listing order. Empty when there is none or the directory cannot be opened; a
// listing that fails part way sets `error` (its errno), since the name may be in
// the part not read.
std::string findIgnoringCase(const std::string& directory, std::u16string_view name, int& error);
// The same in the folder open as `folder`, whatever has become of the path it was
// reached by.
std::string findIgnoringCaseAt(int folder, std::u16string_view name, int& error);

} // namespace host::detail
