#pragma once
// Header-like labels: a label with shaped ends, painted over in the colour of the
// surrounding window, and a label of a picture and such a text side by side whose
// border, background and text colour are kept as settings and turned into style
// sheets.

#include "kvr/base/settings/Color.h"
#include "kvr/ui/qt/widgets/Frame.h"
#include "kvr/ui/qt/widgets/Label.h"

#include <QColor>
#include <QFont>
#include <QPicture>
#include <QPixmap>
#include <QPointer>

class QMovie;

namespace kvr::ui::qt {

class HBoxLayout;

class DecoratedLabel : public Label {
public:
    enum Decoration : std::int32_t {
        NoDecoration = 0,
        ArcRight = 1,  // bent like a closing bracket
        ArcLeft = 2,   // bent like an opening bracket
        SlopeUp = 3,   // slanted like a slash
        SlopeDown = 4, // slanted like a backslash
    };

    // The shapes take the Window colour of paletteSource; without one, that of the
    // parent, and without a parent (or once the source is gone) the label's own.
    explicit DecoratedLabel(QWidget* parent = nullptr, QWidget* paletteSource = nullptr, Qt::WindowFlags flags = {});
    DecoratedLabel(const DecoratedLabel&) = delete;
    DecoratedLabel& operator=(const DecoratedLabel&) = delete;

    // The shape shows at the next repaint.
    void setLeftDecoration(Decoration decoration) { leftDecoration_ = decoration; }
    void setRightDecoration(Decoration decoration) { rightDecoration_ = decoration; }
    Decoration getLeftDecoration() const { return leftDecoration_; }
    Decoration getRightDecoration() const { return rightDecoration_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Decoration leftDecoration_ = NoDecoration;
    Decoration rightDecoration_ = NoDecoration;
    QPointer<QWidget> paletteSource_;
};

class CompositeLabel : public Frame {
    Q_OBJECT

public:
    explicit CompositeLabel(QWidget* parent = nullptr, bool pictureFirst = true, Qt::WindowFlags flags = {});

    Label* getPictureLabel() const { return pictureLabel_; }
    DecoratedLabel* getTextLabel() const { return textLabel_; }

signals:
    // Either part was clicked.
    void clicked();

public slots:
    // Shapes the text's outer end: its right end when the picture comes first.
    void setDecoration(DecoratedLabel::Decoration decoration);
    void setText(const QString& text);
    void setText(std::u16string text);
    // Shows the picture part.
    void setPixmap(const QPixmap& pixmap);
    void setPicture(const QPicture& picture);
    // Leaves the picture part hidden when it is.
    void setMovie(QMovie* movie);
    void clearPicture();
    void clearText();
    void clear();
    // Dark background and light text from the parent's palette (the label's own
    // without a parent).
    void setHeaderColors();
    void setTextFormat(Qt::TextFormat format);
    void setBold(bool bold);
    void setTextColor(const QColor& color);
    void setTextColor(kvr::base::Color color);
    void setBackgroundColor(const QColor& color);
    void setBackgroundColor(kvr::base::Color color);
    // The margins around the picture.
    virtual void setContentsMargins(int left, int top, int right, int bottom);
    // The text's font.
    virtual void setFont(const QFont& font);
    void setGradientBackgroundActive(bool state);
    void setRaisedBorderActive(bool state);

private:
    void rebuildStyleSheets();

    Label* pictureLabel_;
    DecoratedLabel* textLabel_;
    HBoxLayout* layout_;
    bool pictureFirst_;
    bool gradientBackgroundActive_ = false;
    bool raisedBorderActive_ = false;
    QColor textColor_;
    QColor backgroundColor_{0, 0, 0, 0};
    int pictureMarginLeft_ = 3;
    int pictureMarginTop_ = 3;
    int pictureMarginRight_ = 3;
    int pictureMarginBottom_ = 3;
};

} // namespace kvr::ui::qt
