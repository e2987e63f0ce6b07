/*
 * Takes a reset of all data from confirmation through the password check to the erase, and emits
 * changed() as its state moves on. The authenticator's answer arrives in finishEraseAllData(),
 * which either resets the manager or keeps the error text. That text stays until dismissError() or
 * a later failure replaces it.
 */
#include "settings/EraseAllData.h"

#include "core/ClipboardManager.h"
#include "platform/Authenticator.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace pindra {

QString EraseAllDataFlow::confirmationTitle()
{
    return u"Reset All Pindra Data?"_s;
}

QString EraseAllDataFlow::confirmationMessage()
{
    return u"Your clipboard history, boards and settings are permanently deleted. You’ll confirm with your password."_s;
}

QString EraseAllDataFlow::authenticationReason()
{
    return u"Authenticate with your password to reset all Pindra data."_s;
}

QString EraseAllDataFlow::unavailableMessage()
{
    return u"Your password is required to reset Pindra, and it can’t be checked on this computer."_s;
}

EraseAllDataFlow::EraseAllDataFlow(ClipboardManager& manager, Authenticator* authenticator, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_authenticator(authenticator)
{
}

void EraseAllDataFlow::requestConfirmation()
{
    m_confirming = true;
    Q_EMIT changed();
}

void EraseAllDataFlow::cancelConfirmation()
{
    m_confirming = false;
    Q_EMIT changed();
}

void EraseAllDataFlow::confirmEraseAllData()
{
    m_confirming = false;
    // No authenticator counts the same as an unavailable one: the flow stops here with a message
    // and erases nothing.
    if (!m_authenticator || !m_authenticator->isAvailable()) {
        m_error = unavailableMessage();
        Q_EMIT changed();
        return;
    }
    Q_EMIT changed();
    // The flow may be destroyed before the answer comes. The guarded pointer is then null and the
    // answer is dropped.
    QPointer<EraseAllDataFlow> self(this);
    m_authenticator->authenticate(authenticationReason(), [self](Status status) {
        if (self)
            self->finishEraseAllData(status);
    });
}

void EraseAllDataFlow::finishEraseAllData(const Status& status)
{
    if (status.ok()) {
        m_manager.resetAllData();
    } else {
        m_error = status.error().localizedDescription();
    }
    Q_EMIT changed();
}

void EraseAllDataFlow::dismissError()
{
    m_error.reset();
    Q_EMIT changed();
}

} // namespace pindra
