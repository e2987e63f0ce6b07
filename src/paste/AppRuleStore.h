#pragma once

#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "core/HistoryServices.h"
#include "paste/AppRules.h"
#include "platform/Preferences.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace pindra {

class ClipboardManager;

// Names of installed applications, looked up by their identity (the desktop
// entry id).
class InstalledAppNames {
public:
    virtual ~InstalledAppNames() = default;
    // The display name of the installed application; none when it is not installed.
    virtual std::optional<QString> displayName(const QString& bundleID) const = 0;
};

// The one store of per-application rules, kept in the preferences. Main
// thread only; every change is saved at once.
class AppRuleStore : public QObject, public AppRuleLookup {
    Q_OBJECT
public:
    static inline const QString kRulesKey = QStringLiteral("appRules");
    static inline const QString kLegacyRulesKey = QStringLiteral("pasteRules");
    // Where an "appRules" value that could not be read is kept before the
    // key is written again ("-1", "-2", ... appended when taken).
    static inline const QString kUnreadableSuffix = QStringLiteral(".unreadable");
    // The colour of a rule's tag when no clip carries a tag of that name.
    static inline const QString kDefaultTagColor = QStringLiteral("6B7280");

    // `appNames` may be null: placeholders are then named by their identity.
    AppRuleStore(Preferences& preferences, ClipboardManager& history, const InstalledAppNames* appNames = nullptr,
                 QObject* parent = nullptr);
    ~AppRuleStore() override;

    // The instance the application made; null before that and in tests.
    static AppRuleStore* shared();
    static void setShared(AppRuleStore* store);

    const QList<AppRule>& rules() const { return m_rules; }

    // The first rule of the application; none for an absent identifier.
    std::optional<AppRule> rule(const std::optional<QString>& bundleID) const;
    // For the history's expiry: the first rule's erase time for this application.
    std::optional<qint64> eraseAfterMinutes(const QString& bundleID) const override;
    // The rules followed by placeholders for excluded applications without a
    // rule, in name order. The store itself is not changed.
    QList<AppRule> listedRules() const;
    // One rule with every setting unset per application, in no set order.
    QList<AppRule> placeholderRules(const QSet<QString>& bundleIDs) const;

    // Applies `change` to the application's rule, made when missing, and saves.
    void updateRule(const QString& bundleID, const QString& appName, const std::function<void(AppRule&)>& change);
    void ensureRule(const QString& bundleID, const QString& appName);
    // Stores the format as given: a given keepFormatting is kept.
    void setFormat(std::optional<PasteFormat> format, const QString& bundleID, const QString& appName);
    // keepFormatting clears the field.
    void setPasteFormat(PasteFormat format, const QString& bundleID, const QString& appName);
    // The empty text clears the tag; any other text is kept as given.
    void setTag(const QString& tag, const QString& bundleID, const QString& appName);
    // 0 clears the erase time.
    void setEraseAfter(qint64 minutes, const QString& bundleID, const QString& appName);
    void setExpandSnippets(bool expand, const QString& bundleID, const QString& appName);
    // Switches are stored as true or left out, never false.
    void setFlag(AppRuleFlag flag, bool on, const QString& bundleID, const QString& appName);

    // "Don't save clips": the application's place in the history's excluded set.
    void setDontSave(bool on, const QString& bundleID, const QString& appName);
    // Removes every rule of the application and its "Don't save clips" state.
    void removeRule(const QString& bundleID);
    // Adds the rules of applications that have none yet, one per application.
    void mergeRules(const QList<AppRule>& incoming);
    // Forgets all rules and removes both keys; the excluded set stays.
    void reset();
    void sortRules();
    // Ascending by application name, case-insensitive in the current locale; stable.
    static void sortByAppName(QList<AppRule>& rules);

    void save();

    // Applies the clip's source application's rule to a new clip: private,
    // pin, tag, board, in that order.
    void applyRule(ClipboardItem& item, const QList<ClipboardCollection>& collections) const override;
    // What capture asks before it makes a clip.
    bool skipsImages(const std::optional<QString>& bundleID) const override;
    bool cleansLinks(const std::optional<QString>& bundleID) const override;

    // What runs after an update leaves the rule with an erase time; the
    // history's expiry sweep unless replaced.
    void setExpirySweep(std::function<void()> sweep) { m_expirySweep = std::move(sweep); }

Q_SIGNALS:
    void rulesChanged();

private:
    void load();
    qsizetype indexOf(const QString& bundleID) const;
    void keepUnreadableValueAside();

    Preferences& m_preferences;
    ClipboardManager& m_history;
    const InstalledAppNames* m_appNames;
    std::function<void()> m_expirySweep;
    QList<AppRule> m_rules;
    // A stored value that could not be read; copied aside before the key is
    // next written, so it is never lost to an overwrite.
    std::optional<QVariant> m_unreadableValue;
};

} // namespace pindra
