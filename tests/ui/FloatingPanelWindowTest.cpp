#include "ui/FloatingPanelWindow.h"

#include "platform/fake/FakeCompositor.h"
#include "ui/AppIcon.h"
#include "ui/AppearancePalette.h"
#include "ui/DSPanel.h"
#include "ui/DesignTokens.h"
#include "ui/Gallery.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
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

// Records whether the window system had its window exposed when the watched
// widget showed, and whether the window had painted by then.
class ShowOrder : public QObject {
public:
    explicit ShowOrder(QWidget* watched)
        : QObject(watched)
    {
        watched->installEventFilter(this);
        watched->window()->installEventFilter(this);
    }
    QList<bool> windowExposedFirst;
    QList<bool> paintedFirst;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget->isWindow())
            m_painted = true;
        if (event->type() == QEvent::Hide && widget->isWindow())
            m_painted = false;
        if (event->type() == QEvent::Show && !widget->isWindow()) {
            const QWindow* window = widget->window()->windowHandle();
            windowExposedFirst << (window != nullptr && window->isExposed());
            paintedFirst << m_painted;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_painted = false;
};

// A panel settled ahead is mapped before its content shows: the content
// shows as the window is first exposed, before its first paint, and then
// the panel shows just what a panel shown at once shows: the same sizes,
// places and widgets.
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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ahead));
        ahead.repaint();
        EXPECT_EQ(order.windowExposedFirst, QList<bool>{true});
        EXPECT_EQ(deepOrder.windowExposedFirst, QList<bool>{true});
        EXPECT_EQ(order.paintedFirst, QList<bool>{false});
        EXPECT_TRUE(ahead.contentWidget()->isVisible());
        QCoreApplication::processEvents();
        EXPECT_EQ(looks(ahead), looks(atOnce));
        EXPECT_EQ(ahead.mask(), atOnce.mask());

        // Hidden and shown again, it is an ordinary panel.
        ahead.hide();
        ahead.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(order.windowExposedFirst.size(), 2);
        EXPECT_EQ(looks(ahead), looks(atOnce));
    }
}

// Hidden again before its window was exposed, a panel settled ahead keeps its
// content back, and shows it with the next show.
TEST(FloatingPanelWindowTest, APanelHiddenBeforeItsWindowIsExposedShowsItsContentWithTheNextShow)
{
    FakeCompositor compositor(false);
    FloatingPanelWindow panel(QRect(40, 50, 380, 460), nullptr, &compositor);
    panel.setContentWidget(roundedContent());
    panel.settleAhead();
    QCoreApplication::processEvents();
    panel.show();
    panel.hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel.contentWidget()->isVisibleTo(&panel));

    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.contentWidget()->isVisible());
}

