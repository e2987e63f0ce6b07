#include "app/DisplayLoss.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <X11/Xlib.h>

#include <atomic>

namespace pindra {

namespace {

std::function<void()>* g_flush = nullptr;
std::atomic<bool> g_flushed = false; // begun
std::atomic<bool> g_finished = false;
std::atomic<bool> g_posted = false;
QtMessageHandler g_previousHandler = nullptr;
XIOErrorHandler g_previousXHandler = nullptr;

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_previousHandler(type, context, message);
    if (DisplayLossFlush::isDisplayLossMessage(message))
        DisplayLossFlush::flushNow();
}

int onXConnectionLost(Display* display)
{
    DisplayLossFlush::flushNow();
    // Xlib's own handler reports it and exits.
    return g_previousXHandler ? g_previousXHandler(display) : 0;
}

} // namespace

DisplayLossFlush::DisplayLossFlush(std::function<void()> flush)
{
    g_flush = new std::function<void()>(std::move(flush));
    g_flushed = false;
    g_finished = false;
    g_posted = false;
    g_previousHandler = qInstallMessageHandler(onMessage);
    g_previousXHandler = XSetIOErrorHandler(onXConnectionLost);
}

DisplayLossFlush::~DisplayLossFlush()
{
    XSetIOErrorHandler(g_previousXHandler);
    qInstallMessageHandler(g_previousHandler);
    delete std::exchange(g_flush, nullptr);
}

bool DisplayLossFlush::isDisplayLossMessage(const QString& message)
{
    return message.startsWith(QLatin1String("The Wayland connection broke"))
           || message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"))
           || message.startsWith(QLatin1String("The X11 connection broke"));
}

void DisplayLossFlush::flushNow()
{
    if (!g_flush)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    // A message met while the flush runs (on its own thread) does not start
    // it again, nor end the wait before it is done.
    const auto flushOnce = [] {
        if (g_flush && !g_flushed.exchange(true)) {
            (*g_flush)();
            g_finished = true;
        }
    };
    if (!app || QThread::currentThread() == app->thread()) {
        flushOnce();
        return;
    }
    // The stores live on the main thread. It runs the flush when it next
    // handles an event, or when it meets the broken connection itself and
    // comes here; this thread, which would end the process, waits for it a
    // few seconds at most.
    if (!g_posted.exchange(true))
        QMetaObject::invokeMethod(app, flushOnce, Qt::QueuedConnection);
    for (int waited = 0; !g_finished && waited < 5000; waited += 10)
        QThread::msleep(10);
}

} // namespace pindra
