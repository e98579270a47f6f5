#pragma once
// Permission sets decide which permissions are granted. A set is a named, switchable
// collection of permission groups; composite sets combine child sets with And or Or;
// the process-wide root set "Root" holds the current set as its only child and
// answers every permission check from its own composed groups.
//
// All sets and groups of the process share one recursive lock, so sets may be
// switched and checked from any thread. Change events are delivered after that lock
// is released, on the thread that made the change.

#include "kvr/Identifiable.h"
#include "kvr/Iid.h"
#include "kvr/NonCopyable.h"
#include "kvr/base/thread/EventSender.h"
#include "kvr/base/permission/Permission.h"
#include "kvr/base/permission/PermissionEvent.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvr::base {

class CompositePermissionSet;
class MutablePermissionSet;
class Writer;

// Switchable copies of the permissions of one group number, held by one or several
// set entries.
class PermissionGroup : public SmartBody, public Identifiable, private NonAssignable {
public:
    static constexpr Uid uid = 0x20067;

    explicit PermissionGroup(std::uint16_t groupId) : groupId_(groupId) {}
    // Copies every permission with its switch; the copy is held by no entry yet.
    PermissionGroup(const PermissionGroup& other);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"PermissionGroup"; }

    std::uint16_t getGroupId() const { return groupId_; }
    bool isEmpty() const;
    std::size_t getPermissionCount() const;
    // Held by more than one set entry.
    bool isShared() const;
    std::uint32_t getShareCount() const;
    std::uint32_t share();
    void unshare();

    // The group's copy of the permission (same key), or null.
    Permission* find(const Permission& permission) const;
    bool contains(const Permission& permission) const { return find(permission) != nullptr; }
    // A copy exists and both it and the given permission are switched on.
    bool isGranted(const Permission& permission) const;
    // Adds a copy with the given permission's switch; an existing copy stays as it is.
    void addPermission(const Permission& permission);
    void setAllActive(bool active);

    // The text form, through the writer.
    void dump(Writer& writer) const;

    // Every copy of the source goes into the target: a copy present in both is on when
    // it was on in a switched-on side.
    static void unite(PermissionGroup& target, const PermissionGroup& source, bool targetFlag, bool sourceFlag);
    // The target keeps only what both hold, on where every side is on; what only one
    // side holds goes to the exclusion group when there is one.
    static void intersect(PermissionGroup& target, const PermissionGroup& source, PermissionGroup* exclusion,
                          bool targetFlag, bool sourceFlag);

private:
    friend class PermissionGroupIterator;
    friend class PermissionGroupConstIterator;
    using Permissions = std::map<std::uint64_t, AutoPointer<Permission>>;

    const std::uint16_t groupId_;
    Permissions permissions_;
    std::uint32_t shareCount_ = 0;
};

// Walks a group's copies in ascending order, keeping the group alive meanwhile.
class PermissionGroupIterator {
public:
    explicit PermissionGroupIterator(PermissionGroup& group);
    virtual ~PermissionGroupIterator() = default;

    bool isAtEnd() const;
    Permission& get() const;
    void next();

private:
    SmartPointer<PermissionGroup> group_;
    PermissionGroup::Permissions::iterator position_;
};

class PermissionGroupConstIterator {
public:
    explicit PermissionGroupConstIterator(const PermissionGroup& group);
    virtual ~PermissionGroupConstIterator() = default;

    bool isAtEnd() const;
    const Permission& get() const;
    void next();

private:
    SmartPointer<const PermissionGroup> group_;
    PermissionGroup::Permissions::const_iterator position_;
};

class PermissionSet : public SmartBody, public Identifiable, private NonCopyable {
public:
    static constexpr Uid uid = 0x20064;

