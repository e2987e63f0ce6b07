#pragma once

// What the tests' private sway says of its outputs and windows, through
// swaymsg on its IPC socket (in the runtime folder beside its Wayland
// socket).

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace pindra::test {

class SwayIpc {
public:
    // The sway of $WAYLAND_DISPLAY (an absolute socket path).
    SwayIpc()
    {
        const QDir folder = QFileInfo(QString::fromUtf8(qgetenv("WAYLAND_DISPLAY"))).dir();
        const QStringList sockets = folder.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System | QDir::Files);
        if (!sockets.isEmpty())
            m_socket = folder.filePath(sockets.first());
    }

    bool isValid() const { return !m_socket.isEmpty(); }

    // Runs a command ("focus output HEADLESS-2"); whether sway carried it out.
    bool command(const QStringList& words) const
    {
        const QJsonArray results = ask({}, words).array();
        if (results.isEmpty())
            return false;
        for (const QJsonValue& result : results) {
            if (!result.toObject().value(QStringLiteral("success")).toBool())
                return false;
        }
        return true;
    }

    struct Output {
        QString name;
        QRect rect;
        bool focused = false;
    };
    QList<Output> outputs() const
    {
        QList<Output> list;
        for (const QJsonValue& value : ask(QStringLiteral("get_outputs")).array()) {
            const QJsonObject output = value.toObject();
            list.append({output.value(QStringLiteral("name")).toString(), rectOf(output),
                         output.value(QStringLiteral("focused")).toBool()});
        }
        return list;
    }
    std::optional<Output> focusedOutput() const
    {
        for (const Output& output : outputs()) {
            if (output.focused)
                return output;
        }
        return std::nullopt;
    }

    // A mapped window by its title, with the output it is on.
    struct Window {
        QString output;
        QRect rect;
        // It has the keyboard.
        bool focused = false;
        // The size of the client's own surface, without sway's border.
        QSize contentSize;
        // Where that surface lies on the screen.
        QRect contentRect;
    };
    std::optional<Window> window(const QString& title) const
    {
        return find(ask(QStringLiteral("get_tree")).object(), title, QString());
    }

private:
    QJsonDocument ask(const QString& type, const QStringList& words = {}) const
    {
        QStringList arguments{QStringLiteral("-s"), m_socket, QStringLiteral("-r")};
        if (!type.isEmpty())
            arguments << QStringLiteral("-t") << type;
        QProcess swaymsg;
        swaymsg.start(QStringLiteral("swaymsg"), arguments + words);
        if (!swaymsg.waitForFinished(5000))
            return {};
        return QJsonDocument::fromJson(swaymsg.readAllStandardOutput());
    }

    static QRect rectOf(const QJsonObject& node, const QString& field = QStringLiteral("rect"))
    {
        const QJsonObject rect = node.value(field).toObject();
        return QRect(rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
                     rect.value(QStringLiteral("width")).toInt(), rect.value(QStringLiteral("height")).toInt());
    }

    static std::optional<Window> find(const QJsonObject& node, const QString& title, QString output)
    {
        if (node.value(QStringLiteral("type")).toString() == QLatin1String("output"))
            output = node.value(QStringLiteral("name")).toString();
        // Views are the nodes with a surface; the "visible" field is theirs.
        if (node.value(QStringLiteral("name")).toString() == title && node.contains(QStringLiteral("visible"))
            && node.value(QStringLiteral("visible")).toBool()) {
            const QRect rect = rectOf(node);
            const QRect surface = rectOf(node, QStringLiteral("window_rect"));
            return Window{output, rect, node.value(QStringLiteral("focused")).toBool(), surface.size(),
                          surface.translated(rect.topLeft())};
        }
        for (const QString& children : {QStringLiteral("nodes"), QStringLiteral("floating_nodes")}) {
            for (const QJsonValue& child : node.value(children).toArray()) {
                if (auto found = find(child.toObject(), title, output))
                    return found;
            }
        }
        return std::nullopt;
    }

    QString m_socket;
};

} // namespace pindra::test
