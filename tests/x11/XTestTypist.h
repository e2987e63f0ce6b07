#pragma once

// Types printable ASCII on a display the way a user would, key by key, with
// Shift where the character sits on the shifted level.

#include <QByteArray>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace pindra::test {

class XTestTypist {
public:
    explicit XTestTypist(const QByteArray& displayName)
        : m_display(XOpenDisplay(displayName.constData()))
    {
    }
    ~XTestTypist()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    XTestTypist(const XTestTypist&) = delete;
    XTestTypist& operator=(const XTestTypist&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    void type(const char* text)
    {
        const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
        for (const char* c = text; *c; ++c) {
            const KeySym sym = KeySym(static_cast<unsigned char>(*c));
            const KeyCode code = XKeysymToKeycode(m_display, sym);
            ASSERT_NE(code, 0) << *c;
            const bool shifted = unshiftedKeysym(code) != sym;
            if (shifted)
                XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
            XTestFakeKeyEvent(m_display, code, True, CurrentTime);
            XTestFakeKeyEvent(m_display, code, False, CurrentTime);
            if (shifted)
                XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
            XSync(m_display, False);
            // Keys at a human pace: each is recorded before the next.
            QTest::qWait(15);
        }
    }

private:
    KeySym unshiftedKeysym(KeyCode code)
    {
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping(m_display, code, 1, &perCode);
        const KeySym sym = syms && perCode > 0 ? syms[0] : NoSymbol;
        if (syms)
            XFree(syms);
        return sym;
    }

    Display* m_display;
};

} // namespace pindra::test
