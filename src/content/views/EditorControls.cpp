/*
 * Supplies small Qt widgets and helper functions for editing sheets: text inputs, a drop-down, a
 * spinner, shortcuts and a Cancel/Save pair. Both text inputs pass their events to followEvent,
 * which calls back into applyEditColors when palette, parent or visibility changes; a flag in the
 * widget stops that restyling from setting itself off again. showText and showChoices push outside
 * values into a control without disturbing it when nothing changed. The spinner ties its timer to
 * its show and hide events.
 */
#include "content/views/EditorControls.h"

#include "ui/DSButtons.h"
#include "ui/DSTextField.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyleOptionComboBox>
#include <QtMath>

#include <functional>

namespace pindra {

namespace {

// Writing the palette or style sheet can send the field a PaletteChange, and its event() leads
// straight back here, so `applying` must belong to the field and outlive the call. Colours are
// resolved against the parent where there is one, else against the field. `className` is a Qt type
// selector, which also matches subclasses: "QLineEdit" reaches a PlainLineEdit.
void applyEditColors(QWidget& field, const char* className, bool& applying)
{
    if (applying)
        return;
    applying = true;
    const QWidget* reference = field.parentWidget() ? field.parentWidget() : &field;
    const QString sheet = QStringLiteral("%1 { background: transparent; border: none; padding: 0px; color: %2; "
                                         "selection-background-color: %3; }")
                              .arg(QLatin1String(className), styleColor(Color::labelColor().resolved(reference)),
                                   styleColor(Color::dsAccent().opacity(0.35).resolved(reference)));
    QPalette palette = field.palette();
    palette.setColor(QPalette::PlaceholderText, Color::tertiaryLabelColor().resolved(reference));
    palette.setColor(QPalette::Text, Color::labelColor().resolved(reference));
    if (palette != field.palette())
        field.setPalette(palette);
    if (field.styleSheet() != sheet)
        field.setStyleSheet(sheet);
    applying = false;
}

// What both fields do after an event: take the colours of wherever they
// now are (the chrome around them follows their focus itself).
void followEvent(QEvent::Type type, const std::function<void()>& applyColors)
{
    if (type == QEvent::PaletteChange || type == QEvent::ParentChange || type == QEvent::Show)
        applyColors();
}

// Watches one widget and swaps an opacity effect in and out. It is a child of that widget, so it
// goes when the widget goes. A widget holds one graphics effect at a time, so this replaces an
// effect set elsewhere.
class DisabledDimmer : public QObject {
public:
    explicit DisabledDimmer(QWidget* widget)
        : QObject(widget)
        , m_widget(widget)
    {
        widget->installEventFilter(this);
        // The widget may already be disabled, and no EnabledChange would come for that.
        apply();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
            apply();
        return false;
    }

private:
    void apply()
    {
        if (m_widget->isEnabled()) {
            m_widget->setGraphicsEffect(nullptr);
            return;
        }
        auto* effect = new QGraphicsOpacityEffect(m_widget);
        effect->setOpacity(0.45);
        m_widget->setGraphicsEffect(effect);
    }

    QWidget* m_widget;
};

} // namespace

Color editorSurface()
{
    return Color(Qt::white, Color::rgb(24, 24, 27));
}

void addSheetKeys(QWidget* sheet, std::function<void()> cancel, std::function<void()> save)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), sheet, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, sheet, std::move(cancel));
    // `save` is copied into four connections, so unlike `cancel` it must not be moved. Calling
    // this twice for one sheet would make the keys ambiguous, and Qt then withholds activated().
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter),
                                     QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, sheet, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, sheet, save);
    }
}

// `parent` is handed to both buttons as their owner and is the context of both connections, so it
// must not be null.
std::pair<DSButton*, DSButton*> addCancelAndSave(QHBoxLayout* row, QWidget* parent, const QString& saveTitle,
                                                 std::function<void()> cancel, std::function<void()> save)
{
    auto* cancelButton = new DSButton(QStringLiteral("Cancel"), DSButtonStyle::secondary(false, DSButtonSize::regular),
                                      parent);
    QObject::connect(cancelButton, &QAbstractButton::clicked, parent, std::move(cancel));
    row->addWidget(cancelButton);
    auto* saveButton = new DSButton(saveTitle, DSButtonStyle::primary(false, DSButtonSize::regular), parent);
    QObject::connect(saveButton, &QAbstractButton::clicked, parent, std::move(save));
    row->addWidget(saveButton);
    return {cancelButton, saveButton};
}

