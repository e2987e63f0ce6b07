/*
 * Turns key strokes into single press and release events and sends them through a session of the
 * desktop portal, opened by the first press. press() fills m_keys; startSession(), selectDevices()
 * and startDevices() follow one another, each from the granted answer to the step before. The last
 * moves the queue to m_sending, from which sendNextKey() sends one event at a time. m_state
 * decides what a press does: open a session, wait, send, or nothing after a refusal. A failed step
 * ends in refuse() for good, while a closed session returns to idle, so that a later press can
 * open another.
 */
#include "platform/linux/wayland/PortalKeyInjector.h"

#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/SecretStore.h"
#include "platform/linux/wayland/PortalRequest.h"
#include "platform/linux/wayland/VirtualKeyboardInjector.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>

#include <linux/input-event-codes.h>

namespace pindra {

using namespace Qt::StringLiterals;

namespace {

// A bit in the portal's device mask: asked for in selectDevices() and tested in the answer to
// Start.
constexpr uint kKeyboard = 1;
// Kept until the user revokes it.
constexpr uint kPersistent = 2;

// How long a key waits for the portal's answer to the one before it.
constexpr int kKeyAnswerMs = 1000;

} // namespace

// Both functions hold references, so the secret store and the preferences must outlive the
// returned TokenStore.
PortalKeyInjector::TokenStore PortalKeyInjector::keyringTokens(SecretStore& secrets, Preferences& preferences)
{
    const auto load = [&secrets, &preferences]() -> QString {
        const SecretStore::Lookup found = secrets.read(kTokenService, kTokenAccount);
        const QString legacy = preferences.text(kLegacyTokenKey).value_or(QString());
        if (found.status == SecretStore::LookupStatus::Found) {
            if (preferences.contains(kLegacyTokenKey))
                preferences.remove(kLegacyTokenKey);
            return QString::fromUtf8(found.secret);
        }
        // A keyring that could not be read keeps the old value where it is.
        if (found.status == SecretStore::LookupStatus::Failed || legacy.isEmpty())
            return legacy;
        // The settings copy goes only once the keyring has taken the token. If storing fails, the
        // token is still returned for this session and the move is tried again at the next load.
        if (secrets.store(kTokenService, kTokenAccount, legacy.toUtf8()))
            preferences.remove(kLegacyTokenKey);
        return legacy;
    };
    const auto save = [&secrets, &preferences](const QString& token) {
        if (const Status stored = secrets.store(kTokenService, kTokenAccount, token.toUtf8()); !stored) {
            // Without a keyring the desktop asks again next time.
            logError(QStringLiteral("Could not keep the RemoteDesktop restore token"), stored.error());
            return;
        }
        // Whatever the settings still hold is now older than the stored token.
        preferences.remove(kLegacyTokenKey);
    };
    return {load, save};
}

std::unique_ptr<PortalKeyInjector> PortalKeyInjector::connect(QDBusConnection bus, TokenStore tokens)
{
    const uint version = portal::interfaceVersion(bus, interface);
    if (version == 0)
        return nullptr;
    portal::identifyApplication(bus);
    return std::unique_ptr<PortalKeyInjector>(new PortalKeyInjector(std::move(bus), std::move(tokens), version));
}

PortalKeyInjector::PortalKeyInjector(QDBusConnection bus, TokenStore tokens, uint version)
    : m_bus(std::move(bus))
    , m_tokens(std::move(tokens))
    , m_version(version)
{
    m_waitLimit.setSingleShot(true);
    m_waitLimit.setInterval(kWaitLimitMs);
    QObject::connect(&m_waitLimit, &QTimer::timeout, this, &PortalKeyInjector::waitedTooLong);
}

// Queues one stroke as modifiers down, key down, key up, modifiers up in reverse. Ctrl+Shift+V
// becomes six events: Ctrl down, Shift down, V down, V up, Shift up, Ctrl up. A key without an
// evdev code, or a press after a refusal, is dropped without a report.
void PortalKeyInjector::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const std::optional<quint32> code = evdevKeyCode(key);
    if (!code || m_state == State::refused)
        return;
    // Tested before the queue is filled: the limit counts from the first waiting press, and later
    // ones do not extend it.
    if (m_state != State::running && m_keys.empty())
        m_waitLimit.start();
    QList<quint32> held;
    if (modifiers & Qt::ControlModifier)
        held << KEY_LEFTCTRL;
    if (modifiers & Qt::ShiftModifier)
        held << KEY_LEFTSHIFT;
    if (modifiers & Qt::AltModifier)
        held << KEY_LEFTALT;
    if (modifiers & Qt::MetaModifier)
        held << KEY_LEFTMETA;
    for (const quint32 modifier : std::as_const(held))
        m_keys.push_back({modifier, true});
    m_keys.push_back({*code, true});
    m_keys.push_back({*code, false});
    for (auto it = held.crbegin(); it != held.crend(); ++it)
        m_keys.push_back({*it, false});
    // While the session is starting, the events just stay in m_keys until startDevices() has its
    // answer.
    if (m_state == State::running)
        sendKeys();
    else if (m_state == State::idle)
        startSession();
}

// No `unanswered` is passed on, so a call that fails reaches the answer as `ended`, and the step
// ends in refuse().
void PortalKeyInjector::request(const QString& method, QVariantList arguments, QVariantMap options, Answer answer)
{
    portal::request(m_bus, this, interface, method, std::move(arguments), std::move(options), std::move(answer));
}

