/*
 * Gives list view rows their borders, tool tips, cell renaming and check marks on top of
 * QTreeWidgetItem. Qt3ItemBase joins the tree item with ListViewItemCommon, which keeps texts per
 * column and reaches the view through item_; plain rows and check rows build on it. The per-column
 * lists take their size from the view, so attached() has to run after the item was inserted. Check
 * marks toggled by the user are led through setOn, where the read-only state and the radio group
 * rule apply.
 */
#include "kvr/ui/qt/listview/Qt3ListViewItem.h"

#include "kvr/ui/qt/listview/Qt3ListView.h"
#include "kvr/ui/qt/ToQString.h"

namespace kvr::ui::qt {

void ListViewItemBorder::setBorder(int flags)
{
    // Setting the same flags again stops here, so it causes no repaint through borderChanged.
    if (flags == border_)
        return;
    border_ = flags;
    borderChanged();
}

// Flags set explicitly win for every column. Under Auto the cells of a row share one frame: of
// three columns the first gets top, bottom and left, the middle one top and bottom, the last top,
// bottom and right; a sole column gets all four sides.
int ListViewItemBorder::getBorder(bool firstColumn, bool lastColumn) const
{
    if (border_ != Auto)
        return border_;
    int flags = Top | Bottom;
    if (firstColumn)
        flags |= Left;
    if (lastColumn)
        flags |= Right;
    return flags;
}

ListViewItemCommon::ListViewItemCommon(QTreeWidgetItem& item) : item_(item) {}

void ListViewItemCommon::sizeColumns(int columns)
{
    toolTipTexts_.resize(columns);
    shortenedTexts_.resize(columns);
}

void ListViewItemCommon::setToolTipText(int column, const std::u16string& text)
{
    // Unlike setShortenedText, this doesn't grow the list: a text for a column beyond the size set
    // by sizeColumns is dropped.
    if (column < 0 || static_cast<std::size_t>(column) >= toolTipTexts_.size())
        return;
    toolTipTexts_[column] = text;
}

// An explicit tool tip comes first; otherwise a cell drawn shortened shows its full text, and a
// cell that fits shows none.
std::u16string ListViewItemCommon::getToolTipText(int column) const
{
    if (column < 0)
        return {};
    const auto index = static_cast<std::size_t>(column);
    if (index < toolTipTexts_.size() && !toolTipTexts_[index].empty())
        return toolTipTexts_[index];
    // The shortened text only signals that the cell was cut; the tool tip is read from the item,
    // so it follows later text changes.
    if (index < shortenedTexts_.size() && !shortenedTexts_[index].empty())
        return item_.text(column).toStdU16String();
    return {};
}

void ListViewItemCommon::setShortenedText(int column, const std::u16string& text)
{
    if (column < 0)
        return;
    if (static_cast<std::size_t>(column) >= shortenedTexts_.size())
        shortenedTexts_.resize(column + 1);
    shortenedTexts_[column] = text;
}

std::u16string ListViewItemCommon::getShortenedText(int column) const
{
    return column >= 0 && static_cast<std::size_t>(column) < shortenedTexts_.size() ? shortenedTexts_[column]
                                                                                    : std::u16string();
}

Qt3ListView* ListViewItemCommon::getListView() const { return downcast<Qt3ListView>(item_.treeWidget()); }

int ListViewItemCommon::getColumnPosition(int logical) const
{
    const Qt3ListView* view = getListView();
    return view ? view->getColumnPosition(logical) : logical;
}

// The item is in no tree yet, so the derived constructor has to insert it and then call attached()
// itself.
Qt3ItemBase::Qt3ItemBase(int type) : QTreeWidgetItem(type), ListViewItemCommon(static_cast<QTreeWidgetItem&>(*this)) {}

Qt3ItemBase::Qt3ItemBase(QTreeWidgetItem* parent, QTreeWidgetItem* after, int type)
    : QTreeWidgetItem(parent, after, type), ListViewItemCommon(static_cast<QTreeWidgetItem&>(*this))
{
    attached();
}

// Without a view the size becomes 0, which also discards tool tips and shortened texts stored so
// far.
void Qt3ItemBase::attached() { sizeColumns(treeWidget() ? treeWidget()->columnCount() : 0); }

void Qt3ItemBase::setText(int column, const std::u16string& text)
{
    if (column < 0)
        return;
    QTreeWidgetItem::setText(column, toQString(text));
}

std::u16string Qt3ItemBase::getText(int column) const
{
    return column < 0 ? std::u16string() : text(column).toStdU16String();
}

bool Qt3ItemBase::isReadOnly() const
{
    const Qt3ListView* view = getListView();
    return view && view->isReadOnly();
}

// Does nothing, because the state is taken from the view.
void Qt3ItemBase::setReadOnly(bool) {}

void Qt3ItemBase::setRenameEnabled(int column, bool enabled)
{
    if (column < 0)
        return;
    if (static_cast<std::size_t>(column) >= renameEnabled_.size())
        renameEnabled_.resize(column + 1, false);
    renameEnabled_[column] = enabled;
    // The view opens an editor only for an editable cell, and only while renaming.
    if (enabled)
        setFlags(flags() | Qt::ItemIsEditable);
}

bool Qt3ItemBase::renameEnabled(int column) const
{
    return column >= 0 && static_cast<std::size_t>(column) < renameEnabled_.size() && renameEnabled_[column];
}

// Renaming starts only from a key press in a writable view, and only in a column enabled for it;
// otherwise the call has no effect.
void Qt3ItemBase::startRename(int column)
{
    Qt3ListView* view = getListView();
    if (!view || !renameEnabled(column) || !view->isInKeyPress() || view->isReadOnly())
        return;
    // Set before editItem, since the view decides within that call whether an editor may open.
    renaming_ = true;
    view->editItem(this, column);
    // editItem returns no result, so the view's state has to tell whether renaming really began.
    if (!view->isEditing())
        renaming_ = false; // no editor opened
}

void Qt3ItemBase::setMultiLinesEnabled(bool enabled)
{
    if (enabled == multiLines_)
        return;
    multiLines_ = enabled;
    if (QTreeWidget* view = treeWidget())
        view->viewport()->update();
}

void Qt3ItemBase::okRename(int) { renaming_ = false; }

void Qt3ItemBase::cancelRename(int) { renaming_ = false; }

void Qt3ItemBase::borderChanged()
{
    if (QTreeWidget* view = treeWidget())
        view->viewport()->update();
}

Qt3ListViewItem::Qt3ListViewItem(Qt3ListView* parent) : Qt3ItemBase(itemType)
{
    if (parent)
        parent->QTreeWidget::insertTopLevelItem(0, this);
    attached();
}

Qt3ListViewItem::Qt3ListViewItem(QTreeWidgetItem* parent, QTreeWidgetItem* after) : Qt3ItemBase(parent, after, itemType)
{}

Qt3ListViewItem::Qt3ListViewItem(Qt3ListView* parent, QTreeWidgetItem* after, const std::u16string& text0,
                                 const std::u16string& text1, const std::u16string& text2, const std::u16string& text3,
                                 const std::u16string& text4, const std::u16string& text5, const std::u16string& text6,
                                 const std::u16string& text7)
    : Qt3ItemBase(itemType)
{
    if (parent) {
        // A null after, or one that isn't a top-level item, gives -1 and so inserts at 0; an after
        // at index 2 inserts at 3.
        const int afterIndex = after ? parent->indexOfTopLevelItem(after) : -1;
        parent->QTreeWidget::insertTopLevelItem(afterIndex + 1, this);
    }
    attached();
    const std::u16string* texts[] = {&text0, &text1, &text2, &text3, &text4, &text5, &text6, &text7};
    for (int column = 0; column < 8; ++column)
        if (!texts[column]->empty())
            setText(column, *texts[column]);
}

void Qt3ListViewItem::insertChildItem(QTreeWidgetItem* item) { insertChild(0, item); }

// Returns null if the item isn't a direct child; otherwise the caller owns the item taken out.
QTreeWidgetItem* Qt3ListViewItem::takeChildItem(QTreeWidgetItem* item)
{
    const int index = indexOfChild(item);
    return index < 0 ? nullptr : takeChild(index);
}

Qt3CheckListItem::Qt3CheckListItem(Qt3ListView* parent, Type type) : Qt3ItemBase(itemType), checkType_(type)
{
    Qt::ItemFlags itemFlags = flags() | Qt::ItemIsUserCheckable;
    if (type == CheckBoxController)
        itemFlags |= Qt::ItemIsAutoTristate;
    setFlags(itemFlags);
    settingState_ = true;
    QTreeWidgetItem::setData(0, Qt::CheckStateRole, Qt::Unchecked);
    settingState_ = false;
    if (parent)
        parent->QTreeWidget::insertTopLevelItem(0, this);
    attached();
}

void Qt3CheckListItem::setOn(bool on)
{
    if (isReadOnly())
        return;
    settingState_ = true;
    QTreeWidgetItem::setData(0, Qt::CheckStateRole, on ? Qt::Checked : Qt::Unchecked);
    settingState_ = false;
    if (on && checkType_ == RadioButton) {
        // One radio button of a group is on: the others switch off.
        QTreeWidgetItem* group = parent();
        QTreeWidget* view = treeWidget();
        const int count = group ? group->childCount() : (view ? view->topLevelItemCount() : 0);
        for (int i = 0; i < count; ++i) {
            QTreeWidgetItem* sibling = group ? group->child(i) : view->topLevelItem(i);
            // The type has to be tested before the cast, as siblings may be of other classes. The
            // nested setOn(false) skips this loop, so the recursion ends after one level.
            if (sibling != this && sibling->type() == itemType &&
                static_cast<Qt3CheckListItem*>(sibling)->checkType_ == RadioButton)
                static_cast<Qt3CheckListItem*>(sibling)->setOn(false);
        }
    }
}

void Qt3CheckListItem::activate() { setOn(!isOn()); }

void Qt3CheckListItem::setData(int column, int role, const QVariant& value)
{
    // settingState_ marks writes made by setOn itself, which pass straight to the base class;
    // other changes of the check state in column 0 are turned into setOn calls.
    if (role == Qt::CheckStateRole && column == 0 && !settingState_) {
        if (isReadOnly())
            return; // the user's toggle of a read-only item
        setOn(value.toInt() == Qt::Checked);
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}

bool isListViewItemKindOf(const QTreeWidgetItem* item, Uid uid)
{
    // The cast below relies on these two type numbers, so no class outside Qt3ItemBase may use
    // them.
    if (!item || (item->type() != Qt3ListViewItem::itemType && item->type() != Qt3CheckListItem::itemType))
        return false;
    return static_cast<const Qt3ItemBase*>(item)->isOfType(uid);
}

} // namespace kvr::ui::qt
