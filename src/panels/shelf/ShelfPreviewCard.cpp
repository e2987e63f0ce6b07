/*
 * Builds the shelf's preview card for one clip as a column of header, divider, clip body and
 * action buttons. The card keeps its own item, from which the header reads icon and title at paint
 * time. Button clicks go out through the callbacks handed to the constructor, and the card does
 * not close itself. Its background and border are painted here, while shadow, fade and scale come
 * from the overlay effect installed at the end of the constructor.
 */
#include "panels/shelf/ShelfPreviewCard.h"

#include "core/ClipboardManager.h"
#include "panels/ClipPreviewBody.h"
#include "panels/shelf/PasteCardModel.h"
#include "panels/shelf/PasteCardView.h"
#include "panels/shelf/ShelfPainting.h"
#include "ui/ColorHelpers.h"
#include "ui/ComponentEffects.h"
#include "ui/Painting.h"
#include "ui/SensitiveMask.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace pindra {

using namespace ShelfPainting;

namespace {

// Shared by the painted background and the overlay effect, so that the shadow follows the card's
// outline.
constexpr qreal kCardRadius = 16;

// A hairline in the card's divider colour.
class CardDivider : public QWidget {
public:
    explicit CardDivider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is resolved at each paint, so the line follows a change between light and
        // dark.
        painter.fillRect(rect(), Color(Color::dsGray200().light(), Color::dsGray800().dark()).resolved(this));
    }
};

} // namespace

// The application's icon and the title.
class ShelfPreviewCard::Header : public QWidget {
public:
    Header(ShelfPreviewCard* card)
        : QWidget(card)
        , m_card(card)
    {
        setFixedHeight(20);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString appearance = appearanceName(this);
        const ClipboardItem& item = m_card->item();
        // The icon is 16 square and centred in the fixed height of 20, so it starts at y = 2. The
        // title then begins at x = 24, after a gap of 8, and is elided to the width that is left.
        const QRectF icon(0, height() / 2.0 - 8, 16, 16);
        drawAppIcon(painter, icon, m_card->m_services, item.sourceAppBundleID, item.sourceAppName, appearance);
        drawLine(painter, QRectF(icon.right() + 8, 0, width() - icon.right() - 8, height()), m_card->title(),
                 systemFont(13, QFont::Bold), Color::labelColor().resolved(appearance));
    }

private:
    ShelfPreviewCard* m_card;
};

// The services are held by reference and used again whenever the header paints, so they must
// outlive the card. The child widgets are parented to the card and go with it.
ShelfPreviewCard::ShelfPreviewCard(const ClipboardItem& item, ClipboardManager& manager, const QString& targetAppName,
                                   Callbacks callbacks, const PasteShelfServices& services, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_services(services)
    , m_callbacks(std::move(callbacks))
{
    // The side margins of 16 leave 368 of this width for the content.
    setFixedWidth(400);
    // Mouse events that the card doesn't handle stop here and don't reach the widget behind it.
    setAttribute(Qt::WA_NoMousePropagation);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // The stretch gives the header all the width that the close button leaves, so the button stays
    // at the right edge.
    header->addWidget(new Header(this), 1);
    m_close = new ShelfPillButton(QStringLiteral("xmark"), QString(), this);
    m_close->setFont(systemFont(10, QFont::Bold));
    m_close->setPadding(4, 4);
    m_close->setCornerRadius(-1);
    m_close->setColors(Color::tertiaryLabelColor(), Color::dsShelfSurface());
    // The button has a symbol and no text, so assistive tools need a name from here.
    m_close->setAccessibleName(QStringLiteral("Close"));
    header->addWidget(m_close);
    column->addLayout(header);
    column->addWidget(new CardDivider(this));

    // The clip in full; a sensitive one is masked until revealed, so its
    // text can be neither read, selected nor dragged out.
    m_previewBody = new ClipPreviewBody(item, manager, services.privacy, this);
    // The body takes the stretch, so extra height goes to the clip and not to the header or the
    // buttons.
    column->addWidget(m_previewBody, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    m_paste = new ShelfPillButton(QStringLiteral("arrow.right.doc.on.clipboard"),
                                  QStringLiteral("Paste to ") + targetAppName, this);
    m_paste->setFont(systemFont(12, QFont::DemiBold));
    m_paste->setSpacing(6);
    m_paste->setPadding(8, 8);
    m_paste->setCornerRadius(8);
    m_paste->setStretches(true);
    m_paste->setColors(Color::white(), Color::dsAccent());
    actions->addWidget(m_paste, 1);
    m_copy = new ShelfPillButton(QStringLiteral("doc.on.doc"), QString(), this);
    m_copy->setFont(systemFont(12));
    m_copy->setPadding(8, 8);
    m_copy->setCornerRadius(8);
    m_copy->setColors(Color::labelColor(), Color::dsShelfSurface());
    m_copy->setAccessibleName(QStringLiteral("Copy"));
    actions->addWidget(m_copy);
    column->addLayout(actions);

    // Copies: an action may close the preview and take this card with it.
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (const auto onClose = m_callbacks.onClose)
            onClose();
    });
    connect(m_paste, &QAbstractButton::clicked, this, [this] {
        if (const auto onPaste = m_callbacks.onPaste)
            onPaste();
    });
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        if (const auto onCopy = m_callbacks.onCopy)
            onCopy();
    });

    // The widget takes ownership of the effect. Constructing it starts no animation: whoever shows
    // the card calls enter and leave on it.
    setGraphicsEffect(new ShelfOverlayEffect(this, kCardRadius, DSShadow{Color::black().opacity(0.20), 20, 8}, 0.95));
}

SensitiveMask* ShelfPreviewCard::mask() const
{
    return m_previewBody->mask();
}

QWidget* ShelfPreviewCard::body() const
{
    return m_previewBody->body();
}

QString ShelfPreviewCard::title() const
{
    // Worked out from the stored item on each call, so the header and outside callers get the same
    // title.
    return quickLookTitle(m_item);
}

void ShelfPreviewCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    // The border is 0.5 wide and centred on its path. An inset of 0.25 puts its outer edge on the
    // widget's edge, where otherwise half of it would be cut off.
    const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    const QPainterPath shape = continuousRoundedRect(bounds, kCardRadius);
    painter.fillPath(shape, regularMaterial().resolved(appearance));
    painter.setPen(QPen(QBrush(cardStrokeGradient().resolved(bounds, appearance)), 0.5));
    painter.drawPath(shape);
}

} // namespace pindra
