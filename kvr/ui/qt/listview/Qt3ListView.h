#pragma once
// The framework's multi-column list and tree view, rebuilt on QTreeWidget with the
// behaviour of the Qt 3 view the framework was written for: an anchor item (the item
// the user really chose, kept apart from the current item while the mouse is down and
// vetoable by listeners), edit operations that derived views declare and that appear
// in the context menu, a read-only state, tool tips with the full text of shortened
// cells, per-column eliding, a column order, a resize mode that stretches the first
// column, and saved column widths and sorting.

#include "kvr/Identifiable.h"
#include "kvr/base/data/ArraySupport.h"
#include "kvr/ui/qt/ReadOnly.h"

#include <QTreeWidget>

#include <optional>
#include <string>
#include <vector>

class QIcon;

namespace kvr::ui::qt {

class Action;
class Qt3ContextMenuOwner;

class Qt3ListView : public QTreeWidget,
                    public kvr::ui::ReadOnly,
                    public kvr::Identifiable,
                    public kvr::base::ArraySupport {
    Q_OBJECT

public:
    static constexpr Uid uid = 0xA0009;

    // Column width modes.
    enum WidthMode : int { Manual = 0, Maximum = 1 };
    // Resize modes: 0 no column, 1 all columns, 2 the last column, 3 the first column
    // takes the free width.
    enum ResizeMode : int { NoColumn = 0, AllColumns = 1, LastColumn = 2, FirstColumn = 3 };

    explicit Qt3ListView(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~Qt3ListView() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"Qt3ListView"; }

    // "columnWidths", "sortColumn", "sortIndicator" and "sortOrder".
    void addToArray(kvr::base::Array& array) const override;
    void fromArray(const kvr::base::Array& array, bool notify) override;

    // A negative width lets the column grow with its contents (Maximum); the index.
    int addColumn(const std::u16string& label, int width = -1);
    void setColumnText(int column, const std::u16string& label);
    void setColumnText(int column, const QIcon& icon, const std::u16string& label);
    void setColumnWidthMode(int column, WidthMode mode);
    WidthMode getColumnWidthMode(int column) const;

    void setColumnOrder(const std::vector<int>& order);
    // Without an order the same index; with one, -1 outside it.
    int getLogicalColumn(int position) const;
    int getColumnPosition(int logical) const;

    // The ellipsis of a column's shortened texts: 0 left, 1 middle, 2 right (default).
    void setColumnElideMode(int column, int mode);
    int getColumnElideMode(int column) const;

    // Deletes the item; an anchor or pressed item inside it moves to its parent or is
    // forgotten first.
    void deleteItem(QTreeWidgetItem* item);

    // The room between a cell's edge and its picture or text.
    int itemMargin() const;
    // The width a cell needs for the text and picture at the depth of the tree (the
    // indentation counts in column 0), as the view measures its growing columns.
    int getCellWidth(int column, const std::u16string& text, const QIcon& icon, int depth = 0) const;

    // Whether a click on the header section sorts or is reported.
    bool isColumnClickEnabled(int section) const;

    QTreeWidgetItem* getAnchorItem() const { return anchor_; }
    QTreeWidgetItem* getMenuItem() const { return menuItem_; }
    bool isInKeyPress() const { return inKeyPress_; }
    // Whether a cell editor is open.
    bool isEditing() const { return state() == EditingState; }
    // The last reported states: cut, copy, paste default, paste as value, paste as
    // reference, create, delete (0 available, 1 offered, 2 not offered).
    int getEditState(int operation) const { return editStates_[operation]; }

    using QTreeWidget::insertTopLevelItem;
    using QTreeWidget::takeTopLevelItem;

    virtual void setViewportAcceptDrops(bool accept);
    virtual void readOnlyChanged();
    virtual void insertTopLevelItem(QTreeWidgetItem* item);
    virtual QTreeWidgetItem* takeTopLevelItem(QTreeWidgetItem* item);
    virtual void setColumnResizeMode(int mode);
    virtual void setColumnResizeEnabled(bool enable, int section);
    virtual void setColumnClickEnabled(bool enable, int section);
    virtual void setColumnMovingEnabled(bool enable);
    virtual void setHeaderVisible(bool visible);
    // True when item is other or one of its ancestors.
    virtual bool isAncestorOf(const QTreeWidgetItem* item, const QTreeWidgetItem* other) const;

    virtual int cutState(QTreeWidgetItem* item);
    virtual int copyState(QTreeWidgetItem* item);
    virtual int pasteDefaultState(QTreeWidgetItem* item);
    virtual int pasteAsValueState(QTreeWidgetItem* item);
    virtual int pasteAsReferenceState(QTreeWidgetItem* item);
    virtual int createState(QTreeWidgetItem* item);
    virtual int deleteState(QTreeWidgetItem* item);
    // The entries of the operations this view offers for the item.
    virtual void addEditActions(Qt3ContextMenuOwner& owner, QTreeWidgetItem* item, const QPoint& pos, int column);

signals:
    void undoAvailable(bool yes);
    void redoAvailable(bool yes);
    void cutAvailable(bool yes);
    void copyAvailable(bool yes);
    void createAvailable(bool yes);
    void deleteAvailable(bool yes);
    void selectAllAvailable(bool yes);
    void pasteDefaultAvailable(bool yes);
    void pasteAsValueAvailable(bool yes);
    void pasteAsReferenceAvailable(bool yes);
    void anchorChanged(QTreeWidgetItem* newItem, QTreeWidgetItem* oldItem);
    // A receiver that sets allow to false keeps the old anchor.
    void vetoAnchorChanged(QTreeWidgetItem* newItem, QTreeWidgetItem* oldItem, bool& allow);

public slots:
    virtual void clear();
    virtual void undo();
    virtual void redo();
    virtual void cut();
    virtual void copy();
    virtual void pasteDefault();
    virtual void pasteAsValue();
    virtual void pasteAsReference();
    virtual void create();
    virtual void del();
    virtual void selectAll() override;
    virtual void clipboardDataChanged();
    void setReadOnly(bool readOnly) override;
    virtual void extendContextMenu(Qt3ContextMenuOwner& owner);
    virtual void setAnchorItem(QTreeWidgetItem* item);

protected slots:
    virtual void checkAlterableEditActions(bool forceEmit);

private slots:
    void createContextMenu(QTreeWidgetItem* item, const QPoint& pos, int col);
    void onAboutToHideContextMenu();
    void onCurrentChanged(QTreeWidgetItem* item);
    void checkSelection();
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void onModelAboutToBeReset();
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget* editor) override;

private:
    void makeAnchorCurrent();
    void selectAnchorIfNothingSelected();
    void forgetItemsIn(QTreeWidgetItem* removed);
    void growColumnsFor(const QModelIndex& parent, int first, int last, int firstColumn, int lastColumn);
    QStyleOptionViewItem viewOptionsFor(const QModelIndex& index) const;
    QAction* createCreateAction(QObject* parent);

    int editStates_[7];
    Action* createAction_;
    Action* deleteAction_;
    std::optional<std::vector<int>> columnOrder_;
    QTreeWidgetItem* anchor_ = nullptr;
    bool deleting_ = false;
    bool settingAnchor_ = false;
    bool inMousePress_ = false;
    QTreeWidgetItem* pressedItem_ = nullptr;
    bool pressedItemWasOpen_ = false;
    bool inKeyPress_ = false;
    QTreeWidgetItem* menuItem_ = nullptr;
    bool menuActive_ = false;
    std::vector<int> columnElideModes_;
    std::vector<WidthMode> columnWidthModes_;
    // Header clicks: the setting of every section, and the sections that differ from it.
    bool columnsClickable_ = true;
    std::vector<int> columnClickExceptions_;
    // The cell being renamed, and whether its editor's text was taken over.
    QTreeWidgetItem* renamingItem_ = nullptr;
    int renamingColumn_ = -1;
    bool renameCommitted_ = false;
};

} // namespace kvr::ui::qt
