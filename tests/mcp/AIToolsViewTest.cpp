/*
 * Runs the AI tools page, its code blocks and the capabilities sheet as real widgets over the
 * fixture's stores, and checks what they show, how they are laid out and which changes are
 * animated. Input goes in through clicks, the view's model or the stores; results are read from
 * child widgets, accessible names, the fake pasteboard and running animations. Animation checks
 * look at what has started and then bring it to its end by hand instead of waiting. The last tests
 * render the same pages as pictures in a light and a dark appearance, with transitions finished
 * first so that the final state is drawn.
 */
#include "mcp/views/AICapabilitiesSheet.h"
#include "mcp/views/AIToolsView.h"
#include "mcp/views/CodeBlock.h"

#include "AIToolsFixture.h"

#include "mcp/MCPLogStore.h"
#include "support/Transitions.h"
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
#include "ui/SharedAppearanceGuard.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <memory>

namespace pindra {
namespace {

using test::isQuickEaseOut;
using test::isSpring;
using test::kAIToolsCommand;
using test::SharedAppearanceGuard;

// Brings every running transition under `root` to its end, by hand.
void endAnimations(QObject* root)
{
    // Tiles keep their colour change to themselves, so ending the transitions under the root would
    // not end it. Both calls are needed to bring a page to rest.
    for (AIToolsClientTile* tile : root->findChildren<AIToolsClientTile*>())
        tile->finishAnimation();
    test::finishTransitions(root);
}

// Gives the length of each running animation at any depth under `root`. Finished ones that still
// exist are left out. The colour changes of tiles do not show up here and are read from the tile
// itself.
QList<int> runningDurations(QObject* root)
{
    QList<int> durations;
    for (QVariantAnimation* run : root->findChildren<QVariantAnimation*>())
        if (run->state() == QAbstractAnimation::Running)
            durations.append(run->duration());
    return durations;
}

int ghostsUnder(QWidget* root)
{
    int count = 0;
    for (QWidget* child : root->findChildren<QWidget*>())
        if (child->objectName() == QStringLiteral("transitionGhost") && child->isVisible())
            ++count;
    return count;
}

class AIToolsViewTest : public test::AIToolsFixture {
protected:
    void SetUp() override
    {
        AIToolsFixture::SetUp();
        // Uses the real present time, unlike the model tests, so ages given to logRequest() count
        // back from the moment of the run.
        clock.set(Date::fromDateTime(QDateTime::currentDateTimeUtc()));
    }
    // Returns a new view that the caller owns. It refers to the fixture's stores, so it must be
    // gone before they are; the tests hold it in a local unique_ptr or hand it to the gallery.
    AIToolsView* makeView()
    {
        return new AIToolsView({settings, log, approvals, setup, preferences, scheduler, cache, clock,
                                QLocale(QLocale::English, QLocale::UnitedStates)},
                               {pasteboard, scheduler, [this] { ++writes; }});
    }
    // The age is given in seconds before the clock's present time. Since the newest request is the
    // last one appended, add older requests first.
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
    // Fills the stores for a page in full use: several installed clients, Claude connected, Cursor
    // outdated, access on, three requests and two grants. Call it before makeView() so that the
    // view's first reading finds it all.
    void everything()
    {
        installed << QStringLiteral("claude-desktop") << QStringLiteral("cursor") << QStringLiteral("code")
                  << QStringLiteral("dev.zed.Zed");
        write(".claude.json", "{}");
        write(".config/Claude/claude_desktop_config.json",
              QStringLiteral(R"({"mcpServers": {"pindra": {"command": "%1"}}})").arg(kAIToolsCommand).toUtf8());
        // The path differs from the setup's command, so Cursor shows as needing an update while
        // Claude counts as connected.
        write(".cursor/mcp.json", R"({"mcpServers": {"pindra": {"command": "/old/pindra"}}})");
        settings.setEnabled(true);
        // The three requests go in oldest first, at two days, one hour and two minutes, so append
        // order and date order agree.
        logRequest(QStringLiteral("Claude in Claude"),
                   QStringLiteral("Search for “invoice number”, up to 10 clips (from Mail, last 7 days)"),
                   MCPLogEntry::Outcome::allowed, 86400 * 2, 3);
        logRequest(QStringLiteral("Cursor"), QStringLiteral("Move the clip “Monday Tuesday” to Trash"),
                   MCPLogEntry::Outcome::denied, 3600, 0);
        logRequest(QStringLiteral("Claude Code in Terminal"), QStringLiteral("Read your 10 most recent clips"),
                   MCPLogEntry::Outcome::allowedByGrant, 120, 1);
        const MCPCaller claude{QStringLiteral("Claude"),
                               MCPCaller::grantKeyOf(QStringLiteral("Claude"), QStringLiteral("claude-desktop"))};
        // The first grant is answered before the second is asked for, because answer() does not
        // name the request it settles. One lasts and one runs for an hour, so the permissions page
        // has both kinds.
        approvals.requestApproval(claude, QStringLiteral("Read one clip in full"), false,
                                  [](MCPApprovalCenter::Decision) {});
        approvals.answer(MCPApprovalCenter::Decision::allowAlways);
        const MCPCaller zed{QStringLiteral("Zed"),
                            MCPCaller::grantKeyOf(QStringLiteral("Zed"), QStringLiteral("dev.zed.Zed"))};
        approvals.requestApproval(zed, QStringLiteral("Read one clip in full"), false,
                                  [](MCPApprovalCenter::Decision) {});
        approvals.answer(MCPApprovalCenter::Decision::allowForHour);
    }

