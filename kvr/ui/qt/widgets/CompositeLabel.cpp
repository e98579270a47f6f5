/*
 * Draws labels with curved or slanted ends and joins one with a picture label into a header line.
 * The ends are not cut off: after the normal text painting, a path built from quarter discs,
 * quarter corners and squares is filled over it. CompositeLabel keeps its border, background, text
 * colour and picture margins in fields; the setters for these change a field and then call
 * rebuildStyleSheets, which writes the sheets of the frame and both parts anew. Text, font and
 * picture calls go straight to the part concerned.
 */
#include "kvr/ui/qt/widgets/CompositeLabel.h"

#include "kvr/ui/qt/EntryGuard.h"
#include "kvr/ui/qt/widgets/Layouts.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace kvr::ui::qt {

namespace {

// The quarters of a circle in screen coordinates: 0 upper right, 1 lower right,
// 2 lower left, 3 upper left.
QRectF quarterSquare(int quarter, double cx, double cy, double r)
{
    // The square has one corner on the centre. With the centre at (10, 10) and r 10, quarter 3
    // spans (0, 0) to (10, 10) and quarter 1 spans (10, 10) to (20, 20).
    const double left = (quarter == 0 || quarter == 1) ? cx : cx - r;
    const double top = (quarter == 0 || quarter == 3) ? cy - r : cy;
    return QRectF(left, top, r, r);
}

// The quarter disc of the circle around (cx, cy).
QPainterPath quarterDisc(int quarter, double cx, double cy, double r)
{
    // Indexed by quarter: quarter 1 sweeps from 270 to 360 degrees, which is the lower right on
    // the screen.
    static const double startAngles[] = {0.0, 270.0, 180.0, 90.0}; // counter-clockwise, y upwards
    QPainterPath path;
    path.moveTo(cx, cy);
    path.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), startAngles[quarter], 90.0);
    path.closeSubpath();
    return path;
}

// The corner of the quarter's square that lies outside the circle.
QPainterPath quarterCorner(int quarter, double cx, double cy, double r)
{
    QPainterPath square;
    square.addRect(quarterSquare(quarter, cx, cy, r));
    return square.subtracted(quarterDisc(quarter, cx, cy, r));
}

QPainterPath squareAt(double x, double y, double r)
{
    QPainterPath path;
    path.addRect(QRectF(x, y, r, r));
    return path;
}

// Adds a piece to the region as a true union: pieces drawn side by side as separate
// subpaths would leave an antialiased seam where their orientations differ.
void unite(QPainterPath& region, const QPainterPath& piece)
{
    region = region.isEmpty() ? piece.simplified() : region.united(piece);
}

// The region of one end's decoration; empty for none or an unknown value. `right`
// selects the label's right end at width w.
QPainterPath decorationPath(DecoratedLabel::Decoration decoration, bool right, double w, double r)
{
    QPainterPath path;
    switch (decoration) {
    case DecoratedLabel::ArcRight:
        // With w 100 and r 10 the circle is centred at (90, 10), and filling its two right-hand
        // corners leaves the text a round end. The left end gets a half disc around (0, 10) that
        // bites into the text area, so both ends bend the same way.
        if (right) {
            unite(path, quarterCorner(0, w - r, r, r));
            unite(path, quarterCorner(1, w - r, r, r));
        } else {
            unite(path, quarterDisc(0, 0, r, r));
            unite(path, quarterDisc(1, 0, r, r));
        }
        break;
    case DecoratedLabel::ArcLeft:
        if (right) {
            unite(path, quarterDisc(3, w, r, r));
            unite(path, quarterDisc(2, w, r, r));
        } else {
            unite(path, quarterCorner(3, r, r, r));
            unite(path, quarterCorner(2, r, r, r));
        }
        break;
    case DecoratedLabel::SlopeUp:
        // With w 100 and r 10 the edge of the fill runs in an S from (100, 0) through (90, 10) to
        // (80, 20): the disc gives the upper bend, the corner the lower one, and the square fills
        // the rest below the disc.
        if (right) {
            unite(path, quarterDisc(3, w, r, r));
            unite(path, quarterCorner(1, w - 2 * r, r, r));
            unite(path, squareAt(w - r, r, r));
        } else {
            unite(path, quarterCorner(3, 2 * r, r, r));
            unite(path, quarterDisc(1, 0, r, r));
            unite(path, squareAt(0, 0, r));
        }
        break;
    case DecoratedLabel::SlopeDown:
        // The upside-down twin of SlopeUp: with w 100 and r 10 the edge runs from (80, 0) through
        // (90, 10) to (100, 20).
        if (right) {
            unite(path, quarterCorner(0, w - 2 * r, r, r));
            unite(path, quarterDisc(2, w, r, r));
            unite(path, squareAt(w - r, 0, r));
        } else {
            unite(path, quarterDisc(0, 0, r, r));
            unite(path, quarterCorner(2, 2 * r, r, r));
            unite(path, squareAt(0, r, r));
        }
        break;
    default:
        break;
    }
    return path;
}

