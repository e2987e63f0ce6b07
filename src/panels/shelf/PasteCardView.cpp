/*
 * Draws one clip as a fixed-size card and turns mouse input on it into callbacks, clipboard writes
 * and manager calls. The card widget paints the header strip, a nested body widget paints the
 * content for the clip's kind behind a mask, and a graphics effect composes the two with shadow,
 * scale, opacity and outline. A new clip rebuilds mask and body from scratch. Changes of selection
 * and hover store the look on screen first, then flip the state, then restart a progress value
 * whose steps repaint the card, and the effect reads the blended look on every draw. A small pill
 * button, also defined here, measures and paints itself from one font, symbol and text.
 */
#include "panels/shelf/PasteCardView.h"

#include "content/LinkPreview.h"
#include "content/views/LinkPreviewThumbnail.h"
#include "core/ClipboardManager.h"
#include "panels/shelf/ShelfPainting.h"
#include "platform/Pasteboard.h"
#include "platform/Sounds.h"
#include "ui/AppearancePalette.h"
#include "ui/ClipImage.h"
#include "ui/ColorHelpers.h"
#include "search/DateFormatting.h"
#include "ui/Formatters.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"
#include "ui/SensitiveMask.h"
#include "ui/Transitions.h"

#include <QContextMenuEvent>
#include <QGraphicsEffect>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace pindra {

using namespace ShelfPainting;

namespace {

// Margin in logical pixels that the effect may paint into on each side of the card. Shadow radius,
// shadow offset and growth from scaling have to fit in it together, so a bigger look needs a
// bigger value.
constexpr int kReach = 24;

// The accent stroke wins over the hover stroke, so a look with both flags set gets the accent
// gradient, running from the top left corner to the bottom right.
QLinearGradient strokeGradient(const PasteCard::Look& look, const QRectF& rect, const QString& appearance)
{
    if (look.gradientAccentStroke) {
        const LinearGradient accent{{{0, Color::dsAccent()}, {1, Color::dsAccentDeep()}}, {0, 0}, {1, 1}};
        return accent.resolved(rect, appearance);
    }
    return (look.hoverStroke ? cardHoverStrokeGradient() : cardStrokeGradient()).resolved(rect, appearance);
}

} // namespace

// Draws the card over its shadow, scaled about its centre, clipped to its
// rounded shape and outlined, so children are clipped with smooth corners
// and the lift never changes the layout.
class PasteCardView::Lift : public QGraphicsEffect {
public:
    explicit Lift(PasteCardView* card)
        : QGraphicsEffect(card)
        , m_card(card)
    {
    }

    // Qt repaints and clips an effect by this rectangle. Without the margin the shadow and the
    // enlarged edges would be cut off at the widget's own bounds.
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        return rect.adjusted(-kReach, -kReach, kReach, kReach);
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        // NoPad gives a pixmap of the widget's own area without the shadow margin, and `offset`
        // says where that pixmap belongs in logical coordinates.
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (source.isNull())
            return;
        // Read anew on each draw, so a repaint during a transition picks up the blended look of
        // that moment.
        const PasteCard::Look look = m_card->displayedLook();
        const QString appearance = appearanceName(m_card);
        const QRectF rect = m_card->rect();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Clamped because a timing that overshoots would carry the value past 1. The opacity also
        // applies to the shadow and the outline, so they fade along with the content.
        painter->setOpacity(std::clamp(m_card->m_opacity->value(), 0.0, 1.0));
        // Moving the centre to the origin before scaling keeps it fixed. For a card 200 wide at
        // scale 1.02 the left edge goes to (0 - 100) * 1.02 + 100 = -2 and the right edge to 202.
        painter->translate(rect.center());
        painter->scale(look.scale, look.scale);
        painter->translate(-rect.center());
        const QPainterPath shape = m_card->cardShape();
        paintShadow(*painter, shape, DSShadow{look.shadowColor, look.shadowRadius, look.shadowY}, appearance);
        // The inner save and restore limit the clip to the pixmap. The shadow lies outside the
        // shape and is painted before the clip is set; the outline comes after it, on top of the
        // content.
        painter->save();
        painter->setClipPath(shape);
        painter->drawPixmap(QPointF(offset), source);
        painter->restore();
        // A pen straddles its path, so the path moves inwards by half the stroke. With a stroke of
        // 2 the path is inset by 1 and its corner radius drops by 1, which puts the outer edge of
        // the line on the card's edge.
        const qreal inset = look.strokeWidth / 2;
        QPen pen(QBrush(strokeGradient(look, rect, appearance)), look.strokeWidth, Qt::SolidLine, Qt::FlatCap,
                 Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(
            continuousRoundedRect(rect.adjusted(inset, inset, -inset, -inset), PasteCard::kCornerRadius - inset));
        painter->restore();
    }

private:
    // Not owned. The card owns the effect, so the pointer stays valid for the effect's lifetime.
    PasteCardView* m_card;
};

