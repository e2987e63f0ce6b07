// A settings file edited by hand or damaged never costs a clip: a value of
// another type is read as meant or ignored for its key alone, and while the
// file cannot be read the defaults delete nothing the history holds.

#include "platform/linux/JsonPreferences.h"
#include "support/HistoryFixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace pindra::test {
namespace {

class DamagedSettingsTest : public HistoryFixture {
public:
    // 990 texts a minute apart, five codes and five secrets an hour old.
    QList<ClipboardItem> history() const
    {
        const double now = clock.now().referenceSeconds();
        QList<ClipboardItem> items;
        for (int i = 0; i < 990; ++i)
            items << clip(QStringLiteral("clip %1").arg(i), now - 60.0 * (i + 1));
        for (int i = 0; i < 5; ++i) {
            ClipboardItem code = clip(QStringLiteral("code %1").arg(i), now - 3600.0 - i);
            code.isOneTimeCode = true;
            ClipboardItem secret = clip(QStringLiteral("secret %1").arg(i), now - 3600.0 - i);
            secret.isSensitive = true;
            items << code << secret;
        }
        return items;
    }

    std::unique_ptr<ClipboardManager> start(Preferences& settings)
    {
        return std::make_unique<ClipboardManager>(ClipboardManager::Dependencies{
            settings, secureStore, clock, scheduler, executor, notifications, dataHome(), recorder.services(),
            &pasteboard, &sounds, &authenticator, &sessionEvents, privacy});
    }
};

TEST_F(DamagedSettingsTest, EveryClipSurvivesStartAndTwoCaptures)
{
    const QList<std::pair<const char*, QByteArray>> files = {
        {"trailing comma", R"({"historyLimit": 0, "historyDays": 0, "oneTimeCodeMinutes": 0,})"},
        {"limit as a text", R"({"historyLimit": "0", "oneTimeCodeMinutes": "0"})"},
        {"limit as a fraction", R"({"historyLimit": 0.0, "oneTimeCodeMinutes": 0.0})"},
        {"no keys at all", "{}"},
        {"limit as a Boolean", R"({"historyLimit": true})"},
        {"limit as a list", R"({"historyLimit": [0]})"},
        {"limit as a word", R"({"historyLimit": "unlimited"})"},
        {"limit with a fraction", R"({"historyLimit": 2.5})"},
        {"days as a Boolean", R"({"historyLimit": 0, "historyDays": true})"},
        {"days as an object", R"({"historyLimit": 0, "historyDays": {"days": 1}})"},
        {"code time as a word", R"({"historyLimit": 0, "oneTimeCodeMinutes": "soon"})"},
        {"purge time as a Boolean", R"({"historyLimit": 0, "autoPurgeMinutes": true})"},
        {"cut short", R"({"historyLimit": 0, "historyDays": )"},
        {"raw control character", "{\"historyLimit\": 0, \"mcpAlwaysAllowed\": [\"Claude\x1F"
                                  "claude.desktop\"]}"},
        {"not an object", "[0]"},
    };
    for (const auto& [name, contents] : files) {
        SCOPED_TRACE(name);
        QDir(storeFolder()).removeRecursively();
        const QList<ClipboardItem> stored = history();
        writeSealed("history.json", encodeClipboardItems(stored));
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();

        JsonPreferences settings(path, clock);
        auto manager = start(settings);
        for (const QString& text : {QStringLiteral("first copy"), QStringLiteral("second copy")}) {
            manager->captureText(text);
            manager->waitForBackgroundWork();
            QCoreApplication::sendPostedEvents();
        }
        scheduler.advance(30);

        EXPECT_EQ(manager->items().size(), stored.size() + 2);
        manager->saveHistory(true);
        EXPECT_EQ(storedItems().size(), stored.size() + 2);
    }
}

TEST_F(DamagedSettingsTest, DefaultsApplyToAHistoryTheyFit)
{
    // A new user: the default limit keeps its meaning.
    QList<ClipboardItem> items;
    for (int i = 0; i < 100; ++i)
        items << clip(QStringLiteral("clip %1").arg(i), clock.now().referenceSeconds() - i - 1);
    writeSealed("history.json", encodeClipboardItems(items));
    auto manager = makeManager();
    EXPECT_EQ(manager->historyLimit(), ClipboardManager::kDefaultHistoryLimit);
    manager->captureText("one more");
    manager->waitForBackgroundWork();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(manager->items().size(), 100);
    EXPECT_EQ(manager->items().first().content, "one more");
}

TEST_F(DamagedSettingsTest, AStoredLimitStillTrims)
{
    preferences.setValue(QStringLiteral("historyLimit"), QStringLiteral(" 50 "));
    QList<ClipboardItem> items;
    for (int i = 0; i < 80; ++i)
        items << clip(QStringLiteral("clip %1").arg(i), clock.now().referenceSeconds() - i - 1);
    writeSealed("history.json", encodeClipboardItems(items));
    auto manager = makeManager();
    EXPECT_EQ(manager->historyLimit(), 50);
    EXPECT_EQ(manager->items().size(), 50);
}

} // namespace
} // namespace pindra::test
