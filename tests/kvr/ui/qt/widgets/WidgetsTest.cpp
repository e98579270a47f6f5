/*
 * Checks the toolkit's widgets and text helpers through what a caller can observe: signals counted
 * by QSignalSpy, style sheets and fonts read back, slots called by name and texts shortened to a
 * given width. Several tests run a table of cases, with SCOPED_TRACE naming the one that failed.
 * Text widths are measured with the current font instead of being written down, so the
 * expectations don't depend on a certain font. The last test builds one window of widgets, shows
 * it and saves a screenshot; what it checks is the saving itself.
 */
#include "support/GuiTestSupport.h"

#include "kvr/ui/qt/ButtonFlags.h"
#include "kvr/ui/qt/widgets/Buttons.h"
#include "kvr/ui/qt/widgets/CompositeLabel.h"
#include "kvr/ui/qt/widgets/Frame.h"
#include "kvr/ui/qt/widgets/Label.h"
#include "kvr/ui/qt/widgets/Layouts.h"
#include "kvr/ui/qt/widgets/LineEdit.h"
#include "kvr/ui/qt/widgets/TextEdit.h"
#include "kvr/ui/qt/TextStyle.h"
#include "kvr/ui/qt/ToQString.h"
#include "kvr/ui/qt/widgets/Widget.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvr::ui::qt;
using kvr::base::Color;

TEST(ToQString, EmptyTextIsTheNullStringAndCodeUnitsPassUnchanged)
{
    EXPECT_TRUE(toQString(u"").isNull());
    // Sizes are compared in UTF-16 code units, so U+1F600 counts as two.
    const std::u16string text = u"a\u00E4\U0001F600\0b";
    const QString converted = toQString(text);
    EXPECT_FALSE(converted.isNull());
    EXPECT_EQ(converted.size(), static_cast<qsizetype>(text.size()));
    EXPECT_EQ(converted.toStdU16String(), text);
}

