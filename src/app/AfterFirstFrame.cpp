#include "app/AfterFirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace pindra {

AfterFirstFrame::AfterFirstFrame(std::chrono::milliseconds latest, QObject* parent)
    : QObject(parent)
{
    m_latest.setSingleShot(true);
    m_latest.setInterval(latest);
    connect(&m_latest, &QTimer::timeout, this, &AfterFirstFrame::finish);
    m_latest.start();
    // Every event passes here until the first frame, so the filter goes as
    // soon as it has seen it.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        m_filtering = true;
    }
}

AfterFirstFrame::~AfterFirstFrame()
{
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void AfterFirstFrame::add(std::function<void()> work)
{
    m_work.push_back(std::move(work));
    if (m_done)
        QTimer::singleShot(0, this, &AfterFirstFrame::runAll);
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched->isWindowType()) {
        const auto* window = static_cast<QWindow*>(watched);
        const Qt::WindowType type = window->type();
        // Not a panel, menu or tray icon: the dashboard or onboarding. The
        // window paints while this expose is handled, before the next turn.
        if (window->isExposed() && (type == Qt::Window || type == Qt::Dialog))
            finish();
    }
    return QObject::eventFilter(watched, event);
}

void AfterFirstFrame::finish()
{
    if (m_done)
        return;
    m_done = true;
    m_latest.stop();
    if (m_filtering) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_filtering = false;
    }
    QTimer::singleShot(0, this, &AfterFirstFrame::runAll);
}

void AfterFirstFrame::runAll()
{
    // Work added while this runs waits for its own turn.
    std::vector<std::function<void()>> work = std::exchange(m_work, {});
    for (auto& run : work)
        run();
}

} // namespace pindra
