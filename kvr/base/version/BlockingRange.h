#pragma once
// A run of blocked version transitions of one stored class: data saved at a version
// inside the run cannot be converted.

#include "kvr/base/version/VersionTransition.h"

#include <string>

namespace kvr::base {

class BlockingRange {
public:
    BlockingRange() = default;
    // from: the first blocked transition of the run; to: the first unblocked one after it.
    BlockingRange(const VersionTransition* from, const VersionTransition* to) : from_(from), to_(to) {}

    // Both ends set, of one UID, neither at 0.0.0.0, in one GTL segment, from below to.
    bool isValid() const;
    // from <= vrm < to. A range that is not valid blocks every version of its UID.
    bool contains(const Vrm& vrm) const;
    // "1.3.0-47<=vrm<1.3.0-170", or "Invalid".
    std::u16string toWString() const;

    const VersionTransition* getFrom() const { return from_; }
    const VersionTransition* getTo() const { return to_; }

private:
    const VersionTransition* from_ = nullptr;
    const VersionTransition* to_ = nullptr;
};

} // namespace kvr::base
