/*
 * Builds and paints the rows of the popup's list. A clip row joins a kind tile, a masked title, a
 * meta line, a button that opens the source and a trailing badge, and can be handed another clip
 * instead of being built anew. Content is worked out once when a clip is set, through the
 * presenter functions, and the paint code only reads the stored result. Stack changes swap the
 * trailing badge and drive the accent outline from one transition. Snippet rows are simpler and
 * share the click handling of the common row base.
 */
#include "panels/cursor/HUDRows.h"

#include "content/ColorParsing.h"
#include "content/LinkPreview.h"
#include "content/views/LinkPreviewThumbnail.h"
#include "core/ClipboardManager.h"
#include "ui/DSButtons.h"
#include "ui/DSPanel.h"
#include "ui/Formatters.h"
#include "ui/IconRegistry.h"
#include "ui/KeyGlyphs.h"
#include "ui/Painting.h"
#include "ui/SensitiveMask.h"
#include "ui/Transitions.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QVBoxLayout>
#include <QtMath>

namespace pindra {

namespace {

// The stack position on a filled accent circle.
class StackBadge : public QWidget {
public:
    StackBadge(int position, QWidget* parent)
        : QWidget(parent)
        , m_position(position)
    {
        // The size is fixed whatever the number, so a new position needs a repaint but no new
        // layout.
        setFixedSize(20, 20);
    }
    void setPosition(int position)
    {
        m_position = position;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::dsAccent().resolved(this));
        painter.drawEllipse(QRectF(rect()));
        QFont font = systemFont(11, QFont::Bold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_position));
    }

private:
    int m_position;
};

