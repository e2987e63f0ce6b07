#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace pindra {

class Preferences;

// Uploads one feedback message as one JSON row to the hosted backend's REST
// table. Nothing is sent while no backend is set up (the placeholder
// address, or an address that is not https), so the text never leaves the
// machine for nowhere. Main thread.
class FeedbackSender : public QObject {
    Q_OBJECT
public:
    enum class FailureKind { server, rateLimited, notSetUp, offline };
    struct Failure {
        FailureKind kind = FailureKind::server;
        int statusCode = 0;
        QString message() const;
        bool operator==(const Failure&) const = default;
    };
    using Done = std::function<void(std::optional<Failure>)>;

    struct Endpoint {
        QUrl baseURL;
        // Read at each send, once per header that carries it.
        std::function<QString()> key;
        int timeoutMilliseconds = 20000;
    };
    static inline const QString kKeyEntry = QStringLiteral("BACKEND_KEY");
    static inline const QString kInstallationIDKey = QStringLiteral("feedback.installationID");

    // The configured backend: "BACKEND_URL" and "BACKEND_KEY".
    static Endpoint configuredEndpoint();
    // Whether feedback can go to `baseURL`: https to a real host, or plain
    // http to this computer itself.
    static bool isSetUp(const QUrl& baseURL);

    FeedbackSender(Preferences& preferences, Endpoint endpoint, QString appVersion, QString osVersion,
                   QObject* parent = nullptr);

    // `done` runs once on the main thread: none when the backend took the row.
    void send(const QString& category, const QString& message, const std::optional<QString>& email, Done done);

    // The anonymous identifier of this installation, made on first use.
    QString installationID();
    // The JSON row, keys in the backend's order.
    QByteArray rowJson(const QString& category, const QString& message, const std::optional<QString>& email);
    // The answer's mapping: status 0 stands for an answer that was not HTTP.
    static std::optional<Failure> failureFor(int statusCode, const QByteArray& body);

private:
    Preferences& m_preferences;
    Endpoint m_endpoint;
    QString m_appVersion;
    QString m_osVersion;
    QNetworkAccessManager* m_network;
};

// The distribution's version from os-release text, as three numbers
// ("12" gives "12.0.0"); "0.0.0" when it names none.
QString osVersionFromOsRelease(const QString& osRelease);
// Of this computer (/etc/os-release, else /usr/lib/os-release).
QString currentOsVersion();

} // namespace pindra
