/*
 * Builds the parts of the detail pane that depend on the kind of clip: an e-mail card, a colour's
 * copy row, and pictures from a clip or a file. The copy buttons know nothing of the clipboard;
 * they call the function they were given, and do nothing when it is empty. ImagePreviewWithText is
 * the part that changes after it is built, replacing its text box when the stored clip's
 * recognised text changes. The small classes at the top handle eliding, rounding and scaling for
 * the builders below.
 */
#include "dashboard/views/detail/actions/KindSections.h"

#include "core/ClipboardManager.h"
#include "ui/ClipImage.h"
#include "ui/DSButtons.h"
#include "ui/DesignTokens.h"
#include "ui/PageParts.h"
#include "ui/Painting.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace pindra {

namespace {

constexpr int kMaxPictureHeight = 180;
constexpr qreal kPictureRadius = 12;

QLabel* selectableText(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Plain text keeps clip content such as "<b>x</b>" visible as typed; the label's automatic
    // detection could render it as markup. The format is set before the text for that reason.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAccessibleName(text);
    return label;
}

// One line of selectable text, cut with an ellipsis when narrow; screen
// readers get the whole text.
class SelectableLine : public QLabel {
public:
    SelectableLine(const QString& text, const QFont& font, QWidget* parent = nullptr)
        : QLabel(parent)
        , m_full(text)
    {
        setTextFormat(Qt::PlainText);
        setFont(font);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setAccessibleName(text);
        // The ignored horizontal policy lets the layout make the line narrower or wider than its
        // hint, so a long address cannot widen the pane.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setText(text);
    }
    // Measured from m_full and not from text(), which may already be cut. Otherwise each elision
    // would shrink the hint, and the line could not ask for its full width again.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(m_full) + 2, metrics.height()};
    }
    QSize minimumSizeHint() const override { return {0, QFontMetrics(font()).height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Cut afresh from the full text at each resize, so characters return when the line widens.
        // The 4 pixels held back keep the text clear of the edge: a width of 200 leaves 196 for
        // it.
        setText(QFontMetrics(font()).elidedText(m_full, Qt::ElideRight, width() - 4));
    }

private:
    QString m_full;
};

// Keeps a picture's corners rounded: the picture is cut to a rounded
// rectangle of its own size.
class RoundedPicture : public QWidget {
public:
    RoundedPicture(QWidget* picture, qreal radius, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_picture(picture)
        , m_radius(radius)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the picture a child of this widget, which then owns it; m_picture stays
        // valid as long as the picture is not deleted separately.
        layout->addWidget(picture);
        setMaximumHeight(kMaxPictureHeight);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Qt passes a resize to the layout before the widget's own handler, so the picture already
        // has its new size here. The mask uses the picture's own coordinates, hence rect() and not
        // geometry().
        const QRectF shown = m_picture->rect();
        m_picture->setMask(
            QRegion(continuousRoundedRect(shown, m_radius).toFillPolygon().toPolygon(), Qt::WindingFill));
    }

private:
    QWidget* m_picture;
    qreal m_radius;
};

// A still picture, as large as fits with its aspect ratio kept.
class FittedPicture : public QWidget {
public:
    FittedPicture(QImage image, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_image(std::move(image))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // Width and height are limited separately, so the hint need not keep the aspect ratio: a 600
    // by 100 image gives 300 by 100. The ratio is restored by heightForWidth and in painting.
    QSize sizeHint() const override { return m_image.size().boundedTo(QSize(300, kMaxPictureHeight)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // A 400 by 300 image at width 200 asks for 150; a 100 by 400 image would ask for 800 and
        // gets 180. The image must have a width above zero, which makeFileImagePreview checks
        // before it makes one.
        return std::min(kMaxPictureHeight, int(std::ceil(width * qreal(m_image.height()) / m_image.width())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        // The corners are cut from the drawn rectangle, not the widget's, so they stay round on
        // the picture itself when there is free space beside it.
        const QRectF drawn = contentRect(m_image.size(), QRectF(rect()), ContentMode::fit);
        painter.setClipPath(continuousRoundedRect(drawn, kPictureRadius));
        painter.drawImage(drawn, m_image);
    }

private:
    QImage m_image;
};

} // namespace

QString emailSectionSubtitle(const QString& domain)
{
    return domain.isEmpty() ? QStringLiteral("Email address") : QStringLiteral("Email · ") + domain;
}

QWidget* makeEmailSection(const QString& address, const QString& domain, QWidget* parent)
{
    auto* section = new QWidget(parent);
    QHBoxLayout* row = bareRow(section, 12);
    row->addWidget(
        new SymbolWell(QStringLiteral("envelope"), 40, 8, 12, Color::dsViolet(), Color::dsViolet().opacity(0.12)), 0,
        Qt::AlignVCenter);
    // Made without a parent; adding it to the row below hands it to the section.
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new SelectableLine(address, systemFont(13, QFont::DemiBold), texts));
    auto* second = new PageText(emailSectionSubtitle(domain), systemFont(11), Color::tertiaryLabelColor());
    column->addWidget(second);
    // The stretch gives the texts the width left by the tile. The address line needs it, as its
    // policy ignores its own hint.
    row->addWidget(texts, 1, Qt::AlignVCenter);
    return section;
}

AccentTextButton::AccentTextButton(const QString& text, const QFont& font, QWidget* parent)
    : QAbstractButton(parent)
    , m_font(font)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Measures with m_font, the same font paintEvent sets, because the widget's own font() is never
// changed. Rounding up and adding 2 pixels keeps fractional widths from clipping: 51.3 becomes 52,
// then 54.
QSize AccentTextButton::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2, int(std::ceil(metrics.height()))};
}

void AccentTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    // Resolved at each paint, so the colour is not tied to the look in force when the button was
    // made.
    QColor colour = Color::dsAccent().resolved(this);
    if (isDown())
        colour.setAlphaF(0.6f);
    painter.setPen(colour);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

QWidget* makeColorFormatRow(const ClipboardItem& item, std::function<void(const QString& text)> copyString,
                            QWidget* parent)
{
    auto* section = new QWidget(parent);
    QHBoxLayout* row = bareRow(section, 8);
    auto* value = new PageText(item.content.toUpper(), monospacedSystemFont(14, QFont::Bold), Color::labelColor());
    row->addWidget(value, 1);
    auto* copy = new AccentTextButton(QStringLiteral("Copy HEX"), systemFont(11, QFont::DemiBold));
    // What was stored goes on the clipboard, not the upper-cased text.
    QObject::connect(copy, &QAbstractButton::clicked, copy, [copyString, content = item.content] {
        // The content was captured when the row was built, so the button keeps copying that text
        // even if the clip changes later.
        if (copyString)
            copyString(content);
    });
    row->addWidget(copy, 0, Qt::AlignVCenter);
    return section;
}

namespace {

// The recognised text's box: its header with "Copy text", then the text.
QWidget* recognizedTextBox(const QString& recognized, const std::function<void(const QString& text)>& copyText)
{
    auto* box = new CardSurface(8, Color::dsAccent().opacity(0.06), Color::dsAccent().opacity(0.18), 1);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(8, 8, 8, 8);
    boxColumn->setSpacing(6);
    auto* header = new QWidget;
    QHBoxLayout* headerRow = bareRow(header, 6);
    auto* caption = new DSText(QStringLiteral("Text in image"), systemFont(11, QFont::Medium),
                               Color::tertiaryLabelColor());
    caption->setAccessibleName(QStringLiteral("Text in image"));
    headerRow->addWidget(caption, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    auto* copy = new DSButton(QStringLiteral("Copy text"),
                              DSButtonStyle::ghost(DSButtonSize::small, Color::dsAccent()));
    copy->setSymbol(QStringLiteral("doc.on.doc"));
    // Each box captures its own text and function. A new text therefore needs a new box, which is
    // how showText works.
    QObject::connect(copy, &QAbstractButton::clicked, copy, [copyText, recognized] {
        if (copyText)
            copyText(recognized);
    });
    headerRow->addWidget(copy, 0, Qt::AlignVCenter);
    boxColumn->addWidget(header);

    auto* well = new CardSurface(6, Color::adaptive(Color::black().opacity(0.03), Color::white().opacity(0.04)),
                                 std::nullopt, 0);
    auto* wellLayout = new QVBoxLayout(well);
    wellLayout->setContentsMargins(8, 8, 8, 8);
    QLabel* text = selectableText(recognized, monospacedSystemFont(11), well);
    // Without wrapping, one long recognised line would set the minimum width of the whole preview.
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    wellLayout->addWidget(text);
    boxColumn->addWidget(well);
    return box;
}

} // namespace

ImagePreviewWithText::ImagePreviewWithText(ClipboardManager& manager, const ClipboardItem& item,
                                           std::function<void(const QString& text)> copyText, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_itemID(item.id)
    , m_copyText(std::move(copyText))
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    auto* picture = new ClipImage(manager, item, ContentMode::fit);
    picture->setAccessibleName(QStringLiteral("Image"));
    m_column->addWidget(new RoundedPicture(picture, 12));
    // Trimmed here and in the update below, so that showText compares like with like and text made
    // only of whitespace counts as none.
    showText(item.extras->extractedText.value_or(QString()).trimmed());
    // Recognition stores its text later: the box follows the stored clip.
    connect(&m_manager, &ClipboardManager::itemsChanged, this, [this] {
        // The first clip with the id ends the search. If none matches, for instance because the
        // clip was removed, the box stays as it is.
        for (const ClipboardItem& stored : m_manager.items()) {
            if (stored.id == m_itemID)
                return showText(stored.extras->extractedText.value_or(QString()).trimmed());
        }
    });
}

void ImagePreviewWithText::showText(const QString& recognized)
{
    // The store also signals changes that have nothing to do with this text. Returning early keeps
    // the existing box, and with it a selection the user has made. It also covers the first call
    // without text, as m_shownText starts empty.
    if (recognized == m_shownText)
        return;
    m_shownText = recognized;
    if (m_box) {
        // Hidden first, as a hidden widget takes no room in the layout; the old box would
        // otherwise stand beside the new one until deleteLater takes effect.
        m_box->hide();
        m_box->deleteLater();
        m_box = nullptr;
    }
    if (recognized.isEmpty())
        return;
    m_box = recognizedTextBox(recognized, m_copyText);
    m_column->addWidget(m_box);
}

QWidget* makeFileImagePreview(const QString& path, QWidget* parent)
{
    QImageReader reader(path);
    const bool gif = reader.format() == "gif";
    if (gif) {
        const QSize size = reader.size();
        // A GIF whose size cannot be read reports an invalid size, fails this test and is tried as
        // a still picture below.
        if (size.height() > 0) {
            auto* view = new AnimatedImageView(path, parent);
            view->setMaximumHeight(kMaxPictureHeight);
            view->setCornerRadius(kPictureRadius);
            return view;
        }
    }
    QImage image(path);
    // Checked before the widget is made, so a file that fails leaves nothing behind under parent.
    // Callers must expect null.
    if (image.isNull() || image.width() <= 0)
        return nullptr;
    auto* picture = new FittedPicture(std::move(image), parent);
    picture->setAccessibleName(QStringLiteral("Image"));
    return picture;
}

} // namespace pindra
