/*
 * Keeps the per-application rules in memory, mirrors them to the preferences and applies them to
 * captured clips. Edits to a rule's fields go through updateRule, which changes or creates the
 * rule, saves the whole list, signals the change and may then sweep expired clips. Whether an
 * application's clips are saved at all is not part of a rule: it lives in the history manager as a
 * set of excluded bundle IDs, and this store reads and writes that set beside its own list.
 * Lookups go by exact bundle ID.
 */
#include "paste/AppRuleStore.h"

#include "core/ClipboardManager.h"
#include "platform/Log.h"
#include "platform/Text.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace pindra {

namespace {

// A plain pointer without ownership. Whoever sets it keeps the store alive, and the destructor
// clears it if it still points there.
AppRuleStore* g_sharedRules = nullptr;

// Both failures are logged and give an empty optional, which is different from a list that was
// read and holds no rules. The loader depends on that difference to avoid overwriting data it
// couldn't read.
std::optional<QList<AppRule>> readRules(const QVariant& value, const QString& key)
{
    if (value.typeId() != QMetaType::QByteArray) {
        logError(QStringLiteral("App rules under \"%1\" are not a data value").arg(key));
        return std::nullopt;
    }
    auto decoded = decodeAppRules(value.toByteArray());
    if (!decoded.ok()) {
        logError(QStringLiteral("App rules under \"%1\" could not be read").arg(key), decoded.error());
        return std::nullopt;
    }
    return std::move(decoded).value();
}

} // namespace

// The preferences and history are held by reference and must outlive the store. The name lookup
// may be null, in which case bundle IDs serve as names.
AppRuleStore::AppRuleStore(Preferences& preferences, ClipboardManager& history, const InstalledAppNames* appNames,
                           QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_history(history)
    , m_appNames(appNames)
    , m_expirySweep([this] { m_history.purgeExpiredItems(); })
{
    load();
}

AppRuleStore::~AppRuleStore()
{
    if (g_sharedRules == this)
        g_sharedRules = nullptr;
}

AppRuleStore* AppRuleStore::shared()
{
    return g_sharedRules;
}
void AppRuleStore::setShared(AppRuleStore* store)
{
    g_sharedRules = store;
}

// MARK: - Storage

void AppRuleStore::load()
{
    // The current key wins over the legacy one. The legacy key is tried when the current one is
    // missing or can't be read.
    const QVariant stored = m_preferences.value(kRulesKey);
    if (stored.isValid()) {
        if (auto rules = readRules(stored, kRulesKey)) {
            m_rules = std::move(*rules); // stored order, not re-sorted
            return;
        }
        // Held in memory until the first save, so a session without changes leaves the stored
        // value untouched.
        m_unreadableValue = stored;
    }

    const QVariant legacy = m_preferences.value(kLegacyRulesKey);
    if (!legacy.isValid())
        return;
    auto rules = readRules(legacy, kLegacyRulesKey);
    if (!rules)
        return; // both keys stay as they are
    m_rules = std::move(*rules);
    // The rules are written under the new key before the old key is removed, so at no point are
    // they absent from both. This save also sets aside an unreadable value found above.
    save();
    m_preferences.remove(kLegacyRulesKey);
}

void AppRuleStore::keepUnreadableValueAside()
{
    if (!m_unreadableValue)
        return;
    const QString base = kRulesKey + kUnreadableSuffix;
    QString key = base;
    // Looks for a free key so that earlier copies survive: first the base name, then the base with
    // "-1", "-2" and so on.
    for (int n = 1; m_preferences.contains(key); ++n)
        key = base + QLatin1Char('-') + QString::number(n);
    m_preferences.setValue(key, *m_unreadableValue);
    // Once copied, the value is dropped so that later saves don't store it again.
    m_unreadableValue.reset();
    logInfo(QStringLiteral("Kept the unreadable app rules as \"%1\"").arg(key));
}

void AppRuleStore::save()
{
    // This has to come before the write below, which replaces the value under the same key.
    keepUnreadableValueAside();
    m_preferences.setValue(kRulesKey, encodeAppRules(m_rules));
}

// Clears the rules and both keys, but leaves the history's excluded applications as they are.
void AppRuleStore::reset()
{
    m_rules.clear();
    // Erasing everything is asked for, so an unread value goes with it.
    m_unreadableValue.reset();
    m_preferences.remove(kRulesKey);
    m_preferences.remove(kLegacyRulesKey);
    Q_EMIT rulesChanged();
}

// MARK: - Lookup

qsizetype AppRuleStore::indexOf(const QString& bundleID) const
{
    // The first match wins, so a second rule for the same bundle ID would never be found. Returns
    // -1 when there is none.
    for (qsizetype i = 0; i < m_rules.size(); ++i)
        if (m_rules[i].bundleID == bundleID)
            return i;
    return -1;
}

std::optional<AppRule> AppRuleStore::rule(const std::optional<QString>& bundleID) const
{
    if (!bundleID)
        return std::nullopt;
    const qsizetype index = indexOf(*bundleID);
    if (index < 0)
        return std::nullopt;
    // Callers get a copy, which stays valid when the list is later sorted or changed.
    return m_rules[index];
}

void AppRuleStore::sortByAppName(QList<AppRule>& rules)
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable, so rules with equal names keep their order from one sort to the next.
    std::stable_sort(rules.begin(), rules.end(),
                     [&](const AppRule& a, const AppRule& b) { return collator.compare(a.appName, b.appName) < 0; });
}

