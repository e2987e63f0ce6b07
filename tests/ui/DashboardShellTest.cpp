/*
 * Checks the dashboard's shell: backdrop, card chrome, sidebar rows and rail buttons. Drawing that
 * is kept or limited to a part is held against a reference made on the spot, such as a fresh
 * widget, a path drawn by hand or a shadow effect, by comparing pictures while size, appearance or
 * position change. Tables named steps run on one kept widget, so their order matters: a step also
 * checks what the earlier ones left behind. Looks are tested as plain functions from fields to
 * values, and the widgets are driven through setFields, clicks and hover events.
 */
#include "ui/DashboardShell.h"

#include "SharedAppearanceGuard.h"
#include "ui/ComponentEffects.h"
#include "ui/Painting.h"
#include "support/Transitions.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

namespace pindra {
namespace {

using test::isQuickEaseOut;
using test::isSpring;
using test::SharedAppearanceGuard;

// Sends the enter or leave event straight to the widget, so hovering does not depend on the real
// pointer. The enter event gives (5, 5) as its local, window and screen position alike, which will
// do as long as the widget asks for no more than being entered.
void hoverShell(QWidget& widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &leave);
    }
}

TEST(DashboardBackdropTest, GlowsFollowTheWidthOnly)
{
    // The radii are shares of the width, 0.45 and 0.5, so a width of 1000 gives 450 and 500. The
    // centres are in unit coordinates and need no size. The height is not even passed in.
    const QList<BackdropGlow> glows = backdropGlows(1000);
    ASSERT_EQ(glows.size(), 2);
    EXPECT_EQ(glows[0].color, Color::dsGlowSky());
    EXPECT_EQ(glows[0].center, QPointF(0.1, 0.35));
    EXPECT_DOUBLE_EQ(glows[0].endRadius, 450);
    EXPECT_EQ(glows[1].color, Color::dsGlowBlue());
    EXPECT_EQ(glows[1].center, QPointF(0.85, 0.2));
    EXPECT_DOUBLE_EQ(glows[1].endRadius, 500);

    const LinearGradient gradient = backdropGradient();
    ASSERT_EQ(gradient.stops.size(), 3);
    // The middle colour sits at 0.55, a little below half way, as the gradient runs straight down
    // in unit coordinates.
    EXPECT_EQ(gradient.stops[1], (std::pair<qreal, Color>(0.55, Color::dsBackdropMiddle())));
    EXPECT_EQ(gradient.start, QPointF(0.5, 0));
    EXPECT_EQ(gradient.end, QPointF(0.5, 1));
}

TEST(DashboardCardChromeTest, LookAndFill)
{
    const CardChromeLook look = dashboardCardChromeLook();
    EXPECT_EQ(look.cornerRadius, 12);
    EXPECT_EQ(look.stroke, Color::dsInkFaint().opacity(0.5));
    // The faint ink is translucent by itself, so half its opacity comes to about 0.06 in the light
    // appearance and not to 0.5.
    EXPECT_NEAR(look.stroke.resolved(lightAppearanceName).alphaF(), 0.06, 0.005);
    EXPECT_EQ(look.shadowRadius, 12);
    EXPECT_EQ(look.shadowY, 4);
    EXPECT_NEAR(look.shadowColor.alphaF(), 0.12, 0.001);
    EXPECT_EQ(dashboardCardFill().resolved(lightAppearanceName), QColor(Qt::white));
    EXPECT_EQ(dashboardCardFill().resolved(darkAppearanceName), Color::dsGray950().dark());
}

