/*
 * Builds a message box around an exception, with the short reason as its text and the full report
 * as its details.
 */
#include "kvr/app/installer/ExceptionBox.h"

#include "kvr/Translation.h"
#include "kvr/ui/qt/dialogs/MessageBox.h"
#include "kvr/ui/qt/ToQString.h"

namespace kvr::app::installer {

using kvr::ui::qt::MessageBox;

void showExceptionBox(ExceptionBoxKind kind, const kvr::Exception& exception, QWidget* parent)
{
    const bool error = kind == ExceptionBoxKind::Error;
    // Title and icon both follow the kind, so they cannot disagree.
    MessageBox box(kvr::tr(error ? u"Error" : u"Information"), exception.getReason(),
                   error ? MessageBox::CriticalIcon : MessageBox::InformationIcon,
                   QMessageBox::Ok | MessageBox::DefaultFlag, 0, 0, parent ? parent : MessageBox::fallbackParent(),
                   MessageBox::staticFormFlags);
    // Has to precede exec(), which returns only when the box is closed.
    box.setDetailedText(kvr::ui::qt::toQString(exception.toWString()));
    box.exec();
}

} // namespace kvr::app::installer
