/*
 * Records a key combination in a modal dialog that holds the keyboard while it is shown. Key
 * events enter through event(), are turned into a RecorderKeyEvent by recorderKeyEvent() and reach
 * the ShortcutRecorder through press(), which also takes events made by a caller. The recorder
 * owns the state; refresh() copies it into the widgets and has to run after a change. Recording
 * starts in showEvent() and ends in hideEvent() or the destructor.
 */
#include "settings/views/ShortcutRecorderDialog.h"

#include "ui/AccessibleRole.h"

#include "platform/HotKeys.h"
#include "settings/views/SettingsComponents.h"
#include "ui/AppIcon.h"
#include "ui/AppearancePalette.h"
#include "ui/DSButtons.h"
#include "ui/Painting.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pindra {

namespace {

// The box that shows the keys: orange-edged while the message is a problem.
class KeyFrame final : public QWidget {
public:
    KeyFrame(const ShortcutRecorder& recorder, QWidget* parent)
        : QWidget(parent)
        , m_recorder(recorder)
    {
        setMinimumHeight(64);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Insetting by half a pixel puts the 1-pixel outline on pixel centres and inside the
        // widget, so it is not blurred or cut off at the edges.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool problem = m_recorder.message() && m_recorder.message()->isProblem;
        painter.setBrush(settings_colors::cardFill().resolved(this));
        painter.setPen(QPen((problem ? Color::orange() : settings_colors::cardBorder()).resolved(this), 1));
        painter.drawRoundedRect(box, 10, 10);
    }

private:
    // Read at paint time, so a change of message shows only after update(), which refresh() calls.
    const ShortcutRecorder& m_recorder;
};

} // namespace

RecorderKeyEvent recorderKeyEvent(const QKeyEvent& event, const HotKeys* hotKeys)
{
    // The sources are tried from best to last resort. A native code of 0 means that the event
    // carries none, as with events built in code, and then the Qt key decides.
    std::optional<quint32> keysym;
    if (hotKeys && event.nativeScanCode() != 0)
        keysym = hotKeys->levelZeroKeysym(event.nativeScanCode());
    if (!keysym && event.nativeVirtualKey() != 0)
        keysym = event.nativeVirtualKey();
    if (!keysym)
        keysym = keysymForQtKey(event.key());
    RecorderKeyEvent result = recorderKeyPress(*keysym, 0);
    // The state after the event: a released modifier no longer counts.
    result.modifiers = carbonModifiersFromQt(event.modifiers());
    // Marks releases of ordinary keys as modifier changes too, so they carry the modifiers still
    // held and do not look like another press.
    if (event.type() == QEvent::KeyRelease && !result.isModifierChange)
        result.isModifierChange = true;
    return result;
}

ShortcutRecorderDialog::ShortcutRecorderDialog(ShortcutAction action, ShortcutRecorder::Services services,
                                               const HotKeys* hotKeys, QWidget* parent)
    : QDialog(parent)
    , m_hotKeys(hotKeys)
{
    AppIcon::useSmallWindowIcon(*this);
    // Cancel and Save below only call the recorder; the dialog itself closes through this
    // callback.
    m_recorder = std::make_unique<ShortcutRecorder>(action, std::move(services), [this] { accept(); });
    setObjectName(u"ShortcutRecorder"_s);
    setWindowTitle(m_recorder->title());
    setModal(true);
    setFixedWidth(380);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    auto* title = settingsText(m_recorder->title(), 13, QFont::DemiBold, Color::labelColor(), false, this);
    title->setAlignment(Qt::AlignHCenter);
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* instructions = settingsText(ShortcutRecorder::instructions(), 12, QFont::Normal, Color::secondaryLabelColor(),
                                      true, this);
    instructions->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    header->addWidget(title);
    header->addWidget(instructions);
    layout->addLayout(header);

    m_keyFrame = new KeyFrame(*m_recorder, this);
    auto* frameLayout = new QVBoxLayout(m_keyFrame);
    m_keyBox = new DSText(QString(), systemFont(22, QFont::DemiBold), Color::secondaryLabelColor(), m_keyFrame);
    m_keyBox->setAlignment(Qt::AlignCenter);
    m_keyBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    frameLayout->addWidget(m_keyBox);
    layout->addWidget(m_keyFrame);
    // The box where the keys land is the focused element a screen reader
    // announces: the keys held so far, and how to record.
    setAccessibleRole(m_keyFrame, QAccessible::EditableText);
    m_keyFrame->setFocusPolicy(Qt::StrongFocus);

    m_messageSlot = new QWidget(this);
    auto* messageLayout = new QVBoxLayout(m_messageSlot);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_messageSlot);

    auto* buttons = new QHBoxLayout;
    m_clear = new DSButton(u"Clear"_s, DSButtonStyle::secondary(false, DSButtonSize::regular), this);
    auto* cancel = new DSButton(u"Cancel"_s, DSButtonStyle::secondary(false, DSButtonSize::regular), this);
    m_save = new DSButton(u"Save"_s, DSButtonStyle::primary(false, DSButtonSize::regular), this);
    // Without focus of their own, the buttons leave it on the key frame when clicked.
    for (DSButton* button : {m_clear, cancel, m_save})
        button->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        m_recorder->clear();
        refresh();
    });
    connect(cancel, &QAbstractButton::clicked, this, [this] { m_recorder->cancel(); });
    connect(m_save, &QAbstractButton::clicked, this, [this] { m_recorder->save(); });
    refresh();
}

