#include "ui/DSSwitch.h"

#include "ui/DesignTokens.h"
#include "ui/FocusRing.h"

#include <QPainter>

namespace pindra {

namespace {

constexpr int kRingRoom = 3;

} // namespace

DSSwitch::DSSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    // Tab reaches it and shows the ring; a click flips it and leaves the
    // focus where it was.
    setFocusPolicy(Qt::TabFocus);
    installKeyboardActivation();
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DSSwitch::sizeHint() const
{
    // A 36 x 20 track with room for the focus ring around it.
    return {36 + 2 * kRingRoom, 20 + 2 * kRingRoom};
}

void DSSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF track = QRectF(rect()).adjusted(kRingRoom, kRingRoom, -kRingRoom, -kRingRoom);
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
        painter.setOpacity(1);
        // Around the track, a point away from it, so it shows on and off.
        paintFocusRing(painter, FocusRingShape::pill(QRectF(rect())), appearanceName(this));
    }
}

} // namespace pindra
