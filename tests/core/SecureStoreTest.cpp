/*
 * Checks how SecureStore seals and opens data and where its key comes from. An envelope is the
 * five bytes PNDR1 followed by a box of nonce, ciphertext and tag: the static seal, open and
 * openInPlace work on the box with a key passed in, while encrypt, encryptStream and decrypt work
 * on the envelope with the store's own key. That key is looked up on first use, under the current
 * service and then under the legacy one, and is kept in memory once it has been found or stored.
 * The tests run on a fake secret store whose contents, failures and recorded calls they control,
 * except the last, which needs a real keyring.
 */
#include "core/SecureStore.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/linux/LibsecretStore.h"
#include "support/Keyring.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <thread>

using namespace pindra;

namespace {

const QString kAccount = SecureStore::kAccount;
const QString kService = SecureStore::kService;
const QString kOld = SecureStore::kLegacyService;

// Makes a 32-byte key, the length the store accepts; the look-up cases below show keys of 16 and
// 31 bytes being passed over. Different fill letters let a check tell which item a key came from.
QByteArray keyOf(char fill)
{
    return QByteArray(32, fill);
}

// Expected alike for a failed read, a locked item and a key that could not be added, so the error
// alone does not tell these causes apart.
Error keyUnavailable()
{
    return SecureStore::error(SecureStore::StoreError::keyUnavailable);
}
// Expected when the prefix is absent or nothing follows it. A box that is too short or fails its
// tag gives a cipher error instead.
Error malformed()
{
    return SecureStore::error(SecureStore::StoreError::malformedPayload);
}

} // namespace

// Two seals of one text can differ only through the nonce, and both open again because the nonce
// travels inside the envelope.
TEST(SecureStoreTest, SealsWithFreshNonceAndOpens)
{
    FakeSecretStore secrets;
    SecureStore store(secrets);
    const QByteArray plain = "[{\"id\":1}]";
    auto a = store.encrypt(plain);
    auto b = store.encrypt(plain);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    EXPECT_TRUE(a->startsWith("PNDR1"));
    // The overhead is 33 bytes: 5 for PNDR1 and 28 for nonce and tag together. The 10-byte text
    // here becomes 43 bytes.
    EXPECT_EQ(a->size(), plain.size() + 33);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(*store.decrypt(*a), plain);
    EXPECT_EQ(*store.decrypt(*b), plain);

    // Empty text is a valid payload. It must open as a success with no bytes, not as an error.
    auto empty = store.encrypt({});
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty->size(), 33);
    auto opened = store.decrypt(*empty);
    ASSERT_TRUE(opened.ok());
    EXPECT_TRUE(opened->isEmpty());
}

