/*
 * Draws the controls of the board editor by hand on top of stock Qt widgets, which keep handling
 * clicks, keys and check state. Callers push state in through the show and set methods, and the
 * painting code resolves colours against the widget as it draws. InputField differs: it writes its
 * colours into a style sheet and palette, so it has to rebuild them when the appearance may have
 * changed. Several size hints add up the same offsets that the matching paintEvent uses, so the
 * two must change together. DisclosureRow and KindCard start a Transition before they flip their
 * state, and painting then reads its value as progress towards the new state.
 */
#include "boards/views/BoardEditorControls.h"

#include "ui/FocusRing.h"

#include "ui/BoardGlyph.h"
#include "ui/DSSelection.h"
#include "ui/DSTextField.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace pindra {

namespace {

// The bezel of fields and pickers: white, a faint light fill in dark.
Color bezelFill()
{
    return Color(Qt::white, QColor(255, 255, 255, 18));
}

// Writes a colour in style sheet syntax, with the alpha as a fraction. QString::number ignores the
// locale, so the decimal sign is a point everywhere: black at alpha 128 gives "rgba(0, 0, 0,
// 0.502)".
QString colorText(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

void paintSymbol(QPainter& painter, const QPointF& center, qreal pointSize, const QString& symbol, const QColor& tint)
{
    // The symbol is drawn in a square around the centre, whose side comes from the point size. A
    // side of 20 around (18, 12) gives a square starting at (8, 2).
    const qreal side = IconRegistry::sideForPointSize(pointSize);
    IconRegistry::paint(painter, QRectF(center - QPointF(side / 2, side / 2), QSizeF(side, side)), symbol, tint);
}

// Text drawn on one line, cut at the end when it does not fit.
void paintLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    painter.setFont(font);
    painter.setPen(color);
    // The text is measured in the same font that was just set on the painter; with another font
    // the cut would fall in the wrong place.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, int(alignment) | Qt::TextSingleLine, shown);
}

qreal wrappedHeight(const QString& text, const QFont& font, qreal width)
{
    // The 10000 is only room to lay the lines out in. The result is the height the wrapped text
    // takes at this width.
    const QRectF bounds = QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, text);
    return bounds.height();
}

} // namespace

DSText* boardEditorSectionTitle(const QString& text)
{
    return new DSText(text, systemFont(13, QFont::DemiBold), Color::secondaryLabelColor());
}

// RoundedCard.

RoundedCard::RoundedCard(int padding, int spacing, qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
    , m_radius(radius)
{
    // The padding lives in the layout's margins, so the fill painted over the whole widget shows
    // around whatever the caller adds to the column.
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(spacing);
}

void RoundedCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), m_radius), Color::dsSubtleFill().resolved(this));
}

// InputField.

InputField::InputField(Chrome chrome, const QFont& font, const Color& textColor, QWidget* parent)
    : QLineEdit(parent)
    , m_chrome(chrome)
    , m_textColor(textColor)
{
    setFont(font);
    setFrame(false);
    // Only the bordered field has a fixed height; the borderless one keeps the height QLineEdit
    // derives from its font.
    if (chrome == Chrome::bordered)
        setFixedHeight(24);
    applyColors();
}

void InputField::showText(const QString& text)
{
    // For an equal text setText is not reached, so no textChanged is sent either.
    if (this->text() != text)
        setText(text);
}

bool InputField::event(QEvent* event)
{
    // QLineEdit goes first, so its own handling of the change is done before the colours are
    // worked out again.
    const bool handled = QLineEdit::event(event);
    // The colours resolve in the appearance of wherever the field now is.
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::ParentChange:
    case QEvent::Show:
        applyColors();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // The ring goes round the whole box.
        update();
        break;
    default:
        break;
    }
    return handled;
}

