/*
 * Tests how permission sets are combined, asked and switched, and which events follow. Mutable
 * sets hold permissions in groups, composites join child sets by Or or And, and a root on top
 * answers whether a permission is granted. Composing has to follow the adding of children; from
 * then on, switching a child recomputes the sets above it and posts events through the root's
 * senders. The StartupSets fixture and one further test work on the program-wide root and have to
 * clear the current set again, while the other tests build sets or roots of their own.
 */
#include "kvr/base/permission/PermissionSet.h"

#include "kvr/base/permission/FixedPermissions.h"
#include "kvr/base/Messages.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/StringConverter.h"

#include "support/FixedPermissionList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::Permission;
using kvr::base::test::fixedPermissions;
using kvr::base::test::nameOf;
namespace app = kvr::app::permission;

// Returns a set that has not been composed and has no owner. It can be asked directly, but
// switching it has no effect elsewhere until it sits below a composed parent.
SmartPointer<MutablePermissionSet> makeSet(const std::u16string& name, std::initializer_list<const Permission*> permissions,
                                           bool active = true)
{
    SmartPointer<MutablePermissionSet> set(new MutablePermissionSet(name, active));
    for (const Permission* permission : permissions)
        set->add(*permission);
    return set;
}

// Joins the children without composing them. The caller has to call compose itself, or put the
// result below a root that does. A child that already has an owner keeps it.
SmartPointer<CompositePermissionSet> makeComposite(const std::u16string& name, std::int32_t logOp,
                                                   std::initializer_list<SmartPointer<PermissionSet>> children)
{
    SmartPointer<CompositePermissionSet> set(new CompositePermissionSet(name, logOp, true));
    for (const auto& child : children)
        set->addSet(child);
    return set;
}

// A root of its own, so that its senders (and the event-posting thread behind their
// listeners) go with the test.
SmartPointer<RootPermissionSet> makeRoot(const SmartPointer<PermissionSet>& current)
{
    SmartPointer<RootPermissionSet> root(new RootPermissionSet);
    root->addSet(current);
    // Must come after addSet, as composing is what gathers the groups of the children into the
    // root.
    root->compose();
    return root;
}

// The installer's start-up sets as the current set; removed again at the end.
class StartupSets : public testing::Test {
protected:
    void SetUp() override { sets = installApplicationPermissionSets(); }
    // Removes the sets from the program-wide root. Otherwise their grants would still be there in
    // the next test that uses the current set.
    void TearDown() override { setCurrentPermissionSet(nullptr); }

    ApplicationPermissionSets sets;
};

TEST_F(StartupSets, GrantExactlyTheApplicationAndTheSixLogViewPermissions)
{
    // Membership is decided by address. This works because the list of fixed permissions points to
    // the same constants that are named here.
    const std::set<const Permission*> granted{&app::ApplicationUse,           &permission::LogDiagnosticView,
                                              &permission::LogErrorView,      &permission::LogFailureView,
                                              &permission::LogInfoView,       &permission::LogInternalErrorView,
                                              &permission::LogWarningView};
    for (const Permission* fixed : fixedPermissions())
        EXPECT_EQ(isPermissionGranted(*fixed), granted.contains(fixed)) << nameOf(*fixed);

    // A switched-off permission is never granted.
    kvr::AutoPointer<Permission> off = app::ApplicationUse.clone();
    off->setActive(false);
    EXPECT_FALSE(isPermissionGranted(*off));

    SmartPointer<RootPermissionSet> root = getRootPermissionSet();
    EXPECT_EQ(root->getName(), u"Root");
    // The root has the main set as its one direct child. The look-ups below find sets further down
    // by name as well.
    EXPECT_EQ(root->getChildren().size(), 1u);
    EXPECT_EQ(root->findSet(u"main").get(), sets.main.get());
    EXPECT_EQ(root->findSet(u"Default LogItem Permission Set").get(), sets.defaultLogItems.get());
    EXPECT_FALSE(root->findSet(u"Main").isValid()); // exact match only
    // An unknown name gives an empty controller and no error, so callers have to ask isValid
    // before they switch anything.
    EXPECT_FALSE(createPermissionController(u"Touch device permissions").isValid());
    EXPECT_TRUE(sets.useApplication->isActive());
    EXPECT_TRUE(sets.defaultLogItems->isActive());
}

