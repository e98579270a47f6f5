/*
 * Checks KvrDialog through key presses, clicks and saved state. ScriptedDialog supplies an apply
 * step whose result each test sets beforehand, and the tests then watch buttons, signals and log
 * items. Apply runs from the event loop after the click, so its effect must be waited for, while
 * Ok has finished when click() returns. For the settings tests MemoryBehavior sits behind a
 * PersistentSettings object that several dialogs share, which is how the state of one reaches the
 * next.
 */
#include "support/GuiTestSupport.h"
#include "support/LogRecorder.h"

#include "kvr/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/widgets/Frame.h"
#include "kvr/ui/qt/dialogs/KvrDialog.h"
#include "kvr/ui/qt/widgets/Label.h"
#include "kvr/ui/qt/widgets/Layouts.h"
#include "kvr/ui/qt/Messages.h"
#include "kvr/util/PersistentSettings.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kvr::test {

using kvr::ui::qt::KvrDialog;
using kvr::ui::qt::PushButton;

// A dialog with a label in its work frame whose apply step answers as scripted.
class ScriptedDialog : public KvrDialog {
public:
    // Succeed and Fail become the return value true or false; Raise leaves applyChanges by an
    // exception.
    enum class Apply { Succeed, Fail, Raise };

    explicit ScriptedDialog(kvr::util::PersistentSettings* settings = nullptr) : KvrDialog(settings)
    {
        frameLayout->addWidget(new kvr::ui::qt::Label(u"The content of the dialog.", workFrame));
    }
    using KvrDialog::setDataChanged;

    bool applyChanges() override
    {
        // Counted before the answer is looked at, so a step that raises is seen by the waiting
        // test as well.
        ++applyCalls;
        if (answer == Apply::Raise)
            throw kvr::Exception(LogTextBase(&kvr::cat::MSG_WrongFormat), KVR_SITE(kvr::cat::FNC_write, kvr::cat::CLS_Log));
        return answer == Apply::Succeed;
    }

    Apply answer = Apply::Succeed;
    int applyCalls = 0;
};

// The outcome of a key: accepted, rejected, or still open.
std::string outcome(KvrDialog& dialog, QSignalSpy& accepted, QSignalSpy& rejected)
{
    // Gives a key time to take effect. The wait ends early on either signal; a key that leaves the
    // dialog open uses up the whole limit of 400.
    processEventsUntil([&] { return accepted.count() + rejected.count() > 0; }, 400);
    if (accepted.count() > 0)
        return "accepted";
    if (rejected.count() > 0)
        return "rejected";
    // Neither signal came, so visibility tells a dialog still open from one that vanished without
    // a result.
    return dialog.isVisible() ? "open" : "closed";
}

