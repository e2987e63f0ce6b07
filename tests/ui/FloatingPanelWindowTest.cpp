#include "ui/FloatingPanelWindow.h"

#include "platform/fake/FakeCompositor.h"
#include "ui/AppIcon.h"
#include "ui/DSPanel.h"
#include "ui/Gallery.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QWindow>

#include <functional>
#include <QHBoxLayout>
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

// Records whether the window system had its window shown (mapped) when the
// watched widget showed.
class ShowOrder : public QObject {
public:
    explicit ShowOrder(QWidget* watched)
        : QObject(watched)
    {
        watched->installEventFilter(this);
    }
    QList<bool> windowShownFirst;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            const QWindow* window = static_cast<QWidget*>(watched)->window()->windowHandle();
            windowShownFirst << (window != nullptr && window->isVisible());
        }
        return QObject::eventFilter(watched, event);
    }
};

// A panel settled ahead is mapped before its content shows, and then shows
// just what a panel shown at once shows: the same sizes, places and widgets.
TEST(FloatingPanelWindowTest, APanelSettledAheadShowsItsContentRightAfterItsWindowAsAPanelShownAtOnce)
{
    auto content = [] {
        QWidget* view = roundedContent();
        auto* column = view->findChild<QLabel*>();
        auto* row = new QWidget(column);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->addWidget(new QLabel(QStringLiteral("left")));
        rowLayout->addWidget(new QLabel(QStringLiteral("right")), 1);
        auto* hidden = new QLabel(QStringLiteral("hidden"));
        rowLayout->addWidget(hidden);
        hidden->hide();
        row->setGeometry(10, 10, 300, 40);
        return view;
    };
    auto looks = [](FloatingPanelWindow& panel) {
        QStringList list{QStringLiteral("window %1x%2 min %3x%4")
                             .arg(panel.width())
                             .arg(panel.height())
                             .arg(panel.minimumWidth())
                             .arg(panel.minimumHeight())};
        for (QWidget* widget : panel.findChildren<QWidget*>()) {
            const QRect frame = widget->geometry();
            list << QStringLiteral("%1 %2,%3 %4x%5 %6")
                        .arg(QString::fromLatin1(widget->metaObject()->className()))
                        .arg(frame.x())
                        .arg(frame.y())
                        .arg(frame.width())
                        .arg(frame.height())
                        .arg(widget->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
        }
        return list;
    };
    for (const bool compositing : {true, false}) {
        SCOPED_TRACE(compositing ? "with a compositor" : "without");
        FakeCompositor compositor(compositing);
        FloatingPanelWindow atOnce(QRect(0, 0, 380, 460), nullptr, &compositor);
        atOnce.setContentWidget(content());
        FloatingPanelWindow ahead(QRect(0, 0, 380, 460), nullptr, &compositor);
        ahead.setContentWidget(content());
        ahead.settleAhead();
        QCoreApplication::processEvents();
        ShowOrder order(ahead.contentWidget());
        ShowOrder deepOrder(ahead.contentWidget()->findChild<QLabel*>());

        // What the hot key reads while the content waits.
        EXPECT_EQ(ahead.panelSize(), atOnce.panelSize());
        EXPECT_EQ(ahead.surfaceMargins(), atOnce.surfaceMargins());
        for (FloatingPanelWindow* panel : {&atOnce, &ahead}) {
            panel->setGeometry(QRect(QPoint(40, 50), panel->panelSize()));
            panel->show();
        }
        EXPECT_EQ(order.windowShownFirst, QList<bool>{true});
        EXPECT_EQ(deepOrder.windowShownFirst, QList<bool>{true});
        EXPECT_TRUE(ahead.contentWidget()->isVisible());
        QCoreApplication::processEvents();
        EXPECT_EQ(looks(ahead), looks(atOnce));
        EXPECT_EQ(ahead.mask(), atOnce.mask());

        // Hidden and shown again, it is an ordinary panel.
        ahead.hide();
        ahead.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(order.windowShownFirst.size(), 2);
        EXPECT_EQ(looks(ahead), looks(atOnce));
    }
}

// The window manager reads a window's whole icon as it maps it: a panel
// carries the application's icon at its small sizes only, drawn the same.
TEST(FloatingPanelWindowTest, APanelCarriesTheSmallSizesOfTheApplicationIcon)
{
    const QIcon before = QGuiApplication::windowIcon();
    const QIcon application = AppIcon::icon();
    QGuiApplication::setWindowIcon(application);
    FakeCompositor compositor(true);
    FloatingPanelWindow panel(QRect(0, 0, 380, 460), nullptr, &compositor);
    QGuiApplication::setWindowIcon(before);

    QList<QSize> small;
    for (const int side : AppIcon::kSides) {
        if (side <= FloatingPanelWindow::kLargestIconSide)
            small << QSize(side, side);
    }
    ASSERT_FALSE(small.isEmpty());
    ASSERT_LT(small.size(), AppIcon::kSides.size());
    const QIcon icon = panel.windowIcon();
    EXPECT_EQ(icon.availableSizes(), small);
    for (const QSize& size : small)
        EXPECT_TRUE(icon.pixmap(size, 1.0).toImage() == application.pixmap(size, 1.0).toImage()) << size.width();
}

} // namespace
} // namespace pindra
