#pragma once

// A private desktop for the Wayland tests: headless sway (PrivateSway), or
// KWin in its virtual back end, or mutter headless, each with its desktop's
// portal back end and the desktop portal in front of it. The portal is
// given that back end alone: with several desktops' back ends installed,
// it could otherwise offer another desktop's on this bus. Everything runs
// on the caller's session bus and runtime folder (private-session.sh) and
// dies with the test process.

#include "PrivateSway.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTest>

#include <chrono>
#include <functional>
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pindra::test {

enum class Desktop { sway, kde, gnome };

// The exit code of a run whose desktop could not start (ctest's SKIP_RETURN_CODE).
constexpr int kSkippedExitCode = 77;

inline const char* desktopName(Desktop desktop)
{
    switch (desktop) {
    case Desktop::kde:
        return "KDE";
    case Desktop::gnome:
        return "GNOME";
    case Desktop::sway:
        break;
    }
    return "sway";
}

class PrivateWaylandDesktop {
public:
    explicit PrivateWaylandDesktop(Desktop desktop)
        : m_desktop(desktop)
    {
    }

    ~PrivateWaylandDesktop()
    {
        // The portal first: it would complain of the back end and the
        // compositor going.
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
            ::kill(*it, SIGTERM);
            ::waitpid(*it, nullptr, 0);
        }
        if (!m_folder.isEmpty())
            QDir(QString::fromUtf8(m_folder)).removeRecursively();
    }

    // The one the running tests use.
    static inline PrivateWaylandDesktop* current = nullptr;

    Desktop desktop() const { return m_desktop; }
    // Whether it was KWin or mutter that did not start (not sway, not a portal).
    bool compositorFailed() const { return m_compositorFailed; }
    // The compositor's socket, as an absolute path for WAYLAND_DISPLAY.
    const QByteArray& socket() const { return m_desktop == Desktop::sway ? m_sway.socket : m_socket; }
    // mutter's XWayland display and its authority file; empty elsewhere.
    const QByteArray& x11Display() const { return m_x11Display; }
    const QByteArray& xauthority() const { return m_xauthority; }

    // Starts it and points this process's Wayland clients at it, Qt staying
    // off the compositor (offscreen). Needs the QCoreApplication. When the
    // compositor does not start, the reason goes to `why`.
    bool startForThisProcess(QString& why)
    {
        if (m_desktop == Desktop::sway) {
            if (!m_sway.start()) {
                why = QStringLiteral("sway did not start (are sway and setpriv installed?)\n")
                      + QString::fromUtf8(m_sway.log());
                return false;
            }
        } else if (!startCompositor(why)) {
            m_compositorFailed = true;
            return false;
        } else if (!startPortal(why)) {
            return false;
        }
        qputenv("WAYLAND_DISPLAY", socket());
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("XDG_CURRENT_DESKTOP", desktopName(m_desktop));
        qunsetenv("DISPLAY");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }

    // What the compositor and the portal said, for a failure's message.
    QByteArray log() const
    {
        if (m_desktop == Desktop::sway)
            return m_sway.log();
        QByteArray all;
        for (const char* name : {"compositor.log", "backend.log", "portal.log"}) {
            QFile file(QString::fromUtf8(m_folder + '/' + name));
            if (file.open(QIODevice::ReadOnly))
                all += QByteArray("--- ") + name + '\n' + file.readAll().right(4000);
        }
        return all;
    }

private:
    using Environment = std::vector<std::pair<QByteArray, QByteArray>>;

    // Starts `argv` with `environment` added (an empty value unsets), its
    // output in `logName`; it is killed when this process dies.
    bool spawn(const QList<QByteArray>& argv, const Environment& environment, const char* logName)
    {
        const QByteArray logPath = m_folder + '/' + logName;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (const auto& [name, value] : environment) {
                if (value.isEmpty())
                    ::unsetenv(name.constData());
                else
                    ::setenv(name.constData(), value.constData(), 1);
            }
            const int log = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (log >= 0) {
                ::dup2(log, STDOUT_FILENO);
                ::dup2(log, STDERR_FILENO);
            }
            std::vector<char*> args;
            for (const QByteArray& arg : argv)
                args.push_back(const_cast<char*>(arg.constData()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        if (pid < 0)
            return false;
        m_children.push_back(pid);
        return true;
    }

    // Whether the last child started is still running.
    bool lastRunning()
    {
        if (::waitpid(m_children.back(), nullptr, WNOHANG) != m_children.back())
            return true;
        m_children.pop_back();
        return false;
    }

    bool waitFor(const std::function<bool()>& ready, int ms)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!lastRunning())
                return false;
            if (ready())
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    bool startCompositor(QString& why)
    {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) {
            why = QStringLiteral("no XDG_RUNTIME_DIR: run the test through private-session.sh");
            return false;
        }
        QByteArray pattern = runtime + "/pindra-desktop.XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            why = QStringLiteral("no folder for the desktop's files");
            return false;
        }
        m_folder = pattern;
        const QByteArray name = "pindra-" + QByteArray(desktopName(m_desktop)).toLower() + '-'
                                + QByteArray::number(::getpid());
        m_socket = runtime + '/' + name;
        const Environment common{{"XDG_CURRENT_DESKTOP", desktopName(m_desktop)},
                                 {"XDG_SESSION_TYPE", "wayland"},
                                 {"WAYLAND_DISPLAY", {}},
                                 {"DISPLAY", {}},
                                 {"QT_QPA_PLATFORM", {}}};
        QList<QByteArray> argv;
        const char* program = m_desktop == Desktop::kde ? "kwin_wayland" : "mutter";
        if (m_desktop == Desktop::kde) {
            // KWin's binary carries a file capability that a container may
            // refuse to grant, and then refuses to start: a plain copy
            // carries none.
            const QString kwin = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
            const QString copy = QString::fromUtf8(m_folder + "/kwin_wayland");
            if (kwin.isEmpty() || !QFile::copy(kwin, copy)) {
                why = QStringLiteral("kwin_wayland is not installed");
                return false;
            }
            argv = {copy.toUtf8(), "--virtual",       "--socket",        name, "--width", "1366", "--height",
                    "768",         "--no-lockscreen", "--no-kactivities"};
        } else {
            if (QStandardPaths::findExecutable(QStringLiteral("mutter")).isEmpty()) {
                why = QStringLiteral("mutter is not installed");
                return false;
            }
            // With XWayland: where the compositor has no data-control, the
            // clipboard is watched through it.
            argv = {"mutter", "--headless", "--wayland", "--wayland-display", name, "--virtual-monitor", "1366x768"};
        }
        if (!spawn(argv, common, "compositor.log")) {
            why = QStringLiteral("%1 could not be started").arg(QString::fromUtf8(program));
            return false;
        }
        const bool listening = waitFor(
            [&] {
                wl_display* display = wl_display_connect(m_socket.constData());
                if (!display)
                    return false;
                const bool answers = wl_display_roundtrip(display) >= 0;
                wl_display_disconnect(display);
                return answers;
            },
            20000);
        if (m_desktop == Desktop::gnome && listening) {
            // mutter names its X display and the authority file only in its log and folder.
            const bool x11 = waitFor(
                [&] {
                    QFile file(QString::fromUtf8(m_folder + "/compositor.log"));
                    const QRegularExpression display(QStringLiteral("Using public X11 display (:\\d+)"));
                    const QRegularExpressionMatch match = file.open(QIODevice::ReadOnly)
                                                              ? display.match(QString::fromUtf8(file.readAll()))
                                                              : QRegularExpressionMatch();
                    const QStringList auth = QDir(QString::fromUtf8(runtime))
                                                 .entryList({QStringLiteral(".mutter-Xwaylandauth.*")},
                                                            QDir::Files | QDir::Hidden | QDir::System);
                    if (!match.hasMatch() || auth.isEmpty())
                        return false;
                    m_x11Display = match.captured(1).toUtf8();
                    m_xauthority = runtime + '/' + auth.first().toUtf8();
                    return true;
                },
                10000);
            if (!x11) {
                why = QStringLiteral("mutter started no XWayland");
                return false;
            }
        }
        if (!listening)
            why = QStringLiteral("%1 did not start:\n%2").arg(QString::fromUtf8(program), QString::fromUtf8(log()));
        return listening;
    }

    static bool onBus(const QString& name)
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
    }

    // The desktop's portal back end, then the portal with that back end alone.
    bool startPortal(QString& why)
    {
        const QString backEnd = m_desktop == Desktop::kde ? QStringLiteral("org.freedesktop.impl.portal.desktop.kde")
                                                          : QStringLiteral("org.freedesktop.impl.portal.desktop.gnome");
        const QString portalFile = m_desktop == Desktop::kde ? QStringLiteral("kde.portal")
                                                             : QStringLiteral("gnome.portal");
        // Where the back end's program is, as its bus activation says.
        const QSettings service(QStringLiteral("/usr/share/dbus-1/services/%1.service").arg(backEnd),
                                QSettings::IniFormat);
        const QString program = service.value(QStringLiteral("D-BUS Service/Exec")).toString().section(u' ', 0, 0);
        const QString portals = QStringLiteral("/usr/share/xdg-desktop-portal/portals");
        const QString frontEnd = QStringLiteral("/usr/libexec/xdg-desktop-portal");
        if (program.isEmpty() || !QFile::exists(QDir(portals).filePath(portalFile)) || !QFile::exists(frontEnd)) {
            why = QStringLiteral("the desktop portal or its %1 back end is not installed")
                      .arg(QString::fromUtf8(desktopName(m_desktop)));
            return false;
        }
        const Environment environment{{"XDG_CURRENT_DESKTOP", desktopName(m_desktop)},
                                      {"XDG_SESSION_TYPE", "wayland"},
                                      {"WAYLAND_DISPLAY", m_socket},
                                      {"DISPLAY", {}},
                                      {"QT_QPA_PLATFORM", "wayland"}};
        if (!spawn({program.toUtf8()}, environment, "backend.log") || !waitFor([&] { return onBus(backEnd); }, 15000)) {
            why = QStringLiteral("the portal's %1 back end did not start:\n%2")
                      .arg(QString::fromUtf8(desktopName(m_desktop)), QString::fromUtf8(log()));
            return false;
        }
        const QByteArray only = m_folder + "/portals";
        if (!QDir().mkpath(QString::fromUtf8(only))
            || !QFile::copy(QDir(portals).filePath(portalFile), QString::fromUtf8(only) + u'/' + portalFile)) {
            why = QStringLiteral("no folder for the portal's back end");
            return false;
        }
        Environment portal = environment;
        portal.emplace_back("XDG_DESKTOP_PORTAL_DIR", only);
        if (!spawn({frontEnd.toUtf8(), "--verbose"}, portal, "portal.log")
            || !waitFor([] { return onBus(QStringLiteral("org.freedesktop.portal.Desktop")); }, 15000)) {
            why = QStringLiteral("the desktop portal did not start:\n%1").arg(QString::fromUtf8(log()));
            return false;
        }
        return true;
    }

    Desktop m_desktop;
    PrivateSway m_sway;
    QByteArray m_folder;
    QByteArray m_socket;
    QByteArray m_x11Display;
    QByteArray m_xauthority;
    std::vector<pid_t> m_children;
    bool m_compositorFailed = false;
};

} // namespace pindra::test
