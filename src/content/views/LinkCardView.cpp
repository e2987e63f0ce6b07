/*
 * Lays out and paints a link card whose form hangs on one fact: with a page image it is wide,
 * without one it is compact. The text block has a single routine, run without a painter by
 * heightForWidth to measure and with one by paintEvent to draw, so both must pass it the same
 * width. The tile and spinner are child widgets that layoutChildren places and shows; it has to
 * run after a change of form or of the loading state. A change of form also starts a transition,
 * which paintEvent reads as the opacity of the contents.
 */
#include "content/views/LinkCardView.h"

#include "content/views/EditorControls.h"
#include "content/views/LinkPreviewThumbnail.h"
#include "platform/Appearance.h"
#include "ui/ClipImage.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace pindra {

namespace {

constexpr int kPadding = 12;
constexpr int kThumbnailSide = 64;
constexpr qreal kHeroRatio = 1.91;

Color cardBackground()
{
    return Color(Qt::white, Color::rgb(31, 31, 35));
}

Color cardOutline()
{
    return Color(Color::rgb(229, 231, 235), Color::rgb(46, 46, 50));
}

// The lines of `text` wrapped into `width`, at most `maxLines`, the last
// one elided when text is left over.
QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int maxLines)
{
    QString flat = text;
    // One character replaces one, so the positions the layout reports can index `flat` directly.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < maxLines; line = layout.createLine()) {
        // The width has to be set first: it decides how much text the line takes, and so
        // textLength() and where the next line starts.
        line.setLineWidth(width);
        const bool last = lines.size() == maxLines - 1;
        const qsizetype end = line.textStart() + line.textLength();
        // The last line gets the whole remainder, not just its own words, so the ellipsis falls as
        // far right as the width allows. With 100 characters, two lines and the second running
        // from 30 to 58, characters 30 onwards are elided together.
        if (last && end < flat.size())
            lines.append(QFontMetricsF(font).elidedText(flat.mid(line.textStart()), Qt::ElideRight, width));
        else
            lines.append(flat.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// Paints `lines` from `top` and returns the height they take.
qreal paintLines(QPainter* painter, const QStringList& lines, const QFont& font, const QColor& color,
                 const QRectF& rect, qreal extraSpacing)
{
    const QFontMetricsF metrics(font);
    const qreal step = metrics.lineSpacing() + extraSpacing;
    if (painter) {
        painter->setFont(font);
        painter->setPen(color);
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter->drawText(QRectF(rect.left(), rect.top() + i * step, rect.width(), metrics.lineSpacing()),
                              Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    }
    // Extra spacing lies between lines, not after the last: three lines with 2 extra take three
    // line heights plus 4. Without the empty case the result would be negative.
    return lines.isEmpty() ? 0 : lines.size() * step - extraSpacing;
}

} // namespace

LinkCardTexts linkCardTexts(const LinkPreview& preview, const std::optional<QString>& siteName,
                            const std::optional<QString>& summary)
{
    LinkCardTexts texts;
    // An empty name counts as none. The host then moves into the site name and `host` stays unset,
    // so the card does not show it twice.
    const bool named = siteName && !siteName->isEmpty();
    texts.siteName = named ? *siteName : preview.host;
    if (named)
        texts.host = QStringLiteral("\u00B7 ") + preview.host;
    // Leaving an empty summary unset also spares textBlock the gap of 4 above it.
    if (summary && !summary->isEmpty())
        texts.summary = summary;
    return texts;
}

// The tile gets an empty page image because it is visible just while the card has none. The
// spinner is a child of the tile, so m_thumbnail must stay declared before m_spinner.
LinkCardView::LinkCardView(const LinkPreview& preview, const QString& title, const std::optional<QString>& summary,
                           const std::optional<QString>& siteName, const QImage& image, const QImage& icon,
                           bool isLoading, QWidget* parent)
    : QWidget(parent)
    , m_preview(preview)
    , m_title(title)
    , m_texts(linkCardTexts(preview, siteName, summary))
    , m_image(image)
    , m_icon(icon)
    , m_loading(isLoading)
    , m_thumbnail(new LinkPreviewThumbnail(preview, 8, true, QImage(), icon, this))
    , m_spinner(new ProgressSpokes(14, m_thumbnail, 6))
    , m_transition(new Transition(this))
{
    setAccessibleName(title);
    setAccessibleDescription(m_texts.siteName
                             + (m_texts.summary ? QStringLiteral(". ") + *m_texts.summary : QString()));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    layoutChildren();
}

void LinkCardView::setImage(const QImage& image)
{
    // Taken before the assignment, since isWide() looks at m_image. Swapping one image for another
    // keeps the form and just repaints; going to or from a null image changes the height too,
    // hence updateGeometry().
    const bool wasWide = isWide();
    m_image = image;
    if (wasWide != isWide()) {
        const Appearance* appearance = Appearance::shared();
        const bool reduceMotion = appearance && appearance->reduceMotion();
        m_layoutAnimation = reduceMotion ? Animation::dsQuick() : Animation::spring(0.28, 0.82, 0);
        m_transition->start(*m_layoutAnimation);
        updateGeometry();
        layoutChildren();
    }
    update();
}

void LinkCardView::setLoading(bool loading)
{
    m_loading = loading;
    layoutChildren();
}

qreal LinkCardView::heroHeight(int width) const
{
    return std::round(width / kHeroRatio);
}

// Works down from the top of `rect` and returns the distance covered; the height of `rect` is
// ignored. Anything that moves `y` must stay outside the painter checks, or the measured height
// would no longer fit the drawing.
qreal LinkCardView::textBlock(QPainter* painter, const QRectF& rect) const
{
    qreal y = rect.top();
    // The site row.
    const QFont siteFont = systemFont(11, QFont::DemiBold);
    const QFontMetricsF siteMetrics(siteFont);
    const qreal rowHeight = std::max<qreal>(14, siteMetrics.height());
    qreal x = rect.left();
    const qreal arrowSide = IconRegistry::sideForPointSize(10);
    // Keeps room for the arrow at the right edge plus a gap of 5; site name and host share what is
    // left, the name first.
    const qreal textRight = rect.right() - arrowSide - 5;
    if (painter) {
        if (!m_icon.isNull()) {
            const QRectF iconBox(x, y + (rowHeight - 14) / 2, 14, 14);
            painter->save();
            painter->setClipPath(continuousRoundedRect(iconBox, 3));
            painter->drawImage(contentRect(m_icon.size(), iconBox, ContentMode::fit), m_icon);
            painter->restore();
        }
    }
    if (!m_icon.isNull())
        x += 14 + 5;
    const QString site = siteMetrics.elidedText(m_texts.siteName, Qt::ElideRight, std::max<qreal>(0, textRight - x));
    if (painter) {
        painter->setFont(siteFont);
        painter->setPen(Color::secondaryLabelColor().resolved(this));
        painter->drawText(QRectF(x, y, textRight - x, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, site);
    }
    x += siteMetrics.horizontalAdvance(site) + 5;
    if (m_texts.host && x < textRight) {
        const QFont hostFont = systemFont(11);
        const QString host = QFontMetricsF(hostFont).elidedText(*m_texts.host, Qt::ElideRight,
                                                                std::max<qreal>(0, textRight - x));
        if (painter) {
            painter->setFont(hostFont);
            painter->setPen(Color::tertiaryLabelColor().resolved(this));
            painter->drawText(QRectF(x, y, textRight - x, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, host);
        }
    }
    if (painter)
        IconRegistry::paint(*painter,
                            QRectF(rect.right() - arrowSide, y + (rowHeight - arrowSide) / 2, arrowSide, arrowSide),
                            QStringLiteral("arrow.up.right"), Color::tertiaryLabelColor().resolved(this));
    y += rowHeight + 4;

    // The title, then the summary.
    const QFont titleFont = systemFont(13, QFont::Bold);
    y += paintLines(painter, wrappedLines(m_title, titleFont, rect.width(), 2), titleFont,
                    Color::labelColor().resolved(this), QRectF(rect.left(), y, rect.width(), 0), 0);
    if (m_texts.summary) {
        const QFont summaryFont = systemFont(11);
        y += 4;
        y += paintLines(painter, wrappedLines(*m_texts.summary, summaryFont, rect.width(), 3), summaryFont,
                        Color::secondaryLabelColor().resolved(this), QRectF(rect.left(), y, rect.width(), 0), 2);
    }
    return y - rect.top();
}

int LinkCardView::heightForWidth(int width) const
{
    if (isWide()) {
        const qreal text = textBlock(nullptr, QRectF(kPadding, 0, width - 2 * kPadding, 0));
        return int(std::ceil(heroHeight(width) + 1 + kPadding + text + kPadding));
    }
    // Must match the width paintEvent uses for the compact form. At 320 this gives 320 - 24 - 64 -
    // 12 = 220; there the text starts at 88 and ends 12 before the edge, again 220. The height is
    // at least 64 + 24 = 88.
    const qreal textWidth = width - 2 * kPadding - kThumbnailSide - 12;
    const qreal text = textBlock(nullptr, QRectF(0, 0, textWidth, 0));
    return int(std::ceil(std::max<qreal>(kThumbnailSide, text) + 2 * kPadding));
}

QSize LinkCardView::sizeHint() const
{
    return {320, heightForWidth(320)};
}

void LinkCardView::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

void LinkCardView::layoutChildren()
{
    m_thumbnail->setVisible(!isWide());
    m_thumbnail->setGeometry(kPadding, kPadding, kThumbnailSide, kThumbnailSide);
    const QSize spinner = m_spinner->sizeHint();
    // Coordinates are relative to the tile, the spinner's parent: a spinner of 26 on a tile of 64
    // sits at 19.
    m_spinner->move((kThumbnailSide - spinner.width()) / 2, (kThumbnailSide - spinner.height()) / 2);
    // Hiding the spinner also stops its timer.
    m_spinner->setVisible(m_loading && !isWide());
}

void LinkCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    const QPainterPath shape = continuousRoundedRect(box, 12);
    painter.fillPath(shape, cardBackground().resolved(this));
    painter.save();
    painter.setClipPath(shape);
    // Set after the background is filled, so just the contents fade. The clamp keeps the opacity
    // valid whatever value the transition gives.
    painter.setOpacity(std::clamp<qreal>(m_transition->value(), 0, 1));
    if (isWide()) {
        // The hero, the line of 1 and the paddings add up as in heightForWidth; at width 320 the
        // hero is 168 high. Change both together.
        const QRectF hero(0, 0, width(), heroHeight(width()));
        painter.save();
        // Intersecting keeps the card's rounded corners in force; replacing the clip would let the
        // image paint over them.
        painter.setClipRect(hero, Qt::IntersectClip);
        painter.drawImage(contentRect(m_image.size(), hero, ContentMode::fill), m_image);
        painter.restore();
        painter.fillRect(QRectF(0, hero.bottom(), width(), 1), Color::dsInkFaint().opacity(0.5).resolved(this));
        textBlock(&painter, QRectF(kPadding, hero.bottom() + 1 + kPadding, width() - 2 * kPadding, 0));
    } else {
        const qreal left = kPadding + kThumbnailSide + 12;
        textBlock(&painter, QRectF(left, kPadding, width() - left - kPadding, 0));
    }
    painter.restore();
    // Half the pen width of 0.8 is 0.4, so the inset keeps the stroke inside the widget.
    painter.strokePath(continuousRoundedRect(box.adjusted(0.4, 0.4, -0.4, -0.4), 12),
                       QPen(cardOutline().resolved(this), 0.8));
}

} // namespace pindra
