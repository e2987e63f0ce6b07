/*
 * Paints and sizes the small widgets of a detail pane: coloured labels, cards, pictures, swatches
 * and numbered text. Appearance-dependent colours are resolved inside the paint code, so a switch
 * between light and dark shows at the next paint without rebuilding a widget. The picture and the
 * text box derive their height from the width a layout offers, within fixed limits. The text box
 * depends on the order in its constructor: fill and format the text, measure it, build the gutter
 * from the finished document, then settle the size of the scrolled content, which the height
 * calculation reads later.
 */
#include "dashboard/views/detail/DetailWidgets.h"

#include "ui/ClipImage.h"
#include "ui/FocusRing.h"
#include "ui/PageParts.h"
#include "ui/Painting.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>

#include <cmath>

namespace pindra {

namespace {

// Line numbers beside a text edit, one per block, at the blocks' heights.
class LineGutter : public QWidget {
public:
    LineGutter(QTextEdit* text, QWidget* parent)
        : QWidget(parent)
        , m_text(text)
    {
        // The width below and the painting both use this font, so it has to be set before the
        // digits are measured.
        setFont(monospacedSystemFont(11));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Counted once, here, so the document must already hold its lines. With 120 lines the
        // widest number has 3 digits, and the gutter becomes 8 plus the rounded-up width of "000".
        // Lines added later would not widen it.
        const int count = m_text->document()->blockCount();
        const int digits = int(QString::number(count).size());
        setFixedWidth(8 + int(std::ceil(QFontMetricsF(font()).horizontalAdvance(QString(digits, u'0')))));
    }

protected:
    // Walks all blocks in document order and asks the text's own layout where each one sits, so
    // the numbers follow whatever line spacing and margins the document has.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor color = Color::tertiaryLabelColor().resolved(this);
        // Scales the alpha the colour already has instead of replacing it, so a translucent label
        // colour stays proportionally lighter.
        color.setAlphaF(color.alphaF() * 0.65f);
        painter.setPen(color);
        painter.setFont(font());
        const QTextDocument* document = m_text->document();
        QAbstractTextDocumentLayout* layout = document->documentLayout();
        // Both y() values are in the coordinates of the shared parent. Their difference, plus the
        // text edit's frame, turns a document height into a gutter height. This holds because the
        // text edit itself never scrolls.
        const qreal offset = m_text->y() + m_text->frameWidth() - y();
        const QFontMetricsF metrics(font());
        int number = 1;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++number) {
            const QRectF box = layout->blockBoundingRect(block);
            // Only the first visual line of a block gives the baseline. A block without a laid-out
            // line gets an invalid QTextLine, and its number then falls back to the top of the
            // block.
            const QTextLine first = block.layout()->lineAt(0);
            const qreal baseline = offset + box.top() + (first.isValid() ? first.y() + first.ascent() : 0);
            const QString text = QString::number(number);
            // Right-aligned: each number starts its own width before the right edge, so units
            // stand under units, and the spare 8 stays on the left.
            painter.drawText(QPointF(width() - metrics.horizontalAdvance(text), baseline), text);
        }
    }

private:
    QTextEdit* m_text;
};

// A thin vertical rule at 40 % of the hairline colour.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor color = Color::dsBorder().resolved(this);
        color.setAlphaF(color.alphaF() * 0.4f);
        painter.fillRect(rect(), color);
    }
};

// A light and dark pair, in that order. The painting code picks one through resolved().
Color boxFill()
{
    return Color(Color::rgb(249, 250, 251), Color::rgb(24, 24, 27));
}

Color boxHairline()
{
    return Color(Color::rgb(229, 231, 235), Color::rgb(38, 38, 41));
}

} // namespace

TokenLabel::TokenLabel(const QString& text, const QFont& font, const Color& color, QWidget* parent)
    : QLabel(parent)
    , m_color(color)
{
    // Text that looks like markup is shown literally instead of being detected as rich text.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
}

// Brings the palette up to date just before QLabel draws with it. The comparison matters:
// setPalette() asks for another repaint, so setting it on every paint would keep the label
// repainting without end.
void TokenLabel::paintEvent(QPaintEvent* event)
{
    const QColor color = m_color.resolved(this);
    if (palette().color(QPalette::WindowText) != color) {
        QPalette colors = palette();
        colors.setColor(QPalette::WindowText, color);
        colors.setColor(QPalette::Text, color);
        setPalette(colors);
    }
    QLabel::paintEvent(event);
}

