/*
 * Models four short onboarding animations: each holds the state a view paints and builds a script
 * of typed letters, pauses and steps that change it. A step writes the state first and then emits
 * changed with a motion, so a slot reads the new values through the getters. The first step of a
 * script puts the model back at its start, which makes a script fit to run again, and
 * applyFinalState sets the end picture without motion. Script steps hold a plain `this`, so the
 * model has to outlive the scripts it builds.
 */
#include "onboarding/IntroDemos.h"

#include "platform/Scheduler.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace pindra {

namespace {

// Applies `change` to a copy of `state`; true when anything changed.
template <typename State> bool changeState(State& state, const std::function<void(State&)>& change)
{
    // The copy is compared through the state's defaulted operator==, so writing values that are
    // already there counts as no change: clearing an empty line returns false and the caller stays
    // silent.
    State next = state;
    change(next);
    if (next == state)
        return false;
    state = std::move(next);
    return true;
}

// An empty query counts as motion allowed; the test before the call matters because calling an
// empty std::function throws. Callers ask inside their steps, so a desktop setting changed during
// a run takes effect from the next step.
DemoMotion springOrQuick(const ReduceMotionQuery& reduceMotion, DemoMotion spring)
{
    return reduceMotion && reduceMotion() ? DemoMotion::quick : spring;
}

} // namespace

SnippetsIntroDemo::SnippetsIntroDemo(Scheduler& scheduler, ReduceMotionQuery reduceMotion, QObject* parent)
    : DemoModel(parent)
    , m_scheduler(scheduler)
    , m_reduceMotion(std::move(reduceMotion))
{
}

SnippetsIntroDemo::~SnippetsIntroDemo()
{
    // Drops the fades still waiting, so the scheduler keeps no callback for a model that is gone.
    for (const quint64 id : std::as_const(m_fades))
        m_scheduler.cancel(id);
}

void SnippetsIntroDemo::set(const std::function<void(State&)>& change, DemoMotion motion)
{
    if (changeState(m_state, change))
        Q_EMIT changed(motion);
}

void SnippetsIntroDemo::expand(const std::function<void(State&)>& change)
{
    set(
        [&change](State& state) {
            // The change and the highlight share one set call, so the view gets a single signal
            // and starts both with the same motion. Holding `change` by reference is fine, as set
            // runs it before returning.
            change(state);
            state.flash = true;
        },
        springOrQuick(m_reduceMotion, DemoMotion::expansionSpring));
    // The highlight fades on its own; the script does not wait for it.
    auto id = std::make_shared<quint64>(0);
    *id = m_scheduler.schedule(0.8, [self = QPointer<SnippetsIntroDemo>(this), id] {
        // The number exists once schedule returns, after this callback was built, so both share it
        // through `id`. The callback must not run inside schedule itself: it would find 0 there
        // and remove nothing.
        if (!self)
            return;
        self->m_fades.removeAll(*id);
        self->set([](State& state) { state.flash = false; }, DemoMotion::fadeOut);
    });
    m_fades << *id;
}

DemoScript SnippetsIntroDemo::script()
{
    DemoScriptBuilder builder;
    // The reset leaves flash out. The fade started by expand clears it after 0.8 s, well inside
    // the closing pause of 2.4 s.
    builder.run([this] {
        set(
            [](State& state) {
                state.line1.clear();
                state.line2.clear();
                state.line1Done = false;
                state.line2Done = false;
                state.card = 0;
            },
            DemoMotion::none);
    });
    builder.pause(0.6);
    builder.type(kAddressAbbreviation, 0.12,
                 [this](QChar c) { set([c](State& state) { state.line1 += c; }, DemoMotion::none); });
    builder.pause(0.35);
    builder.run([this] { expand([](State& state) { state.line1Done = true; }); });
    // Longer than the 0.8 s fade, so the first highlight is gone before the date line begins and
    // the one flash flag can serve both lines.
    builder.pause(1.5);
    builder.run(
        [this] { set([](State& state) { state.card = 1; }, springOrQuick(m_reduceMotion, DemoMotion::spring)); });
    builder.type(kDateAbbreviation, 0.12,
                 [this](QChar c) { set([c](State& state) { state.line2 += c; }, DemoMotion::none); });
    builder.pause(0.35);
    builder.run([this] { expand([](State& state) { state.line2Done = true; }); });
    builder.pause(2.4);
    return builder.finish();
}

void SnippetsIntroDemo::applyFinalState()
{
    set(
        [](State& state) {
            state.line1 = kAddressAbbreviation;
            state.line1Done = true;
            state.line2 = kDateAbbreviation;
            state.line2Done = true;
            state.card = 1;
        },
        DemoMotion::none);
}

// The order counts: applyFinalState rests on index 2, the Figma scene. Paste scenes carry a format
// and no copied text, the others a copied text and no format; the view picks its layout by whether
// there is a format.
QList<PasteRulesIntroDemo::Scene> PasteRulesIntroDemo::defaultScenes()
{
    const DemoApp slack = demo_apps::slack();
    const DemoApp obsidian = demo_apps::obsidian();
    const DemoApp figma = demo_apps::figma();
    const DemoApp messages = demo_apps::messages();
    const DemoApp banking = demo_apps::banking();
    return {
        {slack.name, slack.desktopID, AppRuleSetting::pasteAs, u"Pasted as plain text"_s, PasteFormat::plainText,
         std::nullopt},
        {obsidian.name, obsidian.desktopID, AppRuleSetting::pasteAs, u"Pasted as Markdown"_s, PasteFormat::markdown,
         std::nullopt},
        {figma.name, figma.desktopID, AppRuleSetting::saveToBoard, u"Saved to Design"_s, std::nullopt,
         u"Primary button · #1877F2"_s},
        {messages.name, messages.desktopID, AppRuleSetting::keepPrivate, u"Kept private"_s, std::nullopt,
         u"Your login code is 175 360"_s},
        {banking.name, banking.desktopID, AppRuleSetting::dontSave, u"Not saved"_s, std::nullopt,
         u"Account 0042 1188 3790"_s},
    };
}

