#pragma once

#include "app/NoticePresenter.h"
#include "platform/Clock.h"
#include "platform/Date.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pindra {

class ClipboardManager;

// Says so whenever capture is paused or resumed, whatever paused it: the
// hot key, the tray menu or another program on the session bus. Not every
// desktop shows a tray icon, so a pause is never silent. A pause with no end
// is shown until capture resumes.
class IncognitoNotice final : public QObject {
    Q_OBJECT
public:
    using Presenter = NoticePresenter;

    IncognitoNotice(ClipboardManager& manager, Presenter presenter, const Clock& clock = SystemClock::instance());

    // "Capture paused for 15 minutes, until 14:30.", "Capture paused until
    // you resume it." or "Capture resumed."; `until` in local time.
    static QString text(bool paused, std::optional<Date> until, Date now);

private:
    void stateChanged();

    ClipboardManager& m_manager;
    Presenter m_presenter;
    const Clock& m_clock;
    bool m_paused = false;
    std::optional<Date> m_until;
    bool m_lastingShown = false;
};

} // namespace pindra
