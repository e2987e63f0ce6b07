/*
 * Builds and runs one row of the popover's clip list. A clip passes through two plain steps,
 * popoverPreviewText() for the title and rowTile() for a description of the leading tile, before
 * rebuild() turns the results into widgets. refresh() stores a new clip or number and redoes just
 * the part that changed, while rebuildAccessories() remakes the trailing marks from m_item,
 * m_shortcutNumber and m_checkPresence. A press and release copies the clip, and a press that
 * moves far enough becomes a drag. Both copy paths end in setCopied() and a timed reset, which
 * drive the check through m_checkPresence.
 */
#include "panels/popover/ClipboardItemRow.h"

#include "panels/RowLine.h"

#include "content/ColorParsing.h"
#include "content/Graphemes.h"
#include "content/views/LinkPreviewThumbnail.h"
#include "core/ClipClassification.h"
#include "core/ClipboardManager.h"
#include "core/PrivacySettings.h"
#include "platform/Clock.h"
#include "platform/Pasteboard.h"
#include "platform/Preferences.h"
#include "platform/Scheduler.h"
#include "platform/Sounds.h"
#include "search/views/SearchViewModel.h"
#include "ui/ClipImage.h"
#include "ui/DSPanel.h"
#include "search/DateFormatting.h"
#include "ui/Formatters.h"
#include "ui/DSLabels.h"
#include "ui/IconRegistry.h"
#include "ui/KeyGlyphs.h"
#include "ui/Painting.h"
#include "ui/Transitions.h"
#include "ui/SensitiveMask.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pindra {