// A kind's tile: the hover fill, the kind's tint over it and its symbol.
// Rows show the same few on every paint, so each is drawn once.
QPixmap genericTile(const QColor& base, const QColor& fill, const QString& symbol, const QColor& symbolColor,
                    qreal ratio)
{
    // The key holds every input that changes the picture. Colours are resolved before they get
    // here, so a switch between light and dark leads to another entry rather than a stale tile.
    // Anything new that affects the drawing must be added to the key too.
    const QString key = QStringLiteral("pindra-hud-tile|%1|%2|%3|%4|%5")
                            .arg(symbol)
                            .arg(base.rgba(), 0, 16)
                            .arg(fill.rgba(), 0, 16)
                            .arg(symbolColor.rgba(), 0, 16)
                            .arg(ratio);
    QPixmap tile;
    // The cache is bounded and may drop entries, so a miss can happen at any time and simply draws
    // the tile again.
    if (QPixmapCache::find(key, &tile))
        return tile;
    const int side = ClipRowChrome::kTileSide;
    // Rounded up so that the tile is not cut at fractional ratios: 30 points at 1.25 are 37.5
    // pixels, which become 38. The ratio set on the image lets the code below draw in points.
    QImage image(QSize(qCeil(side * ratio), qCeil(side * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block because it must have finished with the image before
        // that is turned into a pixmap.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF rect(0, 0, side, side);
        const QPainterPath shape = continuousRoundedRect(rect, ClipRowChrome::kTileRadius);
        painter.fillPath(shape, base);
        // A tint is translucent and needs the base beneath it. Without a tint the caller passes
        // the hover fill for both, so it is laid twice.
        painter.fillPath(shape, fill);
        const qreal symbolSide = IconRegistry::sideForPointSize(11);
        IconRegistry::paint(
            painter, QRectF(rect.center() - QPointF(symbolSide / 2, symbolSide / 2), QSizeF(symbolSide, symbolSide)),
            symbol, symbolColor);
    }
    tile = QPixmap::fromImage(image);
    QPixmapCache::insert(key, tile);
    return tile;
}

} // namespace

// ---- HUDAppIcon --------------------------------------------------------------

HUDAppIcon::HUDAppIcon(const AppIconLookup& icons, const std::optional<QString>& bundleID,
                       const std::optional<QString>& appName, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setApp(icons, bundleID, appName);
    setFixedSize(sizeHint());
    // Presses pass through to the row below, which would otherwise not see a click that lands on
    // the icon.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HUDAppIcon::setApp(const AppIconLookup& icons, const std::optional<QString>& bundleID,
                        const std::optional<QString>& appName)
{
    // With no lookup function the icon stays null, which paintEvent answers with the symbol for a
    // missing application.
    m_icon = icons ? icons(bundleID, appName.value_or(QString())) : QIcon();
    update();
}

QSize HUDAppIcon::sizeHint() const
{
    const int side = qCeil(m_size);
    return {side, side};
}

void HUDAppIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(0, 0, m_size, m_size);
    if (m_icon.isNull()) {
        // The substitute symbol takes three quarters of the side and is centred: at size 10 it is
        // 7.5 wide with 1.25 left around it.
        const qreal side = m_size * 0.75;
        const QRectF symbol(bounds.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        IconRegistry::paint(painter, symbol, missingAppSymbol, missingAppIconColor().resolved(this));
        return;
    }
    painter.setClipPath(continuousRoundedRect(bounds, appIconCornerRadius(m_size)));
    m_icon.paint(&painter, bounds.toRect());
}

// ---- HUDKindBadge ------------------------------------------------------------

HUDKindBadge::HUDKindBadge(ClipboardManager& manager, const ClipboardItem& item, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(ClipRowChrome::kTileSide, ClipRowChrome::kTileSide);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setItem(manager, item);
}

// Loads everything the tile needs for a clip, both at construction and when the row is reused. The
// old thumbnail, icon and link tile are dropped first so that nothing of the former clip remains.
// The kind is decided after loading, since it depends on what was found, and the generic badge
// after the kind. Disk and thumbnail lookups happen here, not in paintEvent, so a file deleted
// later keeps its icon until another clip is set.
void HUDKindBadge::setItem(ClipboardManager& manager, const ClipboardItem& item)
{
    m_item = item;
    m_thumbnail = QImage();
    m_fileIcon = QIcon();
    delete m_link;
    m_link = nullptr;
    bool singleFileExists = false;
    if (item.type == ClipboardType::image)
        m_thumbnail = manager.thumbnail(item, 96);
    if (item.type == ClipboardType::file) {
        const QStringList paths = item.filePaths();
        singleFileExists = paths.size() == 1 && QFileInfo::exists(paths.first());
        if (singleFileExists)
            m_fileIcon = QFileIconProvider().icon(QFileInfo(paths.first()));
    }
    m_kind = hudBadgeKind(item, !m_thumbnail.isNull(), singleFileExists);
    if (m_kind == HUDBadgeKind::linkTile) {
        // The link can be dereferenced without a check because hudBadgeKind returns linkTile only
        // when this same content parsed.
        m_link = new LinkPreviewThumbnail(*LinkPreview::fromURLString(item.content), ClipRowChrome::kTileRadius, true,
                                          linkMediaImage(manager, item.extras->linkMetadataImageUrl),
                                          linkMediaImage(manager, item.extras->linkIconFileName), this);
        m_link->setGeometry(rect());
        m_link->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child made after its parent showed is shown by hand.
        if (isVisible())
            m_link->show();
    }
    // Filled for every kind, though only the generic one is painted from it. The green tint is for
    // a file clip that got no icon, such as one with several paths or a missing file.
    m_generic = hudGenericBadge(item, item.type == ClipboardType::file && m_kind == HUDBadgeKind::generic);
    update();
}

void HUDKindBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_kind == HUDBadgeKind::generic) {
        const QColor fill = m_generic.tint ? m_generic.tint->opacity(0.12).resolved(this)
                                           : Color::dsHoverFill().resolved(this);
        const QColor symbolColor = m_generic.tint ? m_generic.tint->resolved(this)
                                                  : Color::secondaryLabelColor().resolved(this);
        // Only the generic tile comes from the shared cache; the other kinds depend on the single
        // clip and are painted directly.
        painter.drawPixmap(QPointF(0, 0), genericTile(Color::dsHoverFill().resolved(this), fill, m_generic.symbol,
                                                      symbolColor, devicePixelRatioF()));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF tile(0, 0, ClipRowChrome::kTileSide, ClipRowChrome::kTileSide);
    const QPainterPath shape = continuousRoundedRect(tile, ClipRowChrome::kTileRadius);
    painter.fillPath(shape, Color::dsHoverFill().resolved(this));

    switch (m_kind) {
    case HUDBadgeKind::thumbnail: {
        painter.save();
        painter.setClipPath(shape);
        // The image is scaled to cover the tile and centred, and the clip path cuts what sticks
        // out. A 96 by 48 thumbnail on a 30-point tile becomes 60 by 30 and loses 15 points at the
        // left and at the right.
        const QSizeF size = QSizeF(m_thumbnail.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(tile.center() - QPointF(size.width() / 2, size.height() / 2), size), m_thumbnail);
        painter.restore();
        return;
    }
    case HUDBadgeKind::swatch: {
        // The colour parses here because the swatch kind was chosen from the same content; m_item
        // and m_kind must therefore change together, as they do in setItem.
        painter.fillPath(shape, parseColor(m_item.content)->toQColor());
        // A one-point line is centred on its path, so the path is moved in by half a point to keep
        // the line within the tile. The radius shrinks by the same half to stay parallel to the
        // edge.
        const QPainterPath inner = continuousRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5),
                                                         ClipRowChrome::kTileRadius - 0.5);
        painter.strokePath(inner, QPen(QColor(0, 0, 0, 26), 1));
        return;
    }
    case HUDBadgeKind::linkTile:
        return; // the link tile draws over the base
    case HUDBadgeKind::fileIcon:
        m_fileIcon.paint(&painter, tile.toRect());
        return;
    case HUDBadgeKind::generic:
        break;
    }
}

