#include "kvr/ui/qt/actions/Action.h"
#include "kvr/ui/qt/actions/ActionController.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/actions/Clipboard.h"
#include "kvr/ui/qt/widgets/CompositeLabel.h"
#include "kvr/ui/qt/dialogs/Dialog.h"
#include "kvr/ui/qt/widgets/Frame.h"
#include "kvr/ui/qt/dialogs/KvrDialog.h"
#include "kvr/ui/qt/widgets/Label.h"
#include "kvr/ui/qt/widgets/Layouts.h"
#include "kvr/ui/qt/widgets/LineEdit.h"
#include "kvr/ui/qt/actions/Menu.h"
#include "kvr/ui/qt/dialogs/MessageBox.h"
#include "kvr/ui/qt/actions/PermissionControlledAction.h"
#include "kvr/ui/qt/listview/Qt3ListView.h"
#include "kvr/ui/qt/dialogs/TabWidget.h"
#include "kvr/ui/qt/widgets/TextEdit.h"
#include "kvr/ui/qt/Timer.h"
#include "kvr/ui/qt/widgets/Widget.h"
#include "kvr/ui/qt/dialogs/Wizard.h"

#include <QMetaMethod>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvr::ui::qt;

// "signal dataChanged()", "protected slot onDumpToDot(int) i": one method of the
// class's own meta-object, with its kind, access (slots), signature and parameter names.
std::string describe(const QMetaMethod& method)
{
    std::string text;
    if (method.methodType() == QMetaMethod::Signal) {
        text = "signal ";
    } else {
        static const char* const access[] = {"private", "protected", "public"};
        text = std::string(access[method.access()]) + " slot ";
    }
    text += method.methodSignature().toStdString();
    const QList<QByteArray> names = method.parameterNames();
    for (int i = 0; i < names.size(); ++i)
        text += (i == 0 ? " " : ",") + (names[i].isEmpty() ? std::string("-") : names[i].toStdString());
    return text;
}

std::vector<std::string> ownMethods(const QMetaObject& meta)
{
    std::vector<std::string> methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods.push_back(describe(meta.method(i)));
    return methods;
}

// One class: its meta-object's name, its base's, and its own methods described.
struct MetaObjectCase {
    const QMetaObject& meta;
    const char* className;
    const char* base;
    std::vector<std::string> methods;
};

template <std::size_t N>
void checkMetaObjects(const MetaObjectCase (&cases)[N])
{
    for (const MetaObjectCase& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_STREQ(c.meta.className(), c.className);
        EXPECT_STREQ(c.meta.superClass()->className(), c.base);
        EXPECT_EQ(ownMethods(c.meta), c.methods);
    }
}

TEST(MetaObjects, ClassNamesBasesSignalsAndSlots)
{
    const MetaObjectCase cases[] = {
        {Timer::staticMetaObject, "kvr::ui::qt::Timer", "QTimer", {}},
        {Action::staticMetaObject, "kvr::ui::qt::Action", "QWidgetAction", {}},
        {ClipboardNotifier::staticMetaObject,
         "kvr::ui::qt::ClipboardNotifier",
         "QObject",
         {"signal dataChanged()", "public slot clipboardDataChanged()"}},
        {Menu::staticMetaObject, "kvr::ui::qt::Menu", "QMenu", {"protected slot onAboutToShow()"}},
        {ContextMenu::staticMetaObject,
         "kvr::ui::qt::ContextMenu",
         "kvr::ui::qt::Menu",
         {"signal invokePopulateContextMenu(ContextMenu&) -", "protected slot onAboutToShow()",
          "private slot onDumpToDot(int) i"}},
        {SignalMapper::staticMetaObject, "kvr::ui::qt::SignalMapper", "QSignalMapper", {}},
        {Qt3PopupMenu::staticMetaObject, "kvr::ui::qt::Qt3PopupMenu", "QMenu", {}},
        {Qt3ContextMenuOwner::staticMetaObject,
         "kvr::ui::qt::Qt3ContextMenuOwner",
         "QWidget",
         {"signal invokeExtendContextMenu(Qt3ContextMenuOwner&) -", "private slot dotDump(int) i"}},
    };
    checkMetaObjects(cases);

    ContextMenu menu(nullptr);
    EXPECT_TRUE(menu.inherits("kvr::ui::qt::ContextMenu"));
    EXPECT_TRUE(menu.inherits("kvr::ui::qt::Menu"));
    EXPECT_TRUE(menu.inherits("QMenu"));
    EXPECT_NE(menu.qt_metacast("kvr::ui::qt::Menu"), nullptr);
    EXPECT_EQ(menu.qt_metacast("Identifiable"), nullptr);
}