// The card keeps its hairline and shadow between repaints, yet each change
// of size or appearance draws as a fresh card would.
// The backdrop is drawn once and copied on each repaint: whole or in part,
// the picture stays the one drawn fresh as the window changes size and
// appearance and hides and shows.
TEST(DashboardBackdropTest, KeptBackdropIsTheOneDrawnFreshAfterEachChange)
{
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto* shell = new DashboardShell(&window);
    window.show();
    // The second step repeats the first, so a kept picture is used again unchanged. The next three
    // change width, appearance and height one at a time, so a kept picture that ignored one of
    // them would show. The last changes the appearance after the window was hidden and shown.
    const struct {
        const char* name;
        QSize size;
        QString appearance;
        bool hideFirst;
    } steps[] = {
        {"first", QSize(320, 200), lightAppearanceName, false},
        {"again", QSize(320, 200), lightAppearanceName, false},
        {"wider", QSize(480, 200), lightAppearanceName, false},
        {"dark", QSize(480, 200), darkAppearanceName, false},
        {"taller in the dark", QSize(480, 300), darkAppearanceName, false},
        {"shown again light", QSize(480, 300), lightAppearanceName, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.hideFirst) {
            window.hide();
            window.show();
        }
        window.setProperty(appearanceProperty, step.appearance);
        window.resize(step.size);
        // The shell is a plain child without a layout, so it does not follow the window and is
        // resized along with it.
        shell->resize(step.size);
        // Both pictures end up as RGB32, which has no alpha, so equality compares colours and not
        // formats.
        QImage fresh(step.size, QImage::Format_RGB32);
        {
            // The painter lives in a scope of its own and has finished with the picture before it
            // is compared.
            QPainter painter(&fresh);
            paintDashboardBackdrop(painter, QRectF(QPointF(0, 0), QSizeF(step.size)), step.appearance);
        }
        EXPECT_EQ(shell->grab().toImage().convertToFormat(QImage::Format_RGB32), fresh);
        // A repaint of a part, as under a card whose list changed.
        const QRect part(step.size.width() / 3, step.size.height() / 4, 90, 60);
        QImage partial(step.size, QImage::Format_RGB32);
        // Magenta marks the pixels the repaint leaves alone. The pixel at (0, 0), outside the
        // part, must still have it afterwards.
        partial.fill(Qt::magenta);
        // The offset is the part's own corner, so the part lands in the picture where it lies in
        // the shell and can be compared at the same coordinates.
        shell->render(&partial, part.topLeft(), QRegion(part), QWidget::RenderFlags());
        EXPECT_EQ(partial.copy(part), fresh.copy(part));
        EXPECT_EQ(partial.pixel(0, 0), QColor(Qt::magenta).rgb()) << "only the part is drawn";
    }
}

TEST(DashboardCardChromeTest, KeptBorderFollowsSizeAndAppearance)
{
    // One card goes through these steps in order. Growing and shrinking both occur, and the
    // appearance changes once at each of two sizes, so a border kept for the wrong size or
    // appearance would be seen.
    const struct {
        const char* name;
        QSize size;
        QString appearance;
    } steps[] = {
        {"first", QSize(160, 90), lightAppearanceName},
        {"again", QSize(160, 90), lightAppearanceName},
        {"grown", QSize(220, 120), lightAppearanceName},
        {"dark", QSize(220, 120), darkAppearanceName},
        {"shrunk in the dark", QSize(120, 70), darkAppearanceName},
        {"light", QSize(120, 70), lightAppearanceName},
    };
    // The parent owns the card, so both are returned together: the card pointer is good as long as
    // the parent is held.
    const auto scene = [] {
        auto parent = std::make_unique<QWidget>();
        parent->setAttribute(Qt::WA_DontShowOnScreen);
        parent->resize(300, 200);
        auto* card = new DashboardCardChrome(dashboardCardFill(), new QWidget, parent.get());
        card->move(30, 30);
        parent->show();
        return std::pair{std::move(parent), card};
    };
    auto [kept, keptCard] = scene();
    for (const auto& step : steps) {
        kept->setProperty(appearanceProperty, step.appearance);
        keptCard->resize(step.size);
        // A new scene for each step has no earlier step to carry over, so it shows what the kept
        // card should look like now.
        auto [fresh, freshCard] = scene();
        fresh->setProperty(appearanceProperty, step.appearance);
        freshCard->resize(step.size);
        EXPECT_EQ(kept->grab().toImage(), fresh->grab().toImage()) << step.name;
    }
}