DetailCard::DetailCard(QWidget* content, int padding, qreal radius, const Color& fill, const Color& border,
                       qreal borderWidth, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(fill)
    , m_border(border)
    , m_borderWidth(borderWidth)
{
    // Adding the content to this layout makes the card its parent, so the content is deleted along
    // with the card.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    layout->addWidget(content);
}

Color DetailCard::cardFill()
{
    return Color(Color::white().light(), Color::rgb(0x18, 0x18, 0x1B));
}

void DetailCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), m_radius), m_fill.resolved(this));
    if (m_borderWidth > 0) {
        // A pen is centred on its path, so the path moves in by half the pen width to keep the
        // whole border inside the widget. With a width of 1 and a radius of 12 the path is inset
        // by 0.5 and has a radius of 11.5, which keeps its corners parallel to those of the fill.
        const qreal half = m_borderWidth / 2;
        painter.setPen(QPen(m_border.resolved(this), m_borderWidth));
        painter.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), m_radius - half));
    }
}

RoundedPicture::RoundedPicture(const QImage& image, int maxHeight, qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_image(image)
    , m_maxHeight(maxHeight)
    , m_radius(radius)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void RoundedPicture::setStroke(const Color& color, qreal width)
{
    m_stroke = color;
    m_strokeWidth = width;
    // A repaint is enough, as the stroke has no part in the size calculation.
    update();
}

// Takes the smallest of the height in proportion to the width, the limit and the picture's own
// height. An 800 by 400 picture with a limit of 300 gets 200 at width 400, and 300 at width 1000,
// where proportion alone would give 500. A null picture takes no height.
int RoundedPicture::heightForWidth(int width) const
{
    if (m_image.isNull() || m_image.width() <= 0)
        return 0;
    const qreal natural = qreal(width) * m_image.height() / m_image.width();
    return int(std::ceil(std::min<qreal>({natural, qreal(m_maxHeight), qreal(m_image.height())})));
}

QSize RoundedPicture::sizeHint() const
{
    return {300, heightForWidth(300)};
}

QRectF RoundedPicture::pictureRect() const
{
    if (m_image.isNull())
        return {};
    QRectF fitted = contentRect(m_image.size(), QRectF(rect()), ContentMode::fit);
    // Never larger than the picture itself.
    if (fitted.width() > m_image.width() || fitted.height() > m_image.height())
        fitted = QRectF(QPointF(), QSizeF(m_image.size()));
    // Centred sideways but held to the top. A 100 by 50 picture in a widget 300 wide keeps its
    // size and starts at x = 100.
    fitted.moveLeft((width() - fitted.width()) / 2);
    fitted.moveTop(0);
    return fitted;
}

void RoundedPicture::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target = pictureRect();
    const QPainterPath shape = continuousRoundedRect(target, m_radius);
    // The clip is confined to the image. If it stayed on, it would cut off the outer half of the
    // stroke, which runs along the same path.
    painter.save();
    painter.setClipPath(shape);
    painter.drawImage(target, m_image);
    painter.restore();
    if (m_stroke) {
        painter.setPen(QPen(m_stroke->resolved(this), m_strokeWidth));
        painter.drawPath(shape);
    }
}

LargeColorSwatch::LargeColorSwatch(const QColor& color, int height, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LargeColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the 1-wide outline covers whole pixels at the edge instead
    // of being cut in half.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(box, 12);
    painter.fillPath(shape, m_color);
    QColor outline = Color::gray().resolved(this);
    outline.setAlphaF(0.25f);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(shape);
}