// ---- HUDClipRow --------------------------------------------------------------

HUDClipRow::HUDClipRow(const ClipboardItem& item, ClipboardManager& manager, PrivacySettings& privacy, bool isSelected,
                       std::optional<int> shortcutNumber, std::optional<int> stackPosition,
                       std::function<bool(const ClipboardItem&)> canOpenSource,
                       std::function<void(const ClipboardItem&)> onOpenSource, AppIconLookup appIcons, QWidget* parent)
    : HUDRow(isSelected, parent)
    , m_item(item)
    , m_manager(manager)
    , m_appIcons(std::move(appIcons))
    , m_shortcutNumber(shortcutNumber)
    , m_stackPosition(stackPosition)
    , m_canOpenSource(std::move(canOpenSource))
    , m_outline(new Transition(this))
{
    // Widgets are added from left to right: tile, text column, source button, trailing badge. The
    // column alone gets a stretch factor, so it takes the spare width and the others keep theirs.
    QHBoxLayout* layout = rowLayout();
    m_badge = new HUDKindBadge(manager, item, this);
    layout->addWidget(m_badge, 0, Qt::AlignVCenter);

    QVBoxLayout* column = newTextColumn();
    m_preview = new ElidedLine(hudPreviewText(item), titleFont(), Color::labelColor());
    // Only the title line is masked; the badge and the meta line stay.
    m_mask = new SensitiveMask(m_preview, item, true, privacy, this);
    column->addWidget(m_mask);

    auto* meta = new QHBoxLayout;
    meta->setSpacing(4);
    meta->setContentsMargins(0, 0, 0, 0);
    const QFont metaFont = ClipRowChrome::metaFont();
    // Kept while hidden, for another clip this row may show.
    m_appIcon = new HUDAppIcon(m_appIcons, item.sourceAppBundleID, item.sourceAppName, 10, this);
    if (!hudShowsAppIcon(item))
        m_appIcon->hide();
    meta->addWidget(m_appIcon, 0, Qt::AlignVCenter);
    m_source = new ElidedLine(hudSourceLabel(item), metaFont, metaColor(), this);
    // The source label takes the spare width and is the part that gives way in a narrow row.
    meta->addWidget(m_source, 1);
    meta->addWidget(new ElidedLine(QStringLiteral("\u00B7"), metaFont, metaColor(), this));
    m_time = new ElidedLine(formatClockTime(item.timestamp.toDateTime().toLocalTime()), metaFont, metaColor(), this);
    // The minimum is the full text width, so the time is not elided when space is short. It has to
    // be set again whenever the text changes, as setContent does.
    m_time->setMinimumWidth(m_time->sizeHint().width());
    meta->addWidget(m_time);
    meta->addStretch(0);
    column->addLayout(meta);
    layout->addLayout(column, 1);

    m_openSource = new DSButton(QString(), DSButtonStyle::icon(22), this);
    m_openSource->setSymbol(QStringLiteral("arrow.up.forward.app"));
    m_openSource->setToolTip(
        QStringLiteral("Open where this was copied (%1)").arg(linuxShortcutText(QStringLiteral("\u2318O"))));
    m_openSource->setAccessibleName(QStringLiteral("Open where this was copied"));
    m_openSource->setVisible(false);
    // The handler reads m_item at the time of the click, so a reused row opens the clip it shows
    // now and not the one it was built with.
    connect(m_openSource, &QAbstractButton::clicked, this, [this, onOpenSource = std::move(onOpenSource)] {
        if (onOpenSource)
            onOpenSource(m_item);
    });
    layout->addWidget(m_openSource, 0, Qt::AlignVCenter);
    // Must come last: the badge is appended to the layout, and setStackPosition later relies on
    // the end of the row being its place.
    addTrailingBadge();
}

