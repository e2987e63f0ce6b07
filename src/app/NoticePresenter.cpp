/*
 * Builds presenters, each a pair of show and withdraw callbacks, for the notification server, for
 * Pindra's notice window and for an open panel. The first hands over to its fallback when the
 * server does not take a notice, and either of the others can be that fallback.
 */
#include "app/NoticePresenter.h"

#include "panels/PasteNotice.h"
#include "platform/Log.h"
#include "platform/linux/DesktopNotification.h"

#include <QPointer>

namespace pindra {

NoticePresenter desktopNoticePresenter(QDBusConnection bus, NoticePresenter fallback)
{
    // The two callbacks below each hold a copy of this object, so withdrawing what the other has
    // shown relies on copies sharing their state.
    LastingDesktopNotice lasting(bus);
    NoticePresenter presenter;
    presenter.show = [bus, lasting, show = fallback.show](const QString& text, bool isLasting) mutable {
        // Holds the text and the fallback by value, so it can be called after `show` has returned.
        auto elsewhere = [show, text, isLasting] {
            if (show)
                show(text, isLasting);
        };
        if (isLasting)
            lasting.show(text, std::move(elsewhere));
        else
            notifyDesktop(bus, text, std::move(elsewhere));
    };
    presenter.withdraw = [lasting, withdraw = fallback.withdraw]() mutable {
        // Both places are told, because nothing here records which of them took the notice.
        lasting.withdraw();
        if (withdraw)
            withdraw();
    };
    return presenter;
}

NoticePresenter pasteNoticePresenter(PasteNotice& notice)
{
    const QPointer<PasteNotice> window(&notice);
    NoticePresenter presenter;
    presenter.show = [window](const QString& text, bool lasting) {
        if (!window)
            return;
        if (lasting)
            window->showUntilWithdrawn(text);
        else
            window->showText(text);
    };
    presenter.withdraw = [window] {
        if (window)
            window->withdraw();
    };
    return presenter;
}

NoticePresenter openPanelNoticePresenter(std::function<bool(const QString& text)> showInOpenPanel)
{
    NoticePresenter presenter;
    presenter.show = [showInOpenPanel = std::move(showInOpenPanel)](const QString& text, bool) {
        // An empty function counts as no open panel, so the text goes to the log.
        if (!showInOpenPanel || !showInOpenPanel(text))
            logInfo(QStringLiteral("No notification server took the notice: ") + text);
    };
    presenter.withdraw = [] {};
    return presenter;
}

} // namespace pindra
