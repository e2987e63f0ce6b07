#include "snippets/SnippetStore.h"

#include "content/Graphemes.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>

namespace pindra {

namespace {

SnippetStore* g_shared = nullptr;

bool isTrimmable(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

qsizetype characterCount(const QString& text)
{
    return graphemes(text).size();
}

QString quoted(const QString& text)
{
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

} // namespace

struct SnippetStore::FileState {
    // The file at load could not be read or decoded: it goes aside before
    // anything is written in its place.
    bool setAsideBeforeWrite = false;
};

SnippetStore::SnippetStore(Dependencies deps, QObject* parent)
    : QObject(parent),
      m_preferences(deps.preferences),
      m_secureStore(deps.secureStore),
      m_scheduler(deps.scheduler),
      m_storageExecutor(deps.storageExecutor),
      m_clock(deps.clock),
      m_fileURL(QDir(deps.storeFolder).filePath(QLatin1String(kFileName))),
      m_fileState(std::make_shared<FileState>())
{
    const QVariant stored = m_preferences.value(QLatin1String(kExpansionEnabledKey));
    m_expansionEnabled = stored.typeId() == QMetaType::Bool ? stored.toBool() : true;
    load();
}

SnippetStore::~SnippetStore()
{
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
    auto bytes = readFileContents(m_fileURL);
    if (!bytes) {
        if (bytes.error().domain == QLatin1String(kFileErrorDomain) && bytes.error().code == ENOENT)
            return;
        logError(QStringLiteral("Snippets load failed"), bytes.error());
        m_fileState->setAsideBeforeWrite = true;
        return;
    }
    QByteArray plain = std::move(*bytes);
    if (SecureStore::isEncrypted(plain)) {
        auto opened = m_secureStore.decrypt(plain);
        if (!opened) {
            logError(QStringLiteral("Snippets load failed"), opened.error());
            if (opened.error() == SecureStore::error(SecureStore::StoreError::keyUnavailable))
                m_blocked = true;
            else
                m_fileState->setAsideBeforeWrite = true;
            return;
        }
        plain = std::move(*opened);
    }
    auto decoded = decodeSnippets(plain);
    if (!decoded) {
        logError(QStringLiteral("Snippets load failed"), decoded.error());
        m_fileState->setAsideBeforeWrite = true;
        return;
    }
    m_snippets = std::move(*decoded);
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
    m_scheduler.cancel(m_pendingSave);
    // The timer dies with the store (the destructor cancels it).
    m_pendingSave = m_scheduler.schedule(kSaveDelay, [this] {
        m_pendingSave = Scheduler::kNoTimer;
        save();
    });
}

void SnippetStore::save()
{
    if (m_blocked) {
        logError(QStringLiteral("Snippets save failed"), SecureStore::error(SecureStore::StoreError::keyUnavailable));
        return;
    }
    QByteArray json = encodeSnippets(m_snippets);
    m_storageExecutor.post([json = std::move(json), path = m_fileURL, state = m_fileState,
                            secureStore = &m_secureStore, now = m_clock.now()] {
        if (state->setAsideBeforeWrite) {
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
                auto aside = setFileAside(path, now);
                if (!aside) {
                    logError(QStringLiteral("Snippets save failed"), aside.error());
                    return;
                }
                logInfo(QStringLiteral("Kept the unreadable snippets file as \"%1\"").arg(*aside));
            }
            state->setAsideBeforeWrite = false;
        }
        auto sealed = secureStore->encrypt(json);
        if (!sealed) {
            logError(QStringLiteral("Snippets save failed"), sealed.error());
            return;
        }
        if (Status written = writeFileAtomically(path, *sealed, 0600); !written) {
            logError(QStringLiteral("Snippets save failed"), written.error());
            return;
        }
        // The temporary file is made with 0600; an existing file kept by a
        // link is tightened here, failures ignored.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
}

void SnippetStore::waitForWrites()
{
    m_storageExecutor.drain();
}

void SnippetStore::update(const Snippet& snippet)
{
    for (qsizetype i = 0; i < m_snippets.size(); ++i) {
        if (m_snippets[i].id == snippet.id) {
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
    m_scheduler.cancel(m_pendingSave);
    m_pendingSave = Scheduler::kNoTimer;
    changeSnippets({});
    // After any write already queued, so nothing lands after the delete.
    m_storageExecutor.post([path = m_fileURL, state = m_fileState] {
        QFile::remove(path);
        state->setAsideBeforeWrite = false;
    });
}

QString SnippetStore::trimmedAbbreviation(const QString& abbreviation)
{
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
    for (const QChar c : trimmed) {
        if (c.isSpace())
            return tr("Abbreviations can't contain spaces");
    }
    if (characterCount(trimmed) < 2)
        return tr("Use at least 2 characters");
    const auto isExcluded = [&](const Snippet& snippet) { return excluding && snippet.id == *excluding; };
    for (const Snippet& snippet : m_snippets) {
        if (!isExcluded(snippet) && snippet.abbreviation == trimmed)
            return tr("Already used by %1").arg(quoted(snippet.name));
    }
    for (const Snippet& snippet : m_snippets) {
        if (isExcluded(snippet) || !snippet.isEnabled || snippet.abbreviation.isEmpty())
            continue;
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
    QList<const Snippet*> candidates;
    for (const Snippet& snippet : m_snippets) {
        if ((excluding && snippet.id == *excluding) || !snippet.isEnabled || characterCount(snippet.abbreviation) < 2)
            continue;
        candidates.append(&snippet);
    }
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
