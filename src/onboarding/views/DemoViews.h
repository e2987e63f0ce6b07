#pragma once

#include "onboarding/IntroDemos.h"
#include "ui/DesignTokens.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QPainter;

namespace pindra {

class DemoPlayer;
class Scheduler;
class AnimatedValue;

// An application's icon by desktop entry id, then by name; none when the
// desktop has no icon for it.
using DemoIconLookup = std::function<std::optional<QIcon>(const std::optional<QString>& id, const QString& name)>;

// What the demos need from around them.
struct DemoServices {
    Scheduler& scheduler;
    DemoIconLookup appIcons;
    // The desktop's reduce-motion setting now; none means "off".
    ReduceMotionQuery reduceMotion;
};

// The demo area's size in the intro sheet.
inline constexpr QSize kDemoAreaSize{540, 256};

// A mock application window (three dots, an optional icon and a centred
// title) painted into `rect`; returns the rectangle left for its content.
QRectF paintDemoWindow(QPainter& painter, const QRectF& rect, const QString& title, bool showsIcon,
                       const std::optional<QIcon>& icon, const QString& appearance);
// An application icon in a `size` square with rounded corners, or the grey
// placeholder symbol when there is none.
void paintDemoAppIcon(QPainter& painter, const QRectF& rect, const std::optional<QIcon>& icon,
                      const QString& appearance);
// The typing caret's opacity `elapsedMs` after it came on screen: fades out
// over 0.5 s and back in over 0.5 s, once a second.
qreal blinkingCaretOpacity(qint64 elapsedMs);

// The timing a demo's change asks for.
Animation demoMotionTiming(DemoMotion motion);

// The host of one demo: owns its model and player, plays while on screen
// (the final picture at once under reduce motion) and stops when hidden.
// Subclasses paint the picture, each element moving on its own through
// animated().
class DemoView : public QWidget {
    Q_OBJECT
public:
    DemoView(std::unique_ptr<DemoModel> model, DemoServices services, QWidget* parent = nullptr);
    ~DemoView() override;

    DemoModel& model() const { return *m_model; }
    DemoPlayer& player() const { return *m_player; }
    QSize sizeHint() const override { return kDemoAreaSize; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    virtual void paintScene(QPainter& painter, const QString& appearance) = 0;
    // Whether the picture shows a blinking caret now.
    virtual bool showsCaret() const { return false; }
    qreal caretOpacity() const;
    std::optional<QIcon> appIcon(const std::optional<QString>& id, const QString& name) const;
    const DemoServices& services() const { return m_services; }
    // The value of one element of the picture (a presence, a highlight),
    // read while painting: it heads for `target` with the timing of the
    // change that set it, at once for a change without animation.
    qreal animated(const QString& element, qreal target);

public:
    // The element's value, for tests that step a change by hand.
    AnimatedValue* element(const QString& name) const;

private:
    void renderScene();
    void modelChanged(DemoMotion motion);

    std::unique_ptr<DemoModel> m_model;
    DemoServices m_services;
    std::unique_ptr<DemoPlayer> m_player;
    // The timing of the change being drawn; none between changes.
    Animation m_timing;
    std::map<QString, AnimatedValue*> m_elements;
    QTimer m_caretTimer;
    QElapsedTimer m_caretClock;
};

class SnippetsIntroDemoView final : public DemoView {
    Q_OBJECT
public:
    explicit SnippetsIntroDemoView(DemoServices services, QWidget* parent = nullptr);
    const SnippetsIntroDemo& demo() const;
    // Today in the locale's medium style ("Dec 14, 2026").
    static QString todayText();

protected:
    void paintScene(QPainter& painter, const QString& appearance) override;
    bool showsCaret() const override { return true; }
};

class PasteRulesIntroDemoView final : public DemoView {
    Q_OBJECT
public:
    explicit PasteRulesIntroDemoView(DemoServices services, QWidget* parent = nullptr);
    const PasteRulesIntroDemo& demo() const;

protected:
    void paintScene(QPainter& painter, const QString& appearance) override;
};

class AIToolsIntroDemoView final : public DemoView {
    Q_OBJECT
public:
    explicit AIToolsIntroDemoView(DemoServices services, QWidget* parent = nullptr);
    ~AIToolsIntroDemoView() override;
    const AIToolsIntroDemo& demo() const;

protected:
    void paintScene(QPainter& painter, const QString& appearance) override;

private:
    QPixmap approvalCard(const QString& appearance);
    QPixmap m_card;
    QString m_cardAppearance;
};

class BoardsIntroDemoView final : public DemoView {
    Q_OBJECT
public:
    explicit BoardsIntroDemoView(DemoServices services, QWidget* parent = nullptr);
    const BoardsIntroDemo& demo() const;

protected:
    void paintScene(QPainter& painter, const QString& appearance) override;
};

} // namespace pindra
