#pragma once
// A node of the data tree: arrays, the element nodes that hold nested arrays and
// references, and the links that point into the tree.

#include "kvr/Identifiable.h"

#include <cstdint>

namespace kvr::base {

class DisplayPath;
class ItemPath;
class Notification;

class PathNode {
public:
    virtual ~PathNode() = default;

    PathNode* resolvePath(const ItemPath& path) { return resolvePathFrom(path, 0); }

    // The class identity of the object this node belongs to.
    virtual bool isOfType(Uid uid) const = 0;

    // The node that the names of `path` from position `level` on designate below this
    // node; null when there is none.
    virtual PathNode* resolvePathFrom(const ItemPath& path, std::uint32_t level) = 0;

    // Puts in front of `path` the names that lead from `base` down to this node and
    // answers the node where the walk ended. A null base walks up to the root.
    virtual PathNode* determineInternalPath(ItemPath& path, PathNode* base) = 0;
    virtual PathNode* determineDisplayPath(DisplayPath& path, PathNode* base) = 0;
    // The display path of what this node stands for as the target of a reference.
    virtual PathNode* determineTargetDisplayPath(DisplayPath& path, PathNode* base)
    {
        return determineDisplayPath(path, base);
    }

    // A notification coming up from a node below. Node classes that take part in
    // notification override it; the default refuses.
    virtual void onNotifyBack(Notification& notification);

    virtual PathNode* getParentNode() const = 0;

protected:
    PathNode() = default;
    PathNode(const PathNode&) = default;
    PathNode& operator=(const PathNode&) = default;
};

} // namespace kvr::base
