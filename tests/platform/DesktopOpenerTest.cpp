// The desktop opener in a private session of its own: its own home, desktop
// entries, default applications and session bus.

#include "platform/linux/DesktopOpener.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <ostream>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

constexpr int waitMs = 10000;

// GLib reads the home and XDG folders, and Qt the session bus, once per
// process, and the cases leave launches and a file manager behind. So each
// case runs alone in a process and a private session of its own; started any
// other way (by hand, beside the other case, several runs at once) it starts
// itself so in a child and takes the child's verdict.
constexpr const char* caseVariable = "PINDRA_OPENER_CASE";

QString currentCase()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromUtf8(info->test_suite_name()) + u'.' + QString::fromUtf8(info->name());
}

void runInSessionOfItsOwn(const QString& name)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child's own report and sharding are not the caller's.
    for (const QString& key : environment.keys()) {
        if (key.startsWith(u"GTEST_"_s))
            environment.remove(key);
    }
    environment.insert(QString::fromLatin1(caseVariable), name);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(PINDRA_PRIVATE_SESSION),
                {QCoreApplication::applicationFilePath(), u"--gtest_filter="_s + name});
    ASSERT_TRUE(child.waitForFinished(6 * waitMs)) << name.toStdString() << " did not finish";
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // It ran, and was not filtered or skipped away.
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test."_s)) << output.toStdString();
}

// A file manager on the session bus that only records what it is asked.
class RecordingFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        shown = uris;
    }
};

class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString name = currentCase();
        if (qEnvironmentVariable(caseVariable) != name) {
            ranInChild = true;
            runInSessionOfItsOwn(name);
            return;
        }
        // Never in the developer's own home.
        ASSERT_TRUE(qEnvironmentVariable("HOME").contains(u"pindra-test"_s)) << "run through private-session.sh";
        home = QDir::homePath();
        const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + u"/applications"_s;
        QDir().mkpath(applications);
        writeFile(home + u"/record"_s, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$HOME/opened\"\n");
        QFile::setPermissions(home + u"/record"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const auto entry = [&](const QString& name, const QString& types) {
            writeFile(applications + u'/' + name + u".desktop"_s,
                      (u"[Desktop Entry]\nType=Application\nName="_s + name + u"\nExec="_s + home + u"/record "_s + name
                       + u" %f\nMimeType="_s + types + u'\n')
                          .toUtf8());
        };
        entry(u"editor"_s, u"text/plain;"_s);
        entry(u"browser"_s, u"text/html;application/x-shellscript;"_s);
        entry(u"files"_s, u"inode/directory;"_s);
        writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/mimeapps.list"_s,
                  "[Default Applications]\ntext/plain=editor.desktop\ntext/html=browser.desktop\n"
                  "application/x-shellscript=browser.desktop\ninode/directory=files.desktop\n");
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
    }

    // The launches so far, one "<application> <path>" line each.
    QStringList opened() const
    {
        QFile file(home + u"/opened"_s);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The case ran in a child; this process only reports it.
    bool ranInChild = false;
    QString home;
    DesktopOpener opener;
};

TEST_F(DesktopOpenerTest, PagesAndScriptsOpenInTheTextEditor)
{
    if (ranInChild)
        return;
    const QStringList files{home + u"/page.html"_s, home + u"/run.sh"_s};
    for (const QString& file : files)
        writeFile(file, "<script>alert(1)</script>\n");
    for (const QString& file : files)
        opener.openInTextEditor(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened().size() == 2; }, waitMs)) << opened().join(u' ').toStdString();
    QStringList launches = opened();
    launches.sort();
    EXPECT_EQ(launches, (QStringList{u"editor "_s + files[0], u"editor "_s + files[1]}));
}

TEST_F(DesktopOpenerTest, RevealAsksTheFileManagerElseOpensTheFolder)
{
    if (ranInChild)
        return;
    const QStringList paths{home + u"/a b.txt"_s, home + u"/c.txt"_s};

    // No file manager on the bus: the folder opens.
    opener.revealFiles(paths);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened().isEmpty(); }, waitMs));
    EXPECT_EQ(opened(), QStringList{u"files "_s + home});

    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"file-manager"_s);
    RecordingFileManager manager;
    ASSERT_TRUE(other.registerObject(u"/org/freedesktop/FileManager1"_s, &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(other.registerService(u"org.freedesktop.FileManager1"_s));
    opener.revealFiles(paths);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.shown.isEmpty(); }, waitMs));
    EXPECT_EQ(manager.shown, (QStringList{u"file://"_s + home + u"/a%20b.txt"_s, u"file://"_s + home + u"/c.txt"_s}));
    QTest::qWait(200);
    EXPECT_EQ(opened().size(), 1);
    other.unregisterService(u"org.freedesktop.FileManager1"_s);
    QDBusConnection::disconnectFromBus(u"file-manager"_s);
}

} // namespace
} // namespace pindra

#include "DesktopOpenerTest.moc"
#include "support/QtPrinting.h"
