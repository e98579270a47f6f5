/*
 * Checks labels by their outward results: the pixels they paint, the style sheets they build and
 * the signals they send. The DecoratedLabel tests draw a label that isn't shown into an image
 * through render() and compare single pixels with two solid colours, one for the shape and one for
 * the background. The CompositeLabel tests change one setting after another on the same label, so
 * later expectations depend on what earlier calls left behind.
 */
#include "support/GuiTestSupport.h"

#include "kvr/ui/qt/widgets/CompositeLabel.h"

#include <QImage>
#include <QLayout>
#include <QMovie>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace kvr::ui::qt;

const QColor windowColor(200, 30, 30);
const QColor labelColor(30, 30, 200);

// A default palette with just the Window role replaced. setColor() without a group sets the role
// for active, inactive and disabled alike, so a widget that isn't shown paints in this colour too.
QPalette paletteWithWindow(const QColor& color)
{
    QPalette palette;
    palette.setColor(QPalette::Window, color);
    return palette;
}

// The label drawn alone, as the user sees it.
QImage render(QWidget& label)
{
    QImage image(label.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; the fill gives whatever the label leaves unpainted a
    // known value.
    image.fill(Qt::white);
    label.render(&image);
    return image;
}

TEST(DecoratedLabel, EachShapeIsPaintedInTheWindowColourOfThePaletteSource)
{
    constexpr int w = 120;
    // Height 30: r = 15.5, every shape centred on y = 15.5. Each point lies well
    // inside or well outside its shape, away from the antialiased edges.
    struct Case {
        const char* name;
        DecoratedLabel::Decoration decoration;
        QPoint leftInside, leftOutside, rightInside, rightOutside;
    };
    // The same shape covers opposite areas at the two ends. ArcRight covers the middle of the left
    // edge at (3,15) and spares (14,2), but at the right end it covers the corner at (118,2) and
    // spares (117,15). SlopeUp takes the upper corner on the left and the lower corner on the
    // right.
    const Case cases[] = {
        {"ArcRight", DecoratedLabel::ArcRight, {3, 15}, {14, 2}, {w - 2, 2}, {w - 3, 15}},
        {"ArcLeft", DecoratedLabel::ArcLeft, {2, 2}, {3, 15}, {w - 3, 15}, {w - 14, 2}},
        {"SlopeUp", DecoratedLabel::SlopeUp, {5, 5}, {25, 10}, {w - 5, 25}, {w - 25, 20}},
        {"SlopeDown", DecoratedLabel::SlopeDown, {5, 25}, {25, 20}, {w - 5, 5}, {w - 25, 10}},
    };
    QWidget source;
    source.setPalette(paletteWithWindow(windowColor));
    for (const Case& c : cases) {
        for (bool rightEnd : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (rightEnd ? " right" : " left"));
            DecoratedLabel label(nullptr, &source);
            label.setPalette(paletteWithWindow(labelColor));
            label.setAutoFillBackground(true);
            label.resize(w, 30);
            if (rightEnd)
                label.setRightDecoration(c.decoration);
            else
                label.setLeftDecoration(c.decoration);
            const QImage image = render(label);
            const QPoint inside = rightEnd ? c.rightInside : c.leftInside;
            const QPoint outside = rightEnd ? c.rightOutside : c.leftOutside;
            EXPECT_EQ(image.pixelColor(inside), windowColor) << "inside at " << inside.x() << "," << inside.y();
            EXPECT_EQ(image.pixelColor(outside), labelColor) << "outside at " << outside.x() << "," << outside.y();
            // The other end stays undecorated.
            const QPoint otherEnd = rightEnd ? QPoint(1, 1) : QPoint(w - 2, 1);
            EXPECT_EQ(image.pixelColor(otherEnd), labelColor);
            EXPECT_EQ(image.pixelColor(w / 2, 15), labelColor);
        }
    }
}

