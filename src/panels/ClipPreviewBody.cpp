/*
 * Shows one clipboard clip as a preview, as highlighted code, a colour swatch, a picture or plain
 * text, within a height limit for each kind. choosePreviewBody decides the kind from the clip's
 * type and from whether its content can be used. The body widget stores that choice, builds the
 * matching view and wraps it in a mask that can hide it. The stored choice later selects the
 * height rule, so choice and view have to be replaced together, as rebuild does. Sizes flow from
 * the inner view through heightForWidth to the layout, and back down through layoutBody.
 */
#include "panels/ClipPreviewBody.h"

#include "content/views/SyntaxHighlighter.h"
#include "core/ClipboardManager.h"
#include "core/PrivacySettings.h"
#include "ui/ClipImage.h"
#include "ui/FocusRing.h"
#include "ui/Painting.h"
#include "ui/SensitiveMask.h"

#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace pindra {

namespace {

constexpr qreal kSwatchCornerRadius = 12;
constexpr qreal kImageCornerRadius = 12;
constexpr qreal kSwatchFontSize = 20;

// Shared by the swatch's size hint and its painting, so the width measured is the width drawn.
QFont swatchFont()
{
    return monospacedSystemFont(kSwatchFontSize, QFont::Bold);
}

// The picture of an image clip, cut to rounded corners where it is drawn.
class RoundedClipImage : public ClipImage {
public:
    using ClipImage::ClipImage;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The base class handles the new size first, so that the picture rectangle is read
        // afterwards.
        ClipImage::resizeEvent(event);
        const QRectF picture = pictureRect();
        if (picture.isEmpty()) {
            // With no picture to show, a mask left from an earlier size would still clip the
            // widget.
            clearMask();
            return;
        }
        // The mask follows the picture and not the widget, because a fitted picture can be smaller
        // than its widget and would otherwise keep square corners. Region masks work in whole
        // pixels, hence the conversion to an integer polygon.
        setMask(QRegion(continuousRoundedRect(picture, kImageCornerRadius).toFillPolygon().toPolygon()));
    }
};

} // namespace

// The clip's type is only a first guess: a colour that does not parse, or an image that yields no
// picture, leaves the switch and falls back to text. Callers can therefore rely on the colour
// being set when the kind is colour.
PreviewBodyChoice choosePreviewBody(ClipboardManager& manager, const ClipboardItem& item)
{
    PreviewBodyChoice choice;
    switch (item.type) {
    case ClipboardType::code:
        choice.kind = PreviewBodyChoice::Kind::code;
        // A code clip without a stored language still gets the code view, under the name "text".
        choice.language = item.language.value_or(QStringLiteral("text"));
        return choice;
    case ClipboardType::color:
        if (const auto color = parseColor(item.content)) {
            choice.kind = PreviewBodyChoice::Kind::color;
            choice.color = *color;
            return choice;
        }
        break;
    case ClipboardType::image:
        // Only the test: the picture view loads its own.
        if (!manager.image(item).isNull()) {
            choice.kind = PreviewBodyChoice::Kind::image;
            return choice;
        }
        break;
    case ClipboardType::text:
    case ClipboardType::link:
    case ClipboardType::file:
        break;
    }
    choice.kind = PreviewBodyChoice::Kind::text;
    return choice;
}

// MARK: colour swatch

PreviewColorSwatch::PreviewColorSwatch(const ColorValue& color, const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_color(color.toQColor())
    , m_label(label)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(ClipPreviewBody::kColorHeight);
    setAccessibleName(label);
}

QSize PreviewColorSwatch::sizeHint() const
{
    // One corner radius is kept free on each side: a label 90 pixels wide asks for 90 + 2 * 12 =
    // 114.
    const int width = QFontMetrics(swatchFont()).horizontalAdvance(m_label) + 2 * int(kSwatchCornerRadius);
    return {width, ClipPreviewBody::kColorHeight};
}

void PreviewColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), kSwatchCornerRadius), m_color);

    // The label in white over a soft dark halo, readable on any colour.
    const QFont font = swatchFont();
    const QFontMetricsF metrics(font);
    // drawText and addText take the baseline, not the top of the text, so the ascent is added to
    // the centred top. With a height of 100, a font height of 24 and an ascent of 19, the baseline
    // lies at 38 + 19 = 57.
    const QPointF origin((width() - metrics.horizontalAdvance(m_label)) / 2,
                         (height() - metrics.height()) / 2 + metrics.ascent());
    // The halo needs the outline of the glyphs as a path. It uses the same origin and font as the
    // drawText call below, which keeps the shadow exactly behind the letters.
    QPainterPath text;
    text.addText(origin, font, m_label);
    const DSShadow halo{Color(QColor::fromRgbF(0, 0, 0, 0.33f)), 4, 0};
    paintShadow(painter, text, halo, appearanceName(this));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(origin, m_label);
}

// MARK: text box

