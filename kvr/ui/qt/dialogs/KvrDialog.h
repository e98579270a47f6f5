#pragma once
// The framework's standard dialog: the caller's content in a framed work area, a row
// of standard buttons chosen by flags, an Apply button that follows a data-changed
// state and applies on the next pass of the event loop, Escape and letter keys that
// click buttons, and the dialog's state kept in persistent settings when the dialog
// has them.

#include "kvr/base/data/ItemPath.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/ui/qt/ButtonFlags.h"
#include "kvr/ui/qt/dialogs/Dialog.h"

#include <QEvent>

namespace kvr::util {
class PersistentSettings;
}

namespace kvr::ui::qt {

class Frame;
class HBoxLayout;
class PushButton;
class VBoxLayout;

// An event of a given type that carries nothing else.
class CustomEvent : public QEvent {
public:
    explicit CustomEvent(int type) : QEvent(static_cast<QEvent::Type>(type)) {}
};

class KvrDialog : public Dialog, public DialogButtonFlags {
    Q_OBJECT

public:
    static constexpr kvr::Uid uid = 0xA0017;
    // The event the dialog posts to itself to apply after the Apply button was repainted.
    static constexpr int applyEventType = 1003;

    // `settings` may be null: the dialog then keeps no state between runs.
    explicit KvrDialog(kvr::util::PersistentSettings* settings, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KvrDialog() override;

    kvr::Uid getUid() const override { return uid; }
    bool isOfType(kvr::Uid u) const override { return u == uid || Dialog::isOfType(u); }
    std::u16string getTypeName() const override { return u"KvrDialog"; }

    // At most one accept button (a combination of accept flags gives Ok), one reject
    // button (a combination gives Cancel) and Apply; an Apply button switches Escape
    // and the letter keys off. `defaultButton` names one created button, else none.
    void createButtons(int buttons, int defaultButton, bool addStretch);
    // The button made for one flag, or null.
    PushButton* getButton(int flag) const;
    void deleteButtons();
    // Restores the state kept under `key` and stores it whenever the dialog is hidden;
    // nothing without settings.
    void usePersistentSettings(const kvr::base::ItemPath& key);

    bool isDataChanged() const { return dataChanged_; }

    // Takes over what the user edited. True by default; a subclass that fails shows
    // its own error and returns false, and the dialog stays open (after Ok) or Apply
    // stays enabled. A kvr::Exception counts as false and is logged.
    virtual bool applyChanges();

protected slots:
    virtual void setDataChanged(bool state);

private slots:
    void ok();
    void cancel();
    void apply();

protected:
    void customEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    Frame* workFrame;
    VBoxLayout* formLayout;
    VBoxLayout* frameLayout;
    HBoxLayout* buttonLayout;

private:
    // applyChanges through the entry guard: false also when it raised.
    bool guardedApplyChanges(const char* entry);

    kvr::base::SmartPointer<kvr::util::PersistentSettings> persistentSettings_;
    kvr::base::ItemPath settingsKey_;
    bool dataChanged_ = false;
    bool letterKeysClickButtons_ = true;
    bool escapeClicksRejectButton_ = true;
    PushButton* acceptButton_ = nullptr;
    PushButton* rejectButton_ = nullptr;
    PushButton* applyButton_ = nullptr;
};

} // namespace kvr::ui::qt
