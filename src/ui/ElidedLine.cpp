#include "ui/ElidedLine.h"

#include <QEvent>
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
    if (text == m_text)
        return;
    m_text = text;
    m_textWidth = -1;
    m_elidedWidth = -1;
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

int ElidedLine::textWidth() const
{
    if (m_textWidth < 0)
        m_textWidth = QFontMetrics(font()).horizontalAdvance(beginning(m_text, kMeasuredCharacters));
    return m_textWidth;
}

QSize ElidedLine::sizeHint() const
{
    return {textWidth() + 1, QFontMetrics(font()).height()};
}

void ElidedLine::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        m_textWidth = -1;
        m_elidedWidth = -1;
    }
    QWidget::changeEvent(event);
}

QSize ElidedLine::minimumSizeHint() const
{
    return {0, QFontMetrics(font()).height()};
}

void ElidedLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color.resolved(this));
    if (m_elidedWidth != width()) {
        m_elidedWidth = width();
        // A text that fits is drawn whole without measuring it again. Every
        // character is at least a pixel wide.
        m_elided = m_text.size() <= kMeasuredCharacters && textWidth() <= width()
                       ? m_text
                       : QFontMetrics(font()).elidedText(beginning(m_text, std::max<qsizetype>(width(), 64)),
                                                         Qt::ElideRight, width());
    }
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_elided);
}

} // namespace pindra
