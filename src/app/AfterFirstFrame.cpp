#include "app/AfterFirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace pindra {

AfterFirstFrame::AfterFirstFrame(std::chrono::milliseconds latest, std::chrono::milliseconds quiet, QObject* parent)
    : QObject(parent)
    , m_quietTime(quiet)
{
    m_latest.setSingleShot(true);
    m_latest.setInterval(latest);
    connect(&m_latest, &QTimer::timeout, this, &AfterFirstFrame::finish);
    m_latest.start();
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, &AfterFirstFrame::runNextQuiet);
    // Every event passes here until the first frame, and while work waits
    // for a quiet time.
    filterEvents(true);
}

AfterFirstFrame::~AfterFirstFrame()
{
    filterEvents(false);
}

void AfterFirstFrame::add(std::function<void()> work)
{
    m_work.push_back(std::move(work));
    if (m_done)
        QTimer::singleShot(0, this, &AfterFirstFrame::runNext);
}

void AfterFirstFrame::whenQuiet(std::function<void()> work)
{
    m_quietWork.push_back(std::move(work));
    filterEvents(true);
    if (m_done && !m_quiet.isActive())
        m_quiet.start(m_quietTime);
}

void AfterFirstFrame::noteInput()
{
    if (m_done && !m_quietWork.empty())
        m_quiet.start(m_quietTime);
}

void AfterFirstFrame::filterEvents(bool on)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (on == m_filtering || !application)
        return;
    if (on)
        application->installEventFilter(this);
    else
        application->removeEventFilter(this);
    m_filtering = on;
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::Expose: {
        const auto* window = static_cast<QWindow*>(watched);
        const Qt::WindowType type = window->type();
        // Not a panel, menu or tray icon: the dashboard or onboarding. The
        // window paints while this expose is handled, before the next turn.
        if (window->isExposed() && (type == Qt::Window || type == Qt::Dialog))
            finish();
        break;
    }
    // Seen once, as the window system hands it to a window.
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        noteInput();
        break;
    default:
        break;
    }
    return false;
}

void AfterFirstFrame::finish()
{
    if (m_done)
        return;
    m_done = true;
    m_latest.stop();
    if (m_quietWork.empty())
        filterEvents(false);
    else
        m_quiet.start(m_quietTime);
    QTimer::singleShot(0, this, &AfterFirstFrame::runNext);
}

void AfterFirstFrame::runNextQuiet()
{
    if (m_quietWork.empty())
        return;
    std::function<void()> work = std::move(m_quietWork.front());
    m_quietWork.erase(m_quietWork.begin());
    if (m_quietWork.empty())
        filterEvents(false);
    work();
    // The next on a turn of its own, unless input comes first.
    if (!m_quietWork.empty() && !m_quiet.isActive())
        m_quiet.start(0);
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