TEST_F(StartupSets, AControllerRevokesAndRestoresItsSet)
{
    PermissionController controller = createPermissionController(u"useApplication");
    ASSERT_TRUE(controller.isValid());
    controller.setGranted(false);
    EXPECT_FALSE(isPermissionGranted(app::ApplicationUse));
    EXPECT_TRUE(isPermissionGranted(permission::LogInfoView));
    controller.setGranted(true);
    EXPECT_TRUE(isPermissionGranted(app::ApplicationUse));

    // The controller is a temporary. The revocation lasts after it is gone, because the state is
    // kept in the set.
    createPermissionController(u"Default LogItem Permission Set").setGranted(false);
    EXPECT_FALSE(isPermissionGranted(permission::LogWarningView));
    EXPECT_TRUE(isPermissionGranted(app::ApplicationUse));
    // Switching the set directly has the same effect as going through a controller, so both ways
    // may be mixed.
    sets.defaultLogItems->setActive(true);
    EXPECT_TRUE(isPermissionGranted(permission::LogWarningView));

    try {
        // Switching through an empty controller raises an error, so a revocation that did not
        // happen cannot pass unnoticed.
        PermissionController().setGranted(true);
        FAIL() << "an empty controller switched something";
    } catch (const kvr::FatalException& error) {
        EXPECT_EQ(error.getMessageEntry(), &cat::MSG_SmartPointerBodyInvalid);
    }
}

TEST_F(StartupSets, APermissionRevokedOnAnotherThreadIsNoLongerGranted)
{
    std::atomic<bool> revoked = false;
    std::thread revoker([&] {
        createPermissionController(u"useApplication").setGranted(false);
        // Set after setGranted has returned, so a reader that sees true knows that the revocation
        // is complete.
        revoked = true;
    });
    // Checks race the revocation; once it is done no check may grant.
    bool sawRevoked = false;
    while (!sawRevoked) {
        // The flag must be read before the permission is checked. The other way round, the check
        // could run before the revocation and the flag be read after it, and a correct grant would
        // be reported as a failure.
        const bool done = revoked;
        const bool granted = isPermissionGranted(app::ApplicationUse);
        if (done) {
            EXPECT_FALSE(granted);
        }
        // The loop ends after one check that surely began after the revocation. Checks before that
        // may go either way and are not judged.
        sawRevoked = done;
    }
    revoker.join();
    EXPECT_FALSE(isPermissionGranted(app::ApplicationUse));
    EXPECT_TRUE(isPermissionGranted(permission::LogInfoView));
}

TEST(PermissionSet, CurrentSetWithoutPermissionsStaysBesideTheNextOne)
{
    SmartPointer<PermissionSet> empty(new MutablePermissionSet(u"empty", true));
    // A current set without permissions is not removed when the next one is set, so the root has
    // two children afterwards. Setting null clears both.
    setCurrentPermissionSet(empty);
    SmartPointer<PermissionSet> develop = makeSet(u"develop", {&permission::DevelopmentUse});
    setCurrentPermissionSet(develop);
    SmartPointer<RootPermissionSet> root = getRootPermissionSet();
    EXPECT_EQ(root->getChildren().size(), 2u);
    EXPECT_TRUE(isPermissionGranted(permission::DevelopmentUse));
    setCurrentPermissionSet(nullptr);
    EXPECT_TRUE(root->getChildren().empty());
    EXPECT_FALSE(isPermissionGranted(permission::DevelopmentUse));
    // Leaving the root must also clear the owner, or the set would still refer to a parent it no
    // longer belongs to.
    EXPECT_EQ(empty->getOwner().get(), nullptr);
}