void setLabelText(DSText* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

void dimWhenDisabled(QWidget* widget)
{
    new DisabledDimmer(widget);
}

// Writes rgba() with the alpha as a fraction of three decimals: black at 0.35 gives "rgba(0, 0, 0,
// 0.350)".
QString styleColor(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

// PlainLineEdit.

PlainLineEdit::PlainLineEdit(const QFont& font, const QString& placeholder, QWidget* parent)
    : QLineEdit(parent)
{
    setFont(font);
    setFrame(false);
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    applyColors();
}

void PlainLineEdit::showText(const QString& text)
{
    // QLineEdit::setText also clears the undo history, so text echoed back after a keystroke must
    // not reach it.
    if (this->text() != text)
        setText(text);
}

bool PlainLineEdit::event(QEvent* event)
{
    const bool handled = QLineEdit::event(event);
    followEvent(event->type(), [this] { applyColors(); });
    return handled;
}

void PlainLineEdit::applyColors()
{
    applyEditColors(*this, "QLineEdit", m_applying);
}

// PlainTextEditor.

PlainTextEditor::PlainTextEditor(bool monospaced, QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFont(monospaced ? monospacedSystemFont(13) : systemFont(13));
    setFrameShape(QFrame::NoFrame);
    setUndoRedoEnabled(true);
    setTabChangesFocus(false);
    document()->setDocumentMargin(4);
    setViewportMargins(0, 2, 0, 2);
    applyColors();
}

void PlainTextEditor::showText(const QString& text)
{
    if (toPlainText() != text)
        setPlainText(text);
}

bool PlainTextEditor::event(QEvent* event)
{
    const bool handled = QPlainTextEdit::event(event);
    followEvent(event->type(), [this] { applyColors(); });
    return handled;
}

void PlainTextEditor::keyPressEvent(QKeyEvent* event)
{
    // The modifier test is a mask, so Ctrl+Shift+Enter submits as well. Returning before the base
    // class keeps a line break out of the text.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        Q_EMIT submitRequested();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void PlainTextEditor::applyColors()
{
    applyEditColors(*this, "QPlainTextEdit", m_applying);
    // The text is drawn on a separate viewport widget, whose own fill could cover what lies behind
    // the transparent field.
    viewport()->setAutoFillBackground(false);
}

// EditorMenuPicker.

EditorMenuPicker::EditorMenuPicker(const QString& accessibleName, int width, QWidget* parent)
    : DSDropDown(accessibleName, parent)
{
    setFont(systemFont(13));
    setFixedSize(width, 26);
}

// Signals stay blocked throughout, so refilling the menu is not mistaken for a choice by the user.
// Labels and data are both compared; an unchanged list keeps its items and just moves the
// selection. When no item carries `value`, findData gives -1 and the maximum turns that into 0,
// the first item.
void EditorMenuPicker::showChoices(const QList<std::pair<QString, QVariant>>& choices, const QVariant& value)
{
    const QSignalBlocker quiet(this);
    if (choices != m_choices) {
        m_choices = choices;
        clear();
        for (const auto& [label, data] : choices)
            addItem(label, data);
    }
    setCurrentIndex(std::max(0, findData(value)));
}

// ProgressSpokes.

ProgressSpokes::ProgressSpokes(int side, QWidget* parent, int padding)
    : QWidget(parent)
    , m_side(side)
    , m_padding(padding)
{
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("In progress"));
}

void ProgressSpokes::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_padding > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color(QColor(255, 255, 255, 200), QColor(44, 44, 48, 200)).resolved(this));
        painter.drawEllipse(QRectF(rect()));
    }
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal radius = m_side / 2.0;
    const QColor ink = Color::secondaryLabelColor().resolved(this);
    // Adding 8 keeps the remainder from going negative. At m_step 2, spoke 1 has age 1 and 0.9 of
    // the ink's alpha; spoke 3 has age 7 and 0.3.
    for (int spoke = 0; spoke < 8; ++spoke) {
        QColor color = ink;
        // The leading spoke is darkest; the others fade behind it.
        const int age = (m_step - spoke + 8) % 8;
        color.setAlphaF(float(ink.alphaF() * (1.0 - age * 0.1)));
        painter.setPen(QPen(color, qMax(1.5, m_side / 9.0), Qt::SolidLine, Qt::RoundCap));
        // Minus 90 puts spoke 0 at the top, and since y grows downwards the numbering runs
        // clockwise. With side 16 a spoke reaches from 3.6 to 6.8 off the centre.
        const qreal angle = qDegreesToRadians(spoke * 45.0 - 90);
        painter.drawLine(QPointF(std::cos(angle), std::sin(angle)) * radius * 0.45,
                         QPointF(std::cos(angle), std::sin(angle)) * radius * 0.85);
    }
}

void ProgressSpokes::timerEvent(QTimerEvent*)
{
    m_step = (m_step + 1) % 8;
    update();
}

void ProgressSpokes::showEvent(QShowEvent*)
{
    // Zero means no timer runs. The test keeps a repeated show event from starting a second one,
    // which would double the speed and lose the first id.
    if (!m_timer)
        m_timer = startTimer(100);
}

void ProgressSpokes::hideEvent(QHideEvent*)
{
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

// EditorHairline.

EditorHairline::EditorHairline(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
}

void EditorHairline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::dsBorder().resolved(this));
}

} // namespace pindra
