/*
 * Follows the user's typing through a key monitor and swaps a typed abbreviation for its snippet's
 * text in the front application. Each press passes handleKeyDown(), which keeps one buffer of
 * recent text and either expands a match at once or holds it while a longer abbreviation could
 * still be completed. An expansion is a chain of scheduler steps: Backspaces, the paste once the
 * clipboard has been read and the delay is over, the caret moves, then the clipboard's return.
 * m_isExpanding spans the whole chain and is lowered only in finishExpansion(), so two expansions
 * never share m_expansion.
 */
#include "snippets/SnippetExpander.h"

#include "snippets/SnippetStore.h"

#include "content/Graphemes.h"
#include "core/ClipboardManager.h"
#include "paste/AppRuleStore.h"
#include "platform/KeyInjector.h"

#include <QChar>
#include <QCoreApplication>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace pindra {

namespace {

// Not owned: setShared() only stores the pointer, and the destructor clears it when it points to
// the dying object.
SnippetExpander* sharedExpander = nullptr;

// Password managers never receive expansions, whatever their rules say.
constexpr QLatin1StringView kPasswordManagerKeywords[] = {
    QLatin1StringView("1password"), QLatin1StringView("onepassword"), QLatin1StringView("bitwarden"),
    QLatin1StringView("keepass"),   QLatin1StringView("lastpass"),    QLatin1StringView("dashlane"),
    QLatin1StringView("enpass"),    QLatin1StringView("nordpass")};

// Keys that end a typing run, with the text they type when they complete a
// held match (none: the match is dropped).
std::optional<std::optional<QString>> resettingKey(Qt::Key key)
{
    // The outer optional says whether the key ends the run at all, the inner one whether it also
    // types something.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return std::optional<QString>(QStringLiteral("\n"));
    case Qt::Key_Tab:
        return std::optional<QString>(QStringLiteral("\t"));
    // Shift+Tab moves the focus back instead of typing a tab.
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Up:
        // A filled outer optional around an empty inner one: the run ends and no text is typed. A
        // bare std::nullopt here would make the arrows look like ordinary keys.
        return std::optional<QString>();
    default:
        return std::nullopt;
    }
}

// Judges a user-perceived character by its first code point, so a letter followed by a combining
// accent still counts as a letter.
bool isLetterOrNumber(const QString& character)
{
    const char32_t first = firstCodePoint(character);
    return first != 0 && QChar::isLetterOrNumber(first);
}

// Goes through whole code points, so a surrogate pair is judged as one character. Format
// characters count too: text holding a zero-width joiner (U+200D) is refused just like "\r".
bool hasControlCharacter(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

// Whether `text` ends with the first `count` characters of `part`.
bool endsWith(const QStringList& text, const QStringList& part, qsizetype count)
{
    // A `count` below part.size() tests for a half-typed abbreviation: text "x;a" ends with the
    // first 2 characters of ";ab". The size check keeps both iterators inside their lists.
    if (count > text.size() || count > part.size())
        return false;
    return std::equal(part.cbegin(), part.cbegin() + count, text.cend() - count);
}

} // namespace

SnippetExpander::SnippetExpander(Dependencies deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
    // Every assignment of the switch installs or removes the monitor at once.
    connect(&m_deps.store, &SnippetStore::expansionEnabledChanged, this, [this] { refresh(); });
}

SnippetExpander::~SnippetExpander()
{
    if (sharedExpander == this)
        sharedExpander = nullptr;
    // The timer callbacks capture a bare `this`, so they must be gone before the object is. A
    // clipboard answer still on its way is covered by the QPointer in expand().
    m_deps.scheduler.cancel(m_trustTimer);
    m_deps.scheduler.cancel(m_stepTimer);
    stop();
}

SnippetExpander* SnippetExpander::shared()
{
    return sharedExpander;
}

void SnippetExpander::setShared(SnippetExpander* expander)
{
    sharedExpander = expander;
}

void SnippetExpander::start()
{
    refresh();
    // Calling start() again replaces the repeating timer instead of adding a second one.
    m_deps.scheduler.cancel(m_trustTimer);
    m_trustTimer = m_deps.scheduler.scheduleRepeating(kTrustCheckInterval, [this] {
        // Only a change leads to refresh(), because refresh() empties the run: an unconditional
        // call would lose a half-typed abbreviation every 4 seconds.
        if (m_deps.monitor.isAvailable() != m_wasTrusted)
            refresh();
    });
}

