#pragma once

#include "snippets/Snippet.h"
#include "snippets/SnippetRenderer.h"

#include "platform/Clock.h"
#include "platform/FocusWatcher.h"
#include "platform/KeyMonitor.h"
#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pindra {

class AppRuleStore;
class ClipboardManager;
class KeyInjector;
class SnippetStore;

// Types a snippet into the application the user works in the moment its
// abbreviation has been typed there: the typed abbreviation is erased with
// Backspace, the rendered text goes on the clipboard and is pasted, the
// caret is moved to the snippet's cursor marker and the clipboard gets its
// earlier contents back. Main thread only.
class SnippetExpander : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        SnippetStore& store;
        KeyMonitor& monitor;
        KeyInjector& keys;
        Pasteboard& pasteboard;
        Scheduler& scheduler;
        const Clock& clock;
        Workspace* workspace = nullptr;
        // None: every application may receive expansions and our own
        // clipboard writes are not announced to capture.
        ClipboardManager* history = nullptr;
        const AppRuleStore* rules = nullptr;
        // Terminal emulators paste with Ctrl+Shift+V.
        std::function<bool(const RunningApplication&)> isTerminal = {};
        // Whether one of this application's own windows has the keyboard;
        // presses there are not ours to expand. None: the active window's
        // process is compared with this one, once per switch of the active
        // window that the monitor reports.
        std::function<bool()> ownWindowIsActive = {};
        // Locale and time zone of the placeholders; none: the current ones.
        std::optional<SnippetRenderer::Context> renderContext = {};
        // Tells when a password field has the focus: nothing typed there is
        // kept and nothing expands. None: every field is watched.
        FocusWatcher* focus = nullptr;
    };

    static constexpr double kTrustCheckInterval = 4.0;
    static constexpr double kPasteDelay = 0.04;
    static constexpr double kCaretDelay = 0.12;
    static constexpr double kRestoreDelay = 0.3;
    // User-perceived characters kept of a typing run.
    static constexpr qsizetype kBufferLimit = 64;
    static constexpr qsizetype kMinimumAbbreviationLength = 2;

    explicit SnippetExpander(Dependencies deps, QObject* parent = nullptr);
    ~SnippetExpander() override;

    // The instance the application made; null before that and in tests.
    static SnippetExpander* shared();
    static void setShared(SnippetExpander* expander);

    // refresh(), then a re-check of the key monitor's availability every 4 s.
    void start();
    // Watches keys while expansion is switched on and the monitor can run;
    // always empties the typing run first.
    void refresh();
    // Stops watching; empties the typing run and drops a held match.
    void stop();

    void handleKeyDown(const MonitoredKey& key);
    // The enabled snippet whose abbreviation ends the typed text, longest
    // first, at a word start unless the abbreviation starts with a symbol.
    std::optional<Snippet> match() const;
    // Whether an enabled abbreviation longer than `length` characters could
    // still be completed from the typed text.
    bool hasLongerCandidate(qsizetype length) const;
    // Whether the application in front may receive expansions.
    bool allowsExpansion() const;
    // Replaces the typed abbreviation (and `trailing`, typed after it) with
    // the snippet's text followed by `trailing`.
    void expand(const Snippet& snippet, const QString& trailing);

    // Every type on the clipboard with its bytes.
    static QList<PasteboardData> snapshotOf(const Pasteboard& contents);
    void restorePasteboard(const QList<PasteboardData>& snapshot);

    const QString& buffer() const { return m_buffer; }
    const std::optional<Snippet>& pending() const { return m_pending; }
    bool isExpanding() const { return m_isExpanding; }
    bool isListening() const { return m_listening; }
    bool wasTrusted() const { return m_wasTrusted; }

private:
    void clearRun();
    bool ownWindowIsActive() const;
    // The clipboard's content arrives on its owner's time (or not at all):
    // the paste waits for it and for the paste delay, whichever comes last.
    void takeClipboardContents(const Pasteboard* contents, const QString& content, const QString& trailing);
    void pasteWhenReady();
    void pasteText();
    void moveCaret();
    void finishExpansion();

    struct Expansion {
        QUuid snippetID;
        QString text;
        int leftPresses = 0;
        QList<PasteboardData> snapshot;
        bool contentsRead = false;
        bool pasteDue = false;
    };
    // Tells a late clipboard answer from the expansion that asked for it.
    quint64 m_expansionGeneration = 0;

    Dependencies m_deps;
    QList<QMetaObject::Connection> m_connections;
    Scheduler::TimerId m_trustTimer = Scheduler::kNoTimer;
    Scheduler::TimerId m_stepTimer = Scheduler::kNoTimer;
    bool m_listening = false;
    bool m_wasTrusted = false;
    QString m_buffer;
    bool m_isExpanding = false;
    // Whether the active window is one of ours, kept from one switch of the
    // active window to the next: asking the desktop costs round trips on
    // every press, and each press in our own search field is one.
    mutable std::optional<bool> m_ownWindowActive;
    std::optional<Snippet> m_pending;
    Expansion m_expansion;
};

} // namespace pindra
