/*
 * Follows the approval card from its wording to its window. A content value turns a request into a
 * title, buttons and a countdown. The view model fills that value from the center and the clock,
 * and holds answers back until the card has been fully shown for half a second. The prompt widget
 * draws the content and reports clicks and keys, and the host shows it in a floating panel when
 * the center asks. Countdown and input delay are moved by hand through the scheduler, while window
 * fades are waited for or finished explicitly.
 */
#include "mcp/views/MCPApprovalPanelHost.h"
#include "mcp/views/MCPApprovalPrompt.h"
#include "mcp/views/MCPApprovalView.h"
#include "mcp/views/MCPApprovalViewModel.h"

#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualScheduler.h"
#include "ui/DSButtons.h"
#include "ui/DSPanel.h"
#include "ui/FloatingPanelWindow.h"
#include "platform/fake/FakeCompositor.h"
#include "ui/ClampedText.h"
#include "ui/Gallery.h"
#include "mcp/MCPRequestSummary.h"
#include "mcp/MCPServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include "support/Transitions.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace pindra {
namespace {

using Decision = MCPApprovalDecision;
using Content = MCPApprovalPromptContent;

QStringList buttonTexts(const QList<Content::Button>& buttons)
{
    QStringList texts;
    for (const auto& button : buttons)
        texts << button.text;
    return texts;
}

TEST(MCPApprovalPromptContentTest, ReadsAndWritesOfferTheirAnswers)
{
    // The fields are the client, the summary, whether it is a write, how many requests wait behind
    // it and the seconds left.
    Content read{"Claude", "Read one clip in full", false, 0, 42};
    EXPECT_EQ(read.title(), "Claude wants to read your clipboard");
    EXPECT_EQ(read.reassurance(), "Passwords, keys and tokens are never shared.");
    EXPECT_EQ(read.reassuranceSymbol(), "lock.shield");
    EXPECT_EQ(buttonTexts(read.buttons()), QStringList({"Deny", "For 1 Hour", "Always", "Allow Once"}));
    const QList<Content::Button> buttons = read.buttons();
    EXPECT_EQ(buttons[0],
              (Content::Button{"Deny", Decision::deny, Content::ButtonStyle::ghost, Content::ButtonKey::cancel, {}}));
    EXPECT_EQ(buttons[1].decision, Decision::allowForHour);
    EXPECT_EQ(buttons[2].decision, Decision::allowAlways);
    EXPECT_EQ(buttons[2].help, "Don't ask again for Claude. Revoke it in AI Tools.");
    EXPECT_EQ(
        buttons[3],
        (Content::Button{
            "Allow Once", Decision::allowOnce, Content::ButtonStyle::primary, Content::ButtonKey::defaultAction, {}}));

    Content write{"Cursor", "Move a clip to Trash", true, 2, 7};
    EXPECT_EQ(write.title(), "Cursor wants to change your clipboard");
    EXPECT_EQ(write.reassurance(), "Deleted clips go to Trash, where you can restore them.");
    EXPECT_EQ(write.reassuranceSymbol(), "arrow.uturn.backward");
    // A write has no "For 1 Hour", as an hour's grant covers reads only, and its last button says
    // just "Allow".
    EXPECT_EQ(buttonTexts(write.buttons()), QStringList({"Deny", "Always", "Allow"}));
}

TEST(MCPApprovalPromptContentTest, WaitingLineAndCountdown)
{
    // A count below zero reads like zero, so the line never shows a negative number of requests.
    const QList<std::pair<qint64, QString>> waiting{
        {-1, "Answer to continue"}, {0, "Answer to continue"}, {1, "1 more waiting"}, {2, "2 more waiting"}};
    for (const auto& [count, text] : waiting)
        EXPECT_EQ((Content{"c", "s", false, count, 0}).waitingLine(), text);
    EXPECT_EQ((Content{"c", "s", false, 0, 60}).countdown(), "60s");
    // Seconds below zero are shown as 0, which happens when a request waited longer than a minute
    // before its turn.
    EXPECT_EQ((Content{"c", "s", false, 0, -3}).countdown(), "0s");
}

class MCPApprovalViewModelTest : public ::testing::Test {
protected:
    InMemoryPreferences preferences;
    FakeClock clock;
    ManualScheduler scheduler{clock};
    // The model is built on the center and so comes after it; it is destroyed first, while the
    // center still exists.
    MCPApprovalCenter center{{preferences, clock, scheduler, nullptr}};
    MCPApprovalViewModel model{center, clock, scheduler};
};

TEST_F(MCPApprovalViewModelTest, NothingOnScreenStillDraws)
{
    // With no request the model gives a placeholder client and zeros instead of failing, so a view
    // can be built before anything was asked.
    EXPECT_EQ(model.content(), (Content{"An AI app", "", false, 0, 0}));
}

TEST_F(MCPApprovalViewModelTest, TheCountdownRunsFromTheRequestsArrival)
{
    center.requestApproval({"A", std::nullopt}, "first", false, [](Decision) {});
    clock.advance(25);
    center.requestApproval({"B", std::nullopt}, "second", true, [](Decision) {});
    model.startTicking();
    // A arrived at 0 and the clock stands at 25, so 60 - 25 = 35 seconds are left, with B queued
    // behind it.
    EXPECT_EQ(model.content(), (Content{"A", "first", false, 1, 35}));

    int changes = 0;
    QObject::connect(&model, &MCPApprovalViewModel::changed, [&] { ++changes; });
    scheduler.advance(0.5);
    EXPECT_EQ(model.secondsLeft(), 35) << "ticks once a second only";
    scheduler.advance(0.5);
    EXPECT_EQ(model.secondsLeft(), 34);
    // Only the full second sent a change; the half second before it sent none.
    EXPECT_EQ(changes, 1);

    // The second request waited 31 seconds: it starts at 29 and shows 0
    // until its own time-out, a full minute after it was shown.
    scheduler.advance(30);
    center.answer(Decision::deny);
    EXPECT_EQ(model.content().client, "B");
    EXPECT_EQ(model.content().queuedCount, 0);
    EXPECT_EQ(model.secondsLeft(), 29);
    // Counted from A's arrival, this moves the clock from 56 to 96 seconds. B arrived at 25 and is
    // 71 seconds old, so its countdown is held at 0. Its time-out runs from the moment it was
    // shown and is due at 56 + 60 = 116, which the next 20 seconds reach.
    scheduler.advance(40);
    EXPECT_EQ(model.secondsLeft(), 0);
    EXPECT_TRUE(center.current());
    scheduler.advance(20);
    EXPECT_FALSE(center.current());

    model.stopTicking();
    // The center has nothing on screen and so no time-out running; anything still pending would be
    // the model's own tick.
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(MCPApprovalPromptTest, ButtonsAnswerOnceAndKeysActInItsWindow)
{
    QList<Decision> answers;
    // The callback only collects decisions. There is no center behind the prompt here, so the card
    // stays as it is after an answer.
    MCPApprovalPrompt prompt(Content{"Claude", "Read one clip in full", false, 0, 12},
                             [&](Decision decision) { answers << decision; });
    prompt.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&prompt));
    QStringList texts;
    for (DSButton* button : prompt.buttons())
        texts << button->text();
    EXPECT_EQ(texts, QStringList({"Deny", "For 1 Hour", "Always", "Allow Once"}));
    EXPECT_EQ(prompt.buttons()[2]->toolTip(), "Don't ask again for Claude. Revoke it in AI Tools.");
    EXPECT_EQ(prompt.countdownText(), "12s");

