#pragma once

// A private headless sway for tests of the Wayland layers. sway refuses to
// run as root, so under root it runs as the unprivileged user "nobody" with
// a runtime folder of its own; the test (and wl-copy, wl-paste) reach its
// socket by path. It dies with the test process.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pindra::test {

struct PrivateSway {
    pid_t pid = -1;
    QByteArray runtimeDir;
    // The compositor's socket, as an absolute path for WAYLAND_DISPLAY.
    QByteArray socket;

    bool start()
    {
        QByteArray pattern = QDir::tempPath().toUtf8() + "/pindra-sway.XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return false;
        runtimeDir = pattern;
        const QByteArray config = runtimeDir + "/config";
        QFile file(QString::fromUtf8(config));
        if (!file.open(QIODevice::WriteOnly) || file.write("xwayland disable\n") < 0)
            return false;
        file.close();
        const bool asRoot = ::geteuid() == 0;
        constexpr uid_t nobody = 65534;
        if (asRoot
            && (::chown(runtimeDir.constData(), nobody, nobody) != 0
                || ::chown(config.constData(), nobody, nobody) != 0))
            return false;
        ::chmod(runtimeDir.constData(), 0700);

        pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::setenv("XDG_RUNTIME_DIR", runtimeDir.constData(), 1);
            ::setenv("HOME", runtimeDir.constData(), 1);
            ::setenv("WLR_BACKENDS", "headless", 1);
            ::setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
            ::setenv("WLR_RENDERER", "pixman", 1);
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("DISPLAY");
            const int log = ::open((runtimeDir + "/sway.log").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (log >= 0) {
                ::dup2(log, STDOUT_FILENO);
                ::dup2(log, STDERR_FILENO);
            }
            if (asRoot) {
                // Credentials that change clear the death signal: setpriv sets it again.
                ::execlp("setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                         "--pdeathsig=SIGKILL", "sway", "-c", config.constData(), static_cast<char*>(nullptr));
            } else {
                ::execlp("sway", "sway", "-c", config.constData(), static_cast<char*>(nullptr));
            }
            ::_exit(127);
        }
        if (pid < 0)
            return false;
        // The socket is there once sway listens on it: a client that connects is the proof.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return false;
            }
            const QStringList sockets = QDir(QString::fromUtf8(runtimeDir))
                                            .entryList({QStringLiteral("wayland-*")}, QDir::System | QDir::Files);
            for (const QString& name : sockets) {
                if (name.endsWith(QLatin1String(".lock")))
                    continue;
                const QByteArray path = runtimeDir + '/' + name.toUtf8();
                if (wl_display* display = wl_display_connect(path.constData())) {
                    const bool answers = wl_display_roundtrip(display) >= 0;
                    wl_display_disconnect(display);
                    if (answers) {
                        socket = path;
                        return true;
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Starts it and points this process's Wayland clients at it, Qt staying
    // off the compositor (offscreen); false, with sway's log on stderr, when
    // it did not start.
    bool startForThisProcess()
    {
        if (!start()) {
            std::fprintf(stderr, "Could not start a headless sway (are sway and setpriv installed?)\n%s\n",
                         log().constData());
            return false;
        }
        qputenv("WAYLAND_DISPLAY", socket);
        qunsetenv("DISPLAY");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }

    QByteArray log() const
    {
        QFile file(QString::fromUtf8(runtimeDir + "/sway.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ~PrivateSway()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        if (!runtimeDir.isEmpty())
            QDir(QString::fromUtf8(runtimeDir)).removeRecursively();
    }
};

} // namespace pindra::test