TEST(KvrDialog, ButtonFlagsGiveButtonsDefaultAndKeys)
{
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    };
    struct Case {
        const char* name;
        int buttons;
        int defaultButton;
        bool stretch;
        std::vector<std::pair<std::string, QString>> made; // object name, text
        const char* defaultName;                           // null: none
        std::vector<Key> keys;
    };
    // Flags of one kind share a button: Ok and Yes give one "ok", and a default of Yes falls on
    // "continue". A default that names both kinds, or a kind without a button, gives none. Letters
    // work only without Shift, and with Apply present neither letters nor Escape close the dialog.
    // A key that closes the dialog has to be the last of its case, since the same dialog gets them
    // all.
    const Case cases[] = {
        {"Ok | Yes", KvrDialog::Ok | KvrDialog::Yes, KvrDialog::Ok, true, {{"ok", "&Ok"}}, "ok",
         {{Qt::Key_Escape, {}, "open"}, {Qt::Key_O, Qt::ShiftModifier, "open"}, {Qt::Key_O, {}, "accepted"}}},
        {"Cancel | Stop", KvrDialog::Cancel | KvrDialog::Stop, KvrDialog::Stop, true, {{"cancel", "&Cancel"}}, "cancel",
         {{Qt::Key_C, Qt::ShiftModifier, "open"}, {Qt::Key_Escape, {}, "rejected"}}},
        {"Cancel by letter", KvrDialog::Ok | KvrDialog::Cancel, KvrDialog::Ok | KvrDialog::Cancel, true,
         {{"ok", "&Ok"}, {"cancel", "&Cancel"}}, nullptr, {{Qt::Key_C, {}, "rejected"}}},
        {"No without stretch", KvrDialog::No, KvrDialog::No, false, {{"no", "&No"}}, "no",
         {{Qt::Key_N, {}, "rejected"}}},
        {"Yes and Continue", KvrDialog::Continue, KvrDialog::Yes, true, {{"continue", "C&ontinue"}}, "continue",
         {{Qt::Key_O, {}, "accepted"}}},
        {"Apply present", KvrDialog::Ok | KvrDialog::Close | KvrDialog::Apply, KvrDialog::Apply, true,
         {{"ok", "&Ok"}, {"close", "&Close"}, {"apply", "&Apply"}}, "apply",
         {{Qt::Key_Escape, {}, "open"}, {Qt::Key_O, {}, "open"}, {Qt::Key_C, {}, "open"}}},
        {"default names no button", KvrDialog::Retry, KvrDialog::Cancel, true, {{"retry", "&Retry"}}, nullptr,
         {{Qt::Key_R, {}, "accepted"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialog dialog;
        dialog.createButtons(c.buttons, c.defaultButton, c.stretch);
        const QList<PushButton*> buttons = dialog.findChildren<PushButton*>();
        ASSERT_EQ(buttons.size(), static_cast<qsizetype>(c.made.size()));
        // The row is a layout nested in that of the parent widget, so it is searched for from
        // there by name.
        const QLayout* row = buttons.front()->parentWidget()->layout()->findChild<QLayout*>("buttonLayout");
        ASSERT_NE(row, nullptr);
        // The stretch is a spacer in front of the buttons. It moves them by one place: with it the
        // second button is item 2, without it item 1.
        EXPECT_EQ(row->itemAt(0)->spacerItem() != nullptr, c.stretch);
        for (std::size_t i = 0; i < c.made.size(); ++i) {
            // The row holds the buttons in the order accept, reject, apply.
            auto* button = qobject_cast<PushButton*>(row->itemAt(static_cast<int>(i) + (c.stretch ? 1 : 0))->widget());
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->objectName().toStdString(), c.made[i].first);
            EXPECT_EQ(button->text(), c.made[i].second);
            // A null defaultName demands that no button at all is the default.
            EXPECT_EQ(button->isDefault(), c.defaultName && button->objectName() == c.defaultName);
        }
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (const Key& key : c.keys) {
            SCOPED_TRACE(QKeySequence(key.key | key.modifiers).toString().toStdString());
            // New spies for every key, so that the counts start at zero.
            QSignalSpy accepted(&dialog, &QDialog::accepted);
            QSignalSpy rejected(&dialog, &QDialog::rejected);
            QTest::keyClick(&dialog, key.key, key.modifiers);
            EXPECT_EQ(outcome(dialog, accepted, rejected), key.expected);
        }
    }
}

TEST(KvrDialog, ApplyRunsLaterAndKeepsApplyEnabledWhenItFails)
{
    LogRecorder log;
    ScriptedDialog dialog;
    // Set before the buttons exist: createButtons must take the state over, and Apply starts
    // enabled.
    dialog.setDataChanged(true);
    dialog.createButtons(KvrDialog::Ok | KvrDialog::Cancel | KvrDialog::Apply, KvrDialog::Ok, true);
    PushButton* apply = dialog.getButton(KvrDialog::Apply);
    ASSERT_NE(apply, nullptr);
    EXPECT_TRUE(apply->isEnabled());
    dialog.show();
    EXPECT_TRUE(saveScreenshot(dialog, "KvrDialog"));

    // logItems is a running total over all steps. Only the raised exception is logged, so it goes
    // from 0 to 1 and stays at 1 after the success.
    const struct {
        const char* name;
        ScriptedDialog::Apply answer;
        bool enabledAfter;
        std::size_t logItems;
    } steps[] = {
        {"fails", ScriptedDialog::Apply::Fail, true, 0},
        {"raises", ScriptedDialog::Apply::Raise, true, 1},
        {"succeeds", ScriptedDialog::Apply::Succeed, false, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        dialog.answer = step.answer;
        const int callsBefore = dialog.applyCalls;
        apply->click();
        // Disabled at once; the apply step itself waits for the event loop.
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_EQ(dialog.applyCalls, callsBefore);
        // The counter is the sign that the event loop has reached the apply step; the button's
        // final state can be checked only after that.
        ASSERT_TRUE(processEventsUntil([&] { return dialog.applyCalls > callsBefore; }, 2000));
        EXPECT_EQ(apply->isEnabled(), step.enabledAfter);
        // Changes stay pending exactly when Apply is enabled again; only a success clears them.
        EXPECT_EQ(dialog.isDataChanged(), step.enabledAfter);
        EXPECT_EQ(log.items().size(), step.logItems);
        EXPECT_TRUE(dialog.isVisible());
    }
    // A new change enables the button again after a successful apply.
    dialog.setDataChanged(true);
    EXPECT_TRUE(apply->isEnabled());

    // Ok applies first and stays open when that fails.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.answer = ScriptedDialog::Apply::Fail;
    dialog.getButton(KvrDialog::Ok)->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.answer = ScriptedDialog::Apply::Succeed;
    dialog.getButton(KvrDialog::Ok)->click();
    // Checked without processing events: Ok applies and accepts within the click.
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(KvrDialog, ButtonsCanBeReplaced)
{
    ScriptedDialog dialog;
    dialog.createButtons(KvrDialog::Ok | KvrDialog::Cancel, KvrDialog::Ok, true);
    dialog.deleteButtons();
    // After deletion a flag must give null and not a pointer to a destroyed button.
    EXPECT_EQ(dialog.getButton(KvrDialog::Ok), nullptr);
    dialog.createButtons(KvrDialog::Yes | KvrDialog::Retry | KvrDialog::No, KvrDialog::No, false);
    // Two accept flags give Ok; the one reject flag gives its own button.
    EXPECT_EQ(dialog.getButton(KvrDialog::Yes)->text(), "&Ok");
    EXPECT_EQ(dialog.getButton(KvrDialog::No)->text(), "&No");
    EXPECT_TRUE(dialog.getButton(KvrDialog::No)->isDefault());
    EXPECT_EQ(dialog.getButton(KvrDialog::Apply), nullptr);
    // Yes and No belong to different buttons, so asking for both at once names neither.
    EXPECT_EQ(dialog.getButton(KvrDialog::Yes | KvrDialog::No), nullptr);
    // The count shows that the first pair is really gone and not just removed from the row.
    EXPECT_EQ(dialog.findChildren<PushButton*>().size(), 2);
}

// Keeps the settings of every key in memory; reading can be made to fail.
class MemoryBehavior : public kvr::util::PersistentSettingsBehavior {
public:
    kvr::base::SmartPointer<kvr::base::Array> readSettings(const kvr::base::ItemPath& key) override
    {
        // Comes before the exception, so failed reads count too.
        ++reads;
        if (failReading)
            throw kvr::Exception(LogTextBase(&kvr::cat::MSG_WrongFormat), KVR_SITE(kvr::cat::FNC_write, kvr::cat::CLS_Log));
        return kvr::base::SmartPointer<kvr::base::Array>();
    }
    void writeSettings(const kvr::base::ItemPath&, const kvr::base::Array&) override {}
    kvr::base::SmartPointer<kvr::base::Array> getDefaultSettings(const kvr::base::ItemPath&) override
    {
        return kvr::base::SmartPointer<kvr::base::Array>();
    }
    int reads = 0;
    bool failReading = false;
};

TEST(KvrDialog, StateIsKeptOnlyWithSettingsAndAKey)
{
    kvr::base::SmartPointer<MemoryBehavior> behavior(new MemoryBehavior);
    kvr::base::SmartPointer<kvr::util::PersistentSettings> settings(
        new kvr::util::PersistentSettings(behavior, false));
    const kvr::base::ItemPath key(u"dialogs.scripted");
    {
        SCOPED_TRACE("the geometry goes with the dialog and comes back");
        ScriptedDialog first(settings.get());
        first.usePersistentSettings(key);
        first.setGeometry(40, 50, 420, 260);
        first.show();
        first.hide();
        // The first dialog still exists here, so its geometry must have been handed over by the
        // time hide() returned, not on destruction.
        ScriptedDialog second(settings.get());
        second.usePersistentSettings(key);
        EXPECT_EQ(second.size(), QSize(420, 260));
    }
    {
        SCOPED_TRACE("without settings: nothing restored, nothing kept");
        ScriptedDialog dialog;
        // The counter goes on across the blocks, so each one compares with its own starting value.
        const int reads = behavior->reads;
        dialog.usePersistentSettings(kvr::base::ItemPath(u"dialogs.other"));
        dialog.show();
        dialog.hide();
        EXPECT_EQ(behavior->reads, reads);
    }
    {
        SCOPED_TRACE("an empty key is asked for, but nothing is stored");
        ScriptedDialog dialog(settings.get());
        const int reads = behavior->reads;
        dialog.usePersistentSettings(kvr::base::ItemPath());
        // An empty key still causes exactly one read; it only keeps the state from being stored.
        EXPECT_EQ(behavior->reads, reads + 1);
        // An unusual size, so that finding it in the next dialog could only mean that it was
        // stored.
        dialog.resize(333, 222);
        dialog.show();
        dialog.hide();
        ScriptedDialog again(settings.get());
        again.usePersistentSettings(kvr::base::ItemPath());
        EXPECT_NE(again.size(), QSize(333, 222));
    }
    {
        SCOPED_TRACE("a failing storage is logged and the dialog opens in its default state");
        // Must exist before usePersistentSettings, as the item is logged during that call. The
        // exception does not reach the caller; it becomes the cause of the logged item.
        LogRecorder log;
        behavior->failReading = true;
        ScriptedDialog dialog(settings.get());
        dialog.usePersistentSettings(kvr::base::ItemPath(u"dialogs.failing"));
        ASSERT_EQ(log.items().size(), 1u);
        EXPECT_EQ(log.items()[0]->getMessageEntry(), &kvr::ui::qt::cat::MSG_ExceptionRestoringSettings);
        EXPECT_EQ(log.items()[0]->getType(), kvr::LogTypeDevelopment);
        EXPECT_NE(log.items()[0]->getCause(), nullptr);
        behavior->failReading = false;
    }
}

TEST(KvrDialog, GeometryTextThatIsNotHexLeavesTheDialogAlone)
{
    kvr::ui::qt::Dialog dialog;
    dialog.resize(300, 200);
    kvr::base::SmartPointer<kvr::base::Array> state(new kvr::base::Array);
    // Stored under the name the dialog itself uses, so fromArray does find the text and has to
    // turn it down.
    state->addWString(u"dialogGeometry", u"not a geometry", kvr::Iid::silent());
    dialog.fromArray(*state, true);
    EXPECT_EQ(dialog.size(), QSize(300, 200));
    // The opposite direction: toArray writes the geometry as lower case hex digits. npos means
    // that no other character was found, and the check for empty text keeps that from passing on
    // nothing.
    kvr::base::SmartPointer<kvr::base::Array> saved = dialog.toArray();
    const std::u16string text = saved->getWString(u"dialogGeometry");
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_not_of(u"0123456789abcdef"), std::u16string::npos);
}

} // namespace kvr::test