// Counts the palette changes a widget is sent.
class PaletteChanges : public QObject {
public:
    explicit PaletteChanges(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// A panel settled ahead has its appearance's palette before the hot key
// shows it: the show itself sends no palette through the content, and every
// widget ends with the palette of a panel shown at once. An appearance
// chosen in between still reaches it as it shows.
TEST(FloatingPanelWindowTest, APanelSettledAheadHasItsPaletteBeforeItShows)
{
    struct Case {
        const char* name;
        const char* appearanceWhenSettled;
        const char* appearanceWhenShown;
        bool changesOnShow;
    };
    const Case cases[] = {
        {"unchanged", "dark", "dark", false},
        {"chosen in between", "dark", "light", true},
    };
    // Windows follow their appearance as they show from the first palette
    // set on: as in the application, that has happened before.
    QWidget first;
    refreshAppearancePalette(first);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCompositor compositor(true);
        FloatingPanelWindow atOnce(QRect(0, 0, 380, 460), nullptr, &compositor);
        atOnce.setContentWidget(roundedContent());
        FloatingPanelWindow ahead(QRect(0, 0, 380, 460), nullptr, &compositor);
        ahead.setContentWidget(roundedContent());
        ahead.setProperty(appearanceProperty, QString::fromLatin1(c.appearanceWhenSettled));
        ahead.settleAhead();
        QCoreApplication::processEvents();

        ahead.setProperty(appearanceProperty, QString::fromLatin1(c.appearanceWhenShown));
        atOnce.setProperty(appearanceProperty, QString::fromLatin1(c.appearanceWhenShown));
        PaletteChanges changes(ahead.contentWidget()->findChild<QLabel*>());
        for (FloatingPanelWindow* panel : {&atOnce, &ahead}) {
            panel->setGeometry(QRect(QPoint(40, 50), panel->panelSize()));
            panel->show();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(changes.count > 0, c.changesOnShow);
        EXPECT_EQ(ahead.palette(), appearancePalette(QString::fromLatin1(c.appearanceWhenShown)));
        const QList<QWidget*> shownAtOnce = atOnce.findChildren<QWidget*>();
        const QList<QWidget*> shownAhead = ahead.findChildren<QWidget*>();
        ASSERT_EQ(shownAhead.size(), shownAtOnce.size());
        for (qsizetype i = 0; i < shownAhead.size(); ++i)
            EXPECT_EQ(shownAhead[i]->palette(), shownAtOnce[i]->palette()) << shownAhead[i]->metaObject()->className();
    }
}

// The panel's room around its surface comes from the floating chrome of the
// content it holds now, not from one it held before.
TEST(FloatingPanelWindowTest, TheSurfaceRoomComesFromTheContentHeldNow)
{
    // A floating chrome set in from the content's edges by `inset`.
    auto insetContent = [](int inset) {
        QWidget* view = roundedContent();
        view->layout()->setContentsMargins(inset, inset, inset, inset);
        return view;
    };
    auto embeddedOnly = [] {
        auto* view = new QWidget;
        auto* layout = new QVBoxLayout(view);
        layout->addWidget(new PanelChrome(PanelChrome::Context::embedded, 20, new QLabel(QStringLiteral("list"))));
        return view;
    };
    FakeCompositor compositor(true);
    FloatingPanelWindow panel(QRect(0, 0, 380, 460), nullptr, &compositor);
    panel.setContentWidget(insetContent(0));
    const QMargins shadow = panel.surfaceMargins();
    ASSERT_GT(shadow.left(), 0);

    panel.setContentWidget(insetContent(7));
    layOut(panel);
    EXPECT_EQ(panel.surfaceMargins(), shadow + QMargins(7, 7, 0, 0));
    panel.setContentWidget(embeddedOnly());
    EXPECT_EQ(panel.surfaceMargins(), QMargins());
    panel.setContentWidget(insetContent(0));
    layOut(panel);
    EXPECT_EQ(panel.surfaceMargins(), shadow);
    // Its chrome taken out of the content: no surface to keep room around.
    delete panel.contentWidget()->findChild<PanelChrome*>();
    EXPECT_EQ(panel.surfaceMargins(), QMargins());
}

// The window manager reads a window's whole icon as it maps it: a panel
// carries the application's icon at its small sizes only, up to 48 pixels,
// each drawn as the application's.
TEST(FloatingPanelWindowTest, APanelCarriesTheSmallSizesOfTheApplicationIcon)
{
    // An icon of the test's own, each size a colour of its own, around the
    // largest size kept.
    QIcon sized;
    for (const int side : {16, 40, 48, 49, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(QColor::fromHsv(side % 360, 200, 200));
        sized.addPixmap(pixmap);
    }
    struct Case {
        const char* name;
        QIcon icon;
        QList<QSize> expected;
    };
    const Case cases[] = {
        {"the application's", AppIcon::icon(), {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}}},
        {"sizes around the largest kept", sized, {{16, 16}, {40, 40}, {48, 48}}},
    };
    const QIcon before = QGuiApplication::windowIcon();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::setWindowIcon(c.icon);
        FakeCompositor compositor(true);
        FloatingPanelWindow panel(QRect(0, 0, 380, 460), nullptr, &compositor);
        QGuiApplication::setWindowIcon(before);

        const QIcon icon = panel.windowIcon();
        EXPECT_EQ(icon.availableSizes(), c.expected);
        for (const QSize& size : c.expected)
            EXPECT_TRUE(icon.pixmap(size, 1.0).toImage() == c.icon.pixmap(size, 1.0).toImage()) << size.width();
    }
}

} // namespace
} // namespace pindra
