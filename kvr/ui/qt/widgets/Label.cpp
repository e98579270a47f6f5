/*
 * Builds the label's style sheet from three separately kept parts and recognises clicks. Each
 * style setter replaces its own part and has applyStyleSheet join them all again, so no setter
 * wipes out another's work. A click needs a press remembered in pressed_ and a matching release.
 */
#include "kvr/ui/qt/widgets/Label.h"

#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/TextStyle.h"
#include "kvr/ui/qt/ToQString.h"

#include <QMouseEvent>
#include <QPointer>

namespace kvr::ui::qt {

Label::Label(QWidget* parent, Qt::WindowFlags flags) : QLabel(parent, flags) {}

Label::Label(const std::u16string& text, QWidget* parent, Qt::WindowFlags flags)
    : QLabel(toQString(text), parent, flags)
{}

void Label::setColor(kvr::base::Color color)
{
    colorRule_ = makeColorStyle(color);
    applyStyleSheet();
}

void Label::setBackgroundColor(kvr::base::Color color)
{
    backgroundRule_ = makeBackgroundColorStyle(color);
    applyStyleSheet();
}

void Label::setStyleSheet(std::u16string styleSheet)
{
    styleSheet_ = std::move(styleSheet);
    applyStyleSheet();
}

void Label::setText(std::u16string text) { QLabel::setText(toQString(text)); }

void Label::setToolTip(std::u16string text) { QLabel::setToolTip(toQString(text)); }

void Label::setBold(bool state)
{
    QFont changed = font();
    // Switching bold off gives normal weight, even if the font was light or semi-bold before.
    changed.setWeight(state ? QFont::Bold : QFont::Normal);
    setFont(changed);
}

void Label::setItalic(bool state)
{
    QFont changed = font();
    changed.setItalic(state);
    setFont(changed);
}

// The parts are joined with nothing between them, so the caller's part must end where another rule
// can follow.
void Label::applyStyleSheet() { QLabel::setStyleSheet(toQString(styleSheet_ + colorRule_ + backgroundRule_)); }

void Label::mousePressEvent(QMouseEvent* event)
{
    guardQtEntry("Label::mousePressEvent", [&] {
        if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier)
            pressed_ = true;
        QLabel::mousePressEvent(event);
    });
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    guardQtEntry("Label::mouseReleaseEvent", [&] {
        const bool click =
            pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        // Any release ends the pending click: if the right button is released while the left is
        // held, the left release no longer counts.
        pressed_ = false;
        if (click) {
            const QPointer<Label> self(this);
            emit clicked();
            if (!self)
                return; // a receiver deleted the label
        }
        QLabel::mouseReleaseEvent(event);
    });
}

} // namespace kvr::ui::qt
