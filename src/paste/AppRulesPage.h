#pragma once

#include "paste/AppRuleStore.h"
#include "paste/AppRules.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace pindra {

class ClipboardManager;
class DesktopEntryIndex;
class Preferences;

// Installed applications as the desktop entries name them.
class DesktopEntryAppNames final : public InstalledAppNames {
public:
    explicit DesktopEntryAppNames(const DesktopEntryIndex& entries)
        : m_entries(entries)
    {
    }
    std::optional<QString> displayName(const QString& bundleID) const override;

private:
    const DesktopEntryIndex& m_entries;
};

// One application Pindra suggests a rule for, with the paste format the
// rule gets. The application is a row of the known applications table.
struct SuggestedAppCandidate {
    QString knownApp;
    PasteFormat format;
};

// A suggestion that applies here: the candidate under the desktop id that is
// installed, named as its desktop entry names it.
struct SuggestedApp {
    QString bundleID;
    QString name;
    PasteFormat format;

    bool operator==(const SuggestedApp&) const = default;
};

// A listed rule with its summary.
struct AppRuleListRow {
    AppRule rule;
    QString summary;

    bool operator==(const AppRuleListRow&) const = default;
};

// The per-app rules page without widgets: which application is selected,
// the rows of its sidebar, the suggestions and what each control does. Main
// thread only; nothing is cached, every read follows the stores.
class AppRulesPage : public QObject {
    Q_OBJECT
public:
    static inline const QString kIntroSeenKey = QStringLiteral("featureIntro.seen.pasteRules.v2");
    static constexpr double kIntroDelay = 0.35;

    // `installed` answers which applications are installed; none: no
    // application is, and nothing is suggested.
    AppRulesPage(AppRuleStore& store, ClipboardManager& history, Preferences& preferences,
                 const InstalledAppNames* installed, QObject* parent = nullptr);

    // The fixed candidates, in the order they are offered.
    static const QList<SuggestedAppCandidate>& suggestedAppCandidates();
    // The candidates that apply: none of their desktop ids has a stored rule
    // (a placeholder of an excluded application does not count) and one of
    // them is installed.
    static QList<SuggestedApp> suggestedApps(const AppRuleStore& store, const InstalledAppNames* installed);

    AppRuleStore& store() const { return m_store; }
    ClipboardManager& history() const { return m_history; }

    std::optional<QString> selection() const { return m_selection; }
    void setSelection(const std::optional<QString>& bundleID);

    QList<AppRule> listedRules() const;
    QList<AppRuleListRow> rows() const;
    // The first listed rule named by the selection; none shows the defaults.
    std::optional<AppRule> selectedRule() const;
    bool isExcluded(const QString& bundleID) const;
    QList<SuggestedApp> suggestions() const { return suggestedApps(m_store, m_installed); }
    // The applications the picker leaves out: every listed one.
    QSet<QString> pickerExcluded() const;

    // The page is shown: without a selection, the first listed application
    // is selected.
    void appear();
    // Shown again by the dashboard: the selection goes, then as `appear`.
    void startAfresh();
    // Whether the feature intro shows itself on appearance (not seen yet).
    bool introIsDue() const;

    // An application picked in the picker gets a rule without settings.
    void pickApp(const QString& bundleID, const QString& appName);
    // A suggestion's rule is made with its paste format.
    void addSuggestion(const SuggestedApp& suggestion);
    // "Remove Rule" in the sidebar: the selection goes only when it was this one.
    void removeFromSidebar(const QString& bundleID);
    // Removing in the rule form: the selection always goes.
    void removeFromForm(const QString& bundleID);

    // The defaults panel's row about links.
    QString linksDefault() const;

    static QString defaultsTitle();
    static QString defaultsExplanation();
    static QString pasteFooter();
    static QString pickerTitle();
    static QString pickerSubtitle();

Q_SIGNALS:
    // Rules, excluded applications, boards or the selection changed.
    void changed();

private:
    AppRuleStore& m_store;
    ClipboardManager& m_history;
    Preferences& m_preferences;
    const InstalledAppNames* m_installed;
    std::optional<QString> m_selection;
};

} // namespace pindra
