#pragma once

// The tests' own Wayland application: this test program run with
// --text-window (see SwayTestMain.cpp), a line edit that prints each change
// of its text, and "focused" once it has the keyboard; its title and a
// selected text are set by the test.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace pindra::test {

class TextWindow {
public:
    static constexpr int waitMs = 10000;

    ~TextWindow()
    {
        m_process.kill();
        m_process.waitForFinished(waitMs);
    }

    // Opens the window with the app id and title, and waits until it has
    // the keyboard.
    ::testing::AssertionResult open(const QString& appId = QStringLiteral("org.pindra.TestTextWindow"),
                                    const QString& title = QStringLiteral("Paste target"))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_lines << QString::fromUtf8(m_process.readLine()).chopped(1);
        });
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--text-window"), appId, title});
        if (!QTest::qWaitFor([&] { return m_lines.contains(QStringLiteral("focused")); }, waitMs))
            return ::testing::AssertionFailure() << "the text window never had the keyboard focus";
        return ::testing::AssertionSuccess();
    }

    // The window takes this title, as an application names a new document.
    void retitle(const QString& title) { m_process.write(QStringLiteral("title:%1\n").arg(title).toUtf8()); }

    // The window shows the three texts, the middle one selected (none of
    // them holds a tab or a line break).
    ::testing::AssertionResult select(const QString& before, const QString& selected, const QString& after)
    {
        const qsizetype done = m_lines.count(QStringLiteral("selected")) + 1;
        m_process.write(QStringLiteral("select:%1\t%2\t%3\n").arg(before, selected, after).toUtf8());
        if (QTest::qWaitFor([&] { return m_lines.count(QStringLiteral("selected")) == done; }, waitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the window never selected the text";
    }

    // The last text the window showed.
    QString text() const
    {
        for (auto it = m_lines.crbegin(); it != m_lines.crend(); ++it) {
            if (it->startsWith(QStringLiteral("text:")))
                return it->mid(5);
        }
        return {};
    }

    // The window puts `text` on the clipboard, as a user's copy in it would.
    void copy(const QString& text) { m_process.write(QStringLiteral("copy:%1\n").arg(text).toUtf8()); }

    void close()
    {
        m_process.kill();
        m_process.waitForFinished(waitMs);
    }

    // Whether a key was pressed in the window (within the wait).
    ::testing::AssertionResult pressedKey() { return pressedKeyWithin(waitMs); }

    ::testing::AssertionResult pressedKeyWithin(int ms)
    {
        if (QTest::qWaitFor([&] { return m_lines.contains(QStringLiteral("key")); }, ms))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no key reached the window";
    }

    // Whether the window showed `text` (now or within the wait).
    ::testing::AssertionResult shows(const QString& text) { return showsWithin(text, waitMs); }

    ::testing::AssertionResult showsWithin(const QString& text, int ms)
    {
        if (QTest::qWaitFor([&] { return m_lines.contains(QStringLiteral("text:") + text); }, ms))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the window's texts were: " << m_lines.join(QStringLiteral(" | ")).toStdString();
    }

private:
    QProcess m_process;
    QStringList m_lines;
};

} // namespace pindra::test
