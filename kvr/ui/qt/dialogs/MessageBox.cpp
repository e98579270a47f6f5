/*
 * Builds and runs modal message boxes on top of QMessageBox. The information, question and
 * exclamation helpers go through execute, which settles the parent first, takes a missing caption
 * from it, and runs a box that lives on the stack until exec returns. Construction goes in a fixed
 * order: setUp turns the integer button values into real buttons and sets the icon, a count-down
 * is started if asked for, and the extra layout comes last. The count-down then keeps itself going
 * through secondEllapsed, which rewrites the text, starts the next timer and at zero ends the
 * dialog with the preset result.
 */
#include "kvr/ui/qt/dialogs/MessageBox.h"

#include "kvr/Identifiable.h"
#include "kvr/Translation.h"
#include "kvr/ui/qt/dialogs/Dialog.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/ImageProvider.h"
#include "kvr/ui/qt/widgets/Layouts.h"
#include "kvr/ui/qt/Timer.h"
#include "kvr/ui/qt/ToQString.h"

#include <QApplication>
#include <QGridLayout>

#include <utility>
#include <QPushButton>

namespace kvr::ui::qt {

namespace {

constexpr int messageBoxImageUsage = 6;

struct ButtonText {
    QMessageBox::StandardButton button;
    const char16_t* text;
};
// The ampersand marks the shortcut letter. In a box with Yes, No, Yes to All and No to All the
// letters Y, N, A and O stay distinct; keep that when changing a text. A button missing here keeps
// the text QMessageBox gave it.
const ButtonText buttonTexts[] = {
    {QMessageBox::Ok, u"&Ok"},           {QMessageBox::Cancel, u"&Cancel"},   {QMessageBox::Yes, u"&Yes"},
    {QMessageBox::No, u"&No"},           {QMessageBox::Abort, u"&Abort"},     {QMessageBox::Retry, u"&Retry"},
    {QMessageBox::Ignore, u"&Ignore"},   {QMessageBox::YesToAll, u"Yes to &All"},
    {QMessageBox::NoToAll, u"N&o to All"},
};

// Takes a plain int, so NoIcon and unknown values can come in; they give null, which setUp takes
// as the sign to stop.
const char16_t* iconImageName(int iconKind)
{
    switch (iconKind) {
    case MessageBox::InformationIcon:
        return u"Info";
    case MessageBox::QuestionIcon:
        return u"Question";
    case MessageBox::ExclamationIcon:
        return u"Exclamation";
    case MessageBox::CriticalIcon:
        return u"Critical";
    case MessageBox::FatalIcon:
        return u"Fatal";
    default:
        return nullptr;
    }
}

QWidget* parentOrFallback(QWidget* parent) { return parent ? parent : MessageBox::fallbackParent(); }

} // namespace

MessageBox::MessageBox(unsigned int countDown, int timeoutResult, const QString& caption, const QString& text,
                       int iconKind, int button0, int button1, int button2, QWidget* parent, Qt::WindowFlags flags)
    : QMessageBox(QMessageBox::NoIcon, caption, text, QMessageBox::NoButton, parentOrFallback(parent), flags),
      countDown_(countDown), text_(text), timeoutResult_(timeoutResult)
{
    setUp(iconKind, button0, button1, button2);
    if (countDown_ != 0) {
        // secondEllapsed counts down before it shows, so one is added first: 5 becomes 6, goes
        // back to 5, and the box opens with "5 seconds". That call also starts the first timer.
        ++countDown_;
        secondEllapsed();
    }
    addExtraLayout();
}

// countDown_ keeps its initial 0 here, so no timer starts, and a null parent reaches QMessageBox
// as it is.
MessageBox::MessageBox(const std::u16string& caption, const std::u16string& text, int iconKind, int button0,
                       int button1, int button2, QWidget* parent, Qt::WindowFlags flags)
    : QMessageBox(QMessageBox::NoIcon, toQString(caption), toQString(text), QMessageBox::NoButton, parent, flags),
      text_(toQString(text))
{
    setUp(iconKind, button0, button1, button2);
    addExtraLayout();
}

void MessageBox::addExtraLayout()
{
    extraLayout_ = new VBoxLayout(nullptr);
    // The grid takes ownership of the extra layout. With another kind of layout nothing would own
    // it, so it is deleted and the pointer goes back to null.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addLayout(extraLayout_, 4, 0, 1, 2);
    else
        delete std::exchange(extraLayout_, nullptr);
}

void MessageBox::setUp(int iconKind, int button0, int button1, int button2)
{
    // The buttons as the GUI library's three-button form made them: in the platform's
    // order, the flagged ones as default and escape button.
    for (const int value : {button0, button1, button2}) {
        // A value is a standard button plus flag bits: Ok is 0x400, so Ok with DefaultFlag arrives
        // as 0x500 and the mask gives 0x400 back. A value of 0, or of flags alone, adds no button.
        const int standard = value & ~(DefaultFlag | EscapeFlag);
        if (standard == 0)
            continue;
        QPushButton* button = addButton(static_cast<QMessageBox::StandardButton>(standard));
        if (!button)
            continue;
        if (value & DefaultFlag)
            setDefaultButton(button);
        if (value & EscapeFlag)
            setEscapeButton(button);
    }
    const char16_t* imageName = iconImageName(iconKind);
    // Without an image name the work ends here: no pixmap is set and the buttons keep the texts
    // they have from QMessageBox.
    if (!imageName)
        return;
    setIconPixmap(ImageProvider::getPixmap(messageBoxImageUsage, imageName));
    for (const ButtonText& entry : buttonTexts)
        if (QAbstractButton* made = button(entry.button))
            made->setText(toQString(kvr::tr(entry.text)));
}

void MessageBox::secondEllapsed()
{
    guardQtEntry("MessageBox::secondEllapsed", [this] {
        if (countDown_ == 0)
            return;
        --countDown_;
        const std::u16string suffix = kvr::tr(countDown_ == 1 ? u"second" : u"seconds");
        // Built from text_ and not from the text on show, so the new number replaces the old one
        // instead of piling up behind it.
        setText(text_ + QStringLiteral("%1 ").arg(countDown_) + toQString(suffix));
        // Each call arms one single shot, so the ticking ends by itself. From 2 the box shows "2
        // seconds", then "1 second", and on reaching 0 closes, about two seconds after it opened.
        // The leading 1 in the string is what Qt's SLOT macro puts before a slot; the rest must
        // match the slot's name.
        if (countDown_ != 0)
            Timer::singleShot(1000, this, "1secondEllapsed()");
        else
            done(timeoutResult_);
    });
}

QWidget* MessageBox::fallbackParent()
{
    // The cast gives null when there is no application object or just a QCoreApplication; the box
    // then stays without a parent.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QString MessageBox::captionOf(QWidget* parent)
{
    if (!parent)
        return QString();
    QWidget* window = parent->window();
    if (window->inherits("kvr::ui::qt::MainWindow"))
        return window->windowTitle();
    // inherits() compares class names as text, so these strings must follow a rename of the class
    // or its namespace; the compiler will not notice.
    if (window->inherits("kvr::ui::qt::Dialog"))
        return toQString(kvr::downcast<Dialog>(window)->getTitle());
    return window->windowTitle();
}

int MessageBox::execute(const QString& caption, QWidget* parent, const QString& text, int iconKind, int button0,
                        int button1, int button2, unsigned int countDown, int timeoutResult)
{
    if (!parent)
        parent = fallbackParent();
    // The parent must be settled before this, as the caption may come from the fallback window.
    // The test is for a null string: an empty but non-null caption is kept.
    const QString shownCaption = caption.isNull() && parent ? captionOf(parent) : caption;
    MessageBox box(countDown, timeoutResult, shownCaption, text, iconKind, button0, button1, button2, parent,
                   staticFormFlags);
    return box.exec();
}

void MessageBox::information(const std::u16string& text, QWidget* parent, const std::u16string& caption)
{
    execute(toQString(caption), parent, toQString(text), InformationIcon, QMessageBox::Ok, 0, 0, 0, 0);
}

int MessageBox::question(const std::u16string& text, QWidget* parent, const std::u16string& caption)
{
    // No button is flagged, so QMessageBox chooses the escape button: here No, in
    // questionWithCancel Cancel.
    return execute(toQString(caption), parent, toQString(text), QuestionIcon, QMessageBox::Yes, QMessageBox::No, 0,
                   0, 0);
}

int MessageBox::questionWithCancel(const std::u16string& text, QWidget* parent, const std::u16string& caption)
{
    return execute(toQString(caption), parent, toQString(text), QuestionIcon, QMessageBox::Yes, QMessageBox::No,
                   QMessageBox::Cancel, 0, 0);
}

int MessageBox::exclamation(const std::u16string& text, int button0, int button1, int button2, QWidget* parent,
                            const std::u16string& caption)
{
    return execute(toQString(caption), parent, toQString(text), ExclamationIcon, button0, button1, button2, 0, 0);
}

} // namespace kvr::ui::qt
