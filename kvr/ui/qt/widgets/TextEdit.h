#pragma once
// The framework's multi-line text field: wide-string and framework-colour slots, a
// class identity, and the framework's context menu with the edit commands of its
// action controller.

#include "kvr/Identifiable.h"
#include "kvr/base/data/ArraySupport.h"
#include "kvr/base/settings/Color.h"
#include "kvr/ui/qt/actions/ActionController.h"
#include "kvr/ui/qt/AutoQPointer.h"

#include <QTextEdit>

#include <string>

namespace kvr::ui::qt {

class ContextMenu;

// Serves one QTextEdit, the controller's Qt parent.
class TextEditActionController : public ClipboardActionController {
    Q_OBJECT

public:
    explicit TextEditActionController(QTextEdit* textEdit);

    ActionState getUndoState() const override;
    ActionState getRedoState() const override;
    ActionState getCutState() const override;
    ActionState getCopyState() const override;
    ActionState getPasteDefaultState() const override;
    // Enabled while the cursor is not at the end of the text.
    ActionState getDeleteState() const override;
    ActionState getSelectAllState() const override;

public slots:
    void undo() override;
    void redo() override;
    void cut() override;
    void copy() override;
    void pasteDefault() override;
    // Deletes the selection, or the character after the cursor.
    void del() override;
    void selectAll() override;

private slots:
    void onTextChanged();
    void onSelectionChanged();

private:
    bool isUsable() const;

    QTextEdit* textEdit_;
};

class TextEdit : public QTextEdit, public kvr::Identifiable, public kvr::base::ArraySupport {
    Q_OBJECT

public:
    static constexpr Uid uid = 0xA001C;

    explicit TextEdit(QWidget* parent = nullptr);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"TextEdit"; }

    void addToArray(kvr::base::Array& array) const override;
    void fromArray(const kvr::base::Array& array, bool notify) override;

    // Also tells the controller, which announces every command state again.
    void setReadOnly(bool readOnly);

    // The controller; the fatal invalid-AutoQPointer error once it is gone.
    TextEditActionController& getActionController() const { return *controller_; }

public slots:
    void append(std::u16string text);
    void insertHtml(std::u16string text);
    void insertPlainText(std::u16string text);
    void scrollToAnchor(std::u16string name);
    void setFontFamily(std::u16string fontFamily);
    void setHtml(std::u16string text);
    void setPlainText(std::u16string text);
    void setStyleSheet(std::u16string text);
    void setText(std::u16string text);
    void setTextColor(kvr::base::Color color);
    void setTextBackgroundColor(kvr::base::Color color);
    virtual void populateContextMenu(ContextMenu& contextMenu);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    AutoQPointer<TextEditActionController> controller_;
};

} // namespace kvr::ui::qt