void PortalKeyInjector::startSession()
{
    m_state = State::starting;
    request(u"CreateSession"_s, {}, {{u"session_handle_token"_s, portal::nextToken()}},
            [this](uint response, const QVariantMap& results) {
                // Stored before the response is checked, so that refuse() can close a session
                // whose handle did arrive.
                m_session = portal::handleText(results.value(u"session_handle"_s));
                if (response != portal::granted || m_session.isEmpty()) {
                    refuse(u"no session"_s);
                    return;
                }
                m_bus.connect(portal::service, m_session, portal::sessionInterface, u"Closed"_s, this,
                              SLOT(sessionClosed()));
                selectDevices();
            });
}

void PortalKeyInjector::selectDevices()
{
    QVariantMap options{{u"types"_s, kKeyboard}};
    // Below version 2 the portal is asked neither to remember the consent nor to restore an
    // earlier one.
    if (m_version >= 2) {
        options.insert(u"persist_mode"_s, kPersistent);
        if (const QString token = m_tokens.load ? m_tokens.load() : QString(); !token.isEmpty())
            options.insert(u"restore_token"_s, token);
    }
    request(u"SelectDevices"_s, {QVariant::fromValue(QDBusObjectPath(m_session))}, options,
            [this](uint response, const QVariantMap&) {
                if (response != portal::granted) {
                    refuse(response == portal::cancelled ? u"cancelled"_s : u"denied"_s);
                    return;
                }
                startDevices();
            });
}

void PortalKeyInjector::startDevices()
{
    request(u"Start"_s, {QVariant::fromValue(QDBusObjectPath(m_session)), QString()}, {},
            [this](uint response, const QVariantMap& results) {
                if (response != portal::granted) {
                    refuse(response == portal::cancelled ? u"cancelled"_s : u"denied"_s);
                    return;
                }
                // A granted Start can still lack the keyboard, so the bit is tested: devices 3
                // gives 3 & 1 = 1 and goes on, devices 2 gives 0 and is refused.
                if ((results.value(u"devices"_s).toUInt() & kKeyboard) == 0) {
                    refuse(u"no keyboard granted"_s);
                    return;
                }
                if (const QString token = results.value(u"restore_token"_s).toString();
                    !token.isEmpty() && m_tokens.save)
                    m_tokens.save(token);
                m_state = State::running;
                sendKeys();
            });
}

// Leaves m_sending alone: strokes already handed to the session run to their end, key releases
// included. With m_keys empty, the next press that has to wait starts the timer anew.
void PortalKeyInjector::dropWaiting()
{
    m_keys.clear();
    m_waitLimit.stop();
}

// Leaves m_state as it is, so a session still starting can serve later presses.
void PortalKeyInjector::waitedTooLong()
{
    if (m_keys.empty() || m_state == State::running)
        return;
    logInfo(u"The desktop portal gave no keyboard in time: the clip is left on the clipboard to paste by hand"_s);
    // Emptied before the report, so that a refusal arriving later finds no waiting keys and does
    // not report them twice.
    m_keys.clear();
    reportRefused();
}

void PortalKeyInjector::sendKeys()
{
    m_waitLimit.stop();
    // Appended behind what is still being sent, so a second stroke begins after the releases of
    // the first.
    m_sending.insert(m_sending.end(), m_keys.begin(), m_keys.end());
    m_keys.clear();
    sendNextKey();
}

// Sends one event and returns; its answer calls this again, which works through the queue. A call
// from sendKeys() in between returns at once, and the chain already running picks up the added
// events.
void PortalKeyInjector::sendNextKey()
{
    // The portal handles each call on a thread of its own, so keys sent at
    // once can reach the desktop out of order (Plasma then types a bare "v"
    // for Ctrl+V): each key waits for the answer to the one before.
    if (m_keyUnanswered || m_sending.empty() || m_session.isEmpty())
        return;
    // A copy, since pop_front() would leave a reference dangling.
    const Key key = m_sending.front();
    m_sending.pop_front();
    QDBusMessage call = QDBusMessage::createMethodCall(portal::service, portal::path, interface,
                                                       u"NotifyKeyboardKeycode"_s);
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariantMap() << int(key.code)
         << uint(key.pressed ? 1 : 0);
    m_keyUnanswered = true;
    // An error or the time limit finishes the watcher too, and the reply is not looked at: a lost
    // answer holds up the next key for 1000 ms at most and does not stop the queue.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kKeyAnswerMs), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_keyUnanswered = false;
        sendNextKey();
    });
}

void PortalKeyInjector::sessionClosed()
{
    // The next press opens a new one; the restore token spares the question.
    m_bus.disconnect(portal::service, m_session, portal::sessionInterface, u"Closed"_s, this, SLOT(sessionClosed()));
    // Cleared after the disconnect, which needs the old path. While it is empty, sendNextKey()
    // returns at once, also when a late answer calls it.
    m_session.clear();
    // A later session starts with no key of this one held.
    m_sending.clear();
    if (m_state != State::refused)
        m_state = State::idle;
}

void PortalKeyInjector::refuse(const QString& why)
{
    logInfo(u"The desktop portal gave no keyboard (%1): clips are left on the clipboard to paste by hand"_s.arg(why));
    // Set before the session is closed below, so that a Closed signal arriving afterwards does not
    // bring the injector back to idle.
    m_state = State::refused;
    // Presses dropped at the time limit were reported then.
    const bool waiting = !m_keys.empty();
    // Must follow the reading of `waiting`, because it empties the queue.
    dropWaiting();
    if (!m_session.isEmpty())
        m_bus.send(QDBusMessage::createMethodCall(portal::service, m_session, portal::sessionInterface, u"Close"_s));
    if (waiting)
        reportRefused();
}

} // namespace pindra
