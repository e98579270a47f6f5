/*
 * Shortens texts to a pixel width and builds style-sheet text for colours. Wide strings are
 * converted to QString for the Qt call and back for the result. Multi-line texts are split,
 * shortened line by line and joined again, and both colour functions share one builder.
 */
#include "kvr/ui/qt/TextStyle.h"

#include "kvr/StringConverter.h"
#include "kvr/ui/qt/ToQString.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

#include <vector>

namespace kvr::ui::qt {

namespace {

Qt::TextElideMode toQtElideMode(FontMetrics::ElideMode mode)
{
    switch (mode) {
    case FontMetrics::Left:
        return Qt::ElideLeft;
    case FontMetrics::Right:
        return Qt::ElideRight;
    default:
        return Qt::ElideMiddle;
    }
}

int halfPrimaryScreenWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() / 2 : 0;
}

// For red the bare form is "color:#FF0000;", which applies to whatever widget the sheet is set on.
// With a widget, the selector limits it to widgets of that class and object name.
std::u16string makeStyle(const char16_t* property, kvr::base::Color color, const QWidget* widget)
{
    std::u16string declaration = property + color.toHexText() + u";";
    if (!widget)
        return declaration;
    return styleSelector(*widget) + u"{" + declaration + u"}";
}

} // namespace

bool FontMetrics::elideLine(std::u16string& text, int width, bool showMnemonic, ElideMode mode) const
{
    const QString original = toQString(text);
    const QString elided = elidedText(original, toQtElideMode(mode), width, showMnemonic ? Qt::TextShowMnemonic : 0);
    // The text is written back only after a real change, so a line that fits stays untouched.
    if (elided == original)
        return false;
    text = elided.toStdU16String();
    return true;
}

bool FontMetrics::elideText(std::u16string& text, int width, bool showMnemonic, ElideMode mode) const
{
    // The default width is settled once here, because elideLine takes its width as given.
    if (width < 1)
        width = halfPrimaryScreenWidth();
    if (text.find(u'\n') == std::u16string::npos)
        return elideLine(text, width, showMnemonic, mode);
    std::vector<std::u16string> lines;
    StringConverter::split(text, u"\n", lines);
    bool changed = false;
    // The call stands before "|| changed" on purpose: the other way round, the first shortened
    // line would stop the later ones from being shortened.
    for (std::u16string& line : lines)
        changed = elideLine(line, width, showMnemonic, mode) || changed;
    if (changed)
        text = StringConverter::join(lines, u"\n");
    return changed;
}

void showToolTip(const QPoint& pos, const std::u16string& text, QWidget* widget, const QRect& rect)
{
    QToolTip::showText(pos, toQString(text), widget, rect);
}

std::u16string styleSelector(const QWidget& widget)
{
    std::u16string selector = QString::fromLatin1(widget.metaObject()->className()).toStdU16String();
    // Qt style sheets require "--" for "::" in class names, since a colon introduces a
    // pseudo-state. The object name is appended afterwards and so stays as it is.
    StringConverter::replaceAll(selector, u"::", u"--");
    const QString name = widget.objectName();
    if (!name.isEmpty())
        selector += u"#" + name.toStdU16String();
    return selector;
}

std::u16string makeColorStyle(kvr::base::Color color, const QWidget* widget)
{
    return makeStyle(u"color:", color, widget);
}

std::u16string makeBackgroundColorStyle(kvr::base::Color color, const QWidget* widget)
{
    return makeStyle(u"background-color:", color, widget);
}

} // namespace kvr::ui::qt
