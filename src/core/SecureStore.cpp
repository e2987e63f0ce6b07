/*
 * Turns plain bytes into the sealed envelope and back, and finds, moves or makes the key this
 * needs. The instance methods get the key from encryptionKey(), which caches it under m_mutex, and
 * run the cipher after that lock is released; seal(), open() and openInPlace() take the key from
 * the caller. encrypt() builds the envelope in one buffer and encryptStream() sends the same
 * layout through a sink; decrypt() and fileOpens() read it back. A failed key look-up comes back
 * in the store's error domain and a failed opening in the cipher's, so callers can tell the two
 * apart. Observers have a second mutex, apart from the key's.
 */
#include "core/SecureStore.h"

#include "platform/Log.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <memory>

namespace pindra {

namespace {

// The array is six bytes long with its closing zero, so uses of it pass kMagicSize (5) to leave
// the zero out of the envelope.
constexpr char kMagic[] = "PNDR1";

// Frees the context on each early return of the cipher methods, and the key schedule held in it.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

std::atomic<SecureStore*> g_sharedStore{nullptr};

} // namespace

SecureStore::SecureStore(SecretStore& secrets)
    : m_secrets(secrets)
{
    // The handler holds a bare `this`, which is why the destructor takes it out again.
    m_secrets.setUnlockHandler([this] { notifyKeyAvailability(); });
}

SecureStore::~SecureStore()
{
    m_secrets.setUnlockHandler({});
}

int SecureStore::observeKeyAvailability(std::function<void()> observer)
{
    std::lock_guard lock(m_observerMutex);
    // Ids count up from 1 and one that was removed is not given out again, so a stale id cannot
    // remove somebody else's observer.
    const int id = m_nextObserver++;
    m_observers.emplace(id, std::move(observer));
    return id;
}

void SecureStore::removeKeyAvailabilityObserver(int id)
{
    std::lock_guard lock(m_observerMutex);
    m_observers.erase(id);
}

void SecureStore::notifyKeyAvailability()
{
    // The lock is held while the observers run, which is what makes a removal wait for them. An
    // observer must not add or remove observers itself: the mutex is not recursive and the thread
    // would wait for itself.
    std::lock_guard lock(m_observerMutex);
    for (const auto& [id, observer] : m_observers)
        observer();
}

SecureStore* SecureStore::shared()
{
    // Null until setShared() has been given a store.
    return g_sharedStore.load();
}

void SecureStore::setShared(SecureStore* store)
{
    g_sharedStore.store(store);
}

Error SecureStore::error(StoreError code)
{
    switch (code) {
    case StoreError::keyUnavailable:
        return {kStoreErrorDomain, int(code),
                QStringLiteral("Pindra could not access its encryption key in the keyring.")};
    case StoreError::malformedPayload:
        break;
    }
    return {kStoreErrorDomain, int(code),
            QStringLiteral("The stored clipboard history is malformed or was encrypted with a different key.")};
}

Error SecureStore::error(CipherError code)
{
    switch (code) {
    case CipherError::incorrectParameterSize:
        return {kCipherErrorDomain, int(code),
                QStringLiteral("The sealed data is too short (incorrect parameter size).")};
    case CipherError::authenticationFailure:
        return {kCipherErrorDomain, int(code), QStringLiteral("The sealed data could not be authenticated.")};
    case CipherError::failure:
        break;
    }
    return {kCipherErrorDomain, int(code), QStringLiteral("The cipher failed.")};
}

bool SecureStore::isEncrypted(const QByteArray& bytes)
{
    // More than the five magic bytes are needed, so a bare "PNDR1" is no envelope. A true result
    // speaks for the prefix only: six bytes pass here and are then refused by open() for their
    // length.
    return bytes.size() > kMagicSize && bytes.startsWith(QByteArrayView(kMagic, kMagicSize));
}

Result<QByteArray> SecureStore::seal(const QByteArray& key, const QByteArray& plain)
{
    return sealAfter({}, key, plain);
}

// The sealed box written after `prefix`, so the envelope needs no second copy.
Result<QByteArray> SecureStore::sealAfter(QByteArrayView prefix, const QByteArray& key, const QByteArray& plain)
{
    if (key.size() != kKeySize)
        return error(CipherError::incorrectParameterSize);

    // GCM ciphertext is as long as its plain text, so the final size is known beforehand: 100
    // bytes behind the 5-byte prefix give 5 + 12 + 100 + 16 = 133.
    QByteArray combined(prefix.size() + kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
    std::copy(prefix.begin(), prefix.end(), combined.begin());
    auto* out = reinterpret_cast<unsigned char*>(combined.data() + prefix.size());
    // Each call draws a new nonce. Using one twice under the same key would break both the secrecy
    // and the authentication of GCM.
    if (RAND_bytes(out, kNonceSize) != 1)
        return error(CipherError::failure);

    CipherContext ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    // The order matters: the cipher is chosen first, then the nonce length is set, and only then
    // are the key and the nonce read.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, keyBytes, out) != 1)
        return error(CipherError::failure);
    // An empty text skips the update and leaves `length` at 0. It still gets a tag, so its box is
    // 28 bytes long.
    if (!plain.isEmpty()
        && EVP_EncryptUpdate(ctx.get(), out + kNonceSize, &length,
                             reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()))
               != 1)
        return error(CipherError::failure);
    int finalLength = 0;
    // The final call adds no bytes in GCM, but the tag can be read only after it. The tag goes
    // right behind the ciphertext.
    if (EVP_EncryptFinal_ex(ctx.get(), out + kNonceSize + length, &finalLength) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + kNonceSize + plain.size()) != 1)
        return error(CipherError::failure);
    return combined;
}

