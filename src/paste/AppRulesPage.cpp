/*
 * Keeps the selected application of the rules page and derives its rows, suggestions and texts
 * from the rule store, the history's excluded set and the preferences. Controls write to the store
 * first and move the selection afterwards. Changes in the store, the history and the selection all
 * leave as the one changed signal, on which a view reads everything again. The selection is only
 * an identifier, so it may name an application that is no longer listed; selectedRule then gives
 * none.
 */
#include "paste/AppRulesPage.h"

#include "core/ClipboardManager.h"
#include "core/PrivacySettings.h"
#include "paste/AppRuleForm.h"
#include "platform/Preferences.h"
#include "platform/linux/DesktopEntryIndex.h"
#include "shell/known/KnownApplications.h"

namespace pindra {

std::optional<QString> DesktopEntryAppNames::displayName(const QString& bundleID) const
{
    // An entry with an empty name still counts as installed; suggestedApps then falls back to the
    // known application's name.
    const DesktopEntry* entry = m_entries.entry(bundleID);
    if (!entry)
        return std::nullopt;
    return entry->name;
}

// The page owns none of these objects; they must outlive it, since it keeps references and a plain
// pointer.
AppRulesPage::AppRulesPage(AppRuleStore& store, ClipboardManager& history, Preferences& preferences,
                           const InstalledAppNames* installed, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_history(history)
    , m_preferences(preferences)
    , m_installed(installed)
{
    connect(&m_store, &AppRuleStore::rulesChanged, this, &AppRulesPage::changed);
    connect(&m_history, &ClipboardManager::collectionsChanged, this, &AppRulesPage::changed);
    // The history reports its settings by key. Only the excluded set affects this page, through
    // the placeholders and the summaries, so other keys are ignored.
    connect(&m_history, &ClipboardManager::settingChanged, this, [this](const QString& key) {
        if (key == u"excludedBundleIDs")
            Q_EMIT changed();
    });
}

const QList<SuggestedAppCandidate>& AppRulesPage::suggestedAppCandidates()
{
    // Chat and terminals want plain text, note-taking apps Markdown.
    static const QList<SuggestedAppCandidate> candidates{
        {QStringLiteral("slack"), PasteFormat::plainText},   {QStringLiteral("terminal"), PasteFormat::plainText},
        {QStringLiteral("ghostty"), PasteFormat::plainText}, {QStringLiteral("vscode"), PasteFormat::plainText},
        {QStringLiteral("cursor"), PasteFormat::plainText},  {QStringLiteral("obsidian"), PasteFormat::markdown},
        {QStringLiteral("discord"), PasteFormat::markdown},
    };
    // The list is built on the first call and lives until the program ends, so the reference stays
    // valid.
    return candidates;
}

QList<SuggestedApp> AppRulesPage::suggestedApps(const AppRuleStore& store, const InstalledAppNames* installed)
{
    QList<SuggestedApp> suggestions;
    if (!installed)
        return suggestions;
    for (const SuggestedAppCandidate& candidate : suggestedAppCandidates()) {
        const std::optional<KnownApplication> app = KnownApplications::byKey(candidate.knownApp);
        if (!app)
            continue;
        // All ids are checked before one is offered. With ids A and B, a rule for B and only A
        // installed, nothing is suggested, because the application already has a rule under its
        // other id.
        const bool hasRule = std::any_of(app->desktopIDs.cbegin(), app->desktopIDs.cend(),
                                         [&](const QString& id) { return store.rule(id).has_value(); });
        if (hasRule)
            continue;
        // The order of the ids decides: if B and C of A, B, C are installed, B is suggested. The
        // break keeps it to one suggestion per candidate.
        for (const QString& id : app->desktopIDs) {
            const std::optional<QString> name = installed->displayName(id);
            if (!name)
                continue;
            suggestions.append({id, name->isEmpty() ? app->name : *name, candidate.format});
            break;
        }
    }
    return suggestions;
}

void AppRulesPage::setSelection(const std::optional<QString>& bundleID)
{
    // Selecting the same application again, or clearing an empty selection, sends no signal.
    if (m_selection == bundleID)
        return;
    // Stored before the signal, so a slot that reads the selection sees the new one.
    m_selection = bundleID;
    Q_EMIT changed();
}

QList<AppRule> AppRulesPage::listedRules() const
{
    return m_store.listedRules();
}

QList<AppRuleListRow> AppRulesPage::rows() const
{
    QList<AppRuleListRow> rows;
    for (const AppRule& rule : listedRules())
        rows.append({rule, ruleSummary(rule, isExcluded(rule.bundleID))});
    return rows;
}

std::optional<AppRule> AppRulesPage::selectedRule() const
{
    if (!m_selection)
        return std::nullopt;
    // Searches the listed rules rather than asking the store for a rule, so that a placeholder can
    // be selected as well. The result is a copy; changing it does not change the store.
    for (const AppRule& rule : listedRules()) {
        if (rule.bundleID == *m_selection)
            return rule;
    }
    return std::nullopt;
}

bool AppRulesPage::isExcluded(const QString& bundleID) const
{
    return m_history.excludedBundleIDs().contains(bundleID);
}

QSet<QString> AppRulesPage::pickerExcluded() const
{
    QSet<QString> ids;
    for (const AppRule& rule : listedRules())
        ids.insert(rule.bundleID);
    return ids;
}

void AppRulesPage::appear()
{
    // An existing selection is kept even when its application is no longer listed.
    if (m_selection)
        return;
    const QList<AppRule> listed = listedRules();
    if (!listed.isEmpty())
        setSelection(listed.first().bundleID);
}

void AppRulesPage::startAfresh()
{
    // Cleared directly, not through setSelection, so no signal goes out for the short state
    // without a selection.
    m_selection.reset();
    appear();
    // Needed when the list is empty, as appear then sends nothing. When a first application is
    // selected, changed goes out twice.
    Q_EMIT changed();
}

bool AppRulesPage::introIsDue() const
{
    // A missing preference counts as not seen; only a stored true holds the intro back.
    return !m_preferences.boolean(kIntroSeenKey).value_or(false);
}

void AppRulesPage::pickApp(const QString& bundleID, const QString& appName)
{
    // The rule is made before the selection moves, so a view reading on the selection's signal
    // finds it listed.
    m_store.ensureRule(bundleID, appName);
    setSelection(bundleID);
}

void AppRulesPage::addSuggestion(const SuggestedApp& suggestion)
{
    // Uses setFormat, not setPasteFormat, so even a suggested keepFormatting would be stored
    // instead of cleared.
    m_store.setFormat(suggestion.format, suggestion.bundleID, suggestion.name);
    setSelection(suggestion.bundleID);
}

void AppRulesPage::removeFromSidebar(const QString& bundleID)
{
    m_store.removeRule(bundleID);
    // With nothing selected the comparison is false, and the selection of another application
    // stays.
    if (m_selection == bundleID)
        setSelection(std::nullopt);
}

void AppRulesPage::removeFromForm(const QString& bundleID)
{
    m_store.removeRule(bundleID);
    setSelection(std::nullopt);
}

QString AppRulesPage::linksDefault() const
{
    // Follows the general privacy setting, not the cleanLinks switch of a rule, as this row
    // describes applications without one.
    return PrivacySettings::cleanLinksEnabled(m_preferences) ? QStringLiteral("Tracking removed")
                                                             : QStringLiteral("Kept as copied");
}

QString AppRulesPage::defaultsTitle()
{
    return QStringLiteral("Every other app");
}

QString AppRulesPage::defaultsExplanation()
{
    return QStringLiteral("Apps without a rule get Pindra\u2019s defaults. Add an app to change what happens when you "
                          "copy or paste in it.");
}

QString AppRulesPage::pasteFooter()
{
    return AppRuleFormTexts::pasteFooter();
}

QString AppRulesPage::pickerTitle()
{
    return QStringLiteral("Add an App");
}

QString AppRulesPage::pickerSubtitle()
{
    return QStringLiteral("Choose an app, then pick what Pindra does differently in it.");
}

} // namespace pindra
