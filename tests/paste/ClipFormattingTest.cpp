#include "paste/ClipFormatting.h"

#include "core/SecureStore.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSecretStore.h"
#include "support/Files.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pindra;
using pindra::test::LogCapture;

namespace {

const QString kRtf = PasteboardType::rtf;
const QString kHtml = PasteboardType::html;
const QString kPlain = PasteboardType::plainText;

const QUuid kClipID = QUuid::fromString(QStringLiteral("{3f2a9c4e-1b7d-4e8a-9c0f-aa11bb22cc33}"));

QStringList appLogMessages(const LogCapture& log)
{
    QStringList messages;
    for (const LogCapture::Entry& entry : log.entries(QStringLiteral("com.pindra.app")))
        messages << entry.message;
    return messages;
}

class ClipFormattingTest : public ::testing::Test {
public:
    QTemporaryDir dir;
    FakeSecretStore secrets;
    SecureStore secureStore{secrets};
    FakePasteboard pasteboard;

    QString folder() const { return dir.path(); }
    QString filePath(const QUuid& id = kClipID) const { return QDir(folder()).filePath(clipFormattingFileName(id)); }
};

const ClipFlavors kStyled = {
    {kRtf, QByteArray("{\\rtf1\\ansi {\\b bold} text}")},
    {kHtml, QByteArray("<b>bold</b> text")},
    {kPlain, QByteArray("bold text")},
};

} // namespace

TEST_F(ClipFormattingTest, CaptureKeepsFormatsOnlyWithRichData)
{
    struct Case {
        const char* name;
        QList<PasteboardData> offered;
        std::optional<ClipFlavors> expected;
    };
    const QList<Case> cases = {
        {"plain text alone", {{kPlain, "hello"}}, std::nullopt},
        {"RTF and plain text",
         {{kRtf, "{\\rtf1 hi}"}, {kPlain, "hi"}},
         ClipFlavors{{kRtf, "{\\rtf1 hi}"}, {kPlain, "hi"}}},
        {"empty RTF", {{kRtf, ""}, {kPlain, "hi"}}, std::nullopt},
        {"HTML alone", {{kHtml, "<i>hi</i>"}}, ClipFlavors{{kHtml, "<i>hi</i>"}}},
        {"other types left out",
         {{kHtml, "<p>x</p>"}, {QStringLiteral("text/x-moz-url"), "u"}},
         ClipFlavors{{kHtml, "<p>x</p>"}}},
        {"empty clipboard", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        pasteboard.copyData(c.offered);
        EXPECT_EQ(captureClipFormatting(pasteboard), c.expected) << c.name;
    }
}

TEST_F(ClipFormattingTest, LabelPrefersRichTextOverHtml)
{
    EXPECT_EQ(formattingLabel({{kRtf, "r"}, {kHtml, "h"}, {kPlain, "p"}}), QStringLiteral("Rich Text"));
    EXPECT_EQ(formattingLabel({{kHtml, "h"}}), QStringLiteral("HTML"));
    EXPECT_EQ(formattingLabel({{kPlain, "p"}}), std::nullopt);
}

TEST_F(ClipFormattingTest, FileIsNamedAfterTheUpperCaseIdentifier)
{
    EXPECT_EQ(clipFormattingFileName(kClipID), QStringLiteral("flavors_3F2A9C4E-1B7D-4E8A-9C0F-AA11BB22CC33.bin"));
}

TEST_F(ClipFormattingTest, SavedFileIsSealedOwnerOnlyAndReadsBack)
{
    saveClipFormatting(kStyled, kClipID, folder(), secureStore);

    const QByteArray stored = test::contentsOf(filePath());
    EXPECT_TRUE(SecureStore::isEncrypted(stored));
    EXPECT_FALSE(stored.contains("bold"));
    EXPECT_EQ(test::modeOf(filePath()), mode_t(0600));
    // The sealed content is a binary property list.
    EXPECT_TRUE(secureStore.decrypt(stored)->startsWith("bplist00"));

    EXPECT_EQ(loadClipFormatting(kClipID, folder(), secureStore), kStyled);
}

TEST_F(ClipFormattingTest, SavingAgainReplacesTheFile)
{
    saveClipFormatting(kStyled, kClipID, folder(), secureStore);
    saveClipFormatting({{kHtml, "<p>new</p>"}}, kClipID, folder(), secureStore);
    EXPECT_EQ(loadClipFormatting(kClipID, folder(), secureStore), (ClipFlavors{{kHtml, "<p>new</p>"}}));
}

TEST_F(ClipFormattingTest, FileWithoutEnvelopeIsStillRead)
{
    test::writePlain(filePath(), encodeFlavors(kStyled));
    EXPECT_EQ(loadClipFormatting(kClipID, folder(), secureStore), kStyled);
}

TEST_F(ClipFormattingTest, PropertyListRoundTripsAnyKeysAndSizes)
{
    ClipFlavors many;
    for (int i = 0; i < 40; ++i)
        many.insert(QStringLiteral("application/x-type-%1").arg(i), QByteArray(i, char('a' + i % 26)));
    QByteArray binary(70000, '\0');
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7);

    const QList<ClipFlavors> cases = {
        {},
        many,
        {{kRtf, binary}, {kPlain, QByteArray()}},
        {{QStringLiteral("text/x-ünïcode-€"), "value"}, {QStringLiteral("a-long-ascii-type-name/with-more"), "v"}},
    };
    for (const ClipFlavors& flavors : cases) {
        const Result<std::optional<ClipFlavors>> decoded = decodeFlavors(encodeFlavors(flavors));
        ASSERT_TRUE(decoded.ok()) << decoded.error().description.toStdString();
        EXPECT_EQ(*decoded, flavors);
    }
}

