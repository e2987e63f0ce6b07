#pragma once

#include "core/PrivacySettings.h"
#include "panels/popover/ClipboardListModel.h"
#include "support/HistoryFixture.h"

#include <QCoreApplication>

namespace pindra::test {

// A history store with clips, and what the popover is built with.
class PopoverFixture : public HistoryFixture {
public:
    std::unique_ptr<ClipboardManager> manager = makeManager();
    PrivacySettings privacySettings{preferences};
    QStringList posted;
    int dashboardOpenings = 0;

    PopoverFixture()
    {
        QObject::connect(&notifications, &NotificationCenter::posted, [this](const QString& name) { posted << name; });
    }

    static ClipboardItem typed(ClipboardType type, const QString& content, double time = 1000)
    {
        ClipboardItem item = clip(content, time);
        item.type = type;
        return item;
    }
    // Clips "clip 1" (newest) to "clip n".
    void fill(int count)
    {
        QList<ClipboardItem> items;
        for (int i = 1; i <= count; ++i)
            items << clip(QStringLiteral("clip %1").arg(i), 1000 - i);
        manager->setItems(items);
    }
    // The store announces changes on a later turn of the event loop.
    static void deliver() { QCoreApplication::processEvents(); }

    ClipboardListModel::Services modelServices() { return {preferences, scheduler, notifications}; }
    std::unique_ptr<ClipboardListModel> makeModel()
    {
        return std::make_unique<ClipboardListModel>(
            *manager, [this] { ++dashboardOpenings; }, modelServices());
    }
    int closeRequests() const { return int(posted.count(QStringLiteral("ClosePopover"))); }
};

} // namespace pindra::test
