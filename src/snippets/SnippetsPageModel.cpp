/*
 * Turns what the user does on the snippets page into store calls and page state, and reports it
 * with the single changed() signal, which carries no detail of what changed. The list itself stays
 * in the store; this model keeps the selection, the filter, the delete request and the trust flag.
 * Store signals are passed on as changed(), so one action can signal twice: first from inside the
 * store call, then again once the selection is right. appear() starts the trust polling and
 * disappear() stops it.
 */
#include "snippets/SnippetsPageModel.h"

#include "snippets/SnippetCreation.h"
#include "snippets/SnippetStore.h"

#include "platform/KeyMonitor.h"
#include "platform/Pasteboard.h"

#include <utility>

namespace pindra {

// m_deps is declared before m_isTrusted, so it is ready when the monitor is asked. No timer starts
// here; that waits for appear().
SnippetsPageModel::SnippetsPageModel(Dependencies deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_isTrusted(m_deps.monitor.isAvailable())
{
    connect(&m_deps.store, &SnippetStore::snippetsChanged, this, &SnippetsPageModel::changed);
    connect(&m_deps.store, &SnippetStore::expansionEnabledChanged, this, &SnippetsPageModel::changed);
}

SnippetsPageModel::~SnippetsPageModel()
{
    // The repeating callback captures this model, so it must stop before the model goes.
    m_deps.scheduler.cancel(m_trustTimer);
}

const QList<SnippetsPageModel::Template>& SnippetsPageModel::templates()
{
    // Built once, on first use, so the returned reference stays good between calls. Placeholders
    // such as {cursor} are copied into the new snippet unchanged.
    static const QList<Template> list{
        {QStringLiteral("Email signature"), QStringLiteral(";sig"), QStringLiteral("Best,\n{cursor}\n")},
        {QStringLiteral("Today's date"), QStringLiteral(";date"), QStringLiteral("{date}")},
        {QStringLiteral("Timestamp"), QStringLiteral(";now"), QStringLiteral("{date:yyyy-MM-dd HH:mm}")},
        {QStringLiteral("Meeting follow-up"), QStringLiteral(";fu"),
         QStringLiteral("Hi {cursor},\n\nThanks for your time today. Here's a quick summary:\n\n- \n\nBest,")},
    };
    return list;
}

void SnippetsPageModel::appear()
{
    restoreSelection();
    refreshTrust();
    // Cancelling first keeps a single timer when appear() runs twice without disappear() in
    // between.
    m_deps.scheduler.cancel(m_trustTimer);
    m_trustTimer = m_deps.scheduler.scheduleRepeating(kTrustCheckInterval, [this] { refreshTrust(); });
}

void SnippetsPageModel::startAfresh()
{
    // Cleared before appear(), because restoreSelection() falls back to the first snippet only
    // when nothing is selected.
    m_selectedID.reset();
    m_filter.clear();
    appear();
}

void SnippetsPageModel::disappear()
{
    m_deps.scheduler.cancel(m_trustTimer);
    m_trustTimer = Scheduler::kNoTimer;
}

void SnippetsPageModel::select(const std::optional<QUuid>& id)
{
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    Q_EMIT changed();
}

std::optional<Snippet> SnippetsPageModel::selectedSnippet() const
{
    if (!m_selectedID)
        return std::nullopt;
    for (const Snippet& snippet : m_deps.store.snippets()) {
        if (snippet.id == *m_selectedID)
            return snippet;
    }
    // The selected id can name a snippet that is gone from the store; the id then stays set, but
    // there is no snippet to return.
    return std::nullopt;
}

void SnippetsPageModel::setFilter(const QString& filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    Q_EMIT changed();
}

QList<Snippet> SnippetsPageModel::filtered() const
{
    if (m_filter.isEmpty())
        return m_deps.store.snippets();
    QList<Snippet> list;
    for (const Snippet& snippet : m_deps.store.snippets()) {
        if (snippet.name.contains(m_filter, Qt::CaseInsensitive)
            || snippet.abbreviation.contains(m_filter, Qt::CaseInsensitive)
            || snippet.content.contains(m_filter, Qt::CaseInsensitive))
            list.append(snippet);
    }
    return list;
}

std::optional<QString> SnippetsPageModel::noMatchText() const
{
    if (!filtered().isEmpty())
        return std::nullopt;
    return QStringLiteral("No snippets match “%1”").arg(m_filter);
}

void SnippetsPageModel::refreshTrust()
{
    const bool trusted = m_deps.monitor.isAvailable();
    // This runs on each timer tick, so it signals only when the answer differs from the last one.
    if (trusted == m_isTrusted)
        return;
    m_isTrusted = trusted;
    Q_EMIT changed();
}

void SnippetsPageModel::insertAtFront(const Snippet& snippet)
{
    QList<Snippet> list = m_deps.store.snippets();
    list.prepend(snippet);
    // setSnippets signals while the old selection is still in place, so the callers emit changed()
    // again after this method has set the new one.
    m_deps.store.setSnippets(std::move(list));
    m_deps.store.scheduleSave();
    m_selectedID = snippet.id;
}

void SnippetsPageModel::createSnippet()
{
    Snippet snippet;
    snippet.name = QStringLiteral("New snippet");
    snippet.abbreviation = newSnippetAbbreviation(m_deps.store);
    snippet.createdAt = m_deps.clock.now();
    // Cleared before the insert, so the new snippet is already listed when the store's signal
    // arrives, whatever was being searched.
    m_filter.clear();
    insertAtFront(snippet);
    Q_EMIT changed();
}

void SnippetsPageModel::duplicate(const Snippet& original)
{
    // Name and content come from the original and the abbreviation is derived from it; the use
    // count and the enabled state start from Snippet's defaults instead.
    Snippet copy;
    copy.name = original.name + QStringLiteral(" copy");
    copy.abbreviation = duplicateAbbreviation(m_deps.store, original);
    copy.content = original.content;
    copy.createdAt = m_deps.clock.now();
    insertAtFront(copy);
    Q_EMIT changed();
}

void SnippetsPageModel::createFromTemplate(const Template& snippetTemplate)
{
    Snippet snippet;
    snippet.name = snippetTemplate.name;
    snippet.abbreviation = snippetTemplate.abbreviation;
    snippet.content = snippetTemplate.content;
    snippet.createdAt = m_deps.clock.now();
    insertAtFront(snippet);
    Q_EMIT changed();
}

void SnippetsPageModel::setEnabled(const Snippet& snippet, bool on)
{
    // update() replaces the whole record with the same id, so the snippet passed in must be
    // current: its other fields overwrite the stored ones too.
    Snippet changedSnippet = snippet;
    changedSnippet.isEnabled = on;
    m_deps.store.update(changedSnippet);
}

void SnippetsPageModel::copyText(const Snippet& snippet)
{
    m_deps.pasteboard.clearContents();
    m_deps.pasteboard.writeString(snippet.content);
    // The callback is optional, and calling an empty std::function would throw.
    if (m_deps.didWritePasteboard)
        m_deps.didWritePasteboard();
}

void SnippetsPageModel::requestDelete(const Snippet& snippet)
{
    // Kept as a copy, so deleteTitle() needs no lookup in the store. A second request replaces the
    // first.
    m_pendingDelete = snippet;
    Q_EMIT changed();
}

void SnippetsPageModel::cancelDelete()
{
    m_pendingDelete.reset();
    Q_EMIT changed();
}

void SnippetsPageModel::confirmDelete()
{
    // Answered before the store changes: its change redraws the page, which
    // would otherwise ask again about a request still pending.
    const std::optional<Snippet> pending = std::exchange(m_pendingDelete, std::nullopt);
    if (pending) {
        m_deps.store.remove(pending->id);
        const QList<Snippet>& left = m_deps.store.snippets();
        // Selects the first snippet of the whole store, even if the filter hides it.
        m_selectedID = left.isEmpty() ? std::nullopt : std::optional(left.first().id);
    }
    Q_EMIT changed();
}

QString SnippetsPageModel::deleteTitle() const
{
    return QStringLiteral("Delete “%1”?").arg(m_pendingDelete ? m_pendingDelete->name : QString());
}

void SnippetsPageModel::restoreSelection()
{
    // A focus request beats the current selection and is used once: it is copied, then cleared in
    // the store, so the next appear() keeps whatever is selected by then.
    if (const std::optional<QUuid> request = m_deps.store.focusRequest()) {
        m_selectedID = request;
        m_deps.store.setFocusRequest(std::nullopt);
    } else if (!m_selectedID) {
        const QList<Snippet>& list = m_deps.store.snippets();
        m_selectedID = list.isEmpty() ? std::nullopt : std::optional(list.first().id);
    }
    Q_EMIT changed();
}

QString SnippetsPageModel::subtitle()
{
    return QStringLiteral(
        "Type an abbreviation in any app and it’s replaced. Password managers, and the password fields the "
        "desktop’s accessibility service reports, are never watched.");
}

QString SnippetsPageModel::untrustedNotice()
{
    // Nothing to grant on this desktop: only an X11 session lets us see keys.
    return QStringLiteral("Expanding as you type needs an X11 session. Snippets still work from the cursor popup.");
}

QString SnippetsPageModel::switchLabel(bool on)
{
    return on ? QStringLiteral("All snippets on") : QStringLiteral("All snippets off");
}

} // namespace pindra
