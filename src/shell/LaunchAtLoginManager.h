#pragma once

#include "platform/LoginItem.h"

#include <QObject>

namespace pindra {

// Whether Pindra starts at login, as the login item reported it when this
// store was made and after each toggle. Main thread only.
class LaunchAtLoginManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
public:
    explicit LaunchAtLoginManager(LoginItem& loginItem, QObject* parent = nullptr);

    bool isEnabled() const { return m_isEnabled; }
    // Changes the published value only; the registration is toggle()'s.
    void setEnabled(bool enabled);

    // Registers when off, unregisters when on. A failure is logged and the
    // value read again from the login item.
    void toggle();

Q_SIGNALS:
    void isEnabledChanged(bool enabled);

private:
    LoginItem& m_loginItem;
    bool m_isEnabled = false;
};

} // namespace pindra
