#pragma once

#include "ui/AppearancePalette.h"
#include "ui/DesignTokens.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#ifndef PINDRA_GALLERY_DIR
#define PINDRA_GALLERY_DIR "gallery"
#endif

namespace pindra::gallery {

// The folder the pictures go to (build/gallery).
inline QString directory()
{
    return QStringLiteral(PINDRA_GALLERY_DIR);
}

// A window canvas in one appearance that holds the widget under a margin.
class Canvas : public QWidget {
public:
    Canvas(const QString& appearance, const Color& background)
        : m_background(background)
    {
        setWidgetAppearance(*this, appearance);
        setAttribute(Qt::WA_DontShowOnScreen);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_background.resolved(this));
    }

private:
    Color m_background;
};

// What the picture waits for once `prepare` has run: a fixed time for the
// hover and press transitions it started, or nothing when `prepare` itself
// brings every transition to rest (a timed wait can fall short under load).
enum class Settle { wait, byPrepare };

// Renders the widget `make` builds on a canvas of the appearance to
// <directory>/<name>-<appearance>.png and returns the file path ("" when
// writing failed). `size` fixes the widget's size; empty means its size hint.
// `prepare` runs once the widget is laid out and shown, before the picture
// is taken (to hover or press it).
inline QString render(const QString& name, const QString& appearance, const std::function<QWidget*()>& make,
                      QSize size = {}, const std::function<void(QWidget*)>& prepare = {},
                      const Color& background = Color::dsWindowBackground(), Settle settle = Settle::wait)
{
    Canvas canvas(appearance, background);
    auto* layout = new QVBoxLayout(&canvas);
    layout->setContentsMargins(16, 16, 16, 16);
    QWidget* widget = make();
    if (size.isValid())
        widget->setFixedSize(size);
    layout->addWidget(widget);
    canvas.adjustSize();
    canvas.show();
    if (prepare) {
        prepare(widget);
        // Let hover and press transitions finish.
        if (settle == Settle::wait)
            QTest::qWait(400);
    }
    QDir().mkpath(directory());
    const QString path = directory() + QLatin1Char('/') + name + QLatin1Char('-') + appearance + QLatin1String(".png");
    return canvas.grab().save(path) ? path : QString();
}

// The same in the light and the dark appearance; both paths, light first.
inline QStringList renderBoth(const QString& name, const std::function<QWidget*()>& make, QSize size = {},
                              const std::function<void(QWidget*)>& prepare = {}, Settle settle = Settle::wait)
{
    const Color background = Color::dsWindowBackground();
    return {render(name, lightAppearanceName, make, size, prepare, background, settle),
            render(name, darkAppearanceName, make, size, prepare, background, settle)};
}

// Renders a window built by `make` with the keyboard's focus on the control
// `focus` returns (after it got the window shown and laid out), in both
// appearances, to <directory>/<name>-<appearance>.png; both paths, light
// first ("" where it failed). A window of its own, shown and active, since
// only an active window has a focus.
inline QStringList renderFocusedBoth(const QString& name, const std::function<QWidget*()>& make,
                                     const std::function<QWidget*(QWidget*)>& focus, QSize size = {})
{
    QStringList paths;
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        std::unique_ptr<QWidget> window(make());
        setWidgetAppearance(*window, appearance);
        if (size.isValid())
            window->resize(size);
        window->show();
        window->activateWindow();
        QWidget* target = QTest::qWaitForWindowActive(window.get()) ? focus(window.get()) : nullptr;
        if (!target) {
            paths.append(QString());
            continue;
        }
        target->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QDir().mkpath(directory());
        const QString path = directory() + QLatin1Char('/') + name + QLatin1Char('-') + appearance
                             + QLatin1String(".png");
        paths.append(target->hasFocus() && window->grab().save(path) ? path : QString());
    }
    return paths;
}

// Whether the pictures of renderBoth show what a person would see: both were
// written, both are the canvas around a widget of `widgetSize` (when given),
// each holds more than a flat background, and the dark one is not the light
// one again.
inline ::testing::AssertionResult checkPictures(const QStringList& paths, QSize widgetSize = {})
{
    if (paths.size() != 2)
        return ::testing::AssertionFailure() << paths.size() << " pictures instead of a light and a dark one";
    QList<QImage> images;
    for (const QString& path : paths) {
        if (path.isEmpty())
            return ::testing::AssertionFailure() << "a picture was not written";
        const QImage image(path);
        if (image.isNull())
            return ::testing::AssertionFailure() << "unreadable picture " << path.toStdString();
        if (widgetSize.isValid() && image.size() != widgetSize + QSize(32, 32))
            return ::testing::AssertionFailure()
                   << path.toStdString() << " is " << image.width() << "x" << image.height() << ", not the "
                   << widgetSize.width() << "x" << widgetSize.height() << " widget within its margins";
        // A widget that drew nothing leaves the canvas's colour, which the
        // margin shows, nearly everywhere.
        const QRgb canvas = image.pixel(1, 1);
        qsizetype drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                drawn += image.pixel(x, y) != canvas;
        }
        if (drawn * 100 < qsizetype(image.width()) * image.height())
            return ::testing::AssertionFailure() << path.toStdString() << " shows nothing but its background";
        images << image;
    }
    if (images[0].size() != images[1].size())
        return ::testing::AssertionFailure() << "the light and the dark picture differ in size";
    if (images[0] == images[1])
        return ::testing::AssertionFailure() << "the dark picture is the light one again";
    return ::testing::AssertionSuccess();
}

} // namespace pindra::gallery
