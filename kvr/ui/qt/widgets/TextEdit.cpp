/*
 * Works out which edit commands a QTextEdit allows and carries them out on it. The state getters
 * keep no copy: each call asks the document, cursor, clipboard or widget flags afresh. Text and
 * selection signals from the edit make the controller check its states again, while a read-only
 * change reaches it through TextEdit::setReadOnly. The widget creates its controller on
 * construction, lets it fill the context menu, and converts strings and colours for the Qt calls.
 */
#include "kvr/ui/qt/widgets/TextEdit.h"

#include "kvr/ui/qt/actions/Clipboard.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/widgets/Frame.h"
#include "kvr/ui/qt/ToQString.h"

#include <QTextCursor>
#include <QTextDocument>

namespace kvr::ui::qt {

namespace {

ActionControllerItem::ActionState enabledWhen(bool condition)
{
    return condition ? ActionControllerItem::Enabled : ActionControllerItem::Disabled;
}

// Alpha is fixed at 255, so the colour is fully opaque.
QColor toQColor(kvr::base::Color color) { return QColor(color.red, color.green, color.blue, 255); }

} // namespace

TextEditActionController::TextEditActionController(QTextEdit* textEdit)
    : ClipboardActionController(textEdit), textEdit_(textEdit)
{
    // SIGNAL and SLOT connections are matched by text at run time: renaming a slot still compiles,
    // but the connection then fails with only a Qt warning.
    connect(textEdit, SIGNAL(textChanged()), this, SLOT(onTextChanged()));
    connect(textEdit, SIGNAL(selectionChanged()), this, SLOT(onSelectionChanged()));
}

// Gates the commands that alter the text; copy and select-all leave it out, so they still work in
// a read-only edit.
bool TextEditActionController::isUsable() const
{
    return !textEdit_->testAttribute(Qt::WA_Disabled) && !textEdit_->isReadOnly();
}

TextEditActionController::ActionState TextEditActionController::getUndoState() const
{
    return enabledWhen(isUsable() && textEdit_->document()->isUndoAvailable());
}
TextEditActionController::ActionState TextEditActionController::getRedoState() const
{
    return enabledWhen(isUsable() && textEdit_->document()->isRedoAvailable());
}
TextEditActionController::ActionState TextEditActionController::getCutState() const
{
    return enabledWhen(isUsable() && textEdit_->textCursor().hasSelection());
}
TextEditActionController::ActionState TextEditActionController::getCopyState() const
{
    return enabledWhen(textEdit_->textCursor().hasSelection());
}
TextEditActionController::ActionState TextEditActionController::getPasteDefaultState() const
{
    return enabledWhen(isUsable() && clipboardHasText());
}
TextEditActionController::ActionState TextEditActionController::getDeleteState() const
{
    return enabledWhen(isUsable() && !textEdit_->textCursor().atEnd());
}
TextEditActionController::ActionState TextEditActionController::getSelectAllState() const { return Enabled; }

void TextEditActionController::undo()
{
    guardQtEntry("TextEditActionController::undo", [&] { textEdit_->document()->undo(); });
}
void TextEditActionController::redo()
{
    guardQtEntry("TextEditActionController::redo", [&] { textEdit_->document()->redo(); });
}
void TextEditActionController::cut()
{
    guardQtEntry("TextEditActionController::cut", [&] { textEdit_->cut(); });
}
void TextEditActionController::copy()
{
    guardQtEntry("TextEditActionController::copy", [&] { textEdit_->copy(); });
}
void TextEditActionController::pasteDefault()
{
    guardQtEntry("TextEditActionController::pasteDefault", [&] { textEdit_->paste(); });
}
void TextEditActionController::del()
{
    guardQtEntry("TextEditActionController::del", [&] {
        // textCursor() returns a copy. Deleting through it changes the document, but the widget's
        // own cursor follows only with setTextCursor below. With "bc" selected in "abcd" the
        // result is "ad"; with no selection and the cursor after "a" it is "acd".
        QTextCursor cursor = textEdit_->textCursor();
        if (cursor.hasSelection())
            cursor.removeSelectedText();
        else
            cursor.deleteChar();
        textEdit_->setTextCursor(cursor);
    });
}
void TextEditActionController::selectAll()
{
    guardQtEntry("TextEditActionController::selectAll", [&] { textEdit_->selectAll(); });
}

// An edit can change whether undo, redo and delete are available.
void TextEditActionController::onTextChanged() { checkActionStates(false); }

// Cut and copy depend on the cursor having a selection.
void TextEditActionController::onSelectionChanged() { checkActionStates(false); }

TextEdit::TextEdit(QWidget* parent) : QTextEdit(parent)
{
    // The controller's constructor connects to this edit's signals at once, which needs the
    // QTextEdit base to be built already.
    controller_.reset(new TextEditActionController(this));
    controller_.get(); // an empty pointer here is a broken invariant
}

void TextEdit::addToArray(kvr::base::Array&) const {}

void TextEdit::fromArray(const kvr::base::Array&, bool) {}

// QTextEdit::setReadOnly is not virtual, so a call through a QTextEdit pointer bypasses this
// method and the controller is not told.
void TextEdit::setReadOnly(bool readOnly)
{
    // The widget's flag must change first: isUsable reads it, so a controller told earlier would
    // work out its states from the old value.
    QTextEdit::setReadOnly(readOnly);
    static_cast<ReadOnlyBase&>(*controller_).setReadOnly(readOnly);
}

void TextEdit::append(std::u16string text) { QTextEdit::append(toQString(text)); }
void TextEdit::insertHtml(std::u16string text) { QTextEdit::insertHtml(toQString(text)); }
void TextEdit::insertPlainText(std::u16string text) { QTextEdit::insertPlainText(toQString(text)); }
void TextEdit::scrollToAnchor(std::u16string name) { QTextEdit::scrollToAnchor(toQString(name)); }
void TextEdit::setFontFamily(std::u16string fontFamily) { QTextEdit::setFontFamily(toQString(fontFamily)); }
void TextEdit::setHtml(std::u16string text) { QTextEdit::setHtml(toQString(text)); }
// Qt also resets the undo history here, as it does in setHtml.
void TextEdit::setPlainText(std::u16string text) { QTextEdit::setPlainText(toQString(text)); }
void TextEdit::setStyleSheet(std::u16string text) { QTextEdit::setStyleSheet(toQString(text)); }
// Qt guesses the format: text that looks like markup is read as HTML, so literal text belongs in
// setPlainText.
void TextEdit::setText(std::u16string text) { QTextEdit::setText(toQString(text)); }
void TextEdit::setTextColor(kvr::base::Color color) { QTextEdit::setTextColor(toQColor(color)); }
void TextEdit::setTextBackgroundColor(kvr::base::Color color) { QTextEdit::setTextBackgroundColor(toQColor(color)); }

void TextEdit::populateContextMenu(ContextMenu& contextMenu) { controller_->populateContextMenu(contextMenu); }

void TextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    execContextMenu(*this, *event, "TextEdit::contextMenuEvent");
}

} // namespace kvr::ui::qt