Result<QByteArray> SecureStore::open(const QByteArray& key, QByteArrayView combined)
{
    // The shortest box is 12 + 16 = 28 bytes, that of an empty text. The test also keeps
    // `cipherLength` from going negative.
    if (combined.size() < kNonceSize + kTagSize || key.size() != kKeySize)
        return error(CipherError::incorrectParameterSize);

    const auto* in = reinterpret_cast<const unsigned char*>(combined.constData());
    const int cipherLength = int(combined.size()) - kNonceSize - kTagSize;
    QByteArray plain(cipherLength, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(plain.data());

    CipherContext ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), in)
               != 1)
        return error(CipherError::failure);
    if (cipherLength > 0 && EVP_DecryptUpdate(ctx.get(), out, &length, in + kNonceSize, cipherLength) != 1)
        return error(CipherError::failure);
    // The tag is set from a copy: OpenSSL wants a writable buffer here.
    unsigned char tag[kTagSize];
    std::copy_n(in + kNonceSize + cipherLength, kTagSize, tag);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) != 1)
        return error(CipherError::failure);
    int finalLength = 0;
    // The tag is compared here. A wrong key and a changed nonce, ciphertext or tag all end in this
    // error, and the bytes decrypted so far are dropped with `plain` instead of being returned.
    if (EVP_DecryptFinal_ex(ctx.get(), out + length, &finalLength) != 1)
        return error(CipherError::authenticationFailure);
    return plain;
}

Status SecureStore::openInPlace(const QByteArray& key, QByteArrayView nonce, QByteArray& sealed)
{
    // The nonce comes separately, so `sealed` may be as short as the 16 bytes of the tag.
    if (nonce.size() != kNonceSize || sealed.size() < kTagSize || key.size() != kKeySize)
        return error(CipherError::incorrectParameterSize);

    // The data() call below detaches: if another QByteArray still shares these bytes, a second
    // buffer is made after all.
    const int cipherLength = int(sealed.size()) - kTagSize;
    // The output is the input itself, which the cipher allows.
    auto* bytes = reinterpret_cast<unsigned char*>(sealed.data());
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                              reinterpret_cast<const unsigned char*>(nonce.data()))
               != 1)
        return error(CipherError::failure);
    unsigned char tag[kTagSize];
    // The tag lies behind the bytes the cipher overwrites, at `cipherLength`.
    std::copy_n(bytes + cipherLength, kTagSize, tag);
    if (cipherLength > 0 && EVP_DecryptUpdate(ctx.get(), bytes, &length, bytes, cipherLength) != 1)
        return error(CipherError::failure);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) != 1)
        return error(CipherError::failure);
    int finalLength = 0;
    // The ciphertext has already been overwritten when the tag is compared, so after this error
    // the buffer cannot be tried again with another key.
    if (EVP_DecryptFinal_ex(ctx.get(), bytes + length, &finalLength) != 1)
        return error(CipherError::authenticationFailure);
    // Cuts off the tag once the text is authenticated: 116 bytes become 100.
    sealed.truncate(cipherLength);
    return {};
}

Status SecureStore::decryptInPlace(QByteArrayView nonce, QByteArray& sealed)
{
    auto key = encryptionKey();
    if (!key)
        return key.error();
    return openInPlace(*key, nonce, sealed);
}

