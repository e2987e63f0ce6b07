#include "ui/AppearancePalette.h"

#include "platform/fake/FakeAppearance.h"
#include "ui/DesignTokens.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace pindra {
namespace {

bool isDarkColor(const QColor& color)
{
    return color.lightnessF() < 0.5;
}

struct PaletteCase {
    QString appearance;
    bool dark;
};

class AppearancePaletteTest : public ::testing::TestWithParam<PaletteCase> { };

TEST_P(AppearancePaletteTest, surfacesAndTextComeFromTheDesignColours)
{
    const PaletteCase& c = GetParam();
    const QPalette palette = appearancePalette(c.appearance);
    const QString name = c.appearance;

    EXPECT_EQ(palette.color(QPalette::Window), Color::dsWindowBackground().resolved(name));
    EXPECT_EQ(palette.color(QPalette::Text), Color::labelColor().resolved(name));
    EXPECT_EQ(palette.color(QPalette::WindowText), Color::labelColor().resolved(name));
    EXPECT_EQ(palette.color(QPalette::ButtonText), Color::labelColor().resolved(name));
    EXPECT_EQ(palette.color(QPalette::PlaceholderText), Color::tertiaryLabelColor().resolved(name));
    EXPECT_EQ(palette.color(QPalette::Highlight), Color::dsAccent().light());
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), Color::tertiaryLabelColor().resolved(name));

    // Every surface a standard widget fills is opaque and on the appearance's
    // side of the lightness scale; every text colour on the other side.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button, QPalette::ToolTipBase}) {
            const QColor surface = palette.color(group, role);
            EXPECT_EQ(surface.alpha(), 255) << role;
            EXPECT_EQ(isDarkColor(surface), c.dark) << qPrintable(name) << " group " << group << " role " << role;
        }
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText}) {
            QColor text = palette.color(group, role);
            text.setAlpha(255);
            EXPECT_NE(isDarkColor(text), c.dark) << qPrintable(name) << " group " << group << " role " << role;
        }
    }
    // Disabled text is fainter than enabled text.
    EXPECT_LT(palette.color(QPalette::Disabled, QPalette::Text).alphaF(), palette.color(QPalette::Text).alphaF());
    // Bevel shades stay ordered, so frames and handles keep their relief.
    EXPECT_GT(palette.color(QPalette::Light).lightnessF(), palette.color(QPalette::Dark).lightnessF());
    EXPECT_GE(palette.color(QPalette::Dark).lightnessF(), palette.color(QPalette::Shadow).lightnessF());
}

INSTANTIATE_TEST_SUITE_P(Appearances, AppearancePaletteTest,
                         ::testing::Values(PaletteCase{lightAppearanceName, false},
                                           PaletteCase{darkAppearanceName, true},
                                           PaletteCase{QStringLiteral("HighContrastDark"), true},
                                           PaletteCase{QStringLiteral("sepia"), false}),
                         [](const auto& info) { return test::caseName(info.param.appearance); });

// A panel root with a scrolling text box and a menu, as the panels hold them.
struct Panel {
    QWidget root;
    QTextEdit* text = new QTextEdit;
    QMenu* menu = new QMenu(&root);

    Panel()
    {
        auto* layout = new QVBoxLayout(&root);
        layout->addWidget(text);
        text->setPlainText(QStringLiteral("line\n").repeated(80));
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        menu->addAction(QStringLiteral("Copy"));
        root.resize(240, 160);
        root.setAttribute(Qt::WA_DontShowOnScreen);
    }

    QColor drawnBase()
    {
        const QImage image = text->viewport()->grab().toImage();
        return image.pixelColor(image.width() - 4, image.height() - 4);
    }
    QColor drawnScrollGroove()
    {
        QScrollBar* bar = text->verticalScrollBar();
        const QImage image = bar->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() - bar->width() - 4);
    }
};

TEST(AppearancePaletteWidgetTest, aChosenAppearanceReachesTheStandardWidgetsAndSwitchesBack)
{
    Panel panel;
    panel.root.show();
    const QPalette desktop = QApplication::palette();

    setWidgetAppearance(panel.root, darkAppearanceName);
    EXPECT_EQ(appearanceName(panel.text), darkAppearanceName);
    EXPECT_TRUE(isDarkColor(panel.text->palette().color(QPalette::Base)));
    EXPECT_TRUE(isDarkColor(panel.text->verticalScrollBar()->palette().color(QPalette::Button)));
    EXPECT_TRUE(isDarkColor(panel.drawnBase())) << panel.drawnBase().name().toStdString();
    EXPECT_TRUE(isDarkColor(panel.drawnScrollGroove())) << panel.drawnScrollGroove().name().toStdString();
    // A menu is a window of its own: it takes the palette once it is shown.
    panel.menu->popup(QPoint(0, 0));
    EXPECT_TRUE(isDarkColor(panel.menu->palette().color(QPalette::Window)));
    panel.menu->hide();

    // Switching at run time, menus included on their next showing.
    setWidgetAppearance(panel.root, lightAppearanceName);
    EXPECT_FALSE(isDarkColor(panel.drawnBase()));
    EXPECT_FALSE(isDarkColor(panel.drawnScrollGroove()));
    panel.menu->popup(QPoint(0, 0));
    EXPECT_FALSE(isDarkColor(panel.menu->palette().color(QPalette::Window)));
    panel.menu->hide();

    // Back to the desktop's with no shared appearance: the desktop palette
    // returns, and the appearance is not read back from a palette set here.
    setWidgetAppearance(panel.root, darkAppearanceName);
    setWidgetAppearance(panel.root, std::nullopt);
    EXPECT_FALSE(panel.root.property(appearanceProperty).isValid());
    EXPECT_EQ(panel.text->palette().color(QPalette::Base), desktop.color(QPalette::Base));
    EXPECT_EQ(appearanceName(panel.text), appearanceName(nullptr));
    panel.menu->popup(QPoint(0, 0));
    EXPECT_EQ(panel.menu->palette().color(QPalette::Window), desktop.color(QPalette::Window));
    panel.menu->hide();
}

TEST(AppearancePaletteWidgetTest, windowsFollowTheDesktopAndAChosenAppearanceWinsOverIt)
{
    FakeAppearance appearance(true);
    Panel following;
    Panel forcedLight;
    setWidgetAppearance(forcedLight.root, lightAppearanceName);
    following.root.show();
    forcedLight.root.show();

    followAppearance(&appearance);
    EXPECT_TRUE(isDarkColor(following.drawnBase()));
    EXPECT_TRUE(isDarkColor(following.drawnScrollGroove()));
    EXPECT_FALSE(isDarkColor(forcedLight.drawnBase()));

    // A window opened later takes the desktop's appearance when shown.
    Panel later;
    later.root.show();
    EXPECT_TRUE(isDarkColor(later.drawnBase()));

    appearance.setDark(false);
    EXPECT_FALSE(isDarkColor(following.drawnBase()));
    EXPECT_FALSE(isDarkColor(later.drawnScrollGroove()));
    appearance.setDark(true);
    EXPECT_TRUE(isDarkColor(following.drawnBase()));
    EXPECT_FALSE(isDarkColor(forcedLight.drawnBase()));

    // Giving the chosen appearance back follows the desktop again.
    setWidgetAppearance(forcedLight.root, std::nullopt);
    EXPECT_TRUE(isDarkColor(forcedLight.drawnBase()));

    // Without a shared appearance the desktop palette is restored.
    followAppearance(nullptr);
    EXPECT_EQ(following.text->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
}

} // namespace
} // namespace pindra
