#include "ui/DSDropDown.h"

#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"
#include "ui/WheelFocus.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pindra {

namespace {

constexpr qreal kTextInset = 10;
constexpr qreal kChevronArea = 24;
constexpr int kHeight = 26;

} // namespace

DSDropDown::DSDropDown(const QString& accessibleName, QWidget* parent)
    : QComboBox(parent)
{
    if (!accessibleName.isEmpty())
        setAccessibleName(accessibleName);
    setFont(systemFont(13));
    setFocusPolicy(Qt::StrongFocus);
    takeWheelOnlyWithFocus(*this);
}

QSize DSDropDown::sizeHint() const
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    return {int(std::ceil(widest + kTextInset + kChevronArea)), kHeight};
}

void DSDropDown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::min<qreal>(7, frame.height() / 2);
    const QPainterPath shape = continuousRoundedRect(frame, radius);
    // The secondary button's bezel, so pickers sit beside buttons as one family.
    painter.fillPath(shape, Color::adaptive(Color::white(), Color::dsGray900()).resolved(this));
    const QColor line = hasFocus() ? Color::dsAccent().resolved(this)
                                   : Color::adaptive(Color::dsGray300(), Color::dsGray700()).resolved(this);
    painter.strokePath(shape, QPen(line, hasFocus() ? 1.5 : 1));
    const QColor label = isEnabled() ? Color::labelColor().resolved(this) : Color::tertiaryLabelColor().resolved(this);
    painter.setPen(label);
    painter.setFont(font());
    const QRectF textBox(kTextInset, 0, width() - kTextInset - kChevronArea, height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font()).elidedText(currentText(), Qt::ElideRight, textBox.width()));
    IconRegistry::paint(painter, QRectF(width() - kChevronArea + 5, height() / 2.0 - 6, 12, 12),
                        QStringLiteral("chevron.up.chevron.down"), Color::secondaryLabelColor().resolved(this));
}

} // namespace pindra
