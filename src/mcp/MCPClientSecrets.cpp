/*
 * Issues a random secret for each client and later maps a presented secret back to the client id.
 * The preferences hold one map from client id to hex digest, so the plain secret exists here just
 * long enough to be returned by issue(). clientOf() hashes what it is given and looks for that
 * digest among the values.
 */
#include "mcp/MCPClientSecrets.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QVariantMap>

namespace pindra {

namespace {

QByteArray digestOf(const QString& secret)
{
    return QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// Every byte compared, so the time taken says nothing of where they differ.
bool sameDigest(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= uchar(a[i]) ^ uchar(b[i]);
    return difference == 0;
}

} // namespace

MCPClientSecrets::MCPClientSecrets(Preferences& preferences)
    : m_preferences(preferences)
{
}

QString MCPClientSecrets::issue(const QString& clientID)
{
    QByteArray random(32, Qt::Uninitialized);
    // The 32 bytes are filled as eight 32-bit words, so the length must stay a multiple of four.
    // Unpadded base64url turns them into 43 characters.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(random.data()),
                                         reinterpret_cast<quint32*>(random.data() + random.size()));
    const QString secret = QString::fromLatin1(
        random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    QVariantMap digests = m_preferences.value(QString::fromLatin1(kPreferenceKey)).toMap();
    // Inserting under an existing id replaces its digest, which is what ends the earlier secret;
    // other clients keep theirs.
    digests.insert(clientID, QString::fromLatin1(digestOf(secret)));
    m_preferences.setValue(QString::fromLatin1(kPreferenceKey), digests);
    return secret;
}

std::optional<QString> MCPClientSecrets::clientOf(const QString& secret) const
{
    if (secret.isEmpty())
        return std::nullopt;
    const QByteArray digest = digestOf(secret);
    const QVariant stored = m_preferences.value(QString::fromLatin1(kPreferenceKey));
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap digests = stored.toMap();
    std::optional<QString> found;
    for (auto it = digests.cbegin(); it != digests.cend(); ++it) {
        // There is no early exit on a match, so the position of the entry does not shorten the
        // loop. Values that are not strings are passed over.
        if (it.value().typeId() == QMetaType::QString && sameDigest(it.value().toString().toLatin1(), digest))
            found = it.key();
    }
    return found;
}

void MCPClientSecrets::forgetAll()
{
    m_preferences.remove(QString::fromLatin1(kPreferenceKey));
}

} // namespace pindra
