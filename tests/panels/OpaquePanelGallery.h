#pragma once

#include "platform/fake/FakeCompositor.h"
#include "ui/FloatingPanelWindow.h"
#include "ui/Gallery.h"

#include <QCoreApplication>

#include <functional>

namespace pindra::test {

// Pictures of a panel as a desktop without a compositor shows it: in its
// floating panel window, opaque, in both appearances. `make` builds the
// content, `settle` brings its transitions to rest once it is shown.
inline QStringList renderWithoutCompositor(const QString& name, const QSize& size,
                                           const std::function<QWidget*()>& make,
                                           const std::function<void(QWidget*)>& settle)
{
    QStringList paths;
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        FakeCompositor compositor(false);
        FloatingPanelWindow panel(QRect(QPoint(0, 0), size), nullptr, &compositor);
        setWidgetAppearance(panel, appearance);
        panel.setAttribute(Qt::WA_DontShowOnScreen);
        QWidget* content = make();
        panel.setContentWidget(content);
        panel.resize(panel.panelSize());
        panel.show();
        QCoreApplication::processEvents();
        settle(content);
        QDir().mkpath(gallery::directory());
        const QString path = gallery::directory() + QLatin1Char('/') + name + QLatin1Char('-') + appearance + ".png";
        paths << (panel.grab().save(path) ? path : QString());
    }
    return paths;
}

} // namespace pindra::test
