/*
 * Asks a question with a cancel button and an optional destructive one, and reports whether the
 * destructive one was chosen. Each button records itself in m_clicked and then closes the dialog;
 * QDialog::finished turns that record into the answered signal through isConfirmed(). Closing
 * without a button leaves m_clicked null, which counts as a refusal. ask() delivers the result to
 * a callback, askAndWait() returns it after a nested event loop.
 */
#include "ui/ConfirmationDialog.h"

#include "ui/AppIcon.h"
#include "ui/DSButtons.h"
#include "ui/DSLabels.h"
#include "ui/DesignTokens.h"
#include "ui/FocusRing.h"
#include "ui/PageParts.h"
#include "ui/Painting.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace pindra {

namespace {

constexpr int kWidth = 420;

} // namespace

ConfirmationDialog::ConfirmationDialog(const ConfirmationQuestion& question, QWidget* parent)
    : QDialog(parent)
{
    AppIcon::useSmallWindowIcon(*this);
    setObjectName(QStringLiteral("ConfirmationDialog"));
    setWindowTitle(question.windowTitle.isEmpty() ? question.title : question.windowTitle);
    // With a parent just its window is blocked; without one there is no window to tie the dialog
    // to, so the whole application is.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setFixedWidth(kWidth);
    setAccessibleName(question.title);
    setAccessibleDescription(question.message);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(18);

    // The symbol sits right beside the texts, its top on the title's line.
    auto* body = new QHBoxLayout;
    body->setSpacing(14);
    auto* symbol = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 26, Color::orange(), this);
    symbol->setAccessibleName(question.destructiveTitle.isEmpty() ? QStringLiteral("Notice")
                                                                  : QStringLiteral("Warning"));
    body->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_title = new DSText(question.title, systemFont(13, QFont::DemiBold), Color::labelColor(), this);
    m_title->setWraps(true);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    texts->addWidget(m_title);
    m_message = new DSText(question.message, systemFont(12), Color::secondaryLabelColor(), this);
    m_message->setWraps(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A hidden widget takes no room in the layout, so a question without a message leaves no empty
    // line under the title.
    m_message->setVisible(!question.message.isEmpty());
    texts->addWidget(m_message);
    body->addLayout(texts, 1);
    layout->addLayout(body);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    const bool notice = question.destructiveTitle.isEmpty();
    // In a notice this is the one button, so it gets the primary look instead of the quieter
    // secondary one.
    m_cancel = new DSButton(question.cancelTitle,
                            notice ? DSButtonStyle::primary(false, DSButtonSize::regular)
                                   : DSButtonStyle::secondary(false, DSButtonSize::regular),
                            this);
    row->addWidget(m_cancel);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        // Must be set before reject(): closing emits finished, and its handler reads m_clicked
        // through isConfirmed().
        m_clicked = m_cancel;
        reject();
    });
    if (!notice) {
        m_destructive = new DSButton(question.destructiveTitle,
                                     DSButtonStyle::destructive(false, DSButtonSize::regular), this);
        row->addWidget(m_destructive);
        connect(m_destructive, &QAbstractButton::clicked, this, [this] {
            m_clicked = m_destructive;
            accept();
        });
    }
    layout->addLayout(row);
    setTabOrder(m_cancel, m_destructive ? static_cast<QWidget*>(m_destructive) : m_cancel);

    // Hooked to finished rather than to the buttons, so Escape is answered too, with false.
    connect(this, &QDialog::finished, this, [this] { Q_EMIT answered(isConfirmed()); });
}

ConfirmationDialog* ConfirmationDialog::ask(QWidget* parent, const ConfirmationQuestion& question,
                                            std::function<void(bool)> answered)
{
    auto* dialog = new ConfirmationDialog(question, parent);
    // The dialog deletes itself after closing, so a caller must not use the returned pointer
    // beyond the answer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (answered)
        connect(dialog, &ConfirmationDialog::answered, dialog, std::move(answered));
    dialog->open();
    return dialog;
}

bool ConfirmationDialog::askAndWait(QWidget* parent, const ConfirmationQuestion& question)
{
    ConfirmationDialog dialog(question, parent);
    dialog.exec();
    // Read from the recorded button, as the signal does, not from the result code of exec().
    return dialog.isConfirmed();
}

QString ConfirmationDialog::text() const
{
    return m_title->text();
}

QString ConfirmationDialog::informativeText() const
{
    return m_message->text();
}

QList<QAbstractButton*> ConfirmationDialog::buttons() const
{
    // Same order as the button row in the constructor: cancel first, then the destructive button
    // if there is one.
    QList<QAbstractButton*> shown{m_cancel};
    if (m_destructive)
        shown << m_destructive;
    return shown;
}

void ConfirmationDialog::keyPressEvent(QKeyEvent* event)
{
    // A focused button takes Return itself; one that reaches the dialog
    // found none, and then the safe answer is the default.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Going through click() runs the same handler as the mouse, so m_clicked is recorded.
            // QDialog's own default handling looks for a QPushButton, which DSButton is not.
            m_cancel->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void ConfirmationDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window does not follow its layout's height for width by itself: the
    // wrapped message needs the room its lines take at this width.
    layout()->activate();
    // The height is worked out on every show, for the fixed width of kWidth; with both fixed, the
    // user cannot resize the dialog.
    setFixedHeight(layout()->totalHeightForWidth(kWidth));
    // DSButton shows its focus ring for any reason but the mouse, so passing the Tab reason makes
    // the starting button visible at once.
    m_cancel->setFocus(Qt::TabFocusReason);
}

void ConfirmationDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), pageCardFill().resolved(this));
}

} // namespace pindra
