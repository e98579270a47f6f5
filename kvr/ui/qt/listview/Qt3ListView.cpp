/*
 * Draws and drives a tree list whose delegate uses one cell geometry for painting and clicks and
 * matching widths for measuring. Beside Qt's current item the view keeps an anchor, the item that
 * counts as chosen: key moves carry it along at once, while a mouse press waits for the release to
 * decide. Signals of the model clear kept pointers before rows go and let columns in the Maximum
 * mode grow. The edit operations share one table that feeds announcements, actions and the context
 * menu, and a rename passes from edit through commitData to closeEditor.
 */
#include "kvr/ui/qt/listview/Qt3ListView.h"

#include "kvr/Translation.h"
#include "kvr/base/data/Array.h"
#include "kvr/ui/qt/actions/Action.h"
#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/ImageProvider.h"
#include "kvr/ui/qt/actions/Menu.h"
#include "kvr/ui/qt/listview/Qt3ListViewItem.h"
#include "kvr/ui/qt/TextStyle.h"
#include "kvr/ui/qt/ToQString.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace kvr::ui::qt {

namespace {

// The values index both the rows of editOperations() and editStates_, so the order here and there
// must match. The three paste operations have to stay next to each other, because
// clipboardDataChanged walks from PasteDefaultOp to PasteAsReferenceOp.
enum EditOperation : int { CutOp, CopyOp, PasteDefaultOp, PasteAsValueOp, PasteAsReferenceOp, CreateOp, DeleteOp };

// Counts the parents above the item: a top-level item has depth 0, its child 1 and a grandchild 2.
// The item must not be null.
int depthOf(const QTreeWidgetItem* item)
{
    int depth = 0;
    for (const QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        ++depth;
    return depth;
}

// Has to be asked before a cast to Qt3ItemBase: the type number is what tells the framework's
// items from plain tree items. Null is accepted and gives false, so results of itemAt or
// currentItem can be passed in directly.
bool isFrameworkItem(const QTreeWidgetItem* item)
{
    return item && (item->type() == Qt3ListViewItem::itemType || item->type() == Qt3CheckListItem::itemType);
}

// Where the parts of a framework item's cell go, relative to the cell's top left.
struct CellLayout {
    QRect indicator;         // the check box or radio button; empty without one
    int start = 0;           // where the picture and text begin after the indicator
    QRect pixmap;            // empty without a picture
    int pixmapSpace = 0;     // the picture's width and a margin
    QRect text;              // the rectangle the text is drawn in
    Qt::Alignment alignment; // of the text
};

// Paints the cells of the framework's items as the framework's items lay them out:
// the picture at the margin, or by the column's alignment when the cell has no text;
// texts shortened with the column's ellipsis (remembered for the tool tips), from the
// row's top in an item of several lines; the check box or radio button of check-list
// items, in the read-only colour while their view is read-only; and the grid lines.
class Qt3ListViewDelegate : public QStyledItemDelegate {
public:
    // The room above the texts of an item of several lines.
    static constexpr int multiLineTop = 4;

    explicit Qt3ListViewDelegate(Qt3ListView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QTreeWidgetItem* item = view_->itemFromIndex(index);
        if (!isFrameworkItem(item)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        auto* frameworkItem = static_cast<Qt3ItemBase*>(item);
        const int column = index.column();
        QStyleOptionViewItem cell = cellOption(option, index);
        // The colour goes into all three groups, so that it shows whichever group is chosen below.
        // It changes the copied option alone, not the view's palette.
        if (isCheckListItem(item) && frameworkItem->isReadOnly())
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                cell.palette.setColor(group, QPalette::Text,
                                      view_->palette().color(QPalette::Disabled, QPalette::Text));
        // Both the option and the item must be enabled. A disabled cell takes its colours from the
        // view's palette, so a text colour the item set for itself does not show while it is
        // disabled.
        const bool enabled = (cell.state & QStyle::State_Enabled) && !item->isDisabled();
        const QPalette::ColorGroup group = !enabled                              ? QPalette::Disabled
                                           : (cell.state & QStyle::State_Active) ? QPalette::Active
                                                                                 : QPalette::Inactive;
        const QPalette& colours = enabled ? cell.palette : view_->palette();
        // The selection colour marks a row in its first column; across the row only when
        // the view shows focus in all columns.
        const bool selected = (cell.state & QStyle::State_Selected) && (column == 0 || view_->allColumnsShowFocus());
        const QRect rect = cell.rect;

        // Save and restore bracket the clip, font and pen set here, so that the next cell gets the
        // painter unchanged. The clip keeps a picture or text that is larger than the cell out of
        // its neighbours.
        painter->save();
        painter->setClipRect(rect);
        if (cell.backgroundBrush.style() != Qt::NoBrush)
            painter->fillRect(rect, cell.backgroundBrush);
        // Painted after the item's own background, so that the selection covers it; the text
        // colour below is chosen to match.
        if (selected)
            painter->fillRect(rect, colours.brush(group, QPalette::Highlight));
        const QColor textColour = colours.color(group, selected ? QPalette::HighlightedText : QPalette::Text);

        // The layout counts from the cell's corner as (0, 0), so each part is moved by the cell's
        // position when it is drawn. editorEvent builds the same layout, which is why a click is
        // tested against exactly the box drawn here.
        const CellLayout layout = layOut(cell, *frameworkItem, column);
        if (!layout.indicator.isEmpty())
            drawIndicator(*painter, cell, static_cast<const Qt3CheckListItem&>(*frameworkItem),
                          layout.indicator.translated(rect.topLeft()));
        if (!layout.pixmap.isEmpty())
            cell.icon.paint(painter, layout.pixmap.translated(rect.topLeft()), Qt::AlignCenter,
                            enabled ? QIcon::Normal : QIcon::Disabled);

        // This copy is cut in place by elideText, whose result tells whether it was cut; the text
        // drawn below is therefore the shortened one. A column narrower than its margins leaves no
        // positive width, and then no shortening is tried.
        std::u16string text = cell.text.toStdU16String();
        const FontMetrics metrics(cell.font);
        const int width = layout.text.width();
        const bool shortened =
            width > 0 &&
            metrics.elideText(text, width, false, FontMetrics::ElideMode(view_->getColumnElideMode(column)));
        // Stored on each painting, also when the text fits: the empty string then clears what a
        // painting in a narrower column had left behind.
        frameworkItem->setShortenedText(column, shortened ? text : std::u16string());
        if (!text.empty()) {
            painter->setFont(cell.font);
            painter->setPen(textColour);
            painter->drawText(layout.text.translated(rect.topLeft()), int(layout.alignment), toQString(text));
        }

        if (cell.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Takes over just the part that both kinds of option share, such as state and palette;
            // the rectangle and the background colour are set for the focus frame afterwards.
            focus.QStyleOption::operator=(cell);
            focus.rect = rect;
            // Some styles draw the focus frame only when the focus came from the keyboard; with
            // this flag they also draw it after a mouse click.
            focus.state |= QStyle::State_KeyboardFocusChange;
            focus.backgroundColor = colours.color(group, selected ? QPalette::Highlight : QPalette::Window);
            view_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view_);
        }
        painter->restore();

        // The border comes after restore() because in column 0 it reaches left into the tree's
        // indentation, outside the cell, where the clip set above would cut it off.
        const int flags = frameworkItem->getBorderFlags();
        if (flags != 0)
            drawBorder(*painter, cell, *item, frameworkItem->getBorder(column == 0, column == view_->columnCount() - 1),
                       column);
    }

    // Starts from Qt's size, replaces the width by the one cellWidth computes and then only raises
    // the height, so that extra height, several lines and the check box each find room.
    // growColumnsFor relies on this width for columns in the Maximum mode.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QTreeWidgetItem* item = view_->itemFromIndex(index);
        if (!isFrameworkItem(item))
            return size;
        const auto& frameworkItem = *static_cast<const Qt3ItemBase*>(item);
        const QStyleOptionViewItem cell = cellOption(option, index);
        size.setWidth(cellWidth(cell, &frameworkItem, index.column()));
        size.rheight() += frameworkItem.getExtraHeight();
        // With three lines that measure 45 pixels together, the row becomes at least 4 + 45 = 49
        // pixels high. An item without text in this column adds nothing.
        if (frameworkItem.multiLinesEnabled() && !cell.text.isEmpty()) // the lines below the room above them
            size.setHeight(std::max(
                size.height(),
                multiLineTop + QFontMetrics(cell.font).boundingRect(QRect(), Qt::AlignLeft, cell.text).height()));
        // A box of 13 pixels asks for a row of at least 15. The height is that of indicatorSize,
        // so a radio-button controller asks for its larger or smaller room in the same way.
        if (isCheckListItem(item) && index.column() == 0) // a pixel above and below the box
            size.setHeight(
                std::max(size.height(), indicatorSize(static_cast<const Qt3CheckListItem&>(frameworkItem)) + 2));
        return size;
    }

    // The width of a cell of the framework's items with the option's text and picture
    // (without an item: no check indicator).
    int cellWidth(const QStyleOptionViewItem& cell, const Qt3ItemBase* item, int column) const
    {
        const int margin = view_->itemMargin();
        int start = 0;
        if (item && column == 0 && isCheckListItem(item))
            start = indicatorStart(*static_cast<const Qt3CheckListItem*>(item), !cell.icon.isNull());
        const int pixmapSpace = cell.icon.isNull() ? 0 : cell.decorationSize.width() + margin;
        // Measured as the shortening measures, in fractions of a pixel, so that a cell of
        // this width keeps its text.
        const QFontMetricsF metrics(cell.font);
        qreal textWidth = 0;
        // A text of several lines needs the width of its longest line, not the sum. The split
        // works on line feeds, which is why cellOption puts them back into the text.
        for (const QString& line : cell.text.split(QLatin1Char('\n')))
            textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
        return start + pixmapSpace + static_cast<int>(std::ceil(textWidth)) + 2 * margin;
    }

    // A click on the drawn check box or radio button, or the space key, toggles it.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        QTreeWidgetItem* item = view_->itemFromIndex(index);
        if (!isFrameworkItem(item))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        // The item must be enabled and let the user check it, otherwise neither mouse nor keyboard
        // changes it. Column 0 is the one that has a box.
        if (!isCheckListItem(item) || index.column() != 0 || !(item->flags() & Qt::ItemIsUserCheckable) ||
            !(item->flags() & Qt::ItemIsEnabled))
            return false;
        const auto& checkItem = *static_cast<const Qt3CheckListItem*>(item);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const QStyleOptionViewItem cell = cellOption(option, index);
            const QRect indicator = layOut(cell, checkItem, 0).indicator.translated(cell.rect.topLeft());
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A radio-button controller gets an empty indicator from layOut, so a click does not
            // toggle it. The space key below is not tied to a drawn box.
            if (mouse->button() != Qt::LeftButton || indicator.isEmpty() ||
                !indicator.contains(mouse->position().toPoint()))
                return false;
            // The press is reported as handled without a change. A double click thus toggles
            // twice: once with the first release and once with the release after the second press,
            // which arrives as MouseButtonDblClick.
            if (event->type() != QEvent::MouseButtonRelease)
                return true; // the toggle comes with the release
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
            break;
        }
        default:
            return false;
        }
        // The new value depends on isOn() alone: an item that is on becomes unchecked, an item in
        // another state becomes checked.
        return model->setData(index, checkItem.isOn() ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

private:
    static bool isCheckListItem(const QTreeWidgetItem* item) { return item->type() == Qt3CheckListItem::itemType; }

    // The option of a framework item's cell: its text with its line feeds, and the
    // alignment the item gave the cell. Without one a cell is aligned left with no
    // vertical flag, as a column is by default (the view would add vertical centring).
    QStyleOptionViewItem cellOption(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // initStyleOption has turned the line feeds into Unicode line separators. The item's own
        // text replaces that version, since cellWidth splits at line feeds; the index must belong
        // to an item, as it is not tested here.
        cell.text = view_->itemFromIndex(index)->text(index.column());
        if (!index.data(Qt::TextAlignmentRole).isValid())
            cell.displayAlignment = Qt::AlignLeft;
        return cell;
    }

    // The box of a check box or radio button; the controller of radio buttons has room
    // of its own size.
    int indicatorSize(const Qt3CheckListItem& item) const
    {
        return view_->style()->pixelMetric(item.getCheckType() == Qt3CheckListItem::RadioButtonController
                                               ? QStyle::PM_SmallIconSize
                                               : QStyle::PM_IndicatorWidth,
                                           nullptr, view_);
    }

    // Where the text area of column 0 begins: after the margin, the box and 4 pixels;
    // at 0 for a radio-button controller with a picture.
    int indicatorStart(const Qt3CheckListItem& item, bool hasPixmap) const
    {
        // With a picture the controller gives up the room for a box, and the picture starts at the
        // margin. Otherwise, with a margin of 3 and a box of 13 pixels, the text area begins at 3
        // + 13 + 4 = 20.
        if (item.getCheckType() == Qt3CheckListItem::RadioButtonController && hasPixmap)
            return 0;
        return view_->itemMargin() + indicatorSize(item) + 4;
    }

    // Works from left to right: indicator, then picture, then text, each starting where the one
    // before ends. The alignments have to be settled first, because both the box and the picture
    // depend on them.
    CellLayout layOut(const QStyleOptionViewItem& cell, const Qt3ItemBase& item, int column) const
    {
        CellLayout layout;
        const int margin = view_->itemMargin();
        const int width = cell.rect.width();
        const int height = cell.rect.height();
        const bool multiLine = item.multiLinesEnabled();

        // A picture without a vertical flag stands in the middle of the row, also in
        // an item of several lines, whose texts start at the top.
        Qt::Alignment pictureAlignment = cell.displayAlignment;
        // Vertical centring that was set explicitly becomes top alignment in an item of several
        // lines, for the picture as well as for the texts.
        if (multiLine && (pictureAlignment & Qt::AlignVCenter))
            pictureAlignment = (pictureAlignment & ~Qt::AlignVertical_Mask) | Qt::AlignTop;
        // From here the two differ: the text gets a vertical flag when it has none, while
        // pictureAlignment stays without one, and this is what puts the picture in the middle
        // further down.
        Qt::Alignment alignment = pictureAlignment;
        if (!(alignment & Qt::AlignVertical_Mask))
            alignment |= multiLine ? Qt::AlignTop : Qt::AlignVCenter;
        layout.alignment = alignment;

        if (column == 0 && isCheckListItem(&item)) {
            const auto& checkItem = static_cast<const Qt3CheckListItem&>(item);
            const int box = indicatorSize(checkItem);
            layout.start = indicatorStart(checkItem, !cell.icon.isNull());
            // A controller reserves its start but keeps an empty indicator, so that neither
            // painting nor clicking finds a box there.
            if (checkItem.getCheckType() != Qt3CheckListItem::RadioButtonController) {
                // Indented by 3 pixels, unless the item belongs to a radio-button controller.
                const QTreeWidgetItem* parent = checkItem.parent();
                const bool inController = parent && isCheckListItem(parent) &&
                                          static_cast<const Qt3CheckListItem*>(parent)->getCheckType() ==
                                              Qt3CheckListItem::RadioButtonController;
                const int x = inController ? 0 : 3;
                // The height taken for the first line, used to place the box beside it when the
                // text starts at the top. With a font height of 15 and a margin of 3 it is 20, so
                // a box of 13 begins at (20 - 13) / 2 = 3.
                const int firstLine = QFontMetrics(cell.font).height() + 2 + margin;
                const int y = (alignment & Qt::AlignVCenter) ? (height - box) / 2 : std::max(0, (firstLine - box) / 2);
                layout.indicator = QRect(x, y, box, box);
            }
        }

        const int area = width - layout.start;
        if (!cell.icon.isNull()) {
            const QSize size = cell.decorationSize;
            int x = margin;
            // Beside a text the picture stays at the margin; alone it follows the column's
            // alignment. In an area of 100 pixels with a margin of 3, a picture 16 wide begins at
            // 100 - 6 - 16 - 3 = 75 when aligned right and at (100 - 16 - 3) / 2 = 40 when
            // centred.
            if (cell.text.isEmpty()) {
                if (alignment & Qt::AlignRight)
                    x = area - 2 * margin - size.width() - margin;
                else if (alignment & Qt::AlignHCenter)
                    x = (area - size.width() - margin) / 2;
            }
            // The middle is the default and stands unless the alignment names top or bottom: a
            // picture 16 high in a row of 20 begins at 2. A picture higher than the row gets a
            // negative start here and is clipped evenly at both ends.
            int y = (height - size.height()) / 2;
            if (pictureAlignment & Qt::AlignBottom)
                y = height - size.height();
            else if (pictureAlignment & Qt::AlignTop)
                y = 0;
            layout.pixmap = QRect(QPoint(layout.start + x, y), size);
            layout.pixmapSpace = size.width() + margin;
        }
        // The room above the lines of a multi-line item is taken from the text's
        // height, so that a text aligned to the bottom ends at the row's bottom rather
        // than below it, cut off.
        const int top = multiLine ? multiLineTop : 0;
        // Without an indicator, in a cell 100 wide with a margin of 3 and a picture of 16,
        // pixmapSpace is 19: the text begins at 22, is 100 - 19 - 6 = 75 wide and ends a margin
        // before the cell does. In a very narrow column the width can be negative, so paint tests
        // it before shortening.
        layout.text = QRect(layout.start + layout.pixmapSpace + margin, top, area - layout.pixmapSpace - 2 * margin,
                            height - top);
        return layout;
    }

    // Builds the state from the item and the view rather than taking the cell's, so that the box
    // shows just its check state, selection, enabling and whether the window is active. The
    // rectangle is already in the painter's coordinates.
    void drawIndicator(QPainter& painter, const QStyleOptionViewItem& cell, const Qt3CheckListItem& item,
                       const QRect& box) const
    {
        QStyle::State state = QStyle::State_None;
        switch (item.checkState(0)) {
        case Qt::Checked:
            state |= QStyle::State_On;
            break;
        case Qt::PartiallyChecked:
            state |= QStyle::State_NoChange;
            break;
        default:
            state |= QStyle::State_Off;
        }
        if (item.isSelected())
            state |= QStyle::State_Selected;
        if (!item.isDisabled() && view_->isEnabled())
            state |= QStyle::State_Enabled;
        if (view_->window()->isActiveWindow())
            state |= QStyle::State_Active;
        const QStyle* style = view_->style();
        if (item.getCheckType() == Qt3CheckListItem::RadioButton) {
            QStyleOptionButton radio;
            radio.initFrom(view_);
            radio.palette = cell.palette;
            radio.rect = box;
            radio.state = state;
            style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, &painter, view_);
        } else {
            // Starting from the cell's option gives the style the palette and the other view
            // settings; only the rectangle and the state are those of the box.
            QStyleOptionViewItem check = cell;
            check.rect = box;
            check.state = state;
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, &painter, view_);
        }
    }

    // Draws the lines so that two neighbouring rows which both have top and bottom borders share
    // one line instead of drawing it twice. Rows of equal depth are parted by the bottom line of
    // the upper one. Where the depth changes, the line comes from the row nearer the root, since
    // its line starts further left and spans both.
    void drawBorder(QPainter& painter, const QStyleOptionViewItem& cell, QTreeWidgetItem& item, int flags,
                    int column) const
    {
        QRect rect = cell.rect;
        if (column == 0) // the tree's indentation belongs to the first cell
            rect.setLeft(view_->visualItemRect(&item).left());
        painter.save();
        painter.setPen(QPen(cell.palette.color(QPalette::Dark), 1, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        const int depth = depthOf(&item);
        if ((flags & ListViewItemBorder::Left) && column == 0)
            painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
        const QTreeWidgetItem* above = view_->itemAbove(&item);
        // After a child of depth 1 follows an item of depth 0: the item above is deeper, so this
        // item draws its top line. The first row has nothing above it and draws none.
        if ((flags & ListViewItemBorder::Top) && above && depthOf(above) > depth)
            painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
        if (flags & ListViewItemBorder::Right)
            painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        const QTreeWidgetItem* below = view_->itemBelow(&item);
        // The counterpart of the test for the top: the child leaves its bottom line out when a
        // shallower row follows, because that row draws its top line there. The last row has
        // nothing below and draws its own.
        if ((flags & ListViewItemBorder::Bottom) && !(below && depthOf(below) < depth))
            painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        painter.restore();
    }

    Qt3ListView* view_;
};

} // namespace

