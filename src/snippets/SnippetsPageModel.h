#pragma once

#include "snippets/Snippet.h"

#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace pindra {

class KeyMonitor;
class Pasteboard;
class SnippetStore;

// What the snippets page shows and does, without widgets: the filtered
// list, the selection, new, duplicated and template snippets, the delete
// confirmation and whether keys can be watched at all. Main thread only.
class SnippetsPageModel : public QObject {
    Q_OBJECT
public:
    static constexpr double kTrustCheckInterval = 2.0;

    struct Template {
        QString name;
        QString abbreviation;
        QString content;
    };

    struct Dependencies {
        SnippetStore& store;
        // "Trusted": keys typed in other applications can be watched.
        const KeyMonitor& monitor;
        Pasteboard& pasteboard;
        Scheduler& scheduler;
        const Clock& clock = SystemClock::instance();
        // Called after the page writes the clipboard, so capture skips it.
        std::function<void()> didWritePasteboard = {};
    };

    explicit SnippetsPageModel(Dependencies deps, QObject* parent = nullptr);
    ~SnippetsPageModel() override;

    static const QList<Template>& templates();

    SnippetStore& store() const { return m_deps.store; }
    const Dependencies& dependencies() const { return m_deps; }

    // The page came into view: selection restored, trust re-read every 2 s.
    void appear();
    // Shown again by the dashboard: no selection and no search, as a page
    // built anew, then as `appear`.
    void startAfresh();
    void disappear();

    const std::optional<QUuid>& selectedID() const { return m_selectedID; }
    void select(const std::optional<QUuid>& id);
    // The selected snippet when it is in the store (listed or not).
    std::optional<Snippet> selectedSnippet() const;

    const QString& filter() const { return m_filter; }
    void setFilter(const QString& filter);
    QList<Snippet> filtered() const;
    // "No snippets match “…”" while the filtered list is empty.
    std::optional<QString> noMatchText() const;

    bool isTrusted() const { return m_isTrusted; }
    void refreshTrust();

    void createSnippet();
    void duplicate(const Snippet& snippet);
    void createFromTemplate(const Template& snippetTemplate);
    void setEnabled(const Snippet& snippet, bool on);
    // Puts the content on the clipboard as stored, placeholders and all.
    void copyText(const Snippet& snippet);

    const std::optional<Snippet>& pendingDelete() const { return m_pendingDelete; }
    void requestDelete(const Snippet& snippet);
    void cancelDelete();
    void confirmDelete();
    // "Delete “name”?"
    QString deleteTitle() const;

    void restoreSelection();

    // Header texts.
    static QString subtitle();
    static QString untrustedNotice();
    static QString switchLabel(bool on);

Q_SIGNALS:
    void changed();

private:
    void insertAtFront(const Snippet& snippet);

    Dependencies m_deps;
    std::optional<QUuid> m_selectedID;
    QString m_filter;
    bool m_isTrusted = false;
    std::optional<Snippet> m_pendingDelete;
    Scheduler::TimerId m_trustTimer = Scheduler::kNoTimer;
};

} // namespace pindra
