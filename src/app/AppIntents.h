#pragma once

#include "core/ClipboardItem.h"
#include "platform/Clock.h"
#include "platform/Date.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <variant>

namespace pindra {

class ClipboardManager;
class SemanticSearch;

// The failures other programs are told about, each with the message the
// user sees.
enum class PindraIntentError { notRunning, clipNotFound, emptyText, textTooLong };
QString message(PindraIntentError error);

// A value of an intent, or why it failed. Nothing changed when it failed.
template <typename T> using IntentResult = std::variant<T, PindraIntentError>;
struct IntentDone {
    bool operator==(const IntentDone&) const = default;
};

// One clip as other programs see it: a snapshot made when asked.
struct ClipEntity {
    static constexpr auto kTypeName = "Clip";
    static constexpr qsizetype kTitleLength = 60;

    QUuid id;
    QString content;
    QString kind; // "Text", "Image", ...
    QString sourceApp;
    Date copiedAt;

    static ClipEntity from(const ClipboardItem& item);
    // The content, cut to 60 characters and "…" when longer.
    QString title() const;
    // "<kind> · <source app>".
    QString subtitle() const;

    bool operator==(const ClipEntity&) const = default;
};

// The clip kinds others may filter by, in the order they are offered.
struct ClipKindCase {
    ClipboardType type;
    QString title;
};
const QList<ClipKindCase>& clipKindCases();

// Asks the user before something that cannot be undone; `answer` gets true
// to go on.
class IntentConfirmation {
public:
    virtual ~IntentConfirmation() = default;
    virtual void confirm(const QString& dialog, std::function<void(bool)> answer) = 0;
};

// Finds clips for others. Trashed and sensitive clips and clips on locked
// boards (even opened ones) are never shown.
namespace ClipQuery {
// The shown clips with these ids, in history order; unknown ids skipped.
QList<ClipEntity> entities(const QList<QUuid>& ids);
// The first ten shown clips.
QList<ClipEntity> suggestedEntities();
} // namespace ClipQuery

// What other programs may do with the history. Every operation works on
// `ClipboardManager::shared()` on the main thread and fails (or finds
// nothing) when there is none.
namespace AppIntents {
static constexpr int kDefaultRecentCount = 5;
static constexpr int kDefaultSearchLimit = 10;
static constexpr int kMaxCount = 50;
static constexpr auto kClearDialog = "Permanently delete all unpinned clips? This cannot be undone.";
static constexpr auto kSavedSourceName = "Pindra";

// The clips shown to others, in history order.
QList<ClipboardItem> visibleClips(const ClipboardManager& store);
// Those of them that `chosen` accepts, read in place in history order up to
// `limit` (-1: all), so a call for a few clips copies no long history.
QList<ClipboardItem> visibleClips(const ClipboardManager& store,
                                  const std::function<bool(const ClipboardItem&)>& chosen, qsizetype limit = -1);

IntentResult<QList<ClipEntity>> getRecentClips(int count = kDefaultRecentCount,
                                               std::optional<ClipboardType> kind = std::nullopt);
// Text matches first, then clips similar in meaning by descending score;
// `done` may be called before this returns.
void searchClips(const QString& query, int limit, std::function<void(IntentResult<QList<ClipEntity>>)> done);
// A shown clip with the id; any other is not found.
IntentResult<IntentDone> copyClip(const QUuid& id, bool asPlainText = false);
// A new text clip, placed in history order (after the pinned clips).
IntentResult<ClipEntity> saveClip(const QString& text, const Clock& clock = SystemClock::instance());
// On: capture pauses with no end. Off: it resumes.
IntentResult<IntentDone> setIncognito(bool enabled = true);
// After the user agrees, every unpinned clip goes for good; `done` gets
// false when the user declined.
void clearHistory(IntentConfirmation& confirmation, std::function<void(IntentResult<bool> cleared)> done);
} // namespace AppIntents

} // namespace pindra