    FakePasteboard pasteboard;
    // Counts calls of the callback passed along with the pasteboard, which a code block makes when
    // it copies.
    int writes = 0;
};

TEST_F(AIToolsViewTest, SwitchAndTabsFollowTheStores)
{
    std::unique_ptr<AIToolsView> view(makeView());
    view->resize(1000, 700);
    view->show();
    EXPECT_FALSE(view->accessSwitch()->isChecked());
    EXPECT_EQ(view->accessSwitch()->accessibleName(), QStringLiteral("Allow AI apps to ask for clipboard access"));
    // A click has to reach both the settings object and the stored preference, so access stays on
    // for settings made later over the same preferences.
    view->accessSwitch()->click();
    EXPECT_TRUE(settings.isEnabled());
    EXPECT_EQ(preferences.boolean(QStringLiteral("mcp.enabled")), true);

    // The activity tab is already open when the request is logged, so the row can only appear if
    // the page follows the log while it is shown.
    view->model().setTab(AIToolsModel::Tab::activity);
    logRequest(QStringLiteral("Claude"), QStringLiteral("Read one clip in full"), MCPLogEntry::Outcome::allowed, 5, 1);
    bool found = false;
    // The row is found by the name a screen reader gets: the request, then the client, then
    // details that vary with the time and are left out of the comparison.
    for (QWidget* child : view->tabContent()->findChildren<QWidget*>()) {
        if (child->accessibleName().startsWith(QStringLiteral("Read one clip in full, Claude · ")))
            found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(AIToolsViewTest, ShownAgainThePageStartsAfreshButKeepsItsTab)
{
    everything();
    write(".config/zed/settings.json", "{}");
    std::unique_ptr<AIToolsView> view(makeView());
    view->resize(1000, 700);
    view->show();
    // Remembered as the client a fresh page selects, to compare with after the page is shown
    // again.
    const QString first = view->model().clientID();
    for (const MCPClient& client : view->model().clients()) {
        if (client.id == QStringLiteral("zed")) {
            view->model().selectClient(client);
            view->model().add(client);
        }
    }
    // Asserted first, because the checks at the end would prove nothing if the selection and the
    // add's line had never changed.
    ASSERT_EQ(view->model().clientID(), QStringLiteral("zed"));
    ASSERT_FALSE(view->model().installMessage().isEmpty());
    view->model().setTab(AIToolsModel::Tab::permissions);
    // Hiding and showing the same view counts as a new visit: the selection returns to the first
    // choice and the add's line goes. The tab stays, since it is kept in the preferences.
    view->hide();
    view->show();
    EXPECT_EQ(view->model().clientID(), first);
    EXPECT_TRUE(view->model().installMessage().isEmpty());
    EXPECT_EQ(view->model().tab(), AIToolsModel::Tab::permissions);
}

TEST_F(AIToolsViewTest, CodeBlockCopiesOnceAndShowsTheCheckMarkForAWhile)
{
    CodeBlock block(QStringLiteral("claude mcp add pindra"), {pasteboard, scheduler, [this] { ++writes; }});
    block.copy();
    EXPECT_EQ(pasteboard.string(), QStringLiteral("claude mcp add pindra"));
    // One copy makes one callback. The button's tooltip stays "Copy" even while the check mark is
    // shown.
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(block.isCopied());
    EXPECT_EQ(block.copyButton()->toolTip(), QStringLiteral("Copy"));
    // The second copy comes at 1.0 seconds, and at 1.6 the mark is already gone. A repeated copy
    // therefore does not extend the wait begun by the first, and at 2.6 the later reset has
    // changed nothing.
    scheduler.advance(1.0);
    block.copy();
    scheduler.advance(0.6);
    EXPECT_FALSE(block.isCopied()) << "the first copy's reset runs on time";
    scheduler.advance(1.0);
    EXPECT_FALSE(block.isCopied());

    // The sheet gets an empty callback, so copying must also work without one. Copying the third
    // of its eight blocks marks that block and not its neighbour.
    AICapabilitiesSheet sheet({pasteboard, scheduler, {}}, {});
    ASSERT_EQ(sheet.codeBlocks().size(), 8);
    sheet.codeBlocks().at(2)->copy();
    EXPECT_EQ(pasteboard.string(),
              QStringLiteral("Use the error I copied from Terminal a few minutes ago and fix it in this project."));
    EXPECT_TRUE(sheet.codeBlocks().at(2)->isCopied());
    EXPECT_FALSE(sheet.codeBlocks().at(1)->isCopied());
}

TEST_F(AIToolsViewTest, ALongExamplePromptScrollsSidewaysWithNoBarOverItsLine)
{
    CodeBlock block(QStringLiteral("Search my Pindra clipboard for the invoice number I copied yesterday."),
                    {pasteboard, scheduler, {}});
    // At 240 pixels the prompt is wider than the box, which is what makes it scroll. The height
    // stays the one the block asks for.
    block.resize(240, block.sizeHint().height());
    block.show();
    QCoreApplication::processEvents();
    auto* field = block.findChild<QPlainTextEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->horizontalScrollBar()->isVisible());
    // A maximum above zero means there is text beyond the right edge to scroll to, although the
    // bar itself is hidden.
    EXPECT_GT(field->horizontalScrollBar()->maximum(), 0) << "the line still scrolls";
    // The whole line's height lies inside the field.
    const QRectF line = field->document()->documentLayout()->blockBoundingRect(field->document()->firstBlock());
    EXPECT_LE(line.bottom(), field->viewport()->height());
}

// A code block is a Tab stop only while its line is wider than the box
// (the keys then scroll it); the connect page's copy buttons say what each
// copies, no two alike.
TEST_F(AIToolsViewTest, CodeBlocksAreStopsOnlyWhenTheyScrollAndTheirCopyButtonsSayWhat)
{
    // Both texts get the same 240 pixels, so the width of the line alone decides whether Tab stops
    // there: the short command fits, the long prompt does not.
    for (const auto& [text, scrolls] : {std::pair{QStringLiteral("claude mcp add pindra"), false},
                                        std::pair{QStringLiteral("Search my Pindra clipboard for the invoice number "
                                                                 "I copied yesterday."),
                                                  true}}) {
        CodeBlock block(text, {pasteboard, scheduler, {}});
        block.resize(240, block.sizeHint().height());
        block.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(bool(block.field()->focusPolicy() & Qt::TabFocus), scrolls) << text.toStdString();
    }

    everything();
    std::unique_ptr<AIToolsView> view(makeView());
    view->resize(1000, 700);
    view->show();
    for (const MCPClient& client : view->model().clients()) {
        if (client.id == QStringLiteral("cursor"))
            view->model().selectClient(client);
    }
    QCoreApplication::processEvents();
    // Qt does not carry out deleteLater() in a plain processEvents() call made outside an event
    // loop. Without this, code blocks replaced by the new selection could still be found below and
    // count as doubles.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList names;
    for (CodeBlock* block : view->findChildren<CodeBlock*>())
        names << block->copyButton()->accessibleName();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        // "Copy " is five characters long, so a longer name has to say what is copied.
        EXPECT_TRUE(name.startsWith(QStringLiteral("Copy ")) && name.size() > 5) << name.toStdString();
        EXPECT_EQ(names.count(name), 1) << name.toStdString();
    }
}

TEST_F(AIToolsViewTest, OnlyChoosingAClientAnimatesAndReduceMotionTakesTheQuickEaseOut)
{
    using Change = AIToolsModel::Change;
    struct Case {
        Change change;
        bool reduce;
        std::optional<Animation> expected;
    };
    // Reduced motion swaps the spring for the quick ease-out when a client is chosen; it does not
    // take the animation away. Plain changes have no timing with either setting.
    const Case cases[] = {
        {Change::clientSelection, false, Animation::spring(0.2, 0.85)},
        {Change::clientSelection, true, Animation::dsQuick()},
        {Change::plain, false, std::nullopt},
        {Change::plain, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.change) << (c.reduce ? " with reduced motion" : ""));
        const std::optional<Animation> timing = AIToolsView::changeAnimation(c.change, c.reduce);
        // Both must have a timing or both must lack one. Past this point the expected value can be
        // read without a check of its own.
        ASSERT_EQ(timing.has_value(), c.expected.has_value());
        if (!timing)
            continue;
        EXPECT_EQ(timing->kind, c.expected->kind);
        EXPECT_EQ(timing->durationMs, c.expected->durationMs);
        EXPECT_DOUBLE_EQ(timing->response, c.expected->response);
        EXPECT_DOUBLE_EQ(timing->dampingFraction, c.expected->dampingFraction);
        EXPECT_DOUBLE_EQ(timing->blendDuration, 0);
    }
    EXPECT_TRUE(isSpring(AIToolsView::changeAnimation(Change::clientSelection, false)));
    EXPECT_TRUE(isQuickEaseOut(AIToolsView::changeAnimation(Change::clientSelection, true)));
}

TEST_F(AIToolsViewTest, ClientColumnsAreAtLeast128WideAnd8Apart)
{
    // The table agrees with (width + 8) / (128 + 8) rounded down, and at least 1. At 263 that is
    // 271 / 136, so one column; at 264 it is 272 / 136, exactly two. The extra 8 is there because
    // the last column needs no gap after it.
    const std::pair<int, int> cases[] = {{0, 1},   {127, 1}, {263, 1}, {264, 2}, {399, 2}, {400, 3},
                                         {535, 3}, {536, 4}, {640, 4}, {672, 5}, {1000, 7}};
    for (const auto& [width, columns] : cases)
        EXPECT_EQ(AIToolsView::clientColumns(width), columns) << width;
}

TEST_F(AIToolsViewTest, ClientGridTakesAsManyColumnsAsFit)
{
    everything();
    std::unique_ptr<AIToolsView> view(makeView());
    // Lets the view be shown and laid out without a window appearing on the screen.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    QSet<int> seen;
    for (const int pageWidth : {1000, 700, 560}) {
        SCOPED_TRACE(pageWidth);
        view->resize(pageWidth, 760);
        QCoreApplication::processEvents();
        QWidget* grid = view->findChild<QWidget*>(QStringLiteral("clientGrid"));
        ASSERT_NE(grid, nullptr);
        // Direct children only, so the list holds the grid's own tiles, and their order is taken
        // as the order of the cells.
        const QList<AIToolsClientTile*> tiles = grid->findChildren<AIToolsClientTile*>(QString(),
                                                                                       Qt::FindDirectChildrenOnly);
        ASSERT_GE(tiles.size(), 5);
        const int width = grid->width();
        // Worked out from the grid's own width, which is smaller than the page's where there are
        // margins, so the check uses the space the tiles really have.
        const int columns = AIToolsView::clientColumns(width);
        seen.insert(columns);
        for (int i = 0; i < tiles.size(); ++i) {
            const QRect box = tiles[i]->geometry();
            // Tiles fill row by row, so the first `columns` tiles sit at the top and the others do
            // not. With 4 columns, tile 4 is the first one of row 1.
            EXPECT_EQ(box.top() == 0, i < columns) << "tile " << i << " is in row " << i / columns;
            // One pixel under the nominal 128 is accepted, which leaves room for rounding when the
            // width is shared out.
            EXPECT_GE(box.width(), 127);
            if (i % columns == 0) {
                EXPECT_EQ(box.left(), 0);
            }
            if (i % columns == columns - 1) {
                // QRect::right() is the last pixel inside the box, so a tile that ends at the
                // grid's edge has width - 1 there.
                EXPECT_EQ(box.right(), width - 1) << "the columns fill the row";
            } else if (i + 1 < tiles.size()) {
                // For the same reason one more is taken off: a tile covering 0 to 135 followed by
                // one at 144 gives 144 - 135 - 1 = 8. The last tile of an unfilled row has no
                // neighbour and is skipped.
                EXPECT_EQ(tiles[i + 1]->geometry().left() - box.right() - 1, 8);
            }
        }
        // The grid ends right under its last row, with no spare space below and no tile cut off.
        EXPECT_EQ(grid->height(), tiles.last()->geometry().bottom() + 1);
    }
    EXPECT_GE(seen.size(), 2) << "a narrower page has fewer columns";
}

TEST_F(AIToolsViewTest, ChoosingATileMovesTheSelectionWithTheSpringOrTheQuickEaseOut)
{
    everything();
    write(".config/zed/settings.json", "// comments\n{}");
    SharedAppearanceGuard shared;
    // Looks a client up by id in the model's present list and gives an empty client if it is not
    // there.
    auto client = [](AIToolsView& view, const QString& id) {
        for (const MCPClient& c : view.model().clients())
            if (c.id == id)
                return c;
        return MCPClient();
    };
    // Skips hidden tiles. The comma after the name keeps a short name from matching a longer one:
    // "Claude, " does not match a tile whose name starts with "Claude Code, ".
    auto tileOf = [](AIToolsView& view, const QString& name) -> AIToolsClientTile* {
        for (auto* tile : view.findChildren<AIToolsClientTile*>())
            if (tile->isVisible() && tile->accessibleName().startsWith(name + QStringLiteral(", ")))
                return tile;
        return nullptr;
    };
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "with reduced motion" : "");
        // The page is built with the opposite setting, so a view that remembered the value from
        // its construction would animate with the wrong timing and fail below.
        shared.appearance.setReduceMotion(!reduce);
        std::unique_ptr<AIToolsView> view(makeView());
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(1000, 900);
        view->show();
        QCoreApplication::processEvents();
        // The setting is read at the change, not when the page is built.
        shared.appearance.setReduceMotion(reduce);
        const int duration = AIToolsView::changeAnimation(AIToolsModel::Change::clientSelection, reduce)->durationMs;

