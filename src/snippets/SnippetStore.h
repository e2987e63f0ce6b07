#pragma once

#include "snippets/Snippet.h"

#include "core/SealedJsonFile.h"
#include "core/SecureStore.h"
#include "platform/Clock.h"
#include "platform/Executor.h"
#include "platform/Preferences.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace pindra {

// The one list of snippets and the expansion switch. Main thread only. The
// list lives sealed in "snippets.json" in the store folder; writes run on
// the storage executor, one after the other. A file that cannot be opened or
// decoded is renamed aside before the first write, never overwritten; one
// that cannot be opened because the key is unavailable blocks every write,
// so the snippets it holds are still there once the key is back.
class SnippetStore : public QObject {
    Q_OBJECT
public:
    static constexpr auto kExpansionEnabledKey = "snippets.expansionEnabled";
    static constexpr auto kFileName = "snippets.json";
    static constexpr double kSaveDelay = 0.5;

    struct Dependencies {
        Preferences& preferences;
        SecureStore& secureStore;
        Scheduler& scheduler;
        Executor& storageExecutor;
        const Clock& clock;
        // Must exist already; the store never creates it.
        QString storeFolder;
    };

    explicit SnippetStore(Dependencies deps, QObject* parent = nullptr);
    ~SnippetStore() override;

    // The instance the application registered; null before that.
    static SnippetStore* shared();
    static void setShared(SnippetStore* store);

    const QList<Snippet>& snippets() const { return m_snippets; }
    // Direct changes; callers follow them with scheduleSave().
    void setSnippets(QList<Snippet> snippets);

    bool expansionEnabled() const { return m_expansionEnabled; }
    // Always writes the preference and signals, also for the same value, so
    // the key monitors follow at once.
    void setExpansionEnabled(bool on);

    const std::optional<QUuid>& focusRequest() const { return m_focusRequest; }
    void setFocusRequest(std::optional<QUuid> id);

    const QString& fileURL() const { return m_file.path(); }
    bool isSavePending() const { return m_pendingSave != Scheduler::kNoTimer; }
    // The file could not be opened for want of the key; nothing is written.
    bool isBlocked() const { return m_file.isBlocked(); }

    // One save 0.5 s after the last call.
    void scheduleSave();
    // Queues a write of the list as it is now; a pending debounced save
    // still runs later.
    void save();
    // Waits until every queued write (and erase) has finished.
    void waitForWrites();

    void update(const Snippet& snippet);
    void remove(const QUuid& id);
    void recordUse(const QUuid& id);
    void importSnippets(const QList<Snippet>& snippets);
    // Drops the pending save, empties the list and deletes the file.
    void eraseAll();

    // The first problem with an abbreviation, or none; `excluding` is the
    // snippet being edited.
    std::optional<QString> validationMessage(const QString& abbreviation,
                                             const std::optional<QUuid>& excluding = std::nullopt) const;
    // A note when the abbreviation and another enabled one start alike.
    std::optional<QString> overlapNotice(const QString& abbreviation,
                                         const std::optional<QUuid>& excluding = std::nullopt) const;

    // Spaces and tabs trimmed from both ends (line breaks kept).
    static QString trimmedAbbreviation(const QString& abbreviation);

Q_SIGNALS:
    void snippetsChanged();
    void expansionEnabledChanged(bool on);
    void focusRequestChanged();

private:
    void load();
    void changeSnippets(QList<Snippet> snippets);

    Preferences& m_preferences;
    Scheduler& m_scheduler;
    const Clock& m_clock;
    SealedJsonFile m_file;
    QList<Snippet> m_snippets;
    std::optional<QUuid> m_focusRequest;
    bool m_expansionEnabled = true;
    Scheduler::TimerId m_pendingSave = Scheduler::kNoTimer;
};

} // namespace pindra