// The widgets and edit controllers: other code connects to them by string signatures.
TEST(MetaObjects, WidgetsAndControllers)
{
    const MetaObjectCase cases[] = {
        {Label::staticMetaObject,
         "kvr::ui::qt::Label",
         "QLabel",
         {"signal clicked()", "public slot setColor(kvr::base::Color) color",
          "public slot setBackgroundColor(kvr::base::Color) color",
          "public slot setStyleSheet(std::u16string) styleSheet", "public slot setText(std::u16string) text",
          "public slot setToolTip(std::u16string) text", "public slot setBold(bool) state", "public slot setBold()",
          "public slot setItalic(bool) state", "public slot setItalic()"}},
        {Frame::staticMetaObject,
         "kvr::ui::qt::Frame",
         "QFrame",
         {"public slot setToolTip(std::u16string) toolTip", "public slot setWindowTitle(std::u16string) title",
          "public slot populateContextMenu(ContextMenu&) contextMenu"}},
        {PushButton::staticMetaObject,
         "kvr::ui::qt::PushButton",
         "QPushButton",
         {"public slot setToolTip(std::u16string) toolTip", "public slot setStatusTip(std::u16string) tip"}},
        {CheckBox::staticMetaObject,
         "kvr::ui::qt::CheckBox",
         "QCheckBox",
         {"public slot setText(std::u16string) text"}},
        {RadioButton::staticMetaObject, "kvr::ui::qt::RadioButton", "QRadioButton", {}},
        {ButtonGroup::staticMetaObject, "kvr::ui::qt::ButtonGroup", "QButtonGroup", {}},
        {LineEdit::staticMetaObject,
         "kvr::ui::qt::LineEdit",
         "QLineEdit",
         {"public slot setText(std::u16string) text", "public slot populateContextMenu(ContextMenu&) contextMenu"}},
        {HBoxLayout::staticMetaObject, "kvr::ui::qt::HBoxLayout", "QHBoxLayout", {}},
        {VBoxLayout::staticMetaObject, "kvr::ui::qt::VBoxLayout", "QVBoxLayout", {}},
        {GridLayout::staticMetaObject, "kvr::ui::qt::GridLayout", "QGridLayout", {}},
        {Widget::staticMetaObject, "kvr::ui::qt::Widget", "QWidget", {}},
        {ActionControllerItem::staticMetaObject,
         "kvr::ui::qt::ActionControllerItem",
         "QObject",
         {"signal actionEnabled(bool) state", "public slot performAction()"}},
        {ActionController::staticMetaObject,
         "kvr::ui::qt::ActionController",
         "QObject",
         {"public slot checkActionStates(bool) forceEmit", "public slot setReadOnly(bool) readOnly"}},
        {ClipboardActionController::staticMetaObject,
         "kvr::ui::qt::ClipboardActionController",
         "kvr::ui::qt::ActionController",
         {"signal undoEnabled(bool) state",
          "signal redoEnabled(bool) state",
          "signal cutEnabled(bool) state",
          "signal copyEnabled(bool) state",
          "signal deleteEnabled(bool) state",
          "signal selectAllEnabled(bool) state",
          "signal pasteDefaultEnabled(bool) state",
          "signal pasteAsValueEnabled(bool) state",
          "signal pasteAsReferenceEnabled(bool) state",
          "public slot checkActionStates(bool) forceEmit",
          "public slot clipboardDataChanged()",
          "public slot undo()",
          "public slot redo()",
          "public slot cut()",
          "public slot copy()",
          "public slot pasteDefault()",
          "public slot pasteAsValue()",
          "public slot pasteAsReference()",
          "public slot del()",
          "public slot selectAll()",
          "public slot populateContextMenu(ContextMenu&) contextMenu"}},
        {LineEditActionController::staticMetaObject,
         "kvr::ui::qt::LineEditActionController",
         "kvr::ui::qt::ClipboardActionController",
         {"public slot undo()", "public slot redo()", "public slot cut()", "public slot copy()",
          "public slot pasteDefault()", "public slot del()", "public slot selectAll()",
          "private slot onSelectionChanged()", "private slot onTextChanged(QString) text"}},
        {TextEdit::staticMetaObject,
         "kvr::ui::qt::TextEdit",
         "QTextEdit",
         {"public slot append(std::u16string) text", "public slot insertHtml(std::u16string) text",
          "public slot insertPlainText(std::u16string) text", "public slot scrollToAnchor(std::u16string) name",
          "public slot setFontFamily(std::u16string) fontFamily", "public slot setHtml(std::u16string) text",
          "public slot setPlainText(std::u16string) text", "public slot setStyleSheet(std::u16string) text",
          "public slot setText(std::u16string) text", "public slot setTextColor(kvr::base::Color) color",
          "public slot setTextBackgroundColor(kvr::base::Color) color",
          "public slot populateContextMenu(ContextMenu&) contextMenu"}},
        {TextEditActionController::staticMetaObject,
         "kvr::ui::qt::TextEditActionController",
         "kvr::ui::qt::ClipboardActionController",
         {"public slot undo()", "public slot redo()", "public slot cut()", "public slot copy()",
          "public slot pasteDefault()", "public slot del()", "public slot selectAll()", "private slot onTextChanged()",
          "private slot onSelectionChanged()"}},
        {CompositeLabel::staticMetaObject,
         "kvr::ui::qt::CompositeLabel",
         "kvr::ui::qt::Frame",
         {"signal clicked()",
          "public slot setDecoration(DecoratedLabel::Decoration) decoration",
          "public slot setText(QString) text",
          "public slot setText(std::u16string) text",
          "public slot setPixmap(QPixmap) pixmap",
          "public slot setPicture(QPicture) picture",
          "public slot setMovie(QMovie*) movie",
          "public slot clearPicture()",
          "public slot clearText()",
          "public slot clear()",
          "public slot setHeaderColors()",
          "public slot setTextFormat(Qt::TextFormat) format",
          "public slot setBold(bool) bold",
          "public slot setTextColor(QColor) color",
          "public slot setTextColor(kvr::base::Color) color",
          "public slot setBackgroundColor(QColor) color",
          "public slot setBackgroundColor(kvr::base::Color) color",
          "public slot setContentsMargins(int,int,int,int) left,top,right,bottom",
          "public slot setFont(QFont) font",
          "public slot setGradientBackgroundActive(bool) state",
          "public slot setRaisedBorderActive(bool) state"}},
        {PermissionControlledActionWrapper::staticMetaObject,
         "kvr::ui::qt::PermissionControlledActionWrapper",
         "QObject",
         {"signal changed()", "signal toggled(bool) checked", "signal triggered(bool) checked", "signal triggered()",
          "public slot setEnabled(bool) enabled", "public slot setCheckable(bool) checkable",
          "public slot setVisible(bool) visible", "public slot setChecked(bool) checked", "public slot trigger()",
          "public slot setIcon(QIcon) icon", "public slot setShortcut(QKeySequence) shortcut"}},
        {Qt3ListView::staticMetaObject,
         "kvr::ui::qt::Qt3ListView",
         "QTreeWidget",
         {"signal undoAvailable(bool) yes",
          "signal redoAvailable(bool) yes",
          "signal cutAvailable(bool) yes",
          "signal copyAvailable(bool) yes",
          "signal createAvailable(bool) yes",
          "signal deleteAvailable(bool) yes",
          "signal selectAllAvailable(bool) yes",
          "signal pasteDefaultAvailable(bool) yes",
          "signal pasteAsValueAvailable(bool) yes",
          "signal pasteAsReferenceAvailable(bool) yes",
          "signal anchorChanged(QTreeWidgetItem*,QTreeWidgetItem*) newItem,oldItem",
          "signal vetoAnchorChanged(QTreeWidgetItem*,QTreeWidgetItem*,bool&) newItem,oldItem,allow",
          "public slot clear()",
          "public slot undo()",
          "public slot redo()",
          "public slot cut()",
          "public slot copy()",
          "public slot pasteDefault()",
          "public slot pasteAsValue()",
          "public slot pasteAsReference()",
          "public slot create()",
          "public slot del()",
          "public slot selectAll()",
          "public slot clipboardDataChanged()",
          "public slot setReadOnly(bool) readOnly",
          "public slot extendContextMenu(Qt3ContextMenuOwner&) owner",
          "public slot setAnchorItem(QTreeWidgetItem*) item",
          "protected slot checkAlterableEditActions(bool) forceEmit",
          "private slot createContextMenu(QTreeWidgetItem*,QPoint,int) item,pos,col",
          "private slot onAboutToHideContextMenu()",
          "private slot onCurrentChanged(QTreeWidgetItem*) item",
          "private slot checkSelection()",
          "private slot onRowsAboutToBeRemoved(QModelIndex,int,int) parent,first,last",
          "private slot onModelAboutToBeReset()",
          "private slot onRowsInserted(QModelIndex,int,int) parent,first,last",
          "private slot onDataChanged(QModelIndex,QModelIndex) topLeft,bottomRight"}},
    };
    checkMetaObjects(cases);

    QObject owner;
    ClipboardActionController controller(&owner);
    EXPECT_NE(controller.qt_metacast("ReadOnly"), nullptr);
    EXPECT_NE(controller.qt_metacast("Identifiable"), nullptr);
}

