/*
 * Checks how widgets fade, scale and slide in and out, and how their shadows are drawn meanwhile.
 * An entrance works through a temporary graphics effect on the widget, an exit through a picture
 * left in the parent, and both hand back the running animation. The tests do not wait for time to
 * pass: they set the animation's clock by hand, then look at values, grabbed pictures or objects
 * that should be gone. The same is done for the values underneath, which turn back from where they
 * stand, and shadow effects are compared with pictures built separately.
 */
#include "ui/Transitions.h"

#include "support/LogCapture.h"
#include "ui/ComponentEffects.h"
#include "ui/Painting.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QTest>
#include <QVariantAnimation>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace pindra;

namespace {

// Runs an animation to its end at once.
void finish(QVariantAnimation* run)
{
    // A failed assertion returns from this helper only, and the calling test goes on.
    ASSERT_NE(run, nullptr);
    run->setCurrentTime(run->duration());
    // Processing events does not carry out deferred deletes here, so they are sent separately
    // below. The animation itself may be deleted by then, and callers should not use it
    // afterwards.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A shown parent with one child laid at a known place.
struct Scene {
    // The parent is a member and owns both children, so they go with it. A test may delete a child
    // earlier, as Qt then takes it off the parent's list.
    QWidget parent;
    QWidget* child;
    QWidget* sibling;
    Scene()
    {
        // The parent counts as shown, which the transitions need, without a window appearing on
        // the screen.
        parent.setAttribute(Qt::WA_DontShowOnScreen);
        parent.resize(200, 100);
        child = new QWidget(&parent);
        child->setGeometry(10, 20, 80, 40);
        // Made after the child and as large as the parent, so it lies above the child and is found
        // at any point inside the parent.
        sibling = new QWidget(&parent);
        sibling->setGeometry(0, 0, 200, 100);
        parent.show();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(TransitionsTest, FramesAtEachPresence)
{
    // Width and height differ so that a mix-up shows: vertical moves go by the height of 40, the
    // trailing one by the width of 80.
    const QSizeF size(80, 40);
    struct Case {
        TransitionStyle style;
        qreal presence;
        TransitionFrame frame;
    };
    // A frame lists opacity, scale, vertical offset and horizontal offset. Halfway in from the
    // bottom gives opacity 0.5, scale 1 and 40 * 0.5 = 20 down. The moves stop at their end
    // points, so -0.1 looks like 0 and 1.05 like 1; only the scale may go past 1.
    const Case cases[] = {
        {TransitionStyle::opacity, 0, {0, 1, 0}},
        {TransitionStyle::opacity, 0.25, {0.25, 1, 0}},
        {TransitionStyle::opacity, 1, {1, 1, 0}},
        {TransitionStyle::scale, 0, {0, 0, 0}},
        {TransitionStyle::scale, 0.5, {0.5, 0.5, 0}},
        // A spring's overshoot grows the scale a little past 1; opacity stays full.
        {TransitionStyle::scale, 1.05, {1, 1.05, 0}},
        // Nor does an undershoot turn the view inside out.
        {TransitionStyle::scale, -0.05, {0, 0, 0}},
        {TransitionStyle::moveFromBottom, 0, {0, 1, 40}},
        {TransitionStyle::moveFromBottom, 0.5, {0.5, 1, 20}},
        {TransitionStyle::moveFromBottom, 1.05, {1, 1, 0}},
        {TransitionStyle::moveFromBottom, -0.1, {0, 1, 40}},
        {TransitionStyle::moveFromTop, 0, {0, 1, -40}},
        {TransitionStyle::moveFromTop, 0.5, {0.5, 1, -20}},
        {TransitionStyle::moveFromTop, 1.05, {1, 1, 0}},
        {TransitionStyle::moveFromTrailing, 0, {0, 1, 0, 80}},
        {TransitionStyle::moveFromTrailing, 0.5, {0.5, 1, 0, 40}},
        {TransitionStyle::moveFromTrailing, 1.05, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.style) << " at " << c.presence);
        const TransitionFrame frame = transitionFrame(c.style, c.presence, size);
        EXPECT_DOUBLE_EQ(frame.opacity, c.frame.opacity);
        EXPECT_DOUBLE_EQ(frame.scale, c.frame.scale);
        EXPECT_DOUBLE_EQ(frame.offsetY, c.frame.offsetY);
        EXPECT_DOUBLE_EQ(frame.offsetX, c.frame.offsetX);
    }
}

TEST(TransitionsTest, EntranceRunsThenTheWidgetDrawsDirectly)
{
    Scene scene;
    QVariantAnimation* run = transitionIn(scene.child, TransitionStyle::moveFromBottom, Animation::spring(0.28, 0.82));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->state(), QAbstractAnimation::Running);
    EXPECT_EQ(run->duration(), Animation::spring(0.28, 0.82).durationMs);
    // The effect is what draws the frames, so it has to be there during the run and be gone after
    // it, or the widget would go on being drawn through it.
    EXPECT_NE(scene.child->graphicsEffect(), nullptr);
    // Drawing halfway must not fail.
    run->setCurrentTime(run->duration() / 2);
    EXPECT_FALSE(scene.parent.grab().isNull());
    finish(run);
    EXPECT_EQ(scene.child->graphicsEffect(), nullptr);

    // A second entrance over a running one replaces it.
    QPointer<QVariantAnimation> first = transitionIn(scene.child, TransitionStyle::opacity, Animation::dsQuick());
    // A widget holds one graphics effect at a time, so the second entrance has to take the first
    // one's place instead of running beside it.
    QVariantAnimation* second = transitionIn(scene.child, TransitionStyle::scale, Animation::dsQuick());
    // Carries out a deferred delete of the replaced animation, so the null check below does not
    // depend on an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // The effect must still be cleared at the end of the second run, even though the first one was
    // cut short.
    finish(second);
    EXPECT_EQ(scene.child->graphicsEffect(), nullptr);
}

TEST(TransitionsTest, EntranceLeavesAWidgetsOwnEffectAlone)
{
    Scene scene;
    // Setting a new graphics effect makes Qt delete the old one, so an entrance here would destroy
    // the blur. It has to decline and return null instead.
    auto* blur = new QGraphicsBlurEffect;
    scene.child->setGraphicsEffect(blur);
    EXPECT_EQ(transitionIn(scene.child, TransitionStyle::opacity, Animation::dsQuick()), nullptr);
    EXPECT_EQ(scene.child->graphicsEffect(), blur);
}

// A surface folded to nothing (a column sliding in from zero width, a sheet
// not laid out yet) draws without Qt warning about an empty picture.
TEST(TransitionsTest, EffectsOnAnEmptyWidgetDrawQuietly)
{
    // Each entry puts one kind of effect on a widget, so both go through the same empty sizes.
    const std::function<void(QWidget*)> effects[] = {
        [](QWidget* widget) {
            // The widget pointer is captured by value because the look is asked for later, at
            // drawing time. The widget owns the effect, so the pointer stays valid as long as the
            // effect exists.
            widget->setGraphicsEffect(new ShapeShadowEffect(
                [widget] {
                    return ShadowedLook{continuousRoundedRect(QRectF(widget->rect()), 10), DSShadow::control(), 0,
                                        QString()};
                },
                QMarginsF(8, 8, 8, 8)));
        },
        [](QWidget* widget) { transitionIn(widget, TransitionStyle::opacity, Animation::dsQuick()); },
    };
    // One size has a height but no width, the other has neither, so a check for a single zero side
    // is covered too.
    for (const QSize size : {QSize(0, 120), QSize(0, 0)}) {
        for (const auto& addEffect : effects) {
            QWidget parent;
            parent.resize(200, 200);
            auto* child = new QWidget(&parent);
            child->setGeometry(QRect(QPoint(20, 20), size));
            addEffect(child);
            parent.show();
            // Capturing starts after the parent is shown, so only messages logged from here on,
            // during the grab, count as failures.
            test::LogCapture log;
            EXPECT_FALSE(parent.grab().isNull());
            for (const auto& entry : log.entries())
                ADD_FAILURE() << entry.message.toStdString();
        }
    }
}

TEST(TransitionsTest, ExitLeavesAPictureThatGoesAtTheEnd)
{
    Scene scene;
    QVariantAnimation* run = transitionOut(scene.child, TransitionStyle::scale, Animation::dsQuick());
    ASSERT_NE(run, nullptr);
    // The picture has to be taken inside transitionOut, since the widget no longer exists for any
    // of the frames drawn after this.
    delete scene.child; // the widget may go at once
    // The picture is found by its object name, so renaming it in the transition code breaks this
    // lookup.
    const QList<QWidget*> ghosts = scene.parent.findChildren<QWidget*>(QStringLiteral("transitionGhost"));
    ASSERT_EQ(ghosts.size(), 1);
    // A guarded pointer turns null when the picture is deleted, which is how the end of the exit
    // is seen below.
    QPointer<QWidget> ghost = ghosts.first();
    EXPECT_EQ(ghost->geometry(), QRect(10, 20, 80, 40));
    EXPECT_TRUE(ghost->isVisible());
    EXPECT_TRUE(ghost->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The point (50, 40) lies inside the picture, which covers 10 to 90 across and 20 to 60 down.
    // childAt passes over widgets that are transparent for mouse events and so finds the sibling.
    EXPECT_EQ(scene.parent.childAt(QPoint(50, 40)), scene.sibling) << "clicks go past the picture";
    // Qt keeps child widgets in stacking order, so the last one is the topmost.
    EXPECT_EQ(scene.parent.children().last(), ghost.data()) << "drawn above its siblings";
    run->setCurrentTime(run->duration() / 2);
    EXPECT_FALSE(scene.parent.grab().isNull());
    finish(run);
    EXPECT_TRUE(ghost.isNull());

    // Nothing to picture for a widget that is not shown.
    auto* hidden = new QWidget(&scene.parent);
    hidden->setGeometry(0, 0, 10, 10);
    hidden->hide();
    // Null is the answer for both a hidden widget and a missing one, so callers have to allow for
    // getting no animation.
    EXPECT_EQ(transitionOut(hidden, TransitionStyle::opacity, Animation::dsQuick()), nullptr);
    EXPECT_EQ(transitionOut(nullptr, TransitionStyle::opacity, Animation::dsQuick()), nullptr);
}

namespace pindra {
namespace {

// Covers a move turned round halfway: the value goes on from where it is, and only the callback of
// the move that reaches its end is run.
TEST(AnimatedValueTest, ReversingMidwayStartsWhereTheValueStandsAndDropsTheOldEnd)
{
    AnimatedValue value(0);
    QList<qreal> steps;
    QObject::connect(&value, &AnimatedValue::stepped, [&](qreal step) { steps.append(step); });
    int opened = 0;
    int closed = 0;
    value.moveTo(1, AnimationTimings::easeInOut(0.2), [&] { ++opened; });
    // 100 of the 200 milliseconds; this easing is the same in both halves, so the value stands
    // near 0.5.
    value.clock().setCurrentTime(100);
    const qreal midway = value.value();
    EXPECT_NEAR(midway, 0.5, 0.01);

    value.moveTo(0, AnimationTimings::easeInOut(0.2), [&] { ++closed; });
    // No jump back to either end.
    EXPECT_DOUBLE_EQ(value.value(), midway);
    // The new move has its own 200 milliseconds, so at 100 it is halfway from about 0.5 to 0, near
    // 0.25.
    value.clock().setCurrentTime(100);
    EXPECT_NEAR(value.value(), midway / 2, 0.01);
    value.finish();
    EXPECT_DOUBLE_EQ(value.value(), 0.0);
    // The first callback was dropped when the second move began, so finishing does not report an
    // opening that was not completed.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(closed, 1);
    EXPECT_DOUBLE_EQ(steps.last(), 0.0);
    // With no move under way, finishing again must not run the callback a second time.
    value.finish();
    EXPECT_EQ(closed, 1);
}

TEST(AnimatedValueTest, InstantMovesEndAtOnceAndJumpsCancel)
{
    AnimatedValue value(1);
    int ended = 0;
    // With no animation the callback runs before moveTo returns, so a caller has to be ready for
    // it at that point.
    value.moveTo(0, AnimationTimings::none(), [&] { ++ended; });
    EXPECT_FALSE(value.isRunning());
    EXPECT_DOUBLE_EQ(value.value(), 0.0);
    EXPECT_EQ(ended, 1);

    value.moveTo(1, Animation::spring(0.25, 0.8), [&] { ++ended; });
    EXPECT_TRUE(value.isRunning());
    // A jump drops the pending callback as well as the move: the count stays at 1 here and after
    // the later finish.
    value.jumpTo(0.5);
    EXPECT_FALSE(value.isRunning());
    EXPECT_DOUBLE_EQ(value.value(), 0.5);
    value.finish();
    EXPECT_EQ(ended, 1);
}

TEST(AnimatedValueTest, PanelSpringsGiveWayToTheQuickEaseOutUnderReduceMotion)
{
    // The last argument is Reduce Motion. Off, the spring keeps the response it was given; on, the
    // spring's values give way to the quick timing.
    const Animation spring = Animation::springOrQuick(0.2, 0.85, false);
    EXPECT_EQ(spring.kind, Animation::Kind::spring);
    EXPECT_DOUBLE_EQ(spring.response, 0.2);
    const Animation reduced = Animation::springOrQuick(0.2, 0.85, true);
    EXPECT_EQ(reduced.kind, Animation::Kind::easeOut);
    EXPECT_EQ(reduced.durationMs, Animation::dsQuick().durationMs);
}

TEST(PresenceTransitionTest, EntersAndTurnsBackFromWhereItStands)
{
    PresenceTransition transition(false);
    QList<bool> settled;
    QObject::connect(&transition, &PresenceTransition::settled, [&](bool present) { settled << present; });
    // Both control points lie on the diagonal, so progress equals the share of the 200
    // milliseconds that has passed, and the numbers below can be read straight off the clock.
    const Animation linear = Animation::timingCurve(0, 0, 1, 1, 0.2);

    transition.setPresent(true, linear);
    EXPECT_TRUE(transition.isRunning());
    EXPECT_NEAR(transition.presence(), 0, 1e-6);
    transition.animation().setCurrentTime(100);
    EXPECT_NEAR(transition.presence(), 0.5, 0.01);
    // Asking again for where it is heading does not restart the move.
    transition.setPresent(true, linear);
    EXPECT_NEAR(transition.presence(), 0.5, 0.01);

    // Leaving halfway in starts from the half, not from fully shown.
    transition.setPresent(false, linear);
    EXPECT_NEAR(transition.presence(), 0.5, 0.01);
    // The clock starts over for the way out, so 100 is halfway from 0.5 to 0, which gives 0.25.
    transition.animation().setCurrentTime(100);
    EXPECT_NEAR(transition.presence(), 0.25, 0.01);
    // Nothing is reported for the entrance that was turned back; the signal waits until a move
    // comes to its end.
    EXPECT_TRUE(settled.isEmpty());
    transition.finish();
    EXPECT_FALSE(transition.isRunning());
    EXPECT_EQ(transition.presence(), 0);
    // Exactly one report, carrying the state that was reached: not present.
    EXPECT_EQ(settled, QList<bool>{false});
}

} // namespace
} // namespace pindra

// The shadow is kept between draws, yet every change of shape, blur or
// appearance shows at once: each step draws as a fresh effect would.
TEST(TransitionsTest, KeptShadowFollowsSizeBlurAndAppearance)
{
    struct Step {
        const char* name;
        QSizeF size;
        qreal radius;
        QString appearance;
    };
    // The order matters, as each step after the repeat changes one thing from the step before.
    // Going back to 80 by 40 after 110 by 60 catches a picture kept from the larger size.
    const Step steps[] = {
        {"first draw", QSizeF(80, 40), 8, QString()},    {"drawn again", QSizeF(80, 40), 8, QString()},
        {"grown", QSizeF(110, 60), 8, QString()},        {"shrunk back", QSizeF(80, 40), 8, QString()},
        {"dark", QSizeF(80, 40), 8, darkAppearanceName}, {"softer", QSizeF(80, 40), 14, darkAppearanceName},
        {"light again", QSizeF(80, 40), 14, QString()},
    };
    const auto lookOf = [](const Step& step) {
        // The pair is red and blue, so a shadow kept from the other appearance stands out at once.
        const DSShadow shadow{Color(QColor(200, 0, 0, 160), QColor(0, 0, 200, 220)), step.radius, 3};
        return ShadowedLook{continuousRoundedRect(QRectF(QPointF(0, 0), step.size), 10), shadow, 0, step.appearance};
    };
    const auto scene = [](std::function<ShadowedLook()> look) {
        auto parent = std::make_unique<QWidget>();
        parent->setAttribute(Qt::WA_DontShowOnScreen);
        parent->resize(200, 130);
        auto* child = new QWidget(parent.get());
        // The child has room for the largest shape, 110 by 60, and lies 30 pixels in, so the 20
        // pixel margins of the effect stay inside the parent.
        child->setGeometry(30, 30, 120, 70);
        child->setGraphicsEffect(new ShapeShadowEffect(std::move(look), QMarginsF(20, 20, 20, 20)));
        parent->show();
        return parent;
    };
    const Step* current = &steps[0];
    // The lambda holds a reference to the pointer itself, so pointing it at another step changes
    // what the next draw asks for. The effect is not told of the change and has to notice it when
    // drawing.
    const auto kept = scene([&] { return lookOf(*current); });
    for (const Step& step : steps) {
        current = &step;
        const QImage drawn = kept->grab().toImage();
        // A new widget and effect for each step, so its effect has no earlier look to hold on to.
        const auto fresh = scene([&] { return lookOf(step); });
        EXPECT_EQ(drawn, fresh->grab().toImage()) << step.name;
    }
}

// A row drawn in place over its shadow shows what its own picture laid over
// the shadow shows: half-clear paint and a child widget included.
TEST(TransitionsTest, AWidgetOverItsShadowIsItsOwnPictureLaidOverTheShadow)
{
    // Paint that lets the shadow show through: a half-clear rounded fill,
    // smoothed text, and a child with a half-clear fill of its own.
    class Painted : public QWidget {
    public:
        explicit Painted(QWidget* parent)
            : QWidget(parent)
        {
            auto* child = new QWidget(this);
            child->setGeometry(70, 10, 30, 20);
            // The child's half-clear palette colour is painted only if the child fills its own
            // background.
            child->setAutoFillBackground(true);
            QPalette palette = child->palette();
            palette.setColor(QPalette::Window, QColor(20, 160, 60, 120));
            child->setPalette(palette);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8),
                             QColor(250, 250, 255, 200));
            painter.setPen(QColor(30, 30, 30));
            painter.drawText(QRectF(rect()).adjusted(8, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("Deploys"));
        }
    };
    const DSShadow shadow{Color(QColor(0, 0, 0, 90), QColor(0, 0, 0, 160)), 4, 2};
    const QRect place(30, 30, 120, 40);
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        SCOPED_TRACE(appearance.toStdString());
        QWidget parent;
        parent.setAttribute(Qt::WA_DontShowOnScreen);
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, QColor(236, 240, 246));
        parent.setPalette(palette);
        parent.resize(200, 110);
        auto* widget = new Painted(&parent);
        widget->setGeometry(place);
        parent.show();
        // The outline is in the widget's own coordinates, starting at (0, 0), as the effect's look
        // expects. Its place in the parent is added only when the expected picture is put
        // together.
        const QPainterPath shape = continuousRoundedRect(QRectF(QPointF(0, 0), place.size()), 8);

        // Without the effect: the parent, the shadow, then the widget's own picture.
        widget->hide();
        // Taken while the widget is hidden, so it holds the parent's background alone. The
        // premultiplied format is the one the drawn result is converted to as well.
        QImage expected = parent.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        widget->show();
        {
            QPainter painter(&expected);
            QPointF origin;
            const QImage shadowPicture = shadowImage(shape, shadow, appearance, &origin);
            ASSERT_FALSE(shadowPicture.isNull());
            // The origin is relative to the shape, so it is added to the widget's corner in the
            // parent.
            painter.drawImage(QPointF(place.topLeft()) + origin, shadowPicture);
            // Its own paint only, over nothing: no background of the parent's.
            QImage own(place.size(), QImage::Format_ARGB32_Premultiplied);
            own.fill(Qt::transparent);
            // Naming the flags replaces render's defaults, which would also draw the window
            // background.
            widget->render(&own, QPoint(), QRegion(), QWidget::DrawChildren);
            painter.drawImage(place.topLeft(), own);
        }

        auto* effect = new ShapeShadowEffect(
            [&] {
                return ShadowedLook{shape, shadow, 0, appearance};
            },
            QMarginsF(12, 12, 12, 12));
        // Set before the effect is put on the widget, so the grab below already paints the widget
        // straight over its shadow.
        effect->setDrawnInPlace(true);
        widget->setGraphicsEffect(effect);
        const QImage drawn = parent.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(drawn.size(), expected.size());
        // Holds the greatest difference found in any channel of any pixel, alpha included.
        int largest = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        }
        // One step is allowed because half-clear layers are blended in a different order in the
        // two pictures, and each blend rounds to whole values.
        EXPECT_LE(largest, 1);
        // The shadow shows below the widget.
        const QPoint below(place.center().x(), place.bottom() + 3);
        EXPECT_NE(drawn.pixel(below), QColor(236, 240, 246).rgb());
    }
}
