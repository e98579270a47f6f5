#pragma once
// The pointer from a node of the data tree to its parent node.

#include "kvr/base/data/PathNode.h"

namespace kvr::base {

// Never keeps the parent alive.
class BackwardPointerBase {
public:
    virtual ~BackwardPointerBase() = default;
    virtual void setBackwardPointer(PathNode* node) = 0;
    virtual PathNode* getBackwardPointer() const = 0;

protected:
    BackwardPointerBase() = default;
    BackwardPointerBase(const BackwardPointerBase&) = default;
    BackwardPointerBase& operator=(const BackwardPointerBase&) = default;
};

class BackwardPointer : public BackwardPointerBase {
public:
    explicit BackwardPointer(PathNode* node = nullptr) : pointer_(node) {}

    void setBackwardPointer(PathNode* node) override { pointer_ = node; }
    PathNode* getBackwardPointer() const override { return pointer_; }

private:
    PathNode* pointer_;
};

} // namespace kvr::base
