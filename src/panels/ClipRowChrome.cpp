/*
 * Draws the rounded background behind a clip row from two flags, selected and hovered. Enter and
 * leave events feed the hover flag, the setters ask for a repaint, and painting works the colour
 * out again from the flags, so no colour is stored. The static helpers give rows one set of fonts
 * and one text column layout.
 */
#include "panels/ClipRowChrome.h"

#include "core/ClipboardManager.h"

#include "ui/Painting.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace pindra {

QImage linkMediaImage(ClipboardManager& manager, const std::optional<QString>& name)
{
    // A name such as "a/b.png" gives a null image before the manager is asked.
    if (!name || name->isEmpty() || name->contains(QLatin1Char('/')))
        return {};
    return manager.mediaImage(*name);
}

ClipRowChrome::ClipRowChrome(bool isSelected, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_isSelected(isSelected)
{
    setAttribute(Qt::WA_Hover);
    m_layout->setContentsMargins(8, 7, 8, 7);
    m_layout->setSpacing(10);
}

Color ClipRowChrome::fill(bool isSelected, bool hovering)
{
    // Selection wins over hover, so a selected row keeps its tint under the pointer.
    if (isSelected)
        return Color::dsAccentTint();
    if (hovering)
        return Color::dsSubtleFill();
    return Color::clear();
}

QFont ClipRowChrome::titleFont()
{
    return systemFont(13, QFont::Medium);
}

QFont ClipRowChrome::metaFont()
{
    return systemFont(11);
}

Color ClipRowChrome::metaColor()
{
    return Color::tertiaryLabelColor();
}

QVBoxLayout* ClipRowChrome::newTextColumn(QWidget* parent)
{
    auto* column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    return column;
}

void ClipRowChrome::setSelected(bool isSelected)
{
    m_isSelected = isSelected;
    update();
}

void ClipRowChrome::setHovering(bool hovering)
{
    if (m_isHovering == hovering)
        return;
    // The flag is set before hoverChanged(), so an override that reads isHovering() sees the new
    // state.
    m_isHovering = hovering;
    hoverChanged();
    update();
}

void ClipRowChrome::paintEvent(QPaintEvent*)
{
    const QColor color = backgroundFill().resolved(this);
    if (color.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), kRadius), color);
}

void ClipRowChrome::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void ClipRowChrome::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

} // namespace pindra
