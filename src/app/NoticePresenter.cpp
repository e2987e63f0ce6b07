#include "app/NoticePresenter.h"

#include "platform/linux/DesktopNotification.h"

namespace pindra {

NoticePresenter desktopNoticePresenter(QDBusConnection bus, NoticePresenter fallback)
{
    LastingDesktopNotice lasting(bus);
    NoticePresenter presenter;
    presenter.show = [bus, lasting, show = fallback.show](const QString& text, bool isLasting) mutable {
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
        lasting.withdraw();
        if (withdraw)
            withdraw();
    };
    return presenter;
}

} // namespace pindra
