/*
 * Edits the history limit through a slider over fixed stops and a row of preset chips, and shows
 * it in a pill. The limit in HistoryLimitControl is the single state: a value below 1 means
 * unlimited and is shown in purple. The user's choices pass through choose, which stores the
 * limit, refreshes the parts and then calls the callback; setLimit does the same without the
 * callback. The painted parts keep a reference to the control and read its tint, steps and limit
 * while painting, so refresh has to ask them to repaint.
 */
#include "settings/views/HistoryLimitControl.h"

#include "settings/SettingsChoices.h"
#include "settings/views/SettingsComponents.h"
#include "ui/DSLabels.h"
#include "ui/FocusRing.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"
#include "ui/RadioGroup.h"
#include "ui/WheelFocus.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace pindra {

namespace {

// The pill behind the value: the tint at 12 % with a 28 % outline.
class Pill final : public QWidget {
public:
    Pill(const HistoryLimitControl& control, QWidget* parent)
        : QWidget(parent)
        , m_control(control)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = m_control.tint().resolved(this);
        // Inset by half the 0.8 pen, so the outline is not cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4);
        QColor fill = tint;
        fill.setAlphaF(0.12);
        QColor stroke = tint;
        stroke.setAlphaF(0.28);
        painter.setBrush(fill);
        painter.setPen(QPen(stroke, 0.8));
        // A radius of half the height makes both ends half circles.
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }

private:
    const HistoryLimitControl& m_control;
};

// A slider over the stops: a track filled up to the knob in the tint.
class StopSlider final : public QAbstractSlider {
public:
    StopSlider(const HistoryLimitControl& control, QWidget* parent)
        : QAbstractSlider(parent)
        , m_control(control)
    {
        setOrientation(Qt::Horizontal);
        setFocusPolicy(Qt::StrongFocus);
        // QAbstractSlider changes its value on wheel events, so without this, scrolling the page
        // across the slider could alter the limit.
        takeWheelOnlyWithFocus(*this);
        setFixedHeight(22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = m_control.tint().resolved(this);
        const qreal y = height() / 2.0;
        // The track is inset by 10 at both ends, which leaves room for the knob's radius of 8 at
        // the first and last stop. positionX and moveTo use the same inset and must change with
        // it.
        const qreal left = 10, right = width() - 10;
        const qreal x = positionX();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color(QColor(0, 0, 0, 26), QColor(255, 255, 255, 36)).resolved(this));
        painter.drawRoundedRect(QRectF(left, y - 2, right - left, 4), 2, 2);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(left, y - 2, x - left, 4), 2, 2);
        // The knob.
        painter.setBrush(QColor(0, 0, 0, 40));
        painter.drawEllipse(QPointF(x, y + 0.8), 8.5, 8.5);
        painter.setBrush(Qt::white);
        painter.setPen(QPen(Color(QColor(0, 0, 0, 30), QColor(0, 0, 0, 60)).resolved(this), 0.8));
        painter.drawEllipse(QPointF(x, y), 8, 8);
        if (hasFocus()) {
            QColor ring = tint;
            ring.setAlphaF(0.45);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(ring, 2));
            painter.drawEllipse(QPointF(x, y), 10.5, 10.5);
        }
    }
    void mousePressEvent(QMouseEvent* event) override { moveTo(event->position().x()); }
    void mouseMoveEvent(QMouseEvent* event) override { moveTo(event->position().x()); }

private:
    // Spreads the stops evenly over the track. With a width of 220 and a range of 0 to 4, value 1
    // lies at 10 + 200 * 1 / 4 = 60. A single stop has no span and sits at the left end, which
    // also avoids a division by zero.
    qreal positionX() const
    {
        const int span = maximum() - minimum();
        return span <= 0 ? 10 : 10 + (width() - 20) * double(value() - minimum()) / span;
    }
    // The inverse of positionX, rounded to the nearest stop. With a width of 220 and a range of 0
    // to 4, a press at 97 gives 87 / 200 * 4 = 1.74, so stop 2, and the knob jumps to 110.
    void moveTo(qreal x)
    {
        const int span = maximum() - minimum();
        if (span <= 0 || width() <= 20)
            return;
        const double position = (x - 10) / (width() - 20) * span + minimum();
        // A drag may leave the widget, so the position is clamped to the range first. As tracking
        // is on by default, valueChanged fires at each new stop during the drag, not just on
        // release.
        setSliderPosition(int(std::lround(std::clamp(position, double(minimum()), double(maximum())))));
    }

    const HistoryLimitControl& m_control;
};

