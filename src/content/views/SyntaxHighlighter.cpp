/*
 * Shows code in a read-only text view inside a rounded box that the widget paints itself. The
 * constructor and setCode() store the code and its language and call rebuild(), which has the text
 * split into runs and inserts each with the format of its token kind. The size hint is measured
 * from the finished document, so rebuild() ends by telling the parent layout that it changed.
 */
#include "content/views/SyntaxHighlighter.h"

#include "content/SyntaxHighlighter.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

namespace pindra {

namespace {

// Sets only what the style gives; a token without a colour or bold keeps the document's font and
// the palette's text colour.
QTextCharFormat formatFor(TokenKind kind)
{
    QTextCharFormat format;
    const TokenStyle style = tokenStyle(kind);
    if (style.foreground)
        format.setForeground(*style.foreground);
    if (style.bold)
        format.setFontWeight(QFont::Bold);
    return format;
}

} // namespace

SyntaxHighlighter::SyntaxHighlighter(const QString& code, const QString& language, QWidget* parent)
    : QWidget(parent)
    , m_code(code)
    , m_language(language)
    , m_text(new QTextEdit(this))
    , m_cornerRadius(kCodeBoxCornerRadius)
{
    m_text->setReadOnly(true);
    // Must follow setReadOnly(), which sets the interaction flags itself and would drop selection
    // by keyboard.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setLineWrapMode(QTextEdit::NoWrap);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setFrameShape(QFrame::NoFrame);
    // The box is painted here; the text view draws only its text on it.
    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::Base, Qt::transparent);
    m_text->setPalette(textPalette);
    m_text->viewport()->setAutoFillBackground(false);

    // The fixed-pitch family at the size of body text.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The point size is -1 when the application font is set in pixels; the fixed font then keeps
    // its own size.
    if (const qreal bodySize = QGuiApplication::font().pointSizeF(); bodySize > 0)
        font.setPointSizeF(bodySize);
    m_text->document()->setDefaultFont(font);
    m_text->document()->setDocumentMargin(kCodeBoxPadding);

    auto* layout = new QHBoxLayout(this);
    // Rounded up to whole pixels so that the text view does not cover the border, even one of a
    // fractional width.
    const int inset = int(std::ceil(kCodeBoxBorderWidth));
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addWidget(m_text);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rebuild();
}

void SyntaxHighlighter::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void SyntaxHighlighter::setCode(const QString& code, const QString& language)
{
    m_code = code;
    m_language = language;
    rebuild();
}

const QTextDocument* SyntaxHighlighter::document() const
{
    return m_text->document();
}

bool SyntaxHighlighter::isDarkAppearance() const
{
    // Lightness runs from 0 to 255, so 127 still counts as dark and 128 as light.
    return palette().color(QPalette::Window).lightness() < 128;
}

void SyntaxHighlighter::rebuild()
{
    const HighlightedCode highlighted = highlightCode(m_code, m_language);
    QTextDocument* document = m_text->document();
    document->clear();

    QTextCursor cursor(document);
    // One edit block groups the insertions, so the document is laid out once at the end and not
    // after each run.
    cursor.beginEditBlock();
    // Positions count in highlighted.text, not in m_code. Text that no run covers would be missing
    // from the view, so the runs must cover it all, in order and without overlap.
    for (const HighlightRun& run : highlighted.runs)
        cursor.insertText(highlighted.text.sliced(run.start, run.length), formatFor(run.kind));

    QTextBlockFormat spacing;
    spacing.setLineHeight(kCodeLineSpacing, QTextBlockFormat::LineDistanceHeight);
    // Line feeds in the inserted text start new blocks, so the spacing is merged at the end over
    // the whole document to reach each of them.
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(spacing);
    cursor.endEditBlock();
    // The view's own cursor moved along with the inserted text: back to the
    // start, so a box shorter than the code shows its first lines.
    m_text->moveCursor(QTextCursor::Start);
    m_text->verticalScrollBar()->setValue(0);
    m_text->horizontalScrollBar()->setValue(0);

    updateGeometry();
}

QSize SyntaxHighlighter::sizeHint() const
{
    const int inset = 2 * int(std::ceil(kCodeBoxBorderWidth));
    const QSizeF content = m_text->document()->size();
    int height = int(std::ceil(content.height())) + inset;
    // A visible scroll bar takes its height from the text view, so it is added on top to keep the
    // last line uncovered.
    if (m_text->horizontalScrollBar()->isVisible())
        height += m_text->horizontalScrollBar()->sizeHint().height();
    return {int(std::ceil(m_text->document()->idealWidth())) + inset, height};
}

QSize SyntaxHighlighter::minimumSizeHint() const
{
    const int side = int(2 * (m_cornerRadius + kCodeBoxBorderWidth));
    return {side, side};
}

void SyntaxHighlighter::paintEvent(QPaintEvent*)
{
    const CodeBoxColors colors = codeBoxColors(isDarkAppearance());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke sits inside the outline, so it is never clipped away.
    const qreal half = kCodeBoxBorderWidth / 2;
    const QRectF outline = QRectF(rect()).adjusted(half, half, -half, -half);
    QPainterPath path;
    path.addRoundedRect(outline, m_cornerRadius, m_cornerRadius);
    painter.fillPath(path, colors.background);
    painter.setPen(QPen(colors.border, kCodeBoxBorderWidth));
    painter.drawPath(path);
}

void SyntaxHighlighter::changeEvent(QEvent* event)
{
    // Only the box depends on the palette's lightness; the token formats depend on the kind alone,
    // so a repaint does and no rebuild is needed.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace pindra
