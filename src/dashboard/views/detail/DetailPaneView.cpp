/*
 * Builds the widget tree that shows one clip in the dashboard and keeps it current. Signals from
 * the history, the link fetches and the privacy settings lead to refresh(), which takes the clip
 * again and calls rebuild() only when the pane would look different. rebuild() replaces the whole
 * body: model functions choose the sections and their order, and each section comes from a build
 * function here or from a slot. The title, preview and content widgets pass through masked()
 * before they enter a layout. Showing a link card starts a preview fetch, whose result returns
 * through the same signals and causes the next rebuild.
 */
#include "dashboard/views/detail/DetailPaneView.h"

#include "content/views/LinkCardView.h"
#include "content/views/SyntaxHighlighter.h"
#include "core/ClipboardManager.h"
#include "core/PrivacySettings.h"
#include "dashboard/ClipDisplayTexts.h"
#include "dashboard/MainDashboardModel.h"
#include "dashboard/views/detail/ClipThumbnailView.h"
#include "dashboard/views/detail/DetailWidgets.h"
#include "platform/Clock.h"
#include "shell/AppIconView.h"
#include "ui/ClipImage.h"
#include "ui/DSButtons.h"
#include "ui/ElidedLine.h"
#include "ui/PageParts.h"
#include "ui/Painting.h"
#include "ui/SensitiveMask.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace pindra {

namespace {

const QColor kAccent(0x18, 0x77, 0xF2);

Color tertiary()
{
    return Color::tertiaryLabelColor();
}

DSText* caption(const QString& text, QWidget* parent, QFont::Weight weight = QFont::Medium, qreal size = 11)
{
    auto* label = new DSText(text, systemFont(size, weight), tertiary(), parent);
    label->setAccessibleName(text);
    return label;
}

// The link card as one button: its click, its single accessible name and
// its task.
class LinkCardHost : public QAbstractButton {
public:
    // The layout makes the card a child of the host, so the card needs no parent of its own.
    // `open` runs on each click, `shown` at most once, and either may be empty.
    LinkCardHost(LinkCardView* card, std::function<void()> open, std::function<void()> shown)
        : m_shown(std::move(shown))
    {
        auto* layout = bareColumn(this, 0);
        layout->addWidget(card);
        // The whole card is the hit area.
        card->setAttribute(Qt::WA_TransparentForMouseEvents);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the card, but a mouse click leaves the keyboard focus where it was.
        setFocusPolicy(Qt::TabFocus);
        connect(this, &QAbstractButton::clicked, this, [open = std::move(open)] {
            if (open)
                open();
        });
    }

    // The three size functions pass on what the layout says, so the host is as tall as its card
    // needs at the given width.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->heightForWidth(width); }

protected:
    // QAbstractButton leaves paintEvent() pure virtual, so a body is needed even though the host
    // draws nothing; the card inside paints itself.
    void paintEvent(QPaintEvent*) override { }
    void showEvent(QShowEvent* event) override
    {
        QAbstractButton::showEvent(event);
        // The member is emptied before the call, so a later show event, or one raised during the
        // call, does not run the callback again. The function taken out lives until the call
        // returns.
        if (m_shown)
            std::exchange(m_shown, nullptr)();
    }

private:
    std::function<void()> m_shown;
};

// The box around an image's recognised text.
class TintedBox : public QWidget {
public:
    TintedBox(const QColor& fill, const std::optional<QColor>& stroke, qreal radius, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_fill(fill)
        , m_stroke(stroke)
        , m_radius(radius)
    {
    }
    // An adaptive fill instead.
    void setFill(const Color& fill) { m_adaptive = fill; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the one-unit outline inside the widget, because the pen is
        // centred on the path. At a width of 100 the path runs from 0.5 to 99.5 and the stroke
        // covers 0 to 100 without being clipped.
        const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius);
        // A fill given through setFill() wins over the one from the constructor. It is resolved at
        // each paint and not stored as a plain colour, so it can follow the widget's current look.
        painter.fillPath(shape, m_adaptive ? m_adaptive->resolved(this) : m_fill);
        if (m_stroke) {
            painter.setPen(QPen(*m_stroke, 1));
            painter.drawPath(shape);
        }
    }

private:
    QColor m_fill;
    std::optional<QColor> m_stroke;
    std::optional<Color> m_adaptive;
    qreal m_radius;
};

// Hands vertical wheel turns on to the widgets around, so a box that only
// scrolls sideways never holds the pane's scrolling.
class VerticalWheelPassOn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        // The larger axis decides. A turn of (0, 120) goes on to the widgets around, (120, 0)
        // stays with the box and scrolls it sideways, and a tie such as (60, 60) stays with the
        // box too.
        if (std::abs(delta.y()) <= std::abs(delta.x()))
            return false;
        // Ignored and filtered: the application offers it to the parents.
        wheel->ignore();
        return true;
    }
};

