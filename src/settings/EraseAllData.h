#pragma once

#include "platform/Error.h"

#include <QObject>
#include <QString>

#include <optional>

namespace pindra {

class Authenticator;
class ClipboardManager;

// "Erase all data": a confirmation, the account password, then the erase.
// Nothing is erased unless the password was right. Main thread.
class EraseAllDataFlow : public QObject {
    Q_OBJECT
public:
    static QString confirmationTitle();
    static QString confirmationMessage();
    static QString authenticationReason();
    static QString unavailableMessage();

    EraseAllDataFlow(ClipboardManager& manager, Authenticator* authenticator, QObject* parent = nullptr);

    // "Reset…" pressed: the confirmation shows.
    void requestConfirmation();
    bool isConfirming() const { return m_confirming; }
    void cancelConfirmation();
    // "Erase All Data": asks for the password.
    void confirmEraseAllData();
    void finishEraseAllData(const Status& status);

    // The text of the "Reset Failed" alert, while it shows.
    const std::optional<QString>& resetAuthError() const { return m_error; }
    void dismissError();

Q_SIGNALS:
    void changed();

private:
    ClipboardManager& m_manager;
    Authenticator* m_authenticator;
    bool m_confirming = false;
    std::optional<QString> m_error;
};

} // namespace pindra