TEST(Label, OnlyAPlainLeftClickInsideTheLabelIsAClick)
{
    struct Case {
        const char* name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        QPoint releaseAt; // null: the press position
        int clicks;
    };
    // The label is 100 by 20, so (150,10) lies to the right of it and (-1,5) misses it by one
    // pixel.
    const Case cases[] = {
        {"plain left click", Qt::LeftButton, Qt::NoModifier, {}, 1},
        {"Ctrl+click", Qt::LeftButton, Qt::ControlModifier, {}, 0},
        {"Shift+click", Qt::LeftButton, Qt::ShiftModifier, {}, 0},
        {"released outside", Qt::LeftButton, Qt::NoModifier, QPoint(150, 10), 0},
        {"released left of the label", Qt::LeftButton, Qt::NoModifier, QPoint(-1, 5), 0},
        {"right click", Qt::RightButton, Qt::NoModifier, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label label(u"Click me");
        label.resize(100, 20);
        QSignalSpy clicked(&label, SIGNAL(clicked()));
        const QPoint inside(10, 10);
        QTest::mousePress(&label, c.button, c.modifiers, inside);
        // A null QPoint is (0,0), so the table can't ask for a release at the top-left pixel; that
        // would be taken as the press position (10,10).
        QTest::mouseRelease(&label, c.button, c.modifiers, c.releaseAt.isNull() ? inside : c.releaseAt);
        EXPECT_EQ(clicked.count(), c.clicks);
    }
}

TEST(Label, APressWithoutReleaseIsForgottenAtTheNextRelease)
{
    Label label(u"Click me");
    label.resize(100, 20);
    QSignalSpy clicked(&label, SIGNAL(clicked()));
    QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // This release at x = 500 is outside the label, which is 100 wide: it gives no click but has
    // to end the press. If the pressed state outlived it, the next release at (5,5) would count as
    // a click.
    QTest::mouseRelease(&label, Qt::LeftButton, Qt::NoModifier, QPoint(500, 5));
    QTest::mouseRelease(&label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 0);
}

TEST(Label, AReceiverMayDeleteTheClickedLabel)
{
    auto* label = new Label(u"Close");
    label->resize(100, 20);
    QPointer<Label> watch(label);
    // The lambda runs directly inside the emission of clicked(), while the label's mouse handling
    // is still on the call stack. The label must therefore not touch its own members after
    // emitting. The QPointer turns null once the label is destroyed.
    QObject::connect(label, &Label::clicked, [label] { delete label; });
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(watch.isNull());
}

TEST(Label, TheStyleSheetIsTheCallersPartThenTheColourThenTheBackground)
{
    Label label;
    label.setColor(Color{1, 2, 3});
    label.setStyleSheet(u"");
    EXPECT_EQ(label.styleSheet(), QStringLiteral("color:#010203;")) << "an empty caller part keeps the colour";

    label.setBackgroundColor(Color{0, 255, 127});
    // setStyleSheet() replaces the caller's part alone; the colours set earlier are appended
    // again. The hex digits are upper case here (127 becomes 7F), unlike the lower-case ones in
    // CompositeLabel's sheets.
    label.setStyleSheet(u"QLabel{margin:2px;}");
    EXPECT_EQ(label.styleSheet(), QStringLiteral("QLabel{margin:2px;}color:#010203;background-color:#00FF7F;"));
    // The new colour takes the old one's place in the middle of the sheet, and the caller's text
    // and the background stay as they were.
    label.setColor(Color{255, 0, 0});
    EXPECT_EQ(label.styleSheet(), QStringLiteral("QLabel{margin:2px;}color:#FF0000;background-color:#00FF7F;"));
}

TEST(Label, BoldAndItalicChangeOnlyTheirPartOfTheFont)
{
    Label label(u"Text");
    QFont heavy = label.font();
    // Black is heavier than Bold, so setBold(false) has to set Normal outright. The size 17 is
    // there to be found unchanged after all the switching.
    heavy.setWeight(QFont::Black);
    heavy.setPointSize(17);
    label.setFont(heavy);
    label.setBold(false);
    EXPECT_EQ(label.font().weight(), QFont::Normal) << "normal even after a heavier weight";
    label.setBold();
    EXPECT_EQ(label.font().weight(), QFont::Bold);
    label.setItalic();
    EXPECT_TRUE(label.font().italic());
    label.setItalic(false);
    EXPECT_FALSE(label.font().italic());
    EXPECT_EQ(label.font().pointSize(), 17);

    // The slots without argument are reachable by name, as string connections use them.
    EXPECT_TRUE(QMetaObject::invokeMethod(&label, "setBold", Q_ARG(bool, false)));
    EXPECT_EQ(label.font().weight(), QFont::Normal);
    // invokeMethod() matches the name together with the argument list, so this call needs a
    // setBold() signature registered beside setBold(bool).
    EXPECT_TRUE(QMetaObject::invokeMethod(&label, "setBold"));
    EXPECT_EQ(label.font().weight(), QFont::Bold);
}

TEST(PushButton, NeverBecomesTheDefaultButtonByGettingFocus)
{
    QDialog dialog;
    auto* first = new PushButton(u"&First", &dialog);
    auto* second = new PushButton(u"&Second", &dialog);
    auto* layout = new HBoxLayout(&dialog);
    layout->addWidget(first);
    layout->addWidget(second);
    // Qt makes push buttons in a QDialog autoDefault unless told otherwise, and such a button can
    // become the default one when the dialog is shown or when it gets the focus. Both occasions
    // are provoked here, and processEvents() lets pending focus events arrive before the checks.
    dialog.show();
    second->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(first->autoDefault());
    EXPECT_FALSE(second->autoDefault());
    EXPECT_FALSE(second->isDefault());
    second->setText(u"Other");
    EXPECT_EQ(second->text(), QStringLiteral("Other"));
}

TEST(Widgets, WideStringSlotsReachTheGuiLibrary)
{
    Frame frame;
    // The result of invokeMethod() isn't looked at: a slot that can't be found would change
    // nothing, and the title and tip read back below would differ.
    QMetaObject::invokeMethod(&frame, "setWindowTitle", Q_ARG(std::u16string, u"Title"));
    QMetaObject::invokeMethod(&frame, "setToolTip", Q_ARG(std::u16string, u"Tip"));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Title"));
    EXPECT_EQ(frame.toolTip(), QStringLiteral("Tip"));

    CheckBox box(u"Box");
    QMetaObject::invokeMethod(&box, "setText", Q_ARG(std::u16string, u"Other box"));
    EXPECT_EQ(box.text(), QStringLiteral("Other box"));

    LineEdit edit;
    QMetaObject::invokeMethod(&edit, "setText", Q_ARG(std::u16string, u"\u00C4rger"));
    EXPECT_EQ(edit.getText(), u"\u00C4rger");
    edit.setText(u"");
    EXPECT_TRUE(edit.text().isEmpty());
}

TEST(Widgets, ClassIdentities)
{
    Frame frame;
    LineEdit edit;
    EXPECT_EQ(frame.getUid(), 0xA001Bu);
    EXPECT_EQ(frame.getTypeName(), u"Frame");
    EXPECT_TRUE(frame.isOfType(0xA001B));
    EXPECT_FALSE(frame.isOfType(0xA0007));
    EXPECT_EQ(edit.getUid(), 0xA0007u);
    EXPECT_EQ(edit.getTypeName(), u"LineEdit");
    EXPECT_FALSE(edit.isOfType(0xA001B));

    // The identity and state-saving interfaces are found by name, as the framework asks.
    EXPECT_EQ(frame.qt_metacast("Identifiable"), static_cast<void*>(static_cast<kvr::Identifiable*>(&frame)));
    EXPECT_EQ(edit.qt_metacast("kvr::Identifiable"), static_cast<void*>(static_cast<kvr::Identifiable*>(&edit)));
    EXPECT_NE(edit.qt_metacast("kvr::base::ArraySupport"), nullptr);
}

TEST(FontMetrics, ElidingTextsToAWidth)
{
    const FontMetrics metrics(QApplication::font());
    const QString ellipsis(QChar(0x2026));
    const std::u16string longLine = u"The quick brown fox jumps over the lazy dog";
    const int longWidth = metrics.horizontalAdvance(toQString(longLine));
    const int halfScreen = QGuiApplication::primaryScreen()->geometry().width() / 2;
    // A width of 0 means half the screen, so this text is grown until it is wider than twice that
    // and is sure to be elided.
    std::u16string veryLong;
    while (metrics.horizontalAdvance(toQString(veryLong)) <= 2 * halfScreen)
        veryLong += longLine + u" ";

    enum Where { Unchanged, AtStart, InMiddle, AtEnd };
    struct Case {
        const char* name;
        std::u16string text;
        int width;
        bool mnemonic;
        // An int, so that the table can also hold 3 and 42, which are expected to elide in the
        // middle.
        int mode;
        Where ellipsisAt;     // of the last line
        // Kept apart from width because a width of 0 is no limit that a line could be measured
        // against.
        int allowedWidth;     // every line fits this
        std::u16string first; // the first line afterwards, when the text has two
    };
    // The two ampersand cases both offer exactly longWidth. With mnemonic on, the leading & isn't
    // measured and the text just fits; with it off, four & add their own width to longWidth and
    // the end is cut.
    const Case cases[] = {
        {"fits", u"Short", longWidth, false, FontMetrics::Right, Unchanged, longWidth, {}},
        {"right", longLine, longWidth / 2, false, FontMetrics::Right, AtEnd, longWidth / 2, {}},
        {"left", longLine, longWidth / 2, false, FontMetrics::Left, AtStart, longWidth / 2, {}},
        {"middle", longLine, longWidth / 2, false, FontMetrics::Middle, InMiddle, longWidth / 2, {}},
        {"mode 3 is the middle", longLine, longWidth / 2, false, 3, InMiddle, longWidth / 2, {}},
        {"mode 42 is the middle", longLine, longWidth / 2, false, 42, InMiddle, longWidth / 2, {}},
        {"second line too long", u"Short\n" + longLine, longWidth / 2, false, FontMetrics::Right, AtEnd, longWidth / 2,
         u"Short"},
        {"width 0 is half the screen", veryLong, 0, false, FontMetrics::Right, AtEnd, halfScreen, {}},
        {"width 0 leaves a shorter text", u"Short", 0, false, FontMetrics::Right, Unchanged, halfScreen, {}},
        {"a mnemonic takes no room", u"&" + longLine, longWidth, true, FontMetrics::Right, Unchanged, longWidth, {}},
        {"a plain ampersand does", u"&&&&" + longLine, longWidth, false, FontMetrics::Right, AtEnd, longWidth, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text = c.text;
        const bool changed = metrics.elideText(text, c.width, c.mnemonic, FontMetrics::ElideMode(c.mode));
        EXPECT_EQ(changed, c.ellipsisAt != Unchanged);
        if (c.ellipsisAt == Unchanged) {
            EXPECT_EQ(text, c.text);
            continue;
        }
        const QStringList lines = toQString(text).split(QLatin1Char('\n'));
        // Eliding must keep the line break: "Short" and the long line are still two lines
        // afterwards, the first untouched and the second cut. A wrong count ends the test here,
        // before the lines are read.
        ASSERT_EQ(lines.size(), c.first.empty() ? 1 : 2);
        if (!c.first.empty()) {
            EXPECT_EQ(lines.first().toStdU16String(), c.first);
        }
        const QString last = lines.last();
        EXPECT_LE(metrics.horizontalAdvance(last), c.allowedWidth);
        EXPECT_EQ(last.startsWith(ellipsis), c.ellipsisAt == AtStart);
        EXPECT_EQ(last.endsWith(ellipsis), c.ellipsisAt == AtEnd);
        EXPECT_EQ(last.contains(ellipsis), true);
        if (c.ellipsisAt == InMiddle) {
            EXPECT_TRUE(last.startsWith(QStringLiteral("The")));
            EXPECT_TRUE(last.endsWith(QStringLiteral("dog")));
        }
    }

    // elideLine() reports like elideText(): true when it cut the line, false with the text
    // untouched when it fits.
    std::u16string line = longLine;
    EXPECT_TRUE(metrics.elideLine(line, longWidth / 3, false, FontMetrics::Right));
    std::u16string fits = u"Fits";
    EXPECT_FALSE(metrics.elideLine(fits, longWidth, false, FontMetrics::Right));
    EXPECT_EQ(fits, u"Fits");
}

TEST(StyleTexts, ColourDeclarationsAndRules)
{
    // With a widget the declaration is wrapped in a rule for its class, followed by # and the
    // object name if there is one; without a widget it stays bare. The numbers 171, 205, 239 give
    // AB, CD, EF, and a default Color is black.
    Label named;
    named.setObjectName(QStringLiteral("title"));
    Label unnamed;
    struct Case {
        const char* name;
        std::u16string actual;
        std::u16string expected;
    };
    const Case cases[] = {
        {"colour", makeColorStyle(Color{1, 2, 3}), u"color:#010203;"},
        {"background", makeBackgroundColorStyle(Color{0, 255, 127}), u"background-color:#00FF7F;"},
        {"named widget", makeColorStyle(Color{171, 205, 239}, &named), u"kvr--ui--qt--Label#title{color:#ABCDEF;}"},
        {"widget without name", makeBackgroundColorStyle(Color{}, &unnamed),
         u"kvr--ui--qt--Label{background-color:#000000;}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(ButtonFlags, MessageButtonKindsMapToDialogButtons)
{
    // The index is the kind. The flags don't rise with it (kind 3 gives 0x100, kind 4 gives 0x40),
    // so the mapping can't be replaced by a shift. Kinds 0 and 9 give 0.
    const int expected[] = {0, 0x1, 0x2, 0x100, 0x40, 0x80, 0x10, 0x20, 0x200, 0};
    for (int kind = 0; kind <= 9; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(toButtonFlag(kind), expected[kind]);
    }
    EXPECT_EQ(toButtonFlag(-1), DialogButtonFlags::NoButton);
}

// Every widget of the toolkit in one window, for a person to look at.
TEST(Gallery, TheWidgetsAsTheUserSeesThem)
{
    Widget window;
    window.setObjectName(QStringLiteral("gallery"));
    window.resize(460, 620);
    auto* layout = new VBoxLayout(&window);

    // Widgets made without a parent become children of the window when its layout takes them, so
    // the window deletes them at the end of the test.
    layout->addWidget(new Label(u"A plain label"));
    auto* coloured = new Label(u"Coloured and bold");
    coloured->setColor(Color{0, 100, 0});
    coloured->setBackgroundColor(Color{255, 240, 200});
    coloured->setBold();
    layout->addWidget(coloured);
    auto* italic = new Label(u"Italic");
    italic->setItalic();
    layout->addWidget(italic);

    auto* header = new CompositeLabel(&window);
    header->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    header->setText(u"A composite label with a raised border and a gradient");
    header->setRaisedBorderActive(true);
    header->setGradientBackgroundActive(true);
    header->setDecoration(DecoratedLabel::ArcRight);
    layout->addWidget(header);
    auto* headerColours = new CompositeLabel(&window, false);
    // With the text first the slope sits at the left end; the leading spaces move the words away
    // from it.
    headerColours->setText(u"      Header colours, text first, slope down");
    headerColours->setHeaderColors();
    headerColours->setDecoration(DecoratedLabel::SlopeDown);
    layout->addWidget(headerColours);

    const std::pair<DecoratedLabel::Decoration, const char16_t*> decorations[] = {
        {DecoratedLabel::ArcRight, u"ArcRight"},
        {DecoratedLabel::ArcLeft, u"ArcLeft"},
        {DecoratedLabel::SlopeUp, u"SlopeUp"},
        {DecoratedLabel::SlopeDown, u"SlopeDown"},
    };
    for (const auto& [decoration, name] : decorations) {
        auto* decorated = new DecoratedLabel(&window);
        decorated->setText(std::u16string(u"    ") + name + u" on both ends");
        decorated->setBackgroundColor(Color{70, 110, 170});
        decorated->setColor(Color{255, 255, 255});
        decorated->setMinimumHeight(26);
        decorated->setLeftDecoration(decoration);
        decorated->setRightDecoration(decoration);
        layout->addWidget(decorated);
    }

    // This row gets its parent from addLayout() below. The expanding spacer takes up the spare
    // width and so keeps the buttons together at the left.
    auto* row = new HBoxLayout;
    row->addWidget(new PushButton(u"&Push button"));
    row->addWidget(new CheckBox(u"Check box"));
    row->addWidget(new RadioButton(u"Radio button"));
    row->addItem(new SpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(row);

    auto* lineEdit = new LineEdit;
    lineEdit->setText(u"A line edit");
    layout->addWidget(lineEdit);
    auto* textEdit = new TextEdit;
    textEdit->setPlainText(u"A text edit\nwith a second line");
    // The colour is set after setPlainText(), so it applies to the appended paragraph and not to
    // the two lines already there.
    textEdit->setTextColor(Color{150, 0, 0});
    textEdit->append(u"and a third in red");
    layout->addWidget(textEdit);

    window.show();
    // Layout and painting wait for events; handling them here lets both happen before the picture
    // is taken.
    QApplication::processEvents();
    EXPECT_TRUE(kvr::test::saveScreenshot(window, QStringLiteral("widgets-gallery")));
}

} // namespace