// Reuses the row for another clip. The shortcut number is not a parameter and stays as built,
// since it belongs to the row's place in the list rather than to the clip.
void HUDClipRow::setContent(const ClipboardItem& item, bool isSelected, std::optional<int> stackPosition)
{
    if (isSelected != this->isSelected())
        setSelected(isSelected);
    // Done before the early return, because the same clip can move in the stack while its content
    // stays equal. Passing no animation makes the badge and the outline jump to their new state.
    setStackPosition(stackPosition, std::nullopt);
    if (item == m_item)
        return;
    m_item = item;
    m_badge->setItem(m_manager, item);
    m_preview->setText(hudPreviewText(item));
    m_mask->setItem(item);
    m_appIcon->setApp(m_appIcons, item.sourceAppBundleID, item.sourceAppName);
    m_appIcon->setVisible(hudShowsAppIcon(item));
    m_source->setText(hudSourceLabel(item));
    m_time->setText(formatClockTime(item.timestamp.toDateTime().toLocalTime()));
    m_time->setMinimumWidth(m_time->sizeHint().width());
    // The button under the pointer asks about the clip it now stands for.
    hoverChanged();
}

// Adds at most one badge: the stack position if there is one, else the key cap, and nothing for a
// row with neither. It only adds, so a former badge has to be removed and its pointer cleared
// beforehand.
void HUDClipRow::addTrailingBadge()
{
    if (m_stackPosition) {
        m_stackBadge = new StackBadge(*m_stackPosition, this);
        rowLayout()->addWidget(m_stackBadge, 0, Qt::AlignVCenter);
    } else if (m_shortcutNumber) {
        m_keycap = new DSKeycap(linuxShortcutText(QStringLiteral("\u2318%1").arg(*m_shortcutNumber)), this);
        rowLayout()->addWidget(m_keycap, 0, Qt::AlignVCenter);
    }
}

// Handles three cases. An equal position changes nothing. A move within the stack, say from 2 to
// 1, only rewrites the number. Entering or leaving the stack swaps the badge for the key cap or
// back and runs the outline.
void HUDClipRow::setStackPosition(std::optional<int> position, const std::optional<Animation>& animation)
{
    if (position == m_stackPosition)
        return;
    const bool wasStacked = m_stackPosition.has_value();
    m_stackPosition = position;
    if (wasStacked && position) {
        // The cast holds because addTrailingBadge is what fills m_stackBadge, and it creates a
        // StackBadge there.
        static_cast<StackBadge*>(m_stackBadge)->setPosition(*position);
        return;
    }
    QWidget* old = wasStacked ? m_stackBadge : static_cast<QWidget*>(m_keycap);
    // There is nothing to remove when the row was unstacked and has no shortcut number.
    if (old != nullptr) {
        // The leaving transition is started while the old badge is still shown and in its place in
        // the layout; the lines below take it out.
        if (animation)
            transitionOut(old, wasStacked ? TransitionStyle::scale : TransitionStyle::opacity, *animation);
        rowLayout()->removeWidget(old);
        // Hidden at once, since deleteLater destroys it only when control is back in the event
        // loop and it would otherwise overlap its successor.
        old->hide();
        old->deleteLater();
    }
    // Both are cleared so that afterwards at most the pointer of the new badge is set and neither
    // refers to the one about to be deleted.
    m_stackBadge = nullptr;
    m_keycap = nullptr;
    addTrailingBadge();
    QWidget* added = position ? m_stackBadge : static_cast<QWidget*>(m_keycap);
    if (animation && added != nullptr)
        transitionIn(added, position ? TransitionStyle::scale : TransitionStyle::opacity, *animation);
    // One transition serves both directions; outlineStrength reads m_stackPosition, already
    // updated above, to tell whether it fades in or out.
    if (animation)
        m_outline->start(*animation);
    else
        m_outline->finish();
    update();
}