    PermissionSet(std::u16string name, bool isActive);
    ~PermissionSet() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"PermissionSet"; }

    // Switched on, its entry for the group on, and the entry's group grants it.
    bool isGranted(const Permission& permission) const;
    // Switches the set; a composed child hands the change to its owner, which
    // announces what changed.
    virtual void setActive(bool active);
    // This set when the name matches exactly; composites search their children too.
    virtual SmartPointer<PermissionSet> findSet(const std::u16string& name);
    virtual void compose();
    virtual void decompose();
    virtual void dump(Writer& writer) const;
    // What the last composition left out; empty for a plain set.
    virtual SmartPointer<MutablePermissionSet> getExclusions() const;

    // The group of the entry for that number, or null.
    PermissionGroup* findGroup(std::uint16_t groupId) const;
    // Whether the entry for that number is switched on (false without one).
    bool isGroupActive(std::uint16_t groupId) const;
    bool allGroupsEmpty() const;
    SmartPointer<CompositePermissionSet> getOwner() const;
    bool replaceOwner(CompositePermissionSet* expected, CompositePermissionSet* owner);

    const Iid& getIid() const { return iid_; }
    const std::u16string& getName() const { return name_; }
    bool isActive() const;
    bool hasBeenComposed() const;

protected:
    friend class CompositePermissionSet;

    struct Entry {
        bool active = true;
        SmartPointer<PermissionGroup> group;
    };
    using Groups = std::map<std::uint16_t, Entry>;

    // The members below expect the permission lock to be held.
    void setActiveLocked(bool active);
    void insertGroup(const SmartPointer<PermissionGroup>& group, bool active);
    PermissionGroup& makeGroupPrivate(Entry& entry);
    void clearGroups();
    void mergeGroup(PermissionGroup& group, bool share, bool active);
    void uniteWith(const PermissionSet& other, bool share);
    void intersectWith(const PermissionSet& other, PermissionSet* exclusions);
    void dumpSet(Writer& writer) const;

    const Iid iid_;
    Groups groups_;
    const std::u16string name_;
    bool isActive_;
    bool hasBeenComposed_ = false;
    CompositePermissionSet* owner_ = nullptr;
};

class MutablePermissionSet : public PermissionSet {
public:
    static constexpr Uid uid = 0x20069;

    using PermissionSet::PermissionSet;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || PermissionSet::isOfType(u); }
    std::u16string getTypeName() const override { return u"MutablePermissionSet"; }

    // Adds a copy to the group of its number (made, and switched on, when missing).
    // After composition this changes the possibly shared group directly and
    // announces nothing.
    void add(const Permission& permission);
};

class CompositePermissionSet : public PermissionSet {
public:
    static constexpr Uid uid = 0x20068;
    enum LogicalOperation : std::int32_t { And = 1, Or = 2 };

    CompositePermissionSet(std::u16string name, std::int32_t logOp, bool isActive);
    ~CompositePermissionSet() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || PermissionSet::isOfType(u); }
    std::u16string getTypeName() const override { return u"CompositePermissionSet"; }

    SmartPointer<PermissionSet> findSet(const std::u16string& name) override;
    void compose() override;
    void decompose() override;
    void dump(Writer& writer) const override;
    SmartPointer<MutablePermissionSet> getExclusions() const override;

    // Brackets a change that walks up from a child; the root announces on the end.
    virtual void beginChange();
    virtual void endChange(bool deliver);
    virtual void groupActivationChanged(PermissionGroup& group, bool active);
    virtual void permissionChanged(PermissionGroup& group, const Permission& permission);

    // Appends the child; it becomes the child's owner when the child has none yet.
    void addSet(const SmartPointer<PermissionSet>& set);
    void removeAllSets();
    std::vector<SmartPointer<PermissionSet>> getChildren() const;
    std::int32_t getLogOp() const { return logOp_; }
    // "And" or "Or", translated.
    std::u16string getLogOpText() const;

protected:
    friend class PermissionSet;

    void onChildGroupChanged(PermissionGroup& childGroup, bool active);
    void onChildPermissionChanged(PermissionGroup& childGroup, const Permission& permission);
    void recomputePermission(PermissionGroup& source, PermissionGroup& own, Permission& permission, bool wanted);

private:
    std::vector<SmartPointer<PermissionSet>> children_;
    SmartPointer<MutablePermissionSet> exclusions_;
    const std::int32_t logOp_;
};

