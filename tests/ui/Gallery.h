#pragma once

#include "ui/AppearancePalette.h"
#include "ui/DesignTokens.h"

#include <QDir>
#include <QPainter>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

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

} // namespace pindra::gallery