// Gives the outline's opacity share from 0 to 1. With the transition at 0.25, a row that just
// joined the stack has 0.25 and one that just left has 0.75. The clamp keeps a value outside the
// range from reaching the colour's opacity.
qreal HUDClipRow::outlineStrength() const
{
    const qreal t = std::clamp<qreal>(m_outline->value(), 0, 1);
    return m_stackPosition ? t : 1 - t;
}

QAbstractButton* HUDClipRow::openSourceButton() const
{
    return m_openSource;
}

// Also called by setContent, because a reused row can get a new clip while the pointer rests on
// it. The hover test stands first so that the other rows skip the source check, and without a
// check function the button stays hidden.
void HUDClipRow::hoverChanged()
{
    // The source check may ask the desktop: only for the row under the pointer.
    m_openSource->setVisible(isHovering() && m_canOpenSource && m_canOpenSource(m_item));
}

void HUDClipRow::paintEvent(QPaintEvent* event)
{
    // The base paints first so that the outline lies over its background.
    HUDRow::paintEvent(event);
    const qreal strength = outlineStrength();
    if (strength <= 0)
        return;
    // A stacked row is stroked inside its edge.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.strokePath(continuousRoundedRect(bounds, kRadius - 0.5),
                       QPen(Color::dsAccent().opacity(0.35 * strength).resolved(this), 1));
}

// ---- HUDRow ------------------------------------------------------------------

void HUDRow::mousePressEvent(QMouseEvent* event)
{
    // The widget that accepts a press also receives the release, so accepting the left button is
    // what makes mouseReleaseEvent work. Other buttons are ignored and go on to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void HUDRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The release arrives here even when the pointer has left the row, so the position is checked:
    // dragging off before letting go cancels the click. The modifiers are passed on for the
    // receiver to interpret.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped(event->modifiers());
}

// ---- HUDSnippetRow -----------------------------------------------------------

namespace {

// Looks like a tinted generic clip tile, but has one fixed symbol and colour and no hover fill
// beneath, and is drawn directly rather than through the pixmap cache.
class SnippetTile : public QWidget {
public:
    explicit SnippetTile(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(ClipRowChrome::kTileSide, ClipRowChrome::kTileSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF tile(0, 0, ClipRowChrome::kTileSide, ClipRowChrome::kTileSide);
        painter.fillPath(continuousRoundedRect(tile, ClipRowChrome::kTileRadius),
                         Color::dsViolet().opacity(0.12).resolved(this));
        const qreal side = IconRegistry::sideForPointSize(11);
        IconRegistry::paint(painter, QRectF(tile.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                            QStringLiteral("text.insert"), Color::dsViolet().resolved(this));
    }
};

class AbbreviationChip : public QWidget {
public:
    AbbreviationChip(const QString& text, QWidget* parent)
        : QWidget(parent)
        , m_text(text)
    {
        QFont font = systemFont(11, QFont::DemiBold);
        // The hint steers the choice of a substitute if the named family cannot be found.
        font.setStyleHint(QFont::Monospace);
        font.setFamily(QStringLiteral("monospace"));
        setFont(font);
        // The width is that of the text plus 6 points on either side, so a text 40 wide makes a
        // chip of 52. It is measured with the font set just above, which is also the one the
        // painter starts with; another font in paintEvent would no longer fit.
        setFixedSize(QFontMetrics(font).horizontalAdvance(text) + 12, 20);
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 5), Color::dsSubtleFill().resolved(this));
        painter.setPen(Color::secondaryLabelColor().resolved(this));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace

// The name and the content line share the stretching column, while the chip keeps its full width,
// so a long abbreviation leaves less room for the text. The content is shown as stored, without
// the mask that clip titles get.
HUDSnippetRow::HUDSnippetRow(const Snippet& snippet, bool isSelected, QWidget* parent)
    : HUDRow(isSelected, parent)
    , m_snippet(snippet)
{
    QHBoxLayout* layout = rowLayout();
    layout->addWidget(new SnippetTile(this), 0, Qt::AlignVCenter);
    QVBoxLayout* column = newTextColumn();
    column->addWidget(new ElidedLine(snippet.name, titleFont(), Color::labelColor(), this));
    m_content = new ElidedLine(hudSnippetContentLine(snippet), metaFont(), metaColor(), this);
    column->addWidget(m_content);
    layout->addLayout(column, 1);
    layout->addWidget(new AbbreviationChip(snippet.abbreviation, this), 0, Qt::AlignVCenter);
}

} // namespace pindra
