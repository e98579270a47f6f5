#pragma once
// Writing a whole file so that a reader never sees it half written: the bytes go to
// a new file beside the target, which is renamed over the target only when it is
// complete. A failure leaves an existing target as it was.

#include <cstddef>
#include <string_view>

namespace host {

// Writes `size` bytes as the file `path` (a Windows path), replacing an existing
// file. An existing file keeps its mode; a new one gets 0666 less the umask. False
// with the last error set when the folder is missing ("path not found"), the target
// is read-only or a directory ("access denied"), or writing fails.
[[nodiscard]] bool writeFileReplacing(std::u16string_view path, const void* data, std::size_t size);

} // namespace host
