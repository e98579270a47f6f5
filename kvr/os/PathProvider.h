#pragma once
// The source of a base directory against which stored paths are held relative. The
// base library defines the interface only; the callers supply the directories.

#include "kvr/base/WeakPointer.h"
#include "kvr/os/WindowsPath.h"

namespace kvr::base {

// Lives on the heap and is shared through counted pointers.
class PathProvider : public SmartWeakBodyTmpl<Mutex> {
public:
    // The absolute base directory.
    virtual os::WindowsPath getBasePath() const = 0;
};

} // namespace kvr::base