// The body under the header, laid out for the clip's kind.
class PasteCardView::Body : public QWidget {
public:
    // Picks the child widgets once, from the card's kind and clip at this moment. The card must
    // have set its kind already, and a changed clip needs a new body.
    Body(PasteCardView* card)
        : QWidget(nullptr)
        , m_card(card)
    {
        // Has to come before the children are placed, because their geometry is taken from this
        // widget's rect, width and height.
        setFixedSize(PasteCard::kSide, PasteCard::kBodyHeight);
        const ClipboardItem& item = card->item();
        // A body on a fixed light surface draws its text, tiles and badges
        // in the light colours even on a dark shelf.
        if (const std::optional<QString> appearance = PasteCard::bodyAppearance(item))
            setWidgetAppearance(*this, *appearance);
        // If the manager has no picture for the clip, `m_hasImage` stays false, no children are
        // made and `paintEvent` draws a placeholder instead.
        if (card->body() == PasteCard::Body::image) {
            const QImage image = card->m_manager.image(item);
            m_hasImage = !image.isNull();
            if (m_hasImage) {
                // The size in logical units: 400 x 200 pixels at a device pixel ratio of 2 count
                // as 200 x 100.
                m_imageSize = image.deviceIndependentSize();
                auto* picture = new ClipImage(card->m_manager, item, ContentMode::fill, this);
                picture->setGeometry(rect());
                // Lets presses pass through the picture, so a click on it can still select the
                // card.
                picture->setAttribute(Qt::WA_TransparentForMouseEvents);
                if (const std::optional<QString> text = recognizedTextToCopy(item)) {
                    // Created after the picture, so it is stacked above it and receives its own
                    // clicks.
                    m_copyText = new ShelfPillButton(QStringLiteral("text.viewfinder"), QStringLiteral("Copy Text"),
                                                     this);
                    m_copyText->setColors(Color::white(), Color::dsAccent().opacity(0.9));
                    m_copyText->setFont(systemFont(10, QFont::Bold));
                    m_copyText->setToolTip(QStringLiteral("Copy recognized OCR text"));
                    m_copyText->setAccessibleName(QStringLiteral("Copy Text"));
                    // `text` ends with this block while the click comes later, so the handler
                    // keeps its own copy of the string.
                    const QString copied = *text;
                    connect(m_copyText, &QAbstractButton::clicked, this,
                            [card, copied] { card->copyRecognizedText(copied); });
                }
                // Runs last because it needs the image size and, for the button's size hint, the
                // font set above.
                layoutBadges();
            }
        }
        if (card->body() == PasteCard::Body::link) {
            // The shared tile of a link, square-cornered across the banner;
            // only links without a usable address draw their own banner.
            if (const std::optional<LinkPreview> preview = LinkPreview::fromURLString(item.content)) {
                // The pointer also serves as a flag: `paintLink` draws a banner itself when it is
                // null.
                m_linkBanner = new LinkPreviewThumbnail(*preview, 0, true, {}, {}, this);
                m_linkBanner->setGeometry(0, 0, width(), PasteCard::kLinkBannerHeight);
                m_linkBanner->setAttribute(Qt::WA_TransparentForMouseEvents);
            }
        }
    }

