#pragma once

#include "platform/KeyInjector.h"

#include <QByteArray>

struct _XDisplay;

namespace pindra {

// Keys sent through the XTest extension on an X display of its own, so they
// reach the focused window as if typed.
class XTestKeyInjector final : public KeyInjector {
public:
    // `displayName` empty: $DISPLAY.
    explicit XTestKeyInjector(const QByteArray& displayName = {});
    ~XTestKeyInjector() override;

    XTestKeyInjector(const XTestKeyInjector&) = delete;
    XTestKeyInjector& operator=(const XTestKeyInjector&) = delete;

    bool isAvailable() const override { return m_display != nullptr; }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) override;

private:
    _XDisplay* m_display = nullptr;
};

} // namespace pindra
