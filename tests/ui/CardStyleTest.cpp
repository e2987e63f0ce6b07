// The card look of page content: padding, fill and outline in both
// appearances.

#include "ui/AppearancePalette.h"
#include "ui/CardStyle.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

using namespace pindra;

namespace {

// Paints a card 200 wide and 100 high into an image that starts fully transparent, so a pixel the
// card leaves unpainted keeps alpha 0. The corner check below relies on that.
QImage render(const QString& appearance)
{
    auto* content = new QLabel(QStringLiteral("Card"));
    CardStyle card(content, 18, 12);
    setWidgetAppearance(card, appearance);
    card.setAttribute(Qt::WA_TranslucentBackground);
    card.resize(200, 100);
    card.ensurePolished();
    QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    card.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

bool near(QColor a, QColor b)
{
    // Compares red, green and blue with a tolerance of 12 and ignores alpha: 200 matches anything
    // from 188 to 212.
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12
           && std::abs(a.blue() - b.blue()) <= 12;
}

TEST(CardStyleTest, PadsItsContentAndDrawsFillAndOutlineInEachAppearance)
{
    auto* content = new QLabel(QStringLiteral("Card"));
    CardStyle card(content, 18);
    card.resize(200, 100);
    card.show();
    // The label starts where the padding of 18 ends, on both axes. The radius was not passed here,
    // so the next check pins its default.
    EXPECT_EQ(content->geometry().topLeft(), QPoint(18, 18));
    EXPECT_EQ(card.cornerRadius(), 12);

    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        const QImage image = render(appearance);
        const CardStyleLook look = cardStyleLook();
        // The corner lies outside the rounded outline; the middle of an edge
        // is the stroke; inside is the fill.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << appearance.toStdString();
        // Row 50 is halfway down the card, so column 0 is the straight left edge, away from the
        // rounding. Column 8 is past the stroke but still inside the 18 of padding, where no label
        // text can disturb the fill.
        EXPECT_TRUE(near(image.pixelColor(0, 50), look.stroke.resolved(appearance))) << appearance.toStdString();
        EXPECT_TRUE(near(image.pixelColor(8, 50), look.fill.resolved(appearance))) << appearance.toStdString();
    }
    // If both appearances gave one fill, the loop could not tell them apart.
    EXPECT_NE(cardStyleLook().fill.resolved(lightAppearanceName), cardStyleLook().fill.resolved(darkAppearanceName));
}

} // namespace
