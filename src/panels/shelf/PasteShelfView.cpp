#include "panels/shelf/PasteShelfView.h"

#include "core/ClipboardManager.h"
#include "panels/shelf/NewPinboardDialog.h"
#include "panels/shelf/PasteCardView.h"
#include "panels/shelf/ShelfCardList.h"
#include "panels/shelf/ShelfPainting.h"
#include "panels/shelf/ShelfPreviewCard.h"
#include "ui/ClipImage.h"
#include "ui/ColorHelpers.h"
#include "ui/ComponentEffects.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace pindra {

using namespace ShelfPainting;

namespace {

constexpr int kTopBarHeight = 48;
constexpr int kCardListHeight = 220;
constexpr int kSideMargin = 20;
constexpr int kBottomMargin = 12;
constexpr qreal kMainCardRadius = 20;

// Charcoal in a dark appearance, white in a light one, at an opacity.
Color controlFill(double opacity)
{
    return Color(Color::white().light(), Color::dsGray950().dark()).opacity(opacity);
}

// A symbol drawn at a fixed size.
class SymbolView : public QWidget {
public:
    SymbolView(const QString& symbol, qreal pointSize, const Color& color, QWidget* parent)
        : QWidget(parent)
        , m_symbol(symbol)
        , m_pointSize(pointSize)
        , m_color(color)
    {
        const int side = int(std::ceil(IconRegistry::sideForPointSize(pointSize)));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        drawSymbol(painter, QRectF(rect()).center(), m_symbol, m_pointSize, m_color.resolved(this));
    }

private:
    QString m_symbol;
    qreal m_pointSize;
    Color m_color;
};

// The rounded box around the search field.
class SearchBox : public QWidget {
public:
    explicit SearchBox(QWidget* parent)
        : QWidget(parent)
    {
        setFixedWidth(200);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = continuousRoundedRect(bounds, std::min(16.0, bounds.height() / 2));
        painter.fillPath(shape, controlFill(0.7).resolved(this));
        painter.setPen(QPen(Color(Color::dsGray200().light(), Color::dsGray800().dark()).resolved(this), 1));
        painter.drawPath(shape);
    }
};

// "Paste to" and the target application's name.
class PasteTargetPill : public QWidget {
public:
    PasteTargetPill(const QString& name, QWidget* parent)
        : QWidget(parent)
        , m_name(name)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("Paste to ") + name);
    }

    QSize sizeHint() const override
    {
        const qreal width = textWidth(prefix(), systemFont(11)) + 5 + textWidth(m_name, systemFont(11, QFont::Bold));
        const qreal height = QFontMetricsF(systemFont(11, QFont::Bold)).height();
        return QSizeF(width + 16 + 1, height + 8).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString appearance = appearanceName(this);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 8), controlFill(0.5).resolved(appearance));
        const qreal prefixWidth = textWidth(prefix(), systemFont(11));
        drawLine(painter, QRectF(8, 0, prefixWidth + 1, height()), prefix(), systemFont(11),
                 Color::tertiaryLabelColor().resolved(appearance));
        drawLine(painter, QRectF(8 + prefixWidth + 5, 0, width() - prefixWidth - 21, height()), m_name,
                 systemFont(11, QFont::Bold), Color::labelColor().resolved(appearance));
    }

private:
    static QString prefix() { return QStringLiteral("Paste to"); }
    QString m_name;
};

class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::dsBorder().resolved(this));
    }
};

ShelfPillButton* circleButton(const QString& symbol, qreal pointSize, const Color& tint, const QString& name,
                              QWidget* parent)
{
    auto* button = new ShelfPillButton(symbol, QString(), parent);
    button->setFont(systemFont(pointSize, QFont::Bold));
    button->setPadding(6, 6);
    button->setCornerRadius(-1);
    button->setColors(tint, controlFill(0.6));
    button->setAccessibleName(name);
    return button;
}

} // namespace

