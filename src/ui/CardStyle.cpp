/*
 * Paints a rounded, outlined card and holds one content widget inside it. The constructor hands
 * the content to a layout whose margins are the padding, and painting fetches the look afresh and
 * resolves its colours against this widget each time.
 */
#include "ui/CardStyle.h"

#include "ui/Painting.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace pindra {

CardStyleLook cardStyleLook()
{
    CardStyleLook look;
    look.fill = Color(Color::white().light(), Color::rgb(24, 24, 27));
    look.stroke = Color(Color::rgb(229, 231, 235), Color::rgb(46, 46, 50));
    return look;
}

CardStyle::CardStyle(QWidget* content, qreal padding, qreal cornerRadius, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_cornerRadius(cornerRadius)
{
    auto* layout = new QVBoxLayout(this);
    // Half the stroke stays outside the fill: room for it at the edges.
    const int inset = int(std::ceil(padding));
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(0);
    // A null content gives an empty card that still paints.
    if (m_content)
        layout->addWidget(m_content);
}

void CardStyle::paintEvent(QPaintEvent*)
{
    const CardStyleLook look = cardStyleLook();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on the box edge, so the box moves in by half the stroke. At 0.8 wide
    // and 100 across, the box runs from 0.4 to 99.6 and the stroke reaches exactly 0 and 100,
    // unclipped.
    const qreal half = look.strokeWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    const QPainterPath shape = continuousRoundedRect(box, m_cornerRadius);
    painter.fillPath(shape, look.fill.resolved(this));
    QPen pen(look.stroke.resolved(this), look.strokeWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(shape, pen);
}

} // namespace pindra