// The hairline's widget lies over the content but holds only the rim: a
// repaint inside the card leaves it out, and the card looks the same as
// with the hairline drawn over the whole of it.
TEST(DashboardCardChromeTest, HairlineHoldsOnlyTheRimAndLosesNoPixel)
{
    const struct {
        const char* name;
        QSize size;
        QString appearance;
    } cards[] = {
        {"wide", QSize(220, 120), lightAppearanceName},           {"dark", QSize(220, 120), darkAppearanceName},
        {"odd size", QSize(157, 93), lightAppearanceName},        {"small", QSize(40, 30), lightAppearanceName},
        {"tall in the dark", QSize(90, 260), darkAppearanceName},
    };
    for (const auto& card : cards) {
        SCOPED_TRACE(card.name);
        QWidget parent;
        parent.setAttribute(Qt::WA_DontShowOnScreen);
        parent.setProperty(appearanceProperty, card.appearance);
        parent.resize(320, 300);
        auto* content = new QWidget;
        auto* chrome = new DashboardCardChrome(dashboardCardFill(), content, &parent);
        chrome->setGeometry(QRect(QPoint(20, 20), card.size));
        parent.show();
        // The chrome's direct children are the content and the hairline's widget, so the one that
        // is not the content is the hairline. The shadow does not turn up here, as it lies beside
        // the card under the same parent.
        QWidget* border = nullptr;
        for (QWidget* child : chrome->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child != content)
                border = child;
        }
        ASSERT_NE(border, nullptr);
        EXPECT_EQ(border->geometry(), chrome->rect());
        // Taken while the mask is in place; the same card is grabbed again below once the mask is
        // gone.
        const QImage masked = chrome->grab().toImage();
        // Holds for the two cards of 220 x 120. The others have a side of 100 or less, where the
        // rim may take up the middle or the mask may be missing altogether.
        if (card.size.width() > 100 && card.size.height() > 100) {
            EXPECT_FALSE(border->mask().contains(chrome->rect().center()));
        }
        // The middle of each side, as pixels: the last column is width - 1 and the last row height
        // - 1.
        for (const QPoint& edge : {QPoint(card.size.width() / 2, 0), QPoint(0, card.size.height() / 2),
                                   QPoint(card.size.width() - 1, card.size.height() / 2),
                                   QPoint(card.size.width() / 2, card.size.height() - 1)}) {
            // An empty mask on a widget means no mask, so the whole hairline is drawn and no edge
            // can be lost.
            EXPECT_TRUE(border->mask().isEmpty() || border->mask().contains(edge));
        }
        // Without the mask the hairline draws over the whole card. If the picture stays the same,
        // the mask has cut off nothing that could be seen.
        border->clearMask();
        EXPECT_EQ(masked, chrome->grab().toImage());
    }
}

// The hairline is kept small and stretched: over any card, and after the
// card was another size, it is the hairline stroked over the whole card.
TEST(DashboardCardChromeTest, HairlineOfAnySizeIsTheOneStrokedOverTheWholeCard)
{
    // One card takes these sizes in turn, larger and smaller, so a hairline kept from the size
    // before would show. They include odd sides, a small card, a narrow tall one and a square; the
    // largest, 901 x 617 at (10, 10), still fits the parent of 960 x 660.
    const QSize sizes[] = {{220, 140}, {157, 93}, {40, 30}, {55, 400}, {901, 617}, {56, 56}};
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        QWidget parent;
        parent.setAttribute(Qt::WA_DontShowOnScreen);
        parent.setProperty(appearanceProperty, appearance);
        parent.resize(960, 660);
        auto* chrome = new DashboardCardChrome(dashboardCardFill(), nullptr, &parent);
        parent.show();
        // The chrome was made without content, so its direct child is the hairline.
        QWidget* border = chrome->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(border, nullptr);
        const CardChromeLook look = dashboardCardChromeLook();
        for (const QSize& size : sizes) {
            SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(appearance).toStdString());
            chrome->setGeometry(QRect(QPoint(10, 10), size));
            QImage whole(size, QImage::Format_ARGB32_Premultiplied);
            whole.fill(Qt::transparent);
            {
                QPainter painter(&whole);
                painter.setRenderHint(QPainter::Antialiasing);
                // A pen draws half its width to either side of the path. Moving the path in by
                // that half puts the outer edge of the stroke on the card's edge, and taking it
                // off the radius keeps the outer curve at the card's own: for a stroke of 1 the
                // path has radius 11.5 and the outer edge 12.
                const qreal half = look.strokeWidth / 2;
                painter.setPen(QPen(look.stroke.resolved(appearance), look.strokeWidth));
                painter.drawPath(continuousRoundedRect(
                    QRectF(QPointF(0, 0), QSizeF(size)).adjusted(half, half, -half, -half), look.cornerRadius - half));
            }
            QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            // The empty flags leave out the window background and child widgets, so the
            // transparent picture receives the hairline alone.
            border->render(&drawn, QPoint(), QRegion(QRect(QPoint(), size)), QWidget::RenderFlags());
            // Inside the rim the hairline's widget draws nothing.
            QImage rim = whole;
            {
                QPainter painter(&rim);
                // Filling with a transparent colour changes nothing in the usual mode. Clear mode
                // sets the pixels to transparent, which cuts the inside out of the reference.
                painter.setCompositionMode(QPainter::CompositionMode_Clear);
                for (const QRect& inside : QRegion(QRect(QPoint(), size)).subtracted(border->mask()))
                    painter.fillRect(inside, Qt::transparent);
            }
            // With an empty mask the subtraction above leaves the full rectangle, and rim would be
            // blank. The uncut reference is the right one then.
            EXPECT_EQ(drawn, border->mask().isEmpty() ? whole : rim);
        }
    }
}

