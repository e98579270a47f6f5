/*
 * Checks the export of a widget tree as a Graphviz digraph, from the exact text up to the dump
 * started from a context menu. The text tests write into memory and compare whole strings, so
 * spacing, line ends and node numbers all count. The file tests share a fixture that gives them a
 * temporary C: drive: the code under test gets Windows paths, and the results are read back
 * through the matching host paths. One test also passes the output to the real dot program, which
 * must be installed for it to succeed.
 */
#include "support/FullDisk.h"
#include "support/LogRecorder.h"
#include "support/ModalAnswers.h"
#include "support/Raises.h"
#include "support/ScriptedFileChooser.h"
#include "support/TempPrefix.h"

#include "kvr/base/permission/PermissionSet.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/os/Messages.h"
#include "kvr/ui/qt/dialogs/Dialog.h"
#include "kvr/ui/qt/dialogs/KvrDialog.h"
#include "kvr/ui/qt/actions/Menu.h"
#include "kvr/ui/qt/Messages.h"
#include "kvr/ui/qt/Permissions.h"
#include "kvr/ui/qt/dialogs/WidgetTreeDot.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QProcess>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <string>

namespace kvr::test {

using kvr::ui::qt::writeWidgetTreeDot;

// Returns the graph as UTF-8, since the writer collects UTF-16 and the expected texts are narrow
// strings. The CR LF line ends are kept, so expected texts must contain them.
std::string dotOf(QObject& object, bool ancestors, bool descendants, bool nonWidgets)
{
    kvr::base::SmartPointer<kvr::base::WStringWriter> writer(new kvr::base::WStringWriter);
    writeWidgetTreeDot(*writer, &object, ancestors, descendants, nonWidgets);
    return QString::fromStdU16String(writer->getWString()).toStdString();
}

// A file that cannot be opened gives an empty array, just like an empty file, so callers have to
// compare with some content to notice a missing one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The object asked for is the node "w", drawn with three outlines. Without parent or children
// nothing else is written, even with all three flags on.
TEST(WidgetTreeDot, ChildlessTopLevelWidgetGivesFourLines)
{
    QWidget widget;
    EXPECT_EQ(dotOf(widget, true, true, true), "digraph widget {\r\n"
                                               "  graph [ rankdir = LR ];\r\n"
                                               "  \"w\" [ label = \"QWidget\", color = grey, fontcolor = grey, peripheries = 3 ];\r\n"
                                               "}\r\n");
}

TEST(WidgetTreeDot, AncestorsDescendantsAndObjectsThatAreNoWidgets)
{
    // A framework dialog over a frame whose layout is an object, not a widget.
    kvr::ui::qt::Dialog top;
    top.setObjectName("top");
    auto* mid = new QFrame(&top);
    mid->setObjectName("mid");
    auto* layout = new QVBoxLayout(mid);
    layout->setObjectName("form");
    auto* leaf = new QLabel("text", mid);
    // The quotes in the name must come out escaped inside a label that is itself quoted.
    leaf->setObjectName("say \"hi\"");
    // This widget stays unnamed, so its label is the class name alone, without a second line.
    new QWidget(leaf);

    // The cases differ only in which blocks appear, so the expected text is put together from
    // pieces. Qt's own classes are grey, while the framework's Dialog below has no colour given.
    const std::string head = "digraph widget {\r\n"
                             "  graph [ rankdir = LR ];\r\n"
                             "  \"w\" [ label = \"QFrame\\n\\\"mid\\\"\", color = grey, fontcolor = grey, peripheries = 3 ];\r\n";
    const std::string ancestors = "  \"p1\" [ label = \"Dialog\\n\\\"top\\\"\", peripheries = 2 ];\r\n"
                                  "  \"p1\" -> \"w\" [ label = \"\" ];\r\n";
    const std::string clusterHead = "  subgraph cluster_w {\r\n"
                                    "    label = \"QFrame\";\r\n"
                                    "    color = white;\r\n"
                                    "    fontcolor = lightgrey;\r\n";
    // An object that is no widget gets a dotted node and a dotted edge, and takes a number like
    // any other child.
    const std::string layoutNode = "    \"c1\" [ label = \"QVBoxLayout\\n\\\"form\\\"\", color = grey, fontcolor = grey, style = dotted ];\r\n"
                                   "    \"w\" -> \"c1\" [ label = \"\", style = dotted ];\r\n";
    // The ids are parameters because only written nodes are numbered. With the layout as c1, the
    // label is c2 and its child c3; without the layout they move up to c1 and c2.
    auto leafLines = [](const char* leafId, const char* innerId) {
        const std::string leafName = std::string("\"") + leafId + "\"";
        return "    " + leafName + " [ label = \"QLabel\\n\\\"say \\\"hi\\\"\\\"\", color = grey, fontcolor = grey ];\r\n" +
               "    \"w\" -> " + leafName + " [ label = \"\" ];\r\n" +
               "    subgraph cluster_" + leafId + " {\r\n" +
               "      label = \"QLabel\";\r\n"
               "      color = white;\r\n"
               "      fontcolor = lightgrey;\r\n"
               "      \"" + innerId + "\" [ label = \"QWidget\", color = grey, fontcolor = grey ];\r\n" +
               "      " + leafName + " -> \"" + innerId + "\" [ label = \"\" ];\r\n" +
               "    }\r\n";
    };
    struct Case {
        const char* name;
        bool ancestors, descendants, nonWidgets;
        std::string expected;
    };
    // The cluster and its closing brace appear only when descendants are asked for. In the last
    // row nonWidgets is on, yet the layout is missing, because it is a descendant too.
    const Case cases[] = {
        {"everything", true, true, true,
         head + ancestors + clusterHead + layoutNode + leafLines("c2", "c3") + "  }\r\n}\r\n"},
        {"widgets only", true, true, false, head + ancestors + clusterHead + leafLines("c1", "c2") + "  }\r\n}\r\n"},
        {"descendants only", false, true, true,
         head + clusterHead + layoutNode + leafLines("c2", "c3") + "  }\r\n}\r\n"},
        {"ancestors only", true, false, true, head + ancestors + "}\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dotOf(*mid, c.ancestors, c.descendants, c.nonWidgets), c.expected);
    }
}

TEST(WidgetTreeDot, NamesAreEscapedForGraphviz)
{
    // Quotes and backslashes get a backslash; other special characters become decimal references.
    // An ampersand must turn into &#38;, or Graphviz would read the name "x&#65;" as "xA". The
    // emoji is two UTF-16 units that have to be joined first: U+1F600 is 128512. Half of such a
    // pair has no character of its own and becomes U+FFFD, which is 65533.
    const struct {
        std::u16string name;
        std::string expected;
    } cases[] = {
        {u"plain", "plain"},
        {u"a\"b", "a\\\"b"},
        {u"a\\b", "a\\\\b"},
        {u"caf\u00E9", "caf&#233;"},
        {u"x&#65;", "x&#38;#65;"},
        {u"line\nbreak", "line&#10;break"},
        {u"\U0001F600", "&#128512;"},
        {std::u16string(1, char16_t(0xD800)) + u"z", "&#65533;z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(kvr::ui::qt::toDotString(c.name), c.expected);
    }
}

// GoogleTest builds a new fixture for each test, so every test starts with its own prefix and sees
// no files of another.
class WidgetTreeDotFile : public ::testing::Test {
protected:
    testsupport::TempPrefix prefix;
    QString host(const std::string& relative) const { return QString::fromStdString(prefix.host(relative)); }
};

// The text lines of an SVG document, in document order.
QStringList svgTexts(const QByteArray& svg)
{
    QStringList texts;
    QXmlStreamReader reader(svg);
    // atEnd() also turns true on an XML error, so a broken or empty document ends the loop and
    // gives just the texts found so far.
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("text"))
            texts << reader.readElementText();
    return texts;
}

TEST_F(WidgetTreeDotFile, GraphvizReadsATreeWithQuotesBackslashesAndAccents)
{
    // A framework dialog with its buttons, work frame and layouts, and names that DOT
    // and 7-bit text cannot carry as they are.
    kvr::ui::qt::KvrDialog dialog(nullptr);
    dialog.setObjectName("dia\"log");
    dialog.createButtons(kvr::ui::qt::KvrDialog::Ok | kvr::ui::qt::KvrDialog::Cancel, kvr::ui::qt::KvrDialog::Ok, true);
    // The work frame is created by the dialog and can be reached here only by its object name.
    auto* workFrame = dialog.findChild<QFrame*>("kvrDialogWorkFrame");
    ASSERT_NE(workFrame, nullptr);
    auto* frame = new QFrame(workFrame);
    frame->setObjectName("back\\slash");
    workFrame->layout()->addWidget(frame);
    auto* label = new QLabel("x", frame);
    label->setObjectName(QString::fromUtf8("caf\u00e9 \"\\\""));

    kvr::ui::qt::writeWidgetTreeDotFile(kvr::os::WindowsPath(u"C:\\tree.dot"), &dialog);
    const QByteArray dot = readAll(host("tree.dot"));
    // Any byte with the high bit set would make the result depend on the encoding the reader
    // assumes.
    for (const char c : dot)
        ASSERT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << "not 7-bit text";
    // Shows that the accent was escaped and not just dropped, which the loop above would accept.
    EXPECT_TRUE(dot.contains("caf&#233;"));

    QProcess process;
    process.start("dot", {"-Tsvg", host("tree.dot"), "-o", host("tree.svg")});
    // This is false after 60 seconds and also when the program could not be started.
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QStringList texts = svgTexts(readAll(host("tree.svg")));
    // Graphviz has undone the escaping by now, so the names are expected as they were set. Class
    // and name are separate entries because the line break in a label gives two text elements.
    for (const QString& expected :
         {QString("KvrDialog"), QString("\"dia\"log\""), QString("\"back\\slash\""),
          QString::fromUtf8("\"caf\u00e9 \"\\\"\""), QString("Frame"), QString("\"kvrDialogWorkFrame\""),
          QString("PushButton"), QString("\"ok\""), QString("\"cancel\""), QString("VBoxLayout"), QString("QLabel")}) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_TRUE(texts.contains(expected)) << texts.join(" | ").toStdString();
    }
}

TEST_F(WidgetTreeDotFile, AFailedWriteLeavesTheOldFileAndNoPartOfTheNewOne)
{
    QDir().mkpath(host("small"));
    QWidget top;
    // Each label adds a node and an edge, over 90 bytes together, so 400 of them need more than
    // 36000 bytes and cannot fit into the 8192 allowed below.
    for (int i = 0; i < 400; ++i)
        new QLabel(QStringLiteral("label %1").arg(i), &top);
    {
        testsupport::FullDisk full(prefix.host("small"), 8 * 1024);
        {
            // The inner block closes the old file, so its content is written out before the export
            // tries to replace it.
            QFile old(host("small/tree.dot"));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old graph");
        }
        EXPECT_TRUE(testsupport::raisedBy(
            [&] { kvr::ui::qt::writeWidgetTreeDotFile(kvr::os::WindowsPath(u"C:\\small\\tree.dot"), &top); }));
        EXPECT_EQ(readAll(host("small/tree.dot")), "old graph");
        // The listing would also show a temporary file left behind under another name.
        EXPECT_EQ(QDir(host("small")).entryList(QDir::Files), QStringList{"tree.dot"});
    }
    // A folder that does not exist.
    EXPECT_TRUE(testsupport::raisedBy(
        [&] { kvr::ui::qt::writeWidgetTreeDotFile(kvr::os::WindowsPath(u"C:\\missing\\tree.dot"), &top); }));
}

TEST_F(WidgetTreeDotFile, DumpAsksForTheFileRemembersItsFolderAndReportsFailures)
{
    QDir().mkpath(host("dumps"));
    QWidget widget;
    widget.setObjectName("dumped");
    // Passed to each dump in turn: a successful one stores its folder here, and the next one
    // starts from it.
    kvr::os::WindowsPath directory;
    {
        SCOPED_TRACE("cancelled: nothing written, nothing remembered");
        ScriptedChooser chooser({{QString()}});
        kvr::ui::qt::dumpWidgetTreeDot(&widget, directory, u"DOT Files", nullptr);
        EXPECT_TRUE(directory.isEmpty());
        ASSERT_EQ(chooser.calls.size(), 1u);
        EXPECT_EQ(chooser.calls[0].filters, "DOT Files (*.dot)");
        EXPECT_EQ(chooser.calls[0].caption, "(dev) Save DOT Dump");
    }
    {
        SCOPED_TRACE("written; the next dump starts in the same folder");
        // The answers are used up in order: the first dump gets a file, the second is cancelled.
        // The chosen name ends in .txt, but the graph is expected in one.dot, so the extension is
        // replaced.
        ScriptedChooser chooser({{host("dumps/one.txt")}, {QString()}});
        kvr::ui::qt::dumpWidgetTreeDot(&widget, directory, u"DOT Files", nullptr);
        EXPECT_EQ(directory.toWString(), u"C:\\dumps");
        EXPECT_TRUE(readAll(host("dumps/one.dot")).startsWith("digraph widget {\r\n"));
        kvr::ui::qt::dumpWidgetTreeDot(&widget, directory, u"DOT Files", nullptr);
        EXPECT_EQ(chooser.calls[1].path, host("dumps"));
    }
    {
        SCOPED_TRACE("a file that cannot be written: the user is told, the log gets the cause");
        // A folder that already has the file's name makes writing fail without changing any access
        // rights.
        QDir().mkpath(host("dumps/taken.dot"));
        LogRecorder log;
        ScriptedChooser chooser({{host("dumps/taken.dot")}});
        // Has to be ready before the dump, because the error box blocks until it is answered.
        ModalAnswers answers;
        answers.click(QMessageBox::Ok);
        kvr::ui::qt::dumpWidgetTreeDot(&widget, directory, u"DOT Files", nullptr);
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_TRUE(answers.seen()[0].text.startsWith("The widget tree could not be written to 'C:\\dumps\\taken.dot'."))
            << answers.seen()[0].text.toStdString();
        ASSERT_EQ(log.items().size(), 1u);
        // The message is recognised by the address of its catalogue entry, so its wording can
        // change without breaking this check.
        EXPECT_EQ(log.items()[0]->getMessageEntry(), &kvr::ui::qt::cat::MSG_WidgetTreeNotWritten);
        EXPECT_NE(log.items()[0]->getCause(), nullptr);
    }
}

TEST_F(WidgetTreeDotFile, TheContextMenuDumpsTheChosenWidget)
{
    // The set has to be current before the menus are built, as the dump entries depend on this
    // permission.
    kvr::base::SmartPointer<kvr::base::MutablePermissionSet> set(new kvr::base::MutablePermissionSet(u"developer", true));
    set->add(kvr::ui::qt::permission::DumpToDotView);
    kvr::base::setCurrentPermissionSet(set);
    QWidget window;
    window.setObjectName("window");
    auto* inner = new QLabel("inner", &window);
    inner->setObjectName("inner");
    ScriptedChooser chooser({{host("menu.dot")}});
    kvr::ui::qt::ContextMenu menu(inner);
    // Picks the second entry of the Dump-to-Dot submenu (the window) once the menu is up.
    QTimer::singleShot(50, [&] {
        for (QAction* action : menu.actions())
            if (action->menu() && action->text().contains("Dump to Dot"))
                action->menu()->actions().at(1)->trigger();
        // Closing ends exec() even if no entry matched, so a missing entry fails the checks below
        // instead of hanging the test.
        menu.close();
    });
    menu.exec(QPoint(5, 5));
    const QByteArray dot = readAll(host("menu.dot"));
    EXPECT_TRUE(dot.contains("\"w\" [ label = \"QWidget\\n\\\"window\\\"\"")) << dot.toStdString();
    // The window was dumped, not the label the menu was opened for, so the label appears as a
    // descendant.
    EXPECT_TRUE(dot.contains("\\\"inner\\\"")) << dot.toStdString();
    ASSERT_EQ(chooser.calls.size(), 1u);
    EXPECT_EQ(chooser.calls[0].filters, "(dev) DOT Files (*.dot)");

    // The Qt3 menu owner dumps the same way, with the filter as a developer text.
    ScriptedChooser qt3Chooser({{host("qt3.dot")}});
    kvr::ui::qt::Qt3ContextMenuOwner owner;
    owner.populate(inner);
    ASSERT_EQ(owner.getDotWidgets().size(), 2u);
    // Index 0 is the widget the menu belongs to and index 1 its window, the same order as in the
    // submenu above.
    ASSERT_TRUE(QMetaObject::invokeMethod(&owner, "dotDump", Q_ARG(int, 0)));
    EXPECT_TRUE(readAll(host("qt3.dot")).contains("\"w\" [ label = \"QLabel\\n\\\"inner\\\"\""));
    ASSERT_EQ(qt3Chooser.calls.size(), 1u);
    EXPECT_EQ(qt3Chooser.calls[0].filters, "DOT Files (*.dot)");
    // The current set outlives this test, so it is taken back for the tests that follow.
    kvr::base::setCurrentPermissionSet(nullptr);
}

} // namespace kvr::test
