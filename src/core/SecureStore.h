#pragma once

#include "platform/Error.h"
#include "platform/SecretStore.h"

#include <QByteArray>
#include <QString>

#include <mutex>
#include <optional>

namespace pindra {

// Seals and opens every stored file that holds clips, boards, formatting,
// snippets or the AI activity log: "PNDR1", then AES-256-GCM nonce (12),
// ciphertext and tag (16). One 256-bit key, kept in the user's secret store
// and cached for the life of the process.
class SecureStore {
public:
    enum class StoreError { keyUnavailable = 1, malformedPayload = 2 };
    // Errors of the cipher itself: a wrong key or a damaged envelope.
    enum class CipherError { incorrectParameterSize = 1, authenticationFailure = 2, failure = 3 };

    static constexpr const char* kStoreErrorDomain = "SecureStore";
    static constexpr const char* kCipherErrorDomain = "Cipher";

    static inline const QString kService = QStringLiteral("com.pindra.app.storage");
    static inline const QString kLegacyService = QStringLiteral("com.torve.pindra.storage");
    static inline const QString kAccount = QStringLiteral("pindra.history_encryption_key");

    static constexpr int kKeySize = 32;
    static constexpr int kNonceSize = 12;
    static constexpr int kTagSize = 16;
    static constexpr int kMagicSize = 5;

    explicit SecureStore(SecretStore& secrets);

    Result<QByteArray> encrypt(const QByteArray& plain);
    Result<QByteArray> decrypt(const QByteArray& envelope);
    static bool isEncrypted(const QByteArray& bytes);

    // The key: cached, else read, else moved from the old service, else
    // made. A look-up that fails (as opposed to finding nothing) gives
    // keyUnavailable and never leads to a new key.
    Result<QByteArray> encryptionKey();
    // Drops the cached key and deletes it under both services.
    void resetKey();

    // The sealed box alone (nonce, ciphertext, tag) under a given key;
    // shared with the backup, which derives its own key.
    static Result<QByteArray> seal(const QByteArray& key, const QByteArray& plain);
    static Result<QByteArray> open(const QByteArray& key, QByteArrayView combined);

    static Error error(StoreError code);
    static Error error(CipherError code);

    // The process-wide instance, registered by the application at start-up.
    static SecureStore* shared();
    static void setShared(SecureStore* store);

private:
    static Result<QByteArray> sealAfter(QByteArrayView prefix, const QByteArray& key, const QByteArray& plain);

    enum class KeyLookup { found, absent, failed };
    KeyLookup readKey(const QString& service, QByteArray& key);
    bool deleteKey(const QString& service);
    bool storeKey(const QByteArray& key, const QString& service);

    SecretStore& m_secrets;
    std::mutex m_mutex;
    std::optional<QByteArray> m_cachedKey;
};

} // namespace pindra