Result<QByteArray> SecureStore::encrypt(const QByteArray& plain)
{
    auto key = encryptionKey();
    if (!key)
        return key.error();
    return sealAfter(QByteArrayView(kMagic, kMagicSize), *key, plain);
}

namespace {

// Pieces the cipher is given at a time, well within its int lengths.
constexpr qsizetype kStreamPiece = qsizetype(1) << 20;

} // namespace

// The key is fetched before either callback runs. After a later error `sealed` may already have
// received part of an envelope, which the caller must throw away.
Status SecureStore::encryptStream(const std::function<Status(const ByteSink&)>& produce, const ByteSink& sealed)
{
    auto key = encryptionKey();
    if (!key)
        return key.error();
    unsigned char nonce[kNonceSize];
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return error(CipherError::failure);
    CipherContext ctx(EVP_CIPHER_CTX_new());
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key->constData());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, keyBytes, nonce) != 1)
        return error(CipherError::failure);
    if (!sealed(QByteArrayView(kMagic, kMagicSize))
        || !sealed(QByteArrayView(reinterpret_cast<const char*>(nonce), kNonceSize)))
        return error(CipherError::failure);

    // One buffer serves all pieces, as the cipher gives out as many bytes as it takes in. `sealed`
    // must therefore use or copy its view before returning.
    QByteArray out(kStreamPiece, Qt::Uninitialized);
    // The sink can only answer false, so this flag records that the cipher was the cause. A
    // refusal by `sealed` is known only to `produce`, which must turn it into an error status of
    // its own.
    bool cipherFailed = false;
    const Status produced = produce([&](QByteArrayView plain) {
        while (!plain.isEmpty()) {
            // A view of 2.5 MiB goes through as 1, 1 and 0.5 MiB. Where the cuts fall does not
            // change the ciphertext or the tag.
            const qsizetype piece = std::min(plain.size(), kStreamPiece);
            int length = 0;
            if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                                  reinterpret_cast<const unsigned char*>(plain.constData()), int(piece))
                != 1) {
                cipherFailed = true;
                return false;
            }
            if (!sealed(QByteArrayView(out.constData(), length)))
                return false;
            plain = plain.sliced(piece);
        }
        return true;
    });
    // Tested first, so a cipher failure is reported as such whatever status `produce` made of it.
    if (cipherFailed)
        return error(CipherError::failure);
    if (!produced.ok())
        return produced;
    int length = 0;
    unsigned char tag[kTagSize];
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) != 1)
        return error(CipherError::failure);
    // `length` is 0 here in GCM, so `sealed` gets an empty view before the tag and has to accept
    // it.
    if (!sealed(QByteArrayView(out.constData(), length))
        || !sealed(QByteArrayView(reinterpret_cast<const char*>(tag), kTagSize)))
        return error(CipherError::failure);
    return {};
}

// False also covers a missing file, an unreadable one and a key that cannot be had, so it does not
// prove the envelope damaged.
bool SecureStore::fileOpens(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // An envelope has at least 5 + 12 + 16 = 33 bytes. Size and magic are tested before the key
    // look-up, which could otherwise make a key for a plain file.
    if (size < kMagicSize + kNonceSize + kTagSize || file.read(kMagicSize) != QByteArrayView(kMagic, kMagicSize))
        return false;
    auto key = encryptionKey();
    if (!key)
        return false;
    const QByteArray nonce = file.read(kNonceSize);
    CipherContext ctx(EVP_CIPHER_CTX_new());
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key->constData());
    if (nonce.size() != kNonceSize || !ctx
        || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, keyBytes,
                              reinterpret_cast<const unsigned char*>(nonce.constData()))
               != 1)
        return false;
    // What lies between nonce and tag: 100 bytes for a file of 133.
    qint64 left = size - kMagicSize - kNonceSize - kTagSize;
    QByteArray out(kStreamPiece, Qt::Uninitialized);
    while (left > 0) {
        const QByteArray piece = file.read(std::min<qint64>(left, kStreamPiece));
        int length = 0;
        // An empty piece means a read error or a file that became shorter; without this test
        // `left` would stop falling and the loop would not end.
        if (piece.isEmpty()
            || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                                 reinterpret_cast<const unsigned char*>(piece.constData()), int(piece.size()))
                   != 1)
            return false;
        // Counts what was really read, which may be less than was asked for.
        left -= piece.size();
    }
    // The loop has stopped exactly at the tag. The text in `out` was overwritten piece by piece;
    // decrypting it was needed only to compute the tag compared here.
    QByteArray tag = file.read(kTagSize);
    int length = 0;
    return tag.size() == kTagSize && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1
           && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length) == 1;
}