        // An add shows its line at once.
        view->model().selectClient(client(*view, QStringLiteral("zed")));
        // Ends what the selection of Zed started, so that anything running after the add would
        // have to come from the add.
        endAnimations(view.get());
        // The add's line must be in place with no fade and no ghost. It is also what has to fade
        // out when another tile is chosen next.
        view->model().add(client(*view, QStringLiteral("zed")));
        QCoreApplication::processEvents();
        EXPECT_TRUE(runningDurations(view.get()).isEmpty());
        EXPECT_EQ(ghostsUnder(view.get()), 0);

        // Choosing another tile: both tiles change colour, the new detail
        // fades in and the add's line fades out, all with one timing.
        AIToolsClientTile* cursor = tileOf(*view, QStringLiteral("Cursor"));
        ASSERT_NE(cursor, nullptr);
        cursor->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(view->model().selectedClient().id, QStringLiteral("cursor"));
        // Two transitions are expected: the detail of Cursor fading in and the line of Zed's add
        // fading out. The colour changes of the tiles are counted separately below.
        const QList<int> durations = runningDurations(view.get());
        EXPECT_EQ(durations.size(), 2) << "the detail and the add's line";
        for (const int d : durations)
            EXPECT_EQ(d, duration);
        int changing = 0;
        for (AIToolsClientTile* tile : view->findChildren<AIToolsClientTile*>()) {
            // Skips tiles that are hidden or at rest, which leaves the one that lost the selection
            // and the one that gained it.
            if (!tile->isVisible() || !tile->runningAnimation())
                continue;
            ++changing;
            EXPECT_EQ(tile->runningAnimation()->durationMs, duration);
            EXPECT_TRUE(reduce ? isQuickEaseOut(tile->runningAnimation()) : isSpring(tile->runningAnimation()));
        }
        EXPECT_EQ(changing, 2) << "the tile left and the tile chosen change colour";
        EXPECT_EQ(ghostsUnder(view.get()), 1);
        // The view must drop the mark of an animated change as soon as it has been applied;
        // otherwise the next plain change would be animated too.
        EXPECT_TRUE(view->shownChange() == std::nullopt) << "nothing is left animated afterwards";
        endAnimations(view.get());
        EXPECT_TRUE(runningDurations(view.get()).isEmpty());
        EXPECT_EQ(ghostsUnder(view.get()), 0);