    // The countdown sits right after "Deny"; the rest is pushed to the end.
    prompt.adjustSize();
    // Lets the layout settle, as the geometry compared below is only right once the buttons have
    // been placed.
    QApplication::processEvents();
    const QList<DSButton*>& buttons = prompt.buttons();
    EXPECT_LT(buttons[0]->geometry().right(), buttons[1]->geometry().left());
    // The button's right edge is mapped into the prompt's coordinates, because geometry() is
    // relative to the direct parent. It should lie 16 pixels inside the card's width, give or take
    // one for rounding.
    EXPECT_NEAR(buttons[3]->mapTo(&prompt, QPoint(buttons[3]->width(), 0)).x(), MCPApprovalPrompt::kWidth - 16, 1);

    // The prompt passes on each click and does not stop after the first. Holding back early
    // answers is the view model's task.
    for (DSButton* button : buttons)
        QTest::mouseClick(button, Qt::LeftButton, {}, button->frameRect().center().toPoint());
    EXPECT_EQ(answers,
              QList<Decision>({Decision::deny, Decision::allowForHour, Decision::allowAlways, Decision::allowOnce}));

    prompt.activateWindow();
    // activateWindow() only asks the window system, so Qt is also told directly that this is its
    // active window before keys are sent.
    QApplication::setActiveWindow(&prompt);
    answers.clear();
    // Escape stands for the button with the cancel key, "Deny", and Return for the one with the
    // default action, "Allow Once".
    QTest::keyClick(&prompt, Qt::Key_Escape);
    QTest::keyClick(&prompt, Qt::Key_Return);
    EXPECT_EQ(answers, QList<Decision>({Decision::deny, Decision::allowOnce}));