// A repaint of a part of the card, as under its list, gives the pixels the
// whole card has there, at its edges and corners too.
TEST(DashboardCardChromeTest, PartOfTheCardDrawsAsTheWholeCard)
{
    const QSize size(220, 140);
    const struct {
        const char* name;
        QRect part;
        // Empty unless a case names a second rectangle; adding an empty rectangle leaves a region
        // as it is.
        QRect also = {};
    } parts[] = {
        {"inside", QRect(40, 30, 120, 60)},
        {"along the top edge", QRect(30, 0, 150, 6)},
        {"along the left edge", QRect(0, 30, 5, 70)},
        {"over a corner", QRect(0, 0, 30, 30)},
        {"two rows apart", QRect(30, 20, 150, 10), QRect(30, 100, 150, 10)},
        {"a band across the bottom", QRect(0, 100, 220, 40)},
        {"the whole card", QRect(QPoint(0, 0), size)},
    };
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        for (const auto& part : parts) {
            SCOPED_TRACE(std::string(part.name) + " " + appearance.toStdString());
            QWidget parent;
            parent.setAttribute(Qt::WA_DontShowOnScreen);
            parent.setProperty(appearanceProperty, appearance);
            // A new card for each part, so the partial repaint cannot lean on what an earlier one
            // has drawn.
            auto* chrome = new DashboardCardChrome(dashboardCardFill(), nullptr, &parent);
            chrome->setGeometry(QRect(QPoint(0, 0), size));
            parent.resize(size);
            parent.show();
            // The card as one rounded fill.
            QImage whole(size, QImage::Format_ARGB32_Premultiplied);
            whole.fill(Qt::transparent);
            {
                QPainter painter(&whole);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.fillPath(
                    continuousRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), dashboardCardChromeLook().cornerRadius),
                    dashboardCardFill().resolved(appearance));
            }
            // The case of two rows has bounds of 150 x 90 but draws two bands of 10, with 70 rows
            // between them that belong to neither.
            const QRegion region = QRegion(part.part) + part.also;
            QImage partial(size, QImage::Format_ARGB32_Premultiplied);
            partial.fill(Qt::transparent);
            // The region lands with its bounds' corner at the offset.
            chrome->render(&partial, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
            // Compared one rectangle at a time and not over the bounds, because the gap between
            // two parts stays transparent while the whole card is filled there.
            for (const QRect& rect : region)
                EXPECT_EQ(partial.copy(rect), whole.copy(rect));
        }
    }
}