        // Other changes show at once.
        view->model().setTab(AIToolsModel::Tab::permissions);
        // Going to another tab and back brings up the connect page's content again, and the
        // refresh reads the client list again. Neither may start a transition.
        view->model().setTab(AIToolsModel::Tab::connect);
        view->model().refreshClients();
        QCoreApplication::processEvents();
        EXPECT_TRUE(runningDurations(view.get()).isEmpty());
        for (AIToolsClientTile* tile : view->findChildren<AIToolsClientTile*>())
            EXPECT_FALSE(tile->isVisible() && tile->runningAnimation().has_value());
    }
}

TEST_F(AIToolsViewTest, CheckMarkComesAndGoesWithTheTimingReadAtEachChange)
{
    SharedAppearanceGuard shared;
    CodeBlock block(QStringLiteral("claude mcp add pindra"), {pasteboard, scheduler, {}});
    block.setAttribute(Qt::WA_DontShowOnScreen);
    block.resize(400, 60);
    block.show();
    // The first showing is not a change, so the block starts at rest.
    EXPECT_FALSE(block.runningAnimation().has_value());

    block.copy();
    ASSERT_TRUE(isSpring(block.runningAnimation()));
    EXPECT_DOUBLE_EQ(block.runningAnimation()->response, 0.2);
    EXPECT_DOUBLE_EQ(block.runningAnimation()->dampingFraction, 0.85);
    // The leaving symbol lives on as a ghost while the button already carries the new one, which
    // is why symbol() reads "checkmark" before the fade is over.
    EXPECT_EQ(ghostsUnder(&block), 1) << "the copy symbol fades out as the check mark fades in";
    EXPECT_EQ(block.copyButton()->symbol(), QStringLiteral("checkmark"));
    endAnimations(&block);
    EXPECT_FALSE(block.runningAnimation().has_value());
    // The effect used for the fade has to come off at the end, and the ghost with it, so the
    // button is drawn plainly again.
    EXPECT_EQ(block.copyButton()->graphicsEffect(), nullptr);
    EXPECT_EQ(ghostsUnder(&block), 0);

    // Switched between the copy and its reset, so one block shows both timings: the mark came with
    // the spring and leaves with the quick ease-out.
    shared.appearance.setReduceMotion(true);
    // Advancing by exactly this interval is enough for the reset to run.
    scheduler.advance(CodeBlock::kCopiedSeconds);
    EXPECT_FALSE(block.isCopied());
    EXPECT_EQ(block.copyButton()->symbol(), QStringLiteral("doc.on.doc"));
    EXPECT_TRUE(isQuickEaseOut(block.runningAnimation())) << "the reset reads the setting anew";
    endAnimations(&block);
    EXPECT_FALSE(block.runningAnimation().has_value());
}