TEST(PermissionSet, AGrantNeedsTheSetTheEntryAndTheCopySwitchedOn)
{
    // Both permissions are in one set but in different groups, so switching off the one can be
    // seen to leave the other alone.
    SmartPointer<MutablePermissionSet> set = makeSet(u"set", {&permission::DevelopmentUse, &permission::LogInfoView});
    EXPECT_TRUE(set->isGranted(permission::DevelopmentUse));
    EXPECT_FALSE(set->isGranted(permission::DevelopmentView));

    // Switches off a single permission inside the set. The set remains active, and LogInfoView is
    // still granted.
    set->findGroup(permissionGroupGeneral)->find(permission::DevelopmentUse)->setActive(false);
    EXPECT_FALSE(set->isGranted(permission::DevelopmentUse));
    EXPECT_TRUE(set->isGranted(permission::LogInfoView));

    set->setActive(false); // never composed: only the flag changes
    EXPECT_FALSE(set->isActive());
    EXPECT_FALSE(set->isGranted(permission::LogInfoView));
    EXPECT_FALSE(set->hasBeenComposed());
}

TEST(PermissionSet, OrSharesTheFirstGroupThenMakesItPrivateForTheNext)
{
    SmartPointer<MutablePermissionSet> on = makeSet(u"on", {&permission::DevelopmentUse});
    SmartPointer<MutablePermissionSet> off = makeSet(u"off", {&permission::PreviewView}, false);
    PermissionGroup* onGroup = on->findGroup(permissionGroupGeneral);
    // The set itself is the single holder of its group at this point.
    EXPECT_EQ(onGroup->getShareCount(), 1u);

    SmartPointer<CompositePermissionSet> either = makeComposite(u"either", CompositePermissionSet::Or, {on});
    either->compose();
    // With one child contributing to the group, the composite takes over the child's group object
    // and does not copy it. The count of 2 stands for the child and the composite.
    EXPECT_EQ(onGroup->getShareCount(), 2u);
    EXPECT_EQ(either->findGroup(permissionGroupGeneral), onGroup);

    either->addSet(off);
    // Now two children contribute to the same group. Merging into the shared object would change
    // the first child, so the composite makes its own group and gives up its share, which takes
    // the count back to 1.
    either->compose();
    EXPECT_EQ(onGroup->getShareCount(), 1u);
    PermissionGroup* own = either->findGroup(permissionGroupGeneral);
    EXPECT_NE(own, onGroup);
    EXPECT_EQ(own->getPermissionCount(), 2u);
    ASSERT_NE(own->find(permission::PreviewView), nullptr);
    // The permission of an inactive set is still listed in the merged group, but switched off, so
    // it can be found and is not granted.
    EXPECT_FALSE(own->find(permission::PreviewView)->isActive());
    EXPECT_TRUE(either->isGranted(permission::DevelopmentUse));
    EXPECT_FALSE(either->isGranted(permission::PreviewView));
    // Or leaves nothing out, so there is no set of exclusions.
    EXPECT_FALSE(either->getExclusions().isValid());
    EXPECT_TRUE(either->hasBeenComposed());
    EXPECT_TRUE(on->hasBeenComposed());

    // Decomposing drops the composite's groups and its composed state. The child's group must come
    // through unchanged.
    either->decompose();
    EXPECT_TRUE(either->allGroupsEmpty());
    EXPECT_EQ(either->findGroup(permissionGroupGeneral), nullptr);
    EXPECT_EQ(onGroup->getShareCount(), 1u);
    EXPECT_FALSE(either->hasBeenComposed());
}