// The shelf's own card: material, rounded, outlined and shadowed.
class PasteShelfView::MainCard : public QWidget {
public:
    explicit MainCard(QWidget* parent)
        : QWidget(parent)
    {
        setGraphicsEffect(new ShapeShadowEffect(
            [this] {
                return ShadowedLook{continuousRoundedRect(QRectF(rect()), kMainCardRadius),
                                    DSShadow{Color::black().opacity(0.28), 30, 12}, 0, appearanceName(this)};
            },
            QMarginsF(40, 40, 40, 52), this));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString appearance = appearanceName(this);
        const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        const QPainterPath shape = continuousRoundedRect(bounds, kMainCardRadius);
        painter.fillPath(shape, ultraThinMaterial().resolved(appearance));
        painter.setPen(QPen(QBrush(cardStrokeGradient().resolved(bounds, appearance)), 0.5));
        painter.drawPath(shape);
    }
};

// Covers the shelf behind the New Pinboard dialog; a click closes it.
class PasteShelfView::Backdrop : public QWidget {
public:
    Backdrop(PasteShelfModel& model, QWidget* parent)
        : QWidget(parent)
        , m_model(model)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ultraThinMaterial().resolved(this));
    }
    void mousePressEvent(QMouseEvent*) override { m_press = true; }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (std::exchange(m_press, false))
            m_model.closeNewCollectionDialog();
    }

private:
    PasteShelfModel& m_model;
    bool m_press = false;
};

ShelfBoardChipButton::ShelfBoardChipButton(const ShelfBoardChip& chip, QWidget* parent)
    : QAbstractButton(parent)
    , m_chip(chip)
{
    setText(chip.name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(chip.name);
}

QSize ShelfBoardChipButton::sizeHint() const
{
    const QFont nameFont = systemFont(11, m_chip.isSelected ? QFont::Bold : QFont::Medium);
    const QFont countFont = systemFont(10, QFont::DemiBold);
    const qreal width = 7 + 5 + textWidth(m_chip.name, nameFont) + 5 + textWidth(QString::number(m_chip.count), countFont) + 8;
    const qreal height = std::max(QFontMetricsF(nameFont).height(), QFontMetricsF(countFont).height() + 2);
    return QSizeF(width + 20 + 1, height + 10).toSize();
}

void ShelfBoardChipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const bool selected = m_chip.isSelected;
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(bounds, 12);
    painter.fillPath(shape, (selected ? Color::dsAccentTint() : controlFill(0.5)).resolved(appearance));
    if (selected) {
        QColor stroke = m_chip.color;
        stroke.setAlphaF(stroke.alphaF() * 0.6f);
        painter.setPen(QPen(stroke, 1));
        painter.drawPath(shape);
    }
    qreal x = 10;
    const qreal middle = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_chip.color);
    painter.drawEllipse(QRectF(x, middle - 3.5, 7, 7));
    x += 7 + 5;
    const QFont nameFont = systemFont(11, selected ? QFont::Bold : QFont::Medium);
    const qreal nameWidth = textWidth(m_chip.name, nameFont) + 1;
    drawLine(painter, QRectF(x, 0, nameWidth, height()), m_chip.name, nameFont,
             (selected ? Color::labelColor() : Color::secondaryLabelColor()).resolved(appearance));
    x += nameWidth + 4;
    const QFont countFont = systemFont(10, QFont::DemiBold);
    const QString count = QString::number(m_chip.count);
    const QRectF badge(x, middle - (QFontMetricsF(countFont).height() + 2) / 2, textWidth(count, countFont) + 8,
                       QFontMetricsF(countFont).height() + 2);
    painter.fillPath(continuousRoundedRect(badge, 6),
                     selected ? QColor(255, 255, 255, int(0.25 * 255)) : QColor(0, 0, 0, int(0.10 * 255)));
    drawLine(painter, badge, count, countFont,
             (selected ? Color::labelColor() : Color::tertiaryLabelColor()).resolved(appearance), Qt::AlignHCenter);
}

PasteShelfView::PasteShelfView(ClipboardManager& manager, const QString& targetAppName, Callbacks callbacks,
                               const PasteShelfServices& services, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_services(services)
    , m_model(new PasteShelfModel(manager, services.clock, targetAppName, std::move(callbacks), this))
{
    setAccessibleName(QStringLiteral("Paste shelf"));
    m_mainCard = new MainCard(this);
    auto* column = new QVBoxLayout(m_mainCard);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeTopBar());
    column->addWidget(new Hairline(m_mainCard));
    m_cardList = new ShelfCardList(*m_model, services, m_mainCard);
    m_cardList->setFixedHeight(kCardListHeight);
    column->addWidget(m_cardList);

    m_backdrop = new Backdrop(*m_model, this);
    m_backdrop->hide();

    connect(m_model, &PasteShelfModel::changed, this, &PasteShelfView::scheduleRefresh);
    refresh();
}