// ---- Pictures ----------------------------------------------------------------

class AIToolsGalleryTest : public AIToolsViewTest {
protected:
    // Renders one tab in both appearances. Each picture gets a new view, but the stores are
    // shared, so `prepare` runs twice over the same files and settings and must cope with what its
    // first run left behind.
    void picture(const QString& name, AIToolsModel::Tab tab, const std::function<void(AIToolsView*)>& prepare = {},
                 QSize size = {1000, 760})
    {
        for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
            const QString path = gallery::render(
                name, appearance, [&] { return makeView(); }, size,
                [&](QWidget* widget) {
                    // The cast holds because the factory passed above returns what makeView()
                    // made.
                    auto* view = static_cast<AIToolsView*>(widget);
                    view->model().setTab(tab);
                    if (prepare)
                        prepare(view);
                    // Pending layout and paint events run first, then the animations are ended, so
                    // that no half-faded part gets into the picture.
                    QCoreApplication::processEvents();
                    endAnimations(view);
                },
                pageCardFill(), gallery::Settle::byPrepare);
            // An empty path means that no picture was made. In a helper, ASSERT leaves this
            // function only, so the calling test goes on to its next picture.
            ASSERT_FALSE(path.isEmpty());
        }
    }
};

TEST_F(AIToolsGalleryTest, FirstVisit)
{
    // Nothing has been put into the stores, so these three show the tabs as a new user finds them.
    picture(QStringLiteral("ai-tools-connect-empty"), AIToolsModel::Tab::connect);
    picture(QStringLiteral("ai-tools-permissions-empty"), AIToolsModel::Tab::permissions);
    picture(QStringLiteral("ai-tools-activity-empty"), AIToolsModel::Tab::activity);
}