TEST_F(ClipFormattingTest, DamagedPropertyListsAreErrors)
{
    const QByteArray valid = encodeFlavors(kStyled);
    for (qsizetype length = 0; length < valid.size(); ++length)
        EXPECT_FALSE(decodeFlavors(valid.left(length)).ok()) << "prefix of " << length;

    // An offset in the table that points past the objects.
    QByteArray badOffset = valid;
    const qsizetype tableOffset = qsizetype(quint8(valid[valid.size() - 1]));
    badOffset[tableOffset] = char(0xFF);
    EXPECT_FALSE(decodeFlavors(badOffset).ok());

    EXPECT_FALSE(decodeFlavors("not a property list at all, just some text").ok());
}

TEST_F(ClipFormattingTest, PropertyListOfAnotherShapeGivesNothingAndNoLog)
{
    // A property list holding the single string "a".
    QByteArray single("bplist00\x51"
                      "a"
                      "\x08",
                      11);
    single += QByteArray(6, '\0') + QByteArray("\x01\x01", 2);
    single += QByteArray(7, '\0') + '\x01' + QByteArray(8, '\0') + QByteArray(7, '\0') + '\x0A';
    const Result<std::optional<ClipFlavors>> decoded = decodeFlavors(single);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description.toStdString();
    EXPECT_EQ(*decoded, std::nullopt);

    test::writePlain(filePath(), *secureStore.encrypt(single));
    LogCapture log;
    EXPECT_EQ(loadClipFormatting(kClipID, folder(), secureStore), std::nullopt);
    EXPECT_TRUE(appLogMessages(log).isEmpty());
}

TEST_F(ClipFormattingTest, MissingFileGivesNothingAndNoLog)
{
    LogCapture log;
    EXPECT_EQ(loadClipFormatting(kClipID, folder(), secureStore), std::nullopt);
    EXPECT_TRUE(appLogMessages(log).isEmpty());
}

TEST_F(ClipFormattingTest, UnreadableFilesAreLoggedAndTreatedAsMissing)
{
    FakeSecretStore otherSecrets;
    SecureStore otherKey{otherSecrets};
    struct Case {
        const char* name;
        QByteArray contents;
    };
    const QList<Case> cases = {
        {"garbage", QByteArray("garbage that is no property list")},
        {"sealed with another key", *otherKey.encrypt(encodeFlavors(kStyled))},
        {"damaged envelope", secureStore.encrypt(encodeFlavors(kStyled))->left(30)},
    };
    for (const Case& c : cases) {
        test::writePlain(filePath(), c.contents);
        LogCapture log;
        EXPECT_EQ(loadClipFormatting(kClipID, folder(), secureStore), std::nullopt) << c.name;
        const QStringList messages = appLogMessages(log);
        ASSERT_EQ(messages.size(), 1) << c.name;
        EXPECT_TRUE(messages.first().startsWith("Could not read clip formatting: ")) << c.name;
        // Left for the history store to remove with the clip.
        EXPECT_TRUE(QFile::exists(filePath())) << c.name;
    }
}

