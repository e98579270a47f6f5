#pragma once
// The source of a base directory against which stored paths are held relative. The
// base library defines the interface only; the callers supply the directories.

#include "kvr/base/thread/EventSender.h"
#include "kvr/base/pointer/WeakPointer.h"
#include "kvr/os/WindowsPath.h"

namespace kvr::base {

// Lives on the heap and is shared through counted pointers. A provider whose base
// directory changes tells its listeners with a ModificationEvent (send).
class PathProvider : public SmartWeakBodyTmpl<Mutex>, public EventSender<ModificationEvent> {
public:
    // The absolute base directory.
    virtual os::WindowsPath getBasePath() const = 0;

    template <class R>
    void addModificationListener(R* receiver, bool (R::*callback)(ModificationEvent&))
    {
        addListener(receiver, callback);
    }
    template <class R>
    void removeModificationListener(R* receiver, bool (R::*callback)(ModificationEvent&))
    {
        removeListener(receiver, callback);
    }
};

} // namespace kvr::base
