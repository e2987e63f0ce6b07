/*
 * Holds the snippet list in memory, tells listeners about edits through a signal, and saves the
 * list to disk a short while later. An edit to one snippet copies the list, changes the copy and
 * hands it to changeSnippets, which swaps it in before signalling, so listeners read the finished
 * list; scheduleSave then starts or restarts the one timer that ends in save. Loading runs once,
 * from the constructor. The abbreviation checks at the end only read the list: validationMessage
 * gives a reason to refuse an abbreviation, overlapNotice a remark about one that can stay.
 */
#include "snippets/SnippetStore.h"

#include "content/Graphemes.h"

#include <QDir>
#include <QSet>

namespace pindra {

namespace {

// Not owned: setShared stores the bare pointer, and the destructor clears it when the registered
// store goes away.
SnippetStore* g_shared = nullptr;

bool isTrimmable(QChar c)
{
    // A tab is a control character in Unicode, not a space separator, so it needs its own test. A
    // newline matches neither test and stays.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

qsizetype characterCount(const QString& text)
{
    // Counts graphemes, not UTF-16 units, so a character stored as a surrogate pair counts once
    // toward the minimum of 2.
    return graphemes(text).size();
}

QString quoted(const QString& text)
{
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

} // namespace

SnippetStore::SnippetStore(Dependencies deps, QObject* parent)
    : QObject(parent)
    , m_preferences(deps.preferences)
    , m_scheduler(deps.scheduler)
    , m_clock(deps.clock)
    , m_file({deps.secureStore, deps.storageExecutor, deps.clock,
              QDir(deps.storeFolder).filePath(QLatin1String(kFileName)), QStringLiteral("Snippets"),
              QStringLiteral("snippets file")})
{
    const QVariant stored = m_preferences.value(QLatin1String(kExpansionEnabledKey));
    // Anything but a stored bool, a missing value included, leaves expansion on.
    m_expansionEnabled = stored.typeId() == QMetaType::Bool ? stored.toBool() : true;
    load();
}

SnippetStore::~SnippetStore()
{
    // The timer's callback captures this store, so it must not outlive it. A save still pending is
    // dropped here, not run.
    m_scheduler.cancel(m_pendingSave);
    if (g_shared == this)
        g_shared = nullptr;
}

SnippetStore* SnippetStore::shared()
{
    return g_shared;
}

void SnippetStore::setShared(SnippetStore* store)
{
    g_shared = store;
}

void SnippetStore::load()
{
    // Set inside the callback and read right after m_file.load returns, so this relies on the
    // callback having run by then.
    bool damaged = false;
    m_file.load([this, &damaged](const QByteArray& json) -> Status {
        auto decoded = readSnippets(json, m_file.loadedFileTime());
        if (!decoded)
            return decoded.error();
        // Assigned directly, without a signal: this runs from the constructor, before anything can
        // connect. If decoding failed above, the list stays empty.
        m_snippets = std::move((*decoded).records);
        m_file.keepSetAsideRecords(decoded->setAside);
        damaged = !decoded->setAside.isEmpty();
        return {};
    });
    // The file then holds no record that was set aside.
    if (damaged)
        save();
}

void SnippetStore::changeSnippets(QList<Snippet> snippets)
{
    m_snippets = std::move(snippets);
    Q_EMIT snippetsChanged();
}

void SnippetStore::setSnippets(QList<Snippet> snippets)
{
    changeSnippets(std::move(snippets));
}

void SnippetStore::setExpansionEnabled(bool on)
{
    m_expansionEnabled = on;
    m_preferences.setValue(QLatin1String(kExpansionEnabledKey), on);
    Q_EMIT expansionEnabledChanged(on);
}

void SnippetStore::setFocusRequest(std::optional<QUuid> id)
{
    m_focusRequest = id;
    Q_EMIT focusRequestChanged();
}

void SnippetStore::scheduleSave()
{
    // Cancelling restarts the wait: edits at 0 s and 0.3 s give one save, at 0.8 s.
    m_scheduler.cancel(m_pendingSave);
    // The timer dies with the store (the destructor cancels it).
    m_pendingSave = m_scheduler.schedule(kSaveDelay, [this] {
        // Cleared first, so isSavePending() is already false while the save runs.
        m_pendingSave = Scheduler::kNoTimer;
        save();
    });
}

void SnippetStore::save()
{
    // Encoded now, so the write holds the list as it is at this call.
    m_file.write([json = encodeSnippets(m_snippets)] { return json; });
}

void SnippetStore::waitForWrites()
{
    m_file.waitForWrites();
}

void SnippetStore::update(const Snippet& snippet)
{
    for (qsizetype i = 0; i < m_snippets.size(); ++i) {
        if (m_snippets[i].id == snippet.id) {
            // Changed on a copy, so the live list stays whole until changeSnippets replaces it. An
            // id that isn't in the list changes nothing and schedules no save.
            QList<Snippet> changed = m_snippets;
            changed[i] = snippet;
            changeSnippets(std::move(changed));
            scheduleSave();
            return;
        }
    }
}

void SnippetStore::remove(const QUuid& id)
{
    QList<Snippet> kept = m_snippets;
    const bool removed = kept.removeIf([&](const Snippet& snippet) { return snippet.id == id; }) > 0;
    if (removed)
        changeSnippets(std::move(kept));
    scheduleSave();
}

void SnippetStore::recordUse(const QUuid& id)
{
    for (qsizetype i = 0; i < m_snippets.size(); ++i) {
        if (m_snippets[i].id == id) {
            QList<Snippet> changed = m_snippets;
            changed[i].useCount += 1;
            changed[i].lastUsedAt = m_clock.now();
            changeSnippets(std::move(changed));
            scheduleSave();
            return;
        }
    }
}

void SnippetStore::importSnippets(const QList<Snippet>& snippets)
{
    // Ids already in the store win: the imported snippet is skipped and the stored one stays as it
    // is. If nothing new arrives, the size check below returns with no signal and no save.
    QSet<QUuid> present;
    for (const Snippet& snippet : m_snippets)
        present.insert(snippet.id);
    QList<Snippet> merged = m_snippets;
    for (const Snippet& snippet : snippets) {
        if (!present.contains(snippet.id))
            merged.append(snippet);
    }
    if (merged.size() == m_snippets.size())
        return;
    changeSnippets(std::move(merged));
    scheduleSave();
}

void SnippetStore::eraseAll()
{
    // A timer left running would save the empty list after the delete and bring the file back.
    m_scheduler.cancel(m_pendingSave);
    m_pendingSave = Scheduler::kNoTimer;
    changeSnippets({});
    // After any write already queued, so nothing lands after the delete.
    m_file.remove(SealedJsonFile::Removal::afterQueuedWrites);
}

QString SnippetStore::trimmedAbbreviation(const QString& abbreviation)
{
    // The range [start, end) shrinks from both sides. For two spaces, ";ab" and one space, start
    // goes from 0 to 2 and end from 6 to 5, so mid(2, 3) gives ";ab". Blank input ends with start
    // equal to end and gives an empty string.
    qsizetype start = 0;
    qsizetype end = abbreviation.size();
    while (start < end && isTrimmable(abbreviation[start]))
        ++start;
    while (end > start && isTrimmable(abbreviation[end - 1]))
        --end;
    return abbreviation.mid(start, end - start);
}

std::optional<QString> SnippetStore::validationMessage(const QString& abbreviation,
                                                       const std::optional<QUuid>& excluding) const
{
    const QString trimmed = trimmedAbbreviation(abbreviation);
    if (trimmed.isEmpty())
        return tr("Add an abbreviation to type");
    // Line breaks survive the trim, so this loop also catches one at either end, not just
    // whitespace in the middle.
    for (const QChar c : trimmed) {
        if (c.isSpace())
            return tr("Abbreviations can't contain spaces");
    }
    if (characterCount(trimmed) < 2)
        return tr("Use at least 2 characters");
    const auto isExcluded = [&](const Snippet& snippet) { return excluding && snippet.id == *excluding; };
    // An exact match is refused even when the other snippet is switched off; the overlap check
    // below looks at enabled ones only.
    for (const Snippet& snippet : m_snippets) {
        if (!isExcluded(snippet) && snippet.abbreviation == trimmed)
            return tr("Already used by %1").arg(quoted(snippet.name));
    }
    for (const Snippet& snippet : m_snippets) {
        // endsWith is true for an empty string, so a snippet without an abbreviation would
        // otherwise overlap with anything typed.
        if (isExcluded(snippet) || !snippet.isEnabled || snippet.abbreviation.isEmpty())
            continue;
        // Overlap here means that one ends with the other: with "sig" enabled, ";sig" is refused,
        // since typing it also completes "sig".
        if (trimmed.endsWith(snippet.abbreviation) || snippet.abbreviation.endsWith(trimmed))
            return tr("Overlaps %1 (%2)").arg(quoted(snippet.abbreviation), snippet.name);
    }
    return std::nullopt;
}

std::optional<QString> SnippetStore::overlapNotice(const QString& abbreviation,
                                                   const std::optional<QUuid>& excluding) const
{
    const QString trimmed = trimmedAbbreviation(abbreviation);
    if (characterCount(trimmed) < 2)
        return std::nullopt;
    // Pointers into m_snippets, valid because nothing in this method changes the list.
    QList<const Snippet*> candidates;
    for (const Snippet& snippet : m_snippets) {
        if ((excluding && snippet.id == *excluding) || !snippet.isEnabled || characterCount(snippet.abbreviation) < 2)
            continue;
        candidates.append(&snippet);
    }
    // Longer abbreviations are looked for first and win if both kinds exist. Checking ";sig" while
    // ";signature" exists gives this note; checking ";signature" while ";sig" exists gives the one
    // below. The size tests leave out an equal abbreviation, which validationMessage handles.
    for (const Snippet* snippet : candidates) {
        if (snippet->abbreviation.size() > trimmed.size() && snippet->abbreviation.startsWith(trimmed))
            return tr("You also have %1, so type a space or Return after %2 to expand this one.")
                .arg(quoted(snippet->abbreviation), trimmed);
    }
    for (const Snippet* snippet : candidates) {
        if (snippet->abbreviation.size() < trimmed.size() && trimmed.startsWith(snippet->abbreviation))
            return tr("You also have %1. Both still work: that one now expands after a space or Return.")
                .arg(quoted(snippet->abbreviation));
    }
    return std::nullopt;
}

} // namespace pindra