Qt3ListView::Qt3ListView(QWidget* parent, const char* name, Qt::WindowFlags flags) : QTreeWidget(parent)
{
    if (flags)
        setWindowFlags(flags);
    if (name)
        setObjectName(QString::fromLatin1(name));
    // 2 is the state of an operation that is not offered. Starting there makes the first
    // checkAlterableEditActions announce just the operations whose state is something else, unless
    // it is forced.
    for (int& state : editStates_)
        state = 2;
    // A tree widget starts with one column; without this, the first addColumn would create the
    // second.
    setColumnCount(0);
    setRootIsDecorated(false);
    // Rows may differ in height through several lines, extra height or a check box, so Qt must ask
    // for the height of each row instead of reusing the first.
    setUniformRowHeights(false);
    setItemDelegate(new Qt3ListViewDelegate(this));
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    // The header's mouse events go to its viewport, not to the header itself, so the filter has to
    // sit there for eventFilter to see them.
    header()->viewport()->installEventFilter(this);

    connect(this, SIGNAL(currentItemChanged(QTreeWidgetItem*, QTreeWidgetItem*)), this,
            SLOT(onCurrentChanged(QTreeWidgetItem*)));
    connect(model(), SIGNAL(rowsAboutToBeRemoved(const QModelIndex&, int, int)), this,
            SLOT(onRowsAboutToBeRemoved(const QModelIndex&, int, int)));
    connect(model(), SIGNAL(modelAboutToBeReset()), this, SLOT(onModelAboutToBeReset()));
    connect(model(), SIGNAL(rowsInserted(const QModelIndex&, int, int)), this,
            SLOT(onRowsInserted(const QModelIndex&, int, int)));
    connect(model(), SIGNAL(dataChanged(const QModelIndex&, const QModelIndex&, const QList<int>&)), this,
            SLOT(onDataChanged(const QModelIndex&, const QModelIndex&)));

    // The cast holds because createCreateAction makes an Action. Both actions start disabled and
    // follow the states of their operations in checkAlterableEditActions.
    createAction_ = static_cast<Action*>(createCreateAction(this));
    createAction_->setEnabled(false);
    connect(createAction_, SIGNAL(triggered()), this, SLOT(create()));
    deleteAction_ = createStandardAction(EditDeleteAction, this);
    deleteAction_->setEnabled(false);
    connect(deleteAction_, SIGNAL(triggered()), this, SLOT(del()));

    // When single selection becomes empty, checkSelection selects the anchor again. That raises
    // this signal a second time, and the round ends there because something is selected.
    connect(this, SIGNAL(itemSelectionChanged()), this, SLOT(checkSelection()));
}

