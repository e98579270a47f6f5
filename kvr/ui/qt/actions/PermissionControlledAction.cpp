/*
 * Wraps an Action so that a permission can hide it without losing what its owner asked for. The
 * owner's wish and the grant are kept in two separate flags, and the action is shown only while
 * both are true: setVisible() changes the first, permission events the second. Other slots pass to
 * the action, whose signals are passed on as the wrapper's own.
 */
#include "kvr/ui/qt/actions/PermissionControlledAction.h"

#include "kvr/base/permission/PermissionSet.h"
#include "kvr/ui/qt/actions/Action.h"
#include "kvr/ui/qt/EventRouter.h"

namespace kvr::ui::qt {

PermissionControlledActionWrapper::PermissionControlledActionWrapper(QObject* parent)
    : QObject(parent), action_(new Action(this))
{
    connect(action_, SIGNAL(changed()), this, SIGNAL(changed()));
    connect(action_, SIGNAL(toggled(bool)), this, SIGNAL(toggled(bool)));
    connect(action_, SIGNAL(triggered(bool)), this, SIGNAL(triggered(bool)));
}

PermissionControlledActionWrapper::~PermissionControlledActionWrapper() = default;

void PermissionControlledActionWrapper::setPermission(const kvr::base::MetaPermission& permission)
{
    delete permissionRouter_; // its listener at the sender is dropped at the next event
    permissionRouter_ = nullptr;
    permission_ = permission.clone();
    // The listener is in place before the current state is asked below, so a change between the
    // two steps still arrives as an event. Without a sender the state is read once and not
    // followed.
    if (kvr::base::PermissionEventSender* sender = kvr::base::getPermissionEventSender(permission))
        permissionRouter_ =
            new PermissionRouter(*sender, this, &PermissionControlledActionWrapper::onPermissionChanged);
    updatePermissionState(kvr::base::isPermissionGranted(permission));
}

void PermissionControlledActionWrapper::onPermissionChanged(kvr::base::PermissionEvent& event)
{
    // Events of an earlier permission may still be queued; the bound one decides.
    const kvr::Permission* changedPermission = event.getPermission();
    // Compared by key, because permission_ is a clone and not the object an event carries.
    if (!permission_ || !changedPermission || changedPermission->getKey() != permission_->getKey())
        return;
    // Asked now rather than taken from the event: events queued behind each other
    // cannot leave an outdated state.
    updatePermissionState(kvr::base::isPermissionGranted(*permission_));
}

void PermissionControlledActionWrapper::updatePermissionState(bool granted)
{
    // The flag starts as true, so binding a permission that is already granted leaves the action
    // untouched.
    if (granted == permissionGranted_)
        return;
    // Stored before the action is changed: setVisible() can emit changed() at once, and a receiver
    // that then asks isVisible(), as LogDataDialog::onChanged() does, must get the new answer.
    permissionGranted_ = granted;
    action_->setVisible(permissionGranted_ && visibleRequested_);
}

void PermissionControlledActionWrapper::setEnabled(bool enabled)
{
    enabledRequested_ = enabled;
    action_->setEnabled(enabled);
}

void PermissionControlledActionWrapper::setCheckable(bool checkable) { action_->setCheckable(checkable); }

void PermissionControlledActionWrapper::setVisible(bool visible)
{
    visibleRequested_ = visible;
    action_->setVisible(permissionGranted_ && visible);
}

void PermissionControlledActionWrapper::setChecked(bool checked) { action_->setChecked(checked); }

void PermissionControlledActionWrapper::trigger() { action_->trigger(); }

void PermissionControlledActionWrapper::setIcon(const QIcon& icon) { action_->setIcon(icon); }

void PermissionControlledActionWrapper::setShortcut(const QKeySequence& shortcut) { action_->setShortcut(shortcut); }

} // namespace kvr::ui::qt