// The largest difference of any channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    // Both pictures are brought to ARGB32 so that the channels compare alike. The loops take their
    // bounds from the first picture, so the second must not be smaller.
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// The card draws its shadow from a widget behind it, with no effect on the
// card, and the picture is the one a shadow effect on the card drew, as the
// card moves, changes size and changes appearance.
TEST(DashboardCardChromeTest, ShadowDrawnBehindMatchesShadowEffect)
{
    const auto scene = [] {
        auto parent = std::make_unique<QWidget>();
        parent->setAttribute(Qt::WA_DontShowOnScreen);
        // The parent paints an opaque ground of one fixed colour in both appearances. The shadow
        // then blends with the same pixels in the two scenes, and a difference can come only from
        // how it was drawn.
        parent->setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(236, 240, 246));
        parent->setPalette(palette);
        parent->resize(320, 220);
        auto* card = new DashboardCardChrome(dashboardCardFill(), new QWidget, parent.get());
        card->setGeometry(30, 30, 160, 90);
        parent->show();
        return std::pair{std::move(parent), card};
    };
    // Two equal scenes go through the same steps: one keeps the card as it is, the other gets an
    // effect to compare with.
    auto [drawn, drawnCard] = scene();
    auto [reference, referenceCard] = scene();
    // The reference draws the way the card used to: through an effect.
    const CardChromeLook look = dashboardCardChromeLook();
    const DSShadow shadow{Color(look.shadowColor), look.shadowRadius, look.shadowY};
    ASSERT_NE(referenceCard->shadow(), nullptr);
    // A plain copy of the pointer, because a name from a structured binding cannot be captured by
    // a lambda before C++20.
    auto* card = referenceCard;
    // The lambda reads the card's rectangle and appearance when it is called and not now, so the
    // effect can follow the steps. The card takes ownership of the effect.
    referenceCard->setGraphicsEffect(new ShapeShadowEffect(
        [card, shadow] {
            return ShadowedLook{continuousRoundedRect(card->rect(), dashboardCardChromeLook().cornerRadius), shadow, 0,
                                appearanceName(card)};
        },
        QMarginsF(shadowMargins(shadow)), referenceCard));

    const struct {
        const char* name;
        QRect geometry;
        QString appearance;
    } steps[] = {
        {"first", QRect(30, 30, 160, 90), lightAppearanceName},
        {"moved and grown", QRect(60, 40, 220, 140), lightAppearanceName},
        {"dark", QRect(60, 40, 220, 140), darkAppearanceName},
        {"shrunk in the dark", QRect(20, 20, 120, 70), darkAppearanceName},
        {"light again", QRect(20, 20, 120, 70), lightAppearanceName},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The appearance is set on the parents and not on the cards, so the cards have to find it
        // through the parent.
        for (QWidget* parent : {drawn.get(), reference.get()})
            parent->setProperty(appearanceProperty, step.appearance);
        drawnCard->setGeometry(step.geometry);
        referenceCard->setGeometry(step.geometry);
        EXPECT_EQ(drawnCard->graphicsEffect(), nullptr);
        ASSERT_NE(drawnCard->shadow(), nullptr);
        EXPECT_TRUE(drawnCard->shadow()->isVisible());
        // Only the rim is the shadow's: a repaint inside the card never
        // reaches it.
        const QRegion rim = drawnCard->shadow()->mask().translated(drawnCard->shadow()->pos());
        EXPECT_FALSE(rim.contains(step.geometry.center()));
        // A point 4 pixels under the middle of the lower edge. In the first step bottomLeft() is
        // (30, 119), as QRect counts the last row inside, so the point is (110, 123).
        EXPECT_TRUE(rim.contains(step.geometry.bottomLeft() + QPoint(step.geometry.width() / 2, 4)));

        // Hide the reference's sibling so only the effect draws its shadow.
        referenceCard->shadow()->hide();
        const QImage expected = reference->grab().toImage();
        const QImage actual = drawn->grab().toImage();
        // The two ways of drawing may round blended values differently, so a channel may be off by
        // 2.
        EXPECT_LE(largestDifference(actual, expected), 2);
        // Below the card the shadow shows: a picture without one differs.
        drawnCard->shadow()->hide();
        const QImage bare = drawn->grab().toImage();
        // Shown again at once, since the next step expects the shadow to be visible.
        drawnCard->shadow()->show();
        const QPoint below = step.geometry.bottomLeft() + QPoint(step.geometry.width() / 2, 4);
        EXPECT_NE(bare.pixel(below), expected.pixel(below));
    }

    // The shadow goes with the card: hidden with it, and gone with it.
    drawnCard->hide();
    EXPECT_FALSE(drawnCard->shadow()->isVisible());
    drawnCard->show();
    EXPECT_TRUE(drawnCard->shadow()->isVisible());
    // A QPointer turns null when its widget is destroyed. The parent is still alive at this point,
    // so a null pointer means that the card took its shadow along.
    const QPointer<QWidget> behind = drawnCard->shadow();
    // A deleted widget leaves its parent's list of children, so the parent does not delete the
    // card a second time at the end of the test.
    delete drawnCard;
    EXPECT_TRUE(behind.isNull());
}

TEST(NavRowTest, CountText)
{
    // Zero and negative counts give no text, up to 999 the digits are shown, and from 1000 on
    // thousands with one decimal: 12345 is 12.345 thousand and reads "12.3k".
    const std::pair<qint64, const char*> cases[] = {
        {-3, ""}, {0, ""}, {1, "1"}, {7, "7"}, {999, "999"}, {1000, "1.0k"}, {2500, "2.5k"}, {12345, "12.3k"},
    };
    for (const auto& [count, text] : cases) {
        SCOPED_TRACE(count);
        EXPECT_EQ(navRowCountText(count), QString::fromLatin1(text));
    }
}

TEST(NavRowTest, LookByState)
{
    const Color selectedFill(QColor(Qt::white), Color::dsGray850().dark());
    struct Case {
        bool selected;
        bool targeted;
        bool hovering;
        Color fill;
        Color border;
        qreal borderWidth;
        Color shadow;
    };
    // The fill and the border rank the states differently. In the last row the row is both
    // selected and targeted: the fill and the shadow are those of a selected row, while the border
    // is the target's, accent and 1.5 wide.
    const Case cases[] = {
        {false, false, false, Color::clear(), Color::clear(), 0.5, Color::clear()},
        {false, false, true, Color::dsSubtleFill(), Color::clear(), 0.5, Color::clear()},
        {true, false, false, selectedFill, Color::dsBorder(), 0.5, DSShadow::control().color},
        // Hovering a selected or targeted row changes nothing.
        {true, false, true, selectedFill, Color::dsBorder(), 0.5, DSShadow::control().color},
        {false, true, false, Color::dsAccentTint(), Color::dsAccent(), 1.5, Color::clear()},
        {false, true, true, Color::dsAccentTint(), Color::dsAccent(), 1.5, Color::clear()},
        {true, true, false, selectedFill, Color::dsAccent(), 1.5, DSShadow::control().color},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << c.targeted << c.hovering);
        NavRowFields fields;
        fields.isSelected = c.selected;
        fields.isTargeted = c.targeted;
        const NavRowLook look = navRowLook(fields, c.hovering);
        EXPECT_EQ(look.fill, c.fill);
        EXPECT_EQ(look.border, c.border);
        EXPECT_EQ(look.borderWidth, c.borderWidth);
        EXPECT_EQ(look.shadowColor, c.shadow);
        EXPECT_EQ(look.titleWeight, c.selected ? QFont::DemiBold : QFont::Normal);
    }
}