using PermissionEventSender = PublicEventSender<PermissionEvent>;

// The process-wide root: "Root", Or, switched on. It collects one event per followed
// permission and group while a change walks up to it, and delivers them in a batch.
class RootPermissionSet : public CompositePermissionSet {
public:
    static constexpr Uid uid = 0x2006A;

    // The pending events of one change; at most one per key and per group number,
    // the first queued wins.
    class Transaction {
    public:
        virtual ~Transaction() = default;

        void addGroupEvent(std::uint16_t groupId, const Iid& sender, const Iid& originator);
        void addPermissionEvent(const Permission& permission, const Iid& sender, const Iid& originator);
        bool isEmpty() const { return groupEvents.empty() && permissionEvents.empty(); }

        std::map<std::uint16_t, SmartPointer<PermissionEvent>> groupEvents;
        std::map<std::uint64_t, SmartPointer<PermissionEvent>> permissionEvents;
    };

    RootPermissionSet();
    ~RootPermissionSet() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || CompositePermissionSet::isOfType(u); }
    std::u16string getTypeName() const override { return u"RootPermissionSet"; }

    void beginChange() override {}
    void endChange(bool deliver) override;
    void groupActivationChanged(PermissionGroup& group, bool active) override;
    void permissionChanged(PermissionGroup& group, const Permission& permission) override;

    // Made on the first request and kept until the root goes; listeners register here.
    PermissionEventSender* getPermissionEventSender(const Permission& permission);
    PermissionEventSender* getGroupEventSender(std::uint16_t groupId);

    // Delivers the batches of ended changes, unless another call is delivering them.
    void deliverEvents();

private:
    PermissionEventSender* findSender(std::uint64_t key, bool group) const;
    void deliver(const Transaction& batch) const;

    std::map<std::uint16_t, std::unique_ptr<PermissionEventSender>> groupSenders_;
    std::map<std::uint64_t, std::unique_ptr<PermissionEventSender>> permissionSenders_;
    std::unique_ptr<Transaction> pendingEvents_;
    // Ended changes waiting for delivery.
    std::deque<std::unique_ptr<Transaction>> readyEvents_;
    bool isDelivering_ = false;
    mutable std::mutex eventLock_;
};

// A handle through which code switches a named permission set.
class PermissionController {
public:
    PermissionController() = default;
    explicit PermissionController(const SmartPointer<PermissionSet>& set) : set_(set) {}
    virtual ~PermissionController() = default;

    bool isValid() const { return set_.isValid(); }
    // Switches the set; an empty controller is the fatal invalid-pointer error.
    void setGranted(bool granted) { set_->setActive(granted); }
    const SmartPointer<PermissionSet>& getSet() const { return set_; }

private:
    SmartPointer<PermissionSet> set_;
};

// The root set; empty only while the process is being shut down.
SmartPointer<RootPermissionSet> getRootPermissionSet();
// Makes the set the root's only child and composes the root (a root whose groups are
// all empty keeps its children). Without a set, only the children are removed.
void setCurrentPermissionSet(const SmartPointer<PermissionSet>& set);
// The check that feature code makes.
bool isPermissionGranted(const Permission& permission);
PermissionEventSender* getPermissionEventSender(const Permission& permission);
PermissionEventSender* getGroupEventSender(std::uint16_t groupId);
// A controller for the set of that name under the root; empty when there is none.
PermissionController createPermissionController(const std::u16string& name);

// "Default LogItem Permission Set": the six log-view permissions that everybody has.
SmartPointer<MutablePermissionSet> createDefaultLogItemPermissionSet();

// The application's start-up sets; the application keeps them until it ends.
struct ApplicationPermissionSets {
    SmartPointer<MutablePermissionSet> useApplication;
    SmartPointer<MutablePermissionSet> defaultLogItems;
    SmartPointer<CompositePermissionSet> main;
};
// Builds "useApplication" (ApplicationUse), the default log-item set and the
// composite "main" (Or) of both, and makes "main" the current set.
ApplicationPermissionSets installApplicationPermissionSets();

} // namespace kvr::base