    ShelfPillButton* copyTextButton() const { return m_copyText; }
    LinkPreviewThumbnail* linkBanner() const { return m_linkBanner; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString appearance = appearanceName(this);
        const ClipboardItem& item = m_card->item();
        // Painted first as the ground for each kind. The colour kind then covers it with its
        // swatch.
        painter.fillRect(rect(), PasteCard::bodyBackground(item).resolved(appearance));
        const QColor label = Color::labelColor().resolved(appearance);
        const QColor secondary = Color::secondaryLabelColor().resolved(appearance);
        const QColor tertiary = Color::tertiaryLabelColor().resolved(appearance);
        const QRectF padded = QRectF(rect()).adjusted(10, 10, -10, -10);
        switch (m_card->body()) {
        case PasteCard::Body::text: {
            // The headline is optional. `drawText` returns the height it used, so a headline 30
            // high puts the detail at 10 + 30 + 4 = 44, while without one the detail starts at the
            // padding, 10.
            const PasteCard::TextBody body = PasteCard::textBody(item.content);
            qreal y = padded.top();
            if (body.headline) {
                y += drawText(&painter, QRectF(padded.left(), y, padded.width(), padded.bottom() - y), *body.headline,
                              systemFont(12, QFont::Bold), label, 2);
                y += 4;
            }
            drawText(&painter, QRectF(padded.left(), y, padded.width(), padded.bottom() - y), body.detail,
                     systemFont(10), secondary, body.detailMaxLines);
            break;
        }
        case PasteCard::Body::email: {
            const QColor indigo = Color::dsIndigo().resolved(appearance);
            const qreal side = IconRegistry::sideForPointSize(12);
            const QFont caption = systemFont(10, QFont::Bold);
            // The taller of symbol and caption sets the row height, so the symbol can be centred
            // in the row and the address starts below both.
            const qreal rowHeight = std::max(side, QFontMetricsF(caption).height());
            drawSymbol(painter, QPointF(padded.left() + side / 2, padded.top() + rowHeight / 2),
                       QStringLiteral("envelope.fill"), 12, indigo);
            drawLine(painter, QRectF(padded.left() + side + 5, padded.top(), padded.width(), rowHeight),
                     QStringLiteral("EMAIL"), caption, indigo);
            const qreal y = padded.top() + rowHeight + 8;
            drawText(&painter, QRectF(padded.left(), y, padded.width(), padded.bottom() - y),
                     PasteCard::emailText(item.content), systemFont(12, QFont::Medium), label, 4);
            break;
        }
        case PasteCard::Body::link:
            paintLink(painter, appearance, label, tertiary);
            break;
        case PasteCard::Body::code: {
            const QString badge = PasteCard::codeBadge(item);
            const QFont badgeFont = monospacedSystemFont(10, QFont::Bold);
            const QFontMetricsF metrics(badgeFont);
            // The badge is 10 wider than its text, 5 on each side of the centred label, so it
            // grows with the badge text.
            const QRectF badgeRect(padded.left(), padded.top(), metrics.horizontalAdvance(badge) + 10,
                                   metrics.height() + 4);
            painter.fillPath(continuousRoundedRect(badgeRect, 4), Color::dsAccentTint().resolved(appearance));
            drawLine(painter, badgeRect, badge, badgeFont, Color::dsAccent().resolved(appearance), Qt::AlignHCenter);
            const qreal y = badgeRect.bottom() + 6;
            drawText(&painter, QRectF(padded.left(), y, padded.width(), padded.bottom() - y),
                     PasteCard::codeText(item.content), monospacedSystemFont(10, QFont::Medium), label, 7);
            break;
        }
        case PasteCard::Body::color:
            paintColor(painter, appearance);
            break;
        case PasteCard::Body::image:
            if (!m_hasImage) {
                const QFont font = systemFont(11, QFont::Medium);
                const qreal side = IconRegistry::sideForPointSize(26);
                // Symbol, gap and caption are centred as one group. A symbol 30 high with a
                // caption of 14 makes 50, so in a body 150 high the group starts at 50.
                const qreal height = side + 6 + QFontMetricsF(font).height();
                const qreal top = (this->height() - height) / 2;
                drawSymbol(painter, QPointF(width() / 2.0, top + side / 2), QStringLiteral("photo"), 26, tertiary);
                drawLine(painter, QRectF(0, top + side + 6, width(), QFontMetricsF(font).height()),
                         QStringLiteral("Image"), font, secondary, Qt::AlignHCenter);
            } else {
                paintSizeBadge(painter);
            }
            break;
        case PasteCard::Body::file:
            paintFile(painter, appearance, label, tertiary);
            break;
        }
    }

private:
    // Places the size badge 6 from the right and bottom edges and the copy button, if there is
    // one, 5 to its left on the same centre line. In a body 200 wide, a badge of 70 starts at 200
    // - 6 - 70 = 124 and a button of 80 at 124 - 5 - 80 = 39. Text and font must stay the same as
    // in `paintSizeBadge`, since the rectangle is measured from them.
    void layoutBadges()
    {
        const QFont font = monospacedSystemFont(10, QFont::Bold);
        const QString text = PasteCard::imageSizeText(m_imageSize);
        const QFontMetricsF metrics(font);
        const QSizeF badge(metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
        m_badgeRect = QRectF(width() - 6 - badge.width(), height() - 6 - badge.height(), badge.width(), badge.height());
        if (m_copyText) {
            const QSize size = m_copyText->sizeHint();
            m_copyText->setGeometry(int(m_badgeRect.left() - 5 - size.width()),
                                    int(m_badgeRect.center().y() - size.height() / 2.0), size.width(), size.height());
        }
    }

    void paintSizeBadge(QPainter& painter)
    {
        painter.fillPath(continuousRoundedRect(m_badgeRect, 4), QColor(0, 0, 0, int(0.65 * 255)));
        drawLine(painter, m_badgeRect, PasteCard::imageSizeText(m_imageSize), monospacedSystemFont(10, QFont::Bold),
                 Qt::white, Qt::AlignHCenter);
    }

    // Paints the title and subtitle under the banner, and the banner too when no preview widget
    // covers that area. The drawn banner fades from 15% to 5% of the source application's tint,
    // with a symbol at 70% of it.
    void paintLink(QPainter& painter, const QString& appearance, const QColor& label, const QColor& tertiary)
    {
        const ClipboardItem& item = m_card->item();
        const QRectF banner(0, 0, width(), PasteCard::kLinkBannerHeight);
        if (!m_linkBanner) {
            const QColor tint = sourceAppTint(item.sourceAppBundleID, item.sourceAppName, item.type)
                                    .resolved(appearance);
            QLinearGradient gradient(banner.topLeft(), banner.bottomLeft());
            QColor top = tint;
            top.setAlphaF(0.15f);
            QColor bottom = tint;
            bottom.setAlphaF(0.05f);
            gradient.setColorAt(0, top);
            gradient.setColorAt(1, bottom);
            painter.fillRect(banner, gradient);
            QColor symbol = tint;
            symbol.setAlphaF(0.7f);
            drawSymbol(painter, banner.center(), QStringLiteral("safari.fill"), 26, symbol);
        }
        const PasteCard::LinkBody body = PasteCard::linkBody(item);
        const QRectF text = QRectF(0, banner.bottom(), width(), height() - banner.bottom()).adjusted(8, 8, -8, -8);
        // The height really used places the subtitle, so it moves up when the title takes one line
        // instead of two.
        const qreal used = drawText(&painter, text, body.title, systemFont(11, QFont::Bold), label, 2);
        const QFont hostFont = systemFont(10, QFont::Medium);
        drawLine(painter, QRectF(text.left(), text.top() + used + 2, text.width(), QFontMetricsF(hostFont).height()),
                 body.subtitle, hostFont, tertiary);
    }

    // Covers the whole body with the swatch and centres a translucent box on it, sized to its two
    // or three lines of text. All lines are gathered first because the box must be measured and
    // painted before any text.
    void paintColor(QPainter& painter, const QString& appearance)
    {
        const PasteCard::ColorBody body = PasteCard::colorBody(m_card->item().content);
        const QColor swatch = body.swatch.resolved(appearance);
        painter.fillRect(rect(), swatch);
        struct Line {
            QString text;
            QFont font;
            QColor color;
        };
        QList<Line> lines;
        if (body.name)
            lines.append({*body.name, systemFont(13, QFont::DemiBold), Qt::white});
        lines.append({body.text, monospacedSystemFont(14, QFont::Bold), Qt::white});
        lines.append({rgbString(swatch), systemFont(10, QFont::Medium), QColor(255, 255, 255, int(0.9 * 255))});
        qreal width = 0;
        // The loop adds a gap of 4 after each line, one more than is needed, and starting at -4
        // cancels it. Lines of 16, 17 and 12 give 45 + 12 - 4 = 53, the text plus two gaps.
        qreal height = -4;
        for (const Line& line : lines) {
            width = std::max(width, textWidth(line.text, line.font));
            height += QFontMetricsF(line.font).height() + 4;
        }
        // Caps the text so the box, which is 20 wider, keeps 10 clear on each side. In a body 200
        // wide the text gets at most 160 and the box 180.
        width = std::min(width, this->width() - 40.0);
        const QRectF box(this->width() / 2.0 - width / 2 - 10, this->height() / 2.0 - height / 2 - 10, width + 20,
                         height + 20);
        painter.fillPath(continuousRoundedRect(box, 8), QColor(0, 0, 0, int(0.2 * 255)));
        qreal y = box.top() + 10;
        for (const Line& line : lines) {
            const qreal lineHeight = QFontMetricsF(line.font).height();
            const QRectF lineRect(box.left() + 10, y, width, lineHeight);
            // A soft dark edge keeps white text legible on light colours.
            drawLine(painter, lineRect.translated(0, 0.6), line.text, line.font, QColor(0, 0, 0, int(0.4 * 255)),
                     Qt::AlignHCenter);
            drawLine(painter, lineRect, line.text, line.font, line.color, Qt::AlignHCenter);
            y += lineHeight + 4;
        }
    }

    // Measures the name first, then centres glyph, name and optional count as one column. The
    // glyph's 48 x 56 size and the gap of 8 appear in both the total and the drawing, so change
    // them together.
    void paintFile(QPainter& painter, const QString& appearance, const QColor& label, const QColor& tertiary)
    {
        const PasteCard::FileBody body = PasteCard::fileBody(m_card->item());
        const QFont nameFont = systemFont(11, QFont::Bold);
        const QFont countFont = systemFont(10, QFont::Medium);
        const qreal textWidthAvailable = width() - 16.0;
        // A null painter measures without drawing. Font, width and line limit have to match the
        // drawing call below, or the name would not fit the height reserved for it.
        const qreal nameHeight = drawText(nullptr, QRectF(0, 0, textWidthAvailable, 100), body.name, nameFont, label,
                                          2);
        // Includes the gap of 2 above the count line, which is taken off again when the line is
        // drawn. It is 0 without a count, so the column closes up.
        const qreal countHeight = body.countText ? QFontMetricsF(countFont).height() + 2 : 0;
        // With a name 28 high and a count of 14 + 2 the column is 56 + 8 + 28 + 16 = 108, so in a
        // body 150 high it starts at 21.
        const qreal total = 56 + 8 + nameHeight + countHeight;
        qreal y = (height() - total) / 2;
        const QRectF glyph(width() / 2.0 - 24, y, 48, 56);
        painter.fillPath(continuousRoundedRect(glyph, 12), Color::dsAccentTint().resolved(appearance));
        drawSymbol(painter, glyph.center(), QStringLiteral("doc.fill"), 26, Color::dsAccent().resolved(appearance));
        y = glyph.bottom() + 8;
        drawText(&painter, QRectF(8, y, textWidthAvailable, nameHeight), body.name, nameFont, label, 2,
                 Qt::AlignHCenter);
        if (body.countText)
            drawLine(painter, QRectF(8, y + nameHeight + 2, textWidthAvailable, countHeight - 2), *body.countText,
                     countFont, tertiary, Qt::AlignHCenter);
    }

    PasteCardView* m_card;
    bool m_hasImage = false;
    QSizeF m_imageSize;
    QRectF m_badgeRect;
    // Null unless the clip is an image that loaded and has recognized text to copy.
    ShelfPillButton* m_copyText = nullptr;
    LinkPreviewThumbnail* m_linkBanner = nullptr;
};

// The manager and the services are kept by reference, so both must outlive the card. Both animated
// values start at 1, which means a new card shows its final look at full opacity until something
// animates it.
PasteCardView::PasteCardView(const ClipboardItem& item, ClipboardManager& manager, bool isSelected,
                             const QString& targetAppName, Callbacks callbacks, const PasteShelfServices& services,
                             QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_manager(manager)
    , m_selected(isSelected)
    , m_targetAppName(targetAppName)
    , m_callbacks(std::move(callbacks))
    , m_services(services)
    , m_lookProgress(new AnimatedValue(1, this))
    , m_opacity(new AnimatedValue(1, this))
{
    // Look and opacity take effect only when the effect draws, so each animation step has to ask
    // for a repaint of the card.
    connect(m_lookProgress, &AnimatedValue::stepped, this, [this] { update(); });
    connect(m_opacity, &AnimatedValue::stepped, this, [this] { update(); });
    setFixedSize(PasteCard::kSide, PasteCard::kSide);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(PasteCard::kindLabel(item.type));
    m_fromLook = PasteCard::look(m_selected, false);
    // The widget takes ownership of the effect and deletes it.
    setGraphicsEffect(new Lift(this));
    rebuildBody();
}

// Replaces the mask and the body, so a pointer obtained earlier from `mask()` is no longer valid
// afterwards.
void PasteCardView::rebuildBody()
{
    delete m_mask;
    // Must be set before the body is created, because the body's constructor reads the kind from
    // the card.
    m_body = PasteCard::bodyKind(m_item);
    m_bodyWidget = new Body(this);
    m_mask = new SensitiveMask(m_bodyWidget, m_item, false, m_services.privacy, this);
    m_mask->setGeometry(0, PasteCard::kHeaderHeight, PasteCard::kSide, PasteCard::kBodyHeight);
    // A child added to a parent that is already visible stays hidden until it is shown, which is
    // the case when the clip changes later on.
    m_mask->show();
}

void PasteCardView::setItem(const ClipboardItem& item)
{
    // An equal clip keeps the current widgets, so refreshing the list does not decode the picture
    // or build the link preview again.
    if (item == m_item)
        return;
    m_item = item;
    setAccessibleName(PasteCard::kindLabel(item.type));
    rebuildBody();
    // The rebuild replaces only the body; the header is painted by the card itself and needs its
    // own repaint.
    update();
}

void PasteCardView::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    // Taken before the flag changes, since `displayedLook` derives its target from the flag. Taken
    // afterwards, a card at rest would report the new look and there would be nothing to animate.
    m_fromLook = displayedLook();
    m_selected = selected;
    lookChanged();
}

// Blends from `m_fromLook` to the look of the current state while the transition runs. From scale
// 1.00 to 1.04, a progress of 0.5 gives 1.02, and a spring overshooting to 1.1 gives 1.044.
PasteCard::Look PasteCardView::displayedLook() const
{
    const PasteCard::Look target = PasteCard::look(m_selected, m_hovering);
    if (!m_lookProgress->isRunning())
        return target;
    const qreal t = m_lookProgress->value();
    // Starting from the target means the fields not blended below, such as the stroke flags,
    // switch at once when a transition starts.
    PasteCard::Look mixed = target;
    mixed.scale = m_fromLook.scale + (target.scale - m_fromLook.scale) * t;
    mixed.shadowRadius = m_fromLook.shadowRadius + (target.shadowRadius - m_fromLook.shadowRadius) * t;
    mixed.shadowY = m_fromLook.shadowY + (target.shadowY - m_fromLook.shadowY) * t;
    mixed.strokeWidth = m_fromLook.strokeWidth + (target.strokeWidth - m_fromLook.strokeWidth) * t;
    // Light and dark variants are mixed separately, so the result can still be resolved for either
    // appearance. Progress is clamped here, unlike for the sizes, to keep an overshoot from
    // pushing colours beyond the target.
    mixed.shadowColor = Color(
        mixColors(m_fromLook.shadowColor.light(), target.shadowColor.light(), std::clamp(t, 0.0, 1.0)),
        mixColors(m_fromLook.shadowColor.dark(), target.shadowColor.dark(), std::clamp(t, 0.0, 1.0)));
    return mixed;
}

// Callers must store the displayed look in `m_fromLook` first. A change that interrupts another
// then goes on from what is on screen: if the card was at scale 1.02 on its way to 1.04, the new
// move starts at 1.02.
void PasteCardView::lookChanged()
{
    m_lookProgress->jumpTo(0);
    m_lookProgress->moveTo(1, Animation::springOrQuick(0.22, 0.8, reduceMotionNow()));
    update();
}

// Uses its own animated value, so a fade and a change of look can run at the same time without
// disturbing each other.
void PasteCardView::fadeIn(const Animation& timing)
{
    m_opacity->jumpTo(0);
    m_opacity->moveTo(1, timing);
    update();
}

// Serves both the clipping in the effect and the hit tests of the mouse handlers, so the cut-off
// corners do not react to clicks. It follows the widget's layout size, not the scaled size on
// screen.
QPainterPath PasteCardView::cardShape() const
{
    return continuousRoundedRect(QRectF(rect()), PasteCard::kCornerRadius);
}

QSize PasteCardView::sizeHint() const
{
    return {PasteCard::kSide, PasteCard::kSide};
}

// Fills the header from both ends: the kind label from the left, the icon and then the pin from
// the right, and the age in whatever is left between them.
void PasteCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const QRectF header(0, 0, width(), PasteCard::kHeaderHeight);
    painter.fillRect(header,
                     sourceAppTint(m_item.sourceAppBundleID, m_item.sourceAppName, m_item.type).resolved(appearance));

