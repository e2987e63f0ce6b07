#include "ui/Transitions.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsEffect>
#include <QPointer>
#include <QTest>
#include <QVariantAnimation>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pindra;

namespace {

// Runs an animation to its end at once.
void finish(QVariantAnimation* run)
{
    ASSERT_NE(run, nullptr);
    run->setCurrentTime(run->duration());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A shown parent with one child laid at a known place.
struct Scene {
    QWidget parent;
    QWidget* child;
    QWidget* sibling;
    Scene()
    {
        parent.setAttribute(Qt::WA_DontShowOnScreen);
        parent.resize(200, 100);
        child = new QWidget(&parent);
        child->setGeometry(10, 20, 80, 40);
        sibling = new QWidget(&parent);
        sibling->setGeometry(0, 0, 200, 100);
        parent.show();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(TransitionsTest, FramesAtEachPresence)
{
    const QSizeF size(80, 40);
    struct Case {
        TransitionStyle style;
        qreal presence;
        TransitionFrame frame;
    };
    const Case cases[] = {
        {TransitionStyle::opacity, 0, {0, 1, 0}},
        {TransitionStyle::opacity, 0.25, {0.25, 1, 0}},
        {TransitionStyle::opacity, 1, {1, 1, 0}},
        {TransitionStyle::scale, 0, {0, 0, 0}},
        {TransitionStyle::scale, 0.5, {0.5, 0.5, 0}},
        // A spring's overshoot grows the scale a little past 1; opacity stays full.
        {TransitionStyle::scale, 1.05, {1, 1.05, 0}},
        {TransitionStyle::moveFromBottom, 0, {0, 1, 40}},
        {TransitionStyle::moveFromBottom, 0.5, {0.5, 1, 20}},
        {TransitionStyle::moveFromBottom, 1.05, {1, 1, 0}},
        {TransitionStyle::moveFromBottom, -0.1, {0, 1, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.style) << " at " << c.presence);
        const TransitionFrame frame = transitionFrame(c.style, c.presence, size);
        EXPECT_DOUBLE_EQ(frame.opacity, c.frame.opacity);
        EXPECT_DOUBLE_EQ(frame.scale, c.frame.scale);
        EXPECT_DOUBLE_EQ(frame.offsetY, c.frame.offsetY);
    }
}

TEST(TransitionsTest, EntranceRunsThenTheWidgetDrawsDirectly)
{
    Scene scene;
    QVariantAnimation* run = transitionIn(scene.child, TransitionStyle::moveFromBottom, Animation::spring(0.28, 0.82));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->state(), QAbstractAnimation::Running);
    EXPECT_EQ(run->duration(), Animation::spring(0.28, 0.82).durationMs);
    EXPECT_NE(scene.child->graphicsEffect(), nullptr);
    // Drawing halfway must not fail.
    run->setCurrentTime(run->duration() / 2);
    EXPECT_FALSE(scene.parent.grab().isNull());
    finish(run);
    EXPECT_EQ(scene.child->graphicsEffect(), nullptr);

    // A second entrance over a running one replaces it.
    QPointer<QVariantAnimation> first = transitionIn(scene.child, TransitionStyle::opacity, Animation::dsQuick());
    QVariantAnimation* second = transitionIn(scene.child, TransitionStyle::scale, Animation::dsQuick());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    finish(second);
    EXPECT_EQ(scene.child->graphicsEffect(), nullptr);
}

TEST(TransitionsTest, EntranceLeavesAWidgetsOwnEffectAlone)
{
    Scene scene;
    auto* blur = new QGraphicsBlurEffect;
    scene.child->setGraphicsEffect(blur);
    EXPECT_EQ(transitionIn(scene.child, TransitionStyle::opacity, Animation::dsQuick()), nullptr);
    EXPECT_EQ(scene.child->graphicsEffect(), blur);
}

TEST(TransitionsTest, ExitLeavesAPictureThatGoesAtTheEnd)
{
    Scene scene;
    QVariantAnimation* run = transitionOut(scene.child, TransitionStyle::scale, Animation::dsQuick());
    ASSERT_NE(run, nullptr);
    delete scene.child; // the widget may go at once
    const QList<QWidget*> ghosts = scene.parent.findChildren<QWidget*>(QStringLiteral("transitionGhost"));
    ASSERT_EQ(ghosts.size(), 1);
    QPointer<QWidget> ghost = ghosts.first();
    EXPECT_EQ(ghost->geometry(), QRect(10, 20, 80, 40));
    EXPECT_TRUE(ghost->isVisible());
    EXPECT_TRUE(ghost->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(scene.parent.childAt(QPoint(50, 40)), scene.sibling) << "clicks go past the picture";
    EXPECT_EQ(scene.parent.children().last(), ghost.data()) << "drawn above its siblings";
    run->setCurrentTime(run->duration() / 2);
    EXPECT_FALSE(scene.parent.grab().isNull());
    finish(run);
    EXPECT_TRUE(ghost.isNull());

    // Nothing to picture for a widget that is not shown.
    auto* hidden = new QWidget(&scene.parent);
    hidden->setGeometry(0, 0, 10, 10);
    hidden->hide();
    EXPECT_EQ(transitionOut(hidden, TransitionStyle::opacity, Animation::dsQuick()), nullptr);
    EXPECT_EQ(transitionOut(nullptr, TransitionStyle::opacity, Animation::dsQuick()), nullptr);
}
