#pragma once

#include "platform/HotKeys.h"

#include <QByteArray>
#include <QHash>

struct _XDisplay;
class QSocketNotifier;

namespace pindra {

// Global hot keys as passive key grabs on the root window of an X display
// of our own. Each hot key is grabbed four times, so that it also works
// with CapsLock and NumLock on. A grab another client holds already is
// refused by the server with BadAccess: that registration reports
// statusTaken. Without a display every registration is unavailable.
class X11HotKeys final : public HotKeys {
public:
    // `displayName` empty: $DISPLAY.
    explicit X11HotKeys(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~X11HotKeys() override;

    bool hasDisplay() const { return m_display != nullptr; }

    bool isAvailable() const override { return hasDisplay(); }
    Registration registerHotKey(quint32 keyCode, quint32 modifiers, quint32 identifier) override;
    void unregisterHotKey(Ref ref) override;
    std::optional<QString> keyText(quint32 keyCode) const override;
    std::optional<quint32> levelZeroKeysym(quint32 x11KeyCode) const override;
    std::optional<QPoint> pointerAtPress() const override;

private:
    struct Grab {
        unsigned keycode;
        unsigned modifiers; // X modifier mask, without the lock variants
        quint32 identifier;
    };

    void readEvents();
    void readQueuedEventsLater();
    void ungrab(const Grab& grab);
    unsigned lockVariant(int index) const;
    void updateNumLockMask();
    std::optional<QPoint> applicationPoint(int rootX, int rootY) const;

    _XDisplay* m_display = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    unsigned m_numLockMask = 0;
    QHash<Ref, Grab> m_grabs;
    Ref m_lastRef = 0;
    // The press being delivered: where the pointer was, and the event loop
    // level its pressed() runs at.
    struct Press {
        std::optional<QPoint> pointer;
        int loopLevel = 0;
    };
    std::optional<Press> m_press;
};

} // namespace pindra
