#pragma once
// The items of the framework's list view, rebuilt on QTreeWidgetItem: the plain item
// (type 1002) and the check-list item (type 1001), with the two mix-ins they share:
// grid lines around cells, and per-column tool-tip and shortened texts. Items take
// and give texts as wide strings, are read-only exactly when their view is, and
// start renaming only from the keyboard.

#include "kvr/Identifiable.h"
#include "kvr/ui/qt/ReadOnly.h"

#include <QTreeWidgetItem>

#include <string>
#include <vector>

class QPainter;
class QRect;

namespace kvr::ui::qt {

class Qt3ListView;

// Grid lines around the cells of an item.
class ListViewItemBorder {
public:
    enum BorderFlag : int {
        Left = 1,    // only in column 0
        Top = 2,     // only when the item directly above is deeper in the tree
        Right = 4,   // at width - 1
        Bottom = 8,  // at height - 1, unless the item directly below is shallower
        Auto = 4096, // top and bottom everywhere, left in the first and right in the last column
    };

    virtual void setBorder(int flags);
    virtual ~ListViewItemBorder() = default;

    int getBorderFlags() const { return border_; }
    // The flags of one cell: Auto becomes 10, 11 (first column), 14 (last column) or 15
    // (the only column); any other value as it is.
    int getBorder(bool firstColumn, bool lastColumn) const;

protected:
    // Asks the view to repaint after a change of the flags.
    virtual void borderChanged() {}

private:
    int border_ = 0;
};

// Per-column tool-tip texts and the texts last painted shortened.
class ListViewItemCommon {
public:
    explicit ListViewItemCommon(QTreeWidgetItem& item);
    virtual ~ListViewItemCommon() = default;

    // One empty entry per column.
    void sizeColumns(int columns);
    // A column outside the item's columns changes nothing.
    void setToolTipText(int column, const std::u16string& text);
    // The explicit tip; else the full text when the cell shows it shortened; else empty.
    std::u16string getToolTipText(int column) const;
    // Empty when the cell showed its whole text.
    void setShortenedText(int column, const std::u16string& text);
    std::u16string getShortenedText(int column) const;

    // Null when the item is in no view.
    Qt3ListView* getListView() const;
    int getColumnPosition(int logical) const;

private:
    QTreeWidgetItem& item_;
    std::vector<std::u16string> toolTipTexts_;
    std::vector<std::u16string> shortenedTexts_;
};

// What the framework's items share beyond the mix-ins: wide-string texts, the
// view's read-only state and renaming from the keyboard only.
class Qt3ItemBase : public QTreeWidgetItem,
                    public ListViewItemBorder,
                    public kvr::ui::ReadOnlyBase,
                    public ListViewItemCommon,
                    public kvr::Identifiable {
public:
    using QTreeWidgetItem::setText;

    virtual void setText(int column, const std::u16string& text);
    virtual std::u16string getText(int column) const;

    // The view's state; setting it on an item does nothing.
    bool isReadOnly() const override;
    void setReadOnly(bool readOnly) override;

    void setRenameEnabled(int column, bool enabled);
    bool renameEnabled(int column) const;
    // Starts editing the cell only inside the view's key handling and while the view
    // is not read-only.
    virtual void startRename(int column);
    virtual void okRename(int column);
    virtual void cancelRename(int column);
    bool isRenaming() const { return renaming_; }

    virtual int rtti() const { return type(); }
    // An item of several lines draws the texts of its cells from the top of the row,
    // not centred, so that the lines of all cells start together.
    void setMultiLinesEnabled(bool enabled);
    bool multiLinesEnabled() const { return multiLines_; }
    // Pixels the row gets beyond the height its cells need.
    virtual int getExtraHeight() const { return 0; }

protected:
    Qt3ItemBase(int type);
    Qt3ItemBase(QTreeWidgetItem* parent, QTreeWidgetItem* after, int type);

    void borderChanged() override;
    // Sizes the per-column texts once the item is in its view.
    void attached();

private:
    std::vector<bool> renameEnabled_;
    bool renaming_ = false;
    bool multiLines_ = false;
};

class Qt3ListViewItem : public Qt3ItemBase {
public:
    static constexpr int itemType = 1002;
    static constexpr Uid uid = 0xA0019;

    // At the top of the view, as new unsorted items go.
    explicit Qt3ListViewItem(Qt3ListView* parent);
    // Under parent, after `after` (first when null).
    Qt3ListViewItem(QTreeWidgetItem* parent, QTreeWidgetItem* after);
    Qt3ListViewItem(Qt3ListView* parent, QTreeWidgetItem* after, const std::u16string& text0,
                    const std::u16string& text1 = {}, const std::u16string& text2 = {},
                    const std::u16string& text3 = {}, const std::u16string& text4 = {},
                    const std::u16string& text5 = {}, const std::u16string& text6 = {},
                    const std::u16string& text7 = {});

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"Qt3ListViewItem"; }

    virtual void insertChildItem(QTreeWidgetItem* item);
    virtual QTreeWidgetItem* takeChildItem(QTreeWidgetItem* item);
};

// A check box (or radio button) in column 0 that a read-only view keeps as it is.
class Qt3CheckListItem : public Qt3ItemBase {
public:
    static constexpr int itemType = 1001;
    static constexpr Uid uid = 0xA001A;

    enum Type : int { RadioButton = 0, CheckBox = 1, RadioButtonController = 2, CheckBoxController = 3 };

    Qt3CheckListItem(Qt3ListView* parent, Type type);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"Qt3CheckListItem"; }

    Type getCheckType() const { return checkType_; }
    bool isOn() const { return checkState(0) == Qt::Checked; }
    // Nothing while the item is read-only; a radio button switches its siblings off.
    virtual void setOn(bool on);
    // The user's toggle: the same as setOn with the other state.
    virtual void activate();

    // Ticking by the user arrives here; refused while read-only.
    void setData(int column, int role, const QVariant& value) override;

private:
    Type checkType_;
    bool settingState_ = false;
};

// For a framework item (type 1001 or 1002), whether its class identity is `uid`;
// false for null and for any other item.
bool isListViewItemKindOf(const QTreeWidgetItem* item, Uid uid);

} // namespace kvr::ui::qt
