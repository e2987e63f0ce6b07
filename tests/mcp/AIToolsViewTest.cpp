#include "mcp/views/AICapabilitiesSheet.h"
#include "mcp/views/AIToolsView.h"
#include "mcp/views/CodeBlock.h"

#include "AIToolsFixture.h"

#include "mcp/MCPLogStore.h"
#include "mcp/MCPSettings.h"

#include "core/SecureStore.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"
#include "support/Files.h"
#include "ui/DSButtons.h"
#include "ui/Gallery.h"
#include "ui/PageParts.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace pindra {
namespace {

const QString kCommand = test::kAIToolsCommand;

class AIToolsViewTest : public test::AIToolsFixture {
protected:
    void SetUp() override
    {
        AIToolsFixture::SetUp();
        clock.set(Date::fromDateTime(QDateTime::currentDateTimeUtc()));
    }
    AIToolsView* makeView()
    {
        return new AIToolsView({settings, log, approvals, setup, preferences, scheduler, cache, clock,
                                QLocale(QLocale::English, QLocale::UnitedStates)},
                               {pasteboard, scheduler, [this] { ++writes; }});
    }
    void logRequest(const QString& client, const QString& request, MCPLogEntry::Outcome outcome, double secondsAgo,
                    qint64 clips)
    {
        MCPLogEntry entry;
        entry.client = client;
        entry.request = request;
        entry.outcome = outcome;
        entry.date = clock.now().addingSeconds(-secondsAgo);
        entry.clipCount = clips;
        log.append(entry);
    }
    void everything()
    {
        installed << QStringLiteral("claude-desktop") << QStringLiteral("cursor") << QStringLiteral("code")
                  << QStringLiteral("dev.zed.Zed");
        write(".claude.json", "{}");
        write(".config/Claude/claude_desktop_config.json",
              QStringLiteral(R"({"mcpServers": {"pindra": {"command": "%1"}}})").arg(kCommand).toUtf8());
        write(".cursor/mcp.json", R"({"mcpServers": {"pindra": {"command": "/old/pindra"}}})");
        settings.setEnabled(true);
        logRequest(QStringLiteral("Claude in Claude"), QStringLiteral("Search for “invoice number”, up to 10 clips (from Mail, last 7 days)"),
                   MCPLogEntry::Outcome::allowed, 86400 * 2, 3);
        logRequest(QStringLiteral("Cursor"), QStringLiteral("Move the clip “Monday Tuesday” to Trash"),
                   MCPLogEntry::Outcome::denied, 3600, 0);
        logRequest(QStringLiteral("Claude Code in Terminal"), QStringLiteral("Read your 10 most recent clips"),
                   MCPLogEntry::Outcome::allowedByGrant, 120, 1);
        const MCPCaller claude{QStringLiteral("Claude"), MCPCaller::grantKeyOf(QStringLiteral("Claude"), QStringLiteral("claude-desktop"))};
        approvals.requestApproval(claude, QStringLiteral("Read one clip in full"), false, [](MCPApprovalCenter::Decision) {});
        approvals.answer(MCPApprovalCenter::Decision::allowAlways);
        const MCPCaller zed{QStringLiteral("Zed"), MCPCaller::grantKeyOf(QStringLiteral("Zed"), QStringLiteral("dev.zed.Zed"))};
        approvals.requestApproval(zed, QStringLiteral("Read one clip in full"), false, [](MCPApprovalCenter::Decision) {});
        approvals.answer(MCPApprovalCenter::Decision::allowForHour);
    }