TEST_F(ClipFormattingTest, SaveFailuresAreOnlyLogged)
{
    {
        // No key to seal with (read before the key is cached).
        secrets.failReads = true;
        LogCapture log;
        saveClipFormatting(kStyled, kClipID, folder(), secureStore);
        EXPECT_FALSE(QFile::exists(filePath()));
        EXPECT_EQ(appLogMessages(log).filter(QRegularExpression("^Could not store clip formatting: ")).size(), 1);
    }
    secrets.failReads = false;
    {
        LogCapture log;
        saveClipFormatting(kStyled, kClipID, QDir(folder()).filePath("missing"), secureStore);
        EXPECT_EQ(appLogMessages(log).filter(QRegularExpression("^Could not store clip formatting: ")).size(), 1);
    }
}

TEST_F(ClipFormattingTest, RestoreWritesFormatsWithTheCurrentTextInOneWrite)
{
    const qint64 before = pasteboard.changeCount();
    restoreFormattingToPasteboard({{kRtf, "{\\rtf1 old}"}, {kPlain, "old text"}}, pasteboard, "edited text");

    EXPECT_EQ(pasteboard.changeCount(), before + 1);
    EXPECT_EQ(pasteboard.types(), (QStringList{kRtf, kPlain}));
    EXPECT_EQ(pasteboard.data(kRtf), QByteArray("{\\rtf1 old}"));
    EXPECT_EQ(pasteboard.string(), QStringLiteral("edited text"));
}

TEST_F(ClipFormattingTest, RestoreKeepsTheKeptOrder)
{
    restoreFormattingToPasteboard(kStyled, pasteboard, "bold text");
    EXPECT_EQ(pasteboard.types(), (QStringList{kRtf, kHtml, kPlain}));
    EXPECT_EQ(pasteboard.data(kHtml), kStyled.value(kHtml));
}

TEST_F(ClipFormattingTest, RestoreWithoutFormatsWritesTheTextAlone)
{
    pasteboard.copyData({{kHtml, "<p>earlier</p>"}});
    restoreFormattingToPasteboard({}, pasteboard, "just text");
    EXPECT_EQ(pasteboard.types(), QStringList{kPlain});
    EXPECT_EQ(pasteboard.string(), QStringLiteral("just text"));
}

TEST_F(ClipFormattingTest, RemovalDeletesOnlyThatClipsFile)
{
    const QUuid other = QUuid::createUuid();
    saveClipFormatting(kStyled, kClipID, folder(), secureStore);
    saveClipFormatting(kStyled, other, folder(), secureStore);

    ClipFormattingFiles files(folder(), secureStore);
    files.removeClipFormatting(kClipID);
    EXPECT_FALSE(QFile::exists(filePath()));
    EXPECT_TRUE(QFile::exists(filePath(other)));

    // A clip without a file: nothing happens.
    files.removeClipFormatting(kClipID);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{clipFormattingFileName(other)});
}

TEST_F(ClipFormattingTest, HistoryStoreRestoresKeptFormatsOrFallsBack)
{
    ClipFormattingFiles files(folder(), secureStore);
    FakePasteboard board;
    EXPECT_FALSE(files.restoreClipFormatting(kClipID, QStringLiteral("text"), board));
    EXPECT_TRUE(board.types().isEmpty()); // nothing written when there is nothing kept

    saveClipFormatting(kStyled, kClipID, folder(), secureStore);
    ASSERT_TRUE(files.restoreClipFormatting(kClipID, QStringLiteral("current text"), board));
    EXPECT_EQ(board.string(), QStringLiteral("current text"));
    for (auto it = kStyled.cbegin(); it != kStyled.cend(); ++it) {
        if (it.key() != QLatin1String("text/plain")) {
            EXPECT_EQ(board.data(it.key()), it.value()) << it.key().toStdString();
        }
    }
}
