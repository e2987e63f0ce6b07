#include "app/AppIntents.h"
#include "app/IncognitoNotice.h"
#include "app/NoticePresenter.h"
#include "panels/PasteNotice.h"

#include "support/HistoryFixture.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

using namespace pindra;
using namespace pindra::test;
using namespace Qt::StringLiterals;

namespace {

class IncognitoNoticeTest : public HistoryFixture {
protected:
    std::unique_ptr<ClipboardManager> manager;
    QStringList shown;
    int withdrawn = 0;
    std::unique_ptr<IncognitoNotice> notice;

    void SetUp() override
    {
        manager = makeManager();
        ClipboardManager::setShared(manager.get());
        IncognitoNotice::Presenter presenter;
        presenter.show = [this](const QString& text, bool lasting) { shown << text + (lasting ? " [lasting]" : ""); };
        presenter.withdraw = [this] { ++withdrawn; };
        notice = std::make_unique<IncognitoNotice>(*manager, std::move(presenter), clock);
    }
    void TearDown() override { ClipboardManager::setShared(nullptr); }

    QString until(double minutes) const
    {
        return QLocale().toString(clock.now().addingSeconds(minutes * 60).toDateTime().toLocalTime().time(),
                                  QLocale::ShortFormat);
    }
};

// Each way of pausing or resuming, whoever asked, ends in a notice that says
// for how long; a pause with no end stays up until capture resumes.
TEST_F(IncognitoNoticeTest, EveryPathOfPauseAndResumeShowsANotice)
{
    struct Case {
        const char* path;
        std::function<void()> act;
        QString expected;
        int withdrawnAfter;
    };
    const QList<Case> cases{
        // The hot key, the tray menu and Shell.ToggleIncognito all toggle.
        {"toggle", [&] { manager->togglePause(); }, "Capture paused for 15 minutes, until " + until(15) + ".", 0},
        {"toggle again", [&] { manager->togglePause(); }, "Capture resumed.", 0},
        {"Intents.SetIncognito true", [&] { AppIntents::setIncognito(true); },
         "Capture paused until you resume it. [lasting]", 0},
        {"Intents.SetIncognito false", [&] { AppIntents::setIncognito(false); }, "Capture resumed.", 1},
        {"dashboard: one minute", [&] { manager->pause(1); }, "Capture paused for 1 minute, until " + until(1) + ".",
         1},
        {"the pause runs out",
         [&] {
             clock.advance(61);
             manager->resumeIfPauseExpired();
         },
         "Capture resumed.", 1},
        {"toggle, then paused with no end",
         [&] {
             manager->togglePause();
             shown.clear();
             manager->pause();
         },
         "Capture paused until you resume it. [lasting]", 1},
        {"the toggle ends the endless pause", [&] { manager->togglePause(); }, "Capture resumed.", 2},
    };
    for (const Case& c : cases) {
        shown.clear();
        c.act();
        EXPECT_EQ(shown, QStringList{c.expected}) << c.path;
        EXPECT_EQ(withdrawn, c.withdrawnAfter) << c.path;
    }
    // A resume while capturing is no change to tell of.
    shown.clear();
    manager->resume();
    EXPECT_TRUE(shown.isEmpty());
}

// Where no notification server answers, a pause with no end stays in
// Pindra's own notice window until capture resumes, which takes no focus.
TEST_F(IncognitoNoticeTest, WithNoNotificationServerAPauseWithNoEndStaysUntilItEnds)
{
    PasteNotice window;
    IncognitoNotice desktop(*manager,
                            desktopNoticePresenter(QDBusConnection::sessionBus(), pasteNoticePresenter(window)), clock);
    const QString paused = u"Capture paused until you resume it."_s;
    AppIntents::setIncognito(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 5000));
    EXPECT_EQ(window.text(), paused);
    EXPECT_FALSE(window.hasFocus());
    QTest::qWait(PasteNotice::kShownMs + 500);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.text(), paused);

    AppIntents::setIncognito(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.text() == u"Capture resumed."_s; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, PasteNotice::kShownMs + 3000));
    // A pause that ends by itself is only told for a while.
    manager->pause(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 5000));
    EXPECT_TRUE(window.text().startsWith(u"Capture paused for 1 minute"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, PasteNotice::kShownMs + 3000));
}

// On Wayland no window of Pindra's own tells of a pause, since it could hold
// the keyboard for as long as the pause lasts: an open panel says it.
TEST_F(IncognitoNoticeTest, OnWaylandWithNoNotificationServerOnlyAnOpenPanelTellsOfAPause)
{
    QStringList inPanel;
    bool panelOpen = true;
    IncognitoNotice desktop(
        *manager,
        desktopNoticePresenter(QDBusConnection::sessionBus(), openPanelNoticePresenter([&](const QString& text) {
                                   if (panelOpen)
                                       inPanel << text;
                                   return panelOpen;
                               })),
        clock);
    const auto visibleWindows = [] {
        int count = 0;
        for (const QWidget* widget : QApplication::topLevelWidgets())
            count += widget->isVisible() ? 1 : 0;
        return count;
    };
    AppIntents::setIncognito(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inPanel.isEmpty(); }, 5000));
    EXPECT_EQ(inPanel, QStringList{u"Capture paused until you resume it."_s});
    EXPECT_EQ(visibleWindows(), 0);

    panelOpen = false;
    AppIntents::setIncognito(false);
    AppIntents::setIncognito(true);
    QTest::qWait(1000);
    EXPECT_EQ(inPanel.size(), 1);
    EXPECT_EQ(visibleWindows(), 0);
}

} // namespace