TEST(PermissionSet, AndKeepsWhatEveryChildHoldsAndExcludesTheRest)
{
    SmartPointer<MutablePermissionSet> first = makeSet(u"first", {&permission::DevelopmentUse, &permission::PreviewView});
    SmartPointer<MutablePermissionSet> second = makeSet(u"second", {&permission::PreviewView, &permission::LogInfoView});
    SmartPointer<CompositePermissionSet> both =
        makeComposite(u"both", CompositePermissionSet::And, {first, second});
    // PreviewView is held by both children and stays. DevelopmentUse and LogInfoView are each held
    // by one, so they move to the exclusions.
    both->compose();
    EXPECT_TRUE(both->isGranted(permission::PreviewView));
    EXPECT_FALSE(both->isGranted(permission::DevelopmentUse));
    EXPECT_FALSE(both->isGranted(permission::LogInfoView));
    SmartPointer<MutablePermissionSet> excluded = both->getExclusions();
    ASSERT_TRUE(excluded.isValid());
    // The exclusions are a permission set of their own that carries the name of the composite and
    // can be asked like any other set.
    EXPECT_EQ(excluded->getName(), u"both");
    EXPECT_TRUE(excluded->isGranted(permission::DevelopmentUse));
    EXPECT_TRUE(excluded->isGranted(permission::LogInfoView));

    // Nothing is common to these two children, so the result grants no fixed permission and both
    // entries end up among the exclusions.
    SmartPointer<MutablePermissionSet> disjoint = makeSet(u"disjoint", {&permission::DevelopmentView});
    SmartPointer<CompositePermissionSet> nothing =
        makeComposite(u"nothing", CompositePermissionSet::And, {makeSet(u"a", {&permission::DevelopmentUse}), disjoint});
    nothing->compose();
    for (const Permission* fixed : fixedPermissions())
        EXPECT_FALSE(nothing->isGranted(*fixed)) << nameOf(*fixed);
    ASSERT_TRUE(nothing->getExclusions().isValid());
    EXPECT_TRUE(nothing->getExclusions()->isGranted(permission::DevelopmentUse));
    EXPECT_TRUE(nothing->getExclusions()->isGranted(permission::DevelopmentView));
}

TEST(PermissionSet, SwitchingAChildRecomputesThePermissionsItContributes)
{
    struct Case {
        std::int32_t logOp;
        // Granted at the root: DevelopmentUse, PreviewView; with the first child on, then off.
        bool onDevelopment, onPreview, offDevelopment, offPreview;
    };
    // The first set holds both permissions, the second just PreviewView. Under Or, switching the
    // first off loses DevelopmentUse, while PreviewView is still given by the second. Under And,
    // DevelopmentUse is missing from the start, and PreviewView goes as soon as one child is off.
    for (const Case c : {Case{CompositePermissionSet::Or, true, true, false, true},
                         Case{CompositePermissionSet::And, false, true, false, false}}) {
        SmartPointer<MutablePermissionSet> first = makeSet(u"first", {&permission::DevelopmentUse, &permission::PreviewView});
        SmartPointer<MutablePermissionSet> second = makeSet(u"second", {&permission::PreviewView});
        // The test keeps its own pointers to both children, so it can switch one far below the
        // root and watch the answer at the top. The root has to follow without another call to
        // compose.
        SmartPointer<RootPermissionSet> root = makeRoot(makeComposite(u"main", c.logOp, {first, second}));
        // The second round shows that switching off and on again leads back to the same state,
        // with nothing left over from the first.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(root->isGranted(permission::DevelopmentUse), c.onDevelopment) << c.logOp;
            EXPECT_EQ(root->isGranted(permission::PreviewView), c.onPreview) << c.logOp;
            first->setActive(false);
            EXPECT_EQ(root->isGranted(permission::DevelopmentUse), c.offDevelopment) << c.logOp;
            EXPECT_EQ(root->isGranted(permission::PreviewView), c.offPreview) << c.logOp;
            first->setActive(true);
        }
    }
}

// Takes the text from dump through a string writer, so one helper serves groups and sets alike.
template <class T>
std::u16string dumpOf(const T& object)
{
    WStringWriter writer;
    object.dump(writer);
    return writer.getWString();
}

// Addresses differ from run to run, so the expected text is built with the conversion that matches
// the one in the dump.
std::u16string addressOf(const void* object)
{
    return kvr::StringConverter::pointerToWString(object);
}

