/*
 * Turns changes of the capture state into notices. The constructor records the starting state
 * without announcing it. After that, each signal from the manager is compared with the recorded
 * state, and only a difference leads to a new notice.
 */
#include "app/IncognitoNotice.h"

#include "core/ClipboardManager.h"

#include <QLocale>

#include <cmath>

namespace pindra {

IncognitoNotice::IncognitoNotice(ClipboardManager& manager, Presenter presenter, const Clock& clock)
    : m_manager(manager)
    , m_presenter(std::move(presenter))
    , m_clock(clock)
    , m_paused(manager.isPaused() || manager.isIncognitoMode())
    , m_until(manager.pauseUntilDate())
{
    connect(&manager, &ClipboardManager::monitoringStateChanged, this, &IncognitoNotice::stateChanged);
}

QString IncognitoNotice::text(bool paused, std::optional<Date> until, Date now)
{
    if (!paused)
        return QStringLiteral("Capture resumed.");
    if (!until)
        return QStringLiteral("Capture paused until you resume it.");
    // Rounded up and never negative: 61 seconds left gives 2 minutes, 60 gives 1, and an end
    // already past gives 0.
    const auto minutes = qint64(std::max(0.0, std::ceil(until->secondsSince(now) / 60.0)));
    const QString time = QLocale().toString(until->toDateTime().toLocalTime().time(), QLocale::ShortFormat);
    return minutes == 1 ? QStringLiteral("Capture paused for 1 minute, until %1.").arg(time)
                        : QStringLiteral("Capture paused for %1 minutes, until %2.").arg(minutes).arg(time);
}

void IncognitoNotice::stateChanged()
{
    const bool paused = m_manager.isPaused() || m_manager.isIncognitoMode();
    const std::optional<Date> until = m_manager.pauseUntilDate();
    // A resume while capturing, or the same pause again, changes nothing.
    if (paused == m_paused && until == m_until)
        return;
    m_paused = paused;
    m_until = until;
    // This has to come before `m_lastingShown` is overwritten, as the flag still tells whether the
    // previous notice is one that stays up.
    if (m_lastingShown && m_presenter.withdraw)
        m_presenter.withdraw();
    m_lastingShown = paused && !until;
    if (m_presenter.show)
        m_presenter.show(text(paused, until, m_clock.now()), m_lastingShown);
}

} // namespace pindra
