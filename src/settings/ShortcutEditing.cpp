/*
 * Lets the user change the hot key of an action, by a menu of ready-made choices or by recording a
 * key press. ShortcutPickerModel is stateless: it turns a stored identifier into menu rows, and a
 * chosen row's tag back into the identifier to store. ShortcutRecorder is fed with events that
 * recorderKeyPress builds from an X keysym and modifier state; Qt keys are converted to those
 * first. Each press updates the captured shortcut and the message, and save stores the capture
 * only while canSave holds. Recording runs between startRecording and stopRecording, with the
 * global hot keys released meanwhile.
 */
#include "settings/ShortcutEditing.h"

#include "shell/ShortcutRegistrar.h"
#include "core/ClipboardManager.h"

#include <X11/X.h>
#include <X11/keysym.h>

using namespace Qt::StringLiterals;

namespace pindra {

namespace {

// Compared with event.keyCode, so it is in the code table's numbering and is not an X keysym such
// as XK_Escape.
constexpr quint32 kEscapeKeyCode = 53;

// An identifier that ShortcutOption cannot parse serves as its own title.
QString displayName(const QString& id, const KeyLayout* layout)
{
    const std::optional<ShortcutOption> option = ShortcutOption::from(id, layout);
    return option ? option->displayName : id;
}

// Held modifiers in the notation of global hot keys.
QString modifierNames(quint32 modifiers)
{
    // The qualifier is needed: in here the one-argument function hides the shared one, so an
    // unqualified call would not find it.
    return pindra::modifierNames(modifiers, {u"Ctrl"_s, u"Alt"_s, u"Shift"_s, u"Super"_s}).join(u'+');
}

} // namespace

QStringList ShortcutPickerModel::menu(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::cursorHUD:
        return {u"cmd_shift_v"_s, u"cmd_opt_v"_s, u"cmd_ctrl_v"_s, u"opt_space"_s};
    case ShortcutAction::menuBarPopover:
        return {u"cmd_opt_v"_s, u"cmd_shift_v"_s, u"cmd_ctrl_v"_s, u"opt_space"_s};
    case ShortcutAction::shelf:
        return {u"opt_space"_s, u"cmd_opt_space"_s, u"shift_opt_s"_s};
    case ShortcutAction::incognito:
        return {u"shift_opt_i"_s, u"cmd_shift_p"_s, u"cmd_opt_p"_s};
    case ShortcutAction::search:
        return {u"cmd_shift_space"_s, u"cmd_opt_space"_s, u"ctrl_space"_s};
    }
    // Reached only by a value outside the cases above. Callers read the default with value(0),
    // which gives an empty string for an empty list.
    return {};
}

// Returns the parsed option's own id, which is what gets compared with the preset ids. An
// identifier that does not parse counts as disabled and so selects the "None" row.
QString ShortcutPickerModel::currentIdentifier(const QString& stored, const KeyLayout* layout)
{
    const std::optional<ShortcutOption> option = ShortcutOption::from(stored, layout);
    return option ? option->id : kDisabledTag;
}

// The number of rows follows the current value. For the shelf with its three presets, opt_space
// gives six rows: the presets, "None", the separator and "Custom…". A custom value gives eight, as
// it gets its own row and "Restore Default" appears; a disabled one gives seven.
QList<ShortcutMenuRow> ShortcutPickerModel::rows(ShortcutAction action, const QString& stored, const KeyLayout* layout)
{
    const QStringList presets = menu(action);
    const QString defaultID = presets.value(0);
    const QString current = currentIdentifier(stored, layout);
    QList<ShortcutMenuRow> result;
    for (const QString& id : presets) {
        QString title = displayName(id, layout);
        if (id == defaultID)
            title += u" (Default)"_s;
        result.append({title, id});
    }
    if (current != kDisabledTag && !presets.contains(current))
        result.append({displayName(current, layout), current});
    result.append({u"None"_s, kDisabledTag});
    result.append({QString(), QString(), true});
    if (current != defaultID)
        result.append({u"Restore Default ("_s + displayName(defaultID, layout) + u")"_s, kRestoreTag});
    result.append({u"Custom…"_s, kCustomTag});
    return result;
}

// Restoring stores the default's identifier itself. Other tags, the disabled one included, already
// are identifiers and pass through unchecked.
std::optional<QString> ShortcutPickerModel::identifierToStore(ShortcutAction action, const QString& tag)
{
    if (tag == kCustomTag)
        return std::nullopt;
    if (tag == kRestoreTag)
        return menu(action).value(0);
    return tag;
}

quint32 carbonModifiersFromX11(quint32 state)
{
    quint32 modifiers = 0;
    if (state & ShiftMask)
        modifiers |= CarbonModifier::shift;
    if (state & ControlMask)
        modifiers |= CarbonModifier::control;
    if (state & Mod1Mask)
        modifiers |= CarbonModifier::option;
    if (state & Mod4Mask)
        modifiers |= CarbonModifier::command;
    return modifiers;
}

RecorderKeyEvent recorderKeyPress(quint32 keysym, quint32 state)
{
    RecorderKeyEvent event;
    event.modifiers = carbonModifiersFromX11(state);
    switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
    case XK_Control_L:
    case XK_Control_R:
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_Super_L:
    case XK_Super_R:
    case XK_Hyper_L:
    case XK_Hyper_R:
    case XK_ISO_Level3_Shift:
    case XK_Mode_switch:
    case XK_Caps_Lock:
    case XK_Num_Lock:
        // keyCode stays 0 here; handleKeyEvent tests the flag first and does not read the code.
        event.isModifierChange = true;
        return event;
    default:
        break;
    }
    // Letters are looked up by their lower-case keysym, as the table holds them.
    if (keysym >= XK_A && keysym <= XK_Z)
        keysym += XK_a - XK_A;
    event.keyCode = keyCodeForKeysym(keysym);
    return event;
}

