#pragma once

#include "onboarding/DemoApps.h"
#include "onboarding/DemoPlayer.h"
#include "paste/AppRules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pindra {

class Scheduler;

// Whether the desktop asks for reduced motion at this moment; the demos'
// animated steps read it each time.
using ReduceMotionQuery = std::function<bool()>;

// Text expansion acted out in a mail window: ";addr" then ";date" typed and
// replaced, each replacement lit briefly, and the snippets card following.
class SnippetsIntroDemo final : public DemoModel {
    Q_OBJECT
public:
    static inline const QString kAddressAbbreviation = QStringLiteral(";addr");
    static inline const QString kDateAbbreviation = QStringLiteral(";date");
    static inline const QString kAddress = QStringLiteral("221B Baker Street, London");
    static inline const QString kDatePlaceholder = QStringLiteral("{date}");

    struct State {
        QString line1;
        bool line1Done = false;
        QString line2;
        bool line2Done = false;
        bool flash = false;
        int card = 0;
        bool operator==(const State&) const = default;
    };

    SnippetsIntroDemo(Scheduler& scheduler, ReduceMotionQuery reduceMotion, QObject* parent = nullptr);
    ~SnippetsIntroDemo() override;

    const State& state() const { return m_state; }
    // The caret stands after the address until the date line begins.
    bool showsAddressCaret() const { return !m_state.line2Done && m_state.line2.isEmpty(); }
    bool hasDateLine() const { return !m_state.line2.isEmpty() || m_state.line2Done; }
    bool addressHighlighted() const { return m_state.flash && showsAddressCaret(); }

    DemoScript script() override;
    void applyFinalState() override;

private:
    void set(const std::function<void(State&)>& change, DemoMotion motion);
    void expand(const std::function<void(State&)>& change);

    Scheduler& m_scheduler;
    ReduceMotionQuery m_reduceMotion;
    State m_state;
    QList<quint64> m_fades;
};

// Five scenes of what one app rule does with one copy.
class PasteRulesIntroDemo final : public DemoModel {
    Q_OBJECT
public:
    struct Scene {
        QString app;
        std::optional<QString> bundleID;
        AppRuleSetting setting;
        QString result;
        std::optional<PasteFormat> format; // present for a paste-side scene
        std::optional<QString> copied; // none: the rich release-note sample
    };
    static QList<Scene> defaultScenes();
    // The product's address in the release-note samples.
    static inline const QString kWebAddress = QStringLiteral("pindra.com");

    PasteRulesIntroDemo(QList<Scene> scenes, ReduceMotionQuery reduceMotion, QObject* parent = nullptr);

    const QList<Scene>& scenes() const { return m_scenes; }
    int index() const { return m_index; }
    const Scene& scene() const { return m_scenes.at(m_index); }

    DemoScript script() override;
    void applyFinalState() override;

private:
    QList<Scene> m_scenes;
    ReduceMotionQuery m_reduceMotion;
    int m_index = 0;
};

// One request of an AI app, approved and logged.
class AIToolsIntroDemo final : public DemoModel {
    Q_OBJECT
public:
    static inline const QString kClient = QStringLiteral("Claude");
    static inline const QString kQuestion = QStringLiteral("What was the invoice number I copied yesterday?");
    static inline const QString kSummary = QStringLiteral("Search for “invoice”, from yesterday, up to 10 clips");
    static inline const QString kWaiting = QStringLiteral("Waiting for your approval in Pindra…");
    static inline const QString kSearched = QStringLiteral("Searched Pindra · 1 clip");
    static inline const QString kPaymentHost = QStringLiteral("dashboard.stripe.com");

    struct State {
        QString typed;
        bool showPrompt = false;
        std::optional<QString> status;
        bool answer = false;
        bool logged = false;
        bool operator==(const State&) const = default;
    };

    explicit AIToolsIntroDemo(ReduceMotionQuery reduceMotion, QObject* parent = nullptr);

    const State& state() const { return m_state; }
    DemoScript script() override;
    void applyFinalState() override;

private:
    void set(const std::function<void(State&)>& change, DemoMotion motion);

    ReduceMotionQuery m_reduceMotion;
    State m_state;
};

// A manual board that takes a dropped clip and a smart board that fills
// itself with matching links.
class BoardsIntroDemo final : public DemoModel {
    Q_OBJECT
public:
    static QStringList defaultSmartClips();

    BoardsIntroDemo(QStringList smartClips, ReduceMotionQuery reduceMotion, QObject* parent = nullptr);

    bool dropped() const { return m_dropped; }
    int arrived() const { return m_arrived; }
    const QStringList& smartClips() const { return m_smartClips; }

    DemoScript script() override;
    void applyFinalState() override;

private:
    ReduceMotionQuery m_reduceMotion;
    QStringList m_smartClips;
    bool m_dropped = false;
    int m_arrived = 0;
};

} // namespace pindra
