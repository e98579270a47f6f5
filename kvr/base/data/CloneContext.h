#pragma once
// What one deep copy of an array tree carries from level to level: where the copied
// subtree sits, and the references of the copy that must be linked again once the
// whole copy exists.

#include "kvr/base/data/ItemPath.h"

#include <vector>

namespace kvr::base {

class Array;
class PathNode;
class Reference;

struct CloneContext {
    // The array copied at the top.
    const Array* root = nullptr;
    // The node from which the root's internal path counts; null for a copy that does
    // not care where its source lives (its references are copied unlinked).
    PathNode* base = nullptr;
    // The root's path from that base; empty when the root is the base.
    ItemPath path;
    // Collect the linked references that point outside the subtree, to link them again.
    bool collectExternal = false;
    // Accept references counted from a base above a nested root without complaint.
    bool allowOutsideBase = false;
    // References of the copy (owned by its values) that point into the copied subtree,
    // and the collected ones that point elsewhere.
    std::vector<Reference*> internalReferences;
    std::vector<Reference*> externalReferences;
};

// The name under which the settings classes pass the context on.
using CloneOptions = CloneContext;

} // namespace kvr::base
