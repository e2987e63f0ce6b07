#pragma once

#include "shell/BundleInfo.h"
#include "platform/Error.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pindra {

// A software-update framework's updater. Linux has no standard one, so the
// application makes none and the controller stays dormant; the interface
// keeps the controller's rules in one place for a desktop that has one.
class Updater : public QObject {
    Q_OBJECT
public:
    virtual bool canCheckForUpdates() const = 0;
    // The framework's own preference for checks in the background.
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void checkForUpdates() = 0;
    virtual void checkForUpdatesInBackground() = 0;

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
};

// The user's answer to an offered update, numbered as the framework numbers it.
enum class UpdateChoice { Skip = 0, Install = 1, Dismiss = 2 };

// The one contact with the update framework: started once at launch,
// dormant without a usable signing key (or without a framework), where a
// manual check opens the product web site. Nothing is downloaded or run by
// this class. Main thread.
class UpdateController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
public:
    // Makes the framework's updater, with this controller as its delegate;
    // null when the desktop has none.
    using UpdaterFactory = std::function<std::unique_ptr<Updater>(UpdateController&)>;

    UpdateController(BundleInfo info, UrlOpener opener, UpdaterFactory makeUpdater, QObject* parent = nullptr);
    // This application on Linux: no update framework.
    UpdateController();
    ~UpdateController() override;

    static bool hasUpdateKey(const BundleInfo& info);
    // "<version> (<build>)", "?" for a part that is missing or not a text.
    static QString currentVersionText(const BundleInfo& info);

    bool hasUpdateKey() const { return hasUpdateKey(m_info); }
    QString currentVersionText() const { return currentVersionText(m_info); }

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    const std::optional<QString>& availableVersion() const { return m_availableVersion; }
    bool isRunning() const { return m_updater != nullptr; }

    void start();
    // A framework check while running, else the product web site.
    void checkForUpdates();

    // The framework's questions and reports; safe from any thread.
    QString feedURLString() const;
    void didFindValidUpdate(const QString& displayVersion);
    void willHandleShowingUpdate(const QString& displayVersion);
    void didNotFindUpdate();
    void didMakeChoice(UpdateChoice choice);
    void didAbort(const Error& error);
    bool supportsGentleScheduledUpdateReminders() const { return true; }
    bool shouldHandleShowingScheduledUpdate(bool applicationInImmediateFocus) const
    {
        return applicationInImmediateFocus;
    }

    // The framework's code for a check that found no update.
    static constexpr int kNoUpdateErrorCode = 1001;

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
    void availableVersionChanged();

private:
    void setAvailableVersion(std::optional<QString> version);
    void setCanCheck(bool canCheck);

    BundleInfo m_info;
    UrlOpener m_opener;
    UpdaterFactory m_makeUpdater;
    std::unique_ptr<Updater> m_updater;
    bool m_canCheckForUpdates = false;
    std::optional<QString> m_availableVersion;
};

} // namespace pindra
