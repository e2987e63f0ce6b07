/*
 * Holds the texts of the feature intros, the preference flags that record which were seen, and the
 * presenter that opens and closes an intro's sheet. The texts are picked by a switch over the
 * intro. The presenter checks the flag when its page appears, waits on the scheduler and then sets
 * `m_isPresented`, announcing the change by signal. Closing must go through `sheetClosed()`, since
 * `setPresented(false)` alone leaves the flag unset.
 */
#include "onboarding/FeatureIntro.h"

#include "platform/Preferences.h"
#include "platform/Scheduler.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace pindra {

namespace feature_intro {

QList<FeatureIntro> allCases()
{
    // Both the lookup by raw value and the list of seen keys walk this list: an intro left out
    // here would not be found by its raw value, and its flag would be missing from the keys to
    // erase.
    return {FeatureIntro::snippets, FeatureIntro::pasteRules, FeatureIntro::aiTools, FeatureIntro::boards};
}

QString rawValue(FeatureIntro intro)
{
    // No default branch, so that a compiler can warn when a new intro has no case. The return
    // after the switch serves values outside the enum.
    switch (intro) {
    case FeatureIntro::snippets:
        return u"snippets"_s;
    case FeatureIntro::pasteRules:
        return u"pasteRules"_s;
    case FeatureIntro::aiTools:
        return u"aiTools"_s;
    case FeatureIntro::boards:
        return u"boards"_s;
    }
    return {};
}

std::optional<FeatureIntro> fromRawValue(const QString& raw)
{
    for (const FeatureIntro intro : allCases()) {
        // The match is exact and case-sensitive: "boards" finds its intro, while "Boards" or an
        // empty string gives none.
        if (rawValue(intro) == raw)
            return intro;
    }
    return std::nullopt;
}

QString eyebrow(FeatureIntro intro)
{
    switch (intro) {
    case FeatureIntro::snippets:
        return u"Snippets"_s;
    // The wording shown differs from the raw value here, so an eyebrow cannot be used for the
    // lookup.
    case FeatureIntro::pasteRules:
        return u"App Rules"_s;
    case FeatureIntro::aiTools:
        return u"AI Tools"_s;
    case FeatureIntro::boards:
        return u"Boards"_s;
    }
    return {};
}

QString title(FeatureIntro intro)
{
    switch (intro) {
    case FeatureIntro::snippets:
        return u"Type less. Expand more."_s;
    case FeatureIntro::pasteRules:
        return u"Every app gets its own rules."_s;
    case FeatureIntro::aiTools:
        return u"Let AI apps use what you copied, with your say-so."_s;
    case FeatureIntro::boards:
        return u"Keep clips by hand, or let rules collect them."_s;
    }
    return {};
}

QString message(FeatureIntro intro)
{
    switch (intro) {
    case FeatureIntro::snippets:
        return u"Save text you type often under a short abbreviation. Type the abbreviation in any app and Pindra "
               u"replaces it."_s;
    case FeatureIntro::pasteRules:
        return u"Choose once how Pindra treats an app. When you copy there, its clips can skip history, go straight to "
               u"a board, stay private or erase themselves. When you paste there, they arrive formatted, as plain text "
               u"or as Markdown."_s;
    case FeatureIntro::aiTools:
        return u"Claude, Cursor and other MCP apps can search your clipboard history. Pindra asks you before every "
               u"request."_s;
    case FeatureIntro::boards:
        return u"A board holds the clips you put on it. Turn on Smart and it also fills itself: every clip that "
               u"matches "
               u"its rules shows up, from anywhere in your history, without being moved."_s;
    }
    return {};
}

const QStringList& steps(FeatureIntro intro)
{
    // The lists are static because the function returns a reference: it stays valid after the
    // call. All four are built on the first call, whichever intro is asked for.
    static const QStringList snippets{
        u"Create a snippet and give it an abbreviation, like ;addr."_s,
        u"Type the abbreviation anywhere. It expands the moment you finish it."_s,
        u"Add placeholders for today's date, your clipboard, or where the cursor lands."_s,
    };
    // The plain-text key is named as the desktop names it.
    static const QStringList pasteRules{
        u"Add an app, such as Slack, Figma or your bank."_s,
        u"Add settings. Copy settings act on what you copy there; paste settings on what you paste or type there."_s,
        u"Use your computer as usual. Shift+Enter still pastes plain text any time, whatever the rule."_s,
    };
    static const QStringList aiTools{
        u"Turn on access. It stays off until you do."_s,
        u"Connect your AI app. One click for Claude and Cursor."_s,
        u"Approve each request. Nothing is shared until you allow it, and every request is logged."_s,
    };
    static const QStringList boards{
        u"Drag clips onto a board, or right-click and choose Add to Board. They stay until you remove them."_s,
        u"Make a board smart and give it rules, like “links from Safari this week”. Matches appear on their own."_s,
        u"Any board can become smart and back again. Save a search as a smart board in one click."_s,
    };
    switch (intro) {
    case FeatureIntro::snippets:
        return snippets;
    case FeatureIntro::pasteRules:
        return pasteRules;
    case FeatureIntro::aiTools:
        return aiTools;
    case FeatureIntro::boards:
        return boards;
    }
    // A reference has to point at something, so a value outside the enum gets the snippets' steps
    // rather than an empty list.
    return snippets;
}

bool isSeen(FeatureIntro intro, const Preferences& preferences)
{
    return preferences.boolean(featureIntroSeenKey(intro)).value_or(false);
}

void markSeen(FeatureIntro intro, Preferences& preferences)
{
    preferences.setValue(featureIntroSeenKey(intro), true);
}

} // namespace feature_intro