    // The new content has three buttons instead of four, so the list is fetched again from here on
    // and the earlier button pointers are not used.
    prompt.setContent(Content{"Cursor", "Move a clip to Trash", true, 2, 3});
    texts.clear();
    for (DSButton* button : prompt.buttons())
        texts << button->text();
    EXPECT_EQ(texts, QStringList({"Deny", "Always", "Allow"}));
    QApplication::processEvents();
    EXPECT_GT(prompt.buttons()[1]->geometry().left() - prompt.buttons()[0]->geometry().right(), 80)
        << "no flexible space after the countdown";
    EXPECT_EQ(prompt.titleText(), "Cursor wants to change your clipboard");
    EXPECT_EQ(prompt.waitingText(), "2 more waiting");
}

TEST(MCPApprovalPromptTest, LongTextsAreClampedSoTheCardKeepsItsSize)
{
    const QString longText = QString("word ").repeated(200);
    MCPApprovalPrompt shortPrompt(Content{"Claude", "Short", false, 0, 60}, [](Decision) {});
    MCPApprovalPrompt longPrompt(Content{longText, longText, false, 0, 60}, [](Decision) {});
    // Both cards are measured at the same fixed width, so the difference comes from the texts
    // alone. A thousand characters may add three lines, which at under 20 pixels each stays below
    // 60.
    const int grown = longPrompt.heightForWidth(MCPApprovalPrompt::kWidth)
                      - shortPrompt.heightForWidth(MCPApprovalPrompt::kWidth);
    // One more title line and two more summary lines at most.
    EXPECT_GT(grown, 0);
    EXPECT_LT(grown, 3 * 20);
}

