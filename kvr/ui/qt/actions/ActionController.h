#pragma once
// Action controllers: for one editable widget, which edit commands are offered and
// possible now, and carrying them out. A controller announces each command's state
// through a signal that the command's menu entries follow.

#include "kvr/Identifiable.h"
#include "kvr/Iid.h"
#include "kvr/ui/qt/ReadOnly.h"

#include <QObject>

#include <map>
#include <memory>
#include <string>

class QAction;
class QLineEdit;
class QWidget;

namespace kvr::ui::qt {

class ContextMenu;

// One command registered with a controller by a derived class.
class ActionControllerItem : public QObject {
    Q_OBJECT

public:
    enum ActionState : int { Disabled = 0, Enabled = 1, NotOffered = 2 };

    explicit ActionControllerItem(QObject* parent = nullptr);

    virtual ActionState getState() const;

    ActionState state = NotOffered; // the state last announced

signals:
    void actionEnabled(bool state);

public slots:
    virtual void performAction();
};

class ActionController : public QObject, public ReadOnly, public Identifiable {
    Q_OBJECT

public:
    using ActionState = ActionControllerItem::ActionState;
    static constexpr ActionState Disabled = ActionControllerItem::Disabled;
    static constexpr ActionState Enabled = ActionControllerItem::Enabled;
    static constexpr ActionState NotOffered = ActionControllerItem::NotOffered;

    static constexpr Uid uid = 0xA0022;

    explicit ActionController(QObject* parent);
    ~ActionController() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"ActionController"; }

    const Iid& getIid() const { return iid_; }

    // Takes the item over; an item of the same name is replaced.
    void addItem(const std::u16string& name, std::unique_ptr<ActionControllerItem> item);
    ActionControllerItem* findItem(const std::u16string& name) const;

public slots:
    // Evaluates every state again and announces those that changed (all of them
    // with forceEmit).
    virtual void checkActionStates(bool forceEmit);
    // Stores the flag and announces every state again.
    void setReadOnly(bool readOnly) override;

private:
    std::map<std::u16string, std::unique_ptr<ActionControllerItem>> items_;
    Iid iid_;
};

// The controller of the clipboard commands: undo, redo, cut, copy, the three pastes,
// delete and select all. A plain one offers nothing.
class ClipboardActionController : public ActionController {
    Q_OBJECT

public:
    static constexpr Uid uid = 0xA0023;

    explicit ClipboardActionController(QObject* parent);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || ActionController::isOfType(u); }
    std::u16string getTypeName() const override { return u"ClipboardActionController"; }

    virtual ActionState getUndoState() const;
    virtual ActionState getRedoState() const;
    virtual ActionState getCutState() const;
    virtual ActionState getCopyState() const;
    // The paste-as-reference state when that is offered, else the paste-as-value state.
    virtual ActionState getPasteDefaultState() const;
    virtual ActionState getPasteAsValueState() const;
    virtual ActionState getPasteAsReferenceState() const;
    virtual ActionState getDeleteState() const;
    virtual ActionState getSelectAllState() const;

    // A new standard action of the command, a child of `parent`, wired both ways to
    // the controller; null when the command is not offered, unless evenIfNotOffered.
    virtual QAction* createUndoAction(QWidget* parent, bool evenIfNotOffered);
    virtual QAction* createRedoAction(QWidget* parent, bool evenIfNotOffered);
    virtual QAction* createCutAction(QWidget* parent, bool evenIfNotOffered);
    virtual QAction* createCopyAction(QWidget* parent, bool evenIfNotOffered);
    virtual QAction* createDeleteAction(QWidget* parent, bool evenIfNotOffered);
    virtual QAction* createPasteDefaultAction(QWidget* parent, bool evenIfNotOffered);
    virtual QAction* createSelectAllAction(QWidget* parent, bool evenIfNotOffered);

    // The last announced states, in the order undo, redo, cut, copy, paste default,
    // paste as value, paste as reference, delete, select all.
    ActionState getStoredState(int command) const { return states_[command]; }

signals:
    void undoEnabled(bool state);
    void redoEnabled(bool state);
    void cutEnabled(bool state);
    void copyEnabled(bool state);
    void deleteEnabled(bool state);
    void selectAllEnabled(bool state);
    void pasteDefaultEnabled(bool state);
    void pasteAsValueEnabled(bool state);
    void pasteAsReferenceEnabled(bool state);

public slots:
    void checkActionStates(bool forceEmit) override;
    // Evaluates the three paste states again and announces those that changed.
    virtual void clipboardDataChanged();
    virtual void undo();
    virtual void redo();
    virtual void cut();
    virtual void copy();
    // Pastes as reference when that is offered, else as value.
    virtual void pasteDefault();
    virtual void pasteAsValue();
    virtual void pasteAsReference();
    virtual void del();
    virtual void selectAll();
    // Undo, redo, -, cut, copy, paste, delete, -, select all: the offered ones.
    virtual void populateContextMenu(ContextMenu& contextMenu);

private:
    void checkCommands(int first, int last, bool forceEmit);
    QAction* createAction(int command, QWidget* parent, bool evenIfNotOffered);

    ActionState states_[9];
};

// Serves one QLineEdit, the controller's Qt parent.
class LineEditActionController : public ClipboardActionController {
    Q_OBJECT

public:
    explicit LineEditActionController(QLineEdit* lineEdit);

    ActionState getUndoState() const override;
    ActionState getRedoState() const override;
    ActionState getCutState() const override;
    ActionState getCopyState() const override;
    ActionState getPasteDefaultState() const override;
    ActionState getDeleteState() const override;
    ActionState getSelectAllState() const override;

public slots:
    void undo() override;
    void redo() override;
    void cut() override;
    void copy() override;
    void pasteDefault() override;
    void del() override;
    void selectAll() override;

private slots:
    void onSelectionChanged();
    void onTextChanged(const QString& text);

private:
    bool isEditable() const;

    QLineEdit* lineEdit_;
};

// Adds the action to the widget when there is one.
void addActionIfAny(QWidget& widget, QAction* action);

} // namespace kvr::ui::qt
