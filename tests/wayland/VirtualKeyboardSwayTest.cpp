// Keys through the virtual keyboard protocol, into a Wayland window of the
// test's own under the private sway: typed keys and the paste key.

#include "TextWindow.h"

#include "platform/linux/wayland/VirtualKeyboardInjector.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <memory>

namespace pindra {
namespace {

using namespace Qt::StringLiterals;

constexpr int keyboardWaitMs = 10000;

class VirtualKeyboardSwayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Made before the window, so the seat has a keyboard when it opens.
        ASSERT_TRUE(keys.isAvailable()) << "sway offers no virtual keyboard";
        ASSERT_TRUE(window.open());
    }

    void TearDown() override
    {
        for (auto& owner : owners) {
            owner->kill();
            owner->waitForFinished(keyboardWaitMs);
        }
    }

    VirtualKeyboardInjector keys;
    test::TextWindow window;
    std::vector<std::unique_ptr<QProcess>> owners;
};

TEST_F(VirtualKeyboardSwayTest, keysArriveInTheFocusedWindow)
{
    for (const Qt::Key key : {Qt::Key_P, Qt::Key_Q, Qt::Key_Z, Qt::Key_1, Qt::Key_0, Qt::Key_Space})
        keys.press(key);
    keys.press(Qt::Key_A, Qt::ShiftModifier);
    EXPECT_TRUE(window.shows(u"pqz10 A"_s));
    // Shift was let go: the next letter is small again.
    keys.press(Qt::Key_B);
    keys.press(Qt::Key_Left);
    keys.press(Qt::Key_Backspace);
    EXPECT_TRUE(window.shows(u"pqz10 b"_s));
}

TEST_F(VirtualKeyboardSwayTest, thePasteKeyPastesTheClipboard)
{
    auto& owner = owners.emplace_back(std::make_unique<QProcess>());
    owner->start(u"wl-copy"_s, {u"--foreground"_s, u"pasted through the virtual keyboard"_s});
    ASSERT_TRUE(owner->waitForStarted(keyboardWaitMs));
    QTest::qWait(300);
    keys.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(window.shows(u"pasted through the virtual keyboard"_s));
}

} // namespace
} // namespace pindra
