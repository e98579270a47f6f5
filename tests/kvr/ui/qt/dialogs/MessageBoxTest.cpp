/*
 * Runs real message boxes and checks the caption, icon, button texts and result they end up with.
 * Calls such as question() block until the box closes, so a ModalAnswers object is given its
 * clicks beforehand and is asked afterwards what it saw. The count-down boxes do without it: they
 * are stepped by hand, run out, or are clicked from a timer.
 */
#include "support/GuiTestSupport.h"
#include "support/ModalAnswers.h"

#include "kvr/Translation.h"
#include "kvr/ui/qt/dialogs/Dialog.h"
#include "kvr/ui/qt/dialogs/MessageBox.h"
#include "kvr/ui/qt/dialogs/Wizard.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvr::test {

using kvr::ui::qt::MessageBox;

// A caption argument wins when it is not empty. With an empty one the title comes from the window
// that holds the parent, or, without a parent, from the framework dialog that is open.
TEST(MessageBox, CaptionComesFromTheParentWindowOrTheOpenDialog)
{
    {
        SCOPED_TRACE("a question over a wizard page");
        kvr::ui::qt::Wizard wizard;
        wizard.setWindowTitle(u"Installation");
        auto* page = new kvr::ui::qt::WizardPage;
        wizard.addPage(page);
        wizard.show();
        ModalAnswers answers;
        answers.click(QMessageBox::No);
        EXPECT_EQ(MessageBox::question(u"Create it?", page, u""), QMessageBox::No);
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen()[0].caption, "Installation");
        EXPECT_EQ(answers.seen()[0].text, "Create it?");
    }
    {
        SCOPED_TRACE("no parent while a framework dialog is open");
        kvr::ui::qt::Dialog dialog;
        dialog.setWindowTitle(u"Settings");
        ModalAnswers answers;
        // No button has the value -1, so a question that never ran fails the comparison below.
        int result = -1;
        // The question runs from the dialog's event loop, as a button's slot would.
        answers.then([&](QWidget&) {
            // The zero timer puts the question off until this callback has returned, so the nested
            // box does not open inside it. The captured locals stay valid because exec() below
            // keeps this scope alive.
            QTimer::singleShot(0, &dialog, [&] {
                result = MessageBox::question(u"Keep?", nullptr, u"");
                dialog.accept();
            });
        });
        answers.click(QMessageBox::Yes);
        dialog.exec();
        EXPECT_EQ(result, QMessageBox::Yes);
        // Entry 0 is the dialog, met by the callback, and entry 1 is the question opened over it.
        ASSERT_EQ(answers.seen().size(), 2u);
        EXPECT_EQ(answers.seen()[1].caption, "Settings");
        EXPECT_EQ(answers.seen()[1].parent, &dialog);
    }
    {
        SCOPED_TRACE("a caption of its own");
        QWidget parent;
        parent.setWindowTitle("Parent");
        ModalAnswers answers;
        answers.click(QMessageBox::Ok);
        MessageBox::information(u"Done.", &parent, u"Own");
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen()[0].caption, "Own");
    }
}

TEST(MessageBox, IconKindsDecideIconAndButtonTexts)
{
    kvr::resetTranslation();
    // Qt's own texts depend on the platform theme and on Qt's translation, so they are read from a
    // plain box instead of being written down here.
    QMessageBox plain(QMessageBox::NoIcon, "", "", QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::YesToAll);
    const QString qtOk = plain.button(QMessageBox::Ok)->text();
    const QString qtCancel = plain.button(QMessageBox::Cancel)->text();
    const QString qtYesToAll = plain.button(QMessageBox::YesToAll)->text();
    // Kinds 1 to 5 carry an icon and the framework's texts. 0 and 6 lie just outside that range
    // and must look like a plain Qt box.
    const struct {
        int kind;
        const char* name;
        bool framework;
    } cases[] = {{0, "none", false}, {1, "information", true}, {2, "question", true}, {3, "exclamation", true},
                 {4, "critical", true}, {5, "fatal", true},   {6, "six", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The escape and default flags are combined with the button values, and the box has to
        // separate them again: Cancel must still be found as a button and also be the escape
        // button.
        MessageBox box(0, 0, "Caption", "A message of kind " + QString::number(c.kind) + ".", c.kind, QMessageBox::Ok,
                       QMessageBox::Cancel | MessageBox::EscapeFlag, QMessageBox::YesToAll | MessageBox::DefaultFlag,
                       nullptr, MessageBox::staticFormFlags);
        EXPECT_EQ(box.button(QMessageBox::Ok)->text(), c.framework ? "&Ok" : qtOk);
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), c.framework ? "&Cancel" : qtCancel);
        EXPECT_EQ(box.button(QMessageBox::YesToAll)->text(), c.framework ? "Yes to &All" : qtYesToAll);
        EXPECT_EQ(box.iconPixmap().isNull(), !c.framework);
        EXPECT_EQ(box.escapeButton(), box.button(QMessageBox::Cancel));
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::YesToAll));
        box.show();
        EXPECT_TRUE(saveScreenshot(box, QStringLiteral("MessageBox-%1").arg(c.name)));
    }
}

TEST(MessageBox, CountDownShowsTheSecondsAndEndsWithTheTimeoutResult)
{
    {
        SCOPED_TRACE("each second counted");
        // The seconds are driven by hand: on a loaded machine two timer events can
        // arrive in one pass of the event loop, and a watcher would miss a text.
        MessageBox box(2, 4242, "Caption", "Closing in ", 1, QMessageBox::Ok, 0, 0, nullptr, {});
        std::vector<QString> texts{box.text()};
        for (int second = 0; second < 2; ++second) {
            ASSERT_TRUE(QMetaObject::invokeMethod(&box, "secondEllapsed", Qt::DirectConnection));
            texts.push_back(box.text());
        }
        // The word is singular at exactly 1 and plural again at 0. Reaching 0 sets the result even
        // though exec() never ran.
        EXPECT_EQ(texts, (std::vector<QString>{"Closing in 2 seconds", "Closing in 1 second", "Closing in 0 seconds"}));
        EXPECT_EQ(box.result(), 4242);
    }
    {
        SCOPED_TRACE("runs out on its own");
        MessageBox box(2, 4242, "Caption", "Closing in ", 1, QMessageBox::Ok, 0, 0, nullptr, {});
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(box.exec(), 4242);
        // Two seconds less 100 ms, the 5 percent by which a coarse Qt timer may fire early.
        EXPECT_GE(clock.elapsed(), 1900);
    }
    {
        SCOPED_TRACE("a click ends it with the button");
        MessageBox box(5, 4242, "Caption", "Closing in ", 1, QMessageBox::Ok, QMessageBox::Cancel, 0, nullptr, {});
        EXPECT_EQ(box.text(), "Closing in 5 seconds");
        QTimer::singleShot(50, &box, [&] { box.button(QMessageBox::Cancel)->click(); });
        EXPECT_EQ(box.exec(), QMessageBox::Cancel);
    }
}

} // namespace kvr::test
