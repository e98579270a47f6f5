#include "kvr/ui/qt/Action.h"
#include "kvr/ui/qt/Clipboard.h"
#include "kvr/ui/qt/Menu.h"
#include "kvr/ui/qt/Timer.h"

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

TEST(MetaObjects, ClassNamesBasesSignalsAndSlots)
{
    struct Case {
        const QMetaObject& meta;
        const char* className;
        const char* base;
        std::vector<std::string> methods;
    };
    const Case cases[] = {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_STREQ(c.meta.className(), c.className);
        EXPECT_STREQ(c.meta.superClass()->className(), c.base);
        EXPECT_EQ(ownMethods(c.meta), c.methods);
    }

    ContextMenu menu(nullptr);
    EXPECT_TRUE(menu.inherits("kvr::ui::qt::ContextMenu"));
    EXPECT_TRUE(menu.inherits("kvr::ui::qt::Menu"));
    EXPECT_TRUE(menu.inherits("QMenu"));
    EXPECT_NE(menu.qt_metacast("kvr::ui::qt::Menu"), nullptr);
    EXPECT_EQ(menu.qt_metacast("Identifiable"), nullptr);
}

TEST(MetaObjects, AStringConnectionToAWidgetWithoutTheSlotFailsAndLeavesNothing)
{
    QWidget plain;
    ContextMenu menu(&plain);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such slot"));
    EXPECT_FALSE(QObject::connect(&menu, SIGNAL(invokePopulateContextMenu(ContextMenu &)), &plain,
                                  SLOT(populateContextMenu(ContextMenu &))));
    EXPECT_FALSE(QObject::disconnect(&menu, SIGNAL(invokePopulateContextMenu(ContextMenu &)), nullptr, nullptr))
        << "no connection is left behind";
}

} // namespace
