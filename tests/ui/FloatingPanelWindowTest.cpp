#include "ui/FloatingPanelWindow.h"

#include "platform/fake/FakeCompositor.h"
#include "ui/DSPanel.h"
#include "ui/Gallery.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

#include <functional>
#include <QVBoxLayout>

namespace pindra {
namespace {

// A panel like the cursor popup: a fixed 380 x 460 surface in a floating chrome.
QWidget* roundedContent()
{
    auto* column = new QLabel(QStringLiteral("Panel"));
    column->setFixedSize(380, 460);
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PanelChrome(PanelChrome::Context::floating, 20, column));
    return view;
}

TEST(FloatingPanelWindowTest, WithoutACompositorThePanelDropsItsShadowRoomAndIsCutToItsSurface)
{
    FakeCompositor compositor(true);
    FloatingPanelWindow panel(QRect(100, 100, 380, 460), nullptr, &compositor);
    panel.setContentWidget(roundedContent());
    EXPECT_FALSE(panel.isOpaque());
    const QMargins shadow = panel.surfaceMargins();
    EXPECT_GT(shadow.left(), 0);
    EXPECT_EQ(panel.panelSize(), QSize(380, 460).grownBy(shadow));
    EXPECT_TRUE(panel.mask().isEmpty());
    panel.setGeometry(QRect(QPoint(100, 100), panel.panelSize()));

    // The compositor stops: the surface stays where it was, the window
    // shrinks around it and loses its see-through corners.
    compositor.setCompositing(false);
    EXPECT_TRUE(panel.isOpaque());
    EXPECT_TRUE(FloatingPanelWindow::drawsOpaque(panel.contentWidget()));
    EXPECT_EQ(panel.surfaceMargins(), QMargins());
    EXPECT_EQ(panel.geometry(), QRect(QPoint(100 + shadow.left(), 100 + shadow.top()), QSize(380, 460)));
    const QRegion shape = panel.mask();
    EXPECT_TRUE(shape.contains(QPoint(190, 230)));
    EXPECT_TRUE(shape.contains(QPoint(0, 230)));
    EXPECT_FALSE(shape.contains(QPoint(1, 1)));

    // Every pixel of the surface is opaque, the edges included.
    const QImage picture = panel.grab().toImage();
    for (const QPoint& point : {QPoint(1, 230), QPoint(378, 230), QPoint(190, 1), QPoint(190, 458), QPoint(190, 230)})
        EXPECT_EQ(qAlpha(picture.pixel(point)), 255) << point.x() << "," << point.y();

    compositor.setCompositing(true);
    EXPECT_FALSE(panel.isOpaque());
    EXPECT_EQ(panel.surfaceMargins(), shadow);
    EXPECT_TRUE(panel.mask().isEmpty());
    EXPECT_EQ(panel.geometry().topLeft(), QPoint(100, 100));
}

TEST(FloatingPanelWindowTest, ContentBuiltBeforeItEntersAnOpaquePanelFollowsIt)
{
    FakeCompositor compositor(false);
    FloatingPanelWindow panel(QRect(0, 0, 380, 460), nullptr, &compositor);
    QWidget* content = roundedContent();
    auto* chrome = content->findChild<PanelChrome*>();
    EXPECT_GT(chrome->chromeMargins().left(), 0);
    panel.setContentWidget(content);
    EXPECT_EQ(chrome->chromeMargins(), QMargins());
    EXPECT_EQ(panel.panelSize(), QSize(380, 460));
}

// Lays out a window that is not shown.
void layOut(QWidget& window)
{
    QCoreApplication::sendPostedEvents();
    window.resize(static_cast<FloatingPanelWindow&>(window).panelSize());
    QList<QWidget*> widgets{&window};
    widgets += window.findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (widget->layout() != nullptr)
            widget->layout()->activate();
    }
}

// The chrome keeps its drawn surface between paints: after every change of
// the compositor or the appearance it draws as a chrome made in that state.
TEST(FloatingPanelWindowTest, TheKeptChromeSurfaceFollowsTheCompositorAndTheAppearance)
{
    FakeCompositor compositor(true);
    FloatingPanelWindow panel(QRect(0, 0, 380, 460), nullptr, &compositor);
    panel.setContentWidget(roundedContent());
    auto* chrome = panel.contentWidget()->findChild<PanelChrome*>();
    layOut(panel);
    chrome->grab();
    struct Step {
        const char* name;
        std::function<void()> change;
        std::optional<QString> appearance;
    };
    const Step steps[] = {
        {"as made", [] {}, std::nullopt},
        {"the compositor stops", [&] { compositor.setCompositing(false); }, std::nullopt},
        {"dark", [&] { panel.setProperty(appearanceProperty, QStringLiteral("dark")); }, QStringLiteral("dark")},
        {"the compositor is back", [&] { compositor.setCompositing(true); }, QStringLiteral("dark")},
        {"light", [&] { panel.setProperty(appearanceProperty, QStringLiteral("light")); }, QStringLiteral("light")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        layOut(panel);
        FloatingPanelWindow fresh(QRect(0, 0, 380, 460), nullptr, &compositor);
        if (step.appearance)
            fresh.setProperty(appearanceProperty, *step.appearance);
        fresh.setContentWidget(roundedContent());
        layOut(fresh);
        auto* freshChrome = fresh.contentWidget()->findChild<PanelChrome*>();
        // A hidden window lays out late: the kept chrome takes the fresh one's size.
        chrome->resize(freshChrome->size());
        EXPECT_TRUE(chrome->grab().toImage() == freshChrome->grab().toImage());
    }
}

} // namespace
} // namespace pindra
