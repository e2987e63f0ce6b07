/*
 * Paints one rounded text box for two widgets: a line edit that draws it behind its own text, and
 * a wrapper that draws it around an input it is given. Both read the focus while painting, choose
 * the look from it and pass both to the same paint function. Neither stores the focus; a change of
 * it only queues a repaint.
 */
#include "ui/DSTextField.h"

#include "ui/FocusRing.h"
#include "ui/PageParts.h"
#include "ui/Painting.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace pindra {

TextFieldLook textFieldLook(bool focused)
{
    if (focused)
        return {Color(Color::white().light(), Color::dsGray950().dark()), Color::dsAccent().opacity(0.6), 1.5};
    return {Color::dsSubtleFill(), Color::dsBorder(), 0.5};
}

void paintTextFieldBox(QPainter& painter, const QRectF& frame, const TextFieldLook& look, bool focused,
                       const QString& appearance)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(frame, textFieldCornerRadius), look.fill.resolved(appearance));
    if (focused) {
        paintFocusRing(painter, FocusRingShape::rounded(frame, textFieldCornerRadius), appearance);
    } else {
        // Stroked inside the edge.
        const qreal half = look.strokeWidth / 2;
        // The path moves in by half the stroke: at width 0.5 it is inset 0.25 with radius 7.75, so
        // the line's outer edge meets the fill's at radius 8.
        painter.strokePath(
            continuousRoundedRect(frame.adjusted(half, half, -half, -half), textFieldCornerRadius - half),
            QPen(look.stroke.resolved(appearance), look.strokeWidth));
    }
    painter.restore();
}

DSTextField::DSTextField(QWidget* parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setFont(systemFont(13));
    // QLineEdit keeps 2 pixels of its own beside the text, so 6 here makes 8.
    setTextMargins(textFieldPadding - 2, 0, textFieldPadding - 2, 0);
    // The box is painted here; the style's base stays clear, the text and
    // placeholder colours come from the appearance's palette.
    setClearBase(this);
}

DSTextField::DSTextField(const QString& placeholder, const QString& accessibleName, QWidget* parent)
    : DSTextField(parent)
{
    setPlaceholderText(placeholder);
    setAccessibleName(accessibleName);
}

QSize DSTextField::sizeHint() const
{
    const QSize hint = QLineEdit::sizeHint();
    // A taller font grows the field; a shorter one still gets 28.
    return {hint.width(), std::max(hint.height(), textFieldHeight)};
}

QSize DSTextField::minimumSizeHint() const
{
    const QSize hint = QLineEdit::minimumSizeHint();
    return {hint.width(), std::max(hint.height(), textFieldHeight)};
}

void DSTextField::paintEvent(QPaintEvent* event)
{
    {
        // This painter must end before QLineEdit opens its own on the same widget, hence the
        // block. The box goes first so the text lands on it.
        QPainter painter(this);
        const bool focused = hasFocus();
        paintTextFieldBox(painter, QRectF(rect()), textFieldLook(focused), focused, appearanceName(this));
    }
    QLineEdit::paintEvent(event);
}

void DSTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    update();
}

void DSTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
}

TextFieldChrome::TextFieldChrome(QWidget* input, std::optional<int> height, int horizontalPadding, QWidget* parent)
    : QWidget(parent)
    , m_input(input)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    row->setSpacing(0);
    // The layout makes the input a child of this widget, which then deletes it.
    row->addWidget(input);
    if (height)
        setFixedHeight(*height);
    // Focus given to the box goes to the input.
    setFocusProxy(input);
    input->installEventFilter(this);
}

void TextFieldChrome::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool focused = m_input && m_input->hasFocus();
    paintTextFieldBox(painter, QRectF(rect()), textFieldLook(focused), focused, appearanceName(this));
}

bool TextFieldChrome::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // The event is only observed: the input still has to receive it.
    return QWidget::eventFilter(watched, event);
}

} // namespace pindra
