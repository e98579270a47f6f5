/*
 * Collects the transition records of several tables into one history per stored type, then checks
 * them together and turns each history into lookup maps. registerTransitions takes one record at a
 * time through position checks, a step chosen by its kind, version bookkeeping and, last, the
 * append to the history. Later records reach back into that history, marking superseded entries as
 * blocked or tying a reference to its original. closeRegistration must follow the last table:
 * before it, isKnownDataVersion and countBranchesBetween answer false and 0, and the conversions
 * and blocking ranges are empty. The histories hold pointers to the callers' records, not copies.
 */
#include "kvr/base/version/VersionTransitionRegistry.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/Messages.h"
#include "kvr/base/log/StorableLogData.h"
#include "kvr/base/version/VersionTransitionClassification.h"
#include "kvr/base/version/VersionTransitionContext.h"

namespace kvr::base {

namespace {

using Kind = VersionTransitionKind;

std::u16string vrmArgument(const Vrm& vrm) { return markDeveloperText(vrm.toWString()); }

LogLocation site(const LogNameEntry& function)
{
    return KVR_SITE(function, cat::CLS_VersionTransitionRegistry);
}

} // namespace

VersionTransitionRegistry::VersionTransitionRegistry() = default;

VersionTransitionRegistry::~VersionTransitionRegistry() = default;

// Built on the first call; the language runs this initialisation once even when several threads
// arrive together.
VersionTransitionRegistry& VersionTransitionRegistry::global()
{
    static VersionTransitionRegistry instance;
    return instance;
}

void VersionTransitionRegistry::registerTransitions(const VersionTransition* table, std::uint32_t count)
{
    // The fixed line tables are checked before the first record, because the position checks on
    // the records rely on them. started_ is set only after all three checks pass, so a call that
    // threw here checks them again next time.
    if (!started_) {
        if (!isDataBranchLineTableSorted())
            throw Exception(LogTextBase(&cat::MSG_BranchLineTableIncorrect), site(cat::FNC_registerTransitions));
        if (!isGlobalTransitionLineTableSorted())
            throw Exception(LogTextBase(&cat::MSG_GlobalLineTableOrderIncorrect),
                            site(cat::FNC_registerTransitions));
        if (!checkGlobalLinesAgainstBranches())
            throw Exception(LogTextBase(&cat::MSG_GlobalLineAfterBranchLine), site(cat::FNC_registerTransitions));
        lines_ = std::make_unique<VersionTransitionLines>();
        started_ = true;
    }

    for (std::uint32_t index = 0; index < count; ++index) {
        // The records are constant apart from the link to their original.
        VersionTransition& record = const_cast<VersionTransition&>(table[index]);
        // operator[] leaves an empty slot for a type seen for the first time. Records of one type
        // may come from several tables and still share this history.
        std::unique_ptr<TransitionHistory>& slot = histories_[record._uid];
        if (!slot) {
            slot = std::make_unique<TransitionHistory>();
            slot->uid = record._uid;
        }
        TransitionHistory& history = *slot;
        checkTransition(record, history);

        // The record registered just before this one for the same type, whatever its kind or
        // branch; null for the type's first. Registration order decides, not version order.
        const VersionTransition* previous =
            history.transitions.empty() ? nullptr : history.transitions.back().transition;
        // Line kinds are classified, checked or linked before they join their line, so a record
        // that throws in those steps does not get into lines_.
        switch (record._type) {
        case Kind::Birth:
        case Kind::Transition:
            VersionTransitionClassification::classify(record, previous);
            break;
        case Kind::Rebirth:
            checkRebirth(history, record);
            break;
        case Kind::Retransition:
            checkRetransition(record, history);
            break;
        case Kind::Limited:
        case Kind::Read:
        case Kind::Write:
            VersionTransitionClassification::classify(record, previous);
            lines_->add(record);
            break;
        case Kind::Relimited:
            checkRetransition(record, history);
            lines_->add(record);
            break;
        case Kind::BirthRef:
        case Kind::TransitionRef:
        case Kind::LimitedRef:
        case Kind::ReadRef:
        case Kind::WriteRef:
            // The first reference in a newer branch follows a transition of the older one.
            if (!previous || isSameBranch(previous->_vrm, record._vrm))
                VersionTransitionClassification::classify(record, previous);
            linkReferenceToOriginal(history, record);
            if (isLineKind(record._type))
                lines_->add(record);
            break;
        default:
            throw Exception(LogTextBase(&cat::MSG_UnknownTransitionType), site(cat::FNC_registerTransitions));
        }

        if (record.isReference()) {
            if (record._type != Kind::ReadRef)
                history.latestReferenceVrm = record._vrm;
        } else if (record._type != Kind::Read) {
            history.latestVrm = record._vrm;
        }
        Vrm& newest = branches_.try_emplace(branchKey(record._vrm), record._vrm).first->second;
        if (newest < record._vrm)
            newest = record._vrm;
        // Appended last: until here the history holds only earlier records, so the search for an
        // original cannot find the reference itself, and a Retransition blocks its predecessor
        // rather than itself.
        history.transitions.push_back({false, &record});
    }
}

// Versions up to and including firstCheckedDataVersion are exempt from the global line rule, but
// not from the branch line rule. A version after a branch line is noted as pending for plain and
// reference records alike, until a later reference takes it out in linkReferenceToOriginal.
void VersionTransitionRegistry::checkTransition(const VersionTransition& record, TransitionHistory& history)
{
    if (firstCheckedDataVersion < record._vrm && isGlobalTransitionLine(record._vrm))
        throw Exception(LogText(&cat::MSG_TransitionOnGlobalLine, vrmArgument(record._vrm), record._sub),
                        site(cat::FNC_checkTransition));
    if (isDataBranchLine(record._vrm))
        throw Exception(LogText(&cat::MSG_TransitionOnBranchLine, vrmArgument(record._vrm), record._sub),
                        site(cat::FNC_checkTransition));
    if (isAfterDataBranchLine(record._vrm))
        history.pendingBranchVersions.insert(record._vrm);
}

// A Rebirth cuts off the whole past of the type: every earlier entry is blocked, not just the last
// one as in checkRetransition. With records A and B and then a Rebirth C, closeRegistration makes
// one range from A to C.
void VersionTransitionRegistry::checkRebirth(TransitionHistory& history, const VersionTransition& record)
{
    if (isAfterDataBranchLine(record._vrm))
        throw Exception(LogText(&cat::MSG_RebirthAfterBranchLine, vrmArgument(record._vrm), record._sub),
                        site(cat::FNC_checkRebirth));
    for (TransitionEntry& entry : history.transitions) {
        VersionTransitionClassification::classify(record, entry.transition);
        entry.blocked = true;
    }
}

// Serves Retransition and Relimited, and blocks only the entry directly before the record. With
// records A and B and then a Retransition C, A stays usable and the range runs from B to C. A
// type's first record has nothing to block.
void VersionTransitionRegistry::checkRetransition(const VersionTransition& record, TransitionHistory& history)
{
    if (isAfterDataBranchLine(record._vrm))
        throw Exception(LogText(&cat::MSG_RetransitionAfterBranchLine, vrmArgument(record._vrm), record._sub),
                        site(cat::FNC_checkRetransition));
    if (history.transitions.empty()) {
        VersionTransitionClassification::classify(record, nullptr);
        return;
    }
    TransitionEntry& last = history.transitions.back();
    VersionTransitionClassification::classify(record, last.transition);
    last.blocked = true;
}

void VersionTransitionRegistry::linkReferenceToOriginal(TransitionHistory& history, VersionTransition& reference)
{
    const VersionTransition* original = nullptr;
    for (auto entry = history.transitions.rbegin(); entry != history.transitions.rend(); ++entry) {
        if (entry->transition->_vrm == reference._vrmOfOriginal &&
            entry->transition->_sub == reference._subOfOriginal) {
            original = entry->transition;
            break;
        }
    }
    if (!original)
        throw Exception(LogText(&cat::MSG_OriginalTransitionNotFound, vrmArgument(reference._vrm), reference._sub,
                                vrmArgument(reference._vrmOfOriginal), reference._subOfOriginal),
                        site(cat::FNC_linkReferenceToOriginal));
    checkOriginal(reference, *original, history);
    reference.setOriginal(original);
    // Must come after checkOriginal, which demands that the version is still pending; a second
    // reference to it then fails there.
    history.pendingBranchVersions.erase(original->_vrm);
}

// The order of the checks decides which message appears when several rules are broken. A kind
// mismatch comes first and has its own throw, because its message also carries both type names.
void VersionTransitionRegistry::checkOriginal(const VersionTransition& reference, const VersionTransition& original,
                                              const TransitionHistory& history) const
{
    const auto fail = [&](const MessageEntry& message) {
        throw Exception(LogText(&message, vrmArgument(reference._vrm), reference._sub, vrmArgument(original._vrm),
                                original._sub),
                        site(cat::FNC_checkOriginal));
    };
    if (!reference.matchesOriginal(original))
        throw Exception(LogText(&cat::MSG_ReferenceKindMismatch, vrmArgument(original._vrm), original._sub,
                                markDeveloperText(original.getTypeName()), vrmArgument(reference._vrm),
                                reference._sub, markDeveloperText(reference.getTypeName())),
                        site(cat::FNC_checkOriginal));
    if (!isAfterDataBranchLine(original._vrm))
        fail(cat::MSG_OriginalNotAfterBranchLine);
    if (countDataBranchLines(original._vrm, true, reference._vrm, true) != 0)
        fail(cat::MSG_BranchLineBetweenReferenceAndOriginal);
    if (countGlobalTransitionLines(original._vrm, true, reference._vrm, false) != 0)
        fail(cat::MSG_GlobalLineBetweenReferenceAndOriginal);
    if (!history.pendingBranchVersions.contains(original._vrm))
        fail(cat::MSG_OriginalReferencedTwice);
}

// What is still pending at the close was not repeated by any reference. Versions in the branch of
// currentDataVersion are passed over, so the rule binds the other branches only.
void VersionTransitionRegistry::checkOriginalTransitionsWithoutReferences(const TransitionHistory& history) const
{
    std::vector<Vrm> unreferenced;
    for (const Vrm& vrm : history.pendingBranchVersions)
        if (!isSameBranch(vrm, currentDataVersion))
            unreferenced.push_back(vrm);
    if (unreferenced.empty())
        return;
    // The exception carries the complete list of such versions, under the keys "1", "2" and so on,
    // not just the first one.
    SmartPointer<Array> versions(new Array());
    for (std::size_t index = 0; index < unreferenced.size(); ++index)
        versions->addWString(StringConverter::toWString(std::to_string(index + 1)), unreferenced[index].toWString(),
                             Iid::silent());
    throw Exception(LogTextBase(&cat::MSG_BranchTransitionsWithoutReferences),
                    site(cat::FNC_checkOriginalTransitionsWithoutReferences),
                    std::make_unique<LogDataArray>(versions));
}

// Finds out by trial whether a blocked record's function refuses to convert: it runs on a fresh
// context of its own and must end in the exception of throwTransitionBlockedException. A normal
// return, a different Exception and any foreign exception all lead to the throw at the end. A
// record without a function passes.
void VersionTransitionRegistry::checkBlockedTransition(const VersionTransition& transition)
{
    if (!transition.hasFunction())
        return;
    try {
        VersionTransitionContext context;
        transition.callFunction(context);
    } catch (const Exception& exception) {
        // The match covers message, function, class and namespace, so a change to the throw in
        // throwTransitionBlockedException has to be repeated here, or each blocked function would
        // be rejected.
        if (exception.matches(&cat::MSG_TransitionBlocked, &cat::FNC_throwTransitionBlockedException,
                              &cat::CLS_VersionTransitionRegistry, &cat::NS_kvr_base, 0, 0))
            return;
    } catch (...) {
    }
    throw Exception(LogTextBase(&cat::MSG_BlockedFunctionNotMarked), site(cat::FNC_closeRegistration));
}

void VersionTransitionRegistry::checkBlockingRange(const BlockingRange& range)
{
    const Vrm& from = range.getFrom()->_vrm;
    const Vrm& to = range.getTo()->_vrm;
    if (countDataBranchLines(from, true, to, true) != 0)
        throw Exception(LogText(&cat::MSG_BlockingRangeBlocksBranchLines, markDeveloperText(range.toWString())),
                        site(cat::FNC_checkBlockingRange));
    if (countGlobalTransitionLines(from, true, to, false) != 0)
        throw Exception(LogText(&cat::MSG_BlockingRangeBlocksGlobalLines, markDeveloperText(range.toWString())),
                        site(cat::FNC_checkBlockingRange));
}

// Useful only while the transition lists stand: after a close with release they are empty, which
// looks the same as an unknown type.
std::vector<const VersionTransition*> VersionTransitionRegistry::transitionsOf(std::int32_t uid) const
{
    std::vector<const VersionTransition*> transitions;
    if (const TransitionHistory* history = findHistory(uid))
        for (const TransitionEntry& entry : history->transitions)
            transitions.push_back(entry.transition);
    return transitions;
}

void VersionTransitionRegistry::closeRegistration(bool releaseRegistrationData)
{
    // Set first, because countBranchesBetween returns 0 while the registration is open and the
    // line check below calls it.
    registrationOpen_ = false;
    if (!started_)
        return;
    if (lines_) {
        // Covers all lines before the loop below clears any history, since the check of a
        // Relimited line asks transitionsOf for those lists.
        lines_->check([this](BranchKey low, BranchKey high) { return countBranchesBetween(low, high); },
                      [this](std::int32_t uid) { return transitionsOf(uid); });
        if (releaseRegistrationData)
            lines_.reset();
    }

    Vrm newest = nullVrm;
    for (auto& [uid, history] : histories_) {
        checkOriginalTransitionsWithoutReferences(*history);
        if (newest < history->latestVrm)
            newest = history->latestVrm;
        else if (newest < history->latestReferenceVrm)
            newest = history->latestReferenceVrm;

        // Consecutive blocked entries form one run, which the next unblocked entry ends. Blocked A
        // and B followed by unblocked C and D give one range from A to C, stored under A's
        // version; only C and D can enter the conversions. An entry is blocked only while a later
        // record is being registered, so that record or a later one closes the run.
        const VersionTransition* runStart = nullptr;
        for (const TransitionEntry& entry : history->transitions) {
            if (entry.blocked) {
                checkBlockedTransition(*entry.transition);
                if (!runStart)
                    runStart = entry.transition;
                continue;
            }
            if (runStart) {
                const BlockingRange range(runStart, entry.transition);
                history->blockingRanges.insert_or_assign(runStart->_vrm, range);
                checkBlockingRange(range);
                runStart = nullptr;
            }
            if (entry.transition->isConverting())
                history->conversions.insert_or_assign(entry.transition->_vrm, entry.transition);
        }
        // The conversions and ranges point to the records themselves, not into this list, so
        // clearing it leaves them valid.
        if (releaseRegistrationData) {
            history->transitions.clear();
            history->transitions.shrink_to_fit();
        }
    }
    if (currentDataVersion < newest)
        throw Exception(LogTextBase(&cat::MSG_NewerTransitionFound), site(cat::FNC_closeRegistration));
}

const VersionTransitionRegistry::TransitionHistory* VersionTransitionRegistry::findHistory(std::int32_t uid) const
{
    const auto found = histories_.find(uid);
    return found == histories_.end() ? nullptr : found->second.get();
}

// With onlyIfNewer, a caller can pass the same two variables through several types and end up with
// the highest value of each. An unknown type throws before either is changed.
void VersionTransitionRegistry::getMaximumVrm(std::int32_t uid, bool onlyIfNewer, Vrm& referenceVrm, Vrm& vrm) const
{
    const TransitionHistory* history = findHistory(uid);
    if (!history)
        throw Exception(LogText(&cat::MSG_MaximumVrmNotFound, uidLogArgument(static_cast<std::uint32_t>(uid))),
                        site(cat::FNC_getMaximumVrm));
    if (!onlyIfNewer || referenceVrm < history->latestReferenceVrm)
        referenceVrm = history->latestReferenceVrm;
    if (!onlyIfNewer || vrm < history->latestVrm)
        vrm = history->latestVrm;
}

const VersionTransitionRegistry::Conversions* VersionTransitionRegistry::getConversions(std::int32_t uid) const
{
    const TransitionHistory* history = findHistory(uid);
    return history ? &history->conversions : nullptr;
}

// Null stands both for an unknown type and for a version outside the type's ranges.
const BlockingRange* VersionTransitionRegistry::findBlockingRange(std::int32_t uid, const Vrm& vrm) const
{
    const TransitionHistory* history = findHistory(uid);
    if (!history)
        return nullptr;
    for (const auto& [start, range] : history->blockingRanges)
        if (range.contains(vrm))
            return &range;
    return nullptr;
}

bool VersionTransitionRegistry::isKnownDataVersion(const Vrm& vrm) const
{
    if (registrationOpen_)
        return false;
    const auto found = branches_.find(branchKey(vrm));
    return found != branches_.end() && !(found->second < vrm);
}

int VersionTransitionRegistry::countBranchesBetween(BranchKey low, BranchKey high) const
{
    if (registrationOpen_)
        return 0;
    int count = 0;
    // lower_bound starts at the first key not below low, so the bounds need not be registered
    // branches themselves; a low above high gives 0.
    for (auto branch = branches_.lower_bound(low); branch != branches_.end() && branch->first <= high; ++branch)
        ++count;
    return count;
}

void VersionTransitionRegistry::throwTransitionBlockedException()
{
    throw Exception(LogTextBase(&cat::MSG_TransitionBlocked), site(cat::FNC_throwTransitionBlockedException));
}

} // namespace kvr::base