// The base class still empties and destroys the model after this destructor. Cutting the
// connections first keeps its signals from reaching slots of this class when their members are
// gone.
Qt3ListView::~Qt3ListView() { disconnect(model(), nullptr, this, nullptr); }

// Makes a new action on each call: one for the view itself and one for each context menu that
// offers creating. The parent owns it, so an entry made for a menu goes with that menu.
QAction* Qt3ListView::createCreateAction(QObject* parent)
{
    auto* action = new Action(ImageProvider::getIconSet(5, u"New"), kvr::tr(u"C&reate"), parent);
    action->setObjectName(QStringLiteral("createAction"));
    setActionStatusTip(*action, kvr::tr(u"Create new item"));
    return action;
}

// --- columns ---------------------------------------------------------------------------

int Qt3ListView::addColumn(const std::u16string& label, int width)
{
    const int column = columnCount();
    setColumnCount(column + 1);
    headerItem()->setText(column, toQString(label));
    columnWidthModes_.resize(column + 1, Manual);
    if (width < 0) {
        setColumnWidthMode(column, Maximum);
    } else {
        setColumnWidth(column, width);
    }
    return column;
}

void Qt3ListView::setColumnText(int column, const std::u16string& label)
{
    if (column < 0 || column >= columnCount())
        return;
    headerItem()->setText(column, toQString(label));
}

