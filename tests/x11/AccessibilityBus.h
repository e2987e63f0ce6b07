#pragma once

// The accessibility bus of a test's private desktop: started on the test's
// own session bus, and the applications on it. Include it after the Qt
// headers, like PrivateDesktop.h.

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <atspi/atspi.h>

namespace pindra::test {

// Points the session bus's activations at `display` and a private runtime
// folder (so runs side by side keep their accessibility buses apart), then
// connects to the bus.
inline void startAccessibilityBus(const QByteArray& display, const QTemporaryDir& runtime)
{
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage update = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                         "org.freedesktop.DBus", "UpdateActivationEnvironment");
    update << QVariant::fromValue(QMap<QString, QString>{{"XDG_RUNTIME_DIR", runtime.path()},
                                                         {"DISPLAY", QString::fromLatin1(display)}});
    QDBusConnection::sessionBus().call(update);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    atspi_init();
}

// The application with process `pid` on the accessibility bus; a new
// reference, or null.
inline AtspiAccessible* applicationOf(qint64 pid)
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* found = nullptr;
    const gint count = desktop ? atspi_accessible_get_child_count(desktop, nullptr) : 0;
    for (gint i = 0; i < count && !found; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app && atspi_accessible_get_process_id(app, nullptr) == guint(pid))
            found = app;
        else if (app)
            g_object_unref(app);
    }
    if (desktop)
        g_object_unref(desktop);
    return found;
}

} // namespace pindra::test
