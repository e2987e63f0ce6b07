#pragma once

#include "boards/BoardTemplates.h"
#include "boards/RuleValueEditing.h"
#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "platform/Error.h"
#include "search/BackgroundSearch.h"
#include "search/SearchContext.h"

#include <QObject>

#include <functional>
#include <optional>

namespace pindra {

class ClipboardManager;

// A board handed to the editor, and whether it is still to be created.
struct BoardDraft {
    ClipboardCollection board;
    bool isNew = false;
};

// The rule set a board gets when it first becomes smart: all rules must
// match, none yet, no exceptions, hand-added clips shown, newest first, no
// limit.
BoardRules defaultBoardRules();

// Texts trimmed as a board's name is: spaces and tabs at both ends go,
// line breaks stay.
QString trimmedOfSpaces(const QString& text);

// The live count's texts and preview rows.
namespace live_count {
inline constexpr int kPreviewRows = 5;
inline constexpr int kTextCut = 120;
inline constexpr int kImageTextCut = 80;
// What stands for a sensitive clip, whatever its kind.
inline const QString sensitiveMask = QString(8, QChar(0x2022));
QString title(bool smart, qsizetype count);
// The line under the title when nothing is on the board.
QString emptyLine(bool smart);
// One line of a clip: the mask for a sensitive clip, the start of the
// recognised text of an image, else the start of the text on one line.
QString previewText(const ClipboardItem& item);
// The hint under "Show in the Cursor Popup", naming the popup's shortcut.
QString cursorPopupHint(const QString& shortcutName);
} // namespace live_count

// The board editor's working state, without widgets: one board edited as a
// copy that reaches the history store only on save or delete.
class BoardEditorModel : public QObject {
    Q_OBJECT
public:
    enum class RuleList { rules, exceptions };
    // The name of a stored shortcut as shown; none when it names none.
    using ShortcutNamer = std::function<std::optional<QString>(const QString& id)>;
    using ContextSource = std::function<SearchContext()>;
    using Done = std::function<void(const std::optional<ClipboardCollection>&)>;

    static constexpr qint64 kLimitWhenSwitchedOn = 25;
    // From this many clips on, the matches are worked out on a worker.
    static constexpr qsizetype kMatchedOnAWorkerFrom = 2000;

    BoardEditorModel(ClipboardManager& manager, const BoardDraft& draft, Done onDone, ShortcutNamer shortcutName = {},
                     ContextSource context = {}, QObject* parent = nullptr);

    ClipboardManager& manager() const { return m_manager; }
    const ClipboardCollection& board() const { return m_board; }
    bool isNew() const { return m_isNew; }
    bool isSmart() const { return m_board.rules.has_value(); }
    bool originallySmart() const { return m_originallySmart; }
    bool showAppearance() const { return m_showAppearance; }
    bool showExceptions() const { return m_showExceptions; }
    bool keepMatches() const { return m_keepMatches; }
    bool confirmingDelete() const { return m_confirmingDelete; }
    const std::optional<BoardRules>& stashedRules() const { return m_stashedRules; }
    SearchContext context() const;

    // Header and appearance.
    QString namePlaceholder() const;
    void setName(const QString& name);
    void setNote(const QString& note);
    void setIcon(const QString& icon);
    void setColorHex(const QString& colorHex);
    void toggleAppearance();

    // Kind and templates.
    void setSmart(bool smart);
    bool showsTemplatePicker() const;
    void applyTemplate(const BoardTemplate& boardTemplate);
    bool showsKeepNote() const;
    void setKeepMatches(bool keep);

    // The rule set: the board's, or the default one while it has none;
    // writing it makes the board smart.
    BoardRules ruleSet() const;
    void setRuleSet(const BoardRules& rules);
    std::optional<BoardRule> rule(RuleList list, const QUuid& id) const;
    void addRule();
    void addException();
    // The "Add an exception" link: adds one and opens the card.
    void addExceptionFromLink();
    void removeRule(RuleList list, const QUuid& id);
    // Replaces the rule by a fresh one of that field (new id, first
    // comparison, default value), also for the field it has.
    void changeField(RuleList list, const QUuid& id, BoardRule::Field field);
    void setOp(RuleList list, const QUuid& id, BoardRule::Op op);
    void setValue(RuleList list, const QUuid& id, const QString& value);
    void setMatchAll(bool matchAll);
    void setSort(BoardRules::Sort sort);
    void setLimitEnabled(bool on);
    // A committed number; at least 1 is stored.
    void commitLimit(qint64 limit);
    void setIncludeManual(bool include);