void SnippetExpander::refresh()
{
    // Starting from a stopped state keeps the signals from being connected twice and pairs each
    // monitor start with one stop.
    stop();
    // Stored before the early returns, since the repeating check compares against it even while
    // nothing is being watched.
    m_wasTrusted = m_deps.monitor.isAvailable();
    if (!m_deps.store.expansionEnabled() || !m_wasTrusted)
        return;
    if (!m_deps.monitor.start())
        return;
    m_connections << connect(&m_deps.monitor, &KeyMonitor::keyPressed, this, &SnippetExpander::handleKeyDown)
                  << connect(&m_deps.monitor, &KeyMonitor::mousePressed, this, &SnippetExpander::clearRun)
                  << connect(&m_deps.monitor, &KeyMonitor::activeWindowChanged, this, [this] {
                         // Both the cached answer and the typed text belong to the window just
                         // left.
                         m_ownWindowActive.reset();
                         clearRun();
                     });
    if (m_deps.focus) {
        m_deps.focus->start();
        m_connections << connect(m_deps.focus, &FocusWatcher::passwordFieldFocusChanged, this, [this](bool focused) {
            if (focused)
                clearRun();
        });
    }
    m_listening = true;
}

// Leaves an expansion under way alone: its step timer and m_expansion are not touched, so the
// remaining steps still run after the switch is turned off.
void SnippetExpander::stop()
{
    m_pending.reset();
    // Only the connections made by refresh() are listed here. The constructor's connection to the
    // store stays, or switching expansion on again would go unnoticed.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // The monitor and the focus watcher are stopped only if refresh() got as far as starting them,
    // so stop() can be called at any time.
    if (m_listening) {
        m_deps.monitor.stop();
        if (m_deps.focus)
            m_deps.focus->stop();
    }
    m_listening = false;
    // Switches while not listening go unreported.
    m_ownWindowActive.reset();
    m_buffer.clear();
}

void SnippetExpander::clearRun()
{
    m_buffer.clear();
    m_pending.reset();
}

bool SnippetExpander::ownWindowIsActive() const
{
    if (m_deps.ownWindowIsActive)
        return m_deps.ownWindowIsActive();
    if (!m_deps.workspace)
        return false;
    if (!m_ownWindowActive) {
        const std::optional<RunningApplication> front = m_deps.workspace->frontmostApplication();
        m_ownWindowActive = front && front->processIdentifier == QCoreApplication::applicationPid();
    }
    return *m_ownWindowActive;
}

