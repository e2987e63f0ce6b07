/*
 * Paints the shelf's text, symbols, icons and materials, and runs the entrance and exit of its
 * overlay cards. The helpers in the first half keep no state: callers pass a painter, geometry and
 * colours, and the ones that change the painter's settings save and restore them. The second half
 * is a graphics effect in which one animated presence value drives opacity and scale together.
 * Each step of that value asks the card to repaint, and the repaint reads the value again while
 * drawing.
 */
#include "panels/shelf/ShelfPainting.h"

#include "panels/shelf/PasteShelfServices.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"
#include "ui/Transitions.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace pindra::ShelfPainting {

// Layout comes first and drawing second, so a null painter measures with exactly the line breaks
// that a later draw will use. The height is the line count times the font's line spacing, and
// blank lines count.
qreal drawText(QPainter* painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
               int maxLines, Qt::Alignment alignment)
{
    // Line breaks of the text count; tabs read as blanks.
    QString flat = text;
    // These replacements swap one character for one, so positions in the layout are also positions
    // in the flattened string.
    flat.replace(QLatin1Char('\t'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // QTextLayout breaks a line at the Unicode line separator, not at a newline character.
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFontMetricsF metrics(font);
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    QList<std::pair<QString, qreal>> shown;
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the line's start and length are read, since it decides
        // where the line ends.
        line.setLineWidth(rect.width());
        QString part = flat.mid(line.textStart(), line.textLength());
        ++lines;
        // The last permitted line takes all the remaining text and elides it. With three lines of
        // text and a limit of two, the second line shows the rest joined by blanks and cut with an
        // ellipsis.
        if (lines == maxLines && line.textStart() + line.textLength() < flat.size())
            part = metrics.elidedText(flat.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' ')),
                                      Qt::ElideRight, rect.width());
        part.remove(QChar::LineSeparator);
        shown.append({part, y});
        y += metrics.lineSpacing();
    }
    layout.endLayout();
    if (painter) {
        painter->save();
        painter->setFont(font);
        painter->setPen(color);
        for (const auto& [part, top] : shown) {
            const QRectF lineRect(rect.left(), rect.top() + top, rect.width(), metrics.lineSpacing());
            painter->drawText(lineRect, int(alignment | Qt::AlignTop), part);
        }
        painter->restore();
    }
    return y;
}

void drawLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment alignment)
{
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, int(alignment | Qt::AlignVCenter), metrics.elidedText(text, Qt::ElideRight, rect.width()));
    painter.restore();
}

qreal textWidth(const QString& text, const QFont& font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

void drawSymbol(QPainter& painter, const QPointF& center, const QString& symbol, qreal pointSize, const QColor& tint)
{
    const qreal side = IconRegistry::sideForPointSize(pointSize);
    IconRegistry::paint(painter, QRectF(center.x() - side / 2, center.y() - side / 2, side, side), symbol, tint);
}

void drawAppIcon(QPainter& painter, const QRectF& rect, const PasteShelfServices& services,
                 const std::optional<QString>& bundleID, const std::optional<QString>& appName,
                 const QString& appearance)
{
    const QString name = appName.value_or(QString());
    QIcon icon;
    // The caller's lookup goes first, then the icon theme by bundle ID, then the theme by
    // lower-case application name. Each step runs while the icon is still null.
    if (services.appIcons)
        icon = services.appIcons(bundleID, name);
    if (icon.isNull() && bundleID && !bundleID->isEmpty())
        icon = QIcon::fromTheme(*bundleID);
    if (icon.isNull() && !name.trimmed().isEmpty())
        icon = QIcon::fromTheme(name.trimmed().toLower());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (icon.isNull()) {
        // The fallback symbol takes three quarters of the width: 30 in a rect 40 wide.
        const qreal side = rect.width() * 0.75;
        IconRegistry::paint(painter, QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side),
                            QStringLiteral("app.fill"), Color::gray().opacity(0.6).resolved(appearance));
    } else {
        // The corner radius follows the width but stays at 2.5 or more: a width of 40 gives 8.8, a
        // width of 10 would give 2.2 and gets 2.5.
        painter.setClipPath(continuousRoundedRect(rect, std::max(rect.width() * 0.22, 2.5)));
        icon.paint(&painter, rect.toAlignedRect());
    }
    painter.restore();
}

Color ultraThinMaterial()
{
    return Color(QColor(255, 255, 255, int(0.62 * 255)), QColor(30, 30, 33, int(0.70 * 255)));
}

Color regularMaterial()
{
    return Color(QColor(246, 246, 248, int(0.96 * 255)), QColor(36, 36, 39, int(0.96 * 255)));
}

} // namespace pindra::ShelfPainting

namespace pindra {

// Presence starts at 1, so a card that is shown without a call to enter is drawn in full.
ShelfOverlayEffect::ShelfOverlayEffect(QWidget* card, qreal cornerRadius, const DSShadow& shadow, qreal startScale)
    : QGraphicsEffect(card)
    , m_card(card)
    , m_radius(cornerRadius)
    , m_shadow(shadow)
    , m_startScale(startScale)
    , m_presence(new AnimatedValue(1.0, this))
{
    connect(m_presence, &AnimatedValue::stepped, this, [this] { m_card->update(); });
}

void ShelfOverlayEffect::enter(const Animation& animation)
{
    // Starting from 0 is right for a card at rest. A card that is leaving, or still moving, goes
    // on from its current value so that it doesn't jump.
    if (!m_presence->isRunning() && !m_leaving)
        m_presence->jumpTo(0.0);
    m_leaving = false;
    m_card->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_presence->moveTo(1.0, animation);
    m_card->update();
}

void ShelfOverlayEffect::leave(const Animation& animation, std::function<void()> gone)
{
    // The flag is set before the move because an instant timing runs the callback at once, and the
    // callback may ask whether the card is leaving.
    m_leaving = true;
    m_card->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_presence->moveTo(0.0, animation, std::move(gone));
    m_card->update();
}

void ShelfOverlayEffect::finish()
{
    m_presence->finish();
}

bool ShelfOverlayEffect::isEntering() const
{
    return !m_leaving && m_presence->isRunning();
}

qreal ShelfOverlayEffect::presence() const
{
    return m_presence->value();
}

QRectF ShelfOverlayEffect::boundingRectFor(const QRectF& rect) const
{
    const QMargins reach = shadowMargins(m_shadow);
    // The shadow falls outside the card's rect, so the effect has to claim that area or it would
    // be clipped.
    return rect.marginsAdded(QMarginsF(reach));
}

void ShelfOverlayEffect::draw(QPainter* painter)
{
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull())
        return;
    const qreal progress = m_presence->value();
    const QRectF rect = m_card->rect();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // A spring can carry the value past 1. Opacity is clamped for that reason, while the scale
    // below follows the overshoot.
    painter->setOpacity(std::clamp(progress, 0.0, 1.0));
    // With a start scale of 0.95, a progress of 0.5 gives 0.975 and a progress of 1 gives full
    // size.
    const qreal scale = m_startScale + (1 - m_startScale) * progress;
    painter->translate(rect.center());
    painter->scale(scale, scale);
    painter->translate(-rect.center());
    // The shadow goes under the card's pixmap and shares its opacity and scale, so the two move as
    // one.
    paintShadow(*painter, continuousRoundedRect(rect, m_radius), m_shadow, appearanceName(m_card));
    painter->drawPixmap(QPointF(offset), source);
    painter->restore();
}

} // namespace pindra