// Whether the pane's own parts would draw the two alike. The pin, the uses,
// the board and the tags are drawn by the action row, the board block and
// the tags section, which follow the history themselves: a copy, a pin or a
// new tag leaves the rest of the pane, and the keyboard focus, in place.
bool drawnAlike(ClipboardItem a, ClipboardItem b)
{
    // Both parameters are copies, so clearing these fields does not touch the pane's or the
    // history's clip. Two states that differ only in a use count of 3 and 4 compare equal, while
    // changed content does not. Any other field that the clip's == looks at causes a redraw until
    // it is cleared here as well.
    for (ClipboardItem* clip : {&a, &b}) {
        clip->isPinned = false;
        clip->useCount = 0;
        clip->lastUsedAt.reset();
        clip->collectionID.reset();
        clip->tags.clear();
    }
    return a == b;
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

DetailPaneView::DetailPaneView(Services services, const ClipboardItem& item, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_item(item)
{
    setAccessibleName(QStringLiteral("Clip details"));
    // The column has to exist before rebuild() runs, because rebuild() adds the body to the pane's
    // layout. The pane is the receiver of every connection below, so they end with it.
    bareColumn(this, 0);
    rebuild();
    ClipboardManager* manager = &m_services.manager;
    connect(manager, &ClipboardManager::itemsChanged, this, &DetailPaneView::refresh);
    connect(manager, &ClipboardManager::collectionsChanged, this, &DetailPaneView::refresh);
    connect(manager, &ClipboardManager::inFlightLinkFetchesChanged, this, &DetailPaneView::refresh);
    // Without privacy settings isMasked() is false and masked() adds no mask, so there is nothing
    // to follow.
    if (PrivacySettings* privacy = m_services.privacy) {
        connect(privacy, &PrivacySettings::revealedClipIDsChanged, this, &DetailPaneView::refresh);
        connect(privacy, &PrivacySettings::hideSensitiveClipsChanged, this, &DetailPaneView::refresh);
    }
}

bool DetailPaneView::isMasked() const
{
    return m_services.privacy && m_services.privacy->shouldMask(m_item);
}

QList<SensitiveMask*> DetailPaneView::masks() const
{
    return findChildren<SensitiveMask*>();
}

// Runs for any change in the history, not just one of this clip, so it first finds out whether the
// pane is affected. The clip is looked up by its id, which therefore stays the same for the life
// of the pane.
void DetailPaneView::refresh()
{
    std::optional<ClipboardItem> found = m_services.manager.storedItem(m_item.id);
    // A clip that left the history keeps its last picture until the shell
    // closes the pane.
    if (!found)
        return;
    const bool loading = m_services.manager.inFlightLinkFetches().contains(m_item.id);
    // The old state must be copied before the next line overwrites it, as the comparison needs
    // both. m_item takes the new state even when nothing is redrawn, so item() and later
    // comparisons work with the current clip.
    const ClipboardItem previous = m_item;
    m_item = std::move(*found);
    // Compared with what the pane was built for: a reveal changes no clip.
    if (drawnAlike(m_item, previous) && isMasked() == m_wasMasked && loading == m_wasLoading)
        return;
    rebuild();
}

// Makes the body anew from m_item. It also records the masked and loading states it was built
// with, which refresh() compares against; without that record a reveal or a finished fetch that
// leaves the clip unchanged would go unnoticed.
void DetailPaneView::rebuild()
{
    m_wasLoading = m_services.manager.inFlightLinkFetches().contains(m_item.id);
    m_wasMasked = isMasked();
    // If a click in the old body is what changed the clip, its button is still on the call stack
    // here. deleteLater() keeps it alive until control is back in the event loop, and hide() takes
    // it out of view and out of the layout's sizing until then.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    // These point into the old body. They are emptied first because a part is not built for every
    // clip, and its accessor must then return null and not a widget about to be deleted.
    m_sectionWidgets.clear();
    m_close = nullptr;
    m_infoButton = nullptr;
    m_sourceButton = nullptr;
    m_linkCard = nullptr;

    m_body = new QWidget(this);
    auto* stack = new QVBoxLayout(m_body);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack->setSpacing(kSectionSpacing);

    // Only an image clip asks the manager for its picture. The result goes into the choice of
    // preview, so a clip of image type whose picture cannot be had is told apart from one that can
    // be shown.
    const bool imageLoads = m_item.type == ClipboardType::image && !m_services.manager.image(m_item).isNull();
    const PreviewChoice choice = previewChoice(m_item, imageLoads);
    m_sections.clear();
    const DetailPaneSlots& slots = m_services.slots;
    // An unset factory and a factory that returns null have the same effect: the section is
    // skipped below.
    auto slot = [&](const DetailPaneSlots::Factory& factory) -> QWidget* {
        return factory ? factory(m_item, m_services.dashboard) : nullptr;
    };
    for (const DetailSection section : detailPaneSections(m_item, choice)) {
        QWidget* widget = nullptr;
        switch (section) {
        case DetailSection::header:
            widget = buildHeader();
            break;
        case DetailSection::actionRow:
            widget = slot(slots.actionRow);
            break;
        case DetailSection::sourceCard:
            widget = buildSourceCard();
            break;
        case DetailSection::preview:
            widget = buildPreview(choice);
            break;
        case DetailSection::actions:
            widget = slot(slots.actions);
            break;
        case DetailSection::board:
            widget = slot(slots.board);
            break;
        case DetailSection::tags:
            widget = slot(slots.tags);
            break;
        case DetailSection::content:
            widget = buildContent();
            break;
        case DetailSection::information:
            widget = buildInformation();
            break;
        }
        // A section without a widget is left out of both containers, so sections() lists what is
        // really shown, in order from top to bottom.
        if (!widget)
            continue;
        m_sections.append(section);
        m_sectionWidgets.insert(section, widget);
        stack->addWidget(widget);
    }
    // The stretch takes the spare height, so the sections stay together at the top when the pane
    // is taller than they need.
    stack->addStretch(1);
    // The cast relies on the column that the constructor installed.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body);
    // A child added to a parent that is already visible stays hidden until it is shown. On a
    // visible pane this also delivers the link card's show event, which leads to
    // startLinkPreviewTask() while rebuild() is still running.
    m_body->show();
}

// Callers must put the returned widget into their layout, not `content`, since the two differ
// whenever there are privacy settings. The wrapper is made for a clip that is not masked at the
// moment too; it gets the clip and the settings along with the content.
QWidget* DetailPaneView::masked(QWidget* content, bool compact)
{
    if (!m_services.privacy)
        return content;
    return new SensitiveMask(content, m_item, compact, *m_services.privacy);
}

QWidget* DetailPaneView::buildHeader()
{
    auto* header = new QWidget;
    auto* layout = bareRow(header, 10);
    layout->setContentsMargins(0, 2, 0, 0);
    // The thumbnail takes the masked state as a plain value, as do the kind line below and the
    // information rows. They don't follow a reveal themselves, which is why refresh() rebuilds
    // when isMasked() changes.
    layout->addWidget(new ClipThumbnailView(m_services.manager, m_item, 40, isMasked(), header), 0, Qt::AlignVCenter);

    auto* block = new QWidget(header);
    auto* lines = bareColumn(block, 2);
    // simplified() turns line breaks and runs of spaces into single spaces, so "a\n\n  b" becomes
    // "a b" and blank lines in a clip don't use up the two lines of the title.
    auto* title = new ClampedText(displayTitle(m_item).simplified(), systemFont(14, QFont::DemiBold),
                                  Color::labelColor(), 2, block);
    // Starting from the label's own font changes the letter spacing and keeps its family, size and
    // weight.
    QFont titleFont = title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    title->setFont(titleFont);
    lines->addWidget(masked(title, /*compact=*/true));
    auto* kind = new ElidedLine(detailKindLine(m_item, isMasked()), systemFont(11), tertiary(), block);
    lines->addWidget(kind);

    auto* meta = new QWidget(block);
    auto* metaRow = bareRow(meta, 4);
    const QString source = m_item.sourceDisplayName();
    metaRow->addWidget(caption(relativeTimeText(m_item, m_services.clock.now()), meta, QFont::Normal));
    metaRow->addWidget(caption(QStringLiteral("·"), meta, QFont::Normal));
    metaRow->addWidget(new AppIconView(m_services.appIcons, m_item.sourceAppBundleID, source, 12, meta));
    // The source name is the one part of this row with a stretch factor, so it gets the width left
    // over by the time, the dot and the icon.
    metaRow->addWidget(new ElidedLine(source, systemFont(11), tertiary(), meta), 1);
    lines->addWidget(meta);
    layout->addWidget(block, 1, Qt::AlignVCenter);

    m_close = new DSButton(QString(), DSButtonStyle::icon(24), header);
    m_close->setSymbol(QStringLiteral("xmark"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setToolTip(QStringLiteral("Close details"));
    MainDashboardModel* dashboard = &m_services.dashboard;
    const QUuid id = m_item.id;
    const ClipboardItem item = m_item;
    // The click counts only while this clip is still the selected one; if the selection has moved
    // on, nothing happens. The motion is set before selectItem(), so it is in place when the
    // selection changes.
    connect(m_close, &QAbstractButton::clicked, this, [dashboard, id, item] {
        // Closing empties the detail clip only; the multi-selection stays.
        if (dashboard->selectedItemID == id) {
            dashboard->detailMotion = MainDashboardModel::DetailMotion::close;
            dashboard->selectItem(item);
        }
    });
    layout->addWidget(m_close, 0, Qt::AlignTop);
    return header;
}

QWidget* DetailPaneView::buildSourceCard()
{
    // Calling an empty std::function throws, so each optional action is tested before it is used.
    // Without a label function the texts are worked out from the clip alone, and when there are
    // none the whole section is dropped.
    const std::optional<QString> label = m_services.actions.clipSourceLabel ? m_services.actions.clipSourceLabel(m_item)
                                                                            : std::nullopt;
    const std::optional<SourceCardTexts> texts = sourceCardTexts(m_item, label);
    if (!texts)
        return nullptr;
    auto* content = new QWidget;
    auto* layout = bareRow(content, 10);
    layout->addWidget(new AppIconView(m_services.appIcons, m_item.sourceAppBundleID, m_item.sourceAppName, 26, content),
                      0, Qt::AlignVCenter);
    auto* textBlock = new QWidget(content);
    auto* lines = bareColumn(textBlock, 2);
    lines->addWidget(new ClampedText(texts->title, systemFont(12, QFont::DemiBold), Color::labelColor(), 2, textBlock));
    if (!texts->detail.isEmpty())
        lines->addWidget(new ElidedLine(texts->detail, systemFont(11), tertiary(), textBlock));
    layout->addWidget(textBlock, 1, Qt::AlignVCenter);
    layout->addSpacing(4);
    // The button appears only if a check is provided and it accepts this clip. Otherwise
    // m_sourceButton stays null, as rebuild() left it.
    const bool canOpen = m_services.actions.canOpenClipSource && m_services.actions.canOpenClipSource(m_item);
    if (canOpen) {
        const bool isFile = isFileSource(m_item);
        m_sourceButton = new DSButton(goToSourceLabel(isFile), DSButtonStyle::secondary(false, DSButtonSize::small),
                                      content);
        m_sourceButton->setSymbol(kGoToSourceSymbol);
        m_sourceButton->setToolTip(goToSourceTooltip(isFile));
        // The handler owns copies of the clip and the action, so a click hands over the clip as it
        // was when the card was built, even if m_item has been replaced since.
        const ClipboardItem item = m_item;
        auto open = m_services.actions.openClipSource;
        connect(m_sourceButton, &QAbstractButton::clicked, this, [open, item] {
            if (open)
                open(item);
        });
        layout->addWidget(m_sourceButton, 0, Qt::AlignVCenter);
    }
    auto* card = new DetailCard(content, 12, 12, DetailCard::cardFill(), Color::dsBorder());
    card->setAccessibleName(QStringLiteral("Source"));
    return card;
}

// Builds the widget for the chosen kind and puts it under the mask in one place, so the kind
// builders return their widgets unmasked. A new kind that goes through `content` is covered the
// same way.
QWidget* DetailPaneView::buildPreview(const PreviewChoice& choice)
{
    QWidget* content = nullptr;
    switch (choice.kind) {
    case PreviewChoice::Kind::none:
        return nullptr;
    case PreviewChoice::Kind::email:
        content = buildEmailCard(choice);
        break;
    case PreviewChoice::Kind::image:
        content = buildImagePreview();
        break;
    case PreviewChoice::Kind::color:
        content = buildColorPreview(choice);
        break;
    case PreviewChoice::Kind::code: {
        auto* code = new SyntaxHighlighter(m_item.content, choice.language);
        code->setMaximumHeight(180);
        code->setCornerRadius(12);
        code->setAccessibleName(QStringLiteral("Code"));
        // A tall clip shows its first lines, cut at the edge: the whole code
        // is in the Content section, and turning the wheel over the preview
        // scrolls the pane. Long lines still scroll sideways.
        for (QAbstractScrollArea* area : code->findChildren<QAbstractScrollArea*>()) {
            setSlimScrollBars(area);
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            auto* passOn = new VerticalWheelPassOn(area);
            // Both objects need the filter. The wheel event reaches the viewport first, and once
            // ignored there it is offered to the viewport's parent, which is the scroll area
            // itself. The filter installed last runs first, so this one acts ahead of the area's
            // own filter on its viewport.
            area->installEventFilter(passOn);
            area->viewport()->installEventFilter(passOn);
        }
        content = code;
        break;
    }
    case PreviewChoice::Kind::link:
        content = buildLinkCard();
        break;
    case PreviewChoice::Kind::imageFile:
        content = buildImageFilePreview(choice);
        break;
    }
    // A builder may return null, for instance for an image file that cannot be read. That must be
    // caught before masked(), or a mask around nothing would be returned and the section would
    // count as present.
    if (!content)
        return nullptr;
    return masked(content, /*compact=*/false);
}

QWidget* DetailPaneView::buildEmailCard(const PreviewChoice& choice)
{
    // The slot gives only the card's content, and the frame is the same as for the plain form. If
    // the slot is set but returns null, the plain form is built after all.
    if (m_services.slots.emailSection) {
        if (QWidget* section = m_services.slots.emailSection(choice.address, choice.domain))
            return new DetailCard(section, 12, 12, DetailCard::cardFill(), Color::dsBorder());
    }
    auto* content = new QWidget;
    auto* layout = bareRow(content, 12);
    layout->addWidget(new KindIconTile(QStringLiteral("envelope"), emailTint(), 40, content), 0, Qt::AlignVCenter);
    auto* texts = new QWidget(content);
    auto* lines = bareColumn(texts, 2);
    auto* address = new TokenLabel(choice.address, systemFont(13, QFont::DemiBold), Color::labelColor(), texts);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address->setAccessibleName(choice.address);
    lines->addWidget(address);
    lines->addWidget(caption(emailSecondLine(choice.domain), texts, QFont::Normal));
    layout->addWidget(texts, 1, Qt::AlignVCenter);
    return new DetailCard(content, 12, 12, DetailCard::cardFill(), Color::dsBorder());
}

QWidget* DetailPaneView::buildImagePreview()
{
    // A widget from this slot replaces the picture and the text box together. As with the e-mail
    // card, null falls through to the plain form.
    if (m_services.slots.imagePreviewWithText) {
        if (QWidget* preview = m_services.slots.imagePreviewWithText(m_item, m_services.dashboard))
            return preview;
    }
    auto* preview = new QWidget;
    auto* layout = bareColumn(preview, 10);
    // A GIF plays; a still picture gets the rounded corners.
    QWidget* picture = nullptr;
    if (m_services.manager.isAnimatedGIF(m_item))
        picture = new ClipImage(m_services.manager, m_item, ContentMode::fit, preview);
    else
        picture = new RoundedPicture(m_services.manager.image(m_item), 180, 12, preview);
    picture->setMaximumHeight(180);
    picture->setAccessibleName(QStringLiteral("Image"));
    layout->addWidget(picture);

    // Missing text and text of nothing but white space both end up empty and get no box. What is
    // shown and what the button copies is the same trimmed text.
    const QString text = m_item.extras->extractedText.value_or(QString()).trimmed();
    if (!text.isEmpty()) {
        auto* box = new TintedBox(withAlpha(kAccent, 0.06), withAlpha(kAccent, 0.18), 8, preview);
        auto* boxLayout = bareColumn(box, 6);
        boxLayout->setContentsMargins(8, 8, 8, 8);
        auto* header = new QWidget(box);
        auto* headerRow = bareRow(header, 6);
        headerRow->addWidget(caption(QStringLiteral("Text in image"), header));
        headerRow->addStretch(1);
        auto* copy = new DSButton(QStringLiteral("Copy text"), DSButtonStyle::ghost(DSButtonSize::small, kAccent),
                                  header);
        copy->setSymbol(QStringLiteral("doc.on.doc"));
        auto copyText = m_services.actions.copyText;
        connect(copy, &QAbstractButton::clicked, this, [copyText, text] {
            if (copyText)
                copyText(text);
        });
        headerRow->addWidget(copy);
        boxLayout->addWidget(header);

        // The colour passed here is not painted, because setFill() on the next line supplies a
        // light and a dark fill, which paintEvent() prefers.
        auto* well = new TintedBox(QColor(), std::nullopt, 6, box);
        well->setFill(Color(QColor(0, 0, 0, 8), QColor(255, 255, 255, 10)));
        auto* wellLayout = bareColumn(well, 0);
        wellLayout->setContentsMargins(8, 8, 8, 8);
        auto* recognised = new TokenLabel(text, monospacedSystemFont(11), Color::labelColor(), well);
        recognised->setWordWrap(true);
        recognised->setTextInteractionFlags(Qt::TextSelectableByMouse);
        recognised->setAccessibleName(QStringLiteral("Text in image"));
        wellLayout->addWidget(recognised);
        boxLayout->addWidget(well);
        layout->addWidget(box);
    }
    return preview;
}

QWidget* DetailPaneView::buildColorPreview(const PreviewChoice& choice)
{
    auto* preview = new QWidget;
    auto* layout = bareColumn(preview, 8);
    auto* swatch = new LargeColorSwatch(choice.color.toQColor(), 120, preview);
    swatch->setAccessibleName(QStringLiteral("Color swatch"));
    layout->addWidget(swatch);
    if (m_services.slots.colorFormatRow) {
        // The given row gets the same side margins of 4 as the plain row below, so both line up
        // under the swatch. A null result leads to the plain row.
        if (QWidget* given = m_services.slots.colorFormatRow(m_item, m_services.dashboard)) {
            auto* inset = new QWidget(preview);
            bareRow(inset, 0)->setContentsMargins(4, 0, 4, 0);
            inset->layout()->addWidget(given);
            layout->addWidget(inset);
            return preview;
        }
    }
    auto* formatRow = new QWidget(preview);
    auto* rowLayout = bareRow(formatRow, 6);
    rowLayout->setContentsMargins(4, 0, 4, 0);
    // Only the display is in capitals. A clip stored as "#1a2b3c" reads "#1A2B3C" here, while the
    // button hands over the clip itself with its text unchanged.
    auto* code = new ElidedLine(m_item.content.toUpper(), monospacedSystemFont(14, QFont::Bold), Color::labelColor(),
                                formatRow);
    rowLayout->addWidget(code, 1);
    auto* copy = new DSButton(QStringLiteral("Copy HEX"), DSButtonStyle::ghost(DSButtonSize::small, kAccent),
                              formatRow);
    auto copyHex = m_services.actions.copyColorHex;
    const ClipboardItem item = m_item;
    connect(copy, &QAbstractButton::clicked, this, [copyHex, item] {
        if (copyHex)
            copyHex(item);
    });
    rowLayout->addWidget(copy);
    layout->addWidget(formatRow);
    return preview;
}

// Returns null when the clip yields no card fields, which drops the preview section. Pictures are
// looked up only for names the fields contain; otherwise the card gets null images.
QWidget* DetailPaneView::buildLinkCard()
{
    const bool loading = m_services.manager.inFlightLinkFetches().contains(m_item.id);
    const std::optional<LinkCardFields> fields = linkCardFields(m_item, loading);
    if (!fields)
        return nullptr;
    QImage image;
    QImage icon;
    if (fields->imageName)
        image = m_services.manager.mediaImage(*fields->imageName);
    if (fields->iconName)
        icon = m_services.manager.mediaImage(*fields->iconName);
    m_linkCard = new LinkCardView(fields->preview, fields->title, fields->summary, fields->siteName, image, icon,
                                  loading);
    // Worked out once for the click handler. If the content yields no address that can be opened,
    // the card is still shown but a click on it does nothing.
    const std::optional<QString> address = linkOpenAddress(m_item.content);
    auto openURL = m_services.actions.openURL;
    QPointer<DetailPaneView> self(this);
    auto* host = new LinkCardHost(
        m_linkCard,
        [openURL, address] {
            if (openURL && address)
                openURL(*address);
        },
        [self] {
            if (self)
                self->startLinkPreviewTask();
        });
    host->setAccessibleName(fields->accessibleName);
    m_linkCard->setAccessibleName(fields->accessibleName);
    return host;
}

void DetailPaneView::startLinkPreviewTask()
{
    // Once per clip shown; the fetch itself runs in the background and its
    // result comes back through the history.
    if (m_linkTaskClip == m_item.id)
        return;
    // Remembered before the fetch starts. The fetch changes the set of running fetches, refresh()
    // then rebuilds the pane, and the new card's first show event leads back here; the stored id
    // stops that round from starting another fetch.
    m_linkTaskClip = m_item.id;
    const QUuid id = m_item.id;
    QPointer<DetailPaneView> self(this);
    // The call comes from a show event, often in the middle of rebuild(). Waiting for the event
    // loop lets that finish first, so signals raised by the fetch cannot start a second rebuild()
    // inside the first.
    QTimer::singleShot(0, this, [self, id] {
        // Cancelled with the pane or when it moved on to another clip.
        if (!self || self->m_item.id != id || !self->m_linkCard)
            return;
        self->m_services.manager.fetchLinkPreviewIfNeeded(self->m_item);
    });
}

QWidget* DetailPaneView::buildImageFilePreview(const PreviewChoice& choice)
{
    // Unlike the e-mail and image slots, this one has the last word: null means that the file
    // cannot be shown, and the pane does not try to read it itself.
    if (m_services.slots.fileImagePreview) {
        QWidget* picture = m_services.slots.fileImagePreview(choice.filePath);
        if (picture)
            picture->setMaximumHeight(180);
        return picture;
    }
    const bool gif = choice.filePath.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive);
    // The file is read here for a GIF too, although the animated view is given only the address.
    // This is the test that lets an unreadable or empty picture return null and drop the section.
    const QImage image(choice.filePath);
    if (image.isNull() || image.height() <= 0)
        return nullptr;
    if (gif) {
        auto* animated = new AnimatedImageView(QUrl::fromLocalFile(choice.filePath).toString());
        animated->setMaximumHeight(180);
        animated->setCornerRadius(12);
        animated->setAccessibleName(QStringLiteral("Image"));
        return animated;
    }
    auto* picture = new RoundedPicture(image, 180, 12);
    picture->setAccessibleName(QStringLiteral("Image"));
    return picture;
}

QWidget* DetailPaneView::buildContent()
{
    auto* section = new QWidget;
    auto* layout = bareColumn(section, 8);
    const ContentHeader header = contentSectionHeader(m_item);
    auto* heading = new QWidget(section);
    auto* headingRow = bareRow(heading, 6);
    headingRow->addWidget(caption(header.title, heading));
    headingRow->addStretch(1);
    // The system font's digits are of one width already.
    auto* countsText = new DSText(header.counts, systemFont(11), tertiary(), heading);
    countsText->setAccessibleName(header.counts);
    headingRow->addWidget(countsText);
    layout->addWidget(heading);

    // An image clip whose picture cannot be had gives a null image here and falls through to the
    // text box below, like a clip of any other type.
    const QImage image = m_item.type == ClipboardType::image ? m_services.manager.image(m_item) : QImage();
    if (!image.isNull()) {
        auto* block = new QWidget(section);
        auto* blockLayout = bareColumn(block, 8);
        auto* picture = new RoundedPicture(image, 280, 8, block);
        picture->setStroke(Color(QColor(0, 0, 0, 20)), 0.8);
        picture->setAccessibleName(QStringLiteral("Image"));
        blockLayout->addWidget(picture);
        blockLayout->addWidget(caption(imageSizeLine(image.size()), block, QFont::Medium, 10));
        // The picture and its size line share one mask, so they are covered and revealed together.
        layout->addWidget(masked(block, false));
        return section;
    }
    // Only the lines that boundedPreview() lets through reach the text box. The counts in the
    // heading come from the clip itself and not from this shortened text, and the note below
    // appears only when something was cut.
    const BoundedPreview preview = boundedPreview(m_item.content);
    const QFont font = m_item.type == ClipboardType::code ? monospacedSystemFont(12) : systemFont(12);
    layout->addWidget(masked(new NumberedTextBox(preview.lines, font), false));
    if (preview.truncated) {
        auto* note = new ClampedText(kTruncatedPreviewNote, systemFont(11), tertiary(), 2, section);
        layout->addWidget(note);
    }
    return section;
}

QWidget* DetailPaneView::buildInformation()
{
    auto* section = new QWidget;
    auto* layout = bareColumn(section, 10);
    auto* header = new QWidget(section);
    auto* headerRow = bareRow(header, 6);
    headerRow->addWidget(caption(informationTitle(m_item), header));
    headerRow->addStretch(1);
    // The namespace has to be written out, because the member function informationButton() would
    // otherwise hide the free function of the same name.
    if (const std::optional<InfoButton> button = pindra::informationButton(m_item)) {
        m_infoButton = new DSButton(button->title, DSButtonStyle::ghost(DSButtonSize::small, kAccent), header);
        m_infoButton->setSymbol(button->symbol);
        auto openURL = m_services.actions.openURL;
        const QString address = button->url;
        connect(m_infoButton, &QAbstractButton::clicked, this, [openURL, address] {
            if (openURL)
                openURL(address);
        });
        headerRow->addWidget(m_infoButton);
    }
    layout->addWidget(header);

    auto* rows = new QWidget(section);
    auto* rowsLayout = bareColumn(rows, 8);
    for (const InfoRow& info : informationRows(m_item, isMasked())) {
        auto* line = new QWidget(rows);
        auto* lineLayout = bareRow(line, 8);
        auto* label = caption(info.label, line);
        // One fixed width for all labels makes the values of the rows start in the same column.
        label->setFixedWidth(95);
        // The row of the source app keeps its icon and name together at the left through the
        // stretch behind them. Other values take the remaining width and may wrap to three lines,
        // so their label is aligned to the top and stays beside the first line.
        if (info.isSourceApp) {
            lineLayout->addWidget(label, 0, Qt::AlignVCenter);
            auto* value = new QWidget(line);
            auto* valueRow = bareRow(value, 5);
            valueRow->addWidget(new AppIconView(m_services.appIcons, info.bundleID, info.value, 14, value));
            auto* name = new DSText(info.value, systemFont(11, QFont::Medium), Color::labelColor(), value);
            name->setAccessibleName(info.value);
            valueRow->addWidget(name);
            lineLayout->addWidget(value, 0, Qt::AlignVCenter);
            lineLayout->addStretch(1);
        } else {
            lineLayout->addWidget(label, 0, Qt::AlignTop);
            auto* value = new ClampedText(info.value,
                                          systemFont(11, info.highlighted ? QFont::DemiBold : QFont::Normal),
                                          info.highlighted ? Color(kAccent) : Color::labelColor(), 3, line);
            lineLayout->addWidget(value, 1, Qt::AlignTop);
        }
        line->setAccessibleName(info.label);
        rowsLayout->addWidget(line);
    }
    layout->addWidget(rows);
    return section;
}

} // namespace pindra