QString colorName(const QColor& color) { return color.name(QColor::HexRgb); }

// Alpha is fixed at 255, so a background given this way is never written as transparent.
QColor toQColor(kvr::base::Color color) { return QColor(color.red, color.green, color.blue, 255); }

} // namespace

DecoratedLabel::DecoratedLabel(QWidget* parent, QWidget* paletteSource, Qt::WindowFlags flags)
    : Label(parent, flags), paletteSource_(paletteSource ? paletteSource : parent)
{
    // Markup in a text is shown literally unless setTextFormat is called later.
    setTextFormat(Qt::PlainText);
}

void DecoratedLabel::paintEvent(QPaintEvent* event)
{
    guardQtEntry("DecoratedLabel::paintEvent", [&] {
        // The text has to be painted first, because the shapes cover whatever lies under them.
        QLabel::paintEvent(event);
        if (leftDecoration_ == NoDecoration && rightDecoration_ == NoDecoration)
            return;
        if (!event->rect().intersects(rect()))
            return;
        const QWidget* source = paletteSource_ ? paletteSource_.data() : this;
        // Read at each paint, so a changed palette of the source shows at the next repaint.
        const QColor window = source->palette().color(QPalette::Window);
        QPainter painter(this);
        painter.setClipRegion(event->region().intersected(rect()));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(window);
        // Half the height plus a half: height 19 gives r 10, so the circle spans y 0 to 20 and
        // covers the full height. The clip region cuts off what sticks out.
        const double r = (height() + 1) * 0.5;
        painter.drawPath(decorationPath(leftDecoration_, false, width(), r));
        painter.drawPath(decorationPath(rightDecoration_, true, width(), r));
    });
}

