/*
 * Shows a text in a read-only field beside a copy button, and changes the button's look for a
 * while after a copy. The constructor wires the button to copy(), which writes the text to the
 * pasteboard, calls the optional callback, turns the copied look on and schedules the call that
 * turns it off. Both turns go through setCopied, which keeps the flag, the timing and the running
 * transition in step for runningAnimation. The fill, the border and the focus ring are painted by
 * the block itself, around a field that has no frame.
 */
#include "mcp/views/CodeBlock.h"

#include "ui/DSButtons.h"
#include "ui/FocusRing.h"
#include "ui/PageParts.h"
#include "ui/Painting.h"
#include "ui/Transitions.h"
#include "platform/Appearance.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPainter>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <cmath>
#include <QPointer>
#include <QScrollBar>

namespace pindra {

namespace {

// Returns a pair of colours, near-white and near-black, which paintEvent resolves for the
// appearance in force at each paint.
Color blockFill()
{
    return Color(Color::rgb(249, 250, 251), Color::rgb(24, 24, 27));
}

} // namespace

CodeBlock::CodeBlock(const QString& text, CodeBlockContext context, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_context(std::move(context))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(8);
    // Read-only text that scrolls sideways instead of wrapping.
    auto* field = new QPlainTextEdit(this);
    field->setPlainText(text);
    field->setReadOnly(true);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    field->setLineWrapMode(QPlainTextEdit::NoWrap);
    field->setFrameShape(QFrame::NoFrame);
    field->setFont(monospacedSystemFont(11));
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No bar to cover the text: a long line scrolls sideways under the
    // wheel, the keys and a selection.
    field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field->document()->setDocumentMargin(10);
    field->setAccessibleName(text);
    setClearBase(field);
    setClearBase(field->viewport());
    setSlimScrollBars(field);
    // Counts line breaks, not wrapped lines, because wrapping is off. An empty text still counts
    // as one line.
    const int lines = int(text.count(u'\n')) + 1;
    const qreal lineSpacing = QFontMetricsF(field->font()).lineSpacing();
    // With the vertical bar off, the height has to hold every line. The 2 * 10 is the document
    // margin set above, over and under the text, so the two must change together. Three lines at a
    // spacing of 14 give 42 + 20 + 4 = 66.
    field->setFixedHeight(int(std::ceil(lines * lineSpacing + 2 * 10 + 4)));
    layout->addWidget(field, 1);
    m_field = field;
    // The box is a Tab stop only while the keys have something to scroll:
    // a line wider than the box. It rings while it has the focus.
    const auto followWidth = [field](int, int maximum) {
        // A maximum of 0 means the widest line fits. A click can still focus the field then, for
        // selecting text, but Tab passes it by.
        field->setFocusPolicy(maximum > 0 ? Qt::StrongFocus : Qt::ClickFocus);
    };
    connect(field->horizontalScrollBar(), &QScrollBar::rangeChanged, field, followWidth);
    // rangeChanged reports only later changes, so the first policy is set by hand. Without this a
    // short text would keep the field's default policy.
    followWidth(0, field->horizontalScrollBar()->maximum());
    // The field takes the focus but the block paints the ring, so the block has to hear of the
    // field's focus changes to repaint.
    field->installEventFilter(this);
    m_button = new DSButton(QString(), DSButtonStyle::icon(26), this);
    m_button->setSymbol(QStringLiteral("doc.on.doc"));
    m_button->setToolTip(QStringLiteral("Copy"));
    m_button->setAccessibleName(QStringLiteral("Copy"));
    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->setContentsMargins(0, 4, 0, 0);
    buttonColumn->addWidget(m_button);
    // Takes up the spare height, so the button stays at the top right of a block with many lines.
    buttonColumn->addStretch(1);
    layout->addLayout(buttonColumn);
    connect(m_button, &QAbstractButton::clicked, this, &CodeBlock::copy);
    setAccessibleName(text);
}

void CodeBlock::setCopyName(const QString& name)
{
    m_button->setToolTip(name);
    m_button->setAccessibleName(name);
}

bool CodeBlock::eventFilter(QObject* watched, QEvent* event)
{
    // Only asks for a repaint. The event goes on to the base class, so the field still handles its
    // own focus.
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void CodeBlock::copy()
{
    m_context.pasteboard.clearContents();
    m_context.pasteboard.writeString(m_text);
    // Called after the write, so whoever is told finds the clipboard already holding this text.
    // The callback may be empty, which is its default.
    if (m_context.didWritePasteboard)
        m_context.didWritePasteboard();
    setCopied(true);
    // Each copy resets on its own; none is cancelled.
    QPointer<CodeBlock> self(this);
    // The scheduled call can come after the block is gone, hence the guarded pointer. Copies at 0
    // s and 1 s schedule resets at 1.6 s and 2.6 s, so the first reset already takes away the
    // check mark that the second copy showed.
    m_context.scheduler.schedule(kCopiedSeconds, [self] {
        if (self)
            self->setCopied(false);
    });
}

Animation CodeBlock::copiedAnimation(bool reduceMotion)
{
    return Animation::dsResponsive(reduceMotion);
}

std::optional<Animation> CodeBlock::runningAnimation() const
{
    // The guarded pointer turns null once the transition object is deleted, so a finished run
    // reads as none whether or not it still exists.
    if (m_run && m_run->state() == QAbstractAnimation::Running)
        return m_timing;
    return std::nullopt;
}

void CodeBlock::setCopied(bool copied)
{
    const Appearance* appearance = Appearance::shared();
    // Read at each change, so a new setting counts from the next copy or reset. Without a shared
    // appearance, motion is not reduced.
    m_timing = copiedAnimation(appearance != nullptr && appearance->reduceMotion());
    // The old symbol and tint fade out as the new ones fade in.
    transitionOut(m_button, TransitionStyle::opacity, m_timing);
    m_copied = copied;
    m_button->setSymbol(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    m_button->setStyle(copied ? DSButtonStyle::icon(26, Color::dsGreen()) : DSButtonStyle::icon(26));
    // The order matters: the fade-out is asked for while the button wears the old look, and the
    // fade-in only after the new symbol and style are set.
    m_run = transitionIn(m_button, TransitionStyle::opacity, m_timing);
}

void CodeBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString appearance = appearanceName(this);
    const QRectF bounds(rect());
    painter.fillPath(continuousRoundedRect(bounds, 8), blockFill().resolved(appearance));
    painter.setPen(QPen(Color::dsBorder().resolved(appearance), 1));
    // A pen 1 wide straddles its path, so the path is moved in by half of that to keep the stroke
    // inside the widget. The radius shrinks by the same half, 8 to 7.5, so the border follows the
    // fill's corners.
    painter.drawPath(continuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 7.5));
    if (hasKeyboardFocus(m_field))
        paintFocusRing(painter, FocusRingShape::rounded(bounds, 8), appearance);
}

} // namespace pindra
