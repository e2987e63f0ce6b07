#pragma once

#include "shell/Shortcuts.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace pindra {

class ClipboardManager;
class LaunchAtLoginManager;
class Preferences;
class Scheduler;

// The first-start flow without its widgets: which page shows, the choices
// made on the pages, and the finish that stores them. Nothing is stored
// before the finish; closing the window stores nothing. Main thread only.
class OnboardingModel : public QObject {
    Q_OBJECT
public:
    static constexpr int totalSteps = 3;
    static constexpr qint64 kFallbackHistoryLimit = 100;
    static constexpr double kAccessibilityRecheckSeconds = 1.2;
    static inline const QString kHistoryLimitKey = QStringLiteral("historyLimit");
    static inline const QString kLaunchAtLoginKey = QStringLiteral("launchAtLogin");
    static inline const QString kCompletedKey = QStringLiteral("hasCompletedOnboarding");

    struct Step {
        QString title;
        QString icon;
    };
    static const QList<Step>& steps();
    // The sizes the history page offers; 0 is no limit.
    static const QList<qint64>& historySizes();

    struct Dependencies {
        Preferences& preferences;
        LaunchAtLoginManager& launchAtLogin;
        Scheduler& scheduler;
        // The live history, when there is one.
        ClipboardManager* manager = nullptr;
        // Whether the accessibility bus answers, asked without a prompt.
        std::function<bool()> isAccessibilityTrusted;
        // Opens the desktop's accessibility settings.
        std::function<void()> requestAccessibility;
    };

    OnboardingModel(Dependencies deps, std::function<void()> onComplete, QObject* parent = nullptr);
    ~OnboardingModel() override;

    int currentStep() const { return m_currentStep; }
    bool isLastStep() const { return m_currentStep == totalSteps - 1; }
    bool canGoBack() const { return m_currentStep > 0; }
    // A sidebar row answers for the current page and the pages before it.
    bool canGoToStep(int index) const { return index >= 0 && index <= m_currentStep; }
    QString continueTitle() const;

    bool launchAtLogin() const { return m_launchAtLogin; }
    void setLaunchAtLogin(bool on);
    qint64 historyLimit() const { return m_historyLimit; }
    void setHistoryLimit(qint64 limit);
    bool isAccessibilityGranted() const { return m_isAccessibilityGranted; }

    // The stored limit as an integer, else 100; a stored 0 stays 0.
    static qint64 savedHistoryLimit(const Preferences& preferences);
    // The text of a shortcut's key cap: the stored option's name in the
    // desktop's notation, "Disabled" for an id that names none, and the
    // default's name without a history.
    static QString shortcutText(const ClipboardManager* manager, ShortcutAction action);
    QString shortcutText(ShortcutAction action) const { return shortcutText(m_deps.manager, action); }

    void continueOrFinish();
    void goBack();
    void goToStep(int index);
    void refreshAccessibilityStatus();
    // "Grant access": opens the settings, then checks again a moment later.
    void requestAccessibility();

Q_SIGNALS:
    void currentStepChanged(int step);
    void launchAtLoginChanged(bool on);
    void historyLimitChanged(qint64 limit);
    void accessibilityGrantedChanged(bool granted);

private:
    void finish();

    Dependencies m_deps;
    std::function<void()> m_onComplete;
    int m_currentStep = 0;
    bool m_launchAtLogin = false;
    qint64 m_historyLimit = kFallbackHistoryLimit;
    bool m_isAccessibilityGranted = false;
    QList<quint64> m_rechecks;
};

} // namespace pindra