TEST(NavRowTest, IconColourFollowsTintThenSelection)
{
    NavRowFields fields;
    EXPECT_EQ(navRowLook(fields, false).iconColor, Color::secondaryLabelColor());
    fields.isSelected = true;
    EXPECT_EQ(navRowLook(fields, false).iconColor, Color::dsAccent());
    fields.iconTint = Color::dsAmber();
    EXPECT_EQ(navRowLook(fields, false).iconColor, Color::dsAmber());
    // The selection goes but the tint stays, so the tint does not need a selected row to take
    // hold.
    fields.isSelected = false;
    EXPECT_EQ(navRowLook(fields, false).iconColor, Color::dsAmber());
}

TEST(NavRowTest, ClickRunsTheActionAndLeavesSelectionToTheCaller)
{
    int runs = 0;
    NavRowFields fields;
    fields.title = "Pinned";
    fields.icon = "pin.fill";
    fields.count = 4;
    DSNavRow row(fields, [&] { ++runs; });
    row.resize(220, DSNavRow::kHeight);
    EXPECT_EQ(row.sizeHint().height(), 30);
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(200, 15));
    EXPECT_EQ(runs, 1);
    // The click ran the action and left the row unchecked. The caller decides what the click means
    // and shows it by calling setFields().
    EXPECT_FALSE(row.isChecked());
    EXPECT_FALSE(row.fields().isSelected);

    fields.isSelected = true;
    row.setFields(fields);
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(3, 3)); // a corner counts too
    EXPECT_EQ(runs, 2);
    // A click on a selected row runs the action again but does not uncheck it, as a plain
    // checkable button would.
    EXPECT_TRUE(row.isChecked());
    EXPECT_EQ(row.accessibleName(), "Pinned");

    hoverShell(row, true);
    EXPECT_TRUE(row.hovering());
    hoverShell(row, false);
    EXPECT_FALSE(row.hovering());
}

// The sidebar sets every row on each change of the dashboard; a row that is
// set again draws and tells what a row made with the same fields does.
TEST(NavRowTest, RowSetAgainIsTheRowMadeWithItsFields)
{
    NavRowFields fields;
    fields.title = "Pinned";
    fields.icon = "pin.fill";
    fields.count = 4;
    // Places a row in a new host and returns its picture together with what it tells assistive
    // tools. With kept null it draws a row made from the fields on the spot; otherwise the kept
    // row itself. Position and host size are the same in both cases, so two pictures can be
    // compared whole.
    const auto drawn = [](const NavRowFields& shown, DSNavRow* kept, int width = 220) {
        QWidget host;
        host.setAttribute(Qt::WA_DontShowOnScreen);
        host.resize(260, 60);
        DSNavRow fresh(shown, {});
        DSNavRow* row = kept ? kept : &fresh;
        QWidget* before = row->parentWidget();
        row->setParent(&host);
        row->setGeometry(20, 15, width, DSNavRow::kHeight);
        // setParent() hides a widget, so the row has to be shown again in its new host.
        row->show();
        host.show();
        QCoreApplication::processEvents();
        const QImage image = host.grab().toImage();
        // Name, description and checked state in one string, so one comparison covers all three.
        const QString told = row->accessibleName() + u'|' + row->accessibleDescription() + u'|'
                             + QString::number(row->isChecked());
        // The host deletes the children it still has when it goes. The kept row lives on the
        // caller's stack, so it must be handed back before that.
        row->setParent(before);
        return std::make_pair(image, told);
    };
    // The changes add up in one set of fields. Steps that change nothing check that setting equal
    // fields leaves the row right, and the step that selects the row comes after a change of
    // count, so a row that updates just what has changed must keep the earlier parts.
    const struct {
        const char* name;
        std::function<void(NavRowFields&)> change;
    } steps[] = {
        {"as made", [](NavRowFields&) {}},
        {"the same again", [](NavRowFields&) {}},
        {"another count", [](NavRowFields& f) { f.count = 2500; }},
        {"selected", [](NavRowFields& f) { f.isSelected = true; }},
        {"the same, selected", [](NavRowFields&) {}},
        {"renamed", [](NavRowFields& f) { f.title = "Starred clips"; }},
        {"not selected", [](NavRowFields& f) { f.isSelected = false; }},
        {"a drop target", [](NavRowFields& f) { f.isTargeted = true; }},
        {"tinted, with a mark",
         [](NavRowFields& f) {
             f.isTargeted = false;
             f.iconTint = Color::dsAmber();
             f.accessory = "sparkles";
             f.accessoryHelp = "Smart board";
         }},
    };
    // Made once and then set at each step, while its counterpart is built anew from the same
    // fields.
    DSNavRow kept(fields, {});
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(fields);
        kept.setFields(fields);
        const auto [keptImage, keptTold] = drawn(fields, &kept);
        const auto [freshImage, freshTold] = drawn(fields, nullptr);
        EXPECT_EQ(keptImage, freshImage);
        EXPECT_EQ(keptTold, freshTold);
    }
    // Narrower and wider again: the title is cut, then whole, as a row made
    // at that width shows it.
    for (const int width : {96, 150, 220}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(drawn(fields, &kept, width).first, drawn(fields, nullptr, width).first);
    }
}