TEST(PermissionSet, TextForms)
{
    SmartPointer<MutablePermissionSet> set = makeSet(u"develop", {&permission::DevelopmentUse});
    // The group is fetched once because its address is part of the expected text. Its share count
    // of 1 is the set itself.
    PermissionGroup* group = set->findGroup(permissionGroupGeneral);
    const std::u16string groupText = u"PermissionGroup, group = 1, shareCount = 1, address = " + addressOf(group) +
                                     u"\r\n  Permissions:\r\n  - " + permission::DevelopmentUse.toWString();
    EXPECT_EQ(dumpOf(*group), groupText);
    const std::u16string setText =
        u"PermissionSet, name = 'develop', isActive = true, hasBeenComposed = false, hasOwner = false\r\n"
        u"- isActive = true, " +
        groupText;
    EXPECT_EQ(dumpOf(*set), setText);

    // A group that no set holds has a share count of 0, and without permissions its text ends in
    // the marker for empty.
    const PermissionGroup empty(permissionGroupLogView);
    EXPECT_EQ(dumpOf(empty), u"PermissionGroup, group = 2, shareCount = 0, address = " + addressOf(&empty) +
                                 u"  [**Empty**]");

    // Neither composed nor given children: this shows the lines that stand in for missing
    // exclusions and missing child sets.
    SmartPointer<CompositePermissionSet> lonely(new CompositePermissionSet(u"lonely", CompositePermissionSet::And, false));
    EXPECT_EQ(dumpOf(*lonely), u"CompositePermissionSet, logOp = And\r\n"
                               u"PermissionSet, name = 'lonely', isActive = false, hasBeenComposed = false, "
                               u"hasOwner = false\r\n* No Exclusions\r\n* No Permission Sets");

    // Places the first set below an And without a common permission, so that exclusions exist and
    // the owned and composed flags of the set change.
    SmartPointer<RootPermissionSet> root = makeRoot(makeComposite(
        u"both", CompositePermissionSet::And, {set, makeSet(u"other", {&permission::DevelopmentView})}));
    const std::u16string rootText = dumpOf(*root);
    const std::u16string rootStart = u"CompositePermissionSet, logOp = Or\r\nPermissionSet, name = 'Root'";
    // The middle of this text holds addresses and nested groups, so just the start, a few
    // landmarks and their order are compared.
    EXPECT_EQ(rootText.substr(0, rootStart.size()), rootStart);
    // The child's exclusions become the root's too.
    const std::size_t exclusions = rootText.find(u"\r\n* Exclusions:\r\nPermissionSet, name = 'Root'");
    const std::size_t children = rootText.find(u"\r\n* Permission Sets:\r\nCompositePermissionSet, logOp = And\r\n"
                                               u"PermissionSet, name = 'both'");
    ASSERT_NE(exclusions, std::u16string::npos) << std::string(rootText.begin(), rootText.end());
    ASSERT_NE(children, std::u16string::npos) << std::string(rootText.begin(), rootText.end());
    EXPECT_LT(exclusions, children);
    // The search begins at the child sets, so the match has to come from that part. Both flags
    // were false in the earlier dump of the same set and are true now, because composing the root
    // reaches down to it.
    EXPECT_NE(rootText.find(u"PermissionSet, name = 'develop', isActive = true, hasBeenComposed = true, hasOwner = true",
                            children),
              std::u16string::npos);
}

TEST(PermissionSet, DestroyingACompositeReleasesItsChildren)
{
    SmartPointer<MutablePermissionSet> child = makeSet(u"child", {&permission::DevelopmentUse});
    {
        // The inner block ends the life of both composites while the child lives on through the
        // outer pointer.
        SmartPointer<CompositePermissionSet> parent = makeComposite(u"parent", CompositePermissionSet::Or, {child});
        parent->compose();
        EXPECT_EQ(child->getOwner().get(), parent.get());
        EXPECT_EQ(child->findGroup(permissionGroupGeneral)->getShareCount(), 2u);

        // Adding a child that already has an owner does not move it. When this second composite
        // goes, the child must still belong to the first.
        SmartPointer<CompositePermissionSet> second = makeComposite(u"second", CompositePermissionSet::Or, {child});
        EXPECT_EQ(child->getOwner().get(), parent.get()); // the first owner stays
    }
    // The destructor has to release the owner link and the shared group. Without that, the child
    // would point to a dead parent and its group would stay marked as shared.
    EXPECT_FALSE(child->getOwner().isValid());
    EXPECT_EQ(child->findGroup(permissionGroupGeneral)->getShareCount(), 1u);
}

