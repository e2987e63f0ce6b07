#pragma once

#include "settings/views/SettingsComponents.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QList>
#include <QWidget>

#include <functional>

namespace pindra {

class DSText;
class SymbolView;

// The history limit control: title and value pill, a slider over fixed
// stops with tick labels, and preset chips. It edits one number (below 1 =
// no limit) and reports each change; the owner decides what it does, so
// both the settings and onboarding use it.
class HistoryLimitControl final : public QWidget {
    Q_OBJECT
public:
    HistoryLimitControl(qint64 limit, std::function<void(qint64)> changed, bool isCompact = false,
                        const Color& accentBlue = Color::dsAccent(), QList<qint64> steps = {},
                        QWidget* parent = nullptr);

    qint64 limit() const { return m_limit; }
    // Shows a value set elsewhere; reports nothing.
    void setLimit(qint64 limit);
    QAbstractSlider* slider() const { return m_slider; }
    QList<ChoiceButton*> chips() const { return m_chips; }

    // The tint of the moment: purple for no limit, else the accent.
    Color tint() const;
    Color accent() const { return m_accent; }
    const QList<qint64>& steps() const { return m_steps; }

private:
    // A chip's choice moves the chips in the spring; the slider's and a
    // value set elsewhere show at once.
    void choose(qint64 limit, const Animation& timing = AnimationTimings::none());
    void refresh(const Animation& timing = AnimationTimings::none());

    qint64 m_limit;
    std::function<void(qint64)> m_changed;
    Color m_accent;
    QList<qint64> m_steps;
    QWidget* m_pill = nullptr;
    SymbolView* m_pillSymbol = nullptr;
    DSText* m_pillValue = nullptr;
    DSText* m_pillUnit = nullptr;
    QAbstractSlider* m_slider = nullptr;
    QWidget* m_ticks = nullptr;
    QList<ChoiceButton*> m_chips;
};

} // namespace pindra
