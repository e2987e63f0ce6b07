/*
 * Wraps text into a limited number of lines and shows it in two widgets: one paints the lines
 * itself, the other is a label whose text can be selected. Both keep the whole text and cut it
 * with clampedLines for the width at hand. A layout first asks heightForWidth, then gives a size,
 * and the lines are cut again for that size. The painting widget does this at each draw, while the
 * label stores the cut lines as its own text and so renews them at each resize.
 */
#include "ui/ClampedText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace pindra {

QStringList clampedLines(const QString& text, const QFont& font, int width, int maxLines, bool keepsLineBreaks)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0)
        return lines;
    QString flat = text;
    // One character replaces one, so positions reported by the layout stay valid in `flat`.
    // QTextLayout breaks at a line separator, not at a plain newline.
    flat.replace(u'\n', keepsLineBreaks ? QChar(QChar::LineSeparator) : QChar(u' '));
    QTextLayout layout(flat, font);
    // A long token (an address, a key) breaks anywhere rather than run out.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qsizetype lastStart = 0;
    qsizetype shownEnd = 0;
    // With no limit the loop ends when createLine runs out of text and returns an invalid line.
    while (maxLines <= 0 || lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines.append(flat.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed());
        lastStart = line.textStart();
        shownEnd = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // Whatever follows goes onto the last line, cut with an ellipsis (a
    // rest that happens to fit shows whole).
    if (shownEnd < flat.size() && !lines.isEmpty()) {
        // The rest begins at the start of the last line, not its end, so that line is measured
        // together with what follows. With one line allowed, "a" and "b" on separate lines become
        // "a b", whole if it fits. The 4000 characters bound the work on a very long text.
        const QString rest = flat.mid(lastStart, 4000).replace(QChar::LineSeparator, u' ').simplified();
        QString last = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
        if (!last.endsWith(QChar(0x2026)) && last != rest)
            last += QChar(0x2026);
        lines.last() = last;
    }
    return lines;
}

ClampedText::ClampedText(const QString& text, const QFont& font, const Color& color, int maxLines, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
    , m_maxLines(maxLines)
{
    setFont(font);
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // New text may need another number of lines, so the layout has to ask for the height again; a
    // new colour needs just a repaint.
    updateGeometry();
    update();
}

void ClampedText::setColor(const Color& color)
{
    m_color = color;
    update();
}

void ClampedText::setKeepsLineBreaks(bool keeps)
{
    m_keepsLineBreaks = keeps;
    updateGeometry();
    update();
}

QStringList ClampedText::linesForWidth(int width) const
{
    return clampedLines(m_text, font(), width, m_maxLines, m_keepsLineBreaks);
}

// A height one pixel short still counts: with lines of 20 pixels, 39 gives (39 + 1) / 20 = 2
// lines, but 38 gives 1. One line is kept however low the widget is.
QStringList ClampedText::shownLines() const
{
    // However little height the layout gave, the lines drawn end in "…"
    // rather than lose the ones below the edge.
    const int fitting = std::max(1, int((height() + 1) / lineHeight()));
    const int limit = m_maxLines > 0 ? std::min(m_maxLines, fitting) : fitting;
    return clampedLines(m_text, font(), width(), limit, m_keepsLineBreaks);
}

int ClampedText::lineHeight() const
{
    // Rounded up to whole pixels, so measuring and drawing advance by the same step. At least 1,
    // because shownLines divides by it.
    return std::max(1, int(std::ceil(QFontMetricsF(font()).lineSpacing())));
}

QSize ClampedText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The extra pixel keeps rounding from wrapping a text that just fits on one line. Beyond 300
    // pixels the text is expected to wrap.
    const int natural = int(std::ceil(metrics.horizontalAdvance(QString(m_text).replace(u'\n', u' ')))) + 1;
    const int width = std::min(natural, 300);
    return {width, heightForWidth(width)};
}

QSize ClampedText::minimumSizeHint() const
{
    return {20, lineHeight()};
}

int ClampedText::heightForWidth(int width) const
{
    // Counts the lines before any cut for height, since shownLines depends on the height being
    // asked for here. Empty text still takes one line.
    const qsizetype lines = std::max<qsizetype>(1, linesForWidth(width).size());
    return int(lines) * lineHeight();
}

void ClampedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color.resolved(this));
    const QFontMetricsF metrics(font());
    // drawText at a point places the baseline there, so the first line starts one ascent down.
    qreal y = metrics.ascent();
    for (const QString& line : shownLines()) {
        painter.drawText(QPointF(0, y), line);
        y += lineHeight();
    }
}

void ClampedText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

SelectableClampedText::SelectableClampedText(const QString& text, const QFont& font, const Color& color, int maxLines,
                                             QWidget* parent)
    : QLabel(parent)
    , m_text(text)
    , m_color(color)
    , m_maxLines(maxLines)
{
    setFont(font);
    // Without this QLabel would guess the format and could render text that looks like markup.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    showLines();
}

void SelectableClampedText::setFullText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    showLines();
    updateGeometry();
}

void SelectableClampedText::showLines()
{
    // The label's own text is the cut version, so copying gives what is seen; m_text stays whole
    // for the next cut. A width of 0 is raised to 1, as clampedLines would return nothing for it.
    setText(clampedLines(m_text, font(), std::max(1, width()), m_maxLines, /*keepsLineBreaks=*/true).join(u'\n'));
    setAccessibleName(m_text);
}

QSize SelectableClampedText::sizeHint() const
{
    const int width = std::min(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))) + 1, 300);
    return {width, heightForWidth(width)};
}

QSize SelectableClampedText::minimumSizeHint() const
{
    return {20, int(std::ceil(QFontMetricsF(font()).lineSpacing()))};
}

int SelectableClampedText::heightForWidth(int width) const
{
    const qsizetype lines = std::max<qsizetype>(
        1, clampedLines(m_text, font(), width, m_maxLines, /*keepsLineBreaks=*/true).size());
    // Rounds the total once, not each line: three lines of 16.4 pixels give 50, not 51.
    return int(std::ceil(lines * QFontMetricsF(font()).lineSpacing()));
}

void SelectableClampedText::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // Replacing the label's text here does not change the size hints, which are worked out from
    // m_text, so a resize does not feed back into another.
    showLines();
}

void SelectableClampedText::paintEvent(QPaintEvent* event)
{
    // Resolved at each draw, so a change of appearance shows at once.
    const QColor color = m_color.resolved(this);
    // Setting a palette asks for another repaint, so it is done just when the colour differs.
    if (palette().color(QPalette::WindowText) != color) {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, color);
        colours.setColor(QPalette::Text, color);
        setPalette(colours);
    }
    QLabel::paintEvent(event);
}

} // namespace pindra