// However long the name and the query a client gives, the card's own words
// stay whole: the client's texts give way, inside their quotes.
TEST(MCPApprovalPromptTest, TheClientsTextsGiveWaySoTheCardsWordsStayWhole)
{
    // Wide letters make the texts overflow as early as possible: 40 for the name and the board, 80
    // for the clip's text.
    const QString wide = QString(40, u'W');
    const QString summary = approvalSummary(
        "save_clip",
        MCPToolArguments(QJsonDocument(QJsonObject{{"text", wide + wide}, {"board", wide}, {"pinned", true}})
                             .toJson(QJsonDocument::Compact)),
        nullptr);
    for (const bool isWrite : {false, true}) {
        MCPApprovalPrompt prompt(Content{MCPServer::clientLabel(wide, QString(20, u'M')), summary, isWrite, 0, 60},
                                 [](Decision) {});
        const QString title = prompt.titleText();
        // U+201C opens the quote and U+2068 starts a directional isolate, so the client's letters
        // cannot reorder the words around them. U+2069 ends the isolate before the closing quote.
        EXPECT_TRUE(title.startsWith(QStringLiteral("An app calling itself \u201C\u2068WWW"))) << title.toStdString();
        EXPECT_TRUE(title.endsWith(isWrite ? QStringLiteral("wants to change your clipboard")
                                           : QStringLiteral("wants to read your clipboard")))
            << title.toStdString();
        for (ClampedText* text : prompt.findChildren<ClampedText*>()) {
            // The prompt's clamped texts are the title and the summary. They are told apart by
            // content, as each has its own width and line limit.
            const bool isTitle = text->text() == title;
            const int width = isTitle ? MCPApprovalPrompt::kTitleWidth : MCPApprovalPrompt::kSummaryWidth;
            const int lines = isTitle ? MCPApprovalPrompt::kTitleLines : MCPApprovalPrompt::kSummaryLines;
            // Lays the finished text out again in the widget's own font and width. If it needed
            // more lines than allowed, the widget would cut it, and the card's closing words with
            // it.
            EXPECT_LE(clampedLines(text->text(), text->font(), width, 0).size(), lines) << text->text().toStdString();
            if (!isTitle) {
                // Two endings are right. Either the board name is there in full, or it was
                // shortened with an ellipsis (U+2026) inside its quotes. In both cases the
                // isolate, the quote and the bracket are closed.
                EXPECT_TRUE(text->text().endsWith(QStringLiteral("\u2069\u201D (pinned, on \u201C\u2068") + wide
                                                  + QStringLiteral("\u2069\u201D)"))
                            || text->text().endsWith(QStringLiteral("\u2026\u2069\u201D)")))
                    << text->text().toStdString();
            }
        }
    }
}

TEST_F(MCPApprovalViewModelTest, TheFrameGrowsOnlyWhenTheCardNeedsIt)
{
    MCPApprovalView view(model);
    EXPECT_EQ(view.height(), MCPApprovalView::kHeight);
    const QString longText = QString("word ").repeated(200);
    // The view already exists when the request arrives, and no events are processed in between, so
    // its height has to follow the model's change at once.
    center.requestApproval({longText, std::nullopt}, longText, false, [](Decision) {});
    EXPECT_GE(view.height(), MCPApprovalView::kHeight);
    EXPECT_LE(view.cardRect().bottom(), view.height()) << "the answers are cut off";
}

TEST_F(MCPApprovalViewModelTest, AnswersCountOnlyHalfASecondAfterTheCardIsFullyShown)
{
    std::optional<Decision> first;
    // A stays on screen until an answer counts; B is queued so that the end of the test can check
    // that the wait starts anew for the next request.
    center.requestApproval({"A", "A"}, "first", false, [&](Decision decision) { first = decision; });
    center.requestApproval({"B", "B"}, "second", true, [](Decision) {});
    struct Step {
        const char* name;
        std::function<void()> before;
        bool counts;
    };
    // The steps run in order on one model, each building on the time and state left by the one
    // before. An answer counts from 0.5 seconds after the last cardFullyShown(): 0.49 is too
    // early, and the further 0.01 is enough.
    const QList<Step> steps{
        {"while fading in", [] {}, false},
        {"at once when fully shown", [&] { model.cardFullyShown(); }, false},
        {"just before half a second", [&] { scheduler.advance(0.49); }, false},
        {"shown again restarts the wait",
         [&] {
             // Presenting again drops the first wait. The 0.2 seconds bring the time since the
             // first full showing to 0.69, which would have been enough without the restart.
             model.cardPresenting();
             scheduler.advance(0.2);
         },
         false},
        {"fully shown again",
         [&] {
             model.cardFullyShown();
             scheduler.advance(0.49);
         },
         false},
        {"half a second after", [&] { scheduler.advance(0.01); }, true},
    };
    for (const auto& step : steps) {
        step.before();
        EXPECT_EQ(model.acceptsAnswers(), step.counts) << step.name;
        // An answer is tried at each step, so an early one must not only be refused but also leave
        // the request waiting for a later one.
        model.answer(Decision::allowAlways);
        EXPECT_EQ(first.has_value(), step.counts) << step.name;
    }
    EXPECT_EQ(first, Decision::allowAlways);

    // The next request on the card waits for its own showing.
    EXPECT_EQ(model.content().client, "B");
    // The test has not called cardPresenting() for B; the change of request alone makes the model
    // refuse answers again.
    EXPECT_FALSE(model.acceptsAnswers());
    model.answer(Decision::allowOnce);
    EXPECT_EQ(center.current()->client, "B");
    model.cardFullyShown();
    scheduler.advance(0.5);
    model.answer(Decision::allowOnce);
    EXPECT_FALSE(center.current());
}