QString featureIntroSeenKey(FeatureIntro intro)
{
    if (intro == FeatureIntro::pasteRules)
        return u"featureIntro.seen.pasteRules.v2"_s;
    // Boards gives "featureIntro.seen.boards". The raw value is part of the stored key, so
    // renaming it would make an intro already seen open again.
    return u"featureIntro.seen."_s + feature_intro::rawValue(intro);
}

QStringList featureIntroSeenKeys()
{
    QStringList keys;
    for (const FeatureIntro intro : feature_intro::allCases())
        keys << featureIntroSeenKey(intro);
    return keys;
}

FeatureIntroPresenter::FeatureIntroPresenter(FeatureIntro intro, bool automatic, Preferences& preferences,
                                             Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_intro(intro)
    , m_automatic(automatic)
    , m_preferences(preferences)
    , m_scheduler(scheduler)
{
}

FeatureIntroPresenter::~FeatureIntroPresenter()
{
    // Several openings may be waiting if the page appeared more than once within the delay; each
    // has its own timer.
    for (const quint64 id : std::as_const(m_pending))
        m_scheduler.cancel(id);
}

void FeatureIntroPresenter::setPresented(bool presented)
{
    // Setting the same state twice sends no second signal, so a host may report a closing that it
    // started itself.
    if (m_isPresented == presented)
        return;
    // Stored before the signal, so that a listener asking `isPresented()` gets the new state.
    m_isPresented = presented;
    Q_EMIT presentedChanged(presented);
}

void FeatureIntroPresenter::presentIfNeeded()
{
    if (!m_automatic || feature_intro::isSeen(m_intro, m_preferences))
        return;
    // The block does not look at the flag again: two appearances within the
    // delay open the sheet once, the second finding it open.
    auto id = std::make_shared<quint64>(0);
    *id = m_scheduler.schedule(kAutomaticDelaySeconds, [self = QPointer<FeatureIntroPresenter>(this), id] {
        if (!self)
            return;
        // The block is made before `schedule()` returns its id, so the id is shared and filled in
        // afterwards. Taking it off the list here leaves the destructor just the timers still
        // waiting.
        self->m_pending.removeAll(*id);
        self->setPresented(true);
    });
    m_pending << *id;
}

void FeatureIntroPresenter::sheetClosed()
{
    // The flag is written first: a listener to `presentedChanged(false)` already finds the intro
    // seen. It is written even when the sheet was marked closed before.
    feature_intro::markSeen(m_intro, m_preferences);
    setPresented(false);
}

} // namespace pindra
