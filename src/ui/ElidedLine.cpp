#include "ui/ElidedLine.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace pindra {

ElidedLine::ElidedLine(const QString& text, const QFont& font, const Color& color, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void ElidedLine::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

namespace {

// A line shows a few hundred characters at most, so a long text (a whole
// clip) is measured and cut on its beginning: shaping all of it would cost
// more than the rest of a list row.
constexpr qsizetype kMeasuredCharacters = 256;

QString beginning(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length) + QChar(0x2026);
}

} // namespace

QSize ElidedLine::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(beginning(m_text, kMeasuredCharacters)) + 1, metrics.height()};
}

QSize ElidedLine::minimumSizeHint() const
{
    return {0, QFontMetrics(font()).height()};
}

void ElidedLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color.resolved(this));
    // Every character is at least a pixel wide.
    const QString shown = QFontMetrics(font()).elidedText(beginning(m_text, std::max<qsizetype>(width(), 64)),
                                                          Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace pindra