// The tick labels under the slider, centred on the stops.
class TickRow final : public QWidget {
public:
    TickRow(const HistoryLimitControl& control, QWidget* parent)
        : QWidget(parent)
        , m_control(control)
    {
        setFixedHeight(14);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QList<qint64>& steps = m_control.steps();
        const QFont font = monospacedSystemFont(10, QFont::Medium);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        for (int i = 0; i < steps.size(); ++i) {
            const qint64 step = steps[i];
            // The ticks share the slider's column and so its width, which lets the centres line up
            // with the stops.
            const double x = history_limit::tickCentre(i, int(steps.size()), width());
            Color color = Color::tertiaryLabelColor();
            // Only an exact match is coloured: a limit that is not one of the steps leaves all
            // ticks grey.
            if (step == m_control.limit())
                color = step > 0 ? m_control.tint() : Color::purple();
            const QColor ink = color.resolved(this);
            if (step < 1) {
                IconRegistry::paint(painter, QRectF(x - 6, 1, 12, 12), u"infinity"_s, ink);
                continue;
            }
            const QString label = history_limit::tickLabel(step);
            const qreal w = metrics.horizontalAdvance(label);
            painter.setPen(ink);
            // One spare pixel on each side keeps rounding from clipping the label.
            painter.drawText(QRectF(x - w / 2 - 1, 0, w + 2, height()), Qt::AlignCenter, label);
        }
    }

private:
    const HistoryLimitControl& m_control;
};

// A preset chip: filled in its tint while it is the limit.
class Chip final : public ChoiceButton {
public:
    Chip(qint64 value, const HistoryLimitControl& control, QWidget* parent)
        : ChoiceButton(parent)
        , m_value(value)
        , m_control(control)
    {
        setText(value == 0 ? u"Unlimited"_s : QString::number(value));
        // More than a label for screen readers: refresh finds the chosen chip by comparing this
        // name with history_limit::accessibleValue, so both have to word a limit alike.
        setAccessibleName(value == 0 ? u"Unlimited"_s : u"%1 clips"_s.arg(value));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        // Measured in bold, the weight of a chosen chip, so the chip does not change its width
        // when it is chosen.
        const QFontMetrics metrics(systemFont(11, QFont::Bold));
        // The symbol's 10 pixels and a gap of 3, the same 13 by which paintEvent moves the text.
        // The 18 below is the 9 of padding on each side.
        const int symbol = m_value == 0 ? 13 : 0;
        return {metrics.horizontalAdvance(text()) + 18 + symbol, metrics.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The fill and the ink blend as the chip comes in or goes; the
        // weight turns halfway.
        const qreal chosen = std::clamp<qreal>(chosenAmount(), 0, 1);
        const QRectF box = QRectF(rect());
        const QColor fill = mixColors(Color(QColor(0, 0, 0, 13), QColor(255, 255, 255, 20)).resolved(this),
                                      (m_value == 0 ? Color::purple() : m_control.accent()).resolved(this), chosen);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const QColor ink = mixColors(Color::secondaryLabelColor().resolved(this), QColor(Qt::white), chosen);
        const QFont font = systemFont(11, chosen >= 0.5 ? QFont::Bold : QFont::Medium);
        painter.setFont(font);
        painter.setPen(ink);
        QRectF textBox = box.adjusted(9, 0, -9, 0);
        if (m_value == 0) {
            IconRegistry::paint(painter, QRectF(textBox.left(), box.center().y() - 5, 10, 10), u"infinity"_s, ink);
            textBox.setLeft(textBox.left() + 13);
        }
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
        if (hasKeyboardFocus(this))
            paintFocusRing(painter, FocusRingShape::pill(box), appearanceName(this),
                           chosen >= 0.5 ? FocusRingGround::accent : FocusRingGround::surface);
    }

private:
    qint64 m_value;
    const HistoryLimitControl& m_control;
};

} // namespace

