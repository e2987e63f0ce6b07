#include "settings/views/SettingsComponents.h"

#include "backup/views/CloudBackupSection.h"
#include "settings/SettingsChoices.h"
#include "ui/DSLabels.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pindra {

namespace settings_colors {
Color sidebarBackground()
{
    return Color(Color::rgb(249, 250, 251), Color::rgb(20, 20, 22));
}
Color paneBackground()
{
    return Color(Color::rgb(255, 255, 255), Color::rgb(24, 24, 27));
}
Color cardFill()
{
    return Color(Color::rgb(249, 250, 251), QColor(255, 255, 255, 13));
}
Color cardBorder()
{
    return Color(Color::rgb(229, 231, 235), Color::rgb(46, 46, 50));
}
} // namespace settings_colors

ChoiceButton::ChoiceButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_timing(AnimationTimings::none())
{
    setCheckable(true);
    connect(&m_look, &AnimatedValue::stepped, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::toggled, this,
            [this](bool on) { m_look.moveTo(on ? 1 : 0, std::exchange(m_timing, AnimationTimings::none())); });
}

void ChoiceButton::setChosen(bool chosen, const Animation& timing)
{
    m_timing = isVisible() ? timing : AnimationTimings::none();
    setChecked(chosen);
    m_timing = AnimationTimings::none();
}

DSText* settingsText(const QString& text, qreal size, QFont::Weight weight, const Color& color, bool wraps,
                     QWidget* parent)
{
    auto* label = new DSText(text, systemFont(size, weight), color, parent);
    if (wraps) {
        label->setWraps(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    return label;
}

SettingsRowLabel::SettingsRowLabel(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_title = settingsText(title, 13, QFont::Normal, Color::labelColor(), true, this);
    layout->addWidget(m_title);
    if (!subtitle.isEmpty())
        layout->addWidget(settingsText(subtitle, 11, QFont::Normal, Color::secondaryLabelColor(), true, this));
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString SettingsRowLabel::title() const
{
    return m_title->text();
}

void SettingsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    painter.fillPath(path, settings_colors::cardFill().resolved(this));
    painter.setPen(QPen(settings_colors::cardBorder().resolved(this), 1));
    painter.drawPath(path);
    // Lines between the visible rows, inset from the leading edge.
    const QList<QWidget*> rows = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QList<QWidget*> visible;
    for (QWidget* row : rows) {
        if (row->isVisible())
            visible << row;
    }
    std::sort(visible.begin(), visible.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    for (qsizetype i = 1; i < visible.size(); ++i) {
        const qreal y = visible[i]->geometry().top() - 0.5;
        painter.drawLine(QPointF(14, y), QPointF(width() - 14, y));
    }
}

SettingsSection::SettingsSection(const QString& header, QWidget* parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    if (!header.isEmpty()) {
        auto* title = settingsText(header, 13, QFont::DemiBold, Color::labelColor(), false, this);
        title->setContentsMargins(4, 0, 0, 0);
        title->setAccessibleName(header);
        m_layout->addWidget(title);
    }
    m_card = new SettingsCard(this);
    m_rows = new QVBoxLayout(m_card);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_layout->addWidget(m_card);
}

QWidget* SettingsSection::makeRow(QWidget* label, QWidget* trailing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 9, 14, 9);
    layout->setSpacing(16);
    if (label)
        layout->addWidget(label, 1);
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignVCenter | Qt::AlignRight);
    return row;
}

void SettingsSection::addRow(QWidget* row)
{
    row->setParent(m_card);
    m_rows->addWidget(row);
    ++m_count;
}

void SettingsSection::setFooter(QWidget* footer)
{
    footer->setContentsMargins(4, 0, 4, 0);
    m_layout->addWidget(footer);
}

void SettingsSection::setFooterText(const QString& text)
{
    setFooter(settingsText(text, 11, QFont::Normal, Color::secondaryLabelColor(), true, this));
}

BackupSwitch* makeSettingsSwitch(const QString& accessibleName, bool on, std::function<void(bool)> changed,
                                 QWidget* parent)
{
    auto* toggle = new BackupSwitch(parent);
    toggle->setChecked(on);
    toggle->setAccessibleName(accessibleName);
    QObject::connect(toggle, &QAbstractButton::clicked, toggle, [changed = std::move(changed)](bool checked) {
        if (changed)
            changed(checked);
    });
    return toggle;
}

QWidget* toggleRow(const QString& title, const QString& subtitle, bool on, std::function<void(bool)> changed,
                   BackupSwitch** switchOut)
{
    BackupSwitch* toggle = makeSettingsSwitch(title, on, std::move(changed));
    if (switchOut)
        *switchOut = toggle;
    return SettingsSection::makeRow(new SettingsRowLabel(title, subtitle), toggle);
}

QWidget* buttonRow(const QString& title, const QString& subtitle, QWidget* control)
{
    return SettingsSection::makeRow(new SettingsRowLabel(title, subtitle), control);
}

SettingsPicker::SettingsPicker(const QString& accessibleName, const QList<SettingsChoice>& choices, qint64 value,
                               std::function<void(qint64)> changed, QWidget* parent)
    : DSDropDown(accessibleName, parent)
    , m_choices(choices)
{
    for (const SettingsChoice& choice : choices)
        addItem(choice.label, choice.value);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    showValue(value);
    connect(this, &QComboBox::activated, this, [this, changed = std::move(changed)](int index) {
        if (changed && index >= 0 && index < m_choices.size())
            changed(m_choices[index].value);
    });
}

void SettingsPicker::showValue(qint64 value)
{
    setCurrentIndex(history_choices::indexOf(m_choices, value).value_or(-1));
}

SettingsTextButton::SettingsTextButton(const QString& text, Role role, QWidget* parent)
    : QAbstractButton(parent)
    , m_role(role)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFont(systemFont(13, QFont::Medium));
    setFocusPolicy(Qt::StrongFocus);
}

QSize SettingsTextButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 10};
}

void SettingsTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Color ink = m_role == Role::destructive ? Color::dsRed() : Color::dsAccent();
    QColor color = ink.resolved(this);
    if (!isEnabled())
        color = Color::tertiaryLabelColor().resolved(this);
    if ((m_hovering && isEnabled()) || isDown()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        QColor fill = color;
        fill.setAlphaF(isDown() ? 0.16 : 0.09);
        painter.fillPath(path, fill);
    }
    if (hasFocus()) {
        QColor ring = Color::dsAccent().resolved(this);
        ring.setAlphaF(0.5);
        painter.setPen(QPen(ring, 1.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void SettingsTextButton::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    update();
}

void SettingsTextButton::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
}

QWidget* statusLabel(const QString& text, bool isProblem, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const Color tint = isProblem ? Color::orange() : Color::green();
    layout->addWidget(
        new SymbolView(isProblem ? u"exclamationmark.triangle.fill"_s : u"checkmark.circle.fill"_s, 12, tint, widget),
        0, Qt::AlignTop);
    layout->addWidget(settingsText(text, 12, QFont::Normal, tint, true, widget), 1);
    widget->setAccessibleName(text);
    return widget;
}

} // namespace pindra