namespace {

constexpr int kTileSide = ClipRowChrome::kTileSide;
// A little over twice the tile's 30 points, which leaves enough pixels for a display scaled by
// two.
constexpr int kThumbnailPixels = 64;
constexpr qsizetype kImageTextLimit = 45;
constexpr qsizetype kTextLimit = 50;

// The first `limit` characters and "..." once the text has more than that.
QString cut(const QString& text, qsizetype limit)
{
    // The limit counts graphemes, not UTF-16 units, so an emoji made of several code points is not
    // split. The dots come on top of the limit: with a limit of 50, a text of 50 characters stays
    // whole, and one of 51 becomes 50 characters and "...".
    return hasMoreGraphemesThan(text, limit) ? leadingGraphemes(text, limit) + QStringLiteral("...") : text;
}

// The kind tile: a tinted symbol on a rounded square of its tint.
class SymbolTile : public QWidget {
public:
    SymbolTile(const QString& symbol, const std::optional<Color>& tint, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_symbol(symbol)
        , m_tint(tint)
    {
        setFixedSize(kTileSide, kTileSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        // Without a tint the square takes the neutral hover fill and the symbol the secondary
        // label colour. With one, both come from the tint, the square at 12 % of its opacity. The
        // colours are resolved at each paint, for this widget.
        const Color fill = m_tint ? m_tint->opacity(0.12) : Color::dsHoverFill();
        painter.fillPath(continuousRoundedRect(box, ClipRowChrome::kTileRadius), fill.resolved(this));
        const qreal side = IconRegistry::sideForPointSize(11);
        const QRectF symbolBox(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        const Color ink = m_tint ? *m_tint : Color::secondaryLabelColor();
        IconRegistry::paint(painter, symbolBox, m_symbol, ink.resolved(this));
    }

private:
    QString m_symbol;
    std::optional<Color> m_tint;
};

// A picture filling the tile, or a colour swatch with a faint border.
class PictureTile : public QWidget {
public:
    // A null image selects the swatch, and `clipped` then plays no part. With an image, `clipped`
    // chooses between filling the rounded tile and fitting the whole picture inside it.
    PictureTile(const QImage& image, const QColor& swatch, bool clipped, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_image(image)
        , m_swatch(swatch)
        , m_clipped(clipped)
    {
        setFixedSize(kTileSide, kTileSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF box(rect());
        const QPainterPath shape = continuousRoundedRect(box, ClipRowChrome::kTileRadius);
        // The pen is 1 wide and centred on its path, so the border path lies 0.5 inside the box to
        // keep the whole stroke visible. Its radius shrinks by the same 0.5, which keeps the two
        // curves parallel.
        if (m_image.isNull()) {
            painter.fillPath(shape, m_swatch);
            painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.1f), 1));
            painter.drawPath(
                continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), ClipRowChrome::kTileRadius - 0.5));
            return;
        }
        // A filling picture may overhang the tile: one of 64 by 32 must be 60 by 30 to cover a
        // 30-point square, so the rounded clip cuts off the rest. A fitted picture stays within
        // the box and keeps its own corners, as an application's or a file's icon needs.
        if (m_clipped) {
            painter.setClipPath(shape);
            painter.drawImage(contentRect(m_image.size(), box, ContentMode::fill), m_image);
        } else {
            painter.drawImage(contentRect(m_image.size(), box, ContentMode::fit), m_image);
        }
    }

private:
    QImage m_image;
    QColor m_swatch;
    bool m_clipped;
};

// The green check after a copy, drawn at its presence: it grows from its
// centre while fading in, and shrinks while fading out.
class CopiedCheck : public QWidget {
public:
    // The presence is borrowed from the row and has to outlive any painting here. This widget does
    // not watch it: the row calls update() whenever the presence changes.
    CopiedCheck(PresenceTransition& presence, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_presence(presence)
    {
        const int side = int(std::ceil(IconRegistry::sideForPointSize(12)));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TransitionFrame look = transitionFrame(TransitionStyle::scale, m_presence.presence(), QSizeF(size()));
        // Nothing is visible at either zero, and a scale of 0 would give the painter a transform
        // that cannot be inverted.
        if (look.opacity <= 0 || look.scale <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(look.opacity);
        const QPointF centre = QRectF(rect()).center();
        // Moving the origin to the centre and back again makes the scale work about the centre. At
        // a scale of 0.5, a point 4 to the right of the centre is drawn 2 to the right of it;
        // without the moves the check would grow out of the top left corner.
        painter.translate(centre);
        painter.scale(look.scale, look.scale);
        painter.translate(-centre);
        IconRegistry::paint(painter, QRectF(rect()), QStringLiteral("checkmark.circle.fill"),
                            Color::green().resolved(this));
    }

private:
    PresenceTransition& m_presence;
};

// The small accent button that copies an image's recognised text.
class CopyTextButton : public QAbstractButton {
public:
    explicit CopyTextButton(QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        setText(QStringLiteral("Copy Text"));
        setToolTip(QStringLiteral("Copy recognized text inside image (OCR)"));
        setCursor(Qt::ArrowCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // The paddings 5, 3 and 5 across are repeated in paintEvent(), so change them in both places.
    // With a symbol 12 wide and a text 40.2 wide, the sum is 5 + 12 + 3 + 40.2 + 5 = 65.2, rounded
    // up to 66 so that the last letter keeps its room. The fixed size policy holds the button to
    // this size.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(systemFont(10, QFont::DemiBold));
        const qreal symbol = IconRegistry::sideForPointSize(10);
        const qreal width = 5 + symbol + 3 + metrics.horizontalAdvance(text()) + 5;
        const qreal height = 2 + qMax(symbol, metrics.height()) + 2;
        return {int(std::ceil(width)), int(std::ceil(height))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        const Color accent = Color::dsAccent();
        painter.fillPath(continuousRoundedRect(box, 4), accent.opacity(0.12).resolved(this));
        // Half of the 0.6 pen falls on each side of the path, hence the inset of 0.3 below, which
        // keeps the outline within the widget.
        painter.setPen(QPen(accent.opacity(0.25).resolved(this), 0.6));
        painter.drawPath(continuousRoundedRect(box.adjusted(0.3, 0.3, -0.3, -0.3), 4));
        const qreal symbol = IconRegistry::sideForPointSize(10);
        IconRegistry::paint(painter, QRectF(5, (box.height() - symbol) / 2, symbol, symbol),
                            QStringLiteral("text.viewfinder"), accent.resolved(this));
        painter.setFont(systemFont(10, QFont::DemiBold));
        painter.setPen(accent.resolved(this));
        painter.drawText(QRectF(5 + symbol + 3, 0, box.width(), box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         text());
    }
};

// Returns a widget without a parent; the caller takes it over by putting it in a layout. A tile of
// kind `link` must have its `link` set, because it is dereferenced here unchecked. rowTile() keeps
// to this by setting that kind after its test of the link.
QWidget* makeTile(const RowTile& tile)
{
    switch (tile.kind) {
    case RowTile::Kind::symbol:
        return new SymbolTile(tile.symbol, tile.tint);
    case RowTile::Kind::thumbnail:
        return new PictureTile(tile.image, {}, true);
    case RowTile::Kind::colorSwatch:
        return new PictureTile({}, tile.swatch, true);
    case RowTile::Kind::link: {
        auto* thumbnail = new LinkPreviewThumbnail(*tile.link, ClipRowChrome::kTileRadius, true, tile.image, tile.icon);
        thumbnail->setFixedSize(kTileSide, kTileSide);
        return thumbnail;
    }
    case RowTile::Kind::fileIcon: {
        // The icon is asked for at twice the tile's side, 60 for 30, to stay sharp on a scaled
        // display.
        const QIcon icon = QFileIconProvider().icon(QFileInfo(tile.filePath));
        return new PictureTile(icon.pixmap(kTileSide * 2).toImage(), {}, false);
    }
    }
    return new SymbolTile(QStringLiteral("text.alignleft"), std::nullopt);
}

} // namespace

// MARK: presentation

QString popoverPreviewText(const ClipboardItem& item)
{
    // The clip's own title wins over everything else, then an e-mail address wins over the clip's
    // type. The title and the link texts are returned uncut, so fitting them to the row is left to
    // the label.
    if (item.extras->title)
        return *item.extras->title;
    if (isEmailAddress(item.content))
        return item.content.trimmed();
    switch (item.type) {
    case ClipboardType::link:
        return item.extras->linkTitle ? *item.extras->linkTitle : item.content.toString();
    case ClipboardType::image: {
        // Trimming comes before the test, so recognised text made up of blanks and line breaks
        // also falls back to "Captured Image". Each inner line break becomes one space, which
        // keeps the length the same before the cut at 45.
        const QString text = item.extras->extractedText ? item.extras->extractedText->trimmed() : QString();
        if (text.isEmpty())
            return QStringLiteral("Captured Image");
        QString line = text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return cut(line, kImageTextLimit);
    }
    case ClipboardType::color:
        return colorLabel(item.content);
    case ClipboardType::text:
    case ClipboardType::code:
    case ClipboardType::file:
        break;
    }
    // The text is brought to one line first, so the limit of 50 counts characters of the line that
    // is shown.
    return cut(oneLine(item.content), kTextLimit);
}

// The kind starts as `symbol`, so branches that set just a symbol name, with or without a tint,
// are complete. Each richer kind is set once its data has been found, and otherwise the tile stays
// a symbol.
RowTile rowTile(ClipboardManager& manager, const ClipboardItem& item)
{
    RowTile tile;
    // This test comes before the type, as in popoverPreviewText(), so an address gets the envelope
    // whatever type the clip was stored under.
    if (isEmailAddress(item.content)) {
        tile.symbol = QStringLiteral("envelope");
        tile.tint = Color::dsViolet();
        return tile;
    }
    switch (item.type) {
    case ClipboardType::text:
        tile.symbol = QStringLiteral("text.alignleft");
        return tile;
    case ClipboardType::image:
        tile.image = manager.thumbnail(item, kThumbnailPixels);
        // A clip whose thumbnail comes back null shows the neutral photo symbol. PictureTile would
        // take a null image for a colour swatch.
        if (!tile.image.isNull()) {
            tile.kind = RowTile::Kind::thumbnail;
            return tile;
        }
        tile.symbol = QStringLiteral("photo");
        return tile;
    case ClipboardType::color: {
        tile.kind = RowTile::Kind::colorSwatch;
        const auto parsed = parseColor(item.content);
        // Content that does not parse as a colour still gets a swatch, in light grey.
        tile.swatch = parsed ? parsed->toQColor() : Color::gray().light();
        return tile;
    }
    case ClipboardType::link:
        tile.link = LinkPreview::fromURLString(item.content);
        if (!tile.link) {
            tile.symbol = QStringLiteral("link");
            tile.tint = Color::dsAccent();
            return tile;
        }
        tile.kind = RowTile::Kind::link;
        tile.image = linkMediaImage(manager, item.extras->linkMetadataImageUrl);
        tile.icon = linkMediaImage(manager, item.extras->linkIconFileName);
        return tile;
    case ClipboardType::code:
        tile.symbol = QStringLiteral("chevron.left.forwardslash.chevron.right");
        tile.tint = Color::dsIndigo();
        return tile;
    case ClipboardType::file: {
        const QStringList paths = item.filePaths();
        // The icon stands for exactly one file that is on disk now. Two paths, no path, or a
        // single path that has since been deleted or moved give the green folder instead.
        if (paths.size() == 1 && QFileInfo::exists(paths.first())) {
            tile.kind = RowTile::Kind::fileIcon;
            tile.filePath = paths.first();
            return tile;
        }
        tile.symbol = QStringLiteral("folder");
        tile.tint = Color::dsGreen();
        return tile;
    }
    }
    return tile;
}

QString rowKeycapLabel(int number)
{
    return linuxShortcutText(QStringLiteral("\u2318") + QString::number(number));
}

RowDragPayload rowDragPayload(ClipboardManager& manager, const ClipboardItem& item, bool masked)
{
    RowDragPayload payload;
    // A hidden clip must not leave the window by a drag either.
    if (masked)
        return payload;
    // At most one of the two fields is filled. An image clip for which the store has no file path
    // falls through and is dragged as its text.
    if (item.type == ClipboardType::image) {
        if (const auto path = manager.imageFileURL(item)) {
            payload.fileURL = QUrl::fromLocalFile(*path);
            return payload;
        }
    }
    payload.text = item.content;
    return payload;
}

// MARK: row

ClipboardItemRow::ClipboardItemRow(const ClipboardItem& item, ClipboardManager& manager,
                                   std::optional<int> shortcutNumber, bool isSelected, std::function<void()> onCopied,
                                   Services services, QWidget* parent)
    : ClipRowChrome(isSelected, parent)
    , m_item(item)
    , m_manager(manager)
    , m_shortcutNumber(shortcutNumber)
    , m_onCopied(std::move(onCopied))
    , m_services(services)
    , m_checkPresence(new PresenceTransition(false, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The check is made and deleted by rebuildAccessories() while this connection lasts as long as
    // the row, so the handler looks up m_check each time and does not capture it.
    connect(m_checkPresence, &PresenceTransition::presenceChanged, this, [this] {
        if (m_check)
            m_check->update();
    });
    // The check leaves the row once it has faded out.
    connect(m_checkPresence, &PresenceTransition::settled, this, [this](bool present) {
        // rebuildAccessories() keeps the check while the presence is running, so this removal
        // relies on the run being over when `settled` arrives.
        if (!present && m_check)
            rebuildAccessories();
    });
    // The value runs evenly from 0 to 1 and serves as plain progress; the easing is added in
    // paintedFill() from m_fillTiming.
    m_fillAnimation.setStartValue(0.0);
    m_fillAnimation.setEndValue(1.0);
    connect(&m_fillAnimation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // One more repaint is needed after the last step: once the animation has stopped,
    // paintedFill() returns the exact target colour.
    connect(&m_fillAnimation, &QVariantAnimation::finished, this, qOverload<>(&QWidget::update));
    // Comes last because it reads the clip, the services and m_checkPresence set above.
    rebuild();
}

Animation ClipboardItemRow::copiedCheckAnimation()
{
    return Animation::timingCurve(0.42, 0, 0.58, 1, 0.15);
}

void ClipboardItemRow::refresh(const ClipboardItem& item, std::optional<int> shortcutNumber, bool isSelected)
{
    // The comparison must be made before m_item is overwritten. The new values are then stored
    // ahead of the rebuild, which reads them from the members. rebuild() ends by remaking the
    // accessories itself, so a change of the number alone takes the shorter way.
    const bool changed = !(item == m_item);
    const bool marksChanged = shortcutNumber != m_shortcutNumber;
    m_item = item;
    m_shortcutNumber = shortcutNumber;
    if (changed)
        rebuild();
    else if (marksChanged)
        rebuildAccessories();
    if (isSelected == this->isSelected())
        return;
    // Taken before setSelected(), while the old state still decides the colour. If the last fade
    // is half done, this is the mixed colour on screen, so a quick change back starts from there
    // without a jump.
    m_fillFrom = paintedFill();
    setSelected(isSelected);
    // The selection moves in the panel animation, read at each change.
    m_fillTiming = Animation::dsResponsive();
    // start() does nothing on an animation that is already running, so it is stopped first to
    // begin again at 0. A timing of 0 ms is raised to 1 ms.
    m_fillAnimation.stop();
    m_fillAnimation.setDuration(std::max(1, m_fillTiming.durationMs));
    m_fillAnimation.start();
}

// The target is worked out afresh on each call, and m_fillFrom counts just while the animation
// runs. With an eased progress of 0.25, the result is a quarter of the way from m_fillFrom to the
// target.
QColor ClipboardItemRow::paintedFill() const
{
    const QColor target = backgroundFill().resolved(this);
    if (m_fillAnimation.state() != QAbstractAnimation::Running)
        return target;
    return mixColors(m_fillFrom, target, m_fillTiming.valueForProgress(m_fillAnimation.currentValue().toReal()));
}

void ClipboardItemRow::hoverChanged()
{
    // Hover changes the background at once.
    m_fillAnimation.stop();
}

void ClipboardItemRow::paintEvent(QPaintEvent*)
{
    const QColor color = paintedFill();
    if (color.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), kRadius), color);
}

// Runs once from the constructor and again for each changed clip. The first run creates the title
// column and the accessories box; later runs find m_title set and update those widgets in place.
// The tile and the application's icon are replaced every time.
void ClipboardItemRow::rebuild()
{
    QHBoxLayout* layout = rowLayout();
    // Another clip shows in the widgets the row has: only the tile and the
    // application's icon depend on its kind and source.
    QWidget* tile = makeTile(rowTile(m_manager, m_item));
    if (m_tile) {
        // replaceWidget() puts the new tile in the old one's place and hands back the old layout
        // item, which the caller now owns. The old widget is not deleted with it, so it needs its
        // own delete.
        delete layout->replaceWidget(m_tile, tile);
        delete m_tile;
    } else {
        layout->addWidget(tile, 0, Qt::AlignVCenter);
    }
    m_tile = tile;

    const QString age = relativeTimeText(m_item.timestamp, m_services.clock.now());
    const QString line = m_item.sourceAppName ? *m_item.sourceAppName + QStringLiteral(" \u00B7 ") + age : age;
    if (m_title) {
        m_title->setText(previewText());
        m_mask->setItem(m_item);
        m_source->setText(line);
    } else {
        auto* column = new QWidget;
        QVBoxLayout* columnLayout = newTextColumn(column);
        m_title = new ElidedLine(previewText(), titleFont(), Color::labelColor());
        // The ignored width policy stops a long title from setting the row's width; the column
        // takes the space that is left through its stretch of 1.
        m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Only the title is hidden while the clip is sensitive.
        m_mask = new SensitiveMask(m_title, m_item, true, m_services.privacy);
        m_mask->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        columnLayout->addWidget(m_mask);

        m_sourceLine = new QWidget;
        auto* sourceLayout = new QHBoxLayout(m_sourceLine);
        sourceLayout->setContentsMargins(0, 0, 0, 0);
        sourceLayout->setSpacing(4);
        m_source = new ElidedLine(line, metaFont(), metaColor());
        m_source->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        sourceLayout->addWidget(m_source, 1);
        columnLayout->addWidget(m_sourceLine);
        layout->addWidget(column, 1);

        m_accessories = new QWidget;
        auto* accessoriesLayout = new QHBoxLayout(m_accessories);
        accessoriesLayout->setContentsMargins(0, 0, 0, 0);
        accessoriesLayout->setSpacing(6);
        layout->addWidget(m_accessories, 0, Qt::AlignVCenter);
    }

    // Deleting a widget also takes it out of its layout. The pointer is cleared because a clip
    // without a source application gets no new icon, and the next rebuild would delete the old one
    // again.
    delete m_appIcon;
    m_appIcon = nullptr;
    if (m_item.sourceAppName) {
        const QIcon icon = themeAppIcon(m_item.sourceAppBundleID, *m_item.sourceAppName);
        if (!icon.isNull()) {
            // PictureTile fixes itself at the size of the leading tile, so the size is set again
            // here. The 22-pixel picture gives two pixels for each of the 11 points.
            auto* picture = new PictureTile(icon.pixmap(22).toImage(), {}, false);
            picture->setFixedSize(11, 11);
            m_appIcon = picture;
        } else {
            m_appIcon = new SymbolView(missingAppSymbol, 8, missingAppIconColor());
        }
        // Index 0 places the icon before the source text, which is already in the line. The cast
        // holds because the line's layout was created above as a QHBoxLayout.
        static_cast<QHBoxLayout*>(m_sourceLine->layout())->insertWidget(0, m_appIcon, 0, Qt::AlignVCenter);
    }
    rebuildAccessories();
}

void ClipboardItemRow::rebuildAccessories()
{
    auto* layout = static_cast<QHBoxLayout*>(m_accessories->layout());
    // takeAt() gives up ownership of the item but not of its widget, so both are deleted, the
    // widget first because it is reached through the item.
    while (QLayoutItem* child = layout->takeAt(0)) {
        delete child->widget();
        delete child;
    }
    // These pointed at widgets just deleted. Any that are not created again below must be null,
    // since setCopied() and the presence handlers test m_check before using it.
    m_copyText = nullptr;
    m_pin = nullptr;
    m_keycap = nullptr;
    m_check = nullptr;
    if (const auto text = recognizedTextToCopy(m_item)) {
        // The button handles its own left clicks, so they do not reach the row's mouse handlers
        // and the whole clip is not copied as well.
        auto* button = new CopyTextButton;
        const QString copied = *text;
        connect(button, &QAbstractButton::clicked, this, [this, copied] { copyRecognizedText(copied); });
        m_copyText = button;
        layout->addWidget(button);
    }
    if (m_item.isPinned) {
        m_pin = new SymbolView(QStringLiteral("pin.fill"), 9, Color::dsAmber());
        layout->addWidget(m_pin);
    }
    if (m_shortcutNumber) {
        m_keycap = new DSKeycap(rowKeycapLabel(*m_shortcutNumber));
        layout->addWidget(m_keycap);
    }
    // Shown, coming or still leaving.
    if (m_checkPresence->isPresent() || m_checkPresence->isRunning()) {
        m_check = new CopiedCheck(*m_checkPresence);
        layout->addWidget(m_check);
    }
    // An empty box would still cost the row the spacing beside it; a hidden one is skipped by the
    // layout.
    m_accessories->setVisible(layout->count() > 0);
}

// The row's callback runs after the clip has been handed to the store and the check has been
// turned on.
void ClipboardItemRow::copyItem()
{
    m_manager.copyToPasteboard(m_item, false);
    setCopied(true);
    if (m_onCopied)
        m_onCopied();
    scheduleCopiedReset();
}

// This path does not call the store's copy or m_onCopied, so a caller waiting for the callback
// hears nothing of it.
void ClipboardItemRow::copyRecognizedText(const QString& text)
{
    // Straight to the clipboard, like a copy made in another application.
    if (m_services.pasteboard) {
        m_services.pasteboard->clearContents();
        m_services.pasteboard->writeString(text);
    }
    if (m_services.sounds && SoundManager::isEnabled(m_services.preferences))
        m_services.sounds->play(QStringLiteral("Purr"));
    setCopied(true);
    scheduleCopiedReset();
}

void ClipboardItemRow::setCopied(bool copied)
{
    if (m_isCopied == copied)
        return;
    m_isCopied = copied;
    // The presence is set first because rebuildAccessories() reads it to decide whether to create
    // a check. A copy made while the old check is still fading out finds m_check in place and just
    // turns the fade around. When `copied` is false the check stays until `settled` removes it.
    m_checkPresence->setPresent(copied, copiedCheckAnimation());
    if (copied && !m_check)
        rebuildAccessories();
}

void ClipboardItemRow::scheduleCopiedReset()
{
    // Each copy schedules its own reset; earlier ones are not cancelled.
    QPointer<ClipboardItemRow> row(this);
    // The list may delete the row before the 1.2 s have passed. The guarded pointer is then null
    // and the reset is skipped.
    m_services.scheduler.schedule(kCopiedSeconds, [row] {
        if (row)
            row->setCopied(false);
    });
}

void ClipboardItemRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
}

void ClipboardItemRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressPosition || !(event->buttons() & Qt::LeftButton))
        return;
    // The distance is the sum of both directions. With a start distance of 10, a move of 6 across
    // and 3 down is still a click, and 6 across and 4 down starts a drag.
    if ((event->position().toPoint() - *m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // Forgotten before the drag starts, so that the release which ends the drag does not count as
    // a click and copy the clip.
    m_pressPosition.reset();
    startDrag();
}

void ClipboardItemRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press remembered by this row and a release inside it; sliding off the
    // row before letting go cancels the copy.
    const bool clicked = m_pressPosition && event->button() == Qt::LeftButton
                         && rect().contains(event->position().toPoint());
    m_pressPosition.reset();
    if (clicked)
        copyItem();
}

void ClipboardItemRow::startDrag()
{
    // Masking is asked for at the moment of the drag, so a privacy setting changed since the row
    // was built counts. A masked clip gives an empty payload and no drag starts.
    const RowDragPayload payload = rowDragPayload(m_manager, m_item, m_services.privacy.shouldMask(m_item));
    if (payload.isEmpty())
        return;
    auto* data = new QMimeData;
    if (payload.fileURL)
        data->setUrls({*payload.fileURL});
    if (payload.text)
        data->setText(*payload.text);
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, and Qt deletes the drag object itself afterwards.
    // exec() returns once the drag has ended; offering just the copy action tells the target not
    // to treat it as a move.
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

} // namespace pindra
