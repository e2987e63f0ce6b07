/*
 * Registers global hot keys for the actions of registeredActions() and for quick paste, and posts
 * a notification for each press it recognises. The identifier ties both ends together: an action
 * registers under its enum value and quick paste under 101 plus its position, and
 * handleHotKeyPressed() turns the number back. Each registration first releases the refs of the
 * one before, then collects failures per action and signals them. Where hot keys are unavailable,
 * desktopBindingLines() expresses the same shortcuts as lines for the desktop's own settings.
 */
#include "shell/ShortcutRegistrar.h"

#include "core/ClipboardManager.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"

#include <QSet>

namespace pindra {

using namespace Qt::StringLiterals;

namespace {

// Joins key and mask into one hash key: key code 9 with mask 0x300 gives "9-768". The dash keeps 1
// with 23 apart from 12 with 3.
QString comboKey(quint32 keyCode, quint32 modifiers)
{
    return u"%1-%2"_s.arg(keyCode).arg(modifiers);
}

} // namespace

ShortcutRegistrar::ShortcutRegistrar(HotKeys& hotKeys, Preferences& preferences, NotificationCenter& notifications,
                                     QObject* parent)
    : QObject(parent)
    , m_hotKeys(hotKeys)
    , m_preferences(preferences)
    , m_notifications(notifications)
{
    connect(&m_hotKeys, &HotKeys::pressed, this, &ShortcutRegistrar::handleHotKeyPressed);
    // The desktop's later answer changes what the shortcuts pane shows.
    connect(&m_hotKeys, &HotKeys::desktopAnswered, this, &ShortcutRegistrar::shortcutFailuresChanged);
}

ShortcutRegistrar::~ShortcutRegistrar() = default;

QString ShortcutRegistrar::shortcut(ShortcutAction action) const
{
    if (m_store)
        return pindra::shortcut(*m_store, action);
    // The default applies when the preferences return no text. What comes back is only an id;
    // callers resolve it with ShortcutOption::from(), which may still refuse it.
    return m_preferences.text(shortcut_action::preferenceKey(action))
        .value_or(shortcut_action::defaultOptionID(action));
}

QString ShortcutRegistrar::describe(quint32 identifier)
{
    if (const std::optional<ShortcutAction> action = shortcut_action::fromRawValue(identifier))
        return shortcut_action::title(*action);
    // Identifiers count from zero and the text from one: 101 gives "Paste recent clip 1", 110
    // gives "Paste recent clip 10".
    if (identifier >= firstQuickPasteIdentifier && identifier < firstQuickPasteIdentifier + 10)
        return u"Paste recent clip %1"_s.arg(identifier - firstQuickPasteIdentifier + 1);
    return u"Pindra"_s;
}

std::optional<QString> ShortcutRegistrar::desktopTrigger(ShortcutAction action) const
{
    return m_hotKeys.desktopTrigger(static_cast<quint32>(action));
}

bool ShortcutRegistrar::hotKeysAvailable() const
{
    return m_hotKeys.isAvailable();
}

QStringList ShortcutRegistrar::desktopBindingLines(compositor_bindings::Desktop desktop) const
{
    QStringList lines;
    // As in registration, the first action keeps a combination two share.
    QSet<QString> taken;
    for (const ShortcutAction action : shortcut_action::registeredActions()) {
        const std::optional<ShortcutOption> option = ShortcutOption::from(shortcut(action), &m_hotKeys);
        // Disabled is told by its id, since its key code 0 is also the code of a real key.
        if (option && option->id != u"disabled" && !taken.contains(comboKey(option->keyCode, option->modifiers))) {
            taken.insert(comboKey(option->keyCode, option->modifiers));
            lines << compositor_bindings::line(desktop, option->keyCode, option->modifiers,
                                               compositor_bindings::command(action));
        }
    }
    if (isQuickPasteEnabled()) {
        const QList<quint32>& codes = ShortcutOption::quickPasteKeyCodes();
        // The command takes a position from 1, so the first code gets quickPasteCommand(1) and the
        // tenth quickPasteCommand(10).
        for (int i = 0; i < codes.size(); ++i)
            lines << compositor_bindings::line(desktop, codes[i], quickPasteModifiers,
                                               compositor_bindings::quickPasteCommand(i + 1));
    }
    // A key without a name yields an empty line, which is dropped here.
    lines.removeAll(QString());
    return lines;
}

bool ShortcutRegistrar::isQuickPasteEnabled() const
{
    return isQuickPasteEnabled(m_preferences);
}

bool ShortcutRegistrar::isQuickPasteEnabled(const Preferences& preferences)
{
    // Only a stored boolean can turn quick paste off. A missing value, or one of another type such
    // as the text "false", counts as on.
    const QVariant value = preferences.value(u"quickPasteEnabled"_s);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return true;
}

void ShortcutRegistrar::registerHotKeys()
{
    // The refs kept from the last registration are overwritten below; unless they are released
    // first, those hot keys could no longer be given back.
    unregisterHotKeys();
    if (!m_hotKeys.isAvailable()) {
        // Nothing is taken: the desktop gives no application global keys.
        m_failures.clear();
        Q_EMIT shortcutFailuresChanged();
        logInfo(u"Global hot keys are unavailable in this session: bind the shortcuts in the desktop's settings to "
                u"Pindra's D-Bus calls (Settings › Keyboard Shortcuts shows them)"_s);
        return;
    }
    QHash<ShortcutAction, QString> failures;
    QHash<QString, ShortcutAction> taken;
    for (const ShortcutAction action : shortcut_action::registeredActions()) {
        const std::optional<HotKeys::Ref> ref = registerHotKey(action, taken, failures);
        // Each registered action needs its own ref member here and in unregisterHotKeys(). An
        // action added to registeredActions() alone would fall to the default and its ref would be
        // lost.
        switch (action) {
        case ShortcutAction::cursorHUD:
            m_cursorRef = ref;
            break;
        case ShortcutAction::menuBarPopover:
            m_popoverRef = ref;
            break;
        case ShortcutAction::incognito:
            m_incognitoRef = ref;
            break;
        default:
            break;
        }
    }
    // Replaced as a whole and signalled even when empty, so that messages of an earlier attempt
    // disappear. Quick paste comes afterwards: its failures go to the log, not into this map.
    m_failures = failures;
    Q_EMIT shortcutFailuresChanged();

    if (!isQuickPasteEnabled())
        return;
    const QList<quint32>& codes = ShortcutOption::quickPasteKeyCodes();
    for (int i = 0; i < codes.size(); ++i) {
        // The first code registers as 101 and the tenth as 110, the range that describe() and
        // handleHotKeyPressed() read back.
        const HotKeys::Registration result = m_hotKeys.registerHotKey(codes[i], quickPasteModifiers,
                                                                      firstQuickPasteIdentifier + quint32(i));
        if (result.status == HotKeys::statusOk && result.ref) {
            m_quickPasteRefs << *result.ref;
        } else {
            // The tenth key is the digit 0, so index 9 is shown as 0 and not as 10.
            const int digit = i == 9 ? 0 : i + 1;
            const QString name = hotKeyText(u"⌃⌘"_s + QString::number(digit));
            logError(result.status == HotKeys::statusTaken
                         ? u"Quick paste %1 is taken by another app"_s.arg(name)
                         : u"Quick paste %1 cannot be registered: the keyboard layout has no such key"_s.arg(name));
        }
    }
}

// Returns the ref on success. A disabled or unreadable shortcut gives none silently; a clash or a
// refused registration gives none and leaves a text in `failures`.
std::optional<HotKeys::Ref> ShortcutRegistrar::registerHotKey(ShortcutAction action,
                                                              QHash<QString, ShortcutAction>& taken,
                                                              QHash<ShortcutAction, QString>& failures)
{
    const std::optional<ShortcutOption> option = ShortcutOption::from(shortcut(action), &m_hotKeys);
    if (!option || option->id == u"disabled")
        return std::nullopt;
    const QString combo = comboKey(option->keyCode, option->modifiers);
    if (const auto holder = taken.constFind(combo); holder != taken.constEnd()) {
        failures.insert(action, u"Already used by "_s + shortcut_action::title(*holder));
        return std::nullopt;
    }
    const HotKeys::Registration result = m_hotKeys.registerHotKey(option->keyCode, option->modifiers,
                                                                  static_cast<quint32>(action));
    if (result.status == HotKeys::statusOk && result.ref) {
        // Entered only after success. When a combination is refused, a later action with the same
        // one tries for itself and reports the real reason, instead of naming a holder that holds
        // nothing.
        taken.insert(combo, action);
        return result.ref;
    }
    const std::optional<ShortcutOption> again = ShortcutOption::from(shortcut(action), &m_hotKeys);
    const QString name = again ? again->displayName : u"Disabled"_s;
    failures.insert(action, result.status == HotKeys::statusTaken ? name + u" is already taken by another app"_s
                                                                  : name + u" has no key on this keyboard layout"_s);
    logError(
        u"Hotkey registration failed for %1 (OSStatus %2)"_s.arg(shortcut_action::title(action)).arg(result.status));
    return std::nullopt;
}

// Safe to repeat: once released, the refs are cleared and a second call finds nothing to do. The
// failures stay as they are.
void ShortcutRegistrar::unregisterHotKeys()
{
    for (std::optional<HotKeys::Ref>* ref : {&m_cursorRef, &m_popoverRef, &m_incognitoRef}) {
        if (*ref)
            m_hotKeys.unregisterHotKey(**ref);
    }
    for (const HotKeys::Ref ref : std::as_const(m_quickPasteRefs))
        m_hotKeys.unregisterHotKey(ref);
    m_quickPasteRefs.clear();
    m_cursorRef.reset();
    m_popoverRef.reset();
    m_incognitoRef.reset();
}

// Checks from the known to the unknown: the other actions, quick paste, the standard shortcuts,
// the desktop's own, and last a trial registration. The first reason found is returned.
std::optional<QString> ShortcutRegistrar::shortcutConflict(const QString& name, quint32 keyCode, quint32 modifiers,
                                                           ShortcutAction editing)
{
    for (const ShortcutAction action : shortcut_action::registeredActions()) {
        // The edited action's present combination is no conflict with itself.
        if (action == editing)
            continue;
        const std::optional<ShortcutOption> option = ShortcutOption::from(shortcut(action), &m_hotKeys);
        // Compares key and mask rather than ids, so the preset "cmd_shift_v" and "custom_9_768"
        // are seen as the same combination.
        if (option && option->id != u"disabled" && option->keyCode == keyCode && option->modifiers == modifiers)
            return u"Already used by "_s + shortcut_action::title(action) + u"."_s;
    }
    if (isQuickPasteEnabled() && modifiers == quickPasteModifiers
        && ShortcutOption::quickPasteKeyCodes().contains(keyCode))
        return u"Used by Paste recent clips by number."_s;
    // Ctrl with these keys is copy, paste, undo… in every application here;
    // grabbing one for the whole session would take it from all of them.
    if (modifiers == CarbonModifier::control && ShortcutOption::standardShortcutKeyCodes().contains(keyCode))
        return name + u" is a standard shortcut in every app."_s;
    if (systemShortcutInUse(keyCode, modifiers))
        return u"The desktop already uses "_s + name
               + u". Change it in system settings › Keyboard › Keyboard Shortcuts, or pick another."_s;
    // Where the desktop gives no global keys, the shortcut is bound in the
    // desktop instead, and only it can tell what is taken.
    if (!m_hotKeys.isAvailable())
        return std::nullopt;
    // The trial is given back at once. Its identifier, 999, is neither an action nor in the quick
    // paste range, so a press arriving in between would do nothing.
    const HotKeys::Registration test = m_hotKeys.registerHotKey(keyCode, modifiers, testIdentifier);
    if (test.ref)
        m_hotKeys.unregisterHotKey(*test.ref);
    if (test.status != HotKeys::statusOk)
        return u"Another app is already using "_s + name + u"."_s;
    return std::nullopt;
}

bool ShortcutRegistrar::systemShortcutInUse(quint32 keyCode, quint32 modifiers) const
{
    return m_hotKeys.systemShortcutInUse(keyCode, modifiers);
}

void ShortcutRegistrar::handleHotKeyPressed(quint32 identifier)
{
    // No hot key works before onboarding is complete; the press is still
    // swallowed (the grab took it from every other client).
    if (m_preferences.boolean(u"hasCompletedOnboarding"_s) != true)
        return;
    // Recognises every action value, also those that registeredActions() leaves out. The quick
    // paste range starts far above them, so the two tests cannot both match.
    if (const std::optional<ShortcutAction> action = shortcut_action::fromRawValue(identifier)) {
        m_notifications.post(shortcut_action::notificationName(*action));
        return;
    }
    // The notification carries the position from zero: 101 posts 0 and 110 posts 9.
    if (identifier >= firstQuickPasteIdentifier && identifier < firstQuickPasteIdentifier + 10)
        m_notifications.post(u"QuickPasteRecent"_s, QVariant::fromValue(int(identifier - firstQuickPasteIdentifier)));
}

QString shortcut(const ClipboardManager& store, ShortcutAction action)
{
    // There is no default label, so compilers can warn about an action left out; the return below
    // answers a value outside the enum.
    switch (action) {
    case ShortcutAction::cursorHUD:
        return store.cursorShortcut();
    case ShortcutAction::menuBarPopover:
        return store.popoverShortcut();
    case ShortcutAction::shelf:
        return store.shelfShortcut();
    case ShortcutAction::incognito:
        return store.incognitoShortcut();
    case ShortcutAction::search:
        return store.searchShortcut();
    }
    return {};
}

void setShortcut(ClipboardManager& store, const QString& id, ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::cursorHUD:
        store.setCursorShortcut(id);
        break;
    case ShortcutAction::menuBarPopover:
        store.setPopoverShortcut(id);
        break;
    case ShortcutAction::shelf:
        store.setShelfShortcut(id);
        break;
    case ShortcutAction::incognito:
        store.setIncognitoShortcut(id);
        break;
    case ShortcutAction::search:
        store.setSearchShortcut(id);
        break;
    }
}

} // namespace pindra