PreviewTextBox::PreviewTextBox(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_label(new QLabel(text))
{
    // Clip content is arbitrary, so markup in it must appear as typed and not be interpreted as
    // rich text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setFont(systemFont(13));
    m_label->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_label->setAutoFillBackground(false);

    // The scroll area takes ownership of the label here; it was created without a parent.
    m_scroll->setWidget(m_label);
    // Sized here to the text's height at the box's width.
    m_scroll->setWidgetResizable(false);
    // The box paints the background; the scroll area would fill it again.
    m_label->setAutoFillBackground(false);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    makeScrollStopWhileScrollable(m_scroll, kCornerRadius);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMaximumHeight(ClipPreviewBody::kTextMaxHeight);
    applyColors();
}

Color PreviewTextBox::background()
{
    // dsGray950 is the charcoal #18181B.
    return Color::adaptive(Color::white(), Color::dsGray950());
}

int PreviewTextBox::contentHeightForWidth(int width) const
{
    // The label's padding is part of this height, since it is set as the label's contents margins.
    // No room is taken off for a scroll bar.
    return m_label->heightForWidth(qMax(1, width));
}

QSize PreviewTextBox::sizeHint() const
{
    const QSize label = m_label->sizeHint();
    return {label.width(), qMin(label.height(), int(ClipPreviewBody::kTextMaxHeight))};
}

QSize PreviewTextBox::minimumSizeHint() const
{
    // Leaves just enough room for the rounded corners on both sides.
    const int side = int(2 * kCornerRadius);
    return {side, side};
}

void PreviewTextBox::resizeEvent(QResizeEvent*)
{
    int width = qMax(1, this->width());
    int height = m_label->heightForWidth(width);
    // Decided at the full width. Narrowing the text for the bar can only make it taller, so the
    // decision still holds afterwards. Text that fits exactly does not scroll.
    const bool scrolls = height > this->height();
    if (scrolls) {
        // The scroll bar takes its room from the text.
        width = qMax(1, width - m_scroll->verticalScrollBar()->sizeHint().width());
        // For example, in a box 300 wide and 200 tall, text needing 260 scrolls; with a bar 14
        // wide it is wrapped again at 286 and its height measured anew.
        height = m_label->heightForWidth(width);
    }
    // The bar is forced on or off to match the width just computed, instead of leaving the scroll
    // area to decide for itself.
    m_scroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_label->resize(width, height);
    m_scroll->setGeometry(rect());
}

void PreviewTextBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColors();
    QWidget::changeEvent(event);
}

void PreviewTextBox::applyColors()
{
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Color::labelColor().resolved(this));
    // Set on the label alone, so the palette change event goes to the label and does not come back
    // into this box's changeEvent.
    m_label->setPalette(palette);
}

void PreviewTextBox::paintEvent(QPaintEvent*)
{
    // The colours follow the appearance at each paint.
    applyColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), kCornerRadius), background().resolved(this));
}

// MARK: body

ClipPreviewBody::ClipPreviewBody(const ClipboardItem& item, ClipboardManager& manager, PrivacySettings& privacy,
                                 QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_manager(manager)
    , m_privacy(privacy)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Layouts ask for heightForWidth only when the size policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuild();
}

void ClipPreviewBody::setItem(const ClipboardItem& item)
{
    m_item = item;
    rebuild();
}

void ClipPreviewBody::rebuild()
{
    // The view is built anew for each item, even when the kind stays the same, so a text preview
    // starts again at its top.
    delete m_mask;
    m_choice = choosePreviewBody(m_manager, m_item);
    QWidget* body = nullptr;
    switch (m_choice.kind) {
    case PreviewBodyChoice::Kind::code:
        body = new SyntaxHighlighter(m_item.content, m_choice.language);
        break;
    case PreviewBodyChoice::Kind::color:
        body = new PreviewColorSwatch(m_choice.color, m_item.content.toUpper());
        break;
    case PreviewBodyChoice::Kind::image:
        body = new RoundedClipImage(m_manager, m_item, ContentMode::fit);
        break;
    case PreviewBodyChoice::Kind::text:
        body = new PreviewTextBox(m_item.content);
        break;
    }
    m_body = body;
    // Blurred under its "Show" button while the clip is sensitive and hidden.
    m_mask = new SensitiveMask(body, m_item, false, m_privacy, this);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    m_mask->show();
    updateGeometry();
    // Placed directly as well, because no resize event arrives when the new item leaves this
    // widget's size unchanged.
    layoutBody();
}

int ClipPreviewBody::maximumBodyHeight() const
{
    switch (m_choice.kind) {
    case PreviewBodyChoice::Kind::code:
        return kCodeMaxHeight;
    case PreviewBodyChoice::Kind::color:
        return kColorHeight;
    case PreviewBodyChoice::Kind::image:
        return kImageMaxHeight;
    case PreviewBodyChoice::Kind::text:
        return kTextMaxHeight;
    }
    return kTextMaxHeight;
}

int ClipPreviewBody::heightForWidth(int width) const
{
    if (!m_body)
        return 0;
    // The fallback for views whose height does not depend on their width. The text box does not
    // set the height-for-width flag in its policy, so it has its own branch before the general
    // check.
    int natural = m_body->sizeHint().height();
    if (m_choice.kind == PreviewBodyChoice::Kind::color)
        natural = kColorHeight;
    else if (auto* text = qobject_cast<PreviewTextBox*>(m_body.data()))
        natural = text->contentHeightForWidth(width);
    else if (m_body->hasHeightForWidth())
        natural = m_body->heightForWidth(width);
    // Short content keeps its own height; longer content is cut to the limit for its kind.
    return qMin(natural, maximumBodyHeight());
}

QSize ClipPreviewBody::sizeHint() const
{
    const int width = m_body ? m_body->sizeHint().width() : 0;
    // The height is computed for the hinted width, so the two values belong together.
    return {width, heightForWidth(qMax(width, 1))};
}

QSize ClipPreviewBody::minimumSizeHint() const
{
    // Lets a layout shrink the preview freely; layoutBody then fits the view into what is left.
    return {0, 0};
}

void ClipPreviewBody::resizeEvent(QResizeEvent*)
{
    layoutBody();
}

void ClipPreviewBody::layoutBody()
{
    if (!m_mask)
        return;
    // The view stays at the top and does not stretch: extra height remains empty below it, while a
    // lack of height shrinks it.
    m_mask->setGeometry(0, 0, width(), qMin(height(), heightForWidth(width())));
}

} // namespace pindra