Result<QByteArray> SecureStore::decrypt(const QByteArray& envelope)
{
    // Tested before the key is touched: a plain file never creates a key.
    if (!isEncrypted(envelope))
        return error(StoreError::malformedPayload);
    auto key = encryptionKey();
    if (!key)
        return key.error();
    // isEncrypted() has made sure that more than the magic is there, so the slice is in range; a
    // box that is too short is refused by open().
    return open(*key, QByteArrayView(envelope).sliced(kMagicSize));
}

SecureStore::KeyLookup SecureStore::readKey(const QString& service, QByteArray& key)
{
    // `key` is written only when the result is `found`; otherwise it stays as the caller passed
    // it.
    const auto lookup = m_secrets.read(service, kAccount);
    switch (lookup.status) {
    case SecretStore::LookupStatus::Found:
        // A value of another length is no key of ours: treated as absent.
        if (lookup.secret.size() != kKeySize)
            return KeyLookup::invalid;
        key = lookup.secret;
        return KeyLookup::found;
    case SecretStore::LookupStatus::NotFound:
        return KeyLookup::absent;
    case SecretStore::LookupStatus::Failed:
        logError(QStringLiteral("Encryption key look-up failed"), lookup.errorMessage);
        return KeyLookup::failed;
    }
    // A status outside the enum counts as a failure, the one result that can never lead to a new
    // key.
    return KeyLookup::failed;
}

bool SecureStore::deleteKey(const QString& service)
{
    return m_secrets.remove(service, kAccount).ok();
}

bool SecureStore::storeKey(const QByteArray& key, const QString& service, KeyLookup found)
{
    // `found` must be what readKey() just gave for this same service. If the invalid value cannot
    // be deleted, nothing is added.
    if (found == KeyLookup::invalid && !deleteKey(service))
        return false;
    return m_secrets.add(service, kAccount, key).ok();
}

Result<QByteArray> SecureStore::encryptionKey()
{
    // Held through the whole look-up, so two threads that find the cache empty cannot each make a
    // key.
    std::lock_guard lock(m_mutex);
    if (m_cachedKey)
        return *m_cachedKey;

    QByteArray key;
    const KeyLookup current = readKey(kService, key);
    switch (current) {
    case KeyLookup::found:
        m_cachedKey = key;
        return key;
    // Nothing is cached here, so the next call asks the keyring again.
    case KeyLookup::failed:
        // The key may well exist (locked, or the keyring did not answer):
        // never make another because it could not be read.
        return error(StoreError::keyUnavailable);
    // Both go on to the old service; `current` is still needed by storeKey(), which deletes an
    // invalid value first.
    case KeyLookup::absent:
    case KeyLookup::invalid:
        break;
    }

    QByteArray oldKey;
    switch (readKey(kLegacyService, oldKey)) {
    case KeyLookup::found: {
        QByteArray copied;
        // The old item is deleted only after the copy has been read back and found equal, so a
        // failure at any step leaves the key in the keyring.
        if (storeKey(oldKey, kService, current) && readKey(kService, copied) == KeyLookup::found && copied == oldKey) {
            deleteKey(kLegacyService);
            logInfo(QStringLiteral("Migrated history encryption key to the renamed keyring service"));
        } else {
            logError(QStringLiteral("Could not migrate the encryption key; continuing to use the original"));
        }
        m_cachedKey = oldKey;
        return oldKey;
    }
    // The old key may exist out of reach. Making a new one now would leave the files sealed with
    // it unopenable.
    case KeyLookup::failed:
        return error(StoreError::keyUnavailable);
    case KeyLookup::absent:
    case KeyLookup::invalid:
        break;
    }

    QByteArray fresh(kKeySize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), kKeySize) != 1)
        return error(StoreError::keyUnavailable);
    // Only where the look-up found no item: the keyring refuses to put it
    // over one that appeared meanwhile.
    if (!storeKey(fresh, kService, current))
        return error(StoreError::keyUnavailable);
    // Cached only once the keyring has it: data sealed with a key that was never stored could not
    // be opened by the next process.
    m_cachedKey = fresh;
    return fresh;
}

void SecureStore::resetKey()
{
    // Under the lock, so no look-up can cache the old key again meanwhile.
    std::lock_guard lock(m_mutex);
    // Both items have to go, since a key left under the old service would be moved back by the
    // next look-up. With both gone that look-up makes a new key, and what the old one sealed no
    // longer opens.
    m_cachedKey.reset();
    deleteKey(kService);
    deleteKey(kLegacyService);
}

} // namespace pindra