TEST(DecoratedLabel, WithoutParentOrPaletteSourceTheLabelsOwnPaletteIsUsed)
{
    auto* label = new DecoratedLabel;
    label->setPalette(paletteWithWindow(labelColor));
    label->setAutoFillBackground(true);
    label->resize(80, 20);
    label->setLeftDecoration(DecoratedLabel::ArcLeft);
    label->setRightDecoration(DecoratedLabel::SlopeDown);
    const QImage image = render(*label);
    // ArcLeft covers (1,1), but here it is painted in the label's own Window colour and so can't
    // be told from the background.
    EXPECT_EQ(image.pixelColor(1, 1), labelColor);
    delete label;

    // A palette source deleted before the label repaints is no longer used.
    auto* source = new QWidget;
    source->setPalette(paletteWithWindow(windowColor));
    DecoratedLabel orphan(nullptr, source);
    orphan.setPalette(paletteWithWindow(labelColor));
    orphan.setAutoFillBackground(true);
    orphan.resize(80, 20);
    orphan.setLeftDecoration(DecoratedLabel::ArcLeft);
    EXPECT_EQ(render(orphan).pixelColor(1, 1), windowColor);
    // No setter is called on the label between the two renderings: the next paint itself has to
    // notice that the source is gone.
    delete source;
    EXPECT_EQ(render(orphan).pixelColor(1, 1), labelColor);
}

TEST(DecoratedLabel, ALabelOnePixelHighIsDecoratedWithoutFault)
{
    DecoratedLabel label;
    label.resize(10, 1);
    label.setLeftDecoration(DecoratedLabel::SlopeUp);
    label.setRightDecoration(DecoratedLabel::Decoration(9));
    EXPECT_FALSE(render(label).isNull());
}

TEST(CompositeLabel, StyleSheetsFollowEverySetting)
{
    QWidget parent;
    CompositeLabel label(&parent);
    // Qt style sheets write the :: of a namespace as --, so this selector names the CompositeLabel
    // class. The texts are compared whole, so spaces and order count.
    const QString plainOwn = QStringLiteral("kvr--ui--qt--CompositeLabel {border: 0px;background: transparent;}");
    EXPECT_EQ(label.styleSheet(), plainOwn);
    EXPECT_EQ(label.getPictureLabel()->styleSheet(),
              QStringLiteral("margin-left: 3px;margin-top: 3px;margin-right: 3px;margin-bottom: 3px;"));
    EXPECT_TRUE(label.getTextLabel()->styleSheet().startsWith(QStringLiteral("background: transparent;color: #")));

    label.setBackgroundColor(QColor(0x12, 0x34, 0x56, 10));
    EXPECT_EQ(label.styleSheet(), QStringLiteral("kvr--ui--qt--CompositeLabel {border: 0px;background: #123456;}"))
        << "any alpha above 0 gives the colour without alpha";
    // Alpha 0 counts as no colour and brings back the transparent background, whereas alpha 10
    // gave the full #123456.
    label.setBackgroundColor(QColor(0x12, 0x34, 0x56, 0));
    EXPECT_EQ(label.styleSheet(), plainOwn);
    // The gradient takes the place of this background colour but doesn't discard it: #010203 is
    // absent from the next sheet and comes back once the gradient is switched off.
    label.setBackgroundColor(kvr::base::Color{1, 2, 3});
    label.setTextColor(kvr::base::Color{0xAB, 0xCD, 0xEF});
    label.setRaisedBorderActive(true);
    label.setGradientBackgroundActive(true);
    // Four different values, so that swapped sides would show. They end up in the picture label's
    // style sheet, not in the label's own.
    label.setContentsMargins(1, 2, 30, 4);
    EXPECT_EQ(label.styleSheet(),
              QStringLiteral("kvr--ui--qt--CompositeLabel {border-left: 1px solid palette(light);border-top: 1px "
                             "solid palette(light);border-right: 1px solid palette(shadow);border-bottom: 1px solid "
                             "palette(shadow);background: qlineargradient(x1:0, y1:0, x2:1, y2:0,stop:0 "
                             "palette(button),stop:1 palette(dark));}"));
    EXPECT_EQ(label.getTextLabel()->styleSheet(), QStringLiteral("background: transparent;color: #abcdef;"));
    EXPECT_EQ(label.getPictureLabel()->styleSheet(),
              QStringLiteral("margin-left: 1px;margin-top: 2px;margin-right: 30px;margin-bottom: 4px;"));
    label.setGradientBackgroundActive(false);
    EXPECT_TRUE(label.styleSheet().endsWith(QStringLiteral("background: #010203;}")));
}