// An empty list of steps falls back to the default ones. The callback is not called during
// construction, as the slider's signals are blocked when refresh sets the first value.
HistoryLimitControl::HistoryLimitControl(qint64 limit, std::function<void(qint64)> changed, bool isCompact,
                                         const Color& accentBlue, QList<qint64> steps, QWidget* parent)
    : QWidget(parent)
    , m_limit(limit)
    , m_changed(std::move(changed))
    , m_accent(accentBlue)
    , m_steps(steps.isEmpty() ? history_limit::defaultSteps() : std::move(steps))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(isCompact ? 10 : 14);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(settingsText(u"History Storage Limit"_s, 13, QFont::DemiBold, Color::labelColor()));
    titles->addWidget(settingsText(u"Maximum number of active clips kept in local storage"_s, 11, QFont::Normal,
                                   Color::tertiaryLabelColor(), true));
    header->addLayout(titles, 1);
    m_pill = new Pill(*this, this);
    auto* pillLayout = new QHBoxLayout(m_pill);
    pillLayout->setContentsMargins(10, 4, 10, 4);
    pillLayout->setSpacing(5);
    m_pillSymbol = new SymbolView(u"infinity"_s, 12, Color::purple(), m_pill);
    m_pillValue = settingsText(QString(), 12, QFont::Bold, m_accent, false, m_pill);
    m_pillUnit = settingsText(u"clips"_s, 11, QFont::Medium, Color::secondaryLabelColor(), false, m_pill);
    pillLayout->addWidget(m_pillSymbol);
    pillLayout->addWidget(m_pillValue);
    pillLayout->addWidget(m_pillUnit);
    header->addWidget(m_pill, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    auto* sliderBlock = new QVBoxLayout;
    sliderBlock->setSpacing(5);
    m_slider = new StopSlider(*this, this);
    // One slider value for each step; the single and page steps of 1 make the keys move from stop
    // to stop.
    m_slider->setRange(0, int(m_steps.size()) - 1);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setAccessibleName(u"History storage limit"_s);
    connect(m_slider, &QAbstractSlider::valueChanged, this, [this](int value) {
        // Skips a stop the limit already maps to. A limit that lies off the steps is thus not
        // replaced by the stop it is merely shown at.
        if (const std::optional<qint64> step = history_limit::stepForSliderValue(value, m_steps);
            step && history_limit::sliderIndex(m_limit, m_steps) != value)
            choose(*step);
    });
    sliderBlock->addWidget(m_slider);
    m_ticks = new TickRow(*this, this);
    sliderBlock->addWidget(m_ticks);
    layout->addLayout(sliderBlock);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    for (const qint64 preset : history_limit::presetLimits()) {
        auto* chip = new Chip(preset, *this, this);
        connect(chip, &QAbstractButton::clicked, this,
                [this, preset] { choose(preset, AnimationTimings::springOrQuick(0.25, 0.8)); });
        chips->addWidget(chip);
        m_chips << chip;
    }
    chips->addStretch(1);
    layout->addLayout(chips);
    // Has to come after the pill, slider, ticks and chips are built, since refresh touches them
    // all.
    refresh();
    makeRadioGroup(QList<QAbstractButton*>(m_chips.begin(), m_chips.end()));
}

Color HistoryLimitControl::tint() const
{
    return m_limit < 1 ? Color::purple() : m_accent;
}

// For changes that come from outside: the callback is left out, so the owner does not get its own
// value reported back.
void HistoryLimitControl::setLimit(qint64 limit)
{
    m_limit = limit;
    refresh();
}

// The limit is stored and shown before the callback runs, so a callback that reads the control or
// calls setLimit finds it up to date.
void HistoryLimitControl::choose(qint64 limit, const Animation& timing)
{
    m_limit = limit;
    refresh(timing);
    if (m_changed)
        m_changed(limit);
}

void HistoryLimitControl::refresh(const Animation& timing)
{
    const bool unlimited = m_limit < 1;
    m_pillSymbol->setVisible(unlimited);
    m_pillValue->setText(unlimited ? u"Unlimited"_s : QString::number(m_limit));
    // Digits are set in the monospaced font so that numbers of equal length take the same width;
    // the word does not need it.
    m_pillValue->setFont(unlimited ? systemFont(12, QFont::Bold) : monospacedSystemFont(12, QFont::Bold));
    m_pillValue->setColor(unlimited ? Color::purple() : m_accent);
    m_pillUnit->setVisible(!unlimited);
    m_pill->setAccessibleName(history_limit::accessibleValue(m_limit));
    {
        // Without the blocker, setValue would emit valueChanged and run the handler meant for the
        // user's moves.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(history_limit::sliderIndex(m_limit, m_steps));
    }
    m_slider->setAccessibleDescription(history_limit::accessibleValue(m_limit));
    for (ChoiceButton* chip : std::as_const(m_chips)) {
        // A limit that is no preset, such as one picked on the slider, may leave all chips
        // unchosen. A negative limit is shown as unlimited elsewhere but chooses no chip, not even
        // the "Unlimited" one.
        chip->setChosen(chip->accessibleName() == history_limit::accessibleValue(m_limit) && m_limit >= 0, timing);
    }
    // Repainting is asked for in any case, because the tint can change while a part's own value
    // stays the same.
    m_pill->update();
    m_slider->update();
    m_ticks->update();
    for (ChoiceButton* chip : std::as_const(m_chips))
        chip->update();
}

} // namespace pindra