void Qt3ListView::setColumnText(int column, const QIcon& icon, const std::u16string& label)
{
    if (column < 0 || column >= columnCount())
        return;
    headerItem()->setIcon(column, icon);
    headerItem()->setText(column, toQString(label));
}

// Maximum fits the column to its present contents at once and from then on lets growColumnsFor
// widen it. Switching to Manual keeps the current width and ends the growing. Unknown columns are
// ignored.
void Qt3ListView::setColumnWidthMode(int column, WidthMode mode)
{
    if (column < 0 || column >= columnCount())
        return;
    if (static_cast<std::size_t>(column) >= columnWidthModes_.size())
        columnWidthModes_.resize(column + 1, Manual);
    columnWidthModes_[column] = mode;
    if (mode == Maximum)
        resizeColumnToContents(column);
}

Qt3ListView::WidthMode Qt3ListView::getColumnWidthMode(int column) const
{
    return column >= 0 && static_cast<std::size_t>(column) < columnWidthModes_.size() ? columnWidthModes_[column]
                                                                                      : Manual;
}

// Stores the order for the two translations below; the header's sections are not moved by it.
// Entry n is the logical column shown at position n, so with {2, 0, 1} position 0 gives column 2,
// and column 0 has position 1.
void Qt3ListView::setColumnOrder(const std::vector<int>& order) { columnOrder_ = order; }

int Qt3ListView::getLogicalColumn(int position) const
{
    // Without an order position and column are the same number, and it is returned untested. With
    // an order, a position outside it gives -1.
    if (!columnOrder_)
        return position;
    if (position < 0 || static_cast<std::size_t>(position) >= columnOrder_->size())
        return -1;
    return (*columnOrder_)[position];
}

int Qt3ListView::getColumnPosition(int logical) const
{
    if (!columnOrder_)
        return logical;
    for (std::size_t position = 0; position < columnOrder_->size(); ++position)
        if ((*columnOrder_)[position] == logical)
            return static_cast<int>(position);
    return -1;
}

// The column need not exist yet, so a mode can be set before addColumn; columns skipped over
// shorten at the right. The repaint makes the delegate shorten the texts again and renew what it
// stored for the tool tips.
void Qt3ListView::setColumnElideMode(int column, int mode)
{
    if (column < 0)
        return;
    if (static_cast<std::size_t>(column) >= columnElideModes_.size())
        columnElideModes_.resize(column + 1, FontMetrics::Right);
    columnElideModes_[column] = mode;
    viewport()->update();
}

int Qt3ListView::getColumnElideMode(int column) const
{
    return column >= 0 && static_cast<std::size_t>(column) < columnElideModes_.size() ? columnElideModes_[column]
                                                                                      : FontMetrics::Right;
}

void Qt3ListView::setViewportAcceptDrops(bool accept) { viewport()->setAttribute(Qt::WA_AcceptDrops, accept); }

// Puts the item in front of the others, at row 0.
void Qt3ListView::insertTopLevelItem(QTreeWidgetItem* item) { QTreeWidget::insertTopLevelItem(0, item); }

// Takes the item out without deleting it, so the caller owns it afterwards. Null comes back for an
// item that is not on the top level.
QTreeWidgetItem* Qt3ListView::takeTopLevelItem(QTreeWidgetItem* item)
{
    const int index = indexOfTopLevelItem(item);
    return index < 0 ? nullptr : QTreeWidget::takeTopLevelItem(index);
}

void Qt3ListView::setColumnResizeMode(int mode)
{
    if (mode < 0)
        return;
    // The loop first gives every section a definite mode, which undoes an earlier choice; the
    // settings for the last and the first column then build on it. A negative mode has left
    // everything as it was.
    QHeaderView& sections = *header();
    for (int section = 0; section < sections.count(); ++section)
        sections.setSectionResizeMode(section, mode == AllColumns ? QHeaderView::Stretch : QHeaderView::Interactive);
    sections.setStretchLastSection(mode == LastColumn);
    if (mode == FirstColumn && sections.count() > 0)
        sections.setSectionResizeMode(0, QHeaderView::Stretch);
}