void SnippetExpander::handleKeyDown(const MonitoredKey& key)
{
    // Keeps the Backspaces, the paste shortcut and the arrows sent by an expansion out of the run,
    // should the monitor report them. What the user types meanwhile is not recorded either.
    if (m_isExpanding)
        return;
    // With no run under way, a key that types nothing (a modifier, a
    // shortcut, an arrow) leaves everything as it is: the front window is
    // not asked about, a round trip to the display server on the way of
    // whatever shortcut is being pressed.
    const bool types = !key.text.isEmpty() && !hasControlCharacter(key.text)
                       && !key.modifiers.testAnyFlags(Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
    if (!types && m_buffer.isEmpty() && !m_pending)
        return;
    if (ownWindowIsActive())
        return;
    // What is typed into a password field is never kept.
    if (m_deps.focus && m_deps.focus->isPasswordFieldFocused()) {
        clearRun();
        return;
    }
    // Alt+letter is a menu or window shortcut on this desktop and types
    // nothing, so it ends a run like Ctrl and Super do.
    if (key.modifiers.testAnyFlags(Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) {
        clearRun();
        return;
    }
    // Removes one whole user-perceived character, however many UTF-16 units it takes. A held match
    // is dropped because its abbreviation may no longer be intact.
    if (key.key == Qt::Key_Backspace) {
        const QStringList characters = graphemes(m_buffer);
        if (characters.isEmpty())
            m_buffer.clear();
        else
            m_buffer.chop(characters.last().size());
        m_pending.reset();
        return;
    }
    if (const auto reset = resettingKey(key.key)) {
        // Moved into a local first: expand() takes a reference and calls clearRun(), which
        // destroys whatever m_pending holds.
        const std::optional<Snippet> pending = std::exchange(m_pending, std::nullopt);
        if (pending && *reset && allowsExpansion())
            expand(*pending, **reset);
        clearRun();
        return;
    }
    if (key.text.isEmpty() || hasControlCharacter(key.text))
        return;

    m_buffer += key.text;
    // Only the end of the run matters for matching, so the oldest characters go: with 65 typed,
    // the first is cut and 64 stay.
    if (hasMoreGraphemesThan(m_buffer, kBufferLimit)) {
        const QStringList characters = graphemes(m_buffer);
        m_buffer = characters.mid(characters.size() - kBufferLimit).join(QString());
    }
    // The text itself stays in the buffer where expansions are refused; only the held match is
    // given up.
    if (!allowsExpansion()) {
        m_pending.reset();
        return;
    }
    // With ";a" and ";ab" both enabled, typing ";a" is held. A following "b" matches ";ab", which
    // nothing longer can extend, so that one expands.
    if (const std::optional<Snippet> found = match()) {
        if (hasLongerCandidate(graphemes(found->abbreviation).size()))
            m_pending = found;
        else
            expand(*found, QString());
        return;
    }
    // The last press ruled out every longer abbreviation, so the held one is due now. After ";a"
    // and then "c", the text behind the abbreviation is "c", which is erased with it and typed
    // again after the snippet.
    if (m_pending && !hasLongerCandidate(graphemes(m_pending->abbreviation).size())) {
        const Snippet held = *std::exchange(m_pending, std::nullopt);
        const qsizetype at = m_buffer.lastIndexOf(held.abbreviation);
        // The 64-character limit can have pushed the held abbreviation out of the buffer; then
        // nothing is expanded.
        if (at >= 0)
            expand(held, m_buffer.mid(at + held.abbreviation.size()));
    }
}

std::optional<Snippet> SnippetExpander::match() const
{
    const QStringList typed = graphemes(m_buffer);
    struct Candidate {
        const Snippet* snippet;
        QStringList characters;
    };
    QList<Candidate> candidates;
    for (const Snippet& snippet : m_deps.store.snippets()) {
        if (!snippet.isEnabled)
            continue;
        QStringList characters = graphemes(snippet.abbreviation);
        if (characters.size() >= kMinimumAbbreviationLength && endsWith(typed, characters, characters.size()))
            candidates.append({&snippet, std::move(characters)});
    }
    // Longest first, so ";;sig" wins over ";sig". The stable sort lets the snippet that comes
    // first in the store win between equal abbreviations.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.characters.size() > b.characters.size(); });
    for (const Candidate& candidate : std::as_const(candidates)) {
        // Index of the character just before the abbreviation, -1 when it starts the buffer. For
        // "sig" in "desig" it is 5 - 3 - 1 = 1, the letter "e", so the match is refused; after a
        // space it is accepted. A refused candidate does not stop the shorter ones from being
        // tried.
        const qsizetype before = typed.size() - candidate.characters.size() - 1;
        if (!isLetterOrNumber(candidate.characters.first()) || before < 0 || !isLetterOrNumber(typed.at(before)))
            return *candidate.snippet;
    }
    return std::nullopt;
}

bool SnippetExpander::hasLongerCandidate(qsizetype length) const
{
    const QStringList typed = graphemes(m_buffer);
    for (const Snippet& snippet : m_deps.store.snippets()) {
        if (!snippet.isEnabled)
            continue;
        const QStringList characters = graphemes(snippet.abbreviation);
        if (characters.size() <= length)
            continue;
        // At most one character short of complete, since a finished abbreviation is match()'s
        // business. With length 2, ";abc" and "x;ab" typed, k = 2 fails but k = 3 finds ";ab", so
        // the answer is true.
        const qsizetype longest = std::min(characters.size() - 1, typed.size());
        for (qsizetype k = length; k <= longest; ++k) {
            if (endsWith(typed, characters, k))
                return true;
        }
    }
    return false;
}

bool SnippetExpander::allowsExpansion() const
{
    if (!m_deps.history)
        return true;
    const std::optional<RunningApplication> front = m_deps.workspace ? m_deps.workspace->frontmostApplication()
                                                                     : std::nullopt;
    // An application that cannot be identified cannot be looked up in the lists below, so it
    // counts as allowed.
    if (!front || !front->bundleIdentifier)
        return true;
    const QString& bundleID = *front->bundleIdentifier;
    if (m_deps.history->excludedBundleIDs().contains(bundleID))
        return false;
    if (m_deps.rules) {
        // A missing rule, or one that leaves snippetsOff unset, does not block expansion.
        const std::optional<AppRule> rule = m_deps.rules->rule(bundleID);
        if (rule && rule->snippetsOff.value_or(false))
            return false;
    }
    const QString lowered = bundleID.toLower();
    return std::none_of(std::begin(kPasswordManagerKeywords), std::end(kPasswordManagerKeywords),
                        [&](QLatin1StringView keyword) { return lowered.contains(keyword); });
}

void SnippetExpander::expand(const Snippet& snippet, const QString& trailing)
{
    // Raised before the first Backspace goes out, so handleKeyDown() ignores the injected keys
    // from the start.
    m_isExpanding = true;
    clearRun();
    m_expansion = Expansion{};
    m_expansion.snippetID = snippet.id;

    // One Backspace per user-perceived character: ";a" with "c" typed after it takes 3.
    const qsizetype deletes = graphemes(snippet.abbreviation).size() + graphemes(trailing).size();
    for (qsizetype i = 0; i < deletes; ++i)
        m_deps.keys.press(Qt::Key_Backspace);
    m_stepTimer = m_deps.scheduler.schedule(kPasteDelay, [this] {
        m_stepTimer = Scheduler::kNoTimer;
        m_expansion.pasteDue = true;
        pasteWhenReady();
    });
    // The clipboard is saved to be put back, and read for {clipboard}; an
    // owner that is slow to answer never holds up the main thread.
    const quint64 generation = ++m_expansionGeneration;
    QPointer<SnippetExpander> self(this);
    m_deps.pasteboard.readSnapshot([self, generation, content = snippet.content, trailing](const Pasteboard* contents) {
        // The answer may come after this object is gone or after its expansion has ended; the
        // pointer, the flag and the generation together reject both cases.
        if (self && self->m_isExpanding && self->m_expansionGeneration == generation)
            self->takeClipboardContents(contents, content, trailing);
    });
}

void SnippetExpander::takeClipboardContents(const Pasteboard* contents, const QString& content, const QString& trailing)
{
    // Nothing readable: nothing to put back, and {clipboard} is empty.
    m_expansion.snapshot = contents ? snapshotOf(*contents) : QList<PasteboardData>();
    const SnippetRenderer::Rendered rendered = SnippetRenderer::render(
        content, contents ? contents->string() : QString(), m_deps.clock.now(),
        m_deps.renderContext.value_or(SnippetRenderer::Context::current()));
    m_expansion.text = rendered.text + trailing;
    const qsizetype trailingLength = graphemes(trailing).size();
    // The caret ends up behind the trailing text, so that has to be crossed too: "Hi {cursor}!"
    // with trailing "c" takes 1 + 1 = 2 presses. Offset 0 needs none, and the caret stays after
    // what was typed.
    m_expansion.leftPresses = rendered.cursorOffset == 0 ? 0 : int(rendered.cursorOffset + trailingLength);
    m_expansion.contentsRead = true;
    pasteWhenReady();
}

void SnippetExpander::pasteWhenReady()
{
    // Called once by the delay and once by the clipboard answer. Only the second call finds both
    // flags set, so the text is pasted once.
    if (m_expansion.contentsRead && m_expansion.pasteDue)
        pasteText();
}

void SnippetExpander::pasteText()
{
    m_deps.pasteboard.clearContents();
    m_deps.pasteboard.writeString(m_expansion.text);
    // Read after the write, so the count handed over already includes our own change.
    if (m_deps.history)
        m_deps.history->setLastChangeCount(m_deps.pasteboard.changeCount());
    const std::optional<RunningApplication> front = m_deps.workspace ? m_deps.workspace->frontmostApplication()
                                                                     : std::nullopt;
    const bool terminal = front && m_deps.isTerminal && m_deps.isTerminal(*front);
    m_deps.keys.press(Qt::Key_V, terminal ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    // The application handles the paste in its own time; arrows sent too early would move the
    // caret before the text is there.
    m_stepTimer = m_deps.scheduler.schedule(kCaretDelay, [this] { moveCaret(); });
}

void SnippetExpander::moveCaret()
{
    for (int i = 0; i < m_expansion.leftPresses; ++i)
        m_deps.keys.press(Qt::Key_Left);
    // The pasted text is fetched from the clipboard by the other application, so the old contents
    // must not return until it has had time to do so.
    m_stepTimer = m_deps.scheduler.schedule(kRestoreDelay, [this] { finishExpansion(); });
}

void SnippetExpander::finishExpansion()
{
    m_stepTimer = Scheduler::kNoTimer;
    restorePasteboard(m_expansion.snapshot);
    // Putting the old contents back is another change of ours, so the count is handed over a
    // second time.
    if (m_deps.history)
        m_deps.history->setLastChangeCount(m_deps.pasteboard.changeCount());
    m_deps.store.recordUse(m_expansion.snippetID);
    m_expansion = Expansion{};
    m_isExpanding = false;
}

QList<PasteboardData> SnippetExpander::snapshotOf(const Pasteboard& contents)
{
    QList<PasteboardData> snapshot;
    for (const QString& type : contents.types()) {
        QByteArray bytes = contents.data(type);
        // Types that deliver no bytes are left out, so they are not offered again on restoring.
        if (!bytes.isEmpty())
            snapshot.append({type, std::move(bytes)});
    }
    return snapshot;
}

void SnippetExpander::restorePasteboard(const QList<PasteboardData>& snapshot)
{
    // Cleared even for an empty snapshot, so the snippet's text does not stay on the clipboard.
    m_deps.pasteboard.clearContents();
    if (!snapshot.isEmpty())
        m_deps.pasteboard.writeData(snapshot);
}

} // namespace pindra
