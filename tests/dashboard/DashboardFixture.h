/*
 * Gives a test a dashboard model wired to a history store, a scripted embedder and an executor
 * that runs work when told to. A test fills the store with seed(), acts on the model, calls
 * settle() where meaning scores are involved, and reads the outcome through shown() or stored().
 * The members are built from top to bottom, so the store and the search exist before the model
 * that refers to them and outlive it.
 */
#pragma once

#include "support/HistoryFixture.h"

#include "dashboard/MainDashboardModel.h"
#include "platform/fake/FakeSentenceEmbedder.h"
#include "search/SemanticSearch.h"
#include "support/QtPrinting.h"

#include <QCoreApplication>

#include <ostream>

namespace pindra::test {

// A dashboard over a history store of its own, with a meaning search whose
// model the test scripts.
class DashboardFixture : public HistoryFixture {
protected:
    std::unique_ptr<ClipboardManager> manager = makeManager();
    FakeSentenceEmbedder embedder;
    ManualExecutor semanticExecutor;
    SemanticSearch semantic{embedder, semanticExecutor};
    std::unique_ptr<MainDashboardModel> model = makeModel();

    std::unique_ptr<MainDashboardModel> makeModel(DashboardCategory category = DashboardCategory::all,
                                                  std::optional<QUuid> itemID = std::nullopt)
    {
        return std::make_unique<MainDashboardModel>(
            MainDashboardModel::Dependencies{*manager, preferences, clock, scheduler, &notifications, &semantic},
            category, itemID);
    }

    // A clip `age` seconds old.
    ClipboardItem made(const QString& content, double age, ClipboardType type = ClipboardType::text)
    {
        ClipboardItem item;
        item.content = content;
        item.type = type;
        item.timestamp = clock.now().addingSeconds(-age);
        return item;
    }
    // Puts the clips into the store in history order.
    void seed(QList<ClipboardItem> items)
    {
        ClipboardManager::sortIntoHistoryOrder(items);
        manager->setItems(items);
    }
    const ClipboardItem& stored(const QString& content) const
    {
        for (const auto& item : manager->items()) {
            if (item.content == content)
                return item;
        }
        // Static, so the reference returned after a failed lookup stays valid: ADD_FAILURE records
        // the failure but lets the test run on.
        static ClipboardItem none;
        ADD_FAILURE() << "no clip " << content.toStdString();
        return none;
    }
    bool exists(const QString& content) const
    {
        return std::any_of(manager->items().cbegin(), manager->items().cend(),
                           [&](const ClipboardItem& item) { return item.content == content; });
    }
    QStringList shown() const { return contents(model->filteredItems()); }
    // Runs the meaning search's work and the answers it posts.
    void settle()
    {
        // One round runs the queued work and then delivers the answers it posted. An answer may
        // queue further work, so the round is repeated.
        for (int i = 0; i < 3; ++i) {
            semanticExecutor.runAll();
            QCoreApplication::processEvents();
        }
    }
};

} // namespace pindra::test
