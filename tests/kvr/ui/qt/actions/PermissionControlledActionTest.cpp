/*
 * Checks how a wrapper around an action combines the owner's visibility and enabled settings with
 * a permission that can be switched at run time. The fixture installs two inactive one-permission
 * sets, joined in a composite, as the current set; a test then binds the wrapper to one of these
 * permissions or to none. Switches come from a short-lived thread and reach the action through the
 * GUI event loop, so settle() has to run before the new state can be seen.
 */
#include "support/GuiTestSupport.h"

#include "kvr/base/permission/PermissionSet.h"
#include "kvr/ui/qt/actions/Action.h"
#include "kvr/ui/qt/actions/PermissionControlledAction.h"
#include "kvr/ui/qt/Permissions.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace kvr::ui::qt;
using kvr::base::MutablePermissionSet;
using kvr::base::SmartPointer;

// Runs the event loop until the routed permission events have been handled.
void settle()
{
    // Several passes give handlers that post follow-up events another turn, and the fixed count
    // keeps the wait bounded.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class PermissionControlledActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set = SmartPointer<MutablePermissionSet>(new MutablePermissionSet(u"wrapper test", false));
        set->add(permission::DumpToDotView);
        other = SmartPointer<MutablePermissionSet>(new MutablePermissionSet(u"other", false));
        other->add(base::permission::SaveLogDataView);
        SmartPointer<kvr::base::CompositePermissionSet> both(
            new kvr::base::CompositePermissionSet(u"both", kvr::base::CompositePermissionSet::Or, true));
        // With Or, one active member is enough to grant its permission, so the two sets can be
        // switched independently.
        both->addSet(set);
        both->addSet(other);
        kvr::base::setCurrentPermissionSet(both);
    }
    // The current set is global; without this reset, code that runs after the test would still see
    // the fixture's sets.
    void TearDown() override { kvr::base::setCurrentPermissionSet(nullptr); }

    // Switches the set from another thread, as a permission change may come.
    static void switchFromThread(const SmartPointer<MutablePermissionSet>& target, bool granted)
    {
        // The join completes the switch before the caller goes on, so only the event routed to the
        // GUI thread is still outstanding.
        std::thread([target, granted] { target->setActive(granted); }).join();
    }

    SmartPointer<MutablePermissionSet> set;
    SmartPointer<MutablePermissionSet> other;
    QObject owner;
};

TEST_F(PermissionControlledActionTest, WithoutAPermissionTheWrapperOnlyForwards)
{
    PermissionControlledActionWrapper wrapper(&owner);
    Action& action = *wrapper.getAction();
    EXPECT_TRUE(action.isVisible());
    wrapper.setVisible(false);
    EXPECT_FALSE(action.isVisible());
    EXPECT_FALSE(wrapper.isVisible());
    wrapper.setVisible(true);
    EXPECT_TRUE(action.isVisible());

    QSignalSpy triggered(&wrapper, SIGNAL(triggered(bool)));
    QSignalSpy toggled(&wrapper, SIGNAL(toggled(bool)));
    // A checkable action flips on trigger, here from unchecked to checked, hence one toggled
    // beside the one triggered.
    wrapper.setCheckable(true);
    wrapper.trigger();
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_TRUE(action.isChecked());
}

TEST_F(PermissionControlledActionTest, GrantsAndRevocationsFromAnotherThreadShowAndHideOnTheGuiThread)
{
    PermissionControlledActionWrapper wrapper(&owner);
    Action& action = *wrapper.getAction();
    QSignalSpy changed(&wrapper, SIGNAL(changed()));
    wrapper.setPermission(permission::DumpToDotView);
    EXPECT_FALSE(action.isVisible()) << "revoked at binding";

    wrapper.setVisible(true);
    EXPECT_FALSE(action.isVisible()) << "the owner's wish does not override the permission";

    switchFromThread(set, true);
    EXPECT_FALSE(action.isVisible()) << "nothing changes before the event loop has run";
    settle();
    EXPECT_TRUE(action.isVisible());
    EXPECT_TRUE(wrapper.isVisible());
    EXPECT_GT(changed.count(), 0);

    switchFromThread(set, false);
    settle();
    EXPECT_FALSE(action.isVisible());
    switchFromThread(set, true);
    settle();
    EXPECT_TRUE(action.isVisible());
    EXPECT_TRUE(action.isEnabled()) << "the permission never changes the owner's enabled state";

    wrapper.setEnabled(false);
    // Both switches are queued before a single settle(). They end in granted, so the action shows
    // again, still disabled by its owner.
    switchFromThread(set, false);
    switchFromThread(set, true);
    settle();
    EXPECT_TRUE(action.isVisible());
    EXPECT_FALSE(action.isEnabled());
}

TEST_F(PermissionControlledActionTest, HiddenByTheOwnerStaysHiddenWhenGranted)
{
    // Granted before the binding, so setPermission() has to read the present state itself: no
    // later event would show the action.
    set->setActive(true);
    PermissionControlledActionWrapper wrapper(&owner);
    Action& action = *wrapper.getAction();
    wrapper.setPermission(permission::DumpToDotView);
    EXPECT_TRUE(action.isVisible());
    wrapper.setVisible(false);
    EXPECT_FALSE(action.isVisible());
    // The grant would bring the action back if the wrapper merely copied the permission to the
    // visibility.
    switchFromThread(set, false);
    switchFromThread(set, true);
    settle();
    EXPECT_FALSE(action.isVisible());
    EXPECT_FALSE(wrapper.isVisible());
}

TEST_F(PermissionControlledActionTest, ASecondPermissionReplacesTheFirst)
{
    PermissionControlledActionWrapper wrapper(&owner);
    Action& action = *wrapper.getAction();
    wrapper.setPermission(permission::DumpToDotView);
    switchFromThread(set, true);
    wrapper.setPermission(base::permission::SaveLogDataView); // the grant above is still queued
    EXPECT_FALSE(action.isVisible());
    settle();
    EXPECT_FALSE(action.isVisible()) << "the first permission's events are no longer followed";
    // The first permission is now revoked and the second granted, so a visible action proves that
    // the second alone decides.
    switchFromThread(set, false);
    switchFromThread(other, true);
    settle();
    EXPECT_TRUE(action.isVisible());
}

} // namespace