// Qt and X both number letters, digits and F1 to F35 in unbroken runs, so the offset carries over:
// Qt::Key_F3 is two past Qt::Key_F1 and gives XK_F1 + 2, which is XK_F3. Modifier keys give a
// keysym that recorderKeyPress reports as a modifier change. Other keys give 0.
quint32 keysymForQtKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + quint32(key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + quint32(key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + quint32(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Space:
        return XK_space;
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Print:
        return XK_Print;
    case Qt::Key_Shift:
        return XK_Shift_L;
    case Qt::Key_Control:
        return XK_Control_L;
    case Qt::Key_Alt:
        return XK_Alt_L;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return XK_Super_L;
    default:
        return 0;
    }
}

// Goes by way of the X masks, so that carbonModifiersFromX11 stays the one place that builds the
// stored mask.
quint32 carbonModifiersFromQt(Qt::KeyboardModifiers modifiers)
{
    quint32 state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= ShiftMask;
    if (modifiers & Qt::ControlModifier)
        state |= ControlMask;
    if (modifiers & Qt::AltModifier)
        state |= Mod1Mask;
    if (modifiers & Qt::MetaModifier)
        state |= Mod4Mask;
    return carbonModifiersFromX11(state);
}

// Services holds references to the store and the registrar, so both must outlive the recorder.
ShortcutRecorder::ShortcutRecorder(ShortcutAction action, Services services, std::function<void()> onDone)
    : m_action(action)
    , m_services(std::move(services))
    , m_onDone(std::move(onDone))
{
}

QString ShortcutRecorder::title() const
{
    return u"New Shortcut for "_s + shortcut_action::title(m_action);
}

QString ShortcutRecorder::instructions()
{
    return u"Press the keys together. Use Super, Alt or Ctrl, or a function key on its own. Esc cancels."_s;
}

void ShortcutRecorder::startRecording()
{
    if (m_recording)
        return;
    m_recording = true;
    // A combination still grabbed as a hot key would trigger its action instead of reaching the
    // recorder.
    m_services.registrar.unregisterHotKeys();
}

void ShortcutRecorder::stopRecording()
{
    m_recording = false;
    m_services.registrar.registerHotKeys();
}

void ShortcutRecorder::handleKeyEvent(const RecorderKeyEvent& event)
{
    const quint32 modifiers = event.modifiers
                              & (CarbonModifier::command | CarbonModifier::shift | CarbonModifier::option
                                 | CarbonModifier::control);
    if (event.isModifierChange) {
        m_heldModifiers = modifierNames(modifiers);
        return;
    }
    // Only a bare Esc cancels. Ctrl+Esc goes on and can be captured, while Shift+Esc is refused
    // below as too weak.
    if (modifiers == 0 && event.keyCode == kEscapeKeyCode) {
        cancel();
        return;
    }
    const bool functionKey = ShortcutOption::functionKeyCodes().contains(event.keyCode);
    // Shift is left out because Shift with a letter is ordinary typing: Shift+A is refused, Ctrl+A
    // passes. A refusal keeps an earlier capture, but its problem message makes canSave false.
    const quint32 strong = CarbonModifier::command | CarbonModifier::option | CarbonModifier::control;
    if (!functionKey && (modifiers & strong) == 0) {
        if (m_services.beep)
            m_services.beep();
        m_message = Message{u"Add Super, Alt or Ctrl, so normal typing isn’t taken over."_s, true};
        return;
    }
    ShortcutOption option = ShortcutOption::custom(event.keyCode, modifiers, m_services.layout);
    for (const ShortcutOption& preset : ShortcutOption::presets()) {
        // A press equal to a preset takes the preset's id, so the menu can show it as that preset
        // and not as a custom row.
        if (preset.keyCode == event.keyCode && preset.modifiers == modifiers) {
            option = preset;
            break;
        }
    }
    // Set before the checks, so the key box shows the press even if it turns out to be taken;
    // canSave then holds it back.
    m_captured = option;
    const std::optional<ShortcutOption> current = ShortcutOption::from(shortcut(m_services.store, m_action),
                                                                       m_services.layout);
    if (current && current->id == option.id) {
        m_message = Message{u"This is already the shortcut for "_s + shortcut_action::title(m_action) + u"."_s, false};
        return;
    }
    if (const std::optional<QString> conflict = m_services.registrar.shortcutConflict(
            option.displayName, option.keyCode, option.modifiers, m_action))
        m_message = Message{*conflict, true};
    else
        m_message = Message{option.displayName + u" is free."_s, false};
}

QString ShortcutRecorder::keyBoxText() const
{
    if (m_captured)
        return m_captured->displayName;
    if (!m_heldModifiers.isEmpty())
        return m_heldModifiers;
    return u"Waiting for keys…"_s;
}

bool ShortcutRecorder::canSave() const
{
    return m_captured && (!m_message || !m_message->isProblem);
}

// Like cancel, this does not end the recording itself: the hot keys come back through
// stopRecording.
void ShortcutRecorder::save()
{
    if (!canSave())
        return;
    setShortcut(m_services.store, m_captured->id, m_action);
    if (m_onDone)
        m_onDone();
}

void ShortcutRecorder::clear()
{
    m_captured.reset();
    m_message.reset();
}

void ShortcutRecorder::cancel()
{
    if (m_onDone)
        m_onDone();
}

} // namespace pindra
