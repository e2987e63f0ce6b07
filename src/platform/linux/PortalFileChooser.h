#pragma once

#include "platform/FileChooser.h"

#include <QDBusConnection>
#include <QObject>

namespace pindra {

// The desktop portal's FileChooser, as other desktop applications ask it:
// the desktop's own dialog, answered through the portal's Request object.
// Where no portal answers the call (none on the bus, or none with the
// interface), `fallback` is asked instead.
class PortalFileChooser final : public QObject, public FileChooser {
    Q_OBJECT
public:
    PortalFileChooser(QDBusConnection bus, FileChooser& fallback, QObject* parent = nullptr);

    void chooseSaveFile(const SaveFileRequest& request, QWindow* parent, Answer answer) override;

private:
    QDBusConnection m_bus;
    FileChooser& m_fallback;
};

// The portal's name of a window: "x11:<id>" on X11; empty elsewhere (a
// Wayland window would have to be exported first), which the portal takes
// as no parent.
QString portalParentWindow(QWindow* window);

} // namespace pindra