    // Choices of the value editors, from the clips and boards now.
    QList<AppChoice> appChoices() const;
    QStringList tagChoices() const;
    QList<ClipboardCollection> boardChoices() const;
    QList<RuleValueChoice> pickerChoices(const BoardRule& rule) const;

    // Options and live count.
    void setShowInPopup(bool shown);
    void setKeepsClips(bool keeps);
    QString cursorPopupHint() const;
    // The clips the board as edited shows now, over the visible history.
    const QList<ClipboardItem>& matchingClips() const;
    // Their number and the first few, without copying the rest.
    qsizetype matchCount() const;
    QList<ClipboardItem> previewClips() const;
    QString liveCountTitle() const;
    // Whether the rule's pattern gave up on a clip, so it matches nothing;
    // known once the matches were worked out.
    static bool isTooComplex(const BoardRule& rule);
    static QString tooComplexNote();
    // Works the matches out again (time has passed).
    void refreshMatches();
    // Whether matches are known yet: over a long history the first ones are
    // worked out on a worker, and until then the live count shows none.
    // Later changes keep the matches before until the new ones are in.
    bool matchesKnown() const;
    void setWorkerMinimum(qsizetype clips) { m_workerMinimum = clips; }
    // While held, a long history's matches are not started: the sheet holds
    // them until it is on screen, so the worker does not compete with
    // building and painting it. Letting go tells the views to read again.
    void holdMatching(bool held);
    bool isMatchingHeld() const { return m_matchingHeld; }
    // Waits for the matches being worked out and takes them now.
    void finishMatching() { m_matching.finish(); }

    // Leaving the sheet.
    bool canSave() const;
    QString saveTitle() const;
    // Stores the tidied copy, keeps a former smart board's clips when asked,
    // calls onDone with it and asks to be dismissed.
    void save();
    void cancel();
    void requestDelete();
    void cancelDelete();
    QString deleteDialogTitle() const;
    static QString deleteDialogMessage();
    // Deletes the board; a locked one only after the password. When it is
    // refused the sheet stays open and says why.
    void confirmDelete();
    // Why the last delete was refused; empty after a cancelled password.
    QString deleteRefusal() const { return m_deleteRefusal; }

Q_SIGNALS:
    void changed();
    void matchesChanged();
    // The sheet should close.
    void dismissRequested();

private:
    QList<BoardRule>& listOf(BoardRules& rules, RuleList list) const;
    void editRules(const std::function<void(BoardRules&)>& edit);
    void update(const std::function<void()>& edit);
    void invalidateMatches();

    ClipboardManager& m_manager;
    ClipboardCollection m_board;
    bool m_isNew;
    Done m_onDone;
    ShortcutNamer m_shortcutName;
    ContextSource m_context;
    bool m_showAppearance;
    bool m_confirmingDelete = false;
    bool m_showExceptions;
    std::optional<BoardRules> m_stashedRules;
    bool m_keepMatches = true;
    bool m_originallySmart;
    bool m_finished = false;
    QString m_deleteRefusal;
    // The visible history the matches were worked out over, and where in
    // it the board's clips stand, in the board's order.
    struct Matches {
        QList<ClipboardItem> visible;
        QList<qsizetype> positions;
        std::optional<QList<ClipboardItem>> items;
    };
    const Matches& matches() const;
    void startMatching() const;
    mutable std::optional<Matches> m_matches;
    // The matches do not follow the latest change yet.
    mutable bool m_matchesStale = true;
    mutable BackgroundSearch m_matching;
    qsizetype m_workerMinimum = kMatchedOnAWorkerFrom;
    bool m_matchingHeld = false;
};

} // namespace pindra