PasteShelfView::~PasteShelfView() = default;

QWidget* PasteShelfView::makeTopBar()
{
    auto* bar = new QWidget(m_mainCard);
    bar->setFixedHeight(kTopBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);

    auto* box = new SearchBox(bar);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(10, 6, 10, 6);
    boxRow->setSpacing(6);
    boxRow->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 12, Color::tertiaryLabelColor(), box));
    m_search = new QLineEdit(box);
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setFont(systemFont(12));
    m_search->setFrame(false);
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_search->installEventFilter(this);
    boxRow->addWidget(m_search, 1);
    auto* clear = new ShelfPillButton(QStringLiteral("xmark.circle.fill"), QString(), box);
    clear->setFont(systemFont(11));
    clear->setPadding(0, 0);
    clear->setColors(Color::tertiaryLabelColor(), Color::clear());
    clear->setAccessibleName(QStringLiteral("Clear search"));
    m_clearSearch = clear;
    boxRow->addWidget(clear);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_model->setSearchText(text); });
    connect(clear, &QAbstractButton::clicked, this, [this] { m_search->clear(); });
    row->addWidget(box, 0, Qt::AlignVCenter);

    m_strip = new QScrollArea(bar);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setWidgetResizable(true);
    m_strip->setFocusPolicy(Qt::NoFocus);
    m_strip->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_strip->setFixedHeight(kTopBarHeight);
    m_strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_chipRow = new QWidget;
    auto* chips = new QHBoxLayout(m_chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(6);
    m_plus = new ShelfPillButton(QStringLiteral("plus"), QString(), m_chipRow);
    m_plus->setFont(systemFont(11, QFont::Bold));
    m_plus->setPadding(8, 5);
    m_plus->setCornerRadius(12);
    m_plus->setColors(Color::secondaryLabelColor(), controlFill(0.6));
    m_plus->setAccessibleName(QStringLiteral("New clip"));
    connect(m_plus, &QAbstractButton::clicked, this, [this] { m_model->openNewCollectionDialog(); });
    chips->addWidget(m_plus);
    chips->addStretch();
    m_strip->setWidget(m_chipRow);
    row->addWidget(m_strip, 1);

    row->addWidget(new PasteTargetPill(m_model->targetAppName(), bar), 0, Qt::AlignVCenter);

    m_options = circleButton(QStringLiteral("ellipsis"), 13, Color::secondaryLabelColor(), QStringLiteral("More options"),
                             bar);
    connect(m_options, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = makeOptionsMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_options->mapToGlobal(QPoint(0, m_options->height())));
    });
    row->addWidget(m_options, 0, Qt::AlignVCenter);

    m_close = circleButton(QStringLiteral("xmark"), 11, Color::tertiaryLabelColor(), QStringLiteral("Close"), bar);
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_model->close(); });
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    return bar;
}

QWidget* PasteShelfView::mainCard() const
{
    return m_mainCard;
}

QWidget* PasteShelfView::backdrop() const
{
    return m_backdrop;
}

QList<ShelfBoardChipButton*> PasteShelfView::boardChipButtons() const
{
    return m_chips;
}

QMenu* PasteShelfView::makeOptionsMenu()
{
    auto* menu = new QMenu(this);
    const QColor tint = Color::labelColor().resolved(this);
    for (const ShelfMenuEntry& entry : m_model->optionsMenuEntries()) {
        if (entry.action == ShelfMenuEntry::Action::divider) {
            menu->addSeparator();
            continue;
        }
        const QIcon icon(IconRegistry::pixmap(entry.symbol, 16, tint, devicePixelRatioF()));
        const ShelfMenuEntry::Action action = entry.action;
        QAction* item = menu->addAction(icon, entry.title, this, [this, action] { m_model->trigger(action); });
        if (entry.destructive)
            item->setProperty("destructive", true);
    }
    return menu;
}

void PasteShelfView::scheduleRefresh()
{
    // Changes arrive from inside the cards' and menus' own actions: the
    // widgets follow at the next turn of the event loop.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_refreshPending)
            refresh();
    });
}

void PasteShelfView::refreshNow()
{
    if (m_refreshPending)
        refresh();
}