    FakePasteboard pasteboard;
    int writes = 0;
};

TEST_F(AIToolsViewTest, SwitchAndTabsFollowTheStores)
{
    std::unique_ptr<AIToolsView> view(makeView());
    view->resize(1000, 700);
    view->show();
    EXPECT_FALSE(view->accessSwitch()->isChecked());
    EXPECT_EQ(view->accessSwitch()->accessibleName(), QStringLiteral("Allow AI apps to ask for clipboard access"));
    view->accessSwitch()->click();
    EXPECT_TRUE(settings.isEnabled());
    EXPECT_EQ(preferences.boolean(QStringLiteral("mcp.enabled")), true);

    view->model().setTab(AIToolsModel::Tab::activity);
    logRequest(QStringLiteral("Claude"), QStringLiteral("Read one clip in full"), MCPLogEntry::Outcome::allowed, 5, 1);
    bool found = false;
    for (QWidget* child : view->tabContent()->findChildren<QWidget*>()) {
        if (child->accessibleName().startsWith(QStringLiteral("Read one clip in full, Claude · ")))
            found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(AIToolsViewTest, CodeBlockCopiesOnceAndShowsTheCheckMarkForAWhile)
{
    CodeBlock block(QStringLiteral("claude mcp add pindra"), {pasteboard, scheduler, [this] { ++writes; }});
    block.copy();
    EXPECT_EQ(pasteboard.string(), QStringLiteral("claude mcp add pindra"));
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(block.isCopied());
    EXPECT_EQ(block.copyButton()->toolTip(), QStringLiteral("Copy"));
    scheduler.advance(1.0);
    block.copy();
    scheduler.advance(0.6);
    EXPECT_FALSE(block.isCopied()) << "the first copy's reset runs on time";
    scheduler.advance(1.0);
    EXPECT_FALSE(block.isCopied());

    AICapabilitiesSheet sheet({pasteboard, scheduler, {}}, {});
    ASSERT_EQ(sheet.codeBlocks().size(), 8);
    sheet.codeBlocks().at(2)->copy();
    EXPECT_EQ(pasteboard.string(),
              QStringLiteral("Use the error I copied from Terminal a few minutes ago and fix it in this project."));
    EXPECT_TRUE(sheet.codeBlocks().at(2)->isCopied());
    EXPECT_FALSE(sheet.codeBlocks().at(1)->isCopied());
}

// ---- Pictures ----------------------------------------------------------------

class AIToolsGalleryTest : public AIToolsViewTest {
protected:
    void picture(const QString& name, AIToolsModel::Tab tab, const std::function<void(AIToolsView*)>& prepare = {},
                 QSize size = {1000, 760})
    {
        for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
            const QString path = gallery::render(
                name, appearance, [&] { return makeView(); }, size,
                [&](QWidget* widget) {
                    auto* view = static_cast<AIToolsView*>(widget);
                    view->model().setTab(tab);
                    if (prepare)
                        prepare(view);
                    QCoreApplication::processEvents();
                },
                pageCardFill(), gallery::Settle::byPrepare);
            ASSERT_FALSE(path.isEmpty());
        }
    }
};

TEST_F(AIToolsGalleryTest, FirstVisit)
{
    picture(QStringLiteral("ai-tools-connect-empty"), AIToolsModel::Tab::connect);
    picture(QStringLiteral("ai-tools-permissions-empty"), AIToolsModel::Tab::permissions);
    picture(QStringLiteral("ai-tools-activity-empty"), AIToolsModel::Tab::activity);
}

TEST_F(AIToolsGalleryTest, SetUp)
{
    everything();
    picture(QStringLiteral("ai-tools-connect-full"), AIToolsModel::Tab::connect, [](AIToolsView* view) {
        for (const MCPClient& client : view->model().clients()) {
            if (client.id == QStringLiteral("cursor"))
                view->model().selectClient(client);
        }
    });
    picture(QStringLiteral("ai-tools-connect-zed-by-hand"), AIToolsModel::Tab::connect, [this](AIToolsView* view) {
        write(".config/zed/settings.json", "// comments\n{}");
        for (const MCPClient& client : view->model().clients()) {
            if (client.id == QStringLiteral("zed")) {
                view->model().selectClient(client);
                view->model().add(client);
            }
        }
    });
    picture(QStringLiteral("ai-tools-permissions-full"), AIToolsModel::Tab::permissions);
    picture(QStringLiteral("ai-tools-activity-full"), AIToolsModel::Tab::activity);
    picture(QStringLiteral("ai-tools-connect-1366x768"), AIToolsModel::Tab::connect, {}, QSize(1366 - 300, 768 - 120));
}

TEST_F(AIToolsGalleryTest, CapabilitiesSheet)
{
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        const QString path = gallery::render(
            QStringLiteral("ai-capabilities"), appearance,
            [&] { return new AICapabilitiesSheet({pasteboard, scheduler, {}}, {}); }, {},
            [](QWidget* widget) { static_cast<AICapabilitiesSheet*>(widget)->codeBlocks().first()->copy(); },
            pageCardFill(), gallery::Settle::byPrepare);
        ASSERT_FALSE(path.isEmpty());
    }
}

} // namespace
} // namespace pindra