// Records the permission events it hears, with the thread they arrive on.
class EventLog {
public:
    // Holds plain copies of what was in the event, since the event and its permission need not
    // outlive the call. The permission name is empty for events that carry none, such as a changed
    // group.
    struct Heard {
        std::uint32_t kind;
        std::uint16_t groupId;
        std::string permission;
        bool permissionActive;
    };

    // Records the event before calling the hook, so an event caused by the hook comes later in the
    // list. The hook runs with the lock held and can lead back into this method on the same
    // thread, which is why the mutex is recursive; a plain one would deadlock.
    bool onEvent(PermissionEvent& event)
    {
        std::lock_guard lock(mutex_);
        heard_.push_back({event.getKind(), event.getGroupId(),
                          event.getPermission() ? nameOf(*event.getPermission()) : std::string(),
                          event.getPermission() && event.getPermission()->isActive()});
        if (onHeard)
            onHeard(event);
        return true;
    }
    // Hands over the events heard so far and leaves the log empty, so a second call returns just
    // what came after the first.
    std::vector<Heard> take()
    {
        std::lock_guard lock(mutex_);
        return std::move(heard_);
    }
    // Optional reaction to an event. It is assigned without the lock, so set it before events can
    // arrive.
    std::function<void(PermissionEvent&)> onHeard;

private:
    std::recursive_mutex mutex_;
    std::vector<Heard> heard_;
};

class PermissionEvents : public testing::Test {
protected:
    void SetUp() override
    {
        useApplication = makeSet(u"useApplication", {&app::ApplicationUse});
        logItems = createDefaultLogItemPermissionSet();
        // Uses a root of its own. ApplicationUse and the log permissions come from different
        // children and different groups, so each group has a single contributor and is shared, not
        // merged.
        root = makeRoot(makeComposite(u"main", CompositePermissionSet::Or, {useApplication, logItems}));
    }

    SmartPointer<MutablePermissionSet> useApplication, logItems;
    SmartPointer<RootPermissionSet> root;
    EventLog log;
};

TEST_F(PermissionEvents, ASwitchedSharedGroupAnnouncesItsPermissionsThenTheGroup)
{
    // Listeners are attached per permission and per group. Without a listener for a group, a
    // change in it reaches nobody, as the log items show below.
    root->getPermissionEventSender(app::ApplicationUse)->addListener(&log, &EventLog::onEvent);
    root->getGroupEventSender(permissionGroupGeneral)->addListener(&log, &EventLog::onEvent);
    // Asking again for the same group must return the same sender, or listeners would be spread
    // over several objects.
    EXPECT_EQ(root->getGroupEventSender(permissionGroupGeneral), root->getGroupEventSender(permissionGroupGeneral));

    useApplication->setActive(false);
    auto heard = log.take();
    ASSERT_EQ(heard.size(), 2u);
    // The group is shared with the child, so turning the set off removes the whole group from the
    // root and leaves the permission object alone. The kind describes that object, so listeners
    // must ask the root whether the permission is still granted.
    EXPECT_EQ(heard[0].kind, PermissionEvent::PermissionOn); // the copy itself stays on
    EXPECT_EQ(heard[0].permission, "ApplicationUse");
    // A permission event carries group 0; the group number is filled in for group events.
    EXPECT_EQ(heard[0].groupId, 0);
    EXPECT_EQ(heard[1].kind, PermissionEvent::GroupChanged);
    EXPECT_EQ(heard[1].groupId, permissionGroupGeneral);
    EXPECT_FALSE(root->isGranted(app::ApplicationUse));

    logItems->setActive(false); // nobody follows group 2
    EXPECT_TRUE(log.take().empty());
    useApplication->setActive(false); // no change, no event
    EXPECT_TRUE(log.take().empty());
}

