#pragma once
// Lowers the bound on the names that the host's look-ups ignoring case keep, for as
// long as it lives: a folder of a few hundred names is then too large to keep, as one
// of millions is in the program.

#include "host/FolderNames.h"

#include <cstddef>

namespace testsupport {

class KeptNamesBound {
public:
    explicit KeptNamesBound(std::size_t names) : before_(host::setKeptNamesBound(names)) {}
    ~KeptNamesBound() { host::setKeptNamesBound(before_); }
    KeptNamesBound(const KeptNamesBound&) = delete;
    KeptNamesBound& operator=(const KeptNamesBound&) = delete;

private:
    std::size_t before_;
};

} // namespace testsupport