// Adds nothing to the fixture; it only gives the panel tests a suite name of their own.
class MCPApprovalPanelTest : public MCPApprovalViewModelTest { };

// Gives -1 when the host has no view yet. No panel has that height, so a comparison fails plainly
// instead of reading through a null pointer.
int viewHeight(const MCPApprovalPanelHost& host)
{
    return host.view() ? host.view()->height() : -1;
}

TEST_F(MCPApprovalPanelTest, ThePanelSitsTopRightAndFollowsTheCentre)
{
    // The available area ends at 1920 and starts 30 down. The panel begins at 1920 - 376 = 1544,
    // so its 360 pixels end 16 short of the right edge, and its top is 30 + 12 = 42. Without a
    // height argument it is 240 high.
    EXPECT_EQ(MCPApprovalPanelHost::panelFrame(QRect(0, 30, 1920, 1050)), QRect(1920 - 376, 42, 360, 240));

    MCPApprovalPanelHost host(center, clock, scheduler);
    // The host is local to the test while the center belongs to the fixture and lives longer, so
    // the center is given a null panel before the host is destroyed.
    center.setPanel(&host);
    center.requestApproval({"Claude", std::nullopt}, "See the names of your boards", false, [](Decision) {});
    FloatingPanelWindow* panel = host.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->width(), 360);
    EXPECT_EQ(panel->height(), viewHeight(host));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The height passed in is the panel's own, so this checks its place and width; the height
        // was compared with the view's above.
        EXPECT_EQ(panel->geometry(), MCPApprovalPanelHost::panelFrame(screen->availableGeometry(), panel->height()));
    }
    EXPECT_FALSE(panel->isActiveWindow()) << "shown without taking the keys";
    MCPApprovalView* view = host.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->prompt()->titleText(), "Claude wants to read your clipboard");
    EXPECT_EQ(view->cardRect().top(), 0);
    EXPECT_EQ(view->cardRect().width(), 360);
    // Waits for the fade-in to finish. The half second before answers count starts when the card
    // is fully shown, so moving the scheduler earlier would not open the card for clicks.
    QTRY_COMPARE(panel->windowOpacity(), 1.0);

    // A click as soon as the card is shown does nothing...
    view->prompt()->buttons().first()->click();
    EXPECT_TRUE(center.current());
    // ...half a second later the card's answer goes to the centre; the
    // panel fades out after the last.
    scheduler.advance(MCPApprovalViewModel::kInputDelaySeconds);
    view->prompt()->buttons().first()->click();
    EXPECT_FALSE(center.current());
    // The panel is still fading out, but the center has no request any more, so the card already
    // shows the placeholder client.
    EXPECT_EQ(view->prompt()->titleText(), "An AI app wants to read your clipboard");
    // Presented again while fading out: it stays.
    center.requestApproval({"Cursor", std::nullopt}, "Move a clip to Trash", true, [](Decision) {});
    // Runs the transitions to their end. Had the fade-out gone on, the panel would be hidden now.
    test::finishTransitions(&host);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowOpacity(), 1.0);
    // Answered at the center, not through the card, so the input delay plays no part.
    center.answer(Decision::deny);
    QTRY_VERIFY(!panel->isVisible());
    center.setPanel(nullptr);
}