TEST_F(PermissionEvents, ARecomputedPermissionAnnouncesItsCopysNewState)
{
    SmartPointer<MutablePermissionSet> first = makeSet(u"first", {&permission::DevelopmentUse, &permission::PreviewView});
    SmartPointer<MutablePermissionSet> second = makeSet(u"second", {&permission::PreviewView});
    // Both children contribute to the same group, so this root works on a merged copy. There the
    // permission itself is switched, and the event kind shows the new state.
    SmartPointer<RootPermissionSet> own = makeRoot(makeComposite(u"main", CompositePermissionSet::Or, {first, second}));
    own->getPermissionEventSender(permission::DevelopmentUse)->addListener(&log, &EventLog::onEvent);
    own->getPermissionEventSender(permission::PreviewView)->addListener(&log, &EventLog::onEvent);

    first->setActive(false);
    auto heard = log.take();
    ASSERT_EQ(heard.size(), 1u); // PreviewView is still granted by the second set
    EXPECT_EQ(heard[0].kind, PermissionEvent::PermissionOff);
    EXPECT_EQ(heard[0].permission, "DevelopmentUse");
    first->setActive(true);
    heard = log.take();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kind, PermissionEvent::PermissionOn);
}

TEST_F(PermissionEvents, AListenerThatSwitchesAnotherSetIsAnsweredInTheSameCall)
{
    root->getPermissionEventSender(app::ApplicationUse)->addListener(&log, &EventLog::onEvent);
    root->getGroupEventSender(permissionGroupLogView)->addListener(&log, &EventLog::onEvent);
    // The permission pointer has to be tested first, because group events come without one and the
    // hook also hears those.
    log.onHeard = [this](PermissionEvent& event) {
        if (event.getPermission() && *event.getPermission() == app::ApplicationUse)
            logItems->setActive(false);
    };
    // A single call from here, but the listener switches the log items while the first event is
    // being delivered. The event caused by that must be delivered before this call returns, and
    // neither event may be lost or repeated.
    useApplication->setActive(false);
    auto heard = log.take();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].permission, "ApplicationUse");
    EXPECT_EQ(heard[1].kind, PermissionEvent::GroupChanged);
    EXPECT_EQ(heard[1].groupId, permissionGroupLogView);
    EXPECT_FALSE(root->isGranted(permission::LogInfoView));
}

TEST_F(PermissionEvents, AFailingListenerDoesNotStopTheOthers)
{
    struct Failing {
        int calls = 0;
        bool onEvent(PermissionEvent&)
        {
            ++calls;
            // Throws out of the listener, which the sender has to contain so that neither the
            // other listeners nor the caller of setActive are affected.
            throw kvr::Exception(kvr::LogTextBase(&cat::MSG_Unknown), KVR_SITE(cat::FNC_execute, cat::CLS_FunctorList1));
        }
    } failing;
    PermissionEventSender* sender = root->getPermissionEventSender(app::ApplicationUse);
    // Added before the log, so its exception would keep the log from hearing the event if the
    // sender stopped there.
    sender->addListener(&failing, &Failing::onEvent);
    sender->addListener(&log, &EventLog::onEvent);
    useApplication->setActive(false);
    useApplication->setActive(true);
    // Two calls for two switches: a listener that failed once stays registered.
    EXPECT_EQ(failing.calls, 2);
    EXPECT_EQ(log.take().size(), 2u);
}

