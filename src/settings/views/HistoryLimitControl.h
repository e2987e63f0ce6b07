#pragma once

#include "ui/DesignTokens.h"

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
    QList<QAbstractButton*> chips() const { return m_chips; }

    // The tint of the moment: purple for no limit, else the accent.
    Color tint() const;
    const QList<qint64>& steps() const { return m_steps; }

private:
    void choose(qint64 limit);
    void refresh();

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
    QList<QAbstractButton*> m_chips;
};

} // namespace pindra
