#include "app/CaretLocator.h"

#include "platform/Log.h"
#include "platform/WorkerPool.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <thread>
#include <utility>

namespace pindra {

namespace {

QList<ScreenFrame> qtScreens()
{
    QList<ScreenFrame> frames;
    for (const QScreen* screen : QGuiApplication::screens())
        frames.append({QRectF(screen->geometry()), screen->devicePixelRatio()});
    return frames;
}

bool isEmpty(const QRectF& rect)
{
    return rect.width() == 0 || rect.height() == 0;
}

QRect toRect(const QRectF& rect)
{
    return QRect(qRound(rect.x()), qRound(rect.y()), qRound(rect.width()), qRound(rect.height()));
}

} // namespace

CaretLocator::CaretLocator(Accessibility& accessibility, EnhancedAccessibilityRequests& enhanced)
    : CaretLocator(Dependencies{accessibility, enhanced, qtScreens,
                                [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }})
{
}

CaretLocator::CaretLocator(Dependencies deps)
    : m_deps(std::move(deps))
{
}

CaretLocator::~CaretLocator()
{
    // Its task asks the accessibility this locator was given.
    m_prepared.waitForFinished();
}

std::optional<ScreenFrame> CaretLocator::primaryScreen(const QList<ScreenFrame>& screens)
{
    for (const ScreenFrame& screen : screens) {
        if (screen.geometry.topLeft() == QPointF(0, 0))
            return screen;
    }
    if (screens.isEmpty())
        return std::nullopt;
    return screens.first();
}

QRectF CaretLocator::fromAccessibility(const QRectF& rect, const QList<ScreenFrame>& screens)
{
    // Both have their origin at the top-left of the primary screen; the
    // accessibility side counts device pixels.
    const std::optional<ScreenFrame> primary = primaryScreen(screens);
    if (!primary || primary->devicePixelRatio <= 0)
        return rect;
    const qreal scale = primary->devicePixelRatio;
    return QRectF(rect.x() / scale, rect.y() / scale, rect.width() / scale, rect.height() / scale);
}

bool CaretLocator::isOnScreen(const QRectF& rect, const QList<ScreenFrame>& screens)
{
    const QPointF point(rect.left(), rect.center().y());
    for (const ScreenFrame& screen : screens) {
        if (screen.geometry.adjusted(-1, -1, 1, 1).contains(point))
            return true;
    }
    return false;
}

std::optional<QRectF> CaretLocator::bounds(const AccessibleElement& element, const TextRange& range,
                                           const QList<ScreenFrame>& screens) const
{
    const std::optional<QRectF> rect = element.boundsForRange(range);
    // Toolkits answer (0, 0) for ranges they cannot place.
    if (!rect || rect->topLeft() == QPointF(0, 0))
        return std::nullopt;
    if (!isOnScreen(fromAccessibility(*rect, screens), screens))
        return std::nullopt;
    return rect;
}

std::optional<QRectF> CaretLocator::caretFromSelection(const AccessibleElement& element,
                                                       const QList<ScreenFrame>& screens) const
{
    const std::optional<TextRange> selection = element.selectedTextRange();
    if (!selection)
        return std::nullopt;
    const qint64 location = selection->location;
    if (const auto rect = bounds(element, *selection, screens); rect && !isEmpty(*rect))
        return fromAccessibility(*rect, screens);
    // The character after the caret.
    if (const auto rect = bounds(element, {location, 1}, screens); rect && !isEmpty(*rect))
        return fromAccessibility(*rect, screens);
    // At the end of the text: the right edge of the character before it.
    if (location >= 1) {
        if (const auto rect = bounds(element, {location - 1, 1}, screens); rect && !isEmpty(*rect))
            return fromAccessibility(QRectF(rect->right(), rect->y(), 0, rect->height()), screens);
    }
    return std::nullopt;
}

std::optional<QRectF> CaretLocator::frame(const AccessibleElement& element)
{
    const std::optional<QPointF> position = element.position();
    const std::optional<QSizeF> size = element.size();
    if (!position || !size || size->width() <= 0 || size->height() <= 0)
        return std::nullopt;
    return QRectF(*position, *size);
}

CaretLocator::Found CaretLocator::find(Accessibility& accessibility, qint64 processIdentifier)
{
    Found found{accessibility.isTrusted(), nullptr};
    if (found.trusted)
        found.application = accessibility.application(processIdentifier, kMessagingTimeoutSeconds);
    return found;
}

void CaretLocator::prepare(const std::optional<RunningApplication>& application)
{
    // One task at a time, so that the last one is all there is to wait for;
    // preparations come far apart, and the one before has long finished.
    m_prepared.waitForFinished();
    // Without an application there is nothing to ask, not even whether
    // asking is allowed: that alone is a round trip to the bus.
    m_preparedProcess = application ? application->processIdentifier : 0;
    if (m_preparedProcess == 0)
        return;
    // Round trips to the bus, and the first one connects to it.
    m_prepared = QtConcurrent::run(&workerPool(), &CaretLocator::find, std::ref(m_deps.accessibility),
                                   m_preparedProcess);
}

std::optional<QRect> CaretLocator::caretInWindow(const std::optional<RunningApplication>& application)
{
    const qint64 prepared = std::exchange(m_preparedProcess, 0);
    if (!application)
        return std::nullopt;
    m_prepared.waitForFinished();
    const Found found = prepared != 0 && prepared == application->processIdentifier
                            ? m_prepared.result()
                            : find(m_deps.accessibility, application->processIdentifier);
    const AccessibleElementPtr focused = found.trusted && found.application ? found.application->focusedElement()
                                                                            : nullptr;
    const std::optional<TextRange> selection = focused ? focused->selectedTextRange() : std::nullopt;
    if (!selection)
        return std::nullopt;
    const auto usable = [](const std::optional<QRectF>& rect) {
        // Toolkits answer (0, 0) for ranges they cannot place.
        return rect && rect->topLeft() != QPointF(0, 0) && !isEmpty(*rect) && rect->x() >= 0 && rect->y() >= 0;
    };
    // The selection, the character after the caret, else the right edge of
    // the one before it, as on screen.
    if (const auto rect = focused->boundsForRangeInWindow(*selection); usable(rect))
        return toRect(*rect);
    if (const auto rect = focused->boundsForRangeInWindow({selection->location, 1}); usable(rect))
        return toRect(*rect);
    if (selection->location >= 1) {
        if (const auto rect = focused->boundsForRangeInWindow({selection->location - 1, 1}); usable(rect))
            return toRect(QRectF(rect->right(), rect->y(), 0, rect->height()));
    }
    return std::nullopt;
}

QRect CaretLocator::caretRect(const std::optional<RunningApplication>& application, QPoint mousePosition)
{
    const QRect mouse(mousePosition, QSize(0, 0));
    // Answers found ahead serve once: the next preparation asks again, so an
    // application that joins the bus later is found from then on.
    const qint64 prepared = std::exchange(m_preparedProcess, 0);
    if (!application)
        return mouse;
    // One still on its way is waited for: it is ahead of a new one, and
    // holds the bus until it is done anyway.
    m_prepared.waitForFinished();
    const Found found = prepared != 0 && prepared == application->processIdentifier
                            ? m_prepared.result()
                            : find(m_deps.accessibility, application->processIdentifier);
    if (!found.trusted) {
        logInfo(QString::fromLatin1(kUntrustedLogLine));
        return mouse;
    }
    const AccessibleElementPtr& app = found.application;
    if (!app)
        return mouse;
    const QList<ScreenFrame> screens = m_deps.screens();

    AccessibleElementPtr focused = app->focusedElement();
    std::optional<QRectF> caret = focused ? caretFromSelection(*focused, screens) : std::nullopt;
    if (!caret && m_deps.enhanced.enableEnhancedAccessibility(*app, application->processIdentifier)) {
        // The application builds its fuller tree now; give it a moment.
        m_deps.sleep(kEnhancedWaitMilliseconds);
        focused = app->focusedElement();
        caret = focused ? caretFromSelection(*focused, screens) : std::nullopt;
    }
    if (caret)
        return toRect(*caret);
    if (focused) {
        if (const std::optional<QRectF> rect = frame(*focused))
            return toRect(fromAccessibility(QRectF(rect->left(), rect->top(), 0, rect->height()), screens));
    }
    if (const AccessibleElementPtr window = app->focusedWindow()) {
        if (const std::optional<QRectF> rect = frame(*window)) {
            const QRectF topLeft = fromAccessibility(QRectF(rect->topLeft(), QSizeF(0, 0)), screens);
            return toRect(topLeft.translated(24, 80));
        }
    }
    return mouse;
}

} // namespace pindra