// Reorders the list in memory and signals it without saving; the new order is stored with the next
// save.
void AppRuleStore::sortRules()
{
    sortByAppName(m_rules);
    Q_EMIT rulesChanged();
}

// Builds rules for display that are not added to the store. A set has no fixed order, so the
// result has none either until the caller sorts it.
QList<AppRule> AppRuleStore::placeholderRules(const QSet<QString>& bundleIDs) const
{
    QList<AppRule> placeholders;
    placeholders.reserve(bundleIDs.size());
    for (const QString& bundleID : bundleIDs) {
        AppRule rule;
        rule.bundleID = bundleID;
        const std::optional<QString> name = m_appNames ? m_appNames->displayName(bundleID) : std::nullopt;
        // A display name such as "Mail.app" becomes "Mail".
        rule.appName = name ? QString(*name).remove(QStringLiteral(".app")) : bundleID;
        placeholders.push_back(std::move(rule));
    }
    return placeholders;
}

QList<AppRule> AppRuleStore::listedRules() const
{
    QSet<QString> withoutRule;
    // An application may be excluded without having a rule. It is listed all the same, or the user
    // couldn't see the exclusion or lift it.
    for (const QString& bundleID : m_history.excludedBundleIDs())
        if (indexOf(bundleID) < 0)
            withoutRule.insert(bundleID);
    QList<AppRule> listed = m_rules;
    listed.append(placeholderRules(withoutRule));
    sortByAppName(listed);
    return listed;
}

// MARK: - Changes

void AppRuleStore::updateRule(const QString& bundleID, const QString& appName,
                              const std::function<void(AppRule&)>& change)
{
    // An existing rule keeps its stored name and place, and the name passed in is used just for a
    // new rule. The list is therefore sorted again only after an insertion.
    const qsizetype index = indexOf(bundleID);
    if (index >= 0) {
        change(m_rules[index]);
    } else {
        AppRule rule;
        rule.bundleID = bundleID;
        rule.appName = appName;
        change(rule);
        m_rules.push_back(std::move(rule));
        sortByAppName(m_rules);
    }
    save();
    Q_EMIT rulesChanged();

    // Clips already past a new (or unchanged) erase time go at once.
    const std::optional<AppRule> updated = rule(bundleID);
    // The rule is looked up afresh because sorting may have moved it. The sweep comes after the
    // save and the signal.
    if (updated && updated->eraseAfterMinutes && m_expirySweep)
        m_expirySweep();
}

void AppRuleStore::ensureRule(const QString& bundleID, const QString& appName)
{
    // An empty change still creates a missing rule. For a rule that exists, it saves and signals
    // as any other edit does.
    updateRule(bundleID, appName, [](AppRule&) {});
}

void AppRuleStore::setFormat(std::optional<PasteFormat> format, const QString& bundleID, const QString& appName)
{
    // Stores the format as given, so an explicit choice to keep formatting stays distinct from
    // unset. setPasteFormat folds the two together.
    updateRule(bundleID, appName, [&](AppRule& rule) { rule.format = format; });
}

void AppRuleStore::setPasteFormat(PasteFormat format, const QString& bundleID, const QString& appName)
{
    updateRule(bundleID, appName, [&](AppRule& rule) {
        // Keeping the formatting is the default, so it is stored as no format and the rule doesn't
        // count it as a setting.
        rule.format = format == PasteFormat::keepFormatting ? std::nullopt : std::optional(format);
    });
}

void AppRuleStore::setTag(const QString& tag, const QString& bundleID, const QString& appName)
{
    updateRule(bundleID, appName, [&](AppRule& rule) { rule.tag = tag.isEmpty() ? std::nullopt : std::optional(tag); });
}

void AppRuleStore::setEraseAfter(qint64 minutes, const QString& bundleID, const QString& appName)
{
    updateRule(bundleID, appName,
               [&](AppRule& rule) { rule.eraseAfterMinutes = minutes == 0 ? std::nullopt : std::optional(minutes); });
}

void AppRuleStore::setExpandSnippets(bool expand, const QString& bundleID, const QString& appName)
{
    // The stored flag is the reverse of the argument: expanding is the default and leaves it
    // unset, and switching off stores true.
    updateRule(bundleID, appName,
               [&](AppRule& rule) { rule.snippetsOff = expand ? std::nullopt : std::optional(true); });
}

void AppRuleStore::setFlag(AppRuleFlag flag, bool on, const QString& bundleID, const QString& appName)
{
    // The flag is a pointer to one of the rule's optional booleans, so one method serves them all.
    // Off is stored as unset, never as false.
    updateRule(bundleID, appName, [&](AppRule& rule) { rule.*flag = on ? std::optional(true) : std::nullopt; });
}

