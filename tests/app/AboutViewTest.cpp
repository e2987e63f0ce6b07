/*
 * Checks the about view's version line, footer year, buttons, background and size. The fixture
 * gives each view a fake clock, a bundle info that is read through a callback, and an opener that
 * only records addresses. Tests change `info` or the clock and then look at the text, or click a
 * button and look at `opened`, so no browser or mail program is started.
 */
#include "app/AboutView.h"
#include "shell/UpdateController.h"
#include "platform/fake/ManualScheduler.h"
#include "ui/DSButtons.h"

#include "ui/Gallery.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTest>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

// Noon in the middle of June falls in the same year in every time zone.
Date middleOfYear(int year)
{
    return Date::fromDateTime(QDateTime(QDate(year, 6, 15), QTime(12, 0), Qt::UTC));
}

class AboutViewTest : public ::testing::Test {
protected:
    UrlOpener recorder()
    {
        return [this](const QUrl& url) {
            opened << url;
            return true;
        };
    }

    std::unique_ptr<AboutView> makeView()
    {
        // The callback reads the fixture's `info` at each call, so a change made after the view is
        // built can still reach it.
        return std::make_unique<AboutView>(updates, clock, recorder(), [this] { return info; });
    }

    DSButton* button(AboutView& view, const QString& text)
    {
        for (auto* candidate : view.findChildren<DSButton*>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    BundleInfo info{{kShortVersionEntry, u"1.4.2"_s}, {kBuildNumberEntry, u"87"_s}};
    FakeClock clock{middleOfYear(2031)};
    QList<QUrl> opened;
    // Dormant: no signing key.
    UpdateController updates{BundleInfo{}, recorder(), [](UpdateController&) { return nullptr; }};
};

TEST_F(AboutViewTest, VersionLineShowsTheBuildNumberOnlyWhenThereIsOne)
{
    // An empty build number, or one stored as a number instead of a string, leaves out the
    // brackets. A missing version keeps its space, hence the two spaces before (87), while with
    // neither entry no space trails.
    const std::pair<BundleInfo, QString> cases[] = {
        {{{kShortVersionEntry, u"1.4.2"_s}, {kBuildNumberEntry, u"87"_s}}, u"Version 1.4.2 (87)"_s},
        {{{kShortVersionEntry, u"1.4.2"_s}}, u"Version 1.4.2"_s},
        {{{kShortVersionEntry, u"1.4.2"_s}, {kBuildNumberEntry, u""_s}}, u"Version 1.4.2"_s},
        {{{kShortVersionEntry, u"1.4.2"_s}, {kBuildNumberEntry, qint64(87)}}, u"Version 1.4.2"_s},
        {{{kBuildNumberEntry, u"87"_s}}, u"Version  (87)"_s},
        {{}, u"Version"_s},
    };
    for (const auto& [bundle, line] : cases) {
        info = bundle;
        EXPECT_EQ(makeView()->versionLine(), line);
    }
}

TEST_F(AboutViewTest, VersionAndYearAreReadAgainWhenShown)
{
    auto view = makeView();
    EXPECT_EQ(view->footerText(), u"© 2031 Pindra"_s);
    info[kShortVersionEntry] = u"1.5"_s;
    clock.set(middleOfYear(2032));
    // Lets show() run its usual course without a window appearing on the screen.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    EXPECT_EQ(view->versionLine(), u"Version 1.5 (87)"_s);
    EXPECT_EQ(view->footerText(), u"© 2032 Pindra"_s);
    // The version can be selected and copied.
    auto* version = view->findChild<QLabel*>(u"versionLine"_s);
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(AboutViewTest, ButtonsOpenTheirAddresses)
{
    auto view = makeView();
    const std::pair<QString, QString> cases[] = {
        {u"Check for Updates…"_s, u"https://pindra.com"_s},
        {u"What’s New"_s, u"https://pindra.com/changelog"_s},
        {u"Help"_s, u"https://pindra.com/help"_s},
        {u"Contact"_s, u"mailto:support@pindra.com"_s},
    };
    for (const auto& [text, address] : cases) {
        // One view serves all the cases, so earlier addresses must go first. Comparing the whole
        // list also proves that a click opens exactly one address.
        opened.clear();
        DSButton* target = button(*view, text);
        ASSERT_TRUE(target) << text.toStdString();
        target->click();
        EXPECT_EQ(opened, QList<QUrl>{QUrl(address)}) << text.toStdString();
    }
}

TEST_F(AboutViewTest, BackgroundIsWhiteOrDarkGreyAndFollowsTheAppearance)
{
    EXPECT_EQ(AboutView::backgroundColor(lightAppearanceName), QColor(Qt::white));
    EXPECT_EQ(AboutView::backgroundColor(darkAppearanceName), QColor(24, 24, 27));

    auto view = makeView();
    view->setProperty(appearanceProperty, lightAppearanceName);
    // A pixel near the corner, where the plain background is expected.
    EXPECT_EQ(view->grab().toImage().pixelColor(2, 2), QColor(Qt::white));
    view->setProperty(appearanceProperty, darkAppearanceName);
    EXPECT_EQ(view->grab().toImage().pixelColor(2, 2), QColor(24, 24, 27));
    EXPECT_EQ(view->size(), QSize(340, 430));
}

TEST_F(AboutViewTest, RendersInBothAppearances)
{
    const QStringList paths = gallery::renderBoth(u"about"_s, [this] { return makeView().release(); });
    EXPECT_TRUE(gallery::checkPictures(paths, QSize(340, 430)));
}

} // namespace
} // namespace pindra
