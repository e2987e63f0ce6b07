#pragma once

#include "platform/Date.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace pindra {

class AppRuleStore;
class ClipboardManager;
class SnippetStore;

// What a backup holds: the clips outside the trash, the boards, snippets and
// per-application rules (each as the JSON its own store writes), the
// excluded applications and four history settings.
struct BackupPayload {
    static inline const QString kHistoryLimit = QStringLiteral("historyLimit");
    static inline const QString kHistoryDays = QStringLiteral("historyDays");
    static inline const QString kOneTimeCodeMinutes = QStringLiteral("oneTimeCodeMinutes");
    static inline const QString kAutoPurgeMinutes = QStringLiteral("autoPurgeMinutes");

    qint64 version = 1;
    Date createdAt;
    QByteArray history;
    QByteArray collections;
    QByteArray snippets;
    QByteArray appRules;
    QStringList excludedBundleIDs;
    // In the order written; a read keeps the file's order.
    QList<std::pair<QString, qint64>> settings;

    // One compact object, keys in the order of the fields.
    QByteArray encode() const;
    // All eight keys required; any version is accepted.
    static Result<BackupPayload> decode(const QByteArray& json);
};

// The stores a backup reads and a restore merges into; none stands for a
// store this process does not have.
struct BackupStores {
    ClipboardManager* history = nullptr;
    SnippetStore* snippets = nullptr;
    AppRuleStore* rules = nullptr;
};

// Collects the payload from the stores (main thread).
BackupPayload makeBackupPayload(const BackupStores& stores, Date now);

// Merges a payload into the stores (main thread): only what is new by
// identity is added, the excluded applications are united and the four
// settings are taken where they delete no more than the local ones. Nothing
// local is removed, now or at the next capture or purge. Returns the number of
// clips added.
qint64 applyBackupPayload(const BackupPayload& payload, const BackupStores& stores);

} // namespace pindra
