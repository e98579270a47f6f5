#pragma once
// The rules by which a transition may follow the transition registered for the same
// type just before it.

#include "kvr/base/version/VersionTransition.h"

#include <array>

namespace kvr::base {

class VersionTransitionClassification {
public:
    // Columns 0..12: the current kind may follow a previous transition of the
    // column's kind; column 13: it may lie in another GTL segment than the previous one.
    static constexpr int globalColumn = 13;
    using Row = std::array<bool, 14>;

    VersionTransitionClassification() = delete;

    // Without a previous transition: checkBirth. Otherwise the order table
    // ("Invalid transition order."), then checkGlobal.
    static void classify(const VersionTransition& current, const VersionTransition* previous);
    // "Transition without birth." unless the transition is a Birth.
    static void checkBirth(const VersionTransition& transition);
    // "Transition not allowed after global transition line." when the row forbids
    // crossing and the two versions lie in different GTL segments.
    static void checkGlobal(const Row& row, const VersionTransition& current, const Vrm& previousVrm);

    // The row of a kind, or null for a value outside 0..12.
    static const Row* getRow(VersionTransitionKind kind);
    // The column of a kind, or -1 for a value outside 0..12.
    static int getColumn(VersionTransitionKind kind);
};

} // namespace kvr::base
