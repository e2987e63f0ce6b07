#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>

namespace pindra {

// Where Pindra tells of a state of its own: capture paused, clips not saved.
struct NoticePresenter {
    // `lasting`: stays up until `withdraw` (or until the user closes it).
    std::function<void(const QString& text, bool lasting)> show;
    std::function<void()> withdraw;
};

// Through the desktop's notification server, one lasting notice at a time;
// where no server answers, through `fallback`. `withdraw` takes back a
// lasting notice wherever it was shown.
NoticePresenter desktopNoticePresenter(QDBusConnection bus, NoticePresenter fallback);

class PasteNotice;
// Pindra's own notice window, which takes no keyboard focus: a lasting
// notice stays up until withdrawn. Does nothing once the window is gone.
NoticePresenter pasteNoticePresenter(PasteNotice& notice);

// Where a window of Pindra's own could take the keyboard (Wayland): an open
// panel says it, else only the log.
NoticePresenter openPanelNoticePresenter(std::function<bool(const QString& text)> showInOpenPanel);

} // namespace pindra
