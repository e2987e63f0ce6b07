#include "dashboard/views/DashboardClipList.h"

#include "content/ColorParsing.h"
#include "core/PrivacySettings.h"
#include "dashboard/ClipDisplayTexts.h"
#include "dashboard/MainDashboardModel.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace pindra {

Color clipKindColor(ClipboardType type)
{
    switch (type) {
    case ClipboardType::text:
        return Color(QColor(0x18, 0x77, 0xF2));
    case ClipboardType::image:
        return Color(QColor(0x38, 0xBD, 0xF8));
    case ClipboardType::color:
        return Color(QColor(0xF5, 0x9E, 0x0B));
    case ClipboardType::link:
    case ClipboardType::file:
        return Color(QColor(0x10, 0xB9, 0x81));
    case ClipboardType::code:
        return Color(QColor(0x63, 0x66, 0xF1));
    }
    return Color::dsAccent();
}

QString clipKindSymbol(ClipboardType type)
{
    switch (type) {
    case ClipboardType::text:
        return QStringLiteral("text.alignleft");
    case ClipboardType::image:
        return QStringLiteral("photo");
    case ClipboardType::color:
        return QStringLiteral("drop");
    case ClipboardType::link:
        return QStringLiteral("link");
    case ClipboardType::code:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case ClipboardType::file:
        return QStringLiteral("doc.fill");
    }
    return QStringLiteral("doc.fill");
}

// ---- Model

DashboardClipListModel::DashboardClipListModel(MainDashboardModel& dashboard, PrivacySettings* privacy, QObject* parent)
    : QAbstractListModel(parent)
    , m_dashboard(dashboard)
    , m_privacy(privacy)
{
    reload();
}

bool DashboardClipListModel::isMasked(const ClipboardItem& item) const
{
    return m_privacy ? m_privacy->shouldMask(item) : item.isSensitive;
}

void DashboardClipListModel::reload()
{
    QList<ClipboardItem> items = m_dashboard.filteredItems();
    const bool sameRows = items.size() == m_items.size()
                          && std::equal(items.cbegin(), items.cend(), m_items.cbegin(),
                                        [](const ClipboardItem& a, const ClipboardItem& b) { return a.id == b.id; });
    if (sameRows) {
        m_items = std::move(items);
        if (!m_items.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1));
        return;
    }
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int DashboardClipListModel::rowOf(const QUuid& id) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return i;
    }
    return -1;
}

int DashboardClipListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant DashboardClipListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const ClipboardItem& item = m_items[index.row()];
    const bool masked = isMasked(item);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        // A masked clip shows, and tells, only its mask.
        const QString title = masked ? QString::fromUtf8(kMaskedText) : displayTitle(item).simplified();
        return title;
    }
    case Qt::AccessibleDescriptionRole:
    case SubtitleRole: {
        std::optional<QString> source;
        if (item.sourceAppName && !item.sourceAppName->isEmpty())
            source = *item.sourceAppName;
        return rowSubtitle(item, source, masked);
    }
    case ClipRole:
        return QVariant::fromValue(item);
    case MaskedRole:
        return masked;
    case SelectedRole:
        return m_dashboard.selectedItemID == item.id;
    case CheckedRole:
        return m_dashboard.multiSelectedIDs().contains(item.id);
    default:
        return {};
    }
}

Qt::ItemFlags DashboardClipListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList DashboardClipListModel::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData* DashboardClipListModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty() || indexes.first().row() >= m_items.size())
        return nullptr;
    auto* data = new QMimeData;
    data->setText(dragPayload(m_dashboard.dragIDs(m_items[indexes.first().row()])));
    return data;
}

Qt::DropActions DashboardClipListModel::supportedDragActions() const
{
    return Qt::CopyAction;
}

// ---- Delegate

DashboardClipDelegate::DashboardClipDelegate(Stand now, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_now(std::move(now))
{
}

QSize DashboardClipDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), kRowHeight};
}

void DashboardClipDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto item = index.data(DashboardClipListModel::ClipRole).value<ClipboardItem>();
    const bool masked = index.data(DashboardClipListModel::MaskedRole).toBool();
    const bool selected = index.data(DashboardClipListModel::SelectedRole).toBool();
    const bool checked = index.data(DashboardClipListModel::CheckedRole).toBool();
    const bool hovering = option.state & QStyle::State_MouseOver;
    const QWidget* widget = option.widget;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row = QRectF(option.rect).adjusted(12, 2, -12, -2);
    Color fill = Color::clear();
    if (selected)
        fill = Color::dsAccentTint();
    else if (checked)
        fill = Color::dsAccentTint().opacity(0.6);
    else if (hovering)
        fill = Color::dsSubtleFill();
    painter->fillPath(continuousRoundedRect(row, 8), fill.resolved(widget));
    if (selected || checked) {
        painter->setPen(QPen(Color::dsAccent().opacity(selected ? 0.45 : 0.25).resolved(widget), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(continuousRoundedRect(row.adjusted(0.5, 0.5, -0.5, -0.5), 7.5));
    }

    // The kind tile; a colour clip shows its colour.
    const QRectF tile(row.left() + 10, row.center().y() - 16, 32, 32);
    const Color kind = clipKindColor(item.type);
    const std::optional<ColorValue> swatch = item.type == ClipboardType::color && !masked ? parseColor(item.content)
                                                                                          : std::nullopt;
    if (swatch) {
        painter->fillPath(continuousRoundedRect(tile, 8), swatch->toQColor());
        painter->setPen(QPen(Color::dsBorder().resolved(widget), 1));
        painter->drawPath(continuousRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 7.5));
    } else {
        painter->fillPath(continuousRoundedRect(tile, 8), kind.opacity(0.12).resolved(widget));
        const qreal side = IconRegistry::sideForPointSize(13);
        IconRegistry::paint(*painter, QRectF(tile.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                            masked ? QStringLiteral("lock.fill") : clipKindSymbol(item.type), kind.resolved(widget));
    }

    const qreal textLeft = tile.right() + 12;
    qreal textRight = row.right() - 12;
    const QString age = relativeTimeText(item, m_now ? m_now() : Date());
    const QFont ageFont = systemFont(11);
    const qreal ageWidth = QFontMetricsF(ageFont).horizontalAdvance(age);
    painter->setFont(ageFont);
    painter->setPen(Color::tertiaryLabelColor().resolved(widget));
    painter->drawText(QRectF(textRight - ageWidth, row.top(), ageWidth, row.height() / 2 + 2),
                      Qt::AlignRight | Qt::AlignBottom, age);
    if (item.isPinned) {
        const qreal side = IconRegistry::sideForPointSize(11);
        IconRegistry::paint(*painter, QRectF(textRight - side, row.center().y() + 3, side, side),
                            QStringLiteral("star.fill"), Color::dsAmber().resolved(widget));
    }
    textRight -= ageWidth + 12;

    const QFont titleFont = systemFont(13, QFont::Medium);
    painter->setFont(titleFont);
    painter->setPen(Color::labelColor().resolved(widget));
    const QString title = index.data(Qt::DisplayRole).toString();
    painter->drawText(QRectF(textLeft, row.top(), textRight - textLeft, row.height() / 2 + 2),
                      Qt::AlignLeft | Qt::AlignBottom,
                      QFontMetricsF(titleFont).elidedText(title, Qt::ElideRight, textRight - textLeft));
    const QFont subtitleFont = systemFont(11);
    painter->setFont(subtitleFont);
    painter->setPen(Color::secondaryLabelColor().resolved(widget));
    const QString subtitle = index.data(DashboardClipListModel::SubtitleRole).toString();
    painter->drawText(QRectF(textLeft, row.center().y() + 3, textRight - textLeft, row.height() / 2 - 3),
                      Qt::AlignLeft | Qt::AlignTop,
                      QFontMetricsF(subtitleFont).elidedText(subtitle, Qt::ElideRight, textRight - textLeft));
    painter->restore();
}

// ---- View

DashboardClipListView::DashboardClipListView(MainDashboardModel& dashboard, DashboardClipListModel* model,
                                             QWidget* parent)
    : QListView(parent)
    , m_dashboard(dashboard)
    , m_model(model)
{
    setModel(model);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("Clip list"));
}

void DashboardClipListView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = indexAt(event->position().toPoint());
    m_pressPosition = event->position().toPoint();
    QListView::mousePressEvent(event);
}

void DashboardClipListView::mouseMoveEvent(QMouseEvent* event)
{
    // The list selects nothing of its own, so it starts its drags itself.
    if ((event->buttons() & Qt::LeftButton) && m_pressed.isValid()
        && (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        startDrag(Qt::CopyAction);
        m_pressed = QModelIndex();
        return;
    }
    QListView::mouseMoveEvent(event);
}

void DashboardClipListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex released = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !released.isValid() || released != m_pressed)
        return;
    int modifiers = MainDashboardModel::noModifier;
    if (event->modifiers() & Qt::ShiftModifier)
        modifiers |= MainDashboardModel::shiftModifier;
    if (event->modifiers() & Qt::ControlModifier)
        modifiers |= MainDashboardModel::commandModifier;
    m_dashboard.handleClick(m_model->items().at(released.row()), modifiers);
}

void DashboardClipListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        m_dashboard.copyOnDoubleClick(m_model->items().at(index.row()));
}

void DashboardClipListView::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & ~(Qt::KeypadModifier) || !m_dashboard.handleListKey(event->key())) {
        QListView::keyPressEvent(event);
        return;
    }
    if (m_dashboard.selectedItemID) {
        const int row = m_model->rowOf(*m_dashboard.selectedItemID);
        if (row >= 0)
            scrollTo(m_model->index(row));
    }
}

void DashboardClipListView::startDrag(Qt::DropActions)
{
    if (!m_pressed.isValid())
        return;
    QMimeData* data = m_model->mimeData({m_pressed});
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QRect rect = visualRect(m_pressed);
    QPixmap picture(rect.size() * devicePixelRatioF());
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    viewport()->render(&picture, QPoint(), QRegion(rect));
    drag->setPixmap(picture);
    drag->setHotSpot(mapFromGlobal(QCursor::pos()) - rect.topLeft());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace pindra