// The base destructor hides a dialog that is still visible, but hideEvent() of this class no
// longer runs by then, so recording is stopped here.
ShortcutRecorderDialog::~ShortcutRecorderDialog()
{
    if (m_recorder->isRecording())
        m_recorder->stopRecording();
}

QString ShortcutRecorderDialog::keyBoxText() const
{
    return m_keyBox->text();
}

void ShortcutRecorderDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_recorder->startRecording();
    // The grab brings keys to the dialog itself whichever child has the focus; the focus set next
    // is for screen readers.
    grabKeyboard();
    m_keyFrame->setFocus(Qt::OtherFocusReason);
    refresh();
}

void ShortcutRecorderDialog::hideEvent(QHideEvent* event)
{
    releaseKeyboard();
    if (m_recorder->isRecording())
        m_recorder->stopRecording();
    QDialog::hideEvent(event);
}

bool ShortcutRecorderDialog::event(QEvent* event)
{
    // Every key goes to the recorder: Return does not save, Escape is its own.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
        || event->type() == QEvent::ShortcutOverride) {
        // Accepting the override keeps Qt from running a matching shortcut, and the key then comes
        // again as a KeyPress. Handling both would record it twice.
        if (event->type() != QEvent::ShortcutOverride) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Holding a key down counts as one press; its repeats are swallowed.
            if (!key->isAutoRepeat())
                handle(*key);
        }
        event->accept();
        return true;
    }
    return QDialog::event(event);
}

void ShortcutRecorderDialog::handle(const QKeyEvent& event)
{
    const RecorderKeyEvent key = recorderKeyEvent(event, m_hotKeys);
    if (event.type() == QEvent::KeyRelease && !key.isModifierChange)
        return;
    press(key);
}

void ShortcutRecorderDialog::press(const RecorderKeyEvent& event)
{
    m_recorder->handleKeyEvent(event);
    // Handling the key may run the callback that accepts the dialog. Once hidden it is not
    // redrawn, since showEvent() refreshes it.
    if (isVisible())
        refresh();
}

void ShortcutRecorderDialog::refresh()
{
    m_keyBox->setText(m_recorder->keyBoxText());
    m_keyBox->setColor(m_recorder->captured() ? Color::labelColor() : Color::secondaryLabelColor());
    m_keyBox->setAccessibleName(m_recorder->keyBoxText());
    m_keyFrame->setAccessibleName(m_recorder->keyBoxText());
    QString hint = ShortcutRecorder::instructions();
    if (const auto& message = m_recorder->message())
        hint = message->text + u' ' + hint;
    m_keyFrame->setAccessibleDescription(hint);
    // The label is built anew from the current message, and the old one must go first or both
    // would stand in the slot. On the first call there is none, and deleting null does nothing.
    delete m_message;
    m_message = nullptr;
    if (const auto& message = m_recorder->message()) {
        m_message = statusLabel(message->text, message->isProblem, m_messageSlot);
        m_messageSlot->layout()->addWidget(m_message);
    }
    // A hidden slot takes no room in the layout, so the dialog is shorter without a message.
    m_messageSlot->setVisible(m_message != nullptr);
    m_clear->setEnabled(m_recorder->captured().has_value());
    m_save->setEnabled(m_recorder->canSave());
    m_keyFrame->update();
    // Comes last because the message affects the height; the width stays fixed.
    adjustSize();
}

} // namespace pindra
