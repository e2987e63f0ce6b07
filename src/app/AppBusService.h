#pragma once

#include "app/AppIntents.h"
#include "app/PindraServices.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace pindra {

class NotificationCenter;
class Pasteboard;

// The history as other programs reach it on the session bus: the service
// "com.pindra.app" with one object per area. Failures come back as errors
// whose message is the one the user sees.
namespace AppBus {
inline constexpr auto kServiceName = "com.pindra.app";
inline constexpr auto kIntentsPath = "/com/pindra/app/Intents";
inline constexpr auto kIntentsInterface = "com.pindra.app.Intents";
inline constexpr auto kServicesPath = "/com/pindra/app/Services";
inline constexpr auto kServicesInterface = "com.pindra.app.Services";
inline constexpr auto kShellPath = "/com/pindra/app/Shell";
inline constexpr auto kShellInterface = "com.pindra.app.Shell";
inline constexpr auto kCancelledError = "com.pindra.app.Error.Cancelled";
QString errorName(PindraIntentError error);
// A clip as a dictionary: "id" (upper-case UUID), "content", "kind",
// "sourceApp", "copiedAt" (ISO 8601, UTC), "title", "subtitle".
QVariantMap entityMap(const ClipEntity& entity);
} // namespace AppBus

class IntentsBusObject final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.pindra.app.Intents")
public:
    explicit IntentsBusObject(IntentConfirmation& confirmation, QObject* parent = nullptr);

public Q_SLOTS:
    QList<QVariantMap> Clips(const QStringList& ids);
    QList<QVariantMap> SuggestedClips();
    // "id" is a kind's raw value ("text", "link", ...), "title" its name.
    QList<QVariantMap> ClipKinds();
    // `kind` empty: every kind.
    QList<QVariantMap> GetRecentClips(int count, const QString& kind);
    QList<QVariantMap> SearchClips(const QString& query, int limit);
    void CopyClip(const QString& id, bool asPlainText);
    QVariantMap SaveClip(const QString& text);
    void SetIncognito(bool enabled);
    // Asks the user first; declining answers with a cancelled error.
    void ClearHistory();

private:
    void replyError(PindraIntentError error);
    IntentConfirmation& m_confirmation;
};

// A text-taking service called with an empty text (as a desktop key runs
// it) works on the selected text and answers once it has.
class ServicesBusObject final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.pindra.app.Services")
public:
    explicit ServicesBusObject(NotificationCenter& notifications, Pasteboard* selection = nullptr,
                               QObject* parent = nullptr);

public Q_SLOTS:
    void saveToPindra(const QString& text);
    void pasteFromPindra();
    // Given a text: the text cleaned. Given none: the selected link cleaned
    // and pasted over it (see PindraServices).
    QString removeLinkTracking(const QString& text);

private:
    PindraServices m_services;
};

// The floating shelf, which nothing else in the application opens, and the
// hand-over from a second start of the application.
class ShellBusObject final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.pindra.app.Shell")
public:
    explicit ShellBusObject(NotificationCenter& notifications, QObject* parent = nullptr);

public Q_SLOTS:
    // Posts "ToggleShelf".
    void ToggleShelf();
    // Posts "ShowShelf".
    void ShowShelf();
    // What the global hot keys do, for desktops that give an application no
    // global keys (Wayland): the user binds these calls in the compositor.
    // Each posts the notification of its hot key.
    void ToggleCursorPopup();
    void TogglePopover();
    void ToggleIncognito();
    void ToggleQuickSearch();
    // Pastes the `position`th newest clip (1 to 10), as Ctrl+Super+1 … 0.
    void QuickPasteRecent(int position);
    // The application was started again: shows the dashboard or the
    // onboarding when no window is visible.
    void Reopen();

public:
    void setReopenHandler(std::function<void()> handler) { m_reopen = std::move(handler); }

private:
    NotificationCenter& m_notifications;
    std::function<void()> m_reopen;
};

// Owns the three objects and puts them on a bus.
class AppBusService final : public QObject {
    Q_OBJECT
public:
    // `selection`: where the services read the selected text.
    AppBusService(NotificationCenter& notifications, IntentConfirmation& confirmation, Pasteboard* selection = nullptr,
                  QObject* parent = nullptr);
    ~AppBusService() override;

    // Registers the objects, then the service name; false (logged) when
    // either fails, e.g. because another instance holds the name.
    bool registerOn(QDBusConnection bus);
    // What "Reopen" on the shell object runs.
    void setReopenHandler(std::function<void()> handler);

private:
    IntentsBusObject* m_intents;
    ServicesBusObject* m_services;
    ShellBusObject* m_shell;
    std::optional<QDBusConnection> m_bus;
};

} // namespace pindra
