// Every way text from outside becomes a clip keeps to one limit and says so
// in one message.

#include "app/AppIntents.h"
#include "app/PindraServices.h"
#include "content/ClipTextLimit.h"
#include "content/editors/NewClipModel.h"
#include "mcp/MCPTools.h"
#include "support/HistoryFixture.h"

#include <QCoreApplication>

#include <functional>

using namespace pindra;
using namespace pindra::test;

namespace {

class ClipTextLimitPathsTest : public HistoryFixture {
protected:
    void SetUp() override
    {
        manager = makeManager();
        ClipboardManager::setShared(manager.get());
        manager->setNoticeShower([this](const QString& text) { notices << text; });
    }
    void TearDown() override { ClipboardManager::setShared(nullptr); }

    void settle()
    {
        manager->waitForBackgroundWork();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<ClipboardManager> manager;
    QStringList notices;
};

// What a path said: none when it kept the text.
using Path = std::function<std::optional<QString>(const QString&)>;

TEST_F(ClipTextLimitPathsTest, EveryPathKeepsTheLimitWithOneMessage)
{
    // Characters as people count them: an accent written apart belongs to
    // its letter, and white space around the text does not count.
    const QString atLimit = QStringLiteral(" \n") + QString(kClipTextLimit - 1, 'a') + QStringLiteral("e\u0301\n ");
    const QString oneOver = QStringLiteral("b") + atLimit.trimmed();
    const QString farOver(30 * 1000 * 1000, 'x');

    const std::pair<const char*, Path> paths[] = {
        {"desktop service",
         [this](const QString& text) -> std::optional<QString> {
             notices.clear();
             PindraServices(notifications).saveToPindra(text);
             settle();
             return notices.isEmpty() ? std::nullopt : std::optional(notices.join(u'|'));
         }},
        {"intent",
         [](const QString& text) -> std::optional<QString> {
             const auto result = AppIntents::saveClip(text);
             if (const auto* error = std::get_if<PindraIntentError>(&result))
                 return message(*error);
             return std::nullopt;
         }},
        {"AI tool",
         [this](const QString& text) -> std::optional<QString> {
             MCPTools tools({manager.get(), nullptr, clock});
             const QByteArray arguments = "{\"text\":\"" + text.toUtf8().replace("\n", "\\n") + "\"}";
             std::optional<MCPToolOutcome> outcome;
             tools.runTool(QStringLiteral("save_clip"), MCPToolArguments(arguments),
                           [&](MCPToolOutcome answer) { outcome = answer; });
             EXPECT_TRUE(outcome);
             return outcome && !outcome->ok ? std::optional(outcome->text) : std::nullopt;
         }},
        {"new-clip form, text",
         [this](const QString& text) -> std::optional<QString> {
             CreateClipModel form(
                 *manager, std::nullopt, [] {}, clock);
             form.setTextContent(text);
             EXPECT_EQ(form.canSave(), !form.limitNotice());
             form.saveClip();
             return form.limitNotice();
         }},
        {"new-clip form, code",
         [this](const QString& text) -> std::optional<QString> {
             CreateClipModel form(
                 *manager, std::nullopt, [] {}, clock);
             form.setSelectedCategory(NewClipCategory::code);
             form.setCodeContent(text);
             EXPECT_EQ(form.canSave(), !form.limitNotice());
             form.saveClip();
             return form.limitNotice();
         }},
    };
    const std::pair<const char*, const QString*> sizes[] = {
        {"at the limit", &atLimit}, {"one over", &oneOver}, {"far over", &farOver}};

    for (const auto& [pathName, path] : paths) {
        for (const auto& [sizeName, text] : sizes) {
            SCOPED_TRACE(std::string(pathName) + ", " + sizeName);
            manager->setItems({});
            const std::optional<QString> said = path(*text);
            settle();
            if (text == &atLimit) {
                EXPECT_EQ(said, std::nullopt);
                ASSERT_EQ(manager->items().size(), 1);
                EXPECT_TRUE(manager->items().first().content.contains(QStringLiteral("ae\u0301")));
            } else {
                EXPECT_EQ(said, QStringLiteral("That text is too long to save as a clip."));
                EXPECT_TRUE(manager->items().isEmpty());
            }
        }
    }
}

} // namespace
