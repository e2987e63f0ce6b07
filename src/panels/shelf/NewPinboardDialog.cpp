/*
 * Shows the shelf's small board-creating card and keeps it in step with the PasteShelfModel it is
 * given. Typing, swatch clicks and the two buttons only call into the model; the swatch ring and
 * the state of "Create" change when refresh() reads the model back. The constructor ends with
 * refresh(), so a new card starts out with the model's values. The card and its swatches resolve
 * their colours while painting, but the name field keeps its colours in a style sheet, which
 * applyFieldColors() has to rebuild when the appearance changes.
 */
#include "panels/shelf/NewPinboardDialog.h"

#include "content/ColorParsing.h"
#include "panels/shelf/PasteCardView.h"
#include "panels/shelf/PasteShelfModel.h"
#include "panels/shelf/ShelfPainting.h"
#include "ui/ComponentEffects.h"
#include "ui/Painting.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace pindra {

namespace {

// Joins the light half of one colour to the dark half of another, so the fill is settled only when
// resolved() is called for a widget.
Color dialogFill()
{
    return Color(Color::white().light(), Color::dsGray950().dark());
}

Color dialogOutline()
{
    return Color(Color::dsGray200().light(), Color::dsGray800().dark());
}

constexpr qreal kDialogRadius = 12;

} // namespace

ColorSwatch::ColorSwatch(const QString& hex, QWidget* parent)
    : QAbstractButton(parent)
    , m_hex(hex)
{
    setFixedSize(20, 20);
    setCursor(Qt::PointingHandCursor);
    // A click on a swatch leaves the keyboard focus where it was, so the user can pick a colour
    // and go on typing the name.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(hex);
}

void ColorSwatch::setRinged(bool ringed)
{
    // refresh() calls this on each swatch, so only those whose ring comes or goes are painted
    // again.
    if (ringed == m_ringed)
        return;
    m_ringed = ringed;
    update();
}

QColor ColorSwatch::color() const
{
    // Text that does not parse as a colour still gives a visible disc, in the system blue.
    if (const std::optional<ColorValue> parsed = parseColor(m_hex))
        return parsed->toQColor();
    return Color::blue().resolved(this);
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color());
    painter.drawEllipse(QRectF(rect()));
    if (m_ringed) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Color::labelColor().resolved(this), 2));
        // The pen is 2 wide and centred on its path, so the path is moved in by 1: on a 20 by 20
        // swatch it runs from 1 to 19 and the ring covers 0 to 20 without being clipped.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

NewPinboardDialog::NewPinboardDialog(PasteShelfModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_name(new QLineEdit(this))
    , m_cancel(new ShelfPillButton(QString(), QStringLiteral("Cancel"), this))
    , m_create(new ShelfPillButton(QString(), QStringLiteral("Create"), this))
{
    setFixedWidth(280);
    // Mouse events the card does not handle itself, such as a release, end here instead of going
    // on to the parent.
    setAttribute(Qt::WA_NoMousePropagation);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto* title = new DSText(QStringLiteral("New Pinboard"), systemFont(14, QFont::Bold), Color::labelColor(), this);
    column->addWidget(title);

    m_name->setPlaceholderText(QStringLiteral("Board name"));
    m_name->setFont(systemFont(12));
    m_name->setFrame(false);
    m_name->setTextMargins(8, 8, 8, 8);
    m_name->setAccessibleName(QStringLiteral("Board name"));
    column->addWidget(m_name);
    // textEdited comes from the user's edits and not from setText(), so refresh() can fill the
    // field without writing back to the model.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setNewCollectionName(text); });

    auto* swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(8);
    for (const QString& hex : PasteShelfModel::collectionColorChoices()) {
        auto* swatch = new ColorSwatch(hex, this);
        // The hex is captured by value, because the loop's reference is gone by the time of a
        // click.
        connect(swatch, &QAbstractButton::clicked, this, [this, hex] { m_model.setNewCollectionColor(hex); });
        m_swatches.append(swatch);
        swatchRow->addWidget(swatch);
    }
    swatchRow->addStretch();
    column->addLayout(swatchRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (ShelfPillButton* button : {m_cancel, m_create}) {
        button->setFont(systemFont(13));
        button->setPadding(0, 6);
        button->setCornerRadius(6);
        button->setStretches(true);
        buttons->addWidget(button);
    }
    m_cancel->setColors(Color::labelColor(), Color::dsShelfSurface());
    m_create->setColors(Color::white(), Color::dsAccent());
    column->addLayout(buttons);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_model.closeNewCollectionDialog(); });
    connect(m_create, &QAbstractButton::clicked, this, [this] { m_model.createCollection(); });

    // The widget takes ownership of the effect. It gets the same radius that paintEvent() draws
    // with, so the two corners change together through kDialogRadius.
    setGraphicsEffect(new ShelfOverlayEffect(this, kDialogRadius, DSShadow{Color::black().opacity(0.15), 20, 8}, 1.0));
    refresh();
}

void NewPinboardDialog::refresh()
{
    // setText() moves the cursor to the end and drops the undo history, so an equal name is left
    // alone; otherwise a refresh during typing would disturb an edit in the middle of the name.
    if (m_name->text() != m_model.newCollectionName())
        m_name->setText(m_model.newCollectionName());
    for (ColorSwatch* swatch : std::as_const(m_swatches))
        swatch->setRinged(swatch->hex() == m_model.newCollectionColor());
    m_create->setEnabled(m_model.canCreateCollection());
    applyFieldColors();
}

void NewPinboardDialog::applyFieldColors()
{
    // The field's surface follows the appearance.
    const QColor surface = Color::dsShelfSurface().resolved(this);
    const QColor text = Color::labelColor().resolved(this);
    // HexArgb writes #AARRGGBB, which keeps a translucent colour's alpha; the default form of
    // name() would drop it.
    const QString sheet = QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 6px; }")
                              .arg(surface.name(QColor::HexArgb), text.name(QColor::HexArgb));
    // A new style sheet makes Qt polish the field again, so it is set only when one of the two
    // colours has changed.
    if (m_name->styleSheet() != sheet)
        m_name->setStyleSheet(sheet);
}

void NewPinboardDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel is taken off each side so that the outline, 1 wide, stays inside the widget: at
    // a width of 280 the path runs from 0.5 to 279.5 and the stroke from 0 to 280.
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kDialogRadius);
    painter.fillPath(shape, dialogFill().resolved(this));
    painter.setPen(QPen(dialogOutline().resolved(this), 1));
    painter.drawPath(shape);
}

void NewPinboardDialog::keyPressEvent(QKeyEvent* event)
{
    // Return in the name field neither creates the board nor reaches the shelf.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // QLineEdit lets Return go on to its parent, which is how the key gets here; accepting it
        // ends its way up.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NewPinboardDialog::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new palette comes with a change of appearance while the card is open.
    if (event->type() == QEvent::PaletteChange)
        applyFieldColors();
}

void NewPinboardDialog::mousePressEvent(QMouseEvent* event)
{
    // A click on the card is not a click on the backdrop.
    event->accept();
}

} // namespace pindra
