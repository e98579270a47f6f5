#pragma once
// The catalogue of the version transitions of every library. Each library hands over its
// table once at start; closing the registration checks all tables together and builds,
// per stored type, the transitions that convert and the version ranges that cannot be
// converted. Afterwards the conversion of read data and the writers only query it.
//
// The process has one registry (global()); further instances check tables apart from it.
// No lock: registration runs at start-up, and nothing changes after closeRegistration.

#include "kvr/base/version/BlockingRange.h"
#include "kvr/base/version/VersionTransition.h"
#include "kvr/base/version/VersionTransitionLine.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace kvr::base {

class VersionTransitionRegistry {
public:
    using Conversions = std::map<Vrm, const VersionTransition*>;
    using BlockingRanges = std::map<Vrm, BlockingRange>;

    struct TransitionEntry {
        bool blocked = false;
        const VersionTransition* transition = nullptr;
    };

    struct TransitionHistory {
        std::int32_t uid = 0;
        // Of the last reference transition other than ReadRef.
        Vrm latestReferenceVrm;
        // Of the last non-reference transition other than Read.
        Vrm latestVrm;
        std::vector<TransitionEntry> transitions;
        // Built when the registration is closed: the unblocked transitions that convert.
        Conversions conversions;
        // Built when the registration is closed: one range per run of blocked
        // transitions, under the version of the run's first one.
        BlockingRanges blockingRanges;
        // Versions after a data branch line that no reference transition has taken yet.
        std::set<Vrm> pendingBranchVersions;
    };

    VersionTransitionRegistry();
    VersionTransitionRegistry(const VersionTransitionRegistry&) = delete;
    VersionTransitionRegistry& operator=(const VersionTransitionRegistry&) = delete;
    ~VersionTransitionRegistry();

    // The process's registry; the libraries' tables reach it through
    // kvr::base::registerTransitions.
    static VersionTransitionRegistry& global();

    // Registers the records in table order and throws at the first broken rule; the
    // records registered before it stay registered. The records must outlive the registry.
    void registerTransitions(const VersionTransition* table, std::uint32_t count);
    // Ends the registration: checks the lines, the references between branches and the
    // blocked transitions, builds the conversions and blocking ranges, and refuses a
    // transition newer than the current data version. With release, the lines and the
    // transition lists are dropped afterwards. Called once.
    void closeRegistration(bool releaseRegistrationData);
    bool isRegistrationOpen() const { return registrationOpen_; }

    // Copies the type's latest reference and plain versions (with onlyIfNewer, each only
    // when newer than the value passed in); an unknown type fails.
    void getMaximumVrm(std::int32_t uid, bool onlyIfNewer, Vrm& referenceVrm, Vrm& vrm) const;
    // Null for an unknown type.
    const Conversions* getConversions(std::int32_t uid) const;
    // The first of the type's blocking ranges that contains the version, or null.
    const BlockingRange* findBlockingRange(std::int32_t uid, const Vrm& vrm) const;
    // False while the registration is open; otherwise the version's branch has
    // transitions and the version is not newer than the newest of them.
    bool isKnownDataVersion(const Vrm& vrm) const;
    // Registered branches with keys from low to high, both included; 0 while open.
    int countBranchesBetween(BranchKey low, BranchKey high) const;

    const TransitionHistory* findHistory(std::int32_t uid) const;

    // The conversion function of a blocked transition consists of this call alone.
    [[noreturn]] static void throwTransitionBlockedException();

private:
    void checkTransition(const VersionTransition& record, TransitionHistory& history);
    void checkRebirth(TransitionHistory& history, const VersionTransition& record);
    void checkRetransition(const VersionTransition& record, TransitionHistory& history);
    void linkReferenceToOriginal(TransitionHistory& history, VersionTransition& reference);
    void checkOriginal(const VersionTransition& reference, const VersionTransition& original,
                       const TransitionHistory& history) const;
    void checkOriginalTransitionsWithoutReferences(const TransitionHistory& history) const;
    static void checkBlockedTransition(const VersionTransition& transition);
    static void checkBlockingRange(const BlockingRange& range);
    std::vector<const VersionTransition*> transitionsOf(std::int32_t uid) const;

    bool registrationOpen_ = true;
    bool started_ = false;
    std::map<std::int32_t, std::unique_ptr<TransitionHistory>> histories_;
    std::unique_ptr<VersionTransitionLines> lines_;
    std::map<BranchKey, Vrm> branches_;
};

} // namespace kvr::base
