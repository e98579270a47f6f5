/*
 * Applies the framework's window flags and button texts while a wizard is constructed, and from
 * then on reacts to page changes to make the classic style lay out an untitled start page afresh.
 */
#include "kvr/ui/qt/dialogs/Wizard.h"

#include "kvr/Translation.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/ToQString.h"

namespace kvr::ui::qt {

Qt::WindowFlags Wizard::adjustFlags(Qt::WindowFlags flags)
{
    if (flags.testFlag(Qt::CustomizeWindowHint))
        return flags;
    return flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
}

Wizard::Wizard(QWidget* parent, Qt::WindowFlags flags) : QWizard(parent, adjustFlags(flags))
{
    setButtonText(QWizard::BackButton, kvr::tr(u"< &Back"));
    setButtonText(QWizard::CancelButton, kvr::tr(u"&Cancel"));
    setButtonText(QWizard::NextButton, kvr::tr(u"&Next >"));
    setButtonText(QWizard::FinishButton, kvr::tr(u"&Finish"));
    connect(this, SIGNAL(currentIdChanged(int)), this, SLOT(onCurrentIdChanged(int)));
}

void Wizard::setButtonText(QWizard::WizardButton which, const std::u16string& text)
{
    QWizard::setButtonText(which, toQString(text));
}

void Wizard::setWindowTitle(const std::u16string& title) { QWizard::setWindowTitle(toQString(title)); }

void Wizard::onCurrentIdChanged(int id)
{
    guardQtEntry("Wizard::onCurrentIdChanged", [this, id] {
        // An id of -1 means that the wizard has no current page, so there is nothing to lay out.
        if (wizardStyle() != QWizard::ClassicStyle || id == -1)
            return;
        QWizardPage* current = page(id);
        // A page with a title or subtitle keeps it: the calls below overwrite the title and leave
        // it empty, which loses nothing just when it was empty before.
        if (!current || !current->title().isEmpty() || !current->subTitle().isEmpty())
            return;
        if (id != startId())
            return;
        // Each title change of the current page lays the wizard out again; the page
        // ends with an empty title.
        current->setTitle(QStringLiteral("\n"));
        current->setTitle(QString());
    });
}

} // namespace kvr::ui::qt
