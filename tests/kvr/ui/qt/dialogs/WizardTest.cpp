/*
 * Checks what the wizard adds to a plain QWizard: window flags, translated navigation texts and
 * the handling of a start page without a title. The flags are tested through a static function,
 * without a window. The translation test sets its texts before it creates the wizard that should
 * show them.
 */
#include "support/GuiTestSupport.h"

#include "kvr/Translation.h"
#include "kvr/ui/qt/dialogs/Wizard.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace kvr::test {

using kvr::ui::qt::Wizard;
using kvr::ui::qt::WizardPage;

TEST(Wizard, WindowFlagsGetTitleAndSystemMenuUnlessCustomized)
{
    // These flags are added to what the caller asked for. A caller who already passes
    // CustomizeWindowHint has chosen the decoration, and gets exactly those flags back.
    const Qt::WindowFlags decorated = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    const struct {
        const char* name;
        Qt::WindowFlags asked;
        Qt::WindowFlags expected;
    } cases[] = {
        {"none", {}, decorated},
        {"dialog with help button", Qt::Dialog | Qt::WindowContextHelpButtonHint,
         Qt::Dialog | Qt::WindowContextHelpButtonHint | decorated},
        {"customized", Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint,
         Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Wizard::adjustFlags(c.asked), c.expected);
    }
}

TEST(Wizard, NavigationTextsAreTranslated)
{
    kvr::resetTranslation();
    {
        Wizard wizard;
        EXPECT_EQ(wizard.buttonText(QWizard::BackButton), "< &Back");
        EXPECT_EQ(wizard.buttonText(QWizard::NextButton), "&Next >");
        EXPECT_EQ(wizard.buttonText(QWizard::FinishButton), "&Finish");
        EXPECT_EQ(wizard.buttonText(QWizard::CancelButton), "&Cancel");
    }
    // Only the one text is translated, and the wizard is created after it was added.
    kvr::setTranslation(u"German", u"de");
    kvr::addTranslation(u"&Next >", u"&Weiter >");
    Wizard wizard;
    EXPECT_EQ(wizard.buttonText(QWizard::NextButton), "&Weiter >");
    // The translation is shared state and would change the texts that later tests expect.
    kvr::resetTranslation();
}

TEST(Wizard, ClassicStartPageWithoutTitlesEndsWithAnEmptyTitle)
{
    Wizard wizard;
    wizard.setWizardStyle(QWizard::ClassicStyle);
    wizard.setWindowTitle(u"Setup");
    auto* start = new WizardPage;
    auto* titled = new WizardPage;
    titled->setTitle("Second");
    wizard.addPage(start);
    wizard.addPage(titled);
    wizard.show();
    ASSERT_EQ(wizard.currentPage(), start);
    // The empty title must stay empty and must not be filled from the window title, which keeps
    // its own value.
    EXPECT_TRUE(start->title().isEmpty());
    EXPECT_EQ(wizard.windowTitle(), "Setup");
    EXPECT_TRUE(saveScreenshot(wizard, "Wizard-start"));
    wizard.next();
    EXPECT_EQ(titled->title(), "Second");
    EXPECT_TRUE(saveScreenshot(wizard, "Wizard-second"));
}

} // namespace kvr::test
