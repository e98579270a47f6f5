#pragma once
// The lock and modified flag of settings objects and collections.

#include "kvr/base/pointer/ReadWriteMutex.h"

namespace kvr::base {

// The reader/writer lock (from Lockable) guards the object; `modified` records that
// it changed. A copy takes the flag, never the lock state.
class Modifiable : public Lockable {
public:
    Modifiable() = default;
    Modifiable(const Modifiable& other) = default;
    Modifiable& operator=(const Modifiable& other) = default;
    ~Modifiable() override = default;

    bool isModified() const { return modified_; }
    void setModified(bool modified = true) { modified_ = modified; }

private:
    bool modified_ = false;
};

} // namespace kvr::base
