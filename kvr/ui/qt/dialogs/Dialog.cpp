/*
 * Keeps a dialog's window geometry in an array as text and passes its title between wide strings
 * and Qt strings. Saving and restoring share one key and mirror each other's conversion steps.
 */
#include "kvr/ui/qt/dialogs/Dialog.h"

#include "kvr/base/data/Array.h"
#include "kvr/ui/qt/ToQString.h"

#include <QByteArray>

namespace kvr::ui::qt {

namespace {
constexpr char16_t geometryId[] = u"dialogGeometry";
}

Dialog::Dialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setSizeGripEnabled(true);
    if (!flags.testFlag(Qt::WindowContextHelpButtonHint))
        setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void Dialog::addToArray(kvr::base::Array& array) const
{
    array.addWString(geometryId, QString::fromLatin1(saveGeometry().toHex()).toStdU16String(), kvr::Iid::silent());
}

void Dialog::fromArray(const kvr::base::Array& array, bool)
{
    // A missing entry gives an empty text and so empty bytes, which restoreGeometry refuses
    // without touching the window.
    const std::u16string text = array.getWString(geometryId, std::u16string());
    const QByteArray bytes = QByteArray::fromHex(QString::fromStdU16String(text).toLatin1());
    restoreGeometry(bytes);
}

std::u16string Dialog::getWindowTitle() const { return windowTitle().toStdU16String(); }

std::u16string Dialog::getTitle() const { return getWindowTitle(); }

void Dialog::setWindowTitle(const QString& title) { QDialog::setWindowTitle(title); }

// Goes through the virtual QString overload, so a subclass that overrides that one also receives
// titles given as wide strings.
void Dialog::setWindowTitle(const std::u16string& title) { setWindowTitle(toQString(title)); }

} // namespace kvr::ui::qt
