/*
 * Groups transitions by version into lines and checks that each line is well formed.
 * VersionTransitionLines::add files a transition under its version, and check later tests each
 * line by itself and then compares each relimited line with older ones. A line may have a base,
 * the member of a limiting kind, and its rules depend on whether it has one. A broken rule ends
 * the check with an exception, so all transitions must be added before check is called.
 */
#include "kvr/base/version/VersionTransitionLine.h"

#include "kvr/Exception.h"
#include "kvr/base/Messages.h"

#include <algorithm>

namespace kvr::base {

namespace {

using Kind = VersionTransitionKind;

bool isBaseKind(Kind kind)
{
    return kind == Kind::Limited || kind == Kind::Relimited || kind == Kind::LimitedRef;
}

} // namespace

// Keeps only the address, so the transition must outlive the line. If two members are of a base
// kind the later one becomes base_, and checkLineWithBase then rejects the earlier one because its
// kind is not allowed for an ordinary member.
void VersionTransitionLine::add(const VersionTransition& transition)
{
    members_.push_back(&transition);
    if (isBaseKind(transition._type))
        base_ = &transition;
}

Vrm VersionTransitionLine::getVrm() const
{
    // A line without a base yields nullVrm even when its members share a real version.
    return base_ ? base_->_vrm : nullVrm;
}

bool VersionTransitionLine::isRelimited() const
{
    return base_ && base_->_type == Kind::Relimited;
}

// Counts Write members only; WriteRef members are left out.
void VersionTransitionLine::collectWriteUids(bool includeBase, std::set<std::int32_t>& uids) const
{
    if (includeBase && base_)
        uids.insert(base_->_uid);
    for (const VersionTransition* member : members_) {
        if (member->_type == Kind::Write)
            uids.insert(member->_uid);
    }
}

// Matches an older line with the same base type and the same set of written types; reads play no
// part. If type 7 is limited at version 2 with writes of 8 and 9, a relimitation of 7 at version 4
// matches when it writes 9 and 8, but not when it writes 8 alone.
bool VersionTransitionLine::isRelimitationOf(const VersionTransitionLine& other) const
{
    if (!isRelimited() || !other.base_ || other.base_->_uid != base_->_uid || !(other.base_->_vrm < base_->_vrm))
        return false;
    std::set<std::int32_t> written;
    std::set<std::int32_t> otherWritten;
    collectWriteUids(false, written);
    other.collectWriteUids(false, otherWritten);
    return written == otherWritten;
}

std::u16string VersionTransitionLine::dump() const
{
    std::u16string text;
    for (const VersionTransition* member : members_)
        text += member->dump() + u"\r\n";
    return text;
}

// Does not return: it throws with the dump of the whole line attached. The checks rely on this, as
// each one assumes that those before it have passed.
void VersionTransitionLine::fail(const MessageEntry& message, const LogLocation& location) const
{
    throw kvr::Exception(kvr::LogTextBase(&message), location, nullptr, kvr::LogImportanceNormal, dump());
}

void VersionTransitionLine::checkIntegrity(const BranchCounter& countBranchesBetween) const
{
    if (base_)
        checkLineWithBase(countBranchesBetween);
    else
        checkLineWithoutBase();
}

// Such a line may hold reads only. With no members the loop body is not entered, so front() is not
// called on an empty vector.
void VersionTransitionLine::checkLineWithoutBase() const
{
    for (const VersionTransition* member : members_) {
        if (member->_type != Kind::Read && member->_type != Kind::ReadRef)
            fail(cat::MSG_LineBaseNotSpecified, KVR_SITE(cat::FNC_checkIntegrity, cat::CLS_VersionTransitionLine));
        if (member->_vrm != members_.front()->_vrm)
            fail(cat::MSG_LineVersionsDiffer, KVR_SITE(cat::FNC_checkIntegrity, cat::CLS_VersionTransitionLine));
    }
}

void VersionTransitionLine::checkLineWithBase(const BranchCounter& countBranchesBetween) const
{
    if (!isBaseKind(base_->_type))
        fail(cat::MSG_LineBaseKindInvalid, KVR_SITE(cat::FNC_checkIntegrity, cat::CLS_VersionTransitionLine));

    std::set<std::int32_t> uids;
    std::set<std::int32_t> subs;
    for (const VersionTransition* member : members_) {
        // The base is exempt from the kind rules only. Its type, version and sub number are tested
        // together with those of the other members below.
        if (member != base_) {
            if (base_->isReference()) {
                if (member->_type != Kind::ReadRef && member->_type != Kind::WriteRef)
                    fail(cat::MSG_ReferenceLineMemberKindInvalid,
                         KVR_SITE(cat::FNC_checkIntegrity, cat::CLS_VersionTransitionLine));
                // The references of one line must all repeat transitions of one and the same older
                // version.
                if (member->_vrmOfOriginal != base_->_vrmOfOriginal)
                    fail(cat::MSG_ReferenceLineOriginalsDiffer,
                         KVR_SITE(cat::FNC_checkIntegrity, cat::CLS_VersionTransitionLine));
            } else if (member->_type != Kind::Read && member->_type != Kind::Write) {
                fail(cat::MSG_LineMemberKindInvalid, KVR_SITE(cat::FNC_checkIntegrity, cat::CLS_VersionTransitionLine));
            }
        }
        if (!uids.insert(member->_uid).second)
            fail(cat::MSG_LineUidsNotUnique, KVR_SITE(cat::FNC_checkIntegrity, cat::CLS_VersionTransitionLine));
        if (member->_vrm != base_->_vrm)
            fail(cat::MSG_LineVersionsDiffer, KVR_SITE(cat::FNC_checkIntegrity, cat::CLS_VersionTransitionLine));
        if (!subs.insert(member->_sub).second)
            fail(cat::MSG_DuplicateSubNumbers, KVR_SITE(cat::FNC_checkIntegrity, cat::CLS_VersionTransitionLine));
    }

    // The types are known to be unique here, so this asks for the base and at least one further
    // member.
    if (uids.size() < 2)
        fail(cat::MSG_NotALine, KVR_SITE(cat::FNC_checkIntegrity, cat::CLS_VersionTransitionLine));
    // The set yields the sub numbers in ascending order, so they must run 1, 2, 3 and so on. Subs
    // 1 and 3 fail at 3, where 2 is expected; a line starting at 0 fails at once.
    std::int32_t expected = 1;
    for (const std::int32_t sub : subs) {
        if (sub != expected++)
            fail(cat::MSG_SubNumbersDiscontinuous, KVR_SITE(cat::FNC_checkIntegrity, cat::CLS_VersionTransitionLine));
    }
    if (base_->_sub != *subs.rbegin())
        fail(cat::MSG_LineBaseSubNotMaximum, KVR_SITE(cat::FNC_checkIntegrity, cat::CLS_VersionTransitionLine));
    // The sub is at least 1 by now, so the cast to an unsigned type cannot wrap.
    if (static_cast<std::size_t>(base_->_sub) != members_.size())
        fail(cat::MSG_LineMemberCountMismatch, KVR_SITE(cat::FNC_checkIntegrity, cat::CLS_VersionTransitionLine));

    // A reference line repeats the line of the branch registered just before its own.
    if (const VersionTransition* original = base_->getOriginal()) {
        // Both ends count: two neighbouring branches give 2, and one more registered branch
        // between them would give 3.
        if (countBranchesBetween(branchKey(original->_vrm), branchKey(base_->_vrm)) != 2)
            fail(cat::MSG_ReferenceLineNotPreviousBranch,
                 KVR_SITE(cat::FNC_checkIntegrity, cat::CLS_VersionTransitionLine));
    }
}

void VersionTransitionLines::add(const VersionTransition& transition)
{
    // The line is created together with its first member, so a stored line is neither null nor
    // empty and check can use it without a test.
    auto& line = lines_[transition._vrm];
    if (!line)
        line = std::make_unique<VersionTransitionLine>();
    line->add(transition);
}

const VersionTransitionLine* VersionTransitionLines::find(const Vrm& vrm) const
{
    const auto found = lines_.find(vrm);
    return found == lines_.end() ? nullptr : found->second.get();
}

void VersionTransitionLines::check(const VersionTransitionLine::BranchCounter& countBranchesBetween,
                                   const TransitionsOfType& transitionsOfType) const
{
    for (const auto& [vrm, line] : lines_) {
        line->checkIntegrity(countBranchesBetween);
        if (line->isRelimited())
            checkRelimitation(vrm, transitionsOfType);
    }
}

// Finds the line that a relimited line repeats, then makes sure that none of the types involved
// has a transition between the two versions.
void VersionTransitionLines::checkRelimitation(const Vrm& lineVrm, const TransitionsOfType& transitionsOfType) const
{
    const auto position = lines_.find(lineVrm);
    if (position == lines_.end())
        return;
    const VersionTransitionLine& line = *position->second;

    const VersionTransitionLine* original = nullptr;
    // A reverse iterator made from position refers to the element before it, so the search starts
    // at the next older line and skips the line itself. The nearest match wins: with matches at 2
    // and 3 for a line at 5, the one at 3 is taken.
    for (auto older = std::make_reverse_iterator(position); older != lines_.rend(); ++older) {
        if (line.isRelimitationOf(*older->second)) {
            original = older->second.get();
            break;
        }
    }
    if (!original)
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_OriginalLimitedLineNotFound),
                             KVR_SITE(cat::FNC_closeRegistration, cat::CLS_VersionTransitionRegistry));

    // Repeating the line is only sound when nothing else rewrote those types in between.
    std::set<std::int32_t> uids;
    // The base type is included, since a transition of it in between would matter as much as one
    // of a written type.
    original->collectWriteUids(true, uids);
    const Vrm from = original->getVrm();
    const Vrm to = line.getVrm();
    for (const std::int32_t uid : uids) {
        for (const VersionTransition* transition : transitionsOfType(uid)) {
            // Both bounds are exclusive, which leaves out the two lines themselves. Between 2 and
            // 5, transitions at 2 or 5 pass and one at 3 fails, whatever its kind.
            if (from < transition->_vrm && transition->_vrm < to)
                throw kvr::Exception(kvr::LogTextBase(&cat::MSG_RelimitedLineTypesUsedElsewhere),
                                     KVR_SITE(cat::FNC_closeRegistration, cat::CLS_VersionTransitionRegistry));
        }
    }
}

} // namespace kvr::base