// Turns the colours into a style sheet for the text and a palette entry for the placeholder. Both
// are written only when they differ from what is set, so a repeated Show or palette change in the
// same appearance does not restyle the field.
void InputField::applyColors()
{
    // Setting the sheet and the palette sends palette changes of its own.
    if (m_applying)
        return;
    m_applying = true;
    // Read from the parent: the sheet below makes this field's own palette
    // transparent, which would read as a dark appearance.
    const QWidget* reference = parentWidget() ? parentWidget() : this;
    const QColor text = m_textColor.resolved(reference);
    QString sheet;
    if (m_chrome == Chrome::borderless) {
        // Room for the focus ring at the ends.
        sheet = QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px 5px; color: %1; }")
                    .arg(colorText(text));
    } else {
        // The box is the design system's text field, painted below.
        sheet = QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px 6px; color: %1; }")
                    .arg(colorText(text));
    }
    QPalette palette = this->palette();
    palette.setColor(QPalette::PlaceholderText, Color::tertiaryLabelColor().resolved(reference));
    // Setting the palette here would come back as a change: only when it differs.
    if (palette != this->palette())
        setPalette(palette);
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
    m_applying = false;
}

void InputField::paintEvent(QPaintEvent* event)
{
    if (m_chrome == Chrome::bordered) {
        // This painter has to end before QLineEdit::paintEvent opens its own on the same widget,
        // as Qt allows one active painter per device. The enclosing block sees to that.
        QPainter painter(this);
        const bool focused = hasFocus();
        paintTextFieldBox(painter, QRectF(rect()), textFieldLook(focused), focused, appearanceName(this));
    }
    // The text, selection and cursor go over the box, which stays visible because the style sheet
    // makes the field's background transparent.
    QLineEdit::paintEvent(event);
    // A field without a box still shows where the keyboard is.
    if (m_chrome == Chrome::borderless && hasFocus()) {
        QPainter painter(this);
        paintFocusRing(painter, FocusRingShape::rounded(QRectF(rect()), 6), appearanceName(this));
    }
}

// PopupPicker.

PopupPicker::PopupPicker(const QString& accessibleName, QWidget* parent)
    : DSDropDown(accessibleName, parent)
{
    setFont(systemFont(13));
    // Its width follows its items through showChoices; the combo box's own
    // following of them would make its pop-up list at once.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PopupPicker::showChoices(const QList<std::pair<QString, QVariant>>& choices, const QVariant& value,
                              int separatorBefore)
{
    // Filling the list and choosing the value would otherwise send index changes, which listeners
    // could not tell from a choice made by the user.
    const QSignalBlocker quiet(this);
    if (choices != m_choices) {
        m_choices = choices;
        clear();
        for (const auto& [label, data] : choices)
            addItem(label, data);
        // Inserted after the items, so the position counts choices only. The separator takes up an
        // index of its own: with three choices and a separator before 2, the third choice ends up
        // at index 3.
        if (separatorBefore >= 0)
            insertSeparator(separatorBefore);
        updateGeometry();
    }
    // The lookup goes by data, not by position, because a separator shifts the indexes. An unknown
    // value gives -1, which leaves nothing selected.
    setCurrentIndex(findData(value));
}

// MenuButton.

