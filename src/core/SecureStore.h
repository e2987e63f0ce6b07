#pragma once

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/SecretStore.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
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
    ~SecureStore();
    SecureStore(const SecureStore&) = delete;
    SecureStore& operator=(const SecureStore&) = delete;

    Result<QByteArray> encrypt(const QByteArray& plain);
    Result<QByteArray> decrypt(const QByteArray& envelope);
    static bool isEncrypted(const QByteArray& bytes);
    // The envelope of `encrypt` made in pieces: `produce` hands the plain
    // text to the sink it is given piece by piece, and the sealed bytes go
    // to `sealed` in order, so neither text is ever held whole.
    Status encryptStream(const std::function<Status(const ByteSink&)>& produce, const ByteSink& sealed);
    // Whether the envelope in the file opens under the key, read in pieces
    // and nothing of it kept.
    bool fileOpens(const QString& path);

    // The key: cached, else read, else moved from the old service, else
    // made. A look-up that fails (as opposed to finding nothing) gives
    // keyUnavailable and never leads to a new key.
    Result<QByteArray> encryptionKey();
    // Drops the cached key and deletes it under both services.
    void resetKey();

    // `observer` runs, on any thread, when a key that could not be reached
    // may be reachable now (the keyring was unlocked). Removing an observer
    // waits for a call of it that is running.
    int observeKeyAvailability(std::function<void()> observer);
    void removeKeyAvailabilityObserver(int id);

    // The sealed box alone (nonce, ciphertext, tag) under a given key;
    // shared with the backup, which derives its own key.
    static Result<QByteArray> seal(const QByteArray& key, const QByteArray& plain);
    static Result<QByteArray> open(const QByteArray& key, QByteArrayView combined);
    // The box opened where it lies: `sealed` holds the ciphertext and the tag
    // that followed `nonce`, and is left holding the plain text alone, so a
    // large file needs no second buffer of its size. Its bytes are undefined
    // after a failure.
    static Status openInPlace(const QByteArray& key, QByteArrayView nonce, QByteArray& sealed);
    // openInPlace under the stored key, which `decrypt` would use.
    Status decryptInPlace(QByteArrayView nonce, QByteArray& sealed);

    static Error error(StoreError code);
    static Error error(CipherError code);

    // The process-wide instance, registered by the application at start-up.
    static SecureStore* shared();
    static void setShared(SecureStore* store);

private:
    static Result<QByteArray> sealAfter(QByteArrayView prefix, const QByteArray& key, const QByteArray& plain);

    // invalid: a value that is no key of ours (not 32 bytes long).
    enum class KeyLookup { found, absent, invalid, failed };
    KeyLookup readKey(const QString& service, QByteArray& key);
    bool deleteKey(const QString& service);
    // Adds the key where there is none; an invalid value found there is
    // deleted first. Never replaces another key.
    bool storeKey(const QByteArray& key, const QString& service, KeyLookup found);
    void notifyKeyAvailability();

    SecretStore& m_secrets;
    std::mutex m_mutex;
    std::optional<QByteArray> m_cachedKey;
    std::mutex m_observerMutex;
    std::map<int, std::function<void()>> m_observers;
    int m_nextObserver = 1;
};

} // namespace pindra