void PasteShelfView::refresh()
{
    m_refreshPending = false;
    if (m_search->text() != m_model->searchText())
        m_search->setText(m_model->searchText());
    m_clearSearch->setVisible(!m_model->searchText().isEmpty());
    refreshChips();
    m_cardList->reload();
    refreshOverlays();
}

void PasteShelfView::refreshChips()
{
    const QList<ShelfBoardChip> chips = m_model->boardChips();
    if (chips == m_shownChips)
        return;
    m_shownChips = chips;
    auto* row = static_cast<QHBoxLayout*>(m_chipRow->layout());
    for (ShelfBoardChipButton* button : std::as_const(m_chips)) {
        button->hide();
        button->deleteLater();
    }
    m_chips.clear();
    int position = 0;
    for (const ShelfBoardChip& chip : chips) {
        auto* button = new ShelfBoardChipButton(chip, m_chipRow);
        const std::optional<QUuid> id = chip.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { m_model->selectCollection(id); });
        row->insertWidget(position++, button, 0, Qt::AlignVCenter);
        m_chips.append(button);
    }
}

void PasteShelfView::refreshOverlays()
{
    // The preview follows the selected clip; it is made again for another one.
    const std::optional<ClipboardItem> selected = m_model->isPreviewShown() ? m_model->selectedItem() : std::nullopt;
    if (m_preview && (!selected || m_preview->item() != *selected)) {
        m_preview->hide();
        m_preview->deleteLater();
        m_preview = nullptr;
    }
    if (selected && !m_preview) {
        const ClipboardItem item = *selected;
        ShelfPreviewCard::Callbacks callbacks;
        callbacks.onClose = [this] { m_model->setShowQuickLook(false); };
        callbacks.onPaste = [this, item] { m_model->paste(item); };
        callbacks.onCopy = [this, item] {
            m_manager.copyToPasteboard(item, false);
            m_model->setShowQuickLook(false);
        };
        m_preview = new ShelfPreviewCard(item, m_manager, m_model->targetAppName(), callbacks, m_services, this);
        m_preview->show();
        static_cast<ShelfOverlayEffect*>(m_preview->graphicsEffect())
            ->enter(reduceMotionNow() ? Animation::dsQuick() : Animation::spring(0.25, 0.8));
    }

    const bool dialog = m_model->showNewCollectionDialog();
    if (dialog && !m_dialog) {
        m_dialog = new NewPinboardDialog(*m_model, this);
        m_dialog->show();
        Animation fade = Animation::dsQuick();
        fade.durationMs = 150;
        fade.curve = QEasingCurve(QEasingCurve::InOutQuad);
        static_cast<ShelfOverlayEffect*>(m_dialog->graphicsEffect())->enter(fade);
    } else if (!dialog && m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
        m_dialog = nullptr;
    }
    if (m_dialog)
        m_dialog->refresh();
    m_backdrop->setVisible(dialog);
    layoutOverlays();
}

void PasteShelfView::layoutOverlays()
{
    const int width = this->width();
    const int height = this->height();
    const int cardHeight = kTopBarHeight + 1 + kCardListHeight;
    m_mainCard->setGeometry(kSideMargin, std::max(0, height - kBottomMargin - cardHeight),
                            std::max(0, width - 2 * kSideMargin), std::min(cardHeight, std::max(0, height - kBottomMargin)));
    if (m_preview) {
        // Over the card list, inside the panel: a preview below the panel's
        // edge could never be seen.
        const int natural = m_preview->hasHeightForWidth() ? m_preview->heightForWidth(m_preview->width())
                                                           : m_preview->sizeHint().height();
        const int previewHeight = std::min(natural, std::max(0, height - 16));
        m_preview->setGeometry((width - m_preview->width()) / 2, std::max(0, height - kBottomMargin - previewHeight),
                               m_preview->width(), previewHeight);
        m_preview->raise();
    }
    m_backdrop->setGeometry(rect());
    m_backdrop->raise();
    if (m_dialog) {
        const int dialogHeight = m_dialog->sizeHint().height();
        m_dialog->setGeometry((width - m_dialog->width()) / 2, std::max(8, height - 120 - dialogHeight),
                              m_dialog->width(), dialogHeight);
        m_dialog->raise();
    }
}

void PasteShelfView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutOverlays();
}

void PasteShelfView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model->appear();
}

bool PasteShelfView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        if (m_model->handleSearchFieldKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pindra