NumberedTextBox::NumberedTextBox(const QStringList& lines, const QFont& font, QWidget* parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_text(new QTextEdit)
{
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(inner);
    // The gutter holds its own leading 8 points and the text its trailing
    // ones; the 8 points between gutter, rule and text are the spacing.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setLineWrapMode(QTextEdit::NoWrap);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setAutoFillBackground(false);
    m_text->setFont(font);
    m_text->document()->setDocumentMargin(8);
    // Each line becomes one text block, which is what the gutter numbers and lineCount() counts. A
    // line that itself contains a newline becomes several blocks.
    m_text->setPlainText(lines.join(u'\n'));
    QTextFrameFormat frame = m_text->document()->rootFrame()->frameFormat();
    // The document margin of 8 applies to all four sides. The left one is removed because the row
    // spacing already separates the rule from the text.
    frame.setLeftMargin(0);
    m_text->document()->rootFrame()->setFrameFormat(frame);
    QTextCursor cursor(m_text->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat spaced;
    // Adds 3 of extra distance between lines rather than setting a line height. Merging leaves the
    // other block properties alone, and it must come before the measuring below, since it makes
    // the document taller.
    spaced.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(spaced);
    m_text->setAccessibleName(QStringLiteral("Content"));
    // The text keeps its natural size; the scroll area moves it.
    const QSizeF ideal(m_text->document()->idealWidth(), m_text->document()->size().height());
    // Rounded up with 2 to spare, so a fraction never makes the text edit smaller than its
    // document: 120.3 becomes 123.
    m_text->setFixedSize(int(std::ceil(ideal.width())) + 2, int(std::ceil(ideal.height())) + 2);

    // Created only now because the gutter takes its width from the number of blocks present.
    m_gutter = new LineGutter(m_text, inner);
    row->addWidget(m_gutter, 0, Qt::AlignTop);
    row->addWidget(new Divider(inner));
    row->addWidget(m_text, 0, Qt::AlignTop);
    row->addStretch(1);
    // Same height and the same top alignment as the text, so there is room for every number beside
    // its line.
    m_gutter->setFixedHeight(m_text->height());

    m_scroll->setWidget(inner);
    // The content keeps its own size instead of being stretched to the viewport. That is what lets
    // long lines scroll sideways.
    m_scroll->setWidgetResizable(false);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSlimScrollBars(m_scroll);
    // The box scrolls by keys, not the text inside it, which keeps its
    // whole size: the box is the stop while there is something to scroll.
    m_text->setFocusPolicy(Qt::ClickFocus);
    makeScrollStopWhileScrollable(m_scroll);
    // Where the two bars meet shows the box, not a filled square.
    auto* corner = new QWidget;
    corner->setAutoFillBackground(false);
    m_scroll->setCornerWidget(corner);
    // Settles the content's size from its layout. heightForWidth() reads this size, so changes to
    // the row belong above this call.
    inner->adjustSize();
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int NumberedTextBox::lineCount() const
{
    // An empty document still has one block, so an empty list of lines gives 1, not 0.
    return m_text->document()->blockCount();
}

int NumberedTextBox::heightForWidth(int width) const
{
    const QWidget* inner = m_scroll->widget();
    // Room for the slim horizontal bar when the lines are wider than the box.
    const int bar = inner->width() > width - 2 ? 10 : 0;
    // The 2 is the one-pixel inset above and below the scroll area. Content 400 wide and 150 high
    // in a box 300 wide needs 150 + 2 + 10 = 162. Content 20 high is raised to 100, and content
    // 600 high stops at 260 and scrolls.
    return std::clamp(inner->height() + 2 + bar, kMinimumHeight, kMaximumHeight);
}

QSize NumberedTextBox::sizeHint() const
{
    return {300, heightForWidth(300)};
}

QSize NumberedTextBox::minimumSizeHint() const
{
    return {100, kMinimumHeight};
}

// Runs on each paint but touches the palette only when the appearance has changed, since setting
// it every time would trigger further repaints.
void NumberedTextBox::applyColors()
{
    const QString appearance = appearanceName(this);
    if (appearance == m_appliedAppearance)
        return;
    m_appliedAppearance = appearance;
    QPalette colors = m_text->palette();
    colors.setColor(QPalette::Text, Color::labelColor().resolved(appearance));
    colors.setColor(QPalette::Base, Qt::transparent);
    m_text->setPalette(colors);
}

void NumberedTextBox::paintEvent(QPaintEvent*)
{
    applyColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()), 8);
    painter.fillPath(shape, boxFill().resolved(this));
    // A pen of 0.8 explains the numbers below: the path is inset by 0.4 and the radius drops from
    // 8 to 7.6, so the line stays inside the fill's edge.
    painter.setPen(QPen(boxHairline().resolved(this), 0.8));
    painter.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 7.6));
}

void NumberedTextBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Inside the outline, so the corners stay clean.
    m_scroll->setGeometry(rect().adjusted(1, 1, -1, -1));
}

} // namespace pindra