MenuButton::MenuButton(QWidget* parent)
    : QPushButton(parent)
{
    setFont(systemFont(13));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MenuButton::showField(const QString& symbol, const QString& label)
{
    m_symbol = symbol;
    setText(label);
    setAccessibleName(QStringLiteral("Field: ") + label);
    // The width hint depends on the label and the size policy is fixed, so the layout has to ask
    // again.
    updateGeometry();
    update();
}

QSize MenuButton::sizeHint() const
{
    const qreal text = QFontMetricsF(font()).horizontalAdvance(this->text());
    // Text starts 10 + 20 = 30 from the left and stops 22 before the right edge, as in paintEvent.
    // A label 120.4 wide gives 121 + 52 = 173; one 80 wide would give 132 and is raised to 150.
    return {std::max(150, int(std::ceil(text)) + 10 + 20 + 22), 24};
}

void MenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that a stroke one unit wide stays inside the widget and lies on
    // whole pixels instead of blurring over two.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(frame, 6);
    painter.fillPath(shape, isDown() ? Color::dsHoverFill().resolved(this) : bezelFill().resolved(this));
    painter.strokePath(shape, QPen(hasFocus() ? Color::dsAccent().resolved(this) : Color::dsInkFaint().resolved(this),
                                   hasFocus() ? 1.5 : 1));
    paintSymbol(painter, QPointF(18, height() / 2.0), 12, m_symbol, Color::secondaryLabelColor().resolved(this));
    // The same 30 and 22 as in sizeHint. At the hinted width the label fits in full; in a narrower
    // button it is elided before it reaches the chevron.
    paintLine(painter, QRectF(30, 0, width() - 30 - 22, height()), text(), font(), Color::labelColor().resolved(this));
    paintSymbol(painter, QPointF(width() - 13, height() / 2.0), 10, QStringLiteral("chevron.down"),
                Color::secondaryLabelColor().resolved(this));
}

// CheckRow.

CheckRow::CheckRow(const QString& title, const QString& hint, QWidget* parent)
    : QCheckBox(title, parent)
    , m_box(new DSCheckbox(false, this))
{
    setFont(systemFont(13));
    m_box->move(0, 1);
    setHint(hint);
}

// The hint also decides whether the row has a second line, so a change asks for a new layout as
// well as a repaint.
void CheckRow::setHint(const QString& hint)
{
    m_hint = hint;
    setAccessibleDescription(hint);
    updateGeometry();
    update();
}

void CheckRow::showChecked(bool checked)
{
    // Only signals are held back, so toggled does not fire. The drawn box still follows, because
    // setChecked reaches checkStateSet as a virtual call.
    const QSignalBlocker quiet(this);
    setChecked(checked);
}

// Keeps the drawn box equal to the real state when it is set from code. Clicks take the other
// route, through nextCheckState.
void CheckRow::checkStateSet()
{
    QCheckBox::checkStateSet();
    m_box->setOn(isChecked());
}

// During a click QAbstractButton holds back its virtual checkStateSet call, so the drawn box has
// to be updated here too. Without this it would keep showing the old state after a click.
void CheckRow::nextCheckState()
{
    QCheckBox::nextCheckState();
    m_box->setOn(isChecked());
}

// The wider of the two lines sets the width, plus 24 for the box column. With a title 100 by 16
// and a hint 150 by 13, the result is 174 wide and 18 + 1 + 13 = 32 high.
QSize CheckRow::sizeHint() const
{
    const QFontMetricsF title(font());
    qreal width = title.horizontalAdvance(text());
    qreal height = std::max<qreal>(18, title.height());
    if (!m_hint.isEmpty()) {
        const QFontMetricsF hint(systemFont(11));
        width = std::max(width, hint.horizontalAdvance(m_hint));
        height += 1 + hint.height();
    }
    return {int(std::ceil(width)) + 24, int(std::ceil(height))};
}

// QCheckBox would accept only the area its style gives to the indicator and label, which need not
// match what is painted here.
bool CheckRow::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void CheckRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF title(font());
    // Has to equal the title height in sizeHint: the hint is placed one unit below it, and a
    // larger value would push the hint out of the row.
    const qreal titleHeight = std::max<qreal>(18, title.height());
    const QColor label = isEnabled() ? Color::labelColor().resolved(this) : Color::tertiaryLabelColor().resolved(this);
    paintLine(painter, QRectF(24, 0, width() - 24, titleHeight), text(), font(), label);
    if (!m_hint.isEmpty()) {
        const QFont hintFont = systemFont(11);
        paintLine(painter, QRectF(24, titleHeight + 1, width() - 24, QFontMetricsF(hintFont).height()), m_hint,
                  hintFont, Color::tertiaryLabelColor().resolved(this));
    }
    if (hasFocus()) {
        painter.strokePath(continuousRoundedRect(QRectF(-1.5, -0.5, 19, 19), 5),
                           QPen(Color::dsAccent().resolved(this), 1.5));
    }
}

