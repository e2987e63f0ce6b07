/*
 * Fills a throwaway device folder and runtime folder with empty files for each row of a table,
 * then checks what hasSoundOutput answers from those two paths and a server name.
 */
#include "platform/Sounds.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace pindra {
namespace {

TEST(SoundsTest, SoundOutputIsASoundServerOrAnAlsaPlaybackDevice)
{
    struct Case {
        const char* name;
        QStringList devices;
        bool serverSocket;
        QString pulseServer;
        bool expected;
    };
    const QList<Case> cases{
        {"nothing at all", {}, false, {}, false},
        {"only a capture device and the control node", {"pcmC0D0c", "controlC0"}, false, {}, false},
        {"a playback device", {"controlC0", "pcmC0D0p"}, false, {}, true},
        {"a sound server's socket", {}, true, {}, true},
        {"a server named in the environment", {}, false, "tcp:localhost", true},
        {"a blank server name", {}, false, "  ", false},
    };
    for (const Case& c : cases) {
        // A fresh root for each row keeps the files of one row from deciding the answer of the
        // next.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString devices = root.filePath("snd");
        const QString runtime = root.filePath("runtime");
        QDir().mkpath(devices);
        QDir().mkpath(runtime + "/pulse");
        for (const QString& device : c.devices) {
            QFile node(devices + "/" + device);
            ASSERT_TRUE(node.open(QIODevice::WriteOnly));
        }
        if (c.serverSocket) {
            // A plain file is enough here: the row expects true although nothing listens on this
            // path.
            QFile socket(runtime + "/pulse/native");
            ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(hasSoundOutput({devices, runtime, c.pulseServer}), c.expected) << c.name;
    }
    // A device folder that does not exist counts as one without devices, here with no runtime
    // folder or server name to fall back on.
    EXPECT_FALSE(hasSoundOutput({"/nonexistent/snd", {}, {}}));
}

} // namespace
} // namespace pindra
