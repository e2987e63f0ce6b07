/*
 * Posts a feedback message as a JSON row and turns the answer into either nothing or a Failure
 * with a text for the user. send() first checks the address, then builds the URL and headers and
 * takes the body from rowJson(), which adds the installation's identifier from the preferences.
 * When the reply finishes, failureFor() sorts its status and body. The functions at the end read
 * the system version from os-release text.
 */
#include "settings/FeedbackSender.h"

#include "platform/Config.h"
#include "platform/JsonWriting.h"
#include "platform/Log.h"
#include "platform/Preferences.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUuid>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

using namespace Qt::StringLiterals;

namespace pindra {

namespace {

void writeString(json::Writer& writer, const QString& text)
{
    // The byte count is passed along, so a NUL character inside the text does not cut it short.
    const QByteArray utf8 = text.toUtf8();
    writer.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}

} // namespace

QString FeedbackSender::Failure::message() const
{
    switch (kind) {
    case FailureKind::server:
        return u"Couldn’t send feedback (error %1). Please try again."_s.arg(statusCode);
    case FailureKind::rateLimited:
        return u"You’ve sent a lot of feedback this hour. Please try again later."_s;
    case FailureKind::notSetUp:
        return u"Feedback can’t be received right now. Please email us instead."_s;
    case FailureKind::offline:
        return u"Couldn’t reach the server. Check your connection and try again."_s;
    }
    return {};
}

FeedbackSender::Endpoint FeedbackSender::configuredEndpoint()
{
    return {backendURL(), [] { return configValue(kKeyEntry, QString()); }};
}

bool FeedbackSender::isSetUp(const QUrl& baseURL)
{
    // The .invalid domain is reserved and never resolves, so a host there counts as no backend,
    // even with https.
    if (!baseURL.isValid() || baseURL.host().isEmpty() || baseURL.host().endsWith(u".invalid"_s))
        return false;
    if (baseURL.scheme() == u"https")
        return true;
    const QHostAddress address(baseURL.host());
    return baseURL.scheme() == u"http" && (address.isLoopback() || baseURL.host() == u"localhost");
}

FeedbackSender::FeedbackSender(Preferences& preferences, Endpoint endpoint, QString appVersion, QString osVersion,
                               QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_endpoint(std::move(endpoint))
    , m_appVersion(std::move(appVersion))
    , m_osVersion(std::move(osVersion))
    , m_network(new QNetworkAccessManager(this))
{
}

QString FeedbackSender::installationID()
{
    // An empty stored value counts as missing and is replaced.
    if (const std::optional<QString> stored = m_preferences.text(kInstallationIDKey); stored && !stored->isEmpty())
        return *stored;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_preferences.setValue(kInstallationIDKey, id);
    return id;
}

// Not a pure conversion: the first call may create and store the installation's identifier.
// Without an email the contact_email key is left out, not written as null.
QByteArray FeedbackSender::rowJson(const QString& category, const QString& message, const std::optional<QString>& email)
{
    rapidjson::StringBuffer buffer;
    json::Writer writer(buffer);
    writer.StartObject();
    writer.Key("product_slug");
    writeString(writer, u"pindra"_s);
    writer.Key("installation_id");
    writeString(writer, installationID());
    writer.Key("app_version");
    writeString(writer, m_appVersion);
    writer.Key("os_version");
    writeString(writer, m_osVersion);
    writer.Key("category");
    writeString(writer, category);
    writer.Key("message");
    writeString(writer, message);
    if (email) {
        writer.Key("contact_email");
        writeString(writer, *email);
    }
    writer.EndObject();
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

std::optional<FeedbackSender::Failure> FeedbackSender::failureFor(int statusCode, const QByteArray& body)
{
    if (statusCode >= 200 && statusCode <= 299)
        return std::nullopt;
    QString text = QString::fromUtf8(body);
    // Invalid UTF-8 decodes to replacement characters, so encoding it again differs from the body.
    // The text is then dropped and the status alone decides.
    if (text.toUtf8() != body)
        text.clear();
    logError(u"Feedback upload failed (HTTP %1): %2"_s.arg(statusCode).arg(text.left(300)));
    // The body is tested before the status, so a 400 with this phrase is a rate limit, while a 500
    // with neither marker is a server error.
    if (text.contains(u"Too much feedback"_s))
        return Failure{FailureKind::rateLimited, statusCode};
    if (statusCode == 404 || text.contains(u"PGRST205"_s))
        return Failure{FailureKind::notSetUp, statusCode};
    return Failure{FailureKind::server, statusCode};
}

void FeedbackSender::send(const QString& category, const QString& message, const std::optional<QString>& email,
                          Done done)
{
    if (!isSetUp(m_endpoint.baseURL)) {
        logError(u"Feedback not sent: no backend is set up"_s);
        // Queued so that done runs after send() has returned, as it does for a network reply. With
        // this as context, the call is dropped if the sender is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [done] {
                done(Failure{FailureKind::notSetUp, 0});
            },
            Qt::QueuedConnection);
        return;
    }
    QUrl url = m_endpoint.baseURL;
    QString path = url.path();
    // Avoids a missing or doubled slash: a base path of /api or /api/ gives
    // /api/rest/v1/pindra_feedback, and an empty one gives /rest/v1/pindra_feedback.
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + u"rest/v1/pindra_feedback"_s);

    QNetworkRequest request(url);
    request.setTransferTimeout(m_endpoint.timeoutMilliseconds);
    const auto key = [this] {
        const QString value = m_endpoint.key ? m_endpoint.key() : QString();
        if (value.isEmpty())
            logError(kKeyEntry + u" is not configured"_s);
        return value;
    };
    request.setRawHeader("apikey", key().toUtf8());
    request.setRawHeader("Authorization", "Bearer " + key().toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    // Asks the backend not to send the stored row back; on success the status is enough.
    request.setRawHeader("Prefer", "return=minimal");

    QNetworkReply* reply = m_network->post(request, rowJson(category, message, email));
    connect(reply, &QNetworkReply::finished, this, [reply, done] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No HTTP status means that no HTTP answer came, as when the connection is refused. An
        // HTTP error such as 500 does have one and goes on to failureFor().
        if (!status.isValid()) {
            done(Failure{FailureKind::offline, 0});
            return;
        }
        done(failureFor(status.toInt(), reply->readAll()));
    });
}

QString osVersionFromOsRelease(const QString& osRelease)
{
    // Takes the value with or without quotes, from a line that starts with the key. "22.04" is
    // padded below to 22.04.0, and a fourth number would be cut off.
    static const QRegularExpression line(uR"(^VERSION_ID=["']?([0-9]+(?:\.[0-9]+)*)["']?\s*$)"_s,
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(osRelease);
    if (!match.hasMatch())
        return u"0.0.0"_s;
    QStringList numbers = match.captured(1).split(u'.');
    while (numbers.size() < 3)
        numbers << u"0"_s;
    return numbers.mid(0, 3).join(u'.');
}

QString currentOsVersion()
{
    for (const QString& path : {u"/etc/os-release"_s, u"/usr/lib/os-release"_s}) {
        QFile file(path);
        // The first file that opens decides, even when it names no version.
        if (file.open(QIODevice::ReadOnly))
            return osVersionFromOsRelease(QString::fromUtf8(file.readAll()));
    }
    return u"0.0.0"_s;
}

} // namespace pindra
