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
        QTimer::singleShot(0, this, &AfterFirstFrame::runNext);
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
    QTimer::singleShot(0, this, &AfterFirstFrame::runNext);
}

void AfterFirstFrame::runNext()
{
    // One at a time, each on a turn of its own (work added meanwhile too):
    // input and the bus are answered between them.
    if (m_work.empty())
        return;
    std::function<void()> work = std::move(m_work.front());
    m_work.erase(m_work.begin());
    work();
    if (!m_work.empty())
        QTimer::singleShot(0, this, &AfterFirstFrame::runNext);
}

} // namespace pindra
