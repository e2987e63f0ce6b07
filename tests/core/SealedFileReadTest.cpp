#include "core/SealedFileRead.h"
#include "core/SecureStore.h"
#include "platform/fake/FakeSecretStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace pindra;

namespace {

constexpr qsizetype kHead = SecureStore::kMagicSize + SecureStore::kNonceSize;

QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 251) % 253);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// However many threads share the read, the box holds the file's bytes after
// the head, each slice where it belongs.
TEST(SealedFileReadTest, ABoxReadInSlicesHoldsTheBytesOfTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.json"));
    struct Case {
        qsizetype box;
        qsizetype chunk;
    };
    const Case cases[] = {
        {SecureStore::kTagSize, 1000}, // an empty box: one reader
        {999, 1000}, // under a chunk
        {2000, 1000}, // two slices exactly
        {3001, 1000}, // three slices, the last one byte longer
        {4000, 1000}, // the most readers
        {10007, 1000}, // more chunks than readers: the last slice takes the rest
        {10007, 1}, // every slice as large as it can be
        {10007, kSealedReadChunk}, // the application's own chunks: one reader
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "box " << c.box << ", chunk " << c.chunk);
        const QByteArray box = patterned(c.box);
        const QByteArray file = QByteArray("PNDR1") + QByteArray(SecureStore::kNonceSize, '\7') + box;
        ASSERT_TRUE(writeFile(path, file));
        const std::optional<SealedRead> read = readSealedFileWhole(path, c.chunk);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->head, file.first(kHead));
        EXPECT_TRUE(read->box == box);
        EXPECT_EQ(read->size, file.size());
        EXPECT_FALSE(read->opened.has_value());
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(read->inode, info.st_ino);
    }
    // Too short for a box, or not sealed: nothing, as before.
    for (const QByteArray& file : {QByteArray("PNDR1") + QByteArray(SecureStore::kNonceSize + 15, 'x'),
                                   QByteArray("[{\"id\":1}]") + patterned(5000)}) {
        ASSERT_TRUE(writeFile(path, file));
        EXPECT_FALSE(readSealedFileWhole(path, 1000).has_value());
    }
}

// The read ahead opens the box under the store it is given, with the same
// outcome as the load's own opening; the load gets that opening only when it
// opens with the same store.
TEST(SealedFileReadTest, ReadAheadOpensTheBoxAsTheLoadWould)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.json"));
    const QByteArray plain = "[{\"content\":\"opened beside the read\"}]" + patterned(3000).toBase64();
    FakeSecretStore secrets;
    SecureStore store(secrets);
    FakeSecretStore otherSecrets;
    SecureStore other(otherSecrets);
    FakeSecretStore lockedSecrets;
    lockedSecrets.failReads = true;
    SecureStore locked(lockedSecrets);
    ASSERT_TRUE(store.encryptionKey().ok());
    ASSERT_TRUE(other.encryptionKey().ok());

    enum class Opened { not_asked, ok, failed };
    struct Case {
        const char* name;
        SecureStore* sealer;
        SecureStore* opener; // given to the read ahead
        SecureStore* taker; // the load's own
        bool handedOut;
        Opened opened;
        std::optional<Error> error;
    };
    const Case cases[] = {
        {"opened under its key", &store, &store, &store, true, Opened::ok, {}},
        {"sealed under another key", &other, &store, &store, true, Opened::failed,
         SecureStore::error(SecureStore::CipherError::authenticationFailure)},
        {"the key cannot be read", &store, &locked, &locked, true, Opened::failed,
         SecureStore::error(SecureStore::StoreError::keyUnavailable)},
        {"no store given: left sealed", &store, nullptr, &store, true, Opened::not_asked, {}},
        {"opened with another store than the load's", &store, &other, &store, false, Opened::failed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray sealed = *c.sealer->encrypt(plain);
        ASSERT_TRUE(writeFile(path, sealed));
        std::optional<SealedRead> read;
        {
            SealedFilePrefetch prefetch(path);
            if (c.opener)
                prefetch.openWith(*c.opener);
            read = prefetch.take(path, c.taker);
        }
        ASSERT_EQ(read.has_value(), c.handedOut);
        if (!read)
            continue;
        EXPECT_EQ(read->openedWith, c.opener);
        ASSERT_EQ(read->opened.has_value(), c.opened != Opened::not_asked);
        if (c.opened == Opened::not_asked) {
            EXPECT_TRUE(read->box == sealed.sliced(kHead));
            ASSERT_TRUE(
                store.decryptInPlace(QByteArrayView(read->head).sliced(SecureStore::kMagicSize), read->box).ok());
            EXPECT_TRUE(read->box == plain);
            continue;
        }
        ASSERT_EQ(read->opened->ok(), c.opened == Opened::ok);
        if (c.opened == Opened::ok)
            EXPECT_TRUE(read->box == plain);
        else
            EXPECT_EQ(read->opened->error(), *c.error);
    }
}