    const QRectF row = header.adjusted(10, 0, -10, 0);
    qreal x = row.left();
    const QFont kindFont = systemFont(11, QFont::Bold);
    const QString kind = PasteCard::kindLabel(m_item.type);
    drawLine(painter, QRectF(x, row.top(), textWidth(kind, kindFont) + 1, row.height()), kind, kindFont, Qt::white);
    x += textWidth(kind, kindFont) + 1 + 6;

    // `right` is the edge still free. On a card 200 wide it goes from 190 to 162 after the icon,
    // and a pin 12 wide takes it to 144.
    qreal right = row.right();
    const QRectF iconFrame(right - 22, row.center().y() - 11, 22, 22);
    // One pixel of margin in the 22-pixel frame leaves an icon of 20, whose shadow gets a corner
    // radius of 20 * 0.22 = 4.4. The floor of 2.5 would matter only for icons under about 11
    // pixels.
    const QRectF iconRect = iconFrame.adjusted(1, 1, -1, -1);
    paintShadow(painter, continuousRoundedRect(iconRect, std::max(iconRect.width() * 0.22, 2.5)),
                DSShadow{Color::black().opacity(0.2), 2, 0}, appearance);
    drawAppIcon(painter, iconRect, m_services, m_item.sourceAppBundleID, m_item.sourceAppName, appearance);
    right = iconFrame.left() - 6;
    if (m_item.isPinned) {
        const qreal side = IconRegistry::sideForPointSize(10);
        drawSymbol(painter, QPointF(right - side / 2, row.center().y()), QStringLiteral("pin.fill"), 10, Qt::white);
        right -= side + 6;
    }
    // Worked out at paint time, so the text moves on only when the card is repainted.
    const QString age = relativeTimeText(m_item.timestamp, m_services.clock.now());
    // The lower bound of 0 keeps a long kind label from giving the rectangle a negative width.
    drawLine(painter, QRectF(x, row.top(), std::max(0.0, right - x), row.height()), age, systemFont(10, QFont::Medium),
             QColor(255, 255, 255, int(0.85 * 255)));
}

