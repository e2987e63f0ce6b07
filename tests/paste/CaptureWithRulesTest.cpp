// Capture through the real rule store and formatting files: what the history
// asks of them through its small interfaces.

#include "paste/AppRuleStore.h"
#include "paste/ClipFormatting.h"

#include "core/PrivacySettings.h"
#include "platform/fake/FakeWorkspace.h"
#include "support/HistoryFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace pindra;
using pindra::test::HistoryFixture;

namespace {

class CaptureWithRulesTest : public HistoryFixture {
public:
    FakeWorkspace workspace;
    std::unique_ptr<ClipFormattingFiles> formatting;
    std::unique_ptr<ClipboardManager> history;
    std::unique_ptr<AppRuleStore> rules;

    void SetUp() override
    {
        preferences.setValue(QLatin1String(PrivacySettings::kCleanLinksKey), false);
        preferences.setValue(QLatin1String(PrivacySettings::kRichLinkPreviewsEnabledKey), false);
        workspace.front = fakeApplication("org.mozilla.firefox", "Firefox");
        formatting = std::make_unique<ClipFormattingFiles>(QDir(storeFolder()).filePath("Media"), secureStore);
        HistoryServices services;
        services.formatting = formatting.get();
        history = std::make_unique<ClipboardManager>(ClipboardManager::Dependencies{
            preferences, secureStore, clock, scheduler, executor, notifications, dataHome(), services, &pasteboard,
            nullptr, nullptr, nullptr, nullptr, &workspace});
        rules = std::make_unique<AppRuleStore>(preferences, *history);
        history->setAppRuleLookup(rules.get());
    }
    void TearDown() override { history->setAppRuleLookup(nullptr); }

    void poll()
    {
        history->checkPasteboard();
        history->waitForBackgroundWork();
        QCoreApplication::sendPostedEvents();
    }
};

TEST_F(CaptureWithRulesTest, RuleSwitchesReachCapture)
{
    rules->setFlag(&AppRule::skipImages, true, "org.mozilla.firefox", "Firefox");
    rules->setFlag(&AppRule::cleanLinks, true, "org.mozilla.firefox", "Firefox");
    rules->setFlag(&AppRule::autoPin, true, "org.mozilla.firefox", "Firefox");
    EXPECT_TRUE(rules->skipsImages(QStringLiteral("org.mozilla.firefox")));
    EXPECT_FALSE(rules->skipsImages(std::nullopt));
    EXPECT_FALSE(rules->cleansLinks(QStringLiteral("org.other")));

    auto mime = std::make_unique<QMimeData>();
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    mime->setImageData(image);
    mime->setText("https://example.com/?utm_source=news");
    pasteboard.copy(std::move(mime));
    poll();
    ASSERT_EQ(history->items().size(), 1);
    EXPECT_EQ(history->items().first().type, ClipboardType::link);
    EXPECT_EQ(history->items().first().content, "https://example.com/");
    EXPECT_TRUE(history->items().first().isPinned);
}

TEST_F(CaptureWithRulesTest, RichCopiesKeepTheirFormatsSealed)
{
    pasteboard.copyData({{"text/html", "<b>bold</b> text"}, {"text/plain", "bold text"}});
    poll();
    ASSERT_EQ(history->items().size(), 1);
    const ClipboardItem& clip = history->items().first();
    EXPECT_TRUE(clip.hasRichText);
    EXPECT_EQ(clip.richTextLabel, QStringLiteral("HTML"));
    const auto stored = loadClipFormatting(clip.id, history->mediaURL(), secureStore);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->value("text/html"), "<b>bold</b> text");

    pasteboard.copyString("bold text");
    poll();
    EXPECT_FALSE(history->items().first().hasRichText);
    EXPECT_FALSE(QFile::exists(clipFormattingPath(clip.id, history->mediaURL())));
}

} // namespace