TEST(MetaObjects, AStringConnectionToAWidgetWithoutTheSlotFailsAndLeavesNothing)
{
    QWidget plain;
    ContextMenu menu(&plain);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such slot"));
    EXPECT_FALSE(QObject::connect(&menu, SIGNAL(invokePopulateContextMenu(ContextMenu&)), &plain,
                                  SLOT(populateContextMenu(ContextMenu&))));
    EXPECT_FALSE(QObject::disconnect(&menu, SIGNAL(invokePopulateContextMenu(ContextMenu&)), nullptr, nullptr))
        << "no connection is left behind";
}

TEST(MetaObjects, DialogsAndTabs)
{
    const MetaObjectCase cases[] = {
        {Dialog::staticMetaObject,
         "kvr::ui::qt::Dialog",
         "QDialog",
         {"public slot setWindowTitle(QString) title", "public slot setWindowTitle(std::u16string) title"}},
        {KvrDialog::staticMetaObject,
         "kvr::ui::qt::KvrDialog",
         "kvr::ui::qt::Dialog",
         {"protected slot setDataChanged(bool) state", "private slot ok()", "private slot cancel()",
          "private slot apply()"}},
        {MessageBox::staticMetaObject, "kvr::ui::qt::MessageBox", "QMessageBox", {"private slot secondEllapsed()"}},
        {Wizard::staticMetaObject, "kvr::ui::qt::Wizard", "QWizard", {"private slot onCurrentIdChanged(int) id"}},
        {TabBar::staticMetaObject,
         "kvr::ui::qt::TabBar",
         "QTabBar",
         {"signal vetoSelected(int,bool&) id,allow", "public slot setCurrentIndex(int) index"}},
        {TabWidget::staticMetaObject,
         "kvr::ui::qt::TabWidget",
         "QTabWidget",
         {"signal vetoSelected(int,bool&) id,allow", "signal closeFileAvailable(bool) state",
          "signal showNextTabAvailable(bool) state", "signal showPreviousTabAvailable(bool) state",
          "public slot onCloseTab()", "public slot onShowNextTab()", "public slot onShowPreviousTab()",
          "public slot setWindowTitle(std::u16string) title"}},
        {TabLocationWidget::staticMetaObject,
         "kvr::ui::qt::TabLocationWidget",
         "kvr::ui::qt::Frame",
         {"signal currentChanged(QWidget*) page", "private slot onCurrentChanged(int) index"}},
    };
    checkMetaObjects(cases);

    Dialog dialog;
    EXPECT_EQ(dialog.qt_metacast("kvr::Identifiable"), static_cast<void*>(static_cast<kvr::Identifiable*>(&dialog)));
    EXPECT_NE(dialog.qt_metacast("kvr::base::ArraySupport"), nullptr);
    TabWidget tabs;
    EXPECT_NE(tabs.qt_metacast("kvr::ui::ReadOnly"), nullptr);
    TabLocationWidget locations(true);
    EXPECT_EQ(locations.qt_metacast("ReadOnly"), static_cast<void*>(static_cast<kvr::ui::ReadOnlyBase*>(&locations)));
}

} // namespace