// RuleSymbolButton.

RuleSymbolButton::RuleSymbolButton(const QString& symbol, qreal pointSize, const Color& tint, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_pointSize(pointSize)
    , m_tint(tint)
{
    // Reached with Tab only. A click on the symbol does not take the keyboard focus away from the
    // field being edited.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize RuleSymbolButton::sizeHint() const
{
    // Leaves 3 units on either side of the symbol for the focus outline. A symbol side of 15.2
    // becomes 16 + 6 = 22.
    const int side = int(std::ceil(IconRegistry::sideForPointSize(m_pointSize))) + 6;
    return {side, side};
}

void RuleSymbolButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void RuleSymbolButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

void RuleSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pressed state counts too, so the stronger tint stays while the button is held down.
    const QColor tint = (m_hovering || isDown()) ? Color::secondaryLabelColor().resolved(this) : m_tint.resolved(this);
    paintSymbol(painter, QRectF(rect()).center(), m_pointSize, m_symbol, tint);
    if (hasFocus())
        painter.strokePath(continuousRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 5),
                           QPen(Color::dsAccent().resolved(this), 1.5));
}

// BoardTileButton.

BoardTileButton::BoardTileButton(qreal side, QWidget* parent)
    : QAbstractButton(parent)
    , m_tile(new BoardIconTile(QString(), QString(), side, this))
    , m_side(side)
{
    // The tile covers the whole button. Letting the mouse through makes presses land on the button
    // itself, which then sends clicked.
    m_tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tile->setGeometry(0, 0, int(side), int(side));
    setFixedSize(int(side), int(side));
    setCursor(Qt::PointingHandCursor);
}

void BoardTileButton::showBoard(const QString& icon, const QString& colorHex)
{
    m_tile->setIcon(icon);
    m_tile->setColorHex(colorHex);
}

QSize BoardTileButton::sizeHint() const
{
    return {int(m_side), int(m_side)};
}

void BoardTileButton::paintEvent(QPaintEvent*)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), m_side * 0.25),
                       QPen(Color::dsAccent().resolved(this), 2));
}

// DisclosureRow.

DisclosureRow::DisclosureRow(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
    , m_turn(new Transition(this))
{
    setText(title);
    setFont(systemFont(13, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The row is already closed, so this starts no turn; it is here to set the first accessible
    // name.
    setOpen(false);
}

void DisclosureRow::setOpen(bool open, const std::optional<Animation>& timing)
{
    // The old state is compared before m_open is overwritten below. A change with a timing starts
    // a turn, and one without ends any turn still running. A call with the same state leaves a
    // running turn alone.
    if (open != m_open && timing) {
        m_timing = *timing;
        m_turn->start(*timing);
    } else if (open != m_open) {
        m_turn->finish();
    }
    m_open = open;
    setAccessibleName(open ? QStringLiteral("Hide icon and color") : QStringLiteral("Change icon and color"));
    update();
}

std::optional<Animation> DisclosureRow::runningAnimation() const
{
    // The timing is kept from the last animated change, so it is handed out only while that turn
    // runs.
    return m_turn->isRunning() ? std::optional<Animation>(m_timing) : std::nullopt;
}

QSize DisclosureRow::sizeHint() const
{
    return {200, 20};
}

void DisclosureRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintLine(painter, QRectF(0, 0, width() / 2.0, height()), text(), font(),
              Color::secondaryLabelColor().resolved(this));
    const QString action = m_open ? QStringLiteral("Done") : QStringLiteral("Change");
    const QFont actionFont = systemFont(13);
    const qreal actionWidth = QFontMetricsF(actionFont).horizontalAdvance(action);
    // Ends 22 before the right edge to leave the chevron its place. The extra unit of width keeps
    // rounding from eliding a word that was measured to fit exactly.
    paintLine(painter, QRectF(width() - 22 - actionWidth, 0, actionWidth + 1, height()), action, actionFont,
              Color::dsAccent().resolved(this));
    // The chevron turns half a turn while open.
    const QPointF center(width() - 7, height() / 2.0);
    // The origin moves to the chevron's centre so that it turns on the spot. It must be restored
    // before the focus outline, which is drawn in the widget's own coordinates.
    painter.save();
    painter.translate(center);
    // A spring may turn it a little past the half turn on the way.
    painter.rotate(180 * (m_open ? m_turn->value() : 1 - m_turn->value()));
    paintSymbol(painter, QPointF(0, 0), 11, QStringLiteral("chevron.down"), Color::tertiaryLabelColor().resolved(this));
    painter.restore();
    if (hasFocus())
        painter.strokePath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4),
                           QPen(Color::dsAccent().resolved(this), 1.5));
}

