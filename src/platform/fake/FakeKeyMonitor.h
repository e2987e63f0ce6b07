#pragma once

#include "platform/KeyMonitor.h"

namespace pindra {

// Presses the test makes up; delivered at once, and only while running.
class FakeKeyMonitor final : public KeyMonitor {
public:
    bool isAvailable() const override { return available; }
    bool start() override
    {
        ++startCount;
        if (!available)
            return false;
        m_running = true;
        return true;
    }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        if (m_running)
            Q_EMIT keyPressed(MonitoredKey{key, modifiers, text});
    }
    // One press per character (code point pairs stay together); Shift where
    // the character is upper case.
    void type(const QString& text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString character = text.mid(i, length);
            i += length - 1;
            press(Qt::Key_unknown, character != character.toLower() ? Qt::ShiftModifier : Qt::NoModifier, character);
        }
    }
    void click()
    {
        if (m_running)
            Q_EMIT mousePressed();
    }
    void switchWindow()
    {
        if (m_running)
            Q_EMIT activeWindowChanged();
    }

    bool available = true;
    int startCount = 0;

private:
    bool m_running = false;
};

} // namespace pindra
