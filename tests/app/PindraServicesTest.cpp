#include "app/PindraServices.h"

#include "support/HistoryFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>

using namespace pindra;
using namespace pindra::test;

namespace {

TEST(PindraServicesEntryTest, ThreeServicesInOrder)
{
    const QList<PindraServices::Entry> expected{
        {"Save to Pindra", "saveToPindra",
         "Saves the selected text as a clip without replacing what's on your clipboard"},
        {QStringLiteral("Paste from Pindra\u2026"), "pasteFromPindra",
         "Opens quick paste; the clip you pick replaces the selected text"},
        {"Remove Link Tracking", "removeLinkTracking",
         "Shown for selected links; removes utm_source, fbclid and similar in place"},
    };
    EXPECT_EQ(PindraServices::entries(), expected);
    EXPECT_EQ(PindraServices::entries()[1].id(), "pasteFromPindra");
}

TEST(PindraServicesLinkTest, TrackingIsRemovedFromLinksOnly)
{
    const QList<std::pair<QString, QString>> table{
        {"https://example.com/page?utm_source=news&id=7&fbclid=abc", "https://example.com/page?id=7"},
        {"https://example.com/page?id=7", "https://example.com/page?id=7"},
        {"plain word", "plain word"},
        {"", ""},
    };
    for (const auto& [selected, returned] : table)
        EXPECT_EQ(PindraServices::removeLinkTracking(selected), returned) << selected.toStdString();
}

class PindraServicesTest : public HistoryFixture {
protected:
    void SetUp() override
    {
        manager = makeManager();
        ClipboardManager::setShared(manager.get());
    }
    void TearDown() override { ClipboardManager::setShared(nullptr); }

    std::unique_ptr<ClipboardManager> manager;
    PindraServices services{notifications};
};

TEST_F(PindraServicesTest, PasteOpensTheCursorPopup)
{
    QSignalSpy posted(&notifications, &NotificationCenter::posted);
    services.pasteFromPindra();
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0][0].toString(), "ToggleCursorPopup");
    EXPECT_FALSE(posted[0][1].isValid());
}

TEST_F(PindraServicesTest, SavedSelectionBecomesAClipWhileTheClipboardStays)
{
    pasteboard.copyString("what the user copied");
    const auto changeCount = pasteboard.changeCount();
    manager->pause();
    services.saveToPindra("  selected text\n");
    services.saveToPindra(" \n ");
    manager->waitForBackgroundWork();
    QCoreApplication::processEvents();
    EXPECT_EQ(contents(manager->items()), QStringList{"  selected text\n"});
    EXPECT_EQ(pasteboard.changeCount(), changeCount);
    EXPECT_EQ(pasteboard.string(), "what the user copied");
}

TEST_F(PindraServicesTest, WithoutAHistorySavingDoesNothing)
{
    ClipboardManager::setShared(nullptr);
    services.saveToPindra("selected text");
    QCoreApplication::processEvents();
    EXPECT_TRUE(manager->items().isEmpty());
}

} // namespace
