#include "panels/PasteNotice.h"

#include "ui/Gallery.h"

#include <QApplication>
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