TEST_F(AIToolsGalleryTest, SetUp)
{
    everything();
    // Cursor's entry names an old command, so this picture has the outdated state in its detail
    // part.
    picture(QStringLiteral("ai-tools-connect-full"), AIToolsModel::Tab::connect, [](AIToolsView* view) {
        for (const MCPClient& client : view->model().clients()) {
            if (client.id == QStringLiteral("cursor"))
                view->model().selectClient(client);
        }
    });
    picture(QStringLiteral("ai-tools-connect-zed-by-hand"), AIToolsModel::Tab::connect, [this](AIToolsView* view) {
        // Written again for each appearance, so both adds start from the same file and not from
        // what an earlier one may have left there.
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
    // Comes to 1066 by 648: the named screen size less 300 in width and 120 in height.
    picture(QStringLiteral("ai-tools-connect-1366x768"), AIToolsModel::Tab::connect, {}, QSize(1366 - 300, 768 - 120));
    // A narrow dashboard: fewer tile columns.
    picture(QStringLiteral("ai-tools-connect-narrow"), AIToolsModel::Tab::connect, {}, QSize(860, 760));
}

TEST_F(AIToolsGalleryTest, CapabilitiesSheet)
{
    // Has its own loop because picture() builds the tools page and chooses a tab on it, and the
    // sheet is another widget without tabs.
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        const QString path = gallery::render(
            QStringLiteral("ai-capabilities"), appearance,
            [&] {
                return new AICapabilitiesSheet({pasteboard, scheduler, {}}, {});
            },
            {},
            [](QWidget* widget) {
                // Copies the first block so that the picture shows the check mark beside the plain
                // copy symbols. The scheduler is not advanced, so the mark is not reset before the
                // picture is taken.
                static_cast<AICapabilitiesSheet*>(widget)->codeBlocks().first()->copy();
                endAnimations(widget);
            },
            pageCardFill(), gallery::Settle::byPrepare);
        ASSERT_FALSE(path.isEmpty());
    }
}

} // namespace
} // namespace pindra