// Rows laid out at their own width: each change that takes more or less
// room lays the row out again, whatever else changed with it.
TEST(NavRowTest, LayoutFollowsEachChangeOfWhatTakesRoom)
{
    NavRowFields fields;
    fields.title = "Work";
    fields.icon = "folder.fill";
    fields.count = 3;
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    auto* layout = new QHBoxLayout(&host);
    auto* row = new DSNavRow(fields, {});
    layout->addWidget(row);
    // The stretch takes the spare width, which leaves the row at its size hint. Without it the row
    // could be pulled wide and the comparison of widths would say nothing.
    layout->addStretch(1);
    host.resize(600, 60);
    host.show();
    QCoreApplication::processEvents();
    // Some steps change what takes room together with what does not, such as a mark along with the
    // selection. A row that looked at the selection first and stopped there would miss the layout.
    const struct {
        const char* name;
        std::function<void(NavRowFields&)> change;
    } steps[] = {
        {"selected", [](NavRowFields& f) { f.isSelected = true; }},
        {"a longer title", [](NavRowFields& f) { f.title = "Work in progress"; }},
        {"a longer count", [](NavRowFields& f) { f.count = 125000; }},
        {"a mark, and not selected",
         [](NavRowFields& f) {
             f.accessory = "sparkles";
             f.isSelected = false;
         }},
        {"a drop target", [](NavRowFields& f) { f.isTargeted = true; }},
        {"no count", [](NavRowFields& f) { f.count = 0; }},
        {"no mark, and selected",
         [](NavRowFields& f) {
             f.accessory.reset();
             f.isSelected = true;
         }},
        {"a shorter title", [](NavRowFields& f) { f.title = "W"; }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(fields);
        row->setFields(fields);
        // Layouts are redone through a posted event, so the row has its new width only after the
        // events have run.
        QCoreApplication::processEvents();
        // sizeHint() follows the fields at once. The widths part if the row fails to tell the
        // layout that its hint has changed.
        EXPECT_EQ(row->width(), row->sizeHint().width());
    }
}

TEST(NavRowTest, AccessoryMarkHasARectOnlyWhenSet)
{
    NavRowFields fields;
    fields.title = "Work";
    fields.icon = "folder.fill";
    DSNavRow row(fields, {});
    row.resize(220, DSNavRow::kHeight);
    // Without an accessory the rectangle is empty and does not mark a place kept for one.
    EXPECT_TRUE(row.accessoryRect().isEmpty());
    fields.accessory = "lock.fill";
    row.setFields(fields);
    const QRectF mark = row.accessoryRect();
    EXPECT_FALSE(mark.isEmpty());
    // The mark has to start to the right of x = 38, the sum written out here.
    EXPECT_GT(mark.left(), 10 + 18 + 10);
    // Without help the mark has an empty label (and no tooltip).
    EXPECT_TRUE(row.accessibleDescription().isEmpty());
    fields.accessoryHelp = "Locked board";
    row.setFields(fields);
    EXPECT_EQ(row.accessibleDescription(), "Locked board");
}

TEST(RailButtonTest, LookByState)
{
    // The same fields are carried through the whole test, so each block builds on the flags set
    // before it.
    RailButtonFields fields;
    fields.title = "Boards";
    fields.icon = "square.stack";
    fields.selectedIcon = "square.stack.fill";

    RailButtonLook look = railButtonLook(fields, false);
    EXPECT_EQ(look.symbol, "square.stack");
    EXPECT_EQ(look.symbolColor, Color::dsInkSecondary());
    EXPECT_EQ(look.fill, Color::clear());
    EXPECT_EQ(look.scale, 1.0);

    look = railButtonLook(fields, true);
    EXPECT_EQ(look.symbolColor, Color::dsInk());
    EXPECT_EQ(look.fill, Color::dsGlassFillFaint());
    EXPECT_EQ(look.scale, 1.04);
    EXPECT_EQ(look.captionColor, Color::dsInkSecondary()); // hover leaves the caption

    fields.isSelected = true;
    // Hover stays on here, so the scale of 1.0 shows that the selection overrules the growth to
    // 1.04 seen just before.
    look = railButtonLook(fields, true);
    EXPECT_EQ(look.symbol, "square.stack.fill");
    EXPECT_EQ(look.symbolWeight, QFont::DemiBold);
    EXPECT_EQ(look.fill, Color::dsGlassFill());
    EXPECT_EQ(look.shadowColor, Color::black().opacity(0.08));
    EXPECT_EQ(look.scale, 1.0); // a selected button does not grow
    EXPECT_EQ(look.captionColor, Color::dsInk());
    EXPECT_EQ(look.captionWeight, QFont::DemiBold);

    fields.isSelected = false;
    fields.isTargeted = true;
    // The selection was cleared first, because a selected button has the same glass fill. The fill
    // can now come from the drop target alone, which brings the accent border but no shadow.
    look = railButtonLook(fields, false);
    EXPECT_EQ(look.fill, Color::dsGlassFill());
    EXPECT_EQ(look.border, Color::dsAccent());
    EXPECT_EQ(look.shadowColor, Color::clear());
    EXPECT_EQ(look.captionColor, Color::dsInkSecondary());

    // Without a selected icon the symbol stays; only weight and colours change.
    fields.selectedIcon.reset();
    fields.isSelected = true;
    // An unset selected icon falls back to the normal one, so a selected button is not left
    // without a symbol.
    EXPECT_EQ(railButtonLook(fields, false).symbol, "square.stack");
}

TEST(RailButtonTest, HelpFallsBackToTheTitle)
{
    RailButtonFields fields;
    fields.title = "Clips";
    fields.icon = "doc.on.doc";
    RailButton button(fields, {});
    // The title serves as both tooltip and accessible name until there is a help text, which then
    // replaces it in both places.
    EXPECT_EQ(button.toolTip(), "Clips");
    EXPECT_EQ(button.accessibleName(), "Clips");
    fields.help = "All clips (Ctrl+1)";
    button.setFields(fields);
    EXPECT_EQ(button.toolTip(), "All clips (Ctrl+1)");
    EXPECT_EQ(button.accessibleName(), "All clips (Ctrl+1)");
    EXPECT_EQ(button.sizeHint().width(), RailButton::kWidth);
    // A badge does not change the size.
    const QSize before = button.sizeHint();
    fields.badgeColor = Color::dsRed();
    button.setFields(fields);
    // The badge asks for no room of its own, so setting or clearing it cannot shift the buttons
    // beside it.
    EXPECT_EQ(button.sizeHint(), before);
}

TEST(RailButtonTest, HoverAndSelectionAnimateWithTheResponsiveMotion)
{
    // The motion setting belongs to a shared appearance object, so the test works through a guard.
    // It starts with motion reduced, which is why the first hover gives a quick ease-out.
    SharedAppearanceGuard shared(false, true);
    int runs = 0;
    RailButtonFields fields;
    fields.title = "Clips";
    fields.icon = "doc.on.doc";
    RailButton button(fields, [&] { ++runs; });
    button.resize(button.sizeHint());
    hoverShell(button, true);
    EXPECT_TRUE(button.hovering());
    EXPECT_TRUE(isQuickEaseOut(button.runningAnimation()));

    // Changed between two hover events: the next animation takes up the new setting and runs as a
    // spring, so the setting is read when an animation starts and not when the button is made.
    shared.appearance.setReduceMotion(false);
    hoverShell(button, false);
    EXPECT_TRUE(isSpring(button.runningAnimation()));

    fields.isSelected = true;
    shared.appearance.setReduceMotion(true);
    // Selecting through setFields() animates too, and by the same rule as hovering.
    button.setFields(fields);
    EXPECT_TRUE(isQuickEaseOut(button.runningAnimation()));
    // Brings the animation to its end without waiting for real time; after that no running
    // animation is reported.
    test::finishTransitions(&button);
    EXPECT_FALSE(button.runningAnimation().has_value());

    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(button.isChecked()); // stays as the caller set it
    fields.isSelected = false;
    button.setFields(fields);
    EXPECT_FALSE(button.isChecked());
}

} // namespace
} // namespace pindra
