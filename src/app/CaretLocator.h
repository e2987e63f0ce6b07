#pragma once

#include "app/EnhancedAccessibility.h"
#include "app/ShellActions.h"
#include "platform/Accessibility.h"

#include <QFuture>
#include <QList>
#include <QPoint>
#include <QRectF>

#include <functional>
#include <optional>

namespace pindra {

// One screen as Qt places it: its global geometry in device-independent
// pixels and its scale.
struct ScreenFrame {
    QRectF geometry;
    qreal devicePixelRatio = 1.0;

    bool operator==(const ScreenFrame&) const = default;
};

// Finds where the user is typing in another application: the selection or
// caret of its focused element, else the element's left edge, else a point
// inside its focused window, else the mouse pointer.
class CaretLocator final : public CaretLocating {
public:
    struct Dependencies {
        Accessibility& accessibility;
        EnhancedAccessibilityRequests& enhanced;
        std::function<QList<ScreenFrame>()> screens;
        // Blocks the calling thread.
        std::function<void(int milliseconds)> sleep;
    };

    static constexpr double kMessagingTimeoutSeconds = 0.15;
    static constexpr int kEnhancedWaitMilliseconds = 80;
    static constexpr auto kUntrustedLogLine = "CaretLocator: Accessibility not granted, using mouse position";

    // The screens and sleep of this process.
    explicit CaretLocator(Accessibility& accessibility,
                          EnhancedAccessibilityRequests& enhanced = EnhancedAccessibilityRequests::shared());
    explicit CaretLocator(Dependencies deps);
    ~CaretLocator() override;

    QRect caretRect(const std::optional<RunningApplication>& application, QPoint mouse) override;
    // Asks the bus, on a worker, whether it may be asked and which
    // application has the process: the next caretRect for the same process
    // uses these answers once instead of asking again while the user waits.
    void prepare(const std::optional<RunningApplication>& application) override;
    // The caret of the focused element in its window's own coordinates, as
    // the bus tells it; the fuller tree is not asked for here.
    std::optional<QRect> caretInWindow(const std::optional<RunningApplication>& application) override;

    // The screen that starts at (0, 0), else the first; none without screens.
    static std::optional<ScreenFrame> primaryScreen(const QList<ScreenFrame>& screens);
    // An accessibility rectangle (device pixels) in Qt's global coordinates.
    static QRectF fromAccessibility(const QRectF& rect, const QList<ScreenFrame>& screens);
    // Whether the middle of the rectangle's left edge is on some screen
    // (grown by one pixel on every side).
    static bool isOnScreen(const QRectF& rect, const QList<ScreenFrame>& screens);

private:
    // What the bus answered about one process.
    struct Found {
        bool trusted = false;
        AccessibleElementPtr application;
    };
    static Found find(Accessibility& accessibility, qint64 processIdentifier);

    std::optional<QRectF> bounds(const AccessibleElement& element, const TextRange& range,
                                 const QList<ScreenFrame>& screens) const;
    std::optional<QRectF> caretFromSelection(const AccessibleElement& element, const QList<ScreenFrame>& screens) const;
    static std::optional<QRectF> frame(const AccessibleElement& element);

    Dependencies m_deps;
    QFuture<Found> m_prepared;
    qint64 m_preparedProcess = 0; // 0 once used
};

} // namespace pindra
