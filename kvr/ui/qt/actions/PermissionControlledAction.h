#pragma once
// An action whose visibility follows one permission: it is shown while its owner
// wants it shown and the permission is granted. Grants and revocations, announced on
// any thread, reach the wrapper on the GUI thread through an event router.

#include "kvr/AutoPointer.h"
#include "kvr/base/permission/Permission.h"
#include "kvr/base/permission/PermissionEvent.h"

#include <QIcon>
#include <QKeySequence>
#include <QObject>

namespace kvr::ui::qt {

class Action;
template <class Receiver, class Event>
class EventRouter;

class PermissionControlledActionWrapper : public QObject {
    Q_OBJECT

public:
    explicit PermissionControlledActionWrapper(QObject* parent);
    ~PermissionControlledActionWrapper() override;

    // Binds the action's visibility to the permission; a permission bound before is
    // followed no longer.
    void setPermission(const kvr::base::MetaPermission& permission);

    // Whether the owner wants the action shown and the permission is granted.
    bool isVisible() const { return visibleRequested_ && permissionGranted_; }
    Action* getAction() const { return action_; }

signals:
    void changed();
    void toggled(bool checked);
    void triggered(bool checked = false);

public slots:
    void setEnabled(bool enabled);
    void setCheckable(bool checkable);
    void setVisible(bool visible);
    void setChecked(bool checked);
    void trigger();
    void setIcon(const QIcon& icon);
    void setShortcut(const QKeySequence& shortcut);

private:
    using PermissionRouter = EventRouter<PermissionControlledActionWrapper, kvr::base::PermissionEvent>;

    // On the GUI thread, from the router.
    void onPermissionChanged(kvr::base::PermissionEvent& event);
    void updatePermissionState(bool granted);

    bool visibleRequested_ = true;
    bool permissionGranted_ = true;
    bool enabledRequested_ = true;
    PermissionRouter* permissionRouter_ = nullptr;
    Action* action_;
    AutoPointer<kvr::Permission> permission_;
};

} // namespace kvr::ui::qt
