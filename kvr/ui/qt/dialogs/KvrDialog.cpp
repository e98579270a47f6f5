/*
 * Builds a modal dialog from a framed work area and a row of standard buttons, and controls how
 * edits are applied and how the dialog's state is kept. Ok and Apply both end in the virtual
 * applyChanges, run under an entry guard; Ok calls it directly, Apply through a posted event.
 * usePersistentSettings restores the state and remembers the key under which hideEvent stores it
 * later. The button pointers stay null until createButtons fills them, so the code that uses them
 * tests for null.
 */
#include "kvr/ui/qt/dialogs/KvrDialog.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/LogItem.h"
#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/widgets/Frame.h"
#include "kvr/ui/qt/widgets/Layouts.h"
#include "kvr/ui/qt/Messages.h"
#include "kvr/util/PersistentSettings.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace kvr::ui::qt {

namespace {

struct ButtonKind {
    int flag;
    const char16_t* text;
    const char* objectName;
};
const ButtonKind buttonKinds[] = {
    {DialogButtonFlags::Ok, u"&Ok", "ok"},           {DialogButtonFlags::Cancel, u"&Cancel", "cancel"},
    {DialogButtonFlags::Close, u"&Close", "close"},  {DialogButtonFlags::Apply, u"&Apply", "apply"},
    {DialogButtonFlags::Retry, u"&Retry", "retry"},  {DialogButtonFlags::Resume, u"&Resume", "resume"},
    {DialogButtonFlags::Yes, u"&Yes", "yes"},        {DialogButtonFlags::No, u"&No", "no"},
    {DialogButtonFlags::Stop, u"&Stop", "stop"},     {DialogButtonFlags::Continue, u"C&ontinue", "continue"},
};

const ButtonKind& kindOf(int flag)
{
    for (const ButtonKind& kind : buttonKinds)
        if (kind.flag == flag)
            return kind;
    // A flag that is not in the table gets the first entry, Ok, so there is always an entry to
    // refer to.
    return buttonKinds[0];
}

// The one button of a group: the single flag asked for, or `combined` for several.
int groupButton(int buttons, int mask, int combined)
{
    const int asked = buttons & mask;
    if (asked == 0)
        return 0;
    // A value with a single bit shares no bit with itself minus one: 4 & 3 is 0, so that flag is
    // returned. With two bits, 6 & 5 is 4, so `combined` is chosen.
    return (asked & (asked - 1)) == 0 ? asked : combined;
}

// The two masks split a combined Qt key value into the key code in the low 25 bits and the
// modifiers in the high 7 bits.
constexpr int keyMask = 0x01FFFFFF;
constexpr int modifierMask = static_cast<int>(0xFE000000u);

} // namespace

KvrDialog::KvrDialog(kvr::util::PersistentSettings* settings, QWidget* parent, Qt::WindowFlags flags)
    : Dialog(parent, flags), persistentSettings_(settings)
{
    setModal(true);
    formLayout = new VBoxLayout(this);
    formLayout->setObjectName("formLayout");
    formLayout->setContentsMargins(11, 11, 11, 11);
    formLayout->setSpacing(6);
    workFrame = new Frame(this);
    workFrame->setObjectName("kvrDialogWorkFrame");
    workFrame->setStyleSheet(
        "kvr--ui--qt--Frame#kvrDialogWorkFrame {border: 2px solid palette(dark);border-radius: 5px;}");
    formLayout->addWidget(workFrame);
    frameLayout = new VBoxLayout(workFrame);
    frameLayout->setObjectName("frameLayout");
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->setSpacing(6);
    // Made without a parent, because addLayout below hands it to formLayout, which then owns it.
    buttonLayout = new HBoxLayout(nullptr);
    buttonLayout->setObjectName("buttonLayout");
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(6);
    formLayout->addLayout(buttonLayout);
}

KvrDialog::~KvrDialog() = default;

