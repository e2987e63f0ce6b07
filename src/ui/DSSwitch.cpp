#include "ui/DSSwitch.h"

#include "ui/DesignTokens.h"

#include <QPainter>

namespace pindra {

DSSwitch::DSSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DSSwitch::sizeHint() const
{
    return {38, 22};
}

void DSSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    const Color fill = isChecked() ? Color::dsAccent() : Color::adaptive(Color::dsGray200(), Color::dsGray800());
    // Off, the track keeps an outline so it reads on light surfaces too.
    painter.setPen(isChecked() ? QPen(Qt::NoPen) : QPen(Color::dsBorder().resolved(this), 1));
    painter.setBrush(fill.resolved(this));
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(QColor(Qt::white));
    painter.setPen(QPen(QColor(0, 0, 0, 30), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        painter.setPen(QPen(Color::dsAccent().opacity(0.5).resolved(this), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
    }
}

} // namespace pindra