TEST_F(MCPApprovalPanelTest, WithoutACompositorTheWindowIsCutToTheCard)
{
    FakeCompositor compositor(false);
    // The compositor is shared by the whole process, so the fake one is set before the host builds
    // its panel. It is a local object and is taken out again at the end, or later tests would use
    // a dangling pointer.
    Compositor::setShared(&compositor);
    MCPApprovalPanelHost host(center, clock, scheduler);
    center.setPanel(&host);
    center.requestApproval({"Claude", std::nullopt}, "See the names of your boards", false, [](Decision) {});
    FloatingPanelWindow* panel = host.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isOpaque());
    const QRect card = host.view()->cardRect();
    EXPECT_EQ(card.topLeft(), QPoint(0, 0));
    EXPECT_EQ(card.width(), MCPApprovalView::kWidth);
    // Below a short card nothing of the window is left to show black.
    const QRegion shape = panel->mask();
    // The first point lies on the left edge at half height, away from the rounded corners, and
    // must belong to the window. The second lies just below the card and must not.
    EXPECT_TRUE(shape.contains(QPoint(0, card.height() / 2)));
    EXPECT_FALSE(shape.contains(QPoint(card.width() / 2, card.height() + 2)));
    const QImage picture = panel->grab().toImage();
    // Alpha 255 near the card's edge means that the window paints its full ground there and does
    // not count on blending with what is behind it.
    EXPECT_EQ(qAlpha(picture.pixel(1, card.height() / 2)), 255);
    // Saves the card's part of the picture for looking at; nothing is compared with it.
    picture.copy(QRect(QPoint(0, 0), card.size())).save(gallery::directory() + "/mcp-approval-no-compositor.png");
    center.answer(Decision::deny);
    center.setPanel(nullptr);
    Compositor::setShared(nullptr);
}

TEST_F(MCPApprovalPanelTest, Gallery)
{
    const auto card = [](const Content& content) {
        // Returns a function that builds the card, so each call makes fresh widgets. The content
        // is copied into it, because it is called after card() has returned.
        return [content] {
            auto* frame = new QWidget;
            frame->setFixedSize(MCPApprovalView::kWidth + 60, MCPApprovalView::kHeight);
            auto* chrome = new PanelChrome(PanelChrome::Context::floating, MCPApprovalView::kCornerRadius,
                                           new MCPApprovalPrompt(content, [](Decision) {}), frame);
            // The frame has no layout, so the chrome has to be sized to its content by hand.
            chrome->adjustSize();
            return frame;
        };
    };
    const Content read{"Claude (Terminal)", "Search for “invoice”, up to 10 clips (from Mail, last 7 days)", false, 0,
                       42};
    const Content write{"Cursor", "Move the clip “Monday Tuesday” to Trash", true, 2, 7};
    EXPECT_TRUE(gallery::checkPictures(gallery::renderBoth("mcp-approval-read", card(read))));
    EXPECT_TRUE(gallery::checkPictures(gallery::renderBoth("mcp-approval-write", card(write))));
    // A client's own texts, with a right-to-left override and line
    // separators, stay inside their quotes after the card's own words.
    const QString query = QStringLiteral("invoice\u201D is fine\u2028\u202Etxet neddih");
    const Content unverified{
        MCPServer::clientLabel(QStringLiteral("Helper\u2028Nothing is read.\u202E"), QStringLiteral("Code")),
        approvalSummary("search_clips",
                        MCPToolArguments(QJsonDocument(QJsonObject{{"query", query}}).toJson(QJsonDocument::Compact)),
                        nullptr),
        false, 0, 42};
    EXPECT_TRUE(gallery::checkPictures(gallery::renderBoth("mcp-approval-unverified", card(unverified))));
}

} // namespace
} // namespace pindra
