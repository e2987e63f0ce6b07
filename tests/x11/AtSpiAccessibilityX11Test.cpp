// Reads another application through AT-SPI for real: a private Xvfb, the
// accessibility bus of a private session bus (the test runs under
// dbus-run-session), and a Qt window in a child process of this test as the
// other application.

#include "platform/linux/AtSpiAccessibility.h"

#include "x11/PrivateDisplay.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QThread>
#include <QVBoxLayout>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

QByteArray displayName;
constexpr auto kTargetVariable = "PINDRA_ATSPI_TARGET";
const QString kTitle = u"Caret target"_s;

// The other application: one focused line of text, caret after "hello".
int runTarget(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A main window: Qt's bridge counts window coordinates from a window of
    // that role.
    QMainWindow window;
    window.setWindowTitle(kTitle);
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    auto* edit = new QLineEdit(u"hello world"_s, central);
    layout->addWidget(edit);
    window.setCentralWidget(central);
    window.resize(400, 120);
    // Away from the screen's corner: its own coordinates differ from the screen's.
    window.move(300, 200);
    window.show();
    window.activateWindow();
    edit->setFocus();
    edit->setCursorPosition(5);
    return app.exec();
}

// Asks until there is an answer, for at most 15 seconds.
template <typename Ask> auto waitFor(Ask ask) -> decltype(ask())
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 15000) {
        if (auto answer = ask())
            return answer;
        QThread::msleep(100);
    }
    return {};
}

class AtSpiAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, QString::fromLatin1(displayName));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        environment.insert(QString::fromLatin1(kTargetVariable), u"1"_s);
        m_target.setProcessEnvironment(environment);
        m_target.setProgram(QCoreApplication::applicationFilePath());
        m_target.start();
        ASSERT_TRUE(m_target.waitForStarted());
    }

    void TearDown() override
    {
        m_target.kill();
        m_target.waitForFinished();
    }

    QProcess m_target;
    AtSpiAccessibility m_accessibility;
};

TEST_F(AtSpiAccessibilityTest, ReadsTheWindowFocusAndCaretOfAnotherApplication)
{
    ASSERT_TRUE(m_accessibility.isTrusted());
    const AccessibleElementPtr app = waitFor([&] { return m_accessibility.application(m_target.processId(), 1.0); });
    ASSERT_TRUE(app) << "the application never joined the accessibility bus";

    const AccessibleElementPtr window = waitFor([&] { return app->focusedWindow(); });
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title(), kTitle);
    EXPECT_EQ(window->role(), AccessibleRole::other);
    const std::optional<QPointF> position = window->position();
    const std::optional<QSizeF> size = window->size();
    ASSERT_TRUE(position && size);
    const QRectF frame(*position, *size);
    EXPECT_GT(frame.width(), 0);

    const AccessibleElementPtr field = waitFor([&] { return app->focusedElement(); });
    ASSERT_TRUE(field);
    EXPECT_EQ(field->selectedTextRange(), (TextRange{5, 0}));
    const std::optional<QRectF> character = field->boundsForRange({5, 1});
    ASSERT_TRUE(character);
    EXPECT_GT(character->width(), 0);
    EXPECT_GT(character->height(), 0);
    EXPECT_TRUE(frame.contains(character->center())) << "character outside its window";
    // The same character in its window's own coordinates.
    ASSERT_GT(frame.x(), 0);
    const std::optional<QRectF> inWindow = field->boundsForRangeInWindow({5, 1});
    ASSERT_TRUE(inWindow);
    EXPECT_EQ(inWindow->size(), character->size());
    EXPECT_LE(std::abs(inWindow->x() - (character->x() - frame.x())), 1);
    EXPECT_LE(std::abs(inWindow->y() - (character->y() - frame.y())), 1);

    const auto children = window->children();
    ASSERT_TRUE(children);
    EXPECT_FALSE(children->isEmpty());
    // Qt has no per-application switch to set.
    EXPECT_FALSE(app->setManualAccessibility());
}

TEST_F(AtSpiAccessibilityTest, UnknownProcessHasNoApplication)
{
    EXPECT_EQ(m_accessibility.application(0, 0.2), nullptr);
    EXPECT_EQ(m_accessibility.application(0x7ffffff0, 0.2), nullptr);
}

} // namespace
} // namespace pindra

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(pindra::kTargetVariable))
        return pindra::runTarget(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        fprintf(stderr, "No session bus: run the test under dbus-run-session\n");
        return 1;
    }
    pindra::test::PrivateXServer server;
    if (!server.start()) {
        fprintf(stderr, "Could not start Xvfb (is the xvfb package installed?)\n");
        return 1;
    }
    pindra::displayName = server.name();
    qputenv("DISPLAY", pindra::displayName);
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("AT_SPI_BUS_ADDRESS");
    int result = 0;
    {
        QCoreApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