void Qt3ListView::setColumnResizeEnabled(bool enable, int section)
{
    if (section >= 0 && section < header()->count())
        header()->setSectionResizeMode(section, enable ? QHeaderView::Interactive : QHeaderView::Fixed);
}

// Keeps one general setting and a list of the columns that differ from it. After (false, -1) and
// (true, 2) the general setting is false and the list holds 2, so column 2 alone can be clicked;
// (false, 2) then takes it off the list again.
void Qt3ListView::setColumnClickEnabled(bool enable, int section)
{
    // A negative section sets every column.
    if (section < 0) {
        columnsClickable_ = enable;
        columnClickExceptions_.clear();
    } else {
        const auto exception = std::find(columnClickExceptions_.begin(), columnClickExceptions_.end(), section);
        const bool differs = enable != columnsClickable_;
        if (differs && exception == columnClickExceptions_.end())
            columnClickExceptions_.push_back(section);
        else if (!differs && exception != columnClickExceptions_.end())
            columnClickExceptions_.erase(exception);
    }
    // The header's single switch must be on as soon as some section may be clickable. eventFilter
    // narrows it down to the section under the mouse.
    header()->setSectionsClickable(isColumnClickEnabled(-1) || !columnClickExceptions_.empty());
}

bool Qt3ListView::isColumnClickEnabled(int section) const
{
    const bool exception = section >= 0 && std::find(columnClickExceptions_.begin(), columnClickExceptions_.end(),
                                                     section) != columnClickExceptions_.end();
    // An exception turns the general setting around. A negative section is never an exception and
    // so gives the general setting itself.
    return columnsClickable_ != exception;
}

bool Qt3ListView::eventFilter(QObject* watched, QEvent* event)
{
    // The header knows one click setting for all its sections: it is set for the
    // section under the mouse before the header sees the press, and kept until the
    // release, which is what sorts and reports the click.
    const auto type = event->type();
    if (watched == header()->viewport() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove)) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        // A move with a button held down is left out, since changing the setting in the middle of
        // a click would alter what the release does. Beside the sections logicalIndexAt gives -1,
        // which asks for the general setting.
        if (type != QEvent::MouseMove || mouse->buttons() == Qt::NoButton)
            header()->setSectionsClickable(isColumnClickEnabled(header()->logicalIndexAt(mouse->position().toPoint())));
    }
    return QTreeWidget::eventFilter(watched, event);
}

int Qt3ListView::itemMargin() const { return style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1; }

// Computes the width a cell would need without an item for it, so the room of a check box is not
// included. In column 0 the indentation is added: at depth 2 with a decorated root and an
// indentation of 20 that is (2 + 1) * 20 = 60 pixels.
int Qt3ListView::getCellWidth(int column, const std::u16string& text, const QIcon& icon, int depth) const
{
    QStyleOptionViewItem cell;
    initViewItemOption(&cell);
    cell.text = toQString(text);
    cell.icon = icon;
    // The picture counts with the size it can really have within the view's icon size, which may
    // be smaller.
    if (!icon.isNull())
        cell.decorationSize = icon.actualSize(cell.decorationSize);
    int width = 0;
    if (const auto* delegate = dynamic_cast<const Qt3ListViewDelegate*>(itemDelegate()))
        width = delegate->cellWidth(cell, nullptr, column);
    else
        width = fontMetrics().horizontalAdvance(cell.text) + 2 * itemMargin();
    if (column == 0)
        width += (depth + (rootIsDecorated() ? 1 : 0)) * indentation();
    return width;
}

void Qt3ListView::setColumnMovingEnabled(bool enable) { header()->setSectionsMovable(enable); }

void Qt3ListView::setHeaderVisible(bool visible) { setHeaderHidden(!visible); }

// An item counts as its own ancestor here, which the callers that clear pointers rely on. A null
// other gives false.
bool Qt3ListView::isAncestorOf(const QTreeWidgetItem* item, const QTreeWidgetItem* other) const
{
    for (const QTreeWidgetItem* walk = other; walk; walk = walk->parent())
        if (walk == item)
            return true;
    return false;
}

// --- anchor ---------------------------------------------------------------------------

void Qt3ListView::setAnchorItem(QTreeWidgetItem* item)
{
    guardQtEntry("Qt3ListView::setAnchorItem", [&] {
        QTreeWidgetItem* const oldAnchor = anchor_;
        if (item != anchor_) {
            bool allow = true;
            // Receivers may set allow to false, and then nothing has been changed yet. Setting the
            // same anchor again skips the question but still makes it current and selected below.
            emit vetoAnchorChanged(item, anchor_, allow);
            if (!allow)
                return;
        }
        // Selection and current item are noted before signals are blocked, because the changes are
        // announced afterwards by comparing with them. Receivers thus see anchor, current item and
        // selection in their final state, not a step in between.
        const QList<QTreeWidgetItem*> selectedBefore = selectedItems();
        QTreeWidgetItem* const currentBefore = currentItem();
        const bool wasBlocked = blockSignals(true);
        anchor_ = item;
        settingAnchor_ = true;
        if (item)
            setCurrentItem(item);
        settingAnchor_ = false;
        if (!deleting_)
            selectAnchorIfNothingSelected();
        blockSignals(wasBlocked);
        if (currentItem() != currentBefore)
            emit currentItemChanged(currentItem(), currentBefore);
        if (selectedItems() != selectedBefore)
            emit itemSelectionChanged();
        if (anchor_ != oldAnchor)
            emit anchorChanged(anchor_, oldAnchor);
    });
}

// Keeps single selection from staying empty while there is an anchor. The other selection modes
// may have nothing selected and are left alone.
void Qt3ListView::selectAnchorIfNothingSelected()
{
    if (anchor_ && selectionMode() == QAbstractItemView::SingleSelection && selectedItems().isEmpty())
        anchor_->setSelected(true);
}

// Takes the current item back to the anchor after a mouse action or menu that moved it.
// settingAnchor_ keeps onCurrentChanged from treating this as a new choice, so no veto is asked
// for and the anchor stays.
void Qt3ListView::makeAnchorCurrent()
{
    if (!anchor_ || currentItem() == anchor_)
        return;
    settingAnchor_ = true;
    setCurrentItem(anchor_);
    settingAnchor_ = false;
}

void Qt3ListView::onCurrentChanged(QTreeWidgetItem* item)
{
    // A move by keyboard or program takes the anchor along. During a mouse press it must not,
    // because only the release shows whether the press was a click.
    if (!inMousePress_ && !settingAnchor_)
        setAnchorItem(item);
}

// Does nothing while deleteItem is deleting; that method selects the anchor itself when the item
// is gone.
void Qt3ListView::checkSelection()
{
    if (!deleting_)
        selectAnchorIfNothingSelected();
}

// Remembers the item and whether it was expanded before Qt handles the press, since Qt may expand
// or collapse it in the process. inMousePress_ stays set until the release, so the anchor does not
// follow the current item meanwhile.
void Qt3ListView::mousePressEvent(QMouseEvent* event)
{
    guardQtEntry("Qt3ListView::mousePressEvent", [&] {
        inMousePress_ = true;
        if (event->button() == Qt::LeftButton) {
            pressedItem_ = itemAt(event->position().toPoint());
            pressedItemWasOpen_ = pressedItem_ && pressedItem_->isExpanded();
        } else {
            pressedItem_ = nullptr;
            pressedItemWasOpen_ = false;
        }
        QTreeWidget::mousePressEvent(event);
    });
}

