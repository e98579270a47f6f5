/*
 * Binds a Qt line edit to an action controller that fills its context menu, and converts text
 * between std::u16string and QString.
 */
#include "kvr/ui/qt/widgets/LineEdit.h"

#include "kvr/ui/qt/widgets/Frame.h"
#include "kvr/ui/qt/ToQString.h"

namespace kvr::ui::qt {

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent)
{
    controller_.reset(new LineEditActionController(this));
    controller_.get(); // an empty pointer here is a broken invariant
}

void LineEdit::addToArray(kvr::base::Array&) const {}

void LineEdit::fromArray(const kvr::base::Array&, bool) {}

std::u16string LineEdit::getText() const { return text().toStdU16String(); }

// The base class is named because this overload hides QLineEdit::setText inside the class.
void LineEdit::setText(std::u16string text) { QLineEdit::setText(toQString(text)); }

void LineEdit::populateContextMenu(ContextMenu& contextMenu) { controller_->populateContextMenu(contextMenu); }

void LineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    execContextMenu(*this, *event, "LineEdit::contextMenuEvent");
}

} // namespace kvr::ui::qt
