#pragma once
// Where an item lives, for the user: the display names from the node below a base down
// to the item. Copies share one list until one of them changes it.

#include "kvr/base/data/DisplayName.h"
#include "kvr/base/pointer/SmartBodyWrapper.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <cstddef>
#include <deque>

namespace kvr::base {

// A path object is used by one thread at a time; its copies may live in other threads.
class DisplayPath {
public:
    DisplayPath();
    DisplayPath(const DisplayPath& other) = default;
    DisplayPath& operator=(const DisplayPath& other) = default;
    virtual ~DisplayPath();

    void prepend(const DisplayName& name);

    // The names, outermost first.
    const std::deque<DisplayName>& getNames() const { return body_->getValue(); }
    std::size_t getSize() const { return getNames().size(); }
    bool isEmpty() const { return getNames().empty(); }
    bool isShared() const { return !body_->isSingleReferenced(); }

private:
    using Body = SmartBodyWrapperAdvanced<std::deque<DisplayName>>;

    SmartPointer<Body> body_;
};

} // namespace kvr::base