void AppRuleStore::setDontSave(bool on, const QString& bundleID, const QString& appName)
{
    // Works on a copy of the history's set and hands it back only when its content has changed.
    QSet<QString> excluded = m_history.excludedBundleIDs();
    if (on) {
        if (!excluded.contains(bundleID)) {
            excluded.insert(bundleID);
            m_history.setExcludedBundleIDs(std::move(excluded));
        }
        // An excluded application gets a rule so that it has an entry of its own. Switching the
        // exclusion off later leaves that rule in place.
        if (!rule(bundleID))
            ensureRule(bundleID, appName);
    } else if (excluded.remove(bundleID)) {
        m_history.setExcludedBundleIDs(std::move(excluded));
    }
    // The state lives in the history store; views of the rules still redraw.
    Q_EMIT rulesChanged();
}

void AppRuleStore::removeRule(const QString& bundleID)
{
    m_rules.removeIf([&](const AppRule& rule) { return rule.bundleID == bundleID; });
    // The exclusion goes with the rule. If it stayed, the application would come back in
    // listedRules as a placeholder.
    QSet<QString> excluded = m_history.excludedBundleIDs();
    if (excluded.remove(bundleID))
        m_history.setExcludedBundleIDs(std::move(excluded));
    save();
    Q_EMIT rulesChanged();
}

// Adds rules for applications the store doesn't know yet and leaves existing rules alone. With a
// rule for A in the store, incoming rules for A, B and B add just the first B.
void AppRuleStore::mergeRules(const QList<AppRule>& incoming)
{
    QSet<QString> known;
    for (const AppRule& rule : std::as_const(m_rules))
        known.insert(rule.bundleID);
    // A backup may carry two rules for one application; the first one wins,
    // so the store never holds a rule that lookups cannot reach.
    QList<AppRule> added;
    for (const AppRule& rule : incoming) {
        if (known.contains(rule.bundleID))
            continue;
        known.insert(rule.bundleID);
        added.push_back(rule);
    }
    // With nothing new there is no save and no signal.
    if (added.isEmpty())
        return;
    m_rules.append(added);
    sortByAppName(m_rules);
    save();
    Q_EMIT rulesChanged();
}

// MARK: - Capture

void AppRuleStore::applyRule(ClipboardItem& item, const QList<ClipboardCollection>& collections) const
{
    // A clip without a source application finds no rule and is left as it is. The rule only adds
    // to a clip: it sets flags, a tag or a board, and doesn't clear what the clip already has.
    const std::optional<AppRule> found = rule(item.sourceAppBundleID);
    if (!found)
        return;
    const AppRule& appRule = *found;

    if (appRule.keepPrivate.value_or(false))
        item.isSensitive = true;
    if (appRule.autoPin.value_or(false))
        item.isPinned = true;

    if (appRule.tag) {
        const QString name = trimmedSpacesAndTabs(*appRule.tag);
        // Tag names match without regard to case, so a clip tagged "Work" doesn't get a second tag
        // "work".
        const auto sameName = [&](const ClipTag& tag) { return tag.name.compare(name, Qt::CaseInsensitive) == 0; };
        if (!name.isEmpty() && std::none_of(item.tags.cbegin(), item.tags.cend(), sameName)) {
            // Reuse the colour the user already gave this tag, newest clip first.
            QString color = kDefaultTagColor;
            bool matched = false;
            for (const ClipboardItem& other : m_history.items()) {
                for (const ClipTag& tag : other.tags) {
                    if (sameName(tag)) {
                        color = tag.colorHex;
                        matched = true;
                        break;
                    }
                }
                // The inner break leaves just the tag loop; this one ends the search, so the first
                // match in history order gives the colour.
                if (matched)
                    break;
            }
            ClipTag tag;
            tag.id = QUuid::createUuid();
            tag.name = name;
            tag.colorHex = color;
            item.tags.push_back(std::move(tag));
        }
    }

    // A board the clip already has takes precedence. The rule's board is checked against the
    // current boards, because it may have been deleted since the rule was written.
    if (appRule.boardID && !item.collectionID) {
        const bool boardExists = std::any_of(
            collections.cbegin(), collections.cend(),
            [&](const ClipboardCollection& board) { return board.id == *appRule.boardID; });
        if (boardExists)
            item.collectionID = appRule.boardID;
    }
}

bool AppRuleStore::skipsImages(const std::optional<QString>& bundleID) const
{
    const auto found = rule(bundleID);
    // No rule, an unset flag and a stored false all mean that images are kept.
    return found && found->skipImages.value_or(false);
}

bool AppRuleStore::cleansLinks(const std::optional<QString>& bundleID) const
{
    const auto found = rule(bundleID);
    return found && found->cleanLinks.value_or(false);
}

std::optional<qint64> AppRuleStore::eraseAfterMinutes(const QString& bundleID) const
{
    const auto found = rule(bundleID);
    // An empty result covers both an application without a rule and a rule without an erase time.
    return found ? found->eraseAfterMinutes : std::nullopt;
}

} // namespace pindra
