#include "settings/views/SettingsSidebar.h"

#include "ui/RadioGroup.h"

#include "settings/views/SettingsComponents.h"
#include "ui/IconRegistry.h"

#include <QButtonGroup>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pindra {

namespace {

Color tileColor(SettingsPane pane)
{
    const QString tint = settings_pane::tint(pane);
    if (tint == u"blue")
        return Color::blue();
    if (tint == u"green")
        return Color::green();
    if (tint == u"purple")
        return Color::purple();
    if (tint == u"pink")
        return Color::pink();
    return Color::gray();
}

} // namespace

SettingsSidebarRow::SettingsSidebarRow(SettingsPane pane, QWidget* parent)
    : QAbstractButton(parent)
    , m_pane(pane)
{
    setText(settings_pane::title(pane));
    setAccessibleName(settings_pane::title(pane));
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(systemFont(13));
}

void SettingsSidebarRow::setBadge(const std::optional<QString>& badge)
{
    m_badge = badge;
    setAccessibleDescription(badge ? u"%1 update available"_s.arg(*badge) : QString());
    update();
}

QSize SettingsSidebarRow::sizeHint() const
{
    return {200, 32};
}

void SettingsSidebarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0, 1, 0, -1);
    if (isChecked() || m_hovering) {
        QPainterPath path;
        path.addRoundedRect(box, 7, 7);
        const Color fill = isChecked() ? Color::dsAccentTint() : Color::dsHoverFill();
        painter.fillPath(path, fill.resolved(this));
    }
    // The tile: the tint's gentle top-to-bottom gradient behind a white symbol.
    const QRectF tile(box.left() + 8, box.center().y() - 11, 22, 22);
    const QColor base = tileColor(m_pane).resolved(this);
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, base.lighter(115));
    gradient.setColorAt(1, base.darker(108));
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 6, 6);
    painter.fillPath(tilePath, gradient);
    IconRegistry::paint(painter, tile.adjusted(5, 5, -5, -5), settings_pane::icon(m_pane), Qt::white);

    const QColor ink = (isChecked() ? Color::dsAccent() : Color::labelColor()).resolved(this);
    painter.setPen(isChecked() ? Color::labelColor().resolved(this) : ink);
    QFont font = systemFont(13, isChecked() ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    QRectF textBox(tile.right() + 10, box.top(), box.width() - tile.right() - 18, box.height());
    if (m_badge) {
        const QFont badgeFont = systemFont(11, QFont::DemiBold);
        const QFontMetricsF metrics(badgeFont);
        const qreal w = std::max<qreal>(18, metrics.horizontalAdvance(*m_badge) + 10);
        const QRectF pill(box.right() - 8 - w, box.center().y() - 9, w, 18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::dsRed().resolved(this));
        painter.drawRoundedRect(pill, 9, 9);
        painter.setPen(Qt::white);
        painter.setFont(badgeFont);
        painter.drawText(pill, Qt::AlignCenter, *m_badge);
        textBox.setRight(pill.left() - 6);
        painter.setFont(font);
        painter.setPen(Color::labelColor().resolved(this));
    }
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(textBox.width())));
    if (hasFocus()) {
        QColor ring = Color::dsAccent().resolved(this);
        ring.setAlphaF(0.5);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 7, 7);
    }
}

void SettingsSidebarRow::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    update();
}

void SettingsSidebarRow::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
}

SettingsSidebar::SettingsSidebar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"SettingsSidebar"_s);
    setAccessibleName(u"Settings"_s);
    setFixedWidth(220);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 14, 10, 14);
    layout->setSpacing(4);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const SettingsPane pane : settings_pane::allCases()) {
        auto* row = new SettingsSidebarRow(pane, this);
        group->addButton(row);
        layout->addWidget(row);
        m_rows << row;
        connect(row, &QAbstractButton::clicked, this, [this, pane] { Q_EMIT paneChosen(pane); });
    }
    layout->addStretch(1);
    makeRadioGroup(group->buttons(), QAccessible::PageTab);
}

void SettingsSidebar::setSelected(SettingsPane pane)
{
    if (SettingsSidebarRow* r = row(pane))
        r->setChecked(true);
}

void SettingsSidebar::setBadge(SettingsPane pane, const std::optional<QString>& badge)
{
    if (SettingsSidebarRow* r = row(pane))
        r->setBadge(badge);
}

SettingsSidebarRow* SettingsSidebar::row(SettingsPane pane) const
{
    for (SettingsSidebarRow* r : m_rows) {
        if (r->pane() == pane)
            return r;
    }
    return nullptr;
}

void SettingsSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), settings_colors::sidebarBackground().resolved(this));
    painter.setPen(settings_colors::cardBorder().resolved(this));
    painter.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
}

} // namespace pindra
