/*
 * Holds the draft of a board while its editor is open and writes it to the ClipboardManager on
 * save. Setters change only m_board or the editor's own state and emit changed; those that alter
 * the rules also mark the matches stale and emit matchesChanged. Readers then call matches(),
 * which works out the clips on the board, at once for a small history and on a worker for a large
 * one. save(), cancel() and a successful confirmDelete() end the session: they set m_finished,
 * which blocks a second ending, and ask for the sheet to be dismissed.
 */
#include "boards/BoardEditorModel.h"

#include "boards/BoardQuery.h"
#include "boards/KeptBoardMatches.h"
#include "boards/BoardRuleVocabulary.h"
#include "boards/BoundedRegex.h"
#include "content/Graphemes.h"
#include "core/ClipboardManager.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace pindra {

BoardRules defaultBoardRules()
{
    BoardRules rules;
    rules.matchAll = true;
    rules.includeManual = true;
    rules.sort = BoardRules::Sort::newest;
    return rules;
}

namespace {

// Spaces and tabs, not line breaks: the horizontal white space.
bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

// Trims both ends but stops at a line break: a space, a tab, "Work", a space and a line feed
// become "Work", the space and the line feed. No-break spaces count as spaces here. A text of
// three spaces moves start to 3, equal to end, and gives an empty string.
QString trimmedOfSpaces(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text.at(start)))
        ++start;
    while (end > start && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

namespace live_count {

QString title(bool smart, qsizetype count)
{
    const QString clips = count == 1 ? QStringLiteral("1 clip") : QString::number(count) + QStringLiteral(" clips");
    return clips + (smart ? QStringLiteral(" on this board right now") : QStringLiteral(" on this board"));
}

QString emptyLine(bool smart)
{
    return smart ? QStringLiteral("Nothing matches yet. New clips that match will appear as you copy.")
                 : QStringLiteral("Empty for now.");
}

QString previewText(const ClipboardItem& item)
{
    // Checked before the type, so a sensitive image shows the mask and not its extracted text.
    if (item.isSensitive)
        return sensitiveMask;
    if (item.type == ClipboardType::image)
        return item.extractedText ? leadingGraphemes(*item.extractedText, kImageTextCut) : QStringLiteral("Image");
    // Cut before the line breaks are replaced, so only the short piece is scanned, however long
    // the clip is.
    QString text = leadingGraphemes(item.content, kTextCut);
    // One line: a break of carriage return and line feed is one character.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // Must follow the replacement of the pairs; done first, it would leave a carriage return
    // behind for each pair.
    text.replace(u'\n', u' ');
    return text;
}

QString cursorPopupHint(const QString& shortcutName)
{
    return QStringLiteral("A tab in the ") + shortcutName + QStringLiteral(" popup. Switch tabs with Ctrl+Tab.");
}

} // namespace live_count

// A new board opens with its appearance section shown, and a board with exceptions opens with
// those shown. m_originallySmart records the state before editing, which showsKeepNote() and
// save() compare with the current one.
BoardEditorModel::BoardEditorModel(ClipboardManager& manager, const BoardDraft& draft, Done onDone,
                                   ShortcutNamer shortcutName, ContextSource context, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_board(draft.board)
    , m_isNew(draft.isNew)
    , m_onDone(std::move(onDone))
    , m_shortcutName(std::move(shortcutName))
    , m_context(std::move(context))
    , m_showAppearance(draft.isNew)
    , m_showExceptions(draft.board.rules && !draft.board.rules->exclusions.isEmpty())
    , m_originallySmart(!draft.isNew && draft.board.rules.has_value())
{
    // The count follows the history and the boards while the sheet is open.
    connect(&m_manager, &ClipboardManager::itemsChanged, this, &BoardEditorModel::refreshMatches);
    connect(&m_manager, &ClipboardManager::collectionsChanged, this, &BoardEditorModel::refreshMatches);
    connect(&m_manager, &ClipboardManager::unlockedBoardIDsChanged, this, &BoardEditorModel::refreshMatches);
}

SearchContext BoardEditorModel::context() const
{
    // Asked anew for each search, so the search does not run with a context from when the editor
    // was opened.
    return m_context ? m_context() : SearchContext::current();
}

// For edits that cannot change which clips match. It emits changed without a check of its own, so
// most callers compare the values first.
void BoardEditorModel::update(const std::function<void()>& edit)
{
    edit();
    Q_EMIT changed();
}

void BoardEditorModel::invalidateMatches()
{
    // Matches of an older state never replace the ones asked for next.
    m_matching.cancel();
    // The old matches are kept and only marked stale, so matches() can go on returning them while
    // a worker looks for new ones.
    m_matchesStale = true;
    Q_EMIT matchesChanged();
}

void BoardEditorModel::refreshMatches()
{
    invalidateMatches();
}

// Header and appearance.

QString BoardEditorModel::namePlaceholder() const
{
    return isSmart() ? QStringLiteral("Smart board name") : QStringLiteral("Board name");
}

void BoardEditorModel::setName(const QString& name)
{
    if (name != m_board.name)
        update([&] { m_board.name = name; });
}

void BoardEditorModel::setNote(const QString& note)
{
    if (note != m_board.note)
        update([&] { m_board.note = note; });
}

void BoardEditorModel::setIcon(const QString& icon)
{
    if (icon != m_board.icon)
        update([&] { m_board.icon = icon; });
}

void BoardEditorModel::setColorHex(const QString& colorHex)
{
    if (colorHex != m_board.colorHex)
        update([&] { m_board.colorHex = colorHex; });
}

void BoardEditorModel::toggleAppearance()
{
    update([&] { m_showAppearance = !m_showAppearance; });
}

// Kind and templates.

void BoardEditorModel::setSmart(bool smart)
{
    // Switching to the current kind must do nothing; otherwise a second "off" would stash empty
    // rules over the saved ones.
    if (smart == isSmart())
        return;
    if (smart) {
        // Rules put aside when the board was made plain come back, so switching off and on again
        // loses none of them.
        m_board.rules = m_stashedRules.value_or(defaultBoardRules());
        // Only a new board gets these defaults. The icon changes only while it is "folder.fill",
        // so another chosen icon is kept.
        if (m_isNew) {
            m_board.showInPopup = true;
            if (m_board.icon == QStringLiteral("folder.fill"))
                m_board.icon = QStringLiteral("sparkles");
        }
    } else {
        m_stashedRules = m_board.rules;
        m_board.rules.reset();
    }
    invalidateMatches();
    Q_EMIT changed();
}

bool BoardEditorModel::showsTemplatePicker() const
{
    // isSmart() has to come first, since the rules are dereferenced after it.
    return isSmart() && m_isNew && m_board.rules->rules.isEmpty();
}

void BoardEditorModel::applyTemplate(const BoardTemplate& boardTemplate)
{
    m_board.rules = boardTemplate.rules;
    // A name already typed is kept, while the icon and colour always come from the template.
    if (trimmedOfSpaces(m_board.name).isEmpty())
        m_board.name = boardTemplate.name;
    m_board.icon = boardTemplate.icon;
    m_board.colorHex = boardTemplate.colorHex;
    // Set before changed is emitted, so readers of that signal find the exceptions section already
    // in its new state.
    m_showExceptions = !boardTemplate.rules.exclusions.isEmpty();
    invalidateMatches();
    Q_EMIT changed();
}

bool BoardEditorModel::showsKeepNote() const
{
    return m_originallySmart && !isSmart();
}

void BoardEditorModel::setKeepMatches(bool keep)
{
    if (keep != m_keepMatches)
        update([&] { m_keepMatches = keep; });
}

// Rules.

BoardRules BoardEditorModel::ruleSet() const
{
    // A plain board answers with the default rules. An edit made through editRules() on such a
    // board therefore stores a full rule set and makes the board smart.
    return m_board.rules.value_or(defaultBoardRules());
}

void BoardEditorModel::setRuleSet(const BoardRules& rules)
{
    m_board.rules = rules;
    invalidateMatches();
    Q_EMIT changed();
}

// The reference points into the set passed in, so it is valid only as long as that set. rule()
// copies the rule out before its local set goes away.
QList<BoardRule>& BoardEditorModel::listOf(BoardRules& rules, RuleList list) const
{
    return list == RuleList::rules ? rules.rules : rules.exclusions;
}

// Works on a copy and stores it whole, so an edit that touches several rules still leads to one
// invalidation and one changed signal.
void BoardEditorModel::editRules(const std::function<void(BoardRules&)>& edit)
{
    BoardRules rules = ruleSet();
    edit(rules);
    setRuleSet(rules);
}

std::optional<BoardRule> BoardEditorModel::rule(RuleList list, const QUuid& id) const
{
    BoardRules rules = ruleSet();
    for (const BoardRule& rule : listOf(rules, list)) {
        if (rule.id == id)
            return rule;
    }
    return std::nullopt;
}

void BoardEditorModel::addRule()
{
    editRules([](BoardRules& rules) { rules.rules.append(newBoardRule(BoardRule::Field::search)); });
}

void BoardEditorModel::addException()
{
    editRules([](BoardRules& rules) {
        // An exception starts as "sensitive is true", which needs no value, so it is complete as
        // soon as it is added.
        BoardRule exception = newBoardRule(BoardRule::Field::sensitive);
        exception.op = BoardRule::Op::isTrue;
        exception.value.clear();
        rules.exclusions.append(exception);
    });
}

void BoardEditorModel::addExceptionFromLink()
{
    // Opened before the exception is added, because the changed signal from addException() makes
    // readers look at both.
    m_showExceptions = true;
    addException();
}

void BoardEditorModel::removeRule(RuleList list, const QUuid& id)
{
    editRules([&](BoardRules& rules) {
        listOf(rules, list).removeIf([&](const BoardRule& rule) { return rule.id == id; });
        // Removing the last exception closes the section. An id that is not in the list removes
        // nothing.
        if (list == RuleList::exceptions && rules.exclusions.isEmpty())
            m_showExceptions = false;
    });
}

void BoardEditorModel::changeField(RuleList list, const QUuid& id, BoardRule::Field field)
{
    editRules([&](BoardRules& rules) {
        for (BoardRule& rule : listOf(rules, list)) {
            if (rule.id == id)
                rule = newBoardRule(field);
        }
    });
}

void BoardEditorModel::setOp(RuleList list, const QUuid& id, BoardRule::Op op)
{
    editRules([&](BoardRules& rules) {
        for (BoardRule& rule : listOf(rules, list)) {
            if (rule.id == id)
                rule.op = op;
        }
    });
}

void BoardEditorModel::setValue(RuleList list, const QUuid& id, const QString& value)
{
    editRules([&](BoardRules& rules) {
        for (BoardRule& rule : listOf(rules, list)) {
            if (rule.id == id)
                rule.value = value;
        }
    });
}

void BoardEditorModel::setMatchAll(bool matchAll)
{
    editRules([&](BoardRules& rules) { rules.matchAll = matchAll; });
}

void BoardEditorModel::setSort(BoardRules::Sort sort)
{
    editRules([&](BoardRules& rules) { rules.sort = sort; });
}

void BoardEditorModel::setLimitEnabled(bool on)
{
    editRules([&](BoardRules& rules) {
        if (on)
            rules.limit = kLimitWhenSwitchedOn;
        else
            rules.limit.reset();
    });
}

void BoardEditorModel::commitLimit(qint64 limit)
{
    // At least 1 is stored: 0 and -5 become 1, and 20 stays 20.
    editRules([&](BoardRules& rules) { rules.limit = std::max<qint64>(limit, 1); });
}

void BoardEditorModel::setIncludeManual(bool include)
{
    editRules([&](BoardRules& rules) { rules.includeManual = include; });
}

// Choices.

QList<AppChoice> BoardEditorModel::appChoices() const
{
    return pindra::appChoices(m_manager.visibleItems());
}

QStringList BoardEditorModel::tagChoices() const
{
    return pindra::tagChoices(m_manager.visibleItems());
}

QList<ClipboardCollection> BoardEditorModel::boardChoices() const
{
    return pindra::boardChoices(m_manager.collections(), m_board.id);
}

QList<RuleValueChoice> BoardEditorModel::pickerChoices(const BoardRule& rule) const
{
    // Only the lists the field reads are worked out.
    const QList<AppChoice> apps = rule.field == BoardRule::Field::app ? appChoices() : QList<AppChoice>();
    const QStringList tags = rule.field == BoardRule::Field::tag ? tagChoices() : QStringList();
    const QList<ClipboardCollection> boards = rule.field == BoardRule::Field::board ? boardChoices()
                                                                                    : QList<ClipboardCollection>();
    return rulePickerChoices(rule, apps, tags, boards);
}

// Options and live count.

void BoardEditorModel::setShowInPopup(bool shown)
{
    if (shown != m_board.showInPopup)
        update([&] { m_board.showInPopup = shown; });
}

void BoardEditorModel::setKeepsClips(bool keeps)
{
    if (keeps != m_board.keepsClips)
        update([&] { m_board.keepsClips = keeps; });
}

QString BoardEditorModel::cursorPopupHint() const
{
    std::optional<QString> name;
    if (m_shortcutName)
        name = m_shortcutName(m_manager.cursorShortcut());
    // "Disabled" stands in both when there is no naming function and when it returns no name.
    return live_count::cursorPopupHint(name.value_or(QStringLiteral("Disabled")));
}

// Returns the current matches if they are fresh. Below m_workerMinimum items they are computed
// before returning. From that size on, a worker is started unless one is pending or matching is
// held, and the caller gets the previous matches, or an empty set if there are none yet. The
// positions are indexes into the visible list stored beside them, so the two must be replaced
// together.
const BoardEditorModel::Matches& BoardEditorModel::matches() const
{
    static const Matches none;
    if (m_matches && !m_matchesStale)
        return *m_matches;
    if (m_manager.items().size() >= m_workerMinimum) {
        if (!m_matching.isPending() && !m_matchingHeld)
            startMatching();
        return m_matches ? *m_matches : none;
    }
    Matches found;
    found.visible = m_manager.visibleItems();
    found.positions = boardItemPositions(m_board, found.visible, m_manager.collections(), context());
    m_matches = std::move(found);
    m_matchesStale = false;
    return *m_matches;
}

void BoardEditorModel::startMatching() const
{
    // Delivered as a change of the model, through a const accessor.
    auto* self = const_cast<BoardEditorModel*>(this);
    // The worker gets its own copies of the board, items and collections, so edits made meanwhile
    // do not reach it. It filters out the hidden boards itself and passes on the cancel flag,
    // which lets a long search stop early.
    m_matching.start(
        [board = m_board, items = m_manager.items(), hidden = m_manager.hiddenCollectionIDs(),
         collections = m_manager.collections(), context = context()](const std::atomic<bool>& cancelled) {
            Matches found;
            found.visible = withoutHiddenBoards(items, hidden);
            found.positions = boardItemPositions(board, found.visible, collections, context, &cancelled);
            return found;
        },
        [self](Matches found) {
            // The last hold on an earlier history is let go of on the worker.
            self->m_matching.release(std::exchange(self->m_matches, std::move(found)));
            self->m_matchesStale = false;
            Q_EMIT self->matchesChanged();
        });
}

// While held, matches() starts no worker for a large history. Letting go emits matchesChanged, so
// readers ask again and the search put off till then can start.
void BoardEditorModel::holdMatching(bool held)
{
    if (held == m_matchingHeld)
        return;
    m_matchingHeld = held;
    if (!held)
        Q_EMIT matchesChanged();
}

bool BoardEditorModel::matchesKnown() const
{
    // Called for its effect: it fills in a small history at once or starts the worker. The answer
    // is also true for stale matches, so a title once shown does not vanish during a new search.
    matches();
    return m_matches.has_value();
}

const QList<ClipboardItem>& BoardEditorModel::matchingClips() const
{
    static const QList<ClipboardItem> none;
    const Matches& found = matches();
    if (!m_matches)
        return none;
    // The list of clips is built on first request and kept with its matches. New matches arrive
    // without one, so it cannot outlive the positions it came from.
    if (!found.items) {
        QList<ClipboardItem> items;
        items.reserve(found.positions.size());
        for (qsizetype index : found.positions)
            items.append(found.visible[index]);
        m_matches->items = std::move(items);
    }
    return *m_matches->items;
}

qsizetype BoardEditorModel::matchCount() const
{
    return matches().positions.size();
}

QList<ClipboardItem> BoardEditorModel::previewClips() const
{
    const Matches& found = matches();
    QList<ClipboardItem> preview;
    // Copies just the first rows, without building the full list that matchingClips() keeps.
    for (qsizetype i = 0; i < std::min<qsizetype>(found.positions.size(), live_count::kPreviewRows); ++i)
        preview.append(found.visible[found.positions[i]]);
    return preview;
}

QString BoardEditorModel::liveCountTitle() const
{
    if (!matchesKnown())
        return QString();
    return live_count::title(isSmart(), matchCount());
}

bool BoardEditorModel::isTooComplex(const BoardRule& rule)
{
    // The operator is checked first, since the same text is no pattern under another operator.
    return rule.op == BoardRule::Op::regex && BoundedRegex::isKnownTooComplex(rule.value);
}

QString BoardEditorModel::tooComplexNote()
{
    return QStringLiteral("This pattern is too complex to check, so it matches no clip.");
}

// Leaving.

bool BoardEditorModel::canSave() const
{
    return !trimmedOfSpaces(m_board.name).isEmpty();
}

QString BoardEditorModel::saveTitle() const
{
    return m_isNew ? QStringLiteral("Create Board") : QStringLiteral("Save");
}

// Saves a trimmed copy, so m_board keeps the text as typed. A smart board turned plain can first
// take in the clips it matched, then the board is written, then m_onDone gets it and the sheet is
// dismissed.
void BoardEditorModel::save()
{
    if (!canSave() || m_finished)
        return;
    ClipboardCollection copy = m_board;
    copy.name = trimmedOfSpaces(copy.name);
    copy.note = copy.note.trimmed();

    const auto stored = std::find_if(m_manager.collections().cbegin(), m_manager.collections().cend(),
                                     [&](const ClipboardCollection& board) { return board.id == copy.id; });
    const bool isStored = stored != m_manager.collections().cend();
    // Clips are taken over only if the board was smart when opened, is plain now, is still stored
    // and the user chose to keep them.
    if (m_originallySmart && !copy.rules && m_keepMatches && isStored) {
        // The stored board's rules, before this editor replaces them.
        QSet<QUuid> kept;
        // This must run before updateCollection(), which replaces the stored rules needed to find
        // the clips.
        const SearchContext now = context();
        for (const ClipboardItem& item : boardItems(*stored, m_manager.visibleItems(), m_manager.collections(), now)) {
            // A clip that already has a board is left out, so it is not pulled off that board.
            if (!item.collectionID)
                kept.insert(item.id);
        }
        m_manager.setCollection(copy.id, kept);
    }
    // The lock changes only through its own switch, which asks for the
    // password; the sheet never writes it.
    copy.isLocked = isStored ? stored->isLocked : false;
    m_manager.updateCollection(copy);
    // Set before the callback and the signal, so a save() or cancel() made from either does
    // nothing.
    m_finished = true;
    if (m_onDone)
        m_onDone(copy);
    Q_EMIT dismissRequested();
}

void BoardEditorModel::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT dismissRequested();
}

void BoardEditorModel::requestDelete()
{
    // A new board has nothing stored to delete.
    if (m_isNew)
        return;
    update([&] {
        m_confirmingDelete = true;
        // A refusal from an earlier attempt is cleared, so it does not show beside the new
        // question.
        m_deleteRefusal.clear();
    });
}

void BoardEditorModel::cancelDelete()
{
    if (m_confirmingDelete)
        update([&] { m_confirmingDelete = false; });
}

QString BoardEditorModel::deleteDialogTitle() const
{
    return QStringLiteral("Delete \u201C") + m_board.name + QStringLiteral("\u201D?");
}

QString BoardEditorModel::deleteDialogMessage()
{
    return QStringLiteral("The board is removed. Its clips stay in your history.");
}

void BoardEditorModel::confirmDelete()
{
    if (m_isNew || m_finished)
        return;
    m_confirmingDelete = false;
    // The answer may come after the editor is gone. The guarded pointer turns null then, and the
    // callback does nothing.
    QPointer<BoardEditorModel> self(this);
    m_manager.deleteCollectionAuthenticated(m_board.id, [self](Status status) {
        if (!self)
            return;
        if (!status.ok()) {
            // A refusal keeps the editor open with the reason shown and m_finished unset, so the
            // user can try again or save.
            self->m_deleteRefusal = ClipboardManager::deletionRefusal(status);
            Q_EMIT self->changed();
            return;
        }
        self->m_finished = true;
        if (self->m_onDone)
            self->m_onDone(std::nullopt);
        Q_EMIT self->dismissRequested();
    });
    Q_EMIT changed();
}

} // namespace pindra
