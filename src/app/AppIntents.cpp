/*
 * Answers requests from other programs to list, search, copy and save clips, switch incognito and
 * clear the history. Each entry point first fetches the shared ClipboardManager and gives an error
 * or an empty list if there is none. Clips are read through the sharing rules of MCPTools and,
 * where they are handed out, turned into ClipEntity values. Searching and clearing answer through
 * a callback, which may run before the call returns or later; the rest return their result
 * directly.
 */
#include "app/AppIntents.h"

#include "content/ClipTextLimit.h"
#include "content/Graphemes.h"
#include "core/ClipboardManager.h"
#include "mcp/MCPTools.h"
#include "search/SemanticSearch.h"

#include <algorithm>

namespace pindra {

QString message(PindraIntentError error)
{
    // There is no default case, so a compiler can warn when a new error has no text; a value
    // outside the enum gives an empty string.
    switch (error) {
    case PindraIntentError::notRunning:
        return QStringLiteral("Pindra isn't running. Open it and try again.");
    case PindraIntentError::clipNotFound:
        return QStringLiteral("That clip is no longer in your history.");
    case PindraIntentError::emptyText:
        return QStringLiteral("There was no text to save.");
    case PindraIntentError::textTooLong:
        return kClipTextTooLong;
    }
    return {};
}

ClipEntity ClipEntity::from(const ClipboardItem& item)
{
    const QString raw = rawValue(item.type);
    // Only the first letter is raised: "text" becomes "Text". An empty raw value stays empty, as
    // left() and mid() accept any length.
    return {item.id, item.content, raw.left(1).toUpper() + raw.mid(1), item.sourceDisplayName(), item.timestamp};
}

QString ClipEntity::title() const
{
    // Length is measured in graphemes, not in QString's UTF-16 units, so an emoji or accented
    // letter is not cut in half. The ellipsis comes on top of kTitleLength.
    if (!hasMoreGraphemesThan(content, kTitleLength))
        return content;
    return leadingGraphemes(content, kTitleLength) + QChar(0x2026);
}

QString ClipEntity::subtitle() const
{
    return kind + QStringLiteral(" \u00B7 ") + sourceApp;
}

const QList<ClipKindCase>& clipKindCases()
{
    static const QList<ClipKindCase> cases{
        {ClipboardType::text, QStringLiteral("Text")},   {ClipboardType::link, QStringLiteral("Link")},
        {ClipboardType::code, QStringLiteral("Code")},   {ClipboardType::color, QStringLiteral("Colour")},
        {ClipboardType::image, QStringLiteral("Image")}, {ClipboardType::file, QStringLiteral("File")},
    };
    return cases;
}

namespace {

// A negative limit means no limit, while 0 gives an empty list because the test comes before the
// first append.
QList<ClipEntity> entitiesOf(const QList<ClipboardItem>& items, qsizetype limit = -1)
{
    QList<ClipEntity> entities;
    for (const auto& item : items) {
        if (limit >= 0 && entities.size() >= limit)
            break;
        entities.append(ClipEntity::from(item));
    }
    return entities;
}

// An empty needle is contained nowhere.
bool containsNeedle(const std::optional<QString>& field, const QString& needle)
{
    // QString::contains() is true for an empty needle, so without the isEmpty() test a blank query
    // would match every clip.
    return field && !needle.isEmpty() && field->contains(needle, Qt::CaseInsensitive);
}

// Pinned clips come first, and within each group the newest: a pinned clip from Monday stands
// before an unpinned one from Friday. Equal clips compare false both ways, as the standard sorting
// functions require.
bool comesBefore(const ClipboardItem& a, const ClipboardItem& b)
{
    if (a.isPinned != b.isPinned)
        return a.isPinned;
    return a.timestamp > b.timestamp;
}

} // namespace

QList<ClipboardItem> AppIntents::visibleClips(const ClipboardManager& store)
{
    // Any program of the user can call these, so they see no more than an
    // AI application does: no trash, no secrets, nothing of a locked board
    // (even one opened in the application).
    return MCPTools::sharedClips(store.items(), store.collections());
}

QList<ClipboardItem> AppIntents::visibleClips(const ClipboardManager& store,
                                              const std::function<bool(const ClipboardItem&)>& chosen, qsizetype limit)
{
    // Worked out once, not for each clip.
    const QSet<QUuid> locked = MCPTools::lockedBoardIDs(store.collections());
    QList<ClipboardItem> found;
    for (const ClipboardItem& item : store.items()) {
        // The limit counts clips that passed both tests, so a limit of 10 yields ten matches if
        // there are that many, however many were skipped. The walk stops there, leaving the rest
        // of a long history unread.
        if (limit >= 0 && found.size() >= limit)
            break;
        // The sharing test comes first, so the chosen function is never called with a clip that
        // may not be shown.
        if (MCPTools::isShared(item, locked) && chosen(item))
            found.append(item);
    }
    return found;
}

// The result follows the store's order, not that of the ids, and ids that are unknown or not
// shared are simply absent. The set merges duplicates, so A, A, B stops the walk after two clips;
// no ids at all give an empty list.
QList<ClipEntity> ClipQuery::entities(const QList<QUuid>& ids)
{
    ClipboardManager* store = ClipboardManager::shared();
    if (!store)
        return {};
    const QSet<QUuid> wanted(ids.cbegin(), ids.cend());
    return entitiesOf(AppIntents::visibleClips(
        *store, [&](const ClipboardItem& item) { return wanted.contains(item.id); }, wanted.size()));
}

QList<ClipEntity> ClipQuery::suggestedEntities()
{
    ClipboardManager* store = ClipboardManager::shared();
    if (!store)
        return {};
    return entitiesOf(AppIntents::visibleClips(
        *store, [](const ClipboardItem&) { return true; }, 10));
}

IntentResult<QList<ClipEntity>> AppIntents::getRecentClips(int count, std::optional<ClipboardType> kind)
{
    ClipboardManager* store = ClipboardManager::shared();
    if (!store)
        return PindraIntentError::notRunning;
    // A negative count is raised to 0, because visibleClips would take it as no limit and hand out
    // the whole shared history.
    return entitiesOf(visibleClips(
        *store, [&](const ClipboardItem& item) { return !kind || item.type == *kind; }, std::max(count, 0)));
}

// Text matches come first in history order, followed by clips found by meaning, best score first.
// The limit applies to the joined list: with a limit of 3, two text matches leave room for one
// clip, and of the scores 0.4 and 0.9 the latter gets it.
void AppIntents::searchClips(const QString& query, int limit, std::function<void(IntentResult<QList<ClipEntity>>)> done)
{
    ClipboardManager* store = ClipboardManager::shared();
    if (!store) {
        done(PindraIntentError::notRunning);
        return;
    }
    const QString needle = query.trimmed();
    // The clips as they were asked about; the answer of the meaning search
    // may come after the history has changed. Only the matches are copied.
    auto matches = [needle](const ClipboardItem& item) {
        return containsNeedle(item.content, needle) || containsNeedle(item.extras->linkTitle, needle)
               || containsNeedle(item.extras->extractedText, needle);
    };
    const QList<ClipboardItem> textMatches = visibleClips(*store, matches);
    const QList<ClipboardItem> history = store->items();
    const QSet<QUuid> locked = MCPTools::lockedBoardIDs(store->collections());

    // Captures by value, since it may run after searchClips has returned. QList shares its data
    // until one side changes, so holding the history this way is cheap.
    auto finish = [textMatches, history, locked, matches, limit, done](const SemanticSearch::Scores& scores) {
        QList<ClipboardItem> semantic;
        if (!scores.isEmpty()) {
            for (const auto& item : history) {
                // The scores are checked against the sharing rules here, as they may name clips
                // that must not leave the application. Text matches are left out so that none is
                // listed twice.
                if (scores.contains(item.id) && MCPTools::isShared(item, locked) && !matches(item))
                    semantic.append(item);
            }
        }
        // A stable sort keeps clips with equal scores in history order.
        std::stable_sort(semantic.begin(), semantic.end(), [&](const ClipboardItem& a, const ClipboardItem& b) {
            return scores.value(a.id) > scores.value(b.id);
        });
        done(entitiesOf(textMatches + semantic, std::max(limit, 0)));
    };

    SemanticSearch* semantic = SemanticSearch::shared();
    if (!semantic || needle.size() < SemanticSearch::kMinCharacters) {
        // With no scores the answer is the text matches alone, given before this call returns.
        finish({});
        return;
    }
    semantic->scores(needle, finish);
}

IntentResult<IntentDone> AppIntents::copyClip(const QUuid& id, bool asPlainText)
{
    ClipboardManager* store = ClipboardManager::shared();
    if (!store)
        return PindraIntentError::clipNotFound;
    // A trashed, sensitive or locked clip is answered as one that is gone.
    const QList<ClipboardItem> found = visibleClips(
        *store, [&](const ClipboardItem& item) { return item.id == id; }, 1);
    if (found.isEmpty())
        return PindraIntentError::clipNotFound;
    // A copy: writing the clipboard counts a use, which changes the list.
    const ClipboardItem clip = found.first();
    store->copyToPasteboard(clip, asPlainText);
    return IntentDone{};
}

// Blank text and overlong text are refused before the store is touched. The length test looks at
// the text as given, while the trimmed text is what gets stored.
IntentResult<ClipEntity> AppIntents::saveClip(const QString& text, const Clock& clock)
{
    ClipboardManager* store = ClipboardManager::shared();
    if (!store)
        return PindraIntentError::notRunning;
    if (QStringView(text).trimmed().isEmpty())
        return PindraIntentError::emptyText;
    if (isTooLongForAClip(text))
        return PindraIntentError::textTooLong;
    const QString trimmed = text.trimmed();

    ClipboardItem item;
    item.content = trimmed;
    item.type = ClipboardType::text;
    item.timestamp = clock.now();
    item.sourceAppName = QString::fromLatin1(kSavedSourceName);
    // Text that looks like a secret is still saved, but marked as sensitive.
    item.isSensitive = ClipboardItem::looksLikeSecret(trimmed);

    // Like every other new clip it goes where history order puts it: after
    // the pinned clips, not above them.
    QList<ClipboardItem> items = store->items();
    // lower_bound needs a sorted list, so the order is checked first. With a pinned clip, then
    // unpinned ones from 12:00 and 10:00, a clip saved at 12:30 goes to index 1. An unsorted list
    // gets the clip in front and is then sorted as a whole.
    if (std::is_sorted(items.cbegin(), items.cend(), comesBefore)) {
        const auto place = std::lower_bound(items.cbegin(), items.cend(), item, comesBefore);
        items.insert(place - items.cbegin(), item);
    } else {
        items.prepend(item);
        ClipboardManager::sortIntoHistoryOrder(items);
    }
    store->setItems(std::move(items));

    store->indexInSpotlight(item);
    // Enforced after the insertion, so the new clip counts towards the limit, and before the save
    // is requested.
    store->enforceHistoryLimit();
    store->scheduleSave();
    return ClipEntity::from(item);
}

IntentResult<IntentDone> AppIntents::setIncognito(bool enabled)
{
    ClipboardManager* store = ClipboardManager::shared();
    if (!store)
        return PindraIntentError::notRunning;
    // Incognito is the store's paused state. The call reports success without saying whether the
    // state changed.
    if (enabled)
        store->pause();
    else
        store->resume();
    return IntentDone{};
}

// Three answers are possible: an error without a store, false if the user declines, and true after
// clearing. The store is looked up before asking, so no dialog appears when there is nothing to
// act on. The callback keeps its own copy of done, as the reply may come after this method has
// returned.
void AppIntents::clearHistory(IntentConfirmation& confirmation, std::function<void(IntentResult<bool>)> done)
{
    if (!ClipboardManager::shared()) {
        done(PindraIntentError::notRunning);
        return;
    }
    confirmation.confirm(QString::fromUtf8(kClearDialog), [done](bool agreed) {
        if (!agreed) {
            done(false);
            return;
        }
        // The store may have gone while the user was asked.
        ClipboardManager* store = ClipboardManager::shared();
        if (!store) {
            done(PindraIntentError::notRunning);
            return;
        }
        store->clearHistory();
        done(true);
    });
}

} // namespace pindra