// Presses with other buttons or in the cut-off corners are left unaccepted, so Qt offers them to
// the parent widget.
void PasteCardView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton && cardShape().contains(event->position());
    event->setAccepted(m_pressed);
}

// A click needs both press and release inside the shape, so dragging off the card before letting
// go cancels it.
void PasteCardView::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && cardShape().contains(event->position());
    // Reset before the callback runs, because the card may no longer exist once the callback
    // returns.
    m_pressed = false;
    // A copy: the action may replace the card's callbacks, or close the shelf.
    if (const auto onSelect = m_callbacks.onSelect; click && onSelect)
        onSelect();
}

void PasteCardView::enterEvent(QEnterEvent*)
{
    // A repeated enter event would otherwise restart the transition although nothing changed.
    if (m_hovering)
        return;
    // As with selection, the look is stored before the flag flips.
    m_fromLook = displayedLook();
    m_hovering = true;
    lookChanged();
}

void PasteCardView::leaveEvent(QEvent*)
{
    if (!m_hovering)
        return;
    m_fromLook = displayedLook();
    m_hovering = false;
    lookChanged();
}

// Builds a fresh menu from the clip, boards and appearance of this moment. The menu is a child of
// the card, so it is deleted with the card if that goes first.
QMenu* PasteCardView::makeContextMenu()
{
    auto* menu = new QMenu(this);
    const QString appearance = appearanceName(this);
    const QColor tint = Color::labelColor().resolved(appearance);
    // The symbols are rendered with the current text colour and screen scale, and an entry without
    // a symbol gets an empty icon. The lambda captures locals by reference and must not be kept
    // beyond this function.
    const auto icon = [&](const QString& symbol) {
        return symbol.isEmpty() ? QIcon() : QIcon(IconRegistry::pixmap(symbol, 16, tint, devicePixelRatioF()));
    };
    // A snapshot for the handlers. If the card is given another clip while the menu is open,
    // copying, filing and deleting still apply to the clip the menu was opened on.
    const ClipboardItem item = m_item;
    // Becomes null when the card is destroyed, which each handler checks before touching the card.
    QPointer<PasteCardView> self(this);
    for (const PasteCard::MenuEntry& entry : PasteCard::menuEntries(m_item, m_targetAppName)) {
        using Action = PasteCard::MenuEntry::Action;
        switch (entry.action) {
        case Action::divider:
            menu->addSeparator();
            break;
        case Action::paste:
            // The callback is looked up when the entry is chosen, so a replacement made meanwhile
            // is used. It is copied before the call, so it survives even if it replaces the card's
            // callbacks while running.
            menu->addAction(icon(entry.symbol), entry.title, this, [self] {
                if (const auto onPaste = self ? self->m_callbacks.onPaste : nullptr)
                    onPaste();
            });
            break;
        case Action::copy:
            menu->addAction(icon(entry.symbol), entry.title, this, [self, item] {
                if (self)
                    self->m_manager.copyToPasteboard(item, false);
            });
            break;
        case Action::copyRecognizedText:
            // The handler dereferences the recognized text unchecked, so this entry may be listed
            // only for clips for which `recognizedTextToCopy` returns a value.
            menu->addAction(icon(entry.symbol), entry.title, this, [self, item] {
                if (self)
                    self->copyRecognizedText(*recognizedTextToCopy(item));
            });
            break;
        case Action::quickLook:
            menu->addAction(icon(entry.symbol), entry.title, this, [self] {
                if (const auto onQuickLook = self ? self->m_callbacks.onQuickLook : nullptr)
                    onQuickLook();
            });
            break;
        case Action::addToBoard: {
            QMenu* boards = menu->addMenu(entry.title);
            boards->addAction(QStringLiteral("None / Remove"), this, [self, item] {
                if (self)
                    self->m_manager.setCollection(std::nullopt, item.id);
            });
            boards->addSeparator();
            for (const ClipboardCollection& board : m_manager.collections()) {
                // Copied because the handler runs long after the loop's `board` reference has
                // ended.
                const QUuid boardID = board.id;
                boards->addAction(PasteCard::boardMenuTitle(board), this, [self, boardID, item] {
                    if (self)
                        self->m_manager.setCollection(boardID, item.id);
                });
            }
            break;
        }
        case Action::remove: {
            QAction* action = menu->addAction(icon(entry.symbol), entry.title, this, [self, item] {
                if (self)
                    self->m_manager.deleteItem(item.id);
            });
            // A dynamic property has no effect on the action itself; it marks the entry for code
            // that looks for it.
            action->setProperty("destructive", true);
            break;
        }
        }
    }
    return menu;
}

