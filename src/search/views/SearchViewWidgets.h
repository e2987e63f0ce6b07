#pragma once

#include "ui/DesignTokens.h"

#include <QAbstractButton>
#include <QGraphicsEffect>
#include <QString>

#include <functional>

namespace pindra {

class Transition;

// A button that is one tinted symbol, optionally on a filled circle.
class SymbolButton : public QAbstractButton {
    Q_OBJECT

public:
    SymbolButton(const QString& symbol, qreal pointSize, Color tint, QSize frame, QWidget* parent = nullptr);

    // The circle behind the symbol, asked at each paint; clear by default.
    void setBackground(std::function<Color()> background) { m_background = std::move(background); }

    QSize sizeHint() const override { return m_frame; }
    QSize minimumSizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_pointSize;
    Color m_tint;
    QSize m_frame;
    std::function<Color()> m_background;
};

// Draws its widget, children included, scaled around the centre and faded
// by the progress of a transition: from `fromScale` and transparent to the
// full widget, or back when it leaves (and then nothing once it is over).
class GrowEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    GrowEffect(Transition* progress, qreal fromScale, QObject* parent = nullptr);

    void setLeaving(bool leaving);
    // Also slides down into place from this many of its heights above.
    void setFromHeights(qreal heights) { m_fromHeights = heights; }

protected:
    void draw(QPainter* painter) override;

private:
    Transition* m_progress;
    qreal m_fromScale;
    bool m_leaving = false;
    qreal m_fromHeights = 0;
};

} // namespace pindra
