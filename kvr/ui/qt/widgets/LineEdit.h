#pragma once
// The framework's line edit: wide-string text, a class identity, and the framework's
// context menu with the edit commands of its action controller.

#include "kvr/Identifiable.h"
#include "kvr/base/data/ArraySupport.h"
#include "kvr/ui/qt/actions/ActionController.h"
#include "kvr/ui/qt/AutoQPointer.h"

#include <QLineEdit>

#include <string>

namespace kvr::ui::qt {

class ContextMenu;

class LineEdit : public QLineEdit, public kvr::Identifiable, public kvr::base::ArraySupport {
    Q_OBJECT

public:
    static constexpr Uid uid = 0xA0007;

    explicit LineEdit(QWidget* parent = nullptr);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"LineEdit"; }

    void addToArray(kvr::base::Array& array) const override;
    void fromArray(const kvr::base::Array& array, bool notify) override;

    std::u16string getText() const;
    // The controller; the fatal invalid-AutoQPointer error once it is gone.
    LineEditActionController& getActionController() const { return *controller_; }

public slots:
    void setText(std::u16string text);
    // The controller's undo, redo, cut, copy, paste, delete and select-all entries.
    virtual void populateContextMenu(ContextMenu& contextMenu);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    AutoQPointer<LineEditActionController> controller_;
};

} // namespace kvr::ui::qt
