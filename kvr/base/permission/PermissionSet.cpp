/*
 * Answers whether a permission is granted from a tree of sets under one process-wide root, and
 * tells listeners about changes in it. A composite builds its groups from its children in compose,
 * sharing group objects where it can and copying one before changing it for itself. Later switch
 * changes climb from owner to owner up to the root, which collects events in a transaction. One
 * recursive lock guards sets and groups, a second one the root's senders and event queues;
 * listeners are called once the thread has left the first.
 */
#include "kvr/base/permission/PermissionSet.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"
#include "kvr/base/permission/FixedPermissions.h"
#include "kvr/base/stream/Writer.h"

#include <algorithm>

namespace kvr::base {

namespace {

// Built on first use: nothing is built before main.
const std::u16string& lineBreak()
{
    static const std::u16string text = u"\r\n";
    return text;
}

// The lock has to be recursive because locked operations call one another on the same thread:
// PermissionSet::isGranted holds it while the group's isGranted and find take it again.
std::recursive_mutex& permissionMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// Counted per thread, so an operation running on another thread does not hold back this thread's
// delivery.
thread_local int permissionLockDepth = 0;

// Every operation on sets and groups holds this lock; the depth tells whether the
// thread is inside one, so that events wait until the outermost operation is done.
class PermissionLock {
public:
    PermissionLock()
    {
        permissionMutex().lock();
        ++permissionLockDepth;
    }
    ~PermissionLock()
    {
        --permissionLockDepth;
        permissionMutex().unlock();
    }
    PermissionLock(const PermissionLock&) = delete;
    PermissionLock& operator=(const PermissionLock&) = delete;
};

// The roots whose changes this thread has ended and not yet delivered.
std::vector<SmartPointer<RootPermissionSet>>& rootsWithEndedChanges()
{
    thread_local std::vector<SmartPointer<RootPermissionSet>> roots;
    return roots;
}

// Delivers the events of ended changes once this thread holds the lock no more, so
// that listeners never run inside an operation on the sets.
void deliverPermissionEvents()
{
    if (permissionLockDepth > 0)
        return;
    // The list is taken out before the loop, so a listener that changes a set adds its root to a
    // fresh list and not to the one being walked. A moved-from vector has no specified content,
    // hence the explicit clear.
    std::vector<SmartPointer<RootPermissionSet>> roots = std::move(rootsWithEndedChanges());
    rootsWithEndedChanges().clear();
    for (const auto& root : roots)
        root->deliverEvents();
}

SmartPointer<RootPermissionSet>& rootSlot()
{
    static SmartPointer<RootPermissionSet> root(new RootPermissionSet);
    return root;
}

} // namespace

// --- PermissionGroup ----------------------------------------------------------------

PermissionGroup::PermissionGroup(const PermissionGroup& other)
    : SmartBody(other), Identifiable(other), NonAssignable(other), groupId_(other.groupId_)
{
    // Cloning keeps a later switch in one group from showing in the other. The share count is not
    // taken over, since no set entry holds the new group yet.
    PermissionLock lock;
    for (const auto& [key, permission] : other.permissions_)
        permissions_.emplace(key, permission->clone());
}

bool PermissionGroup::isEmpty() const
{
    PermissionLock lock;
    return permissions_.empty();
}

std::size_t PermissionGroup::getPermissionCount() const
{
    PermissionLock lock;
    return permissions_.size();
}

bool PermissionGroup::isShared() const
{
    PermissionLock lock;
    return shareCount_ > 1;
}

std::uint32_t PermissionGroup::getShareCount() const
{
    PermissionLock lock;
    return shareCount_;
}

// Counts the set entries that hold this group. A count above 1 makes makeGroupPrivate copy the
// group before it is changed.
std::uint32_t PermissionGroup::share()
{
    PermissionLock lock;
    return ++shareCount_;
}

void PermissionGroup::unshare()
{
    PermissionLock lock;
    // Stopping at zero keeps the unsigned count from wrapping round to its largest value.
    if (shareCount_ > 0)
        --shareCount_;
}

// The look-up goes by key alone, so the copy found may be switched differently from the argument.
// The copy stays the property of the group.
Permission* PermissionGroup::find(const Permission& permission) const
{
    PermissionLock lock;
    auto it = permissions_.find(permission.getKey());
    return it == permissions_.end() ? nullptr : it->second.get();
}

// Both the group's copy and the argument must be switched on: asking with a switched-off
// permission gives false even when the copy is on.
bool PermissionGroup::isGranted(const Permission& permission) const
{
    PermissionLock lock;
    const Permission* copy = find(permission);
    return copy && copy->matchesActive(permission);
}

void PermissionGroup::addPermission(const Permission& permission)
{
    PermissionLock lock;
    const std::uint64_t key = permission.getKey();
    // A permission already held keeps its present switch, even when the argument's differs.
    if (!permissions_.contains(key))
        permissions_.emplace(key, permission.clone());
}

void PermissionGroup::setAllActive(bool active)
{
    PermissionLock lock;
    for (auto& [key, permission] : permissions_)
        permission->setActive(active);
}

void PermissionGroup::dump(Writer& writer) const
{
    PermissionLock lock;
    writer.write("PermissionGroup");
    writer.write(", group = ");
    writer.write(groupId_);
    writer.write(", shareCount = ");
    writer.write(shareCount_);
    writer.write(", address = ");
    writer.write(static_cast<const void*>(this));
    if (permissions_.empty()) {
        writer.write("  [**Empty**]");
        return;
    }
    writer.write(lineBreak());
    writer.write("  Permissions:");
    for (const auto& [key, permission] : permissions_) {
        writer.write(lineBreak());
        writer.write("  - ");
        writer.write(permission->toWString());
    }
}

// Brings the source's permissions into the target. A flag carries the switch of the set or entry
// around its group: when it is false, that side's copies count as off. For example, with
// targetFlag false and sourceFlag true, a permission that is on in the target and off in the
// source ends off, as (false && true) || (true && false) is false.
void PermissionGroup::unite(PermissionGroup& target, const PermissionGroup& source, bool targetFlag, bool sourceFlag)
{
    PermissionLock lock;
    for (const auto& [key, copy] : source.permissions_) {
        auto it = target.permissions_.find(key);
        if (it != target.permissions_.end()) {
            Permission& own = *it->second;
            const bool active = (targetFlag && own.isActive()) || (sourceFlag && copy->isActive());
            if (own.isActive() != active)
                own.setActive(active);
        } else {
            AutoPointer<Permission> added = copy->clone();
            added->setActive(sourceFlag && copy->isActive());
            target.permissions_.emplace(key, std::move(added));
        }
    }
}

// Walks both maps in key order, as in a merge. With target keys 1 and 3 and source keys 2 and 3,
// key 1 moves from the target to the exclusion, 2 is cloned into it, and 3 stays, switched on only
// if both flags and both copies are on. With a null exclusion the left-out permissions are simply
// dropped.
void PermissionGroup::intersect(PermissionGroup& target, const PermissionGroup& source, PermissionGroup* exclusion,
                                bool targetFlag, bool sourceFlag)
{
    PermissionLock lock;
    // A key that the exclusion already holds keeps its earlier copy.
    auto moveOut = [exclusion](AutoPointer<Permission> copy) {
        if (exclusion && !exclusion->permissions_.contains(copy->getKey()))
            exclusion->permissions_.emplace(copy->getKey(), std::move(copy));
    };
    auto own = target.permissions_.begin();
    auto other = source.permissions_.begin();
    while (own != target.permissions_.end() || other != source.permissions_.end()) {
        if (other == source.permissions_.end() || (own != target.permissions_.end() && own->first < other->first)) {
            // The copy is moved out first because erase destroys whatever the node still owns.
            AutoPointer<Permission> copy = std::move(own->second);
            own = target.permissions_.erase(own);
            moveOut(std::move(copy));
        } else if (own == target.permissions_.end() || other->first < own->first) {
            if (exclusion)
                exclusion->addPermission(*other->second);
            ++other;
        } else {
            Permission& kept = *own->second;
            const bool active = targetFlag && kept.isActive() && sourceFlag && other->second->isActive();
            if (kept.isActive() != active)
                kept.setActive(active);
            ++own;
            ++other;
        }
    }
}

PermissionGroupIterator::PermissionGroupIterator(PermissionGroup& group) : group_(&group)
{
    PermissionLock lock;
    position_ = group.permissions_.begin();
}

// An iterator without a group counts as being at its end, so get and next need a false answer from
// here first. Each call locks only for itself; a walk that must see one unchanging state needs a
// lock around the whole loop, as onChildGroupChanged has.
bool PermissionGroupIterator::isAtEnd() const
{
    PermissionLock lock;
    return !group_ || position_ == group_->permissions_.end();
}

Permission& PermissionGroupIterator::get() const
{
    return *position_->second;
}

void PermissionGroupIterator::next()
{
    PermissionLock lock;
    ++position_;
}

PermissionGroupConstIterator::PermissionGroupConstIterator(const PermissionGroup& group) : group_(&group)
{
    PermissionLock lock;
    position_ = group.permissions_.begin();
}

bool PermissionGroupConstIterator::isAtEnd() const
{
    PermissionLock lock;
    return !group_ || position_ == group_->permissions_.end();
}

const Permission& PermissionGroupConstIterator::get() const
{
    return *position_->second;
}

void PermissionGroupConstIterator::next()
{
    PermissionLock lock;
    ++position_;
}

// --- PermissionSet ------------------------------------------------------------------

PermissionSet::PermissionSet(std::u16string name, bool isActive) : name_(std::move(name)), isActive_(isActive) {}

// Gives the shares back, so that a group living on in another set is not copied needlessly on
// account of this one.
PermissionSet::~PermissionSet()
{
    PermissionLock lock;
    clearGroups();
}

bool PermissionSet::isActive() const
{
    PermissionLock lock;
    return isActive_;
}

bool PermissionSet::hasBeenComposed() const
{
    PermissionLock lock;
    return hasBeenComposed_;
}

// Four switches must all be on: the set's, the group entry's, the group's own copy and the
// argument's. A group the set does not hold means no.
bool PermissionSet::isGranted(const Permission& permission) const
{
    PermissionLock lock;
    if (!isActive_)
        return false;
    auto it = groups_.find(permission.getGroupId());
    return it != groups_.end() && it->second.active && it->second.group->isGranted(permission);
}

void PermissionSet::setActive(bool active)
{
    {
        PermissionLock lock;
        setActiveLocked(active);
    }
    // Must come after the inner block: while the lock is held the depth is above 0 and nothing
    // would be delivered. If the caller is itself inside an operation, the events stay queued for
    // a later delivery.
    deliverPermissionEvents();
}

// For callers that hold the lock; delivery is left to them. Without an owner, or before compose,
// only the switch is flipped and nothing is passed upward.
void PermissionSet::setActiveLocked(bool active)
{
    if (isActive_ == active)
        return;
    isActive_ = active;
    SmartPointer<CompositePermissionSet> owner = getOwner();
    if (!owner || !hasBeenComposed_)
        return;
    owner->beginChange();
    try {
        for (auto& [groupId, entry] : groups_)
            owner->onChildGroupChanged(*entry.group, isActive_);
    } catch (...) {
        // A failure part way through throws away the events collected so far, so listeners do not
        // hear of half a change.
        owner->endChange(false);
        throw;
    }
    owner->endChange(true);
}

SmartPointer<PermissionSet> PermissionSet::findSet(const std::u16string& name)
{
    return name == name_ ? SmartPointer<PermissionSet>(this) : SmartPointer<PermissionSet>();
}

// A plain set fills its groups directly, so there is nothing to build. The flag matters to
// setActiveLocked, which tells the owner of changes only once it is set.
void PermissionSet::compose()
{
    PermissionLock lock;
    hasBeenComposed_ = true;
}

void PermissionSet::decompose()
{
    PermissionLock lock;
    hasBeenComposed_ = false;
}

void PermissionSet::dump(Writer& writer) const
{
    PermissionLock lock;
    dumpSet(writer);
}

void PermissionSet::dumpSet(Writer& writer) const
{
    writer.write("PermissionSet");
    writer.write(", name = '");
    writer.write(name_);
    writer.write("'");
    writer.write(", isActive = ");
    writer.write(isActive_);
    writer.write(", hasBeenComposed = ");
    writer.write(hasBeenComposed_);
    writer.write(", hasOwner = ");
    writer.write(owner_ != nullptr);
    for (const auto& [groupId, entry] : groups_) {
        writer.write(lineBreak());
        writer.write("- isActive = ");
        writer.write(entry.active);
        writer.write(", ");
        entry.group->dump(writer);
    }
}

SmartPointer<MutablePermissionSet> PermissionSet::getExclusions() const
{
    return {};
}

PermissionGroup* PermissionSet::findGroup(std::uint16_t groupId) const
{
    PermissionLock lock;
    auto it = groups_.find(groupId);
    return it == groups_.end() ? nullptr : it->second.group.get();
}

bool PermissionSet::isGroupActive(std::uint16_t groupId) const
{
    PermissionLock lock;
    auto it = groups_.find(groupId);
    return it != groups_.end() && it->second.active;
}

bool PermissionSet::allGroupsEmpty() const
{
    PermissionLock lock;
    for (const auto& [groupId, entry] : groups_) {
        if (!entry.group->isEmpty())
            return false;
    }
    return true;
}

SmartPointer<CompositePermissionSet> PermissionSet::getOwner() const
{
    PermissionLock lock;
    return SmartPointer<CompositePermissionSet>(owner_);
}

// Compares before it changes. addSet expects no owner, so a set that has one keeps it;
// removeAllSets expects itself, so it cannot detach a child that reports to another composite.
bool PermissionSet::replaceOwner(CompositePermissionSet* expected, CompositePermissionSet* owner)
{
    PermissionLock lock;
    if (owner_ != expected)
        return false;
    owner_ = owner;
    return true;
}

// Takes a share on behalf of the entry, which is given back when the entry is cleared, dropped by
// an intersection or made private. A different group that was in the entry loses its share here.
void PermissionSet::insertGroup(const SmartPointer<PermissionGroup>& group, bool active)
{
    Entry& entry = groups_[group->getGroupId()];
    if (entry.group && entry.group != group)
        entry.group->unshare();
    entry.active = active;
    entry.group = group;
    group->share();
}

// Copy on write: a group that several entries hold is replaced in this entry by a clone with its
// own share, so the other sets do not see the change that follows. Use the returned reference
// afterwards, because a group pointer fetched earlier may still name the shared object.
PermissionGroup& PermissionSet::makeGroupPrivate(Entry& entry)
{
    if (entry.group->isShared()) {
        entry.group->unshare();
        SmartPointer<PermissionGroup> copy(new PermissionGroup(*entry.group));
        copy->share();
        entry.group = copy;
        // One switch for the whole entry could not keep the old permissions off while newly merged
        // ones are on, so the off state goes into each copy and the entry itself is switched on.
        if (!entry.active) {
            // The entry's switch moves into the copies.
            copy->setAllActive(false);
            entry.active = true;
        }
    }
    return *entry.group;
}

// The caller holds the lock. Shares are returned before the entries go, otherwise groups still
// held by children would go on counting as shared.
void PermissionSet::clearGroups()
{
    for (auto& [groupId, entry] : groups_)
        entry.group->unshare();
    groups_.clear();
}

// Has three outcomes: the group is united with the one already held, or its object is shared along
// with its switch, or a private clone is kept. An inactive group is cloned with every copy off
// under an active entry, so that later merges can switch single permissions on.
void PermissionSet::mergeGroup(PermissionGroup& group, bool share, bool active)
{
    auto it = groups_.find(group.getGroupId());
    if (it != groups_.end()) {
        const bool own = isActive_ && it->second.active;
        PermissionGroup& target = makeGroupPrivate(it->second);
        PermissionGroup::unite(target, group, own, active);
    } else if (share) {
        insertGroup(SmartPointer<PermissionGroup>(&group), active);
    } else {
        SmartPointer<PermissionGroup> copy(new PermissionGroup(group));
        if (!active)
            copy->setAllActive(false);
        insertGroup(copy, true);
    }
}

void PermissionSet::uniteWith(const PermissionSet& other, bool share)
{
    for (const auto& [groupId, entry] : other.groups_)
        mergeGroup(*entry.group, share, other.isActive_ && entry.active);
    // The set is switched on last because mergeGroup reads isActive_ to decide whether the set's
    // own copies counted until now. Take an inactive set with a permission on and an active one
    // with it off: the result is off, but switching on first would have let the old copy through.
    if (other.isActive_ && !isActive_)
        setActiveLocked(true);
}

// Keeps the groups that both sets hold, walking both maps in ascending group number. With groups 1
// and 2 here and 2 and 3 in the other set, 2 stays, while 1 and 3 go into the exclusions as copies
// if a set for them is given.
void PermissionSet::intersectWith(const PermissionSet& other, PermissionSet* exclusions)
{
    // With no permission of its own to compare, the set stays as it is and the whole other set
    // counts as excluded.
    if (allGroupsEmpty()) {
        if (exclusions)
            exclusions->uniteWith(other, false);
        return;
    }
    Groups result;
    auto own = groups_.begin();
    auto theirs = other.groups_.begin();
    while (own != groups_.end() || theirs != other.groups_.end()) {
        if (theirs == other.groups_.end() || (own != groups_.end() && own->first < theirs->first)) {
            if (exclusions)
                exclusions->mergeGroup(*own->second.group, false, own->second.active);
            // This entry is not carried over into the result, so its share ends here. Entries that
            // are kept move together with their shares, which is why the final assignment does
            // without clearGroups.
            own->second.group->unshare();
            ++own;
        } else if (own == groups_.end() || theirs->first < own->first) {
            if (exclusions)
                exclusions->mergeGroup(*theirs->second.group, false, theirs->second.active);
            ++theirs;
        } else {
            Entry& entry = own->second;
            // The same object on both sides holds the same permissions, so no walk through them
            // and no private copy is needed.
            if (entry.group == theirs->second.group) {
                entry.active = other.isActive_;
            } else {
                PermissionGroup* exclusionGroup = nullptr;
                if (exclusions) {
                    exclusionGroup = exclusions->findGroup(own->first);
                    // The group is created before it is known whether any permission will be left
                    // out, so the exclusions can end up with empty groups. That is why compose
                    // asks allGroupsEmpty and does not just look for entries.
                    if (!exclusionGroup) {
                        SmartPointer<PermissionGroup> created(new PermissionGroup(own->first));
                        exclusions->insertGroup(created, true);
                        exclusionGroup = created.get();
                    }
                }
                const bool ownActive = entry.active;
                PermissionGroup& target = makeGroupPrivate(entry);
                PermissionGroup::intersect(target, *theirs->second.group, exclusionGroup, ownActive,
                                           theirs->second.active);
            }
            result.emplace(own->first, std::move(entry));
            ++own;
            ++theirs;
        }
    }
    if (isActive_ && !other.isActive_)
        setActiveLocked(false);
    groups_ = std::move(result);
}

// --- MutablePermissionSet -----------------------------------------------------------

void MutablePermissionSet::add(const Permission& permission)
{
    // The first permission of a group creates its entry, switched on. Later ones go straight into
    // the group object, so other sets that share the object hold them too.
    PermissionLock lock;
    auto it = groups_.find(permission.getGroupId());
    if (it != groups_.end()) {
        it->second.group->addPermission(permission);
        return;
    }
    SmartPointer<PermissionGroup> group(new PermissionGroup(permission.getGroupId()));
    group->addPermission(permission);
    insertGroup(group, true);
}

// --- CompositePermissionSet ---------------------------------------------------------

CompositePermissionSet::CompositePermissionSet(std::u16string name, std::int32_t logOp, bool isActive)
    : PermissionSet(std::move(name), isActive), logOp_(logOp)
{
}

CompositePermissionSet::~CompositePermissionSet()
{
    // Children may outlive this set, so they are detached before it goes; they would otherwise
    // still name it as their owner.
    PermissionLock lock;
    removeAllSets();
    exclusions_.release();
    children_.clear();
}

// Searches depth first: the set's own name wins, then the children in the order of adding, each
// with its subtree. Of two sets with one name the first met is returned.
SmartPointer<PermissionSet> CompositePermissionSet::findSet(const std::u16string& name)
{
    PermissionLock lock;
    if (SmartPointer<PermissionSet> found = PermissionSet::findSet(name))
        return found;
    for (const auto& child : children_) {
        if (SmartPointer<PermissionSet> found = child->findSet(name))
            return found;
    }
    return {};
}

// Rebuilds the groups from the children, each of which is composed first because a nested
// composite derives its groups the same way. With And the first child is taken over whole, since
// intersecting with a set that is still empty would exclude everything; the later ones narrow it
// down. Two active children holding A and B, and B and C, leave B, with A and C as exclusions;
// with Or all three are held.
void CompositePermissionSet::compose()
{
    PermissionLock lock;
    clearGroups();
    exclusions_.release();
    if (children_.empty())
        return;
    // Gathers what And leaves out and what nested composites have excluded. It is kept only when
    // it holds a permission, so getExclusions gives null otherwise.
    SmartPointer<MutablePermissionSet> candidate(new MutablePermissionSet(name_, true));
    bool first = true;
    // The loop runs over a copy of the list, so a change to children_ meanwhile cannot invalidate
    // its iterators.
    for (const auto& child : std::vector(children_)) {
        child->compose();
        if (logOp_ == And) {
            if (first)
                uniteWith(*child, true);
            else
                intersectWith(*child, candidate.get());
        } else if (logOp_ == Or) {
            uniteWith(*child, true);
        }
        first = false;
        if (SmartPointer<MutablePermissionSet> childExclusions = child->getExclusions())
            candidate->uniteWith(*childExclusions, true);
    }
    if (!candidate->allGroupsEmpty())
        exclusions_ = candidate;
    // Set last, so that in a first compose a switch change made by uniteWith or intersectWith is
    // not reported to the owner while the groups are half built.
    hasBeenComposed_ = true;
}

// A composite's groups are derived data that compose can build again, so they are dropped here;
// the children keep theirs.
void CompositePermissionSet::decompose()
{
    PermissionLock lock;
    clearGroups();
    exclusions_.release();
    hasBeenComposed_ = false;
}

void CompositePermissionSet::dump(Writer& writer) const
{
    PermissionLock lock;
    writer.write("CompositePermissionSet");
    writer.write(", logOp = ");
    writer.write(getLogOpText());
    writer.write(lineBreak());
    dumpSet(writer);
    writer.write(lineBreak());
    if (exclusions_) {
        writer.write("* Exclusions:");
        writer.write(lineBreak());
        exclusions_->dump(writer);
    } else {
        writer.write("* No Exclusions");
    }
    writer.write(lineBreak());
    if (children_.empty()) {
        writer.write("* No Permission Sets");
        return;
    }
    writer.write("* Permission Sets:");
    for (const auto& child : children_) {
        writer.write(lineBreak());
        child->dump(writer);
    }
}

SmartPointer<MutablePermissionSet> CompositePermissionSet::getExclusions() const
{
    PermissionLock lock;
    return exclusions_;
}

void CompositePermissionSet::beginChange()
{
    if (SmartPointer<CompositePermissionSet> owner = getOwner())
        owner->beginChange();
}

// Climbs from owner to owner until the root's version closes the transaction. In a tree that is
// not attached to the root nothing is queued or delivered.
void CompositePermissionSet::endChange(bool deliver)
{
    if (SmartPointer<CompositePermissionSet> owner = getOwner())
        owner->endChange(deliver);
}

// This hook and permissionChanged both stop at an inactive composite: it grants nothing before or
// after the change, so the sets above have nothing to update.
void CompositePermissionSet::groupActivationChanged(PermissionGroup& group, bool active)
{
    PermissionLock lock;
    if (!isActive_)
        return;
    if (SmartPointer<CompositePermissionSet> owner = getOwner())
        owner->onChildGroupChanged(group, active);
}

void CompositePermissionSet::permissionChanged(PermissionGroup& group, const Permission& permission)
{
    PermissionLock lock;
    if (!isActive_)
        return;
    if (SmartPointer<CompositePermissionSet> owner = getOwner())
        owner->onChildPermissionChanged(group, permission);
}

// Null is ignored. Adding builds no groups, so the new child has no effect on isGranted until the
// next compose.
void CompositePermissionSet::addSet(const SmartPointer<PermissionSet>& set)
{
    PermissionLock lock;
    if (!set)
        return;
    set->replaceOwner(nullptr, this);
    children_.push_back(set);
}

void CompositePermissionSet::removeAllSets()
{
    PermissionLock lock;
    for (const auto& child : children_)
        child->replaceOwner(this, nullptr);
    children_.clear();
    // Without this step the groups built from the removed children would go on granting their
    // permissions.
    decompose();
}

std::vector<SmartPointer<PermissionSet>> CompositePermissionSet::getChildren() const
{
    PermissionLock lock;
    return children_;
}

std::u16string CompositePermissionSet::getLogOpText() const
{
    switch (logOp_) {
    case And:
        return tr(u"\uE000And");
    case Or:
        return tr(u"\uE000Or");
    default:
        return StringConverter::intToWString(logOp_);
    }
}

// Follows a child's group that was switched as a whole. If the entry holds the child's own group
// object, flipping the entry's switch covers all its permissions at once. If it holds a merged
// group, other children have a say too, so each permission is recomputed by itself.
void CompositePermissionSet::onChildGroupChanged(PermissionGroup& childGroup, bool active)
{
    PermissionLock lock;
    auto it = groups_.find(childGroup.getGroupId());
    if (it == groups_.end())
        return;
    Entry& entry = it->second;
    if (entry.group.get() == &childGroup) {
        // An entry that already has the wanted switch is not reported, so the sets above are not
        // told of a change that did not happen.
        if (entry.active != active) {
            entry.active = active;
            groupActivationChanged(childGroup, active);
        }
        return;
    }
    PermissionGroup& own = *entry.group;
    for (PermissionGroupIterator copy(own); !copy.isAtEnd(); copy.next())
        recomputePermission(childGroup, own, copy.get(), active);
}

// A shared group object already shows the child's new switch, so the news only has to be passed
// up, and only when the entry is active. A merged group has its own copy, which must be
// recomputed.
void CompositePermissionSet::onChildPermissionChanged(PermissionGroup& childGroup, const Permission& permission)
{
    PermissionLock lock;
    auto it = groups_.find(permission.getGroupId());
    if (it == groups_.end())
        return;
    Entry& entry = it->second;
    if (entry.group.get() != &childGroup) {
        if (Permission* copy = entry.group->find(permission))
            recomputePermission(childGroup, *entry.group, *copy, permission.isActive());
    } else if (entry.active) {
        permissionChanged(childGroup, permission);
    }
}

// Decides whether one child's change alters the merged result. With And, one child switching off
// is enough, but switching on needs the other children to grant the permission too; with Or it is
// the other way round. Example for Or: two children grant a permission through separate groups and
// one switches off; the other still grants it, so the copy stays on and nothing is passed up.
void CompositePermissionSet::recomputePermission(PermissionGroup& source, PermissionGroup& own, Permission& permission,
                                                 bool wanted)
{
    if (permission.isActive() == wanted)
        return;
    const std::uint16_t groupId = permission.getGroupId();
    if (logOp_ == And) {
        if (wanted) {
            // The copy is still off here, and isGranted denies a switched-off argument, so the
            // question is put with a switched-on clone.
            AutoPointer<Permission> probe = permission.clone();
            probe.getValidBody()->setActive(true);
            for (const auto& child : children_) {
                // A child that holds the source group itself is the origin of the change and is
                // not asked again.
                if (child->findGroup(groupId) == &source)
                    continue;
                if (!child->isGranted(*probe))
                    return;
            }
        }
        permission.setActive(wanted);
    } else if (logOp_ == Or) {
        if (wanted) {
            // The merged group also holds permissions of other children; one that the changed
            // group lacks must not be switched on by it.
            if (!source.contains(permission))
                return;
        } else {
            // The copy is still on at this point, so it can serve as the argument of isGranted
            // directly.
            for (const auto& child : children_) {
                PermissionGroup* group = child->findGroup(groupId);
                if (group && group != &source && group->contains(permission) && child->isGranted(permission))
                    return;
            }
        }
        permission.setActive(wanted);
    } else {
        return;
    }
    permissionChanged(own, permission);
}

// --- RootPermissionSet --------------------------------------------------------------

void RootPermissionSet::Transaction::addGroupEvent(std::uint16_t groupId, const Iid& sender, const Iid& originator)
{
    // A transaction holds at most one event for a group, so a group listener hears once even when
    // several of its permissions change together.
    if (!groupEvents.contains(groupId))
        groupEvents.emplace(groupId, SmartPointer<PermissionEvent>(new PermissionEvent(groupId, sender, originator)));
}

void RootPermissionSet::Transaction::addPermissionEvent(const Permission& permission, const Iid& sender,
                                                        const Iid& originator)
{
    const std::uint64_t key = permission.getKey();
    if (!permissionEvents.contains(key))
        permissionEvents.emplace(key, SmartPointer<PermissionEvent>(new PermissionEvent(permission, sender, originator)));
}

RootPermissionSet::RootPermissionSet()
    : CompositePermissionSet(u"Root", Or, true), pendingEvents_(std::make_unique<Transaction>())
{
}

RootPermissionSet::~RootPermissionSet()
{
    groupSenders_.clear();
    permissionSenders_.clear();
}

// A group's key is cut to its 16-bit number, a permission's is the full getKey value. The pointer
// can be used after the lock is released, because the map holds the sender through a unique_ptr
// and growing the map does not move it.
PermissionEventSender* RootPermissionSet::findSender(std::uint64_t key, bool group) const
{
    std::lock_guard lock(eventLock_);
    if (group) {
        auto it = groupSenders_.find(static_cast<std::uint16_t>(key));
        return it == groupSenders_.end() ? nullptr : it->second.get();
    }
    auto it = permissionSenders_.find(key);
    return it == permissionSenders_.end() ? nullptr : it->second.get();
}

// Creates the sender on the first request and keeps ownership of it. Its presence also acts as a
// subscription: permissionChanged queues events only for keys that have a sender, so changes made
// before the first request are not recorded for it.
PermissionEventSender* RootPermissionSet::getPermissionEventSender(const Permission& permission)
{
    std::lock_guard lock(eventLock_);
    auto& sender = permissionSenders_[permission.getKey()];
    if (!sender)
        sender = std::make_unique<PermissionEventSender>();
    return sender.get();
}

PermissionEventSender* RootPermissionSet::getGroupEventSender(std::uint16_t groupId)
{
    std::lock_guard lock(eventLock_);
    auto& sender = groupSenders_[groupId];
    if (!sender)
        sender = std::make_unique<PermissionEventSender>();
    return sender.get();
}

// The end of the climb: the root passes nothing further up and queues events instead.
void RootPermissionSet::groupActivationChanged(PermissionGroup& group, bool active)
{
    PermissionLock lock;
    if (findSender(group.getGroupId(), true)) {
        std::lock_guard events(eventLock_);
        pendingEvents_->addGroupEvent(group.getGroupId(), iid_, iid_);
    }
    if (group.isShared()) {
        for (PermissionGroupIterator copy(group); !copy.isAtEnd(); copy.next()) {
            // The event carries the copy's own switch. When a whole group is switched off its
            // copies can still be on, so a listener receives PermissionOn and has to ask isGranted
            // for the actual answer.
            if (copy.get().isActive())
                permissionChanged(group, copy.get());
        }
    }
}

void RootPermissionSet::permissionChanged(PermissionGroup& group, const Permission& permission)
{
    // The permission lock comes before the event lock. Taking them in the opposite order elsewhere
    // could leave two threads waiting for each other.
    PermissionLock lock;
    std::lock_guard events(eventLock_);
    if (groupSenders_.empty() && permissionSenders_.empty())
        return;
    if (permissionSenders_.contains(permission.getKey()))
        pendingEvents_->addPermissionEvent(permission, iid_, iid_);
    if (groupSenders_.contains(group.getGroupId()))
        pendingEvents_->addGroupEvent(group.getGroupId(), iid_, iid_);
}

// Closes the transaction. To deliver, it moves the batch to the ready queue and notes the root
// once for this thread; otherwise the batch is discarded. A fresh transaction takes its place,
// since the change hooks use pendingEvents_ without testing for null.
void RootPermissionSet::endChange(bool deliver)
{
    std::lock_guard lock(eventLock_);
    if (pendingEvents_->isEmpty())
        return;
    if (deliver) {
        readyEvents_.push_back(std::move(pendingEvents_));
        SmartPointer<RootPermissionSet> self(this);
        auto& roots = rootsWithEndedChanges();
        if (self && std::find(roots.begin(), roots.end(), self) == roots.end())
            roots.push_back(std::move(self));
    }
    pendingEvents_ = std::make_unique<Transaction>();
}

// Delivers batch by batch in the order in which the changes ended, with one delivery running at a
// time. A call that finds one running returns at once, also when it comes from a listener that has
// just changed a set; the running loop then picks up the new batch. eventLock_ is released before
// listeners are called.
void RootPermissionSet::deliverEvents()
{
    for (;;) {
        std::unique_ptr<Transaction> batch;
        {
            std::lock_guard lock(eventLock_);
            if (isDelivering_ || readyEvents_.empty())
                return;
            isDelivering_ = true;
            batch = std::move(readyEvents_.front());
            readyEvents_.pop_front();
        }
        try {
            deliver(*batch);
        } catch (...) {
            std::lock_guard lock(eventLock_);
            // Without this reset a failing listener would block every later delivery.
            isDelivering_ = false;
            throw;
        }
        std::lock_guard lock(eventLock_);
        isDelivering_ = false;
    }
}

void RootPermissionSet::deliver(const Transaction& batch) const
{
    for (const auto& [key, event] : batch.permissionEvents) {
        if (PermissionEventSender* sender = findSender(key, false))
            sender->send(*event);
    }
    for (const auto& [groupId, event] : batch.groupEvents) {
        if (PermissionEventSender* sender = findSender(groupId, true))
            sender->send(*event);
    }
}

// --- global functions ---------------------------------------------------------------

SmartPointer<RootPermissionSet> getRootPermissionSet()
{
    return rootSlot();
}

// Replaces what the whole process is granted. A null set leaves the root with no permission to
// grant.
void setCurrentPermissionSet(const SmartPointer<PermissionSet>& set)
{
    {
        PermissionLock lock;
        RootPermissionSet* root = rootSlot().getValidBody();
        if (!root->allGroupsEmpty())
            root->removeAllSets();
        if (set) {
            root->addSet(set);
            // Adding alone changes no answer; compose brings the set's groups into the root, where
            // isPermissionGranted looks them up.
            root->compose();
        }
    }
    deliverPermissionEvents();
}

bool isPermissionGranted(const Permission& permission)
{
    SmartPointer<RootPermissionSet> root = getRootPermissionSet();
    return root && root->isGranted(permission);
}

PermissionEventSender* getPermissionEventSender(const Permission& permission)
{
    return rootSlot().getValidBody()->getPermissionEventSender(permission);
}

PermissionEventSender* getGroupEventSender(std::uint16_t groupId)
{
    return rootSlot().getValidBody()->getGroupEventSender(groupId);
}

PermissionController createPermissionController(const std::u16string& name)
{
    SmartPointer<RootPermissionSet> root = getRootPermissionSet();
    // If no set has the name, the controller receives a null set.
    return PermissionController(root ? root->findSet(name) : SmartPointer<PermissionSet>());
}

SmartPointer<MutablePermissionSet> createDefaultLogItemPermissionSet()
{
    SmartPointer<MutablePermissionSet> set(new MutablePermissionSet(u"Default LogItem Permission Set", true));
    const Permission* const permissions[] = {&permission::LogDiagnosticView, &permission::LogErrorView,
                                             &permission::LogFailureView,    &permission::LogInfoView,
                                             &permission::LogInternalErrorView, &permission::LogWarningView};
    for (const Permission* permission : permissions)
        set->add(*permission);
    return set;
}

// The tree is complete before it is installed, because setCurrentPermissionSet composes it: a set
// added to main afterwards would not count until the next compose. The caller gets the sets back
// and can switch them individually.
ApplicationPermissionSets installApplicationPermissionSets()
{
    ApplicationPermissionSets sets;
    sets.useApplication = SmartPointer<MutablePermissionSet>(new MutablePermissionSet(u"useApplication", true));
    sets.useApplication->add(app::permission::ApplicationUse);
    sets.defaultLogItems = createDefaultLogItemPermissionSet();
    sets.defaultLogItems->setActive(true);
    sets.main = SmartPointer<CompositePermissionSet>(
        new CompositePermissionSet(u"main", CompositePermissionSet::Or, true));
    sets.main->addSet(sets.useApplication);
    sets.main->addSet(sets.defaultLogItems);
    setCurrentPermissionSet(sets.main);
    return sets;
}

} // namespace kvr::base
