#pragma once
// Small text and style helpers the widgets share: eliding texts to a width, tool tips
// of wide strings, and the style-sheet declarations of text and background colours.

#include "kvr/base/settings/Color.h"

#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>

#include <string>

class QWidget;

namespace kvr::ui::qt {

class FontMetrics : public QFontMetrics {
public:
    enum ElideMode : int { Left = 0, Middle = 1, Right = 2 };

    explicit FontMetrics(const QFont& font) : QFontMetrics(font) {}
    virtual ~FontMetrics() = default;

    // Shortens one line in place to `width` pixels with an ellipsis placed by `mode`
    // (any value but Left and Right elides in the middle); with showMnemonic an
    // ampersand marks a mnemonic and takes no room. True when the text changed.
    bool elideLine(std::u16string& text, int width, bool showMnemonic, ElideMode mode) const;
    // The same for every line of the text. A width below 1 means half the primary
    // screen's width (0 without a screen). True when any line changed.
    bool elideText(std::u16string& text, int width, bool showMnemonic, ElideMode mode) const;
};

// QToolTip::showText with the text converted.
void showToolTip(const QPoint& pos, const std::u16string& text, QWidget* widget, const QRect& rect);

// "color:#RRGGBB;" and "background-color:#RRGGBB;". With a widget the declaration is
// wrapped in a rule for it: "kvr--ui--qt--Label#name{...}".
std::u16string makeColorStyle(kvr::base::Color color, const QWidget* widget = nullptr);
std::u16string makeBackgroundColorStyle(kvr::base::Color color, const QWidget* widget = nullptr);

// The style-sheet selector of a widget: its class name with "::" written as "--",
// then "#" and the object name when it has one.
std::u16string styleSelector(const QWidget& widget);

} // namespace kvr::ui::qt