TEST(CompositeLabel, HeaderColoursComeFromTheParentOrTheLabelItself)
{
    QWidget parent;
    QPalette palette;
    palette.setColor(QPalette::Dark, QColor(0x10, 0x20, 0x30));
    palette.setColor(QPalette::Light, QColor(0xE0, 0xF0, 0xFF));
    parent.setPalette(palette);
    CompositeLabel child(&parent);
    // Dark becomes the background and Light the text colour.
    child.setHeaderColors();
    EXPECT_TRUE(child.styleSheet().endsWith(QStringLiteral("background: #102030;}")));
    EXPECT_EQ(child.getTextLabel()->styleSheet(), QStringLiteral("background: transparent;color: #e0f0ff;"));

    CompositeLabel orphan;
    orphan.setPalette(palette);
    orphan.setHeaderColors();
    EXPECT_TRUE(orphan.styleSheet().endsWith(QStringLiteral("background: #102030;}")));
}

TEST(CompositeLabel, PictureTextDecorationAndClicks)
{
    for (bool pictureFirst : {true, false}) {
        SCOPED_TRACE(pictureFirst ? "picture first" : "text first");
        QWidget parent;
        auto* label = new CompositeLabel(&parent, pictureFirst);
        label->resize(200, 30);
        // isHidden() reports the widget's own hidden flag, so it can be checked before the parent
        // is shown; isVisible() would be false in any case here.
        EXPECT_TRUE(label->getPictureLabel()->isHidden());
        EXPECT_EQ(label->layout()->indexOf(label->getPictureLabel()), pictureFirst ? 0 : 1);

        // The decoration goes to the end of the text that faces away from the picture: right when
        // the picture is first, left when the text is first.
        label->setDecoration(DecoratedLabel::ArcLeft);
        EXPECT_EQ(label->getTextLabel()->getRightDecoration(),
                  pictureFirst ? DecoratedLabel::ArcLeft : DecoratedLabel::NoDecoration);
        EXPECT_EQ(label->getTextLabel()->getLeftDecoration(),
                  pictureFirst ? DecoratedLabel::NoDecoration : DecoratedLabel::ArcLeft);

        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::green);
        label->setPixmap(pixmap);
        EXPECT_FALSE(label->getPictureLabel()->isHidden());
        label->clearPicture();
        EXPECT_TRUE(label->getPictureLabel()->isHidden());
        QMovie movie;
        // setPixmap() reveals the picture label but setMovie() doesn't.
        label->setMovie(&movie);
        EXPECT_TRUE(label->getPictureLabel()->isHidden()) << "a movie leaves the cleared picture part hidden";

        label->setText(u"Header");
        EXPECT_EQ(label->getTextLabel()->text(), QStringLiteral("Header"));
        label->setText(QStringLiteral("Other"));
        EXPECT_EQ(label->getTextLabel()->text(), QStringLiteral("Other"));

        QSignalSpy clicked(label, SIGNAL(clicked()));
        // clearPicture() hid the picture part; the pixmap brings it back so that it can be
        // clicked. Showing the parent makes the layout place both parts before the clicks at
        // (3,3).
        label->setPixmap(pixmap);
        parent.show();
        QTest::mouseClick(label->getTextLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QTest::mouseClick(label->getPictureLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        EXPECT_EQ(clicked.count(), 2);
        label->clear();
        EXPECT_TRUE(label->getTextLabel()->text().isEmpty());
        EXPECT_TRUE(label->getPictureLabel()->isHidden());
    }
}

} // namespace