CompositeLabel::CompositeLabel(QWidget* parent, bool pictureFirst, Qt::WindowFlags flags)
    : Frame(parent, flags), pictureFirst_(pictureFirst)
{
    // Has to be set before rebuildStyleSheets runs below, since an unset QColor would be written
    // as black. Later palette changes do not alter it.
    textColor_ = palette().color(QPalette::WindowText);

    layout_ = new HBoxLayout(this);
    layout_->setObjectName(QStringLiteral("compositeLabelLayout"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    pictureLabel_ = new Label(this);
    pictureLabel_->setObjectName(QStringLiteral("compositePictureLabel"));
    pictureLabel_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    pictureLabel_->hide();

    // The shapes need the colour around the whole composite, so the palette comes from its parent
    // and not from the composite, which is the text label's own parent.
    textLabel_ = new DecoratedLabel(this, parent ? parent : this);
    textLabel_->setObjectName(QStringLiteral("compositeTextLabel"));
    textLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    if (pictureFirst_) {
        layout_->addWidget(pictureLabel_);
        layout_->addWidget(textLabel_);
    } else {
        layout_->addWidget(textLabel_);
        layout_->addWidget(pictureLabel_);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    rebuildStyleSheets();

    // Signal to signal: a click on either part leaves as the composite's own clicked().
    connect(pictureLabel_, SIGNAL(clicked()), this, SIGNAL(clicked()));
    connect(textLabel_, SIGNAL(clicked()), this, SIGNAL(clicked()));
}

void CompositeLabel::rebuildStyleSheets()
{
    // Style sheets write the :: of a namespace as --. The selector keeps border and background off
    // the two child labels, which a sheet without one would also reach.
    QString own = QStringLiteral("kvr--ui--qt--CompositeLabel {");
    if (raisedBorderActive_)
        own += QStringLiteral("border-left: 1px solid palette(light);border-top: 1px solid palette(light);"
                              "border-right: 1px solid palette(shadow);border-bottom: 1px solid palette(shadow);");
    else
        own += QStringLiteral("border: 0px;");
    // The gradient wins over backgroundColor_, which is kept and shows again once the gradient is
    // off. Only alpha 0 becomes transparent; other colours lose their alpha, so (255, 0, 0, 128)
    // is written as #ff0000.
    if (gradientBackgroundActive_)
        own += QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0,stop:0 palette(button),stop:1 "
                              "palette(dark));");
    else
        own += QStringLiteral("background: ") +
               (backgroundColor_.alpha() < 1 ? QStringLiteral("transparent") : colorName(backgroundColor_)) +
               QStringLiteral(";");
    own += QStringLiteral("}");
    QFrame::setStyleSheet(own);

    // Replaces the caller's part of the text label's sheet, while rules made by that label's
    // setColor or setBackgroundColor stay behind it. The transparent background lets the frame's
    // show through.
    textLabel_->setStyleSheet(
        (QStringLiteral("background: transparent;color: ") + colorName(textColor_) + QStringLiteral(";"))
            .toStdU16String());
    // Each arg() fills the lowest place marker left, so the calls must keep the order left, top,
    // right, bottom.
    pictureLabel_->setStyleSheet((QStringLiteral("margin-left: %1px;margin-top: %2px;margin-right: %3px;"
                                                 "margin-bottom: %4px;")
                                      .arg(pictureMarginLeft_)
                                      .arg(pictureMarginTop_)
                                      .arg(pictureMarginRight_)
                                      .arg(pictureMarginBottom_))
                                     .toStdU16String());
}

void CompositeLabel::setDecoration(DecoratedLabel::Decoration decoration)
{
    if (pictureFirst_)
        textLabel_->setRightDecoration(decoration);
    else
        textLabel_->setLeftDecoration(decoration);
}

// Label's setText hides the QString overload, hence the qualified call.
void CompositeLabel::setText(const QString& text) { textLabel_->QLabel::setText(text); }

void CompositeLabel::setText(std::u16string text) { textLabel_->setText(std::move(text)); }

void CompositeLabel::setPixmap(const QPixmap& pixmap)
{
    pictureLabel_->show();
    pictureLabel_->setPixmap(pixmap);
}

void CompositeLabel::setPicture(const QPicture& picture)
{
    pictureLabel_->show();
    pictureLabel_->setPicture(picture);
}

void CompositeLabel::setMovie(QMovie* movie) { pictureLabel_->setMovie(movie); }

void CompositeLabel::clearPicture()
{
    // A hidden widget takes no room in the layout, so the text gets the full width.
    pictureLabel_->hide();
    pictureLabel_->clear();
}

void CompositeLabel::clearText() { textLabel_->clear(); }

void CompositeLabel::clear()
{
    clearPicture();
    clearText();
}

void CompositeLabel::setHeaderColors()
{
    // Without a parent the label's own palette stands in for the surrounding window's.
    const QPalette source = parentWidget() ? parentWidget()->palette() : palette();
    // Both colours are copied, so a later palette change needs another call.
    backgroundColor_ = source.color(QPalette::Dark);
    textColor_ = source.color(QPalette::Light);
    rebuildStyleSheets();
}

void CompositeLabel::setTextFormat(Qt::TextFormat format) { textLabel_->setTextFormat(format); }

void CompositeLabel::setBold(bool bold) { textLabel_->setBold(bold); }

void CompositeLabel::setTextColor(const QColor& color)
{
    textColor_ = color;
    rebuildStyleSheets();
}

void CompositeLabel::setTextColor(kvr::base::Color color) { setTextColor(toQColor(color)); }

void CompositeLabel::setBackgroundColor(const QColor& color)
{
    backgroundColor_ = color;
    rebuildStyleSheets();
}

void CompositeLabel::setBackgroundColor(kvr::base::Color color) { setBackgroundColor(toQColor(color)); }

void CompositeLabel::setContentsMargins(int left, int top, int right, int bottom)
{
    pictureMarginLeft_ = left;
    pictureMarginTop_ = top;
    pictureMarginRight_ = right;
    pictureMarginBottom_ = bottom;
    rebuildStyleSheets();
}

void CompositeLabel::setFont(const QFont& font) { textLabel_->setFont(font); }

void CompositeLabel::setGradientBackgroundActive(bool state)
{
    // An unchanged state skips setting three style sheets again.
    if (state == gradientBackgroundActive_)
        return;
    gradientBackgroundActive_ = state;
    rebuildStyleSheets();
}

void CompositeLabel::setRaisedBorderActive(bool state)
{
    if (state == raisedBorderActive_)
        return;
    raisedBorderActive_ = state;
    rebuildStyleSheets();
}

} // namespace kvr::ui::qt
