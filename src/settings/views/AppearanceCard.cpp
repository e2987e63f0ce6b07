/*
 * Paints a selectable card with a miniature window above a title. paintEvent draws the preview
 * through drawWindow, once for a light or dark card and twice for the "system" one, where the dark
 * pass is clipped to a slanted part. The outline, the chosen ring, the title and the focus ring
 * follow on top. chosenAmount drives the ring's opacity and the title's ink and weight, so a
 * change of choice can be animated. The geometry is in fixed pixels, and sizeHint has to agree
 * with paintEvent.
 */
#include "settings/views/AppearanceCard.h"

#include "ui/DesignTokens.h"
#include "ui/FocusRing.h"
#include "ui/Painting.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace pindra {

namespace {

// Fills square corners and relies on the caller's clip to round them. It leaves pen and brush
// changed, so the caller saves and restores the painter. Sizes do not scale with the area.
void drawWindow(QPainter& painter, const QRectF& area, bool dark)
{
    const QColor line = dark ? QColor(255, 255, 255, 36) : QColor(0, 0, 0, 26);
    const QColor sidebar = dark ? QColor(20, 20, 22) : QColor(243, 244, 246);
    const QColor window = dark ? QColor(24, 24, 27) : QColor(Qt::white);
    painter.fillRect(area, window);
    const QRectF side(area.left(), area.top(), 28, area.height());
    painter.fillRect(side, sidebar);
    // The title bar's buttons at the right end, in the lines' grey, as a
    // Linux window has them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? QColor(255, 255, 255, 70) : QColor(0, 0, 0, 60));
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QRectF(area.right() - 8.5 - i * 5.5, area.top() + 3, 3.5, 3.5));
    painter.setBrush(line);
    // The bars start 14.5 below the top and step by 6, which leaves gaps of 3 between them.
    qreal y = side.top() + 5 + 3.5 + 3 + 3;
    for (const qreal w : {16.0, 12.0, 14.0}) {
        painter.drawRoundedRect(QRectF(side.left() + 5, y, w, 3), 1.5, 1.5);
        y += 6;
    }
    const QRectF content = QRectF(side.right(), area.top(), area.right() - side.right(), area.height())
                               .adjusted(6, 6, -6, -6);
    painter.drawRoundedRect(QRectF(content.left(), content.top(), 30, 4), 1.5, 1.5);
    QColor accent(24, 119, 242);
    accent.setAlphaF(dark ? 0.45 : 0.25);
    painter.setBrush(accent);
    painter.drawRoundedRect(QRectF(content.left(), content.top() + 8, content.width(), 7), 2, 2);
    painter.setBrush(line);
    painter.drawRoundedRect(QRectF(content.left(), content.top() + 19, content.width(), 7), 2, 2);
    painter.drawRoundedRect(QRectF(content.left(), content.top() + 30, content.width(), 7), 2, 2);
}

} // namespace

AppearanceCard::AppearanceCard(const QString& mode, const QString& title, QWidget* parent)
    : ChoiceButton(parent)
    , m_mode(mode)
{
    setText(title);
    setAccessibleName(title + u" appearance"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize AppearanceCard::sizeHint() const
{
    // The width is the 110 ring plus 1 on each side. The height of 100 just holds the title's
    // focus pill: the ring ends at 73, the title starts at 81, and the pill runs from 80 to 100.
    return {110 + 2, 72 + 8 + 20};
}

void AppearanceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(1, 1, 110, 72);
    const QRectF preview = ring.adjusted(3, 3, -3, -3);
    QPainterPath clip;
    clip.addRoundedRect(preview, 8, 8);
    painter.save();
    painter.setClipPath(clip);
    if (m_mode == u"system") {
        drawWindow(painter, preview, false);
        QPainterPath slant;
        const qreal w = preview.width(), h = preview.height();
        // The edge leans: on the 104 wide preview it meets the top 64.48 from the left and the
        // bottom 39.52 from the left, with the dark window to its right.
        slant.moveTo(preview.left() + 0.62 * w, preview.top());
        slant.lineTo(preview.right(), preview.top());
        slant.lineTo(preview.right(), preview.bottom());
        slant.lineTo(preview.left() + 0.38 * w, preview.top() + h);
        slant.closeSubpath();
        // Intersecting keeps the rounded clip; replacing it would give the dark half square
        // corners.
        painter.setClipPath(slant, Qt::IntersectClip);
        drawWindow(painter, preview, true);
    } else {
        drawWindow(painter, preview, m_mode == u"dark");
    }
    painter.restore();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Color(Color::rgb(229, 231, 235), Color::rgb(46, 46, 50)).resolved(this), 1));
    painter.drawRoundedRect(preview.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // Kept within 0 to 1 because it serves as an alpha and as a blend factor.
    const qreal chosen = std::clamp<qreal>(chosenAmount(), 0, 1);
    if (chosen > 0) {
        QColor accent = Color::dsAccent().resolved(this);
        accent.setAlphaF(chosen);
        painter.setPen(QPen(accent, 2));
        // Inset by half the pen's width, the ring covers the outer 2 pixels. The preview starts 3
        // pixels in, so a gap of 1 stays between them.
        painter.drawRoundedRect(ring.adjusted(1, 1, -1, -1), 11, 11);
    }
    // The weight turns halfway; the ink blends.
    const QFont font = systemFont(12, chosen >= 0.5 ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(mixColors(Color::secondaryLabelColor().resolved(this), Color::labelColor().resolved(this), chosen));
    const QRectF title(0, ring.bottom() + 8, width(), 18);
    painter.drawText(title, Qt::AlignCenter, text());
    // The chosen card is also the focused one as arrows choose: the focus
    // rings the title, apart from the chosen ring.
    if (hasKeyboardFocus(this)) {
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text());
        const QRectF pill(title.center().x() - textWidth / 2 - 10, title.top() - 1, textWidth + 20, title.height() + 2);
        paintFocusRing(painter, FocusRingShape::pill(pill), appearanceName(this));
    }
}

} // namespace pindra
