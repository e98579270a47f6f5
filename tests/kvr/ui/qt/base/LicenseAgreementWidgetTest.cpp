/*
 * Drives a license widget by mouse and by its setters, and checks that the recorded acceptance,
 * the two radio buttons, the text background and the acceptanceChanged signal stay in step. Each
 * test gets a freshly built and shown widget, whose children are looked up by type and name. The
 * first test walks a table of clicks in which every step starts from the state the previous one
 * left; the second covers the setters and the separate option check box.
 */
#include "support/GuiTestSupport.h"

#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/widgets/TextEdit.h"
#include "kvr/ui/qt/base/LicenseAgreementWidget.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace kvr::test {

using kvr::ui::qt::base::LicenseAgreementWidget;

// The colour the text field paints where no text is.
QColor backgroundOf(kvr::ui::qt::TextEdit& text)
{
    // The sample lies four pixels in from the lower right corner, clear of the short test text; a
    // text long enough to reach it would spoil the result.
    const QImage image = text.viewport()->grab().toImage();
    return image.pixelColor(image.width() - 4, image.height() - 4);
}

class LicenseAgreementWidgetTest : public ::testing::Test {
protected:
    LicenseAgreementWidget widget{u"Terms of use.\n\nUse it well."};
    // Looked up while the fixture is constructed, so widget must stay declared above it.
    kvr::ui::qt::TextEdit* text = widget.findChild<kvr::ui::qt::TextEdit*>("text");
    // Index 0 is used as accept and 1 as decline; the first test confirms that order by the
    // captions.
    QList<kvr::ui::qt::RadioButton*> choices = widget.findChildren<kvr::ui::qt::RadioButton*>();

    void SetUp() override
    {
        widget.resize(480, 300);
        widget.show();
        // Clicks and grabbed pixels need an exposed window. A fatal failure in SetUp() keeps the
        // test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(choices.size(), 2);
    }
};

TEST_F(LicenseAgreementWidgetTest, MouseClicksRecordTheChoiceColourTheTextAndReportIt)
{
    const QColor lightYellow(255, 255, 228);
    QSignalSpy changed(&widget, SIGNAL(acceptanceChanged(bool)));
    kvr::ui::qt::RadioButton* accept = choices[0];
    kvr::ui::qt::RadioButton* decline = choices[1];
    EXPECT_EQ(accept->text(), "I &accept the terms in this license agreement");
    EXPECT_EQ(decline->text(), "I &do not accept the terms in this license agreement");
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->toPlainText(), "Terms of use.\n\nUse it well.");
    EXPECT_TRUE(saveScreenshot(widget, "LicenseAgreementWidget-not-accepted"));

    struct Step {
        const char* name;
        kvr::ui::qt::RadioButton* clicked; // null: the state before any click
        bool accepted;
        // A running total, not a count per step: accepting twice gives 1, then 2, although the
        // state stays the same.
        int signalCount;
    };
    const Step steps[] = {
        {"new", nullptr, false, 0},
        {"accept", accept, true, 1},
        {"accept again", accept, true, 2},
        {"decline", decline, false, 3},
        {"accept once more", accept, true, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Eight pixels from the left edge hits the indicator at any button width; the centre of a
        // stretched button may lie outside its clickable area.
        if (step.clicked)
            QTest::mouseClick(step.clicked, Qt::LeftButton, {}, QPoint(8, step.clicked->height() / 2));
        EXPECT_EQ(widget.isAccepted(), step.accepted);
        EXPECT_EQ(accept->isChecked(), step.accepted);
        EXPECT_EQ(decline->isChecked(), !step.accepted);
        EXPECT_EQ(backgroundOf(*text), step.accepted ? QColor(Qt::white) : lightYellow);
        // Fatal on a mismatch, because last() below needs at least one recorded signal.
        ASSERT_EQ(changed.count(), step.signalCount);
        if (step.signalCount > 0) {
            EXPECT_EQ(changed.last().at(0).toBool(), step.accepted);
        }
    }
    EXPECT_TRUE(saveScreenshot(widget, "LicenseAgreementWidget-accepted"));
}

TEST_F(LicenseAgreementWidgetTest, OwnerSetsTheStateHidesTheChoicesAndNamesTheOption)
{
    QSignalSpy changed(&widget, SIGNAL(acceptanceChanged(bool)));
    widget.setAccepted(true);
    widget.setAccepted(false);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_FALSE(changed.last().at(0).toBool());
    EXPECT_TRUE(choices[1]->isChecked());

    widget.setAcceptanceVisible(false);
    EXPECT_FALSE(choices[0]->isVisible());
    EXPECT_TRUE(text->isVisible());
    // The state can still be set while the choices are hidden, and it is reported: this is the
    // third signal counted at the end.
    widget.setAccepted(true);
    EXPECT_TRUE(widget.isAccepted());

    auto* option = widget.findChild<kvr::ui::qt::CheckBox*>();
    ASSERT_NE(option, nullptr);
    EXPECT_FALSE(option->isVisible());
    EXPECT_TRUE(option->text().isEmpty());
    widget.setShowOptionText(u"Show the readme");
    widget.setShowOptionVisible(true);
    EXPECT_TRUE(option->isVisible());
    EXPECT_EQ(option->text(), "Show the readme");
    QSignalSpy toggled(option, SIGNAL(toggled(bool)));
    widget.setShowOption(true);
    // Repeating the value is silent here, unlike a repeated click on accept.
    widget.setShowOption(true);
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_TRUE(option->isChecked());
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
    EXPECT_FALSE(widget.isShowOption());
    EXPECT_EQ(changed.count(), 3) << "the option is not a choice";
}

} // namespace kvr::test