// An empty list is replaced by the default scenes, so scene(), which reads the list at m_index,
// has an entry from the start.
PasteRulesIntroDemo::PasteRulesIntroDemo(QList<Scene> scenes, ReduceMotionQuery reduceMotion, QObject* parent)
    : DemoModel(parent)
    , m_scenes(scenes.isEmpty() ? defaultScenes() : std::move(scenes))
    , m_reduceMotion(std::move(reduceMotion))
{
}

DemoScript PasteRulesIntroDemo::script()
{
    DemoScriptBuilder builder;
    for (int i = 0; i < m_scenes.size(); ++i) {
        builder.run([this, i] {
            // On a first run the index is already 0 and this step emits nothing; on a repeat it
            // leads from the last scene back to the first.
            if (m_index == i)
                return;
            m_index = i;
            Q_EMIT changed(springOrQuick(m_reduceMotion, DemoMotion::slowSpring));
        });
        builder.pause(2.4);
    }
    return builder.finish();
}

// With five scenes min(2, 4) gives 2; with two scenes min(2, 1) gives 1, the last one.
void PasteRulesIntroDemo::applyFinalState()
{
    // The Figma scene, kept inside a shorter list.
    const int final = std::min(2, int(m_scenes.size()) - 1);
    if (m_index == final)
        return;
    m_index = final;
    Q_EMIT changed(DemoMotion::none);
}

AIToolsIntroDemo::AIToolsIntroDemo(ReduceMotionQuery reduceMotion, QObject* parent)
    : DemoModel(parent)
    , m_reduceMotion(std::move(reduceMotion))
{
}

void AIToolsIntroDemo::set(const std::function<void(State&)>& change, DemoMotion motion)
{
    if (changeState(m_state, change))
        Q_EMIT changed(motion);
}

DemoScript AIToolsIntroDemo::script()
{
    DemoScriptBuilder builder;
    // Assigning a fresh State also resets fields added later, with no list of them to keep up
    // here.
    builder.run([this] { set([](State& state) { state = State{}; }, DemoMotion::none); });
    builder.pause(0.5);
    builder.type(kQuestion, 0.03, [this](QChar c) { set([c](State& state) { state.typed += c; }, DemoMotion::none); });
    builder.pause(0.4);
    builder.run([this] {
        set(
            [](State& state) {
                state.status = kWaiting;
                state.showPrompt = true;
            },
            springOrQuick(m_reduceMotion, DemoMotion::spring));
    });
    builder.pause(2.2);
    builder.run([this] {
        set(
            [](State& state) {
                // The prompt leaves and the status text changes in one signal. The status goes
                // from one text to another without being empty between, so its chip stays up.
                state.showPrompt = false;
                state.status = kSearched;
            },
            springOrQuick(m_reduceMotion, DemoMotion::spring));
    });
    builder.pause(0.5);
    builder.run(
        [this] { set([](State& state) { state.answer = true; }, springOrQuick(m_reduceMotion, DemoMotion::spring)); });
    builder.pause(1.0);
    builder.run([this] {
        set([](State& state) { state.logged = true; }, springOrQuick(m_reduceMotion, DemoMotion::slowSpring));
    });
    builder.pause(2.6);
    return builder.finish();
}

void AIToolsIntroDemo::applyFinalState()
{
    set(
        [](State& state) {
            state.typed = kQuestion;
            state.status = kSearched;
            state.answer = true;
            state.logged = true;
        },
        DemoMotion::none);
}

QStringList BoardsIntroDemo::defaultSmartClips()
{
    return {u"github.com/pindra-app/pindra"_s, u"developer.gnome.org/hig"_s, u"webkit.org/blog"_s};
}

BoardsIntroDemo::BoardsIntroDemo(QStringList smartClips, ReduceMotionQuery reduceMotion, QObject* parent)
    : DemoModel(parent)
    , m_reduceMotion(std::move(reduceMotion))
    , m_smartClips(smartClips.isEmpty() ? defaultSmartClips() : std::move(smartClips))
{
}

DemoScript BoardsIntroDemo::script()
{
    DemoScriptBuilder builder;
    builder.run([this] {
        if (!m_dropped && m_arrived == 0)
            return;
        m_dropped = false;
        m_arrived = 0;
        Q_EMIT changed(DemoMotion::none);
    });
    builder.pause(0.8);
    builder.run([this] {
        m_dropped = true;
        Q_EMIT changed(springOrQuick(m_reduceMotion, DemoMotion::spring));
    });
    // `n` counts arrivals, it is not an index: with three clips the steps set 1, 2 and 3, and
    // after step 2 the rows 0 and 1 are in.
    for (int n = 1; n <= m_smartClips.size(); ++n) {
        builder.pause(0.9);
        builder.run([this, n] {
            m_arrived = n;
            Q_EMIT changed(springOrQuick(m_reduceMotion, DemoMotion::spring));
        });
    }
    builder.pause(2.4);
    return builder.finish();
}

void BoardsIntroDemo::applyFinalState()
{
    m_dropped = true;
    m_arrived = int(m_smartClips.size());
    Q_EMIT changed(DemoMotion::none);
}

} // namespace pindra