void KvrDialog::createButtons(int buttons, int defaultButton, bool addStretch)
{
    // Added before the buttons, the stretch takes the free width and pushes them to the far end of
    // the row.
    if (addStretch)
        buttonLayout->addItem(new SpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto make = [this](int flag, const char* slot) {
        const ButtonKind& kind = kindOf(flag);
        auto* button = new PushButton(kvr::tr(kind.text), this);
        button->setObjectName(kind.objectName);
        buttonLayout->addWidget(button);
        connect(button, SIGNAL(clicked()), this, slot);
        return button;
    };
    if (const int accept = groupButton(buttons, acceptButtonMask, Ok))
        acceptButton_ = make(accept, SLOT(ok()));
    if (const int reject = groupButton(buttons, rejectButtonMask, Cancel))
        rejectButton_ = make(reject, SLOT(cancel()));
    if (buttons & Apply) {
        applyButton_ = make(Apply, SLOT(apply()));
        // setDataChanged may have been called before there was a button to update, so Apply starts
        // from the recorded state.
        applyButton_->setEnabled(dataChanged_);
        letterKeysClickButtons_ = false;
        escapeClicksRejectButton_ = false;
    }
    if (PushButton* button = getButton(defaultButton))
        button->setDefault(true);
}

// Answers by group, not by exact flag: when Yes and Retry were combined into one Ok button, either
// flag finds it. createButtons depends on this when it looks up the default button.
PushButton* KvrDialog::getButton(int flag) const
{
    switch (flag) {
    case Ok:
    case Retry:
    case Resume:
    case Yes:
    case Continue:
        return acceptButton_;
    case Cancel:
    case Close:
    case No:
    case Stop:
        return rejectButton_;
    case Apply:
        return applyButton_;
    default:
        return nullptr;
    }
}

void KvrDialog::deleteButtons()
{
    for (PushButton** button : {&acceptButton_, &rejectButton_, &applyButton_}) {
        // Deleting a button also takes it out of its layout. The pointer is cleared so that
        // getButton returns null afterwards, and a repeated call does nothing.
        delete *button;
        *button = nullptr;
    }
}

void KvrDialog::usePersistentSettings(const kvr::base::ItemPath& key)
{
    if (!persistentSettings_.get())
        return;
    // Set before restoring, so that hideEvent stores the state even when the restore below fails.
    settingsKey_ = key;
    static constexpr char sourceFile[] = "kvr/ui/qt/kvrdialog";
    const LogLocation location({&cat::FNC_usePersistentSettings, &cat::CLS_KvrDialog}, SourceLocation(sourceFile, 0));
    try {
        const kvr::base::SmartPointer<kvr::base::Array> state = persistentSettings_->restoreSettings(settingsKey_);
        if (state.get())
            fromArray(*state, true);
    } catch (const kvr::Exception& error) {
        Log::write(LogItem(error, LogTextBase(&cat::MSG_ExceptionRestoringSettings), location, LogTypeDevelopment));
    } catch (...) {
        Log::write(LogItem(LogTextBase(&cat::MSG_ExceptionRestoringSettings), location, LogTypeDevelopment));
    }
}

bool KvrDialog::applyChanges() { return true; }

bool KvrDialog::guardedApplyChanges(const char* entry)
{
    // Starts as false and is set only when applyChanges returns, so an exception absorbed by the
    // guard counts as not applied.
    bool applied = false;
    guardQtEntry(entry, [this, &applied] { applied = applyChanges(); });
    return applied;
}

void KvrDialog::setDataChanged(bool state)
{
    if (state == dataChanged_)
        return;
    if (applyButton_)
        applyButton_->setEnabled(state);
    dataChanged_ = state;
}

void KvrDialog::ok()
{
    if (guardedApplyChanges("KvrDialog::ok"))
        accept();
}

void KvrDialog::cancel() { reject(); }

void KvrDialog::apply()
{
    // The button is disabled first, so a second click cannot post another event, and repainted at
    // once, because a long applyChanges would delay the normal repaint. Qt owns the posted event
    // and deletes it.
    guardQtEntry("KvrDialog::apply", [this] {
        if (applyButton_) {
            applyButton_->setEnabled(false);
            applyButton_->repaint();
        }
        QCoreApplication::postEvent(this, new CustomEvent(applyEventType));
    });
}

void KvrDialog::customEvent(QEvent* event)
{
    if (event->type() != applyEventType)
        return;
    if (guardedApplyChanges("KvrDialog::customEvent")) {
        // When the data already counted as unchanged, this returns early, and the button simply
        // stays disabled from apply().
        setDataChanged(false);
        return;
    }
    // Not applied: the user may try again.
    if (applyButton_)
        applyButton_->setEnabled(true);
}

void KvrDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape is consumed even when no button is clicked, because QDialog would otherwise reject
    // the dialog itself.
    if (event->key() == Qt::Key_Escape) {
        if (escapeClicksRejectButton_ && rejectButton_)
            rejectButton_->animateClick();
        event->accept();
        return;
    }
    // A plain letter works like Alt with that letter. The text "&Ok" gives the shortcut Alt+O;
    // masking leaves O, so pressing O clicks the button. The search covers push buttons in the
    // work area too, and the first match wins.
    if (letterKeysClickButtons_ && (static_cast<int>(event->modifiers()) & modifierMask) == 0) {
        const int key = event->key() & keyMask;
        for (PushButton* button : findChildren<PushButton*>()) {
            const QKeySequence shortcut = button->shortcut();
            const int first = shortcut.isEmpty() ? 0 : (shortcut[0].toCombined() & keyMask);
            if (first != 0 && first == key) {
                button->animateClick();
                event->accept();
                return;
            }
        }
    }
    Dialog::keyPressEvent(event);
}

void KvrDialog::hideEvent(QHideEvent* event)
{
    guardQtEntry("KvrDialog::hideEvent", [this] {
        // An empty key means that usePersistentSettings has not supplied one, so there is no place
        // to store the state.
        if (!persistentSettings_.get() || settingsKey_.isEmpty())
            return;
        try {
            persistentSettings_->storeSettings(settingsKey_, toArray(), false);
        } catch (const kvr::Exception&) {
            // The state is not kept this time; the dialog closes all the same.
        }
    });
    // Called outside the guard, so the base class handles the event whether or not the state was
    // stored.
    Dialog::hideEvent(event);
}

} // namespace kvr::ui::qt