void Qt3ListView::mouseReleaseEvent(QMouseEvent* event)
{
    guardQtEntry("Qt3ListView::mouseReleaseEvent", [&] {
        QTreeWidgetItem* released = itemAt(event->position().toPoint());
        if (pressedItem_ && pressedItem_ == released) {
            const bool open = pressedItem_->isExpanded();
            // The same item, expanded or collapsed as before the press: this is a choice of the
            // item. If the press changed that, the user worked the tree and the anchor normally
            // stays.
            if (open == pressedItemWasOpen_)
                setAnchorItem(pressedItem_); // a plain click
            else if (pressedItemWasOpen_ && anchor_ && isAncestorOf(pressedItem_, anchor_->parent()))
                setAnchorItem(pressedItem_); // collapsed above the anchor
        } else if (event->button() != Qt::RightButton) {
            // Pressed and released on different items, or on none: no choice was made, and the
            // current item moved by the press returns to the anchor. The right button is left out
            // so that the context menu's item stays current.
            makeAnchorCurrent();
        }
        QTreeWidget::mouseReleaseEvent(event);
        pressedItem_ = nullptr;
        pressedItemWasOpen_ = false;
        inMousePress_ = false;
    });
}

void Qt3ListView::clear()
{
    guardQtEntry("Qt3ListView::clear", [&] {
        // The pointer is cleared before the signal, and the signal is sent while the items still
        // exist, so receivers can read the old anchor.
        if (QTreeWidgetItem* old = anchor_) {
            anchor_ = nullptr;
            emit anchorChanged(nullptr, old);
        }
        pressedItem_ = nullptr;
        menuItem_ = nullptr;
        menuActive_ = false;
        QTreeWidget::clear();
    });
}

// Deletes an item with its children and moves an anchor inside it to the parent, or to none for a
// top-level item. Null is ignored. The order matters: the anchor leaves first, so that the removal
// reported by the model finds it outside and does not clear it.
void Qt3ListView::deleteItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    if (anchor_ && isAncestorOf(item, anchor_)) {
        QTreeWidgetItem* old = anchor_;
        anchor_ = item->parent();
        emit anchorChanged(anchor_, old);
    }
    if (pressedItem_ && isAncestorOf(item, pressedItem_))
        pressedItem_ = nullptr;
    // Deleting can change Qt's current item and selection. The flag stops the selecting of the
    // anchor in the meantime; it is made up for once the item is gone.
    deleting_ = true;
    delete item;
    deleting_ = false;
    selectAnchorIfNothingSelected();
}

// Drops the pointers into a subtree that is about to leave. Unlike in deleteItem the anchor goes
// to none, not to the parent. A rename in progress loses its item, so closeEditor later reports to
// nobody.
void Qt3ListView::forgetItemsIn(QTreeWidgetItem* removed)
{
    if (anchor_ && isAncestorOf(removed, anchor_)) {
        QTreeWidgetItem* old = anchor_;
        anchor_ = nullptr;
        emit anchorChanged(nullptr, old);
    }
    if (pressedItem_ && isAncestorOf(removed, pressedItem_))
        pressedItem_ = nullptr;
    if (menuItem_ && isAncestorOf(removed, menuItem_)) {
        menuItem_ = nullptr;
        menuActive_ = false;
    }
    if (renamingItem_ && isAncestorOf(removed, renamingItem_))
        renamingItem_ = nullptr;
}

void Qt3ListView::onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    // Items leave the view by other means than deleteItem and clear: no pointer of the
    // view may outlive them.
    QTreeWidgetItem* parentItem = parent.isValid() ? itemFromIndex(parent) : invisibleRootItem();
    if (!parentItem)
        return;
    for (int row = first; row <= last && row < parentItem->childCount(); ++row)
        forgetItemsIn(parentItem->child(row));
}

void Qt3ListView::growColumnsFor(const QModelIndex& parent, int first, int last, int firstColumn, int lastColumn)
{
    // A column in the Maximum mode grows to the widest cell it has shown; only the new
    // or changed cells are measured, so that filling a long list stays linear.
    for (int column = std::max(firstColumn, 0); column <= lastColumn && column < columnCount(); ++column) {
        // Manual columns keep the width they were given, however wide the new cells are.
        if (getColumnWidthMode(column) != Maximum)
            continue;
        // Starting from the present width means that a column grows but does not shrink here when
        // its widest cell goes.
        int widest = columnWidth(column);
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = model()->index(row, column, parent);
            int width = itemDelegate()->sizeHint(viewOptionsFor(index), index).width();
            if (column == 0) {
                int depth = rootIsDecorated() ? 1 : 0;
                // The delegate measures the bare cell, so the indentation is added from the levels
                // above. A grandchild has two parent indexes; with a decorated root that makes a
                // depth of 3.
                for (QModelIndex up = parent; up.isValid(); up = up.parent())
                    ++depth;
                width += depth * indentation();
            }
            widest = std::max(widest, width);
        }
        // A column that is wide enough already is left untouched, which spares a new layout for
        // most insertions.
        if (widest > columnWidth(column))
            setColumnWidth(column, widest);
    }
}

// Gives the view's general settings, the same for each index and without a rectangle; that is
// enough for measuring.
QStyleOptionViewItem Qt3ListView::viewOptionsFor(const QModelIndex&) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return option;
}

void Qt3ListView::showEvent(QShowEvent* event)
{
    // A column in the Maximum mode shows its whole header too. The header's room is only
    // known now: turning sorting off and on again (to fill a list unsorted) hides and
    // shows the sort indicator, and the style may have changed the font.
    if (!header()->isHidden())
        for (int column = 0; column < columnCount(); ++column)
            if (getColumnWidthMode(column) == Maximum && columnWidth(column) < header()->sectionSizeHint(column))
                setColumnWidth(column, header()->sectionSizeHint(column));
    QTreeWidget::showEvent(event);
}

// New rows can be wider in each column, so the whole range is measured, while onDataChanged below
// limits it to the changed columns.
void Qt3ListView::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    growColumnsFor(parent, first, last, 0, columnCount() - 1);
}

void Qt3ListView::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (topLeft.isValid() && bottomRight.isValid())
        growColumnsFor(topLeft.parent(), topLeft.row(), bottomRight.row(), topLeft.column(), bottomRight.column());
}

void Qt3ListView::onModelAboutToBeReset() { forgetItemsIn(invisibleRootItem()); }

// --- keyboard and renaming -------------------------------------------------------------

void Qt3ListView::keyPressEvent(QKeyEvent* event)
{
    guardQtEntry("Qt3ListView::keyPressEvent", [&] {
        // Puts the flag back on every way out, including the early return for F2. Restoring the
        // old value instead of false keeps a nested key press from ending the outer one's mark.
        struct Restore {
            bool& flag;
            bool saved;
            ~Restore() { flag = saved; }
        } restore{inKeyPress_, inKeyPress_};
        inKeyPress_ = true;
        QTreeWidgetItem* item = currentItem();
        if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier && isFrameworkItem(item)) {
            // startRename lets the item decide whether it can be renamed. Returning here keeps Qt
            // from also handling F2 as its own edit key.
            static_cast<Qt3ItemBase*>(item)->startRename(0); // F2 renames the first column
            return;
        }
        QTreeWidget::keyPressEvent(event);
    });
}

