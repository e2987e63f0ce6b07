#include "platform/linux/PamAuthenticator.h"

#include "platform/Config.h"
#include "platform/Log.h"
#include "platform/WorkerPool.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>

namespace pindra {

namespace {

Error authenticationError(Authenticator::ErrorCode code)
{
    static const char* const descriptions[] = {"", "The password was not entered.", "The password is wrong.",
                                               "The password cannot be checked on this computer."};
    return Error{QString::fromLatin1(Authenticator::kErrorDomain), code, QString::fromLatin1(descriptions[code])};
}

void wipe(char* text)
{
    if (text)
        explicit_bzero(text, strlen(text));
}

struct Conversation {
    const char* password;
};

// PAM asks for the password (possibly more than once); anything it only
// tells is dropped, and a question we have no answer for ends the check.
int converse(int count, const struct pam_message** messages, struct pam_response** responses, void* appdata)
{
    if (count <= 0 || count > PAM_MAX_NUM_MSG)
        return PAM_CONV_ERR;
    const auto* conversation = static_cast<const Conversation*>(appdata);
    auto* replies = static_cast<pam_response*>(calloc(size_t(count), sizeof(pam_response)));
    if (!replies)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
            replies[i].resp = strdup(conversation ? conversation->password : "");
            if (!replies[i].resp)
                break;
            continue;
        case PAM_ERROR_MSG:
        case PAM_TEXT_INFO:
            continue;
        default:
            break;
        }
        for (int j = 0; j < count; ++j) {
            wipe(replies[j].resp);
            free(replies[j].resp);
        }
        free(replies);
        return PAM_CONV_ERR;
    }
    // Some modules send their messages without room for replies.
    if (!responses) {
        for (int j = 0; j < count; ++j) {
            wipe(replies[j].resp);
            free(replies[j].resp);
        }
        free(replies);
        return PAM_SUCCESS;
    }
    *responses = replies;
    return PAM_SUCCESS;
}

} // namespace

QString PamAuthenticator::configuredService()
{
    return configValue(QStringLiteral("PINDRA_PAM_SERVICE"), QStringLiteral("login"));
}

QString PamAuthenticator::currentUser()
{
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray buffer(size > 0 ? size : 16384, Qt::Uninitialized);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

PamAuthenticator::PamAuthenticator(PasswordQuestion ask, QString service, QString user)
    : m_ask(std::move(ask))
    , m_service(std::move(service))
    , m_user(std::move(user))
{
}

bool PamAuthenticator::isAvailable() const
{
    std::call_once(m_availableOnce, [this] {
        if (m_service.isEmpty() || m_user.isEmpty())
            return;
        const pam_conv conversation{converse, nullptr};
        pam_handle_t* handle = nullptr;
        const int started = pam_start(m_service.toLocal8Bit().constData(), m_user.toLocal8Bit().constData(),
                                      &conversation, &handle);
        m_available = started == PAM_SUCCESS;
        if (handle)
            pam_end(handle, started);
        if (!m_available)
            logError(QStringLiteral("PAM cannot start for the service \"%1\"").arg(m_service));
    });
    return m_available;
}

Status PamAuthenticator::check(const QString& service, const QString& user, QByteArray& password)
{
    // A NUL-terminated copy that PAM reads; both are wiped before returning.
    Conversation conversationData{password.constData()};
    const pam_conv conversation{converse, &conversationData};
    pam_handle_t* handle = nullptr;
    int result = pam_start(service.toLocal8Bit().constData(), user.toLocal8Bit().constData(), &conversation, &handle);
    if (result == PAM_SUCCESS)
        result = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
    QString failure;
    if (result != PAM_SUCCESS)
        failure = QString::fromLocal8Bit(pam_strerror(handle, result));
    if (handle)
        pam_end(handle, result);
    explicit_bzero(password.data(), size_t(password.size()));
    password.clear();

    switch (result) {
    case PAM_SUCCESS:
        return {};
    case PAM_AUTH_ERR:
    case PAM_MAXTRIES:
    case PAM_CRED_INSUFFICIENT:
    case PAM_PERM_DENIED:
        return authenticationError(failed);
    default:
        logError(QStringLiteral("The password could not be checked"), failure);
        return authenticationError(unavailable);
    }
}

void PamAuthenticator::authenticate(const QString& reason, std::function<void(Status)> done)
{
    if (!isAvailable()) {
        done(authenticationError(unavailable));
        return;
    }
    auto pending = std::make_shared<std::function<void(Status)>>(std::move(done));
    m_ask(reason, [pending, service = m_service, user = m_user](std::optional<QString> password) {
        // Only the first answer counts.
        if (!*pending)
            return;
        auto done = std::exchange(*pending, nullptr);
        if (!password) {
            done(authenticationError(cancelled));
            return;
        }
        auto secret = std::make_shared<QByteArray>(password->toUtf8());
        password->fill(QChar(0));
        // Delivered through the application object, on the main thread, even
        // when this authenticator is gone by then.
        workerPool().start([secret, service, user, done = std::move(done)]() mutable {
            Status status = check(service, user, *secret);
            if (auto* application = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    application, [done = std::move(done), status]() { done(status); }, Qt::QueuedConnection);
        });
    });
}

std::unique_ptr<Authenticator> makeAuthenticator(PasswordQuestion ask)
{
    return std::make_unique<PamAuthenticator>(std::move(ask));
}

} // namespace pindra
