/*
 * Checks the translation of Qt key codes into PindraKey values and the table of handlers that
 * keyHandling() attaches to a widget. KeyTableTest builds a window with a list and a text field,
 * and press() sends key events straight to a widget. What a handler returns decides whether the
 * event travels on, so the tests count both handler calls and the events that get past the table.
 */
#include "app/PindraKey.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace pindra {
namespace {

// Return and the keypad's Enter share one value. Backspace, not Delete, maps to delete_; Qt's
// Key_Delete has no counterpart and gives nullopt, as do letters and Tab.
TEST(PindraKeyTest, QtKeysMapToNavigationKeys)
{
    const std::vector<std::pair<int, std::optional<PindraKey>>> cases{
        {Qt::Key_Up, PindraKey::upArrow},
        {Qt::Key_Down, PindraKey::downArrow},
        {Qt::Key_Left, PindraKey::leftArrow},
        {Qt::Key_Right, PindraKey::rightArrow},
        {Qt::Key_Return, PindraKey::return_},
        {Qt::Key_Enter, PindraKey::return_},
        {Qt::Key_Escape, PindraKey::escape},
        {Qt::Key_Space, PindraKey::space},
        {Qt::Key_Backspace, PindraKey::delete_},
        {Qt::Key_Delete, std::nullopt},
        {Qt::Key_A, std::nullopt},
        {Qt::Key_Tab, std::nullopt},
    };
    for (const auto& [key, expected] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(pindraKeyFromQtKey(key), expected);
    }
}

class KeyTableTest : public ::testing::Test {
protected:
    // The window is the parent of both widgets and the layout, so it deletes them; the raw
    // pointers below own nothing.
    KeyTableTest()
    {
        m_list = new QWidget(&m_window);
        m_list->setFocusPolicy(Qt::StrongFocus);
        m_field = new QLineEdit(&m_window);
        auto* layout = new QVBoxLayout(&m_window);
        layout->addWidget(m_field);
        layout->addWidget(m_list);
    }

    // sendEvent delivers before it returns, so the event can live on the stack and the window
    // needs neither to be shown nor to have focus.
    static void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(target, &event);
    }

    QWidget m_window;
    QWidget* m_list = nullptr;
    QLineEdit* m_field = nullptr;
};

TEST_F(KeyTableTest, HandlersDecideWhetherTheKeyGoesOn)
{
    QList<PindraKey> calls;
    PindraKeyHandling* handling = keyHandling(m_list, {
                                                          {PindraKey::downArrow,
                                                           [&] {
                                                               calls << PindraKey::downArrow;
                                                               return true;
                                                           }},
                                                          {PindraKey::return_,
                                                           [&] {
                                                               calls << PindraKey::return_;
                                                               return false;
                                                           }},
                                                      });

    // Seen through an event spy: a handled key never reaches the widget.
    int reached = 0;
    // Counts the key presses that come past the table. It returns false, so it only watches and
    // never stops an event.
    struct Spy : QObject {
        int* count;
        explicit Spy(int* c)
            : count(c)
        {
        }
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress)
                ++*count;
            return false;
        }
    } spy(&reached);
    m_list->installEventFilter(&spy); // runs before the table, which was installed first
    // Qt runs the filter installed last first. Without taking the table out and putting it back,
    // the spy would see each press before the table could stop it, and reached would count handled
    // keys too.
    m_list->removeEventFilter(handling);
    m_list->installEventFilter(handling); // the table runs first again

    press(m_list, Qt::Key_Down);
    press(m_list, Qt::Key_Down, Qt::ControlModifier); // modifiers play no part
    press(m_list, Qt::Key_Down, {}, /*autoRepeat=*/true); // repeats are handled too
    EXPECT_EQ(reached, 0);

    press(m_list, Qt::Key_Return);
    EXPECT_EQ(reached, 1) << "a handler answering false lets the key go on";
    press(m_list, Qt::Key_Up);
    EXPECT_EQ(reached, 2) << "a key without an entry is never handled";

    // Only presses are handled: the release adds no entry, so calls holds three downs and one
    // return.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, {});
    QApplication::sendEvent(m_list, &release);
    EXPECT_EQ(calls, (QList{PindraKey::downArrow, PindraKey::downArrow, PindraKey::downArrow, PindraKey::return_}));

    // A new table takes effect at the next press.
    handling->setHandlers({{PindraKey::upArrow, [&] {
                                calls << PindraKey::upArrow;
                                return true;
                            }}});
    press(m_list, Qt::Key_Down);
    EXPECT_EQ(reached, 3);
    press(m_list, Qt::Key_Up);
    EXPECT_EQ(calls.last(), PindraKey::upArrow);
}

TEST_F(KeyTableTest, PressesInOtherWidgetsNeverReachTheTable)
{
    int calls = 0;
    keyHandling(m_list, {{PindraKey::leftArrow, [&] {
                              ++calls;
                              return true;
                          }}});
    m_field->setText(QStringLiteral("abc"));
    m_field->setCursorPosition(3);
    QTest::keyClick(m_field, Qt::Key_Left);
    // The field still acts on Left itself: the cursor moves from 3 to 2 and the list's handler
    // stays silent.
    EXPECT_EQ(m_field->cursorPosition(), 2);
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace pindra