TEST_F(PermissionEvents, ARevocationOnAnotherThreadDisablesWhatThePermissionGuards)
{
    // A guarded action: it follows the permission's sender and asks the root again.
    struct Guard {
        RootPermissionSet* root;
        std::atomic<bool> enabled = true;
        std::atomic<int> updates = 0;
        // Not atomic, unlike its neighbours. The test may read it because it joins the writing
        // thread first.
        std::thread::id updatedOn{};
        bool onEvent(PermissionEvent&)
        {
            // Asks the root and ignores the event kind, which can still say on after a revocation
            // when the group is shared.
            enabled = root->isGranted(app::ApplicationUse);
            updatedOn = std::this_thread::get_id();
            ++updates;
            return true;
        }
    } guard{root.get()};
    root->getPermissionEventSender(app::ApplicationUse)->addListener(&guard, &Guard::onEvent);

    // Finds the set by name, so the controller works on the same object the fixture holds in
    // useApplication.
    PermissionController controller(root->findSet(u"useApplication"));
    std::atomic<bool> stop = false;
    // Keeps asking while the sets are being recomputed, so the grant check runs against both
    // switches below.
    std::thread reader([&] {
        while (!stop)
            (void)root->isGranted(app::ApplicationUse);
    });
    std::thread::id revokerId;
    std::thread revoker([&] {
        revokerId = std::this_thread::get_id();
        controller.setGranted(false);
    });
    // After the join, revokerId and updatedOn can be read without a race, and an update made on
    // that thread must have happened.
    revoker.join();
    EXPECT_FALSE(guard.enabled);
    EXPECT_EQ(guard.updates, 1);
    // The listener runs on the thread that revokes, before setGranted returns. When the call is
    // over, the guarded action is already disabled.
    EXPECT_EQ(guard.updatedOn, revokerId);

    // Grants again from the main thread while the reader is still running. The listener has again
    // run by the time the call returns, so the second update can be checked directly.
    controller.setGranted(true);
    stop = true;
    reader.join();
    EXPECT_TRUE(guard.enabled);
    EXPECT_EQ(guard.updates, 2);
}

TEST(PermissionEventBatch, KeepsTheFirstEventPerPermissionAndGroup)
{
    RootPermissionSet::Transaction batch;
    EXPECT_TRUE(batch.isEmpty());
    // A clone is used because the test switches it off between the two events, which must not
    // happen to the shared constant.
    kvr::AutoPointer<Permission> copy = permission::DevelopmentUse.clone();
    batch.addPermissionEvent(*copy, kvr::Iid(0, 5), kvr::Iid(0, 5));
    copy->setActive(false);
    // Same permission, so this event is dropped, although the state has changed since. The stored
    // event keeps the state at the time of the first call, hence PermissionOn below.
    batch.addPermissionEvent(*copy, kvr::Iid(0, 5), kvr::Iid(0, 5));
    batch.addGroupEvent(2, kvr::Iid(0, 5), kvr::Iid(0, 6));
    // Group 2 already has its event. The originator that remains is the last argument of the first
    // call, Iid(0, 6), not the 7 given here.
    batch.addGroupEvent(2, kvr::Iid(0, 7), kvr::Iid(0, 7));
    ASSERT_EQ(batch.permissionEvents.size(), 1u);
    const PermissionEvent& first = *batch.permissionEvents.begin()->second;
    EXPECT_EQ(first.getKind(), PermissionEvent::PermissionOn);
    EXPECT_TRUE(first.isOfType(0x20089));
    EXPECT_TRUE(first.isOfType(0x2002C));
    ASSERT_EQ(batch.groupEvents.size(), 1u);
    EXPECT_EQ(batch.groupEvents.at(2)->getOriginator(), kvr::Iid(0, 6));

    // A copy of an event owns a copy of its permission.
    std::unique_ptr<kvr::Cloneable> clone = first.clone();
    const auto& cloned = dynamic_cast<const PermissionEvent&>(*clone);
    // The permission inside must be a separate object, or the clone would refer to memory that
    // belongs to the first event. The next check compares by value for the same reason.
    EXPECT_NE(cloned.getPermission(), first.getPermission());
    EXPECT_TRUE(*cloned.getPermission() == permission::DevelopmentUse);
}

} // namespace