bool Qt3ListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Editors open only for a rename that an item accepted; never by a click.
    QTreeWidgetItem* item = itemFromIndex(index);
    if (isFrameworkItem(item) && !static_cast<Qt3ItemBase*>(item)->isRenaming()) {
        // Not an editor, but the click or key may be meant for a cell's check box.
        if (!event || !index.isValid())
            return false;
        // The delegate finds the box relative to the cell's rectangle, so the option needs the
        // real place of the cell; the view's general option does not have it.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        if (!itemDelegateForIndex(index)->editorEvent(event, model(), option, index))
            return false;
        update(index);
        return true;
    }
    // Plain tree items get no editor in this view.
    if (!isFrameworkItem(item))
        return false;
    if (!QTreeWidget::edit(index, trigger, event))
        return false;
    // Noted once the editor is really open. closeEditor needs the item and the column to report
    // the end, and counts the rename as cancelled until commitData says otherwise.
    renamingItem_ = item;
    renamingColumn_ = index.column();
    renameCommitted_ = false;
    return true;
}

// Qt's delegate commits before it closes an accepted editor and closes a cancelled one without
// committing. The flag carries this difference over to closeEditor.
void Qt3ListView::commitData(QWidget* editor)
{
    renameCommitted_ = true;
    QTreeWidget::commitData(editor);
}

void Qt3ListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeWidget::closeEditor(editor, hint);
    // The pointer is taken and cleared before the item is told, so that a rename started from its
    // answer can set it anew. It is null here when the item left the view while the editor was
    // open.
    QTreeWidgetItem* item = renamingItem_;
    renamingItem_ = nullptr;
    if (!isFrameworkItem(item))
        return;
    guardQtEntry("Qt3ListView::closeEditor", [&] {
        auto* renamed = static_cast<Qt3ItemBase*>(item);
        if (renameCommitted_)
            renamed->okRename(renamingColumn_);
        else
            renamed->cancelRename(renamingColumn_);
    });
}

// --- tool tips ------------------------------------------------------------------------------

bool Qt3ListView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTreeWidget::viewportEvent(event);
    guardQtEntry("Qt3ListView::viewportEvent", [&] {
        const auto* help = static_cast<QHelpEvent*>(event);
        QTreeWidgetItem* item = itemAt(help->pos());
        // The column under the mouse, or -1 to the right of the last one, where there is no text
        // to show.
        const int column = header()->logicalIndexAt(help->pos().x());
        std::u16string text;
        if (isFrameworkItem(item) && column >= 0)
            text = static_cast<Qt3ItemBase*>(item)->getToolTipText(column);
        else if (item && column >= 0)
            text = item->toolTip(column).toStdU16String();
        if (text.empty()) {
            // Moving from a cell with a tool tip to one without must take the old tip away.
            QToolTip::hideText();
            return;
        }
        // The empty bold element makes Qt recognise the text as rich text, so line breaks and
        // other markup in it take effect. The cell's rectangle is handed over as the area the tip
        // belongs to.
        showToolTip(help->globalPos(), u"<b></b>" + text, viewport(), visualRect(indexFromItem(item, column)));
    });
    return true;
}

// --- read-only and edit operations ---------------------------------------------------------

void Qt3ListView::setReadOnly(bool readOnly)
{
    guardQtEntry("Qt3ListView::setReadOnly", [&] {
        // The flag is changed first, because the state methods asked by readOnlyChanged may depend
        // on it. The repaint shows check-list items in their new colour.
        ReadOnly::setReadOnly(readOnly);
        readOnlyChanged();
        viewport()->update();
    });
}

// Withdraws the operations first and then announces the real state of those that have a state
// method. Undo, redo and select all have none here and stay withdrawn.
void Qt3ListView::readOnlyChanged()
{
    emit undoAvailable(false);
    emit redoAvailable(false);
    emit cutAvailable(false);
    emit pasteDefaultAvailable(false);
    emit pasteAsValueAvailable(false);
    emit pasteAsReferenceAvailable(false);
    emit selectAllAvailable(false);
    checkAlterableEditActions(true);
}

// The answers used by the menu and the actions: 0 means the operation can be used, 2 that it is
// not offered and gets no menu entry, and another value that its entry is shown disabled. With
// these defaults a view offers nothing.
int Qt3ListView::cutState(QTreeWidgetItem*) { return 2; }
int Qt3ListView::copyState(QTreeWidgetItem*) { return 2; }
int Qt3ListView::pasteDefaultState(QTreeWidgetItem*) { return 2; }
int Qt3ListView::pasteAsValueState(QTreeWidgetItem*) { return 2; }
int Qt3ListView::pasteAsReferenceState(QTreeWidgetItem*) { return 2; }
int Qt3ListView::createState(QTreeWidgetItem*) { return 2; }
int Qt3ListView::deleteState(QTreeWidgetItem*) { return 2; }

namespace {

struct EditOperationRow {
    int (Qt3ListView::*state)(QTreeWidgetItem*);
    void (Qt3ListView::*announce)(bool);
    const char* slot;        // SLOT() form of the operation
    StandardActionId action; // its menu entry; the create entry is the view's own
};

// Made on first use: SLOT() records where it is written, which is no constant, and
// nothing is built before main.
const EditOperationRow* editOperations()
{
    // One row for each EditOperation and in the same order, since the rows are reached by its
    // values.
    static const EditOperationRow rows[] = {
        {&Qt3ListView::cutState, &Qt3ListView::cutAvailable, SLOT(cut()), EditCutAction},
        {&Qt3ListView::copyState, &Qt3ListView::copyAvailable, SLOT(copy()), EditCopyAction},
        {&Qt3ListView::pasteDefaultState, &Qt3ListView::pasteDefaultAvailable, SLOT(pasteDefault()),
         EditPasteDefaultAction},
        {&Qt3ListView::pasteAsValueState, &Qt3ListView::pasteAsValueAvailable, SLOT(pasteAsValue()),
         EditPasteAsValueAction},
        {&Qt3ListView::pasteAsReferenceState, &Qt3ListView::pasteAsReferenceAvailable, SLOT(pasteAsReference()),
         EditPasteAsReferenceAction},
        {&Qt3ListView::createState, &Qt3ListView::createAvailable, SLOT(create()), NewAction},
        {&Qt3ListView::deleteState, &Qt3ListView::deleteAvailable, SLOT(del()), EditDeleteAction},
    };
    return rows;
}

} // namespace

