#include "panels/PasteNotice.h"

#include "ui/Gallery.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// The notice must not take the keyboard from the window the user is about
// to press Ctrl+V in.
TEST(PasteNoticeTest, ShowsWithoutTakingTheFocusAndGoesAwayByItself)
{
    QLineEdit target;
    target.show();
    target.activateWindow();
    target.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&target));

    PasteNotice notice;
    notice.showText(u"Press Ctrl+V to paste"_s);
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.accessibleName(), u"Press Ctrl+V to paste"_s);
    EXPECT_EQ(QApplication::focusWidget(), &target);
    EXPECT_GE(notice.width(), notice.fontMetrics().horizontalAdvance(notice.text()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notice.isVisible(); }, PasteNotice::kShownMs + 3000));
}

// A state that lasts (capture paused with no end) stays up, still without
// the focus; a short notice meanwhile goes back to it; withdrawn, it goes.
TEST(PasteNoticeTest, ALastingNoticeStaysUntilWithdrawn)
{
    QLineEdit target;
    target.show();
    target.activateWindow();
    target.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&target));

    PasteNotice notice;
    notice.showUntilWithdrawn(u"Capture paused until you resume it."_s);
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &target);
    QTest::qWait(PasteNotice::kShownMs + 500);
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.accessibleName(), u"Capture paused until you resume it."_s);

    notice.showText(u"Press Ctrl+V to paste"_s);
    EXPECT_EQ(notice.text(), u"Press Ctrl+V to paste"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice.text() == u"Capture paused until you resume it."_s; },
                                PasteNotice::kShownMs + 3000));
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &target);

    notice.withdraw();
    EXPECT_FALSE(notice.isVisible());
    // A short notice up when the lasting one is withdrawn keeps its time.
    notice.showUntilWithdrawn(u"Capture paused until you resume it."_s);
    notice.showText(u"Capture resumed."_s);
    notice.withdraw();
    EXPECT_TRUE(notice.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notice.isVisible(); }, PasteNotice::kShownMs + 3000));
}

// However long the text, the notice lies whole on the screen (or in its
// panel), its text wrapped rather than cut.
TEST(PasteNoticeTest, LiesWholeOnTheScreen)
{
    const QString longText = u"Capture paused until you resume it. "_s.repeated(8).trimmed();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QWidget panel;
    panel.resize(380, 240);
    const struct {
        const char* name;
        QWidget* parent;
        QString text;
        bool wraps;
    } cases[] = {
        {"short, on the screen", nullptr, u"Capture resumed."_s, false},
        {"long, on the screen", nullptr, longText, true},
        {"long, in a panel", &panel, longText, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PasteNotice> notice = c.parent ? std::make_unique<PasteNotice>(c.parent)
                                                       : std::make_unique<PasteNotice>();
        notice->showUntilWithdrawn(c.text);
        const QRect area = c.parent ? c.parent->rect() : screen->availableGeometry();
        EXPECT_TRUE(area.contains(notice->geometry())) << notice->geometry().x() << "," << notice->geometry().y() << " "
                                                       << notice->width() << "x" << notice->height();
        EXPECT_EQ(notice->height() > 40, c.wraps);
        notice->withdraw();
    }
}

TEST(PasteNoticeTest, Gallery)
{
    const QStringList paths = gallery::renderBoth(u"paste-notice"_s, [] {
        auto* notice = new PasteNotice;
        notice->showText(u"Press Ctrl+V to paste"_s);
        return notice;
    });
    EXPECT_TRUE(gallery::checkPictures(paths));
    // Where no notification server answers, a pause of capture says so here.
    EXPECT_TRUE(gallery::checkPictures(gallery::renderBoth(u"incognito-notice"_s, [] {
        auto* notice = new PasteNotice;
        notice->showText(u"Capture paused for 15 minutes, until 14:32."_s);
        return notice;
    })));
    // A text wider than the screen wraps.
    EXPECT_TRUE(gallery::checkPictures(gallery::renderBoth(u"paste-notice-wrapped"_s, [] {
        auto* notice = new PasteNotice;
        notice->showUntilWithdrawn(u"Capture paused until you resume it. "_s.repeated(6).trimmed());
        return notice;
    })));
}

// Inside a panel (where a window of its own would take the keyboard) it is
// drawn low in the panel's middle.
TEST(PasteNoticeTest, GalleryInAPanel)
{
    const QStringList paths = gallery::renderBoth(
        u"paste-notice-in-panel"_s,
        [] {
            auto* panel = new QWidget;
            panel->setAutoFillBackground(true);
            panel->resize(380, 240);
            auto* notice = new PasteNotice(panel);
            notice->showText(u"Press Ctrl+V to paste"_s);
            return panel;
        },
        QSize(380, 240));
    EXPECT_TRUE(gallery::checkPictures(paths));
}

} // namespace
} // namespace pindra
