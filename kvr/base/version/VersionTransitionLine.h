#pragma once
// Transition lines: conversions that concern several types at once, registered at
// one version as a Limited base (which carries the function) with a Read or Write
// member for every other type taking part. A newer branch repeats a line with
// LimitedRef, ReadRef and WriteRef members; a Relimited base repeats an earlier
// limited line at a newer version. A line without a base holds Read or ReadRef
// members only.

#include "kvr/Catalogue.h"
#include "kvr/base/version/VersionTransition.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace kvr::base {

class VersionTransitionLine {
public:
    // The number of registered branches whose keys lie between the two, both included.
    using BranchCounter = std::function<int(BranchKey low, BranchKey high)>;

    VersionTransitionLine() = default;
    VersionTransitionLine(const VersionTransitionLine&) = delete;
    VersionTransitionLine& operator=(const VersionTransitionLine&) = delete;
    virtual ~VersionTransitionLine() = default;

    // Appends a member; a Limited, Relimited or LimitedRef also becomes the base
    // (the last one added when several are).
    void add(const VersionTransition& transition);

    // The base's version, or nullVrm without a base.
    Vrm getVrm() const;
    bool isRelimited() const;
    // The base's UID (with includeBase) and the UID of every Write member.
    void collectWriteUids(bool includeBase, std::set<std::int32_t>& uids) const;
    // This line's Relimited base repeats the other line: same base type, newer
    // version, and the same set of written types (bases not counted).
    bool isRelimitationOf(const VersionTransitionLine& other) const;

    // Throws at the first broken rule, with the dump of the whole line as comment.
    void checkIntegrity(const BranchCounter& countBranchesBetween) const;

    // Every member's dump, each followed by an empty line.
    std::u16string dump() const;

    const VersionTransition* getBase() const { return base_; }
    const std::vector<const VersionTransition*>& getMembers() const { return members_; }

private:
    void checkLineWithoutBase() const;
    void checkLineWithBase(const BranchCounter& countBranchesBetween) const;
    [[noreturn]] void fail(const MessageEntry& message, const LogLocation& location) const;

    const VersionTransition* base_ = nullptr;
    std::vector<const VersionTransition*> members_;
};

// The lines of all registered transitions, one per version, as the registry keeps them.
class VersionTransitionLines {
public:
    // The transitions registered for a type, in registration order.
    using TransitionsOfType = std::function<std::vector<const VersionTransition*>(std::int32_t uid)>;

    // Adds the transition to the line of its version, made when missing.
    void add(const VersionTransition& transition);

    // For every line in ascending version order: its integrity, then, for a line with
    // a Relimited base, checkRelimitation.
    void check(const VersionTransitionLine::BranchCounter& countBranchesBetween,
               const TransitionsOfType& transitionsOfType) const;
    // A Relimited line must repeat an older line (the nearest one it is a
    // relimitation of), and no type that line writes may have a transition between
    // the two versions.
    void checkRelimitation(const Vrm& lineVrm, const TransitionsOfType& transitionsOfType) const;

    const VersionTransitionLine* find(const Vrm& vrm) const;
    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    void clear() { lines_.clear(); }

private:
    std::map<Vrm, std::unique_ptr<VersionTransitionLine>> lines_;
};

} // namespace kvr::base