// Asks the state of each operation for the current item, which may be null, and announces it when
// it changed or when forced. Must be called after something that affects the states, as nothing
// here polls them.
void Qt3ListView::checkAlterableEditActions(bool forceEmit)
{
    guardQtEntry("Qt3ListView::checkAlterableEditActions", [&] {
        QTreeWidgetItem* item = currentItem();
        for (int op = CutOp; op <= DeleteOp; ++op) {
            const EditOperationRow& row = editOperations()[op];
            const int state = (this->*row.state)(item);
            const bool changed = state != editStates_[op];
            // Stored before the signal goes out, so that a receiver which calls back here finds
            // the new state and does not cause the same announcement again.
            editStates_[op] = state;
            if (changed || forceEmit)
                (this->*row.announce)(state == 0);
            // The view's own two actions are set on each pass, changed or not, and so agree with
            // the states even when nothing is announced.
            if (op == CreateOp)
                createAction_->setEnabled(state == 0);
            if (op == DeleteOp)
                deleteAction_->setEnabled(state == 0);
        }
    });
}

// New clipboard contents affect pasting alone, so just the three paste states are asked again and
// the others keep their last value.
void Qt3ListView::clipboardDataChanged()
{
    guardQtEntry("Qt3ListView::clipboardDataChanged", [&] {
        QTreeWidgetItem* item = currentItem();
        for (int op = PasteDefaultOp; op <= PasteAsReferenceOp; ++op) {
            const EditOperationRow& row = editOperations()[op];
            const int state = (this->*row.state)(item);
            if (state == editStates_[op])
                continue;
            editStates_[op] = state;
            (this->*row.announce)(state == 0);
        }
    });
}

void Qt3ListView::undo() {}
void Qt3ListView::redo() {}
void Qt3ListView::cut() {}
void Qt3ListView::copy() {}
void Qt3ListView::pasteAsValue() {}
void Qt3ListView::pasteAsReference() {}
void Qt3ListView::create() {}
void Qt3ListView::del() {}
void Qt3ListView::selectAll() {}

void Qt3ListView::pasteDefault()
{
    // A view that implements pasting as value gets the default paste with it.
    guardQtEntry("Qt3ListView::pasteDefault", [&] { pasteAsValue(); });
}

void Qt3ListView::extendContextMenu(Qt3ContextMenuOwner&) {}

// Fills the menu for the item it was opened on, which may be null or differ from the current item.
// The states are therefore asked afresh instead of being read from editStates_, and they are not
// stored there.
void Qt3ListView::addEditActions(Qt3ContextMenuOwner& owner, QTreeWidgetItem* item, const QPoint&, int)
{
    Qt3PopupMenu& menu = owner.getPopupMenu();
    for (int op = CutOp; op <= DeleteOp; ++op) {
        const EditOperationRow& row = editOperations()[op];
        const int state = (this->*row.state)(item);
        if (state == 2)
            continue;
        // The menu is the parent of the new action and so deletes it. The create entry comes from
        // its own method, and the action number in its row is not used.
        QAction* action = op == CreateOp ? createCreateAction(&menu) : createStandardAction(row.action, &menu);
        connect(action, SIGNAL(triggered()), this, row.slot);
        action->setEnabled(state == 0);
        menu.addAction(action);
    }
}

void Qt3ListView::contextMenuEvent(QContextMenuEvent* event)
{
    guardQtEntry("Qt3ListView::contextMenuEvent", [&] {
        // The scroll area hands the view its viewport's events in viewport coordinates.
        const QPoint pos = event->pos();
        QTreeWidgetItem* item = itemAt(pos);
        const int column = item ? header()->logicalIndexAt(pos.x()) : -1;
        createContextMenu(item, event->globalPos(), column);
    });
}

void Qt3ListView::createContextMenu(QTreeWidgetItem* item, const QPoint& pos, int col)
{
    guardQtEntry("Qt3ListView::createContextMenu", [&] {
        Qt3ContextMenuOwner owner;
        // Set before the entries are made, so that code asked for states or further entries can
        // tell which item the menu is for. The item is null for a menu opened on empty space.
        menuItem_ = item;
        menuActive_ = true;
        addEditActions(owner, item, pos, col);
        owner.populate(this);
        // A negative result ends the menu's state right here. Otherwise it outlasts this call and
        // is reset by onAboutToHideContextMenu.
        if (owner.exec(pos, -1) < 0) {
            menuItem_ = nullptr;
            menuActive_ = false;
            makeAnchorCurrent();
        }
    });
}

// The right-click made the menu's item current without moving the anchor; with the menu gone the
// current item goes back.
void Qt3ListView::onAboutToHideContextMenu()
{
    menuItem_ = nullptr;
    menuActive_ = false;
    makeAnchorCurrent();
}

// --- saved state -----------------------------------------------------------------------------

void Qt3ListView::addToArray(kvr::base::Array& array) const
{
    const Iid originator = Iid::null();
    kvr::base::SmartPointer<kvr::base::Array> widths(new kvr::base::Array);
    // Only widths in the Maximum mode are saved; -1 stands in for the others, so that the position
    // still names the column. A Manual column followed by a Maximum one of 120 pixels gives -1,
    // 120.
    for (int column = 0; column < columnCount(); ++column)
        widths->addInt(getColumnWidthMode(column) == Maximum ? columnWidth(column) : -1, originator);
    array.addArray(u"columnWidths", widths, originator);
    const int sortColumn = header()->sortIndicatorSection();
    // The sort column is left out when sorting is off or the indicator stands on no existing
    // column. fromArray then falls back on the view's own.
    if (isSortingEnabled() && sortColumn >= 0 && sortColumn < columnCount())
        array.addInt(u"sortColumn", sortColumn, originator);
    array.addBool(u"sortIndicator", header()->isSortIndicatorShown(), originator);
    array.addBool(u"sortOrder", header()->sortIndicatorOrder() == Qt::AscendingOrder, originator);
}

void Qt3ListView::fromArray(const kvr::base::Array& array, bool)
{
    const kvr::base::SmartPointer<kvr::base::Array> widths =
        array.getArray(u"columnWidths", kvr::base::SmartPointer<kvr::base::Array>());
    // Widths saved for a different number of columns cannot be matched to the present ones and are
    // ignored as a whole.
    if (widths && static_cast<int>(widths->getSize()) == columnCount() && columnCount() != 0) {
        for (int column = 0; column < columnCount(); ++column) {
            const int width = widths->getInt(static_cast<std::uint32_t>(column));
            // The mode is checked again, because a column may have become Manual since the widths
            // were saved; its given width then wins.
            if (width != -1 && getColumnWidthMode(column) == Maximum)
                setColumnWidth(column, width);
        }
    }
    const int currentSort = header()->sortIndicatorSection();
    Qt::SortOrder order = header()->sortIndicatorOrder();
    if (currentSort >= 0 && currentSort < columnCount()) {
        // Without a saved column the current one is taken, and a number beyond the present columns
        // is ignored.
        const int sortColumn = array.getInt(u"sortColumn", currentSort);
        if (sortColumn >= 0 && sortColumn < columnCount())
            sortByColumn(sortColumn, order);
    }
    header()->setSortIndicatorShown(array.getBool(u"sortIndicator", header()->isSortIndicatorShown()));
    order = array.getBool(u"sortOrder", order == Qt::AscendingOrder) ? Qt::AscendingOrder : Qt::DescendingOrder;
    // Sorting above has moved the indicator to the restored column, so its section is read anew
    // and just the direction changes. While sorting is enabled, Qt sorts the rows again in that
    // direction.
    header()->setSortIndicator(header()->sortIndicatorSection(), order);
}

} // namespace kvr::ui::qt