// A text sealed in pieces (larger than the cipher's piece, split unevenly)
// opens as the whole; a file check reads the envelope in pieces and fails
// on any damage.
TEST(SecureStoreTest, StreamedSealOpensAsOneAndFilesAreCheckedInPieces)
{
    FakeSecretStore secrets;
    SecureStore store(secrets);
    QByteArray plain;
    // The running number makes the text differ along its length, so a piece that was dropped,
    // repeated or swapped would show in the comparison below.
    for (int i = 0; plain.size() < 3 * 1024 * 1024; ++i)
        plain += "clip " + QByteArray::number(i) + ", ";
    // Gives three pieces: 7 bytes, then 1048572 bytes (four short of 1 MiB), then the rest, which
    // is at least 2097149 bytes.
    const QList<qsizetype> cuts{0, 7, 1024 * 1024 + 3, plain.size()};
    QByteArray sealed;
    // The first function pushes plain text into the sink it is handed; the second receives the
    // sealed bytes as they come and returns true to go on.
    const Status status = store.encryptStream(
        [&](const ByteSink& sink) {
            for (qsizetype i = 0; i + 1 < cuts.size(); ++i)
                sink(QByteArrayView(plain).sliced(cuts[i], cuts[i + 1] - cuts[i]));
            return Status{};
        },
        [&](QByteArrayView piece) {
            sealed += piece;
            return true;
        });
    ASSERT_TRUE(status.ok());
    // Prefix, nonce and tag are added once for the whole text and not once for each piece, so the
    // result is an ordinary envelope that decrypt can open.
    EXPECT_EQ(sealed.size(), plain.size() + 33);
    EXPECT_EQ(*store.decrypt(sealed), plain);

    QTemporaryDir dir;
    const QString path = dir.filePath("sealed");
    // The file is closed when the lambda ends, so the bytes are written out before fileOpens reads
    // them. A failed ASSERT leaves only the lambda, not the test.
    const auto write = [&](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    write(sealed);
    EXPECT_TRUE(store.fileOpens(path));
    QByteArray flipped = sealed;
    // The middle byte lies in the ciphertext, far from prefix, nonce and tag, so the damage shows
    // only when the tag is checked.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 1);
    write(flipped);
    EXPECT_FALSE(store.fileOpens(path));
    // Without its last byte the tag is incomplete, as in a file that was not written to the end.
    write(sealed.left(sealed.size() - 1));
    EXPECT_FALSE(store.fileOpens(path));
    // A file that is not there gives plain false, the same answer as a damaged one.
    EXPECT_FALSE(store.fileOpens(dir.filePath("missing")));

    // A refused piece stops the seal with an error.
    EXPECT_FALSE(store
                     .encryptStream([&](const ByteSink& sink) { return sink(plain) ? Status{} : Status(malformed()); },
                                    [](QByteArrayView) { return false; })
                     .ok());
}

TEST(SecureStoreTest, EnvelopeShapes)
{
    FakeSecretStore secrets;
    SecureStore store(secrets);
    // Makes the key first, so the errors below come from the shape of the input and not from the
    // key look-up.
    ASSERT_TRUE(store.encryptionKey().ok());

    EXPECT_FALSE(SecureStore::isEncrypted("PNDR1"));
    EXPECT_TRUE(SecureStore::isEncrypted("PNDR1x"));
    EXPECT_EQ(store.decrypt("PNDR1").error(), malformed());
    // 27 bytes after the prefix are one short of nonce and tag, which is refused as a wrong size
    // before any tag is compared.
    EXPECT_EQ(store.decrypt(QByteArray("PNDR1") + QByteArray(27, 'a')).error(),
              SecureStore::error(SecureStore::CipherError::incorrectParameterSize));
    // 28 bytes is an empty ciphertext: it opens only with a matching tag.
    EXPECT_EQ(store.decrypt(QByteArray("PNDR1") + QByteArray(28, 'a')).error(),
              SecureStore::error(SecureStore::CipherError::authenticationFailure));
}

// Opening in place gives what opening into a new buffer gives, text or error.
TEST(SecureStoreTest, OpeningInPlaceMatchesOpening)
{
    FakeSecretStore secrets;
    SecureStore store(secrets);
    const QByteArray key = *store.encryptionKey();
    QByteArray large(3 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char('a' + i % 26);
    const QByteArray sealedLarge = *SecureStore::seal(key, large);
    QByteArray flipped = sealedLarge;
    // Lands 1000 bytes into the ciphertext, leaving nonce and tag as they were.
    flipped[SecureStore::kNonceSize + 1000] = char(flipped[SecureStore::kNonceSize + 1000] ^ 0x04);
    // A box must hold at least kNonceSize bytes, because the loop cuts it there. The shortest one,
    // "no tag", has kTagSize - 1 bytes after the nonce.
    struct Case {
        const char* name;
        QByteArray key;
        QByteArray box; // nonce, ciphertext and tag
    };
    // The first three rows open and the other five fail. No expected error is written down, since
    // the two ways of opening are compared with each other.
    const Case cases[] = {
        {"empty text", key, *SecureStore::seal(key, {})},
        {"one byte", key, *SecureStore::seal(key, "x")},
        {"three megabytes", key, sealedLarge},
        {"a flipped bit", key, flipped},
        {"another key", keyOf('b'), sealedLarge},
        {"a key of the wrong size", QByteArray(16, 'k'), sealedLarge},
        {"no tag", key, QByteArray(SecureStore::kNonceSize + SecureStore::kTagSize - 1, 'a')},
        {"a wrong tag on nothing", key, QByteArray(SecureStore::kNonceSize + SecureStore::kTagSize, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<QByteArray> opened = SecureStore::open(c.key, c.box);
        // Holds its own copy of ciphertext and tag, so the nonce view into c.box stays valid while
        // these bytes are overwritten. For "one byte" it starts as one byte plus the tag and ends
        // as the single byte x.
        QByteArray inPlace = c.box.sliced(SecureStore::kNonceSize);
        const Status status = SecureStore::openInPlace(c.key, QByteArrayView(c.box).first(SecureStore::kNonceSize),
                                                       inPlace);
        // Stops here on a mismatch, because the branches below read the value or the error of both
        // results.
        ASSERT_EQ(status.ok(), opened.ok());
        if (opened.ok()) {
            EXPECT_EQ(inPlace, *opened);
            // The in-place reader of the history needs the NUL after the text.
            EXPECT_EQ(inPlace.constData()[inPlace.size()], '\0');
        } else {
            EXPECT_EQ(status.error(), opened.error());
        }
    }
    // Under the stored key, as `decrypt` opens the envelope.
    QByteArray box = sealedLarge.sliced(SecureStore::kNonceSize);
    // Nonce and remainder are passed separately and without the PNDR1 prefix. This opens because
    // the box was sealed with the key taken from this same store.
    ASSERT_TRUE(store.decryptInPlace(QByteArrayView(sealedLarge).first(SecureStore::kNonceSize), box).ok());
    EXPECT_EQ(box, large);
}

TEST(SecureStoreTest, AnyFlippedBitFailsAuthentication)
{
    FakeSecretStore secrets;
    SecureStore store(secrets);
    const QByteArray sealed = *store.encrypt("secret text");
    // Starts after PNDR1, since a change there would make the input malformed instead. The 11-byte
    // text gives a 44-byte envelope, so bytes 5 to 43 are tried, covering nonce, ciphertext and
    // tag.
    for (int byte = 5; byte < sealed.size(); ++byte) {
        QByteArray damaged = sealed;
        damaged[byte] = char(damaged[byte] ^ 0x01);
        auto opened = store.decrypt(damaged);
        ASSERT_FALSE(opened.ok()) << "byte " << byte;
        EXPECT_EQ(opened.error(), SecureStore::error(SecureStore::CipherError::authenticationFailure));
    }
}

// A wrong key looks the same as damage, as both fail the tag. It must stay distinct from
// malformed, which means that the bytes are no envelope at all.
TEST(SecureStoreTest, AnotherKeyFailsWithTheCipherErrorNotMalformed)
{
    FakeSecretStore secrets;
    secrets.put(kService, kAccount, keyOf('a'));
    SecureStore first(secrets);
    const QByteArray sealed = *first.encrypt("x");

    FakeSecretStore otherSecrets;
    otherSecrets.put(kService, kAccount, keyOf('b'));
    SecureStore second(otherSecrets);
    EXPECT_EQ(second.decrypt(sealed).error(), SecureStore::error(SecureStore::CipherError::authenticationFailure));
}

// The prefix has to be checked before the key is looked up. Otherwise merely trying to open plain
// JSON would leave a new key in the secret store.
TEST(SecureStoreTest, PlainBytesAreRefusedWithoutMakingAKey)
{
    FakeSecretStore secrets;
    SecureStore store(secrets);
    EXPECT_EQ(store.decrypt("[{\"id\": \"x\"}]").error(), malformed());
    EXPECT_TRUE(secrets.calls().isEmpty());
    EXPECT_EQ(secrets.secretCount(), 0);
}

// A 32-byte key under the current service wins. Failing that, a 32-byte key under the old service
// is stored under the current one and removed from the old. Failing that, a random key is made and
// stored.
TEST(SecureStoreTest, KeyLookupOrder)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> current;
        std::optional<QByteArray> old;
        QByteArray expectedKey; // empty: a new random key
        // Also false in the rows that never had an old item.
        bool oldKept;
    };
    const Case cases[] = {
        {"current wins, old untouched", keyOf('c'), keyOf('o'), keyOf('c'), true},
        {"old is moved", std::nullopt, keyOf('o'), keyOf('o'), false},
        {"wrong length current is replaced by old", QByteArray(16, 'x'), keyOf('o'), keyOf('o'), false},
        {"nothing: new key", std::nullopt, std::nullopt, {}, false},
        {"wrong length current, no old: new key", QByteArray(31, 'x'), std::nullopt, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSecretStore secrets;
        if (c.current)
            secrets.put(kService, kAccount, *c.current);
        if (c.old)
            secrets.put(kOld, kAccount, *c.old);
        SecureStore store(secrets);
        auto key = store.encryptionKey();
        ASSERT_TRUE(key.ok());
        EXPECT_EQ(key->size(), 32);
        // A random key cannot be predicted, so those rows rely on the size check above and on the
        // comparison with the stored item below.
        if (!c.expectedKey.isEmpty()) {
            EXPECT_EQ(*key, c.expectedKey);
        }
        // Whichever way the key was found, it must now be the item under the current service, or
        // the next launch would work with another key. In two rows this replaces an item of the
        // wrong length.
        EXPECT_EQ(secrets.secret(kService, kAccount), *key);
        EXPECT_EQ(secrets.secret(kOld, kAccount).has_value(), c.oldKept);

        // Cached: the secret store is not asked again.
        secrets.clearCalls();
        EXPECT_EQ(*store.encryptionKey(), *key);
        EXPECT_TRUE(secrets.calls().isEmpty());
    }
}

TEST(SecureStoreTest, MigrationLogsAndNextLaunchFindsTheNewItem)
{
    FakeSecretStore secrets;
    secrets.put(kOld, kAccount, keyOf('o'));
    {
        // Capturing starts before encryptionKey is called, because the look-up and its log line
        // happen there.
        test::LogCapture log;
        SecureStore store(secrets);
        ASSERT_TRUE(store.encryptionKey().ok());
        const auto entries = log.entries(QStringLiteral("com.pindra.app"));
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].message, "Migrated history encryption key to the renamed keyring service");
    }
    // A second store has no cached key, so it behaves like a new process on the same secrets.
    SecureStore nextLaunch(secrets);
    secrets.clearCalls();
    EXPECT_EQ(*nextLaunch.encryptionKey(), keyOf('o'));
    // A single read shows that the old service is not asked once the current one answers.
    EXPECT_EQ(secrets.calls(), QStringList{"read " + kService + "/" + kAccount});
}

// The old item may be removed only after its copy has been stored. Here storing fails, so the old
// item must remain and its key still be handed out.
TEST(SecureStoreTest, FailedMigrationKeepsUsingTheOldKey)
{
    FakeSecretStore secrets;
    secrets.put(kOld, kAccount, keyOf('o'));
    secrets.failStores = true;
    test::LogCapture log;
    SecureStore store(secrets);
    EXPECT_EQ(*store.encryptionKey(), keyOf('o'));
    EXPECT_EQ(secrets.secret(kOld, kAccount), keyOf('o'));
    const auto entries = log.entries(QStringLiteral("com.pindra.app"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].message, "Could not migrate the encryption key; continuing to use the original");
}

// A failed read is not an absent item. Treating it as one would put a new key over keyOf('c'), and
// whatever was sealed with that key could not be opened again.
TEST(SecureStoreTest, FailedLookupNeverMakesOrReplacesAKey)
{
    FakeSecretStore secrets;
    secrets.put(kService, kAccount, keyOf('c'));
    secrets.failReads = true;
    SecureStore store(secrets);

    auto sealed = store.encrypt("x");
    ASSERT_FALSE(sealed.ok());
    EXPECT_EQ(sealed.error(), keyUnavailable());
    // 40 bytes are enough for nonce and tag, so this is about the key and not about the size.
    EXPECT_EQ(store.decrypt(QByteArray("PNDR1") + QByteArray(40, 'a')).error(), keyUnavailable());
    // Recorded calls other than reads would mean that a store or a removal was at least tried.
    for (const QString& call : secrets.calls())
        EXPECT_TRUE(call.startsWith("read ")) << call.toStdString();
    EXPECT_EQ(secrets.secret(kService, kAccount), keyOf('c'));

    // Once the keyring answers, the stored key is used, not a new one.
    secrets.failReads = false;
    EXPECT_EQ(*store.encryptionKey(), keyOf('c'));
}

// The Secret Service reports a locked item as there but unreadable: the
// key is unavailable, and nothing is made or replaced, under either service.
TEST(SecureStoreTest, LockedKeyIsUnavailableNeverReplaced)
{
    struct Case {
        const char* name;
        bool current;
        bool old;
    };
    const Case cases[] = {{"current locked", true, false}, {"old locked", false, true}, {"both locked", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSecretStore secrets;
        if (c.current)
            secrets.put(kService, kAccount, keyOf('c'));
        if (c.old)
            secrets.put(kOld, kAccount, keyOf('o'));
        secrets.lock();
        SecureStore store(secrets);
        int heard = 0;
        const int observer = store.observeKeyAvailability([&] { ++heard; });

        EXPECT_EQ(store.encryptionKey().error(), keyUnavailable());
        EXPECT_EQ(store.encrypt("x").error(), keyUnavailable());
        for (const QString& call : secrets.calls())
            EXPECT_TRUE(call.startsWith("read ")) << call.toStdString();
        // Only a lower bound, since the test does not settle whether the second look-up asks
        // again.
        EXPECT_GE(secrets.unlockRequests, 1);

        secrets.unlock();
        // One unlock is heard once, although two look-ups had failed before it.
        EXPECT_EQ(heard, 1);
        // The same store now finds the key, so the earlier failure was not cached. With both items
        // present the current one wins.
        EXPECT_EQ(*store.encryptionKey(), c.current ? keyOf('c') : keyOf('o'));
        store.removeKeyAvailabilityObserver(observer);
        // Locks and unlocks again with the observer removed, which must leave the count at 1.
        secrets.lock();
        secrets.unlock();
        EXPECT_EQ(heard, 1);
    }
}

// A key that appeared after the look-up found none is never written over.
TEST(SecureStoreTest, ANewKeyIsOnlyAddedNeverPutOverAnother)
{
    // Puts a rival key in place during the read of the old service. The result is taken before the
    // put, so the store has seen nothing under either service and goes on to add a key of its own,
    // which must then fail.
    struct Racing : FakeSecretStore {
        Lookup read(const QString& service, const QString& account) override
        {
            Lookup lookup = FakeSecretStore::read(service, account);
            if (service == SecureStore::kLegacyService)
                put(SecureStore::kService, account, QByteArray(32, 'r')); // another process was quicker
            return lookup;
        }
    } secrets;
    SecureStore store(secrets);
    EXPECT_EQ(store.encryptionKey().error(), keyUnavailable());
    EXPECT_EQ(secrets.secret(kService, kAccount), QByteArray(32, 'r'));
    // The next call looks again and takes the rival key, so losing the race costs one failed call
    // and no data.
    EXPECT_EQ(*store.encryptionKey(), QByteArray(32, 'r'));
}

// A key held only in memory would seal data that no later process could open. A failed store must
// therefore give an error and leave nothing cached, so that the next call tries again.
TEST(SecureStoreTest, KeyThatCannotBeStoredIsNotCached)
{
    FakeSecretStore secrets;
    secrets.failStores = true;
    SecureStore store(secrets);
    EXPECT_EQ(store.encryptionKey().error(), keyUnavailable());
    secrets.failStores = false;
    auto key = store.encryptionKey();
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(secrets.secret(kService, kAccount), *key);
}

TEST(SecureStoreTest, ResetThrowsTheKeyAway)
{
    FakeSecretStore secrets;
    secrets.put(kOld, kAccount, keyOf('o'));
    secrets.failStores = true; // the old item stays where it is
    SecureStore store(secrets);
    // Sealed with keyOf('o'), which the store now holds in memory while the item remains under the
    // old service.
    const QByteArray sealed = *store.encrypt("before");
    secrets.failStores = false;

    // Both items and the cached key have to go. An old item left behind would be picked up again
    // by the next look-up.
    store.resetKey();
    EXPECT_FALSE(secrets.secret(kService, kAccount).has_value());
    EXPECT_FALSE(secrets.secret(kOld, kAccount).has_value());

    const QByteArray after = *store.encrypt("after");
    EXPECT_EQ(*store.decrypt(after), "after");
    EXPECT_FALSE(store.decrypt(sealed).ok());
}

// Look-up and creation must act as one step, or two threads could both find nothing and each make
// a key.
TEST(SecureStoreTest, ConcurrentFirstCallersShareOneKey)
{
    FakeSecretStore secrets;
    SecureStore store(secrets);
    // Each thread writes its own slot, and the slots are read only after the joins, so the array
    // needs no lock.
    QByteArray keys[8];
    std::vector<std::thread> threads;
    for (auto& key : keys)
        threads.emplace_back([&] { key = *store.encryptionKey(); });
    for (auto& t : threads)
        t.join();
    for (const auto& key : keys)
        EXPECT_EQ(key, keys[0]);
    EXPECT_EQ(secrets.secretCount(), 1);
}

// Against a real keyring (scripts/with-keyring.sh): a locked login keyring
// never costs the key. The item is found, reported unavailable, and left
// exactly as it was.
TEST(SecureStoreKeyringTest, LockedKeyringNeverGetsANewKey)
{
    // Runs only when the variable is exactly 1, because the test stores an item in the keyring and
    // locks it.
    if (qgetenv("PINDRA_KEYRING_TEST") != "1")
        GTEST_SKIP() << "needs scripts/with-keyring.sh";
    LibsecretStore keyring;
    {
        // A separate store makes the key, as its cached copy would go on answering after the
        // keyring is locked.
        SecureStore firstRun(keyring);
        auto made = firstRun.encryptionKey();
        ASSERT_TRUE(made.ok()) << made.error().description.toStdString();
    }
    const auto before = test::keyringItems(kService, kAccount);
    ASSERT_EQ(before.size(), 1);
    // A fatal failure inside a helper leaves only that helper. The macro ends the test too, since
    // the checks below mean nothing on an open keyring.
    ASSERT_NO_FATAL_FAILURE(test::lockDefaultCollection());

    SecureStore lockedRun(keyring);
    EXPECT_EQ(lockedRun.encryptionKey().error(), keyUnavailable());
    EXPECT_EQ(lockedRun.encrypt("x").error(), keyUnavailable());
    // Waits up to 20 seconds, looking every 20 milliseconds, for the request to the user to end.
    // The key must still be unavailable afterwards.
    QDeadlineTimer deadline(20000);
    while (keyring.isAskingTheUser() && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(lockedRun.encryptionKey().error(), keyUnavailable());
    EXPECT_EQ(test::keyringItems(kService, kAccount), before);
    EXPECT_TRUE(test::keyringItems(kOld, kAccount).isEmpty());
}