// `popup` returns at once instead of waiting for a choice, so the menu has to delete itself when
// it closes. Otherwise each right click would leave another menu attached to the card.
void PasteCardView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Without a pasteboard service nothing happens, not even the sound. The sound service is optional
// too, and a missing one just means silence.
void PasteCardView::copyRecognizedText(const QString& text)
{
    if (!m_services.pasteboard)
        return;
    // Clearing has to come first, since afterwards it would remove the text just written.
    m_services.pasteboard->clearContents();
    m_services.pasteboard->writeString(text);
    if (m_services.sounds && SoundManager::isEnabled(m_services.preferences))
        m_services.sounds->play(QStringLiteral("Purr"));
}

ShelfPillButton::ShelfPillButton(const QString& symbol, const QString& text, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_font(systemFont(10, QFont::Bold))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // Clicking the pill leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

// Colours are stored unresolved and resolved on each paint, so they follow the widget's
// appearance. The size does not depend on them, so a repaint is enough.
void ShelfPillButton::setColors(const Color& foreground, const Color& fill)
{
    m_foreground = foreground;
    m_fill = fill;
    update();
}

void ShelfPillButton::setPadding(qreal horizontal, qreal vertical)
{
    m_padX = horizontal;
    m_padY = vertical;
    // Padding is part of the size hint, so a layout has to ask for it again. A parent that places
    // the pill by hand must set the padding before reading the hint.
    updateGeometry();
}

// A stretching pill takes spare width in a layout, and its content stays centred because
// `paintEvent` measures from the middle.
void ShelfPillButton::setStretches(bool stretches)
{
    m_stretches = stretches;
    setSizePolicy(stretches ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Adds up symbol, gap, text and padding: a symbol of 12, a gap of 3, a text of 50 and padding of 6
// on each side make 77. The gap counts only when both symbol and text are present. The sum must
// match the one in `paintEvent`.
QSize ShelfPillButton::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    const qreal symbol = m_symbol.isEmpty() ? 0 : IconRegistry::sideForPointSize(m_font.pointSizeF());
    const qreal gap = (!m_symbol.isEmpty() && !text().isEmpty()) ? m_spacing : 0;
    const qreal width = symbol + gap + (text().isEmpty() ? 0 : metrics.horizontalAdvance(text()));
    const qreal height = std::max(symbol, metrics.height());
    // `toSize` rounds to the nearest pixel and can lose up to half of one, so the extra pixel of
    // width keeps the text from being cut: 77.4 becomes 77, then 78.
    return QSizeF(width + 2 * m_padX, height + 2 * m_padY).toSize() + QSize(1, 0);
}

void ShelfPillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const QRectF bounds = rect();
    // Any negative radius selects the capsule shape.
    const QPainterPath shape = m_radius < 0 ? capsulePath(bounds) : continuousRoundedRect(bounds, m_radius);
    QColor fill = m_fill.resolved(appearance);
    if (isDown())
        fill = fill.darker(110);
    painter.fillPath(shape, fill);
    QColor foreground = m_foreground.resolved(appearance);
    if (!isEnabled())
        foreground.setAlphaF(foreground.alphaF() * 0.5f);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QFontMetricsF metrics(m_font);
    const qreal symbol = m_symbol.isEmpty() ? 0 : IconRegistry::sideForPointSize(m_font.pointSizeF());
    const qreal gap = (!m_symbol.isEmpty() && !text().isEmpty()) ? m_spacing : 0;
    const qreal content = symbol + gap + (text().isEmpty() ? 0 : metrics.horizontalAdvance(text()));
    // Centres symbol and text as one unit: in a pill 78 wide, content of 65 starts at 39 - 32.5 =
    // 6.5.
    qreal x = bounds.center().x() - content / 2;
    if (!m_symbol.isEmpty()) {
        drawSymbol(painter, QPointF(x + symbol / 2, bounds.center().y()), m_symbol, m_font.pointSizeF(), foreground);
        x += symbol + gap;
    }
    if (!text().isEmpty())
        drawLine(painter, QRectF(x, 0, bounds.right() - x, bounds.height()), text(), m_font, foreground);
}

} // namespace pindra