// KindCard.

namespace {
constexpr int kCardPadding = 12;
constexpr int kCardMinimumHeight = 92;
} // namespace

KindCard::KindCard(const QString& symbol, const QString& title, const QString& detail, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_detail(detail)
    , m_selection(new Transition(this))
{
    setText(title);
    // Checkable only to hold the state. The class overrides nextCheckState with an empty body, so
    // a click sends clicked without selecting the card; whoever handles the click has to call
    // setSelected.
    setCheckable(true);
    setAccessibleName(title);
    setAccessibleDescription(detail);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The detail text wraps, so the height depends on the width. Layouts ask for heightForWidth
    // only when the policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void KindCard::setSelected(bool selected, const std::optional<Animation>& timing)
{
    // Compared before setChecked below, which would make both sides equal and leave the transition
    // untouched.
    if (selected != isChecked() && timing) {
        m_timing = *timing;
        m_selection->start(*timing);
    } else if (selected != isChecked()) {
        m_selection->finish();
    }
    setChecked(selected);
    update();
}

std::optional<Animation> KindCard::runningAnimation() const
{
    return m_selection->isRunning() ? std::optional<Animation>(m_timing) : std::nullopt;
}

qreal KindCard::selectedness() const
{
    // Clamped because an animation may run past its ends, while the result is used as a mixing
    // share and an alpha factor. At a value of 0.3 a card being selected gives 0.3 and one being
    // deselected gives 0.7.
    const qreal progress = std::clamp<qreal>(m_selection->value(), 0, 1);
    return isChecked() ? progress : 1 - progress;
}

QRectF KindCard::detailRect(int width) const
{
    const QFontMetricsF title(systemFont(13, QFont::DemiBold));
    const qreal top = kCardPadding + std::max<qreal>(title.height(), 16) + 6;
    const qreal textWidth = width - 2 * kCardPadding;
    return {qreal(kCardPadding), top, textWidth, wrappedHeight(m_detail, systemFont(12), textWidth)};
}

int KindCard::heightForWidth(int width) const
{
    // For text starting at 34, a height of 30 needs 64 + 12 = 76 and is raised to the minimum of
    // 92, while a height of 60 gives 94 + 12 = 106.
    return std::max(kCardMinimumHeight, int(std::ceil(detailRect(width).bottom())) + kCardPadding);
}

QSize KindCard::sizeHint() const
{
    return {290, heightForWidth(290)};
}

QSize KindCard::minimumSizeHint() const
{
    return {160, kCardMinimumHeight};
}

void KindCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal amount = selectedness();
    // Colours blend gradually, but the circle and the checkmark are two different symbols, so they
    // swap at the halfway point.
    const bool selected = amount >= 0.5;
    const QColor accent = Color::dsAccent().resolved(this);
    const QRectF frame(rect());
    painter.fillPath(continuousRoundedRect(frame, 10),
                     mixColors(Color::dsSubtleFill().resolved(this), Color::dsAccentTint().resolved(this), amount));
    if (amount > 0) {
        QColor border = accent;
        // The border fades with the selection by scaling its alpha. At zero it is skipped
        // altogether.
        border.setAlphaF(border.alphaF() * amount);
        painter.strokePath(continuousRoundedRect(frame.adjusted(0.75, 0.75, -0.75, -0.75), 9.25), QPen(border, 1.5));
    }
    // Inside the chosen card's border, so the two read apart.
    if (hasKeyboardFocus(this))
        paintFocusRing(painter, FocusRingShape::rounded(frame.adjusted(2, 2, -2, -2), 8), appearanceName(this));
    const QFont titleFont = systemFont(13, QFont::DemiBold);
    // The same line height as in detailRect; if the two drifted apart, the title could run into
    // the detail below it.
    const qreal lineHeight = std::max<qreal>(QFontMetricsF(titleFont).height(), 16);
    const qreal middle = kCardPadding + lineHeight / 2;
    paintSymbol(painter, QPointF(kCardPadding + 8, middle), 13, m_symbol,
                mixColors(Color::secondaryLabelColor().resolved(this), accent, amount));
    // Keeps 22 free inside the padding at both ends, for the card's symbol on the left and the
    // circle on the right.
    paintLine(painter, QRectF(kCardPadding + 22, kCardPadding, width() - 2 * kCardPadding - 44, lineHeight), text(),
              titleFont, Color::labelColor().resolved(this));
    paintSymbol(painter, QPointF(width() - kCardPadding - 8, middle), 13,
                selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                mixColors(Color::tertiaryLabelColor().resolved(this), accent, amount));
    painter.setFont(systemFont(12));
    painter.setPen(Color::secondaryLabelColor().resolved(this));
    painter.drawText(detailRect(width()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_detail);
}

// TemplateCard.

TemplateCard::TemplateCard(const QString& icon, const QString& colorHex, const QString& name, const QString& summary,
                           QWidget* parent)
    : QAbstractButton(parent)
    , m_tile(new BoardIconTile(icon, colorHex, 28, this))
    , m_summary(summary)
{
    setText(name);
    setAccessibleName(name);
    setAccessibleDescription(summary);
    // The painted summary is cut to one line, so the tooltip is where a long one can be read in
    // full.
    setToolTip(summary);
    setCursor(Qt::PointingHandCursor);
    // As a child widget the tile would otherwise be the one under the mouse, not the card.
    m_tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tile->setGeometry(8, 8, 28, 28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TemplateCard::sizeHint() const
{
    // The height is the tile's 28 plus 8 above and below, matching the tile's geometry set in the
    // constructor.
    return {190, 44};
}

QSize TemplateCard::minimumSizeHint() const
{
    return {190, 44};
}

void TemplateCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    painter.fillPath(continuousRoundedRect(frame, 8),
                     isDown() ? Color::dsHoverFill().resolved(this) : Color::dsSubtleFill().resolved(this));
    if (hasFocus())
        painter.strokePath(continuousRoundedRect(frame.adjusted(0.75, 0.75, -0.75, -0.75), 7.25),
                           QPen(Color::dsAccent().resolved(this), 1.5));
    const QFont nameFont = systemFont(13, QFont::Medium);
    const QFont summaryFont = systemFont(11);
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    const qreal summaryHeight = QFontMetricsF(summaryFont).height();
    // Centres the two lines and the one-unit gap as a block: lines of 16 and 13 in a height of 44
    // start at 7.
    const qreal top = (height() - nameHeight - 1 - summaryHeight) / 2;
    // The tile's left margin, its side, and a gap of 10, so text starts at 46.
    const qreal left = 8 + 28 + 10;
    paintLine(painter, QRectF(left, top, width() - left - 8, nameHeight), text(), nameFont,
              Color::labelColor().resolved(this));
    paintLine(painter, QRectF(left, top + nameHeight + 1, width() - left - 8, summaryHeight), m_summary, summaryFont,
              Color::tertiaryLabelColor().resolved(this));
}

} // namespace pindra
