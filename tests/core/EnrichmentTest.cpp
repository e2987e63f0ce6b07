#include "CaptureFixture.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>

using namespace pindra;
using namespace pindra::test;

namespace {

// Holds each recognition until the test lets it go.
class GatedRecognizer final : public TextRecognizer {
public:
    bool isAvailable() const override { return true; }
    RecognizedContent recognize(const QImage&) const override
    {
        m_gate.acquire();
        return result;
    }
    void release() { m_gate.release(); }
    RecognizedContent result;

private:
    mutable QSemaphore m_gate;
};

class EnrichmentTest : public CaptureFixture {
public:
    // Lets the recognitions finish and their results arrive.
    void finishRecognition()
    {
        manager->waitForBackgroundWork();
        settle();
    }
    QString mediaPath(const QString& name) const { return QDir(manager->mediaURL()).filePath(name); }
    QByteArray mediaFile(const QString& name) const
    {
        QFile file(mediaPath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void captureLink(const QString& link)
    {
        copyAndPoll(link);
        ASSERT_EQ(first().type, ClipboardType::link);
    }
};

// MARK: - Recognition

TEST_F(EnrichmentTest, RecognitionResultsLandOnTheImageClip)
{
    struct Case {
        const char* name;
        RecognizedContent found;
        std::optional<QString> text;
        std::optional<QString> payload;
        bool saved;
    };
    const Case cases[] = {
        {"two lines", {"first line\nsecond line", std::nullopt}, "first line\nsecond line", std::nullopt, true},
        {"a QR code", {"", QStringLiteral("https://example.com/qr")}, std::nullopt, "https://example.com/qr", true},
        {"both", {"label", QStringLiteral("12345")}, "label", "12345", true},
        {"neither", {"", std::nullopt}, std::nullopt, std::nullopt, false},
        {"an empty payload counts as none", {"", QString()}, std::nullopt, std::nullopt, false},
    };
    GatedRecognizer gated;
    textRecognizer = &gated;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gated.result = c.found;
        start();
        copyImage(picture());
        poll();
        scheduler.advance(ClipboardManager::kSaveDelaySeconds); // the capture's own save
        ASSERT_FALSE(manager->hasPendingSave());
        gated.release();
        finishRecognition();
        ASSERT_EQ(manager->items().size(), 1);
        EXPECT_EQ(first().extras->extractedText, c.text);
        EXPECT_EQ(first().extras->barcodePayload, c.payload);
        EXPECT_EQ(manager->hasPendingSave(), c.saved);
        manager->clearHistory();
    }
}

TEST_F(EnrichmentTest, APictureHoldingASecretIsMarkedSensitive)
{
    struct Case {
        const char* name;
        RecognizedContent found;
        bool sensitive;
    };
    const Case cases[] = {
        {"a token in a QR code", {"", QStringLiteral("ghp_9f8e7d6c5b4a3210fedcba9876543210abcd")}, true},
        {"a link in a QR code", {"", QStringLiteral("https://example.com/menu")}, false},
        // A screenshot of a token is as private as the token copied as text.
        {"a token as text", {"ghp_9f8e7d6c5b4a3210fedcba9876543210abcd", std::nullopt}, true},
        {"ordinary words", {"Lunch menu\nSoup of the day", std::nullopt}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recognizer.result = c.found;
        start();
        copyImage(picture());
        poll();
        finishRecognition();
        ASSERT_EQ(manager->items().size(), 1);
        EXPECT_EQ(first().isSensitive, c.sensitive);
        manager->clearHistory();
    }
}

TEST_F(EnrichmentTest, RecognitionForAClipRemovedMeanwhileIsDropped)
{
    recognizer.result = {"text", std::nullopt};
    start();
    copyImage(picture());
    poll();
    manager->removeItemsPermanently({first().id});
    finishRecognition();
    EXPECT_TRUE(manager->items().isEmpty());
}

TEST_F(EnrichmentTest, NoRecognitionWithoutARecognizer)
{
    recognizer.result = {"text", std::nullopt};
    start();
    manager.reset();
    HistoryServices services = recorder.services();
    manager = std::make_unique<ClipboardManager>(ClipboardManager::Dependencies{
        preferences, secureStore, clock, scheduler, executor, notifications, dataHome(), services, &pasteboard});
    copyImage(picture());
    poll();
    finishRecognition();
    ASSERT_EQ(manager->items().size(), 1);
    EXPECT_EQ(first().extras->extractedText, std::nullopt);
    EXPECT_EQ(recognizer.calls(), 0);
}

// MARK: - Link previews

TEST_F(EnrichmentTest, OfflinePreviewOnlyWhileRichPreviewsAreOff)
{
    start();
    captureLink("https://example.com/docs/getting-started");
    EXPECT_EQ(first().extras->linkTitle, QStringLiteral("Getting Started"));
    EXPECT_EQ(first().extras->linkDescription, QStringLiteral("example.com › docs › getting-started"));
    EXPECT_EQ(first().extras->linkPreviewRevision, std::nullopt);
    EXPECT_TRUE(linkMetadata.requests.isEmpty());
    manager->fetchLinkPreviewIfNeeded(first());
    EXPECT_TRUE(linkMetadata.requests.isEmpty());
}

TEST_F(EnrichmentTest, AFetchedPageFillsTheClipAndItsMediaFiles)
{
    preferences.setValue(QLatin1String(PrivacySettings::kRichLinkPreviewsEnabledKey), true);
    start();
    captureLink(" https://example.com/a\n");
    const QUuid id = first().id;
    ASSERT_EQ(linkMetadata.requests.size(), 1);
    EXPECT_EQ(linkMetadata.requests[0].linkText, "https://example.com/a"); // trimmed
    EXPECT_EQ(manager->inFlightLinkFetches(), QSet<QUuid>{id});
    manager->fetchLinkPreview(id, "https://example.com/a"); // one fetch per clip at a time
    EXPECT_EQ(linkMetadata.requests.size(), 1);

    LinkMetadata page;
    page.title = "Page title";
    page.summary = "What the page says";
    page.siteName = "Example";
    page.imageData = QByteArray("image bytes");
    page.iconData = QByteArray("icon bytes");
    linkMetadata.answer(page);
    const QString upper = uuidText(id);
    EXPECT_TRUE(manager->inFlightLinkFetches().isEmpty());
    EXPECT_EQ(first().extras->linkTitle, QStringLiteral("Page title"));
    EXPECT_EQ(first().extras->linkDescription, QStringLiteral("What the page says"));
    EXPECT_EQ(first().extras->linkSiteName, QStringLiteral("Example"));
    EXPECT_EQ(first().extras->linkMetadataImageUrl, "meta_" + upper + ".png");
    EXPECT_EQ(first().extras->linkIconFileName, "icon_" + upper + ".png");
    EXPECT_EQ(first().extras->linkPreviewRevision, 2);
    EXPECT_EQ(mediaFile("meta_" + upper + ".png"), "image bytes");
    EXPECT_EQ(mediaFile("icon_" + upper + ".png"), "icon bytes");
    EXPECT_EQ(QFile(mediaPath("meta_" + upper + ".png")).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // A later page without image or icon: the image goes, the icon stays.
    LinkMetadata bare;
    bare.title = "Newer title";
    manager->fetchLinkPreview(id, "https://example.com/a");
    linkMetadata.answer(bare);
    EXPECT_EQ(first().extras->linkTitle, QStringLiteral("Newer title"));
    EXPECT_EQ(first().extras->linkDescription, QStringLiteral("What the page says"));
    EXPECT_EQ(first().extras->linkSiteName, std::nullopt);
    EXPECT_EQ(first().extras->linkMetadataImageUrl, std::nullopt);
    EXPECT_FALSE(QFile::exists(mediaPath("meta_" + upper + ".png")));
    EXPECT_EQ(first().extras->linkIconFileName, "icon_" + upper + ".png");
    EXPECT_EQ(mediaFile("icon_" + upper + ".png"), "icon bytes");
}

TEST_F(EnrichmentTest, AnExistingTitleStaysOfflineButAFetchedOneReplacesIt)
{
    preferences.setValue(QLatin1String(PrivacySettings::kRichLinkPreviewsEnabledKey), true);
    start();
    ClipboardItem link = clip("https://example.com/x", clock.now().referenceSeconds());
    link.type = ClipboardType::link;
    link.extras.edit().linkTitle = "Chosen";
    manager->setItems({link});
    manager->prepareLinkPreview(link.id);
    EXPECT_EQ(first().extras->linkTitle, QStringLiteral("Chosen"));
    EXPECT_EQ(first().extras->linkDescription, QStringLiteral("example.com › x"));
    ASSERT_EQ(linkMetadata.requests.size(), 1);
    LinkMetadata page;
    page.title = "Fetched";
    linkMetadata.answer(page);
    EXPECT_EQ(first().extras->linkTitle, QStringLiteral("Fetched"));
}

TEST_F(EnrichmentTest, AFailedFetchIsNotRetriedUntilTheTextChanges)
{
    preferences.setValue(QLatin1String(PrivacySettings::kRichLinkPreviewsEnabledKey), true);
    start();
    captureLink("https://example.com/a");
    const QUuid id = first().id;
    linkMetadata.answer(std::nullopt);
    EXPECT_EQ(manager->failedLinkFetches(), QSet<QUuid>{id});
    EXPECT_EQ(first().extras->linkPreviewRevision, std::nullopt);
    manager->fetchLinkPreviewIfNeeded(first());
    EXPECT_TRUE(linkMetadata.requests.isEmpty());

    manager->updateContent("https://example.com/b", id);
    ASSERT_EQ(linkMetadata.requests.size(), 1);
    EXPECT_EQ(linkMetadata.requests[0].linkText, "https://example.com/b");
    EXPECT_TRUE(first().extras->linkTitle.has_value());
}

TEST_F(EnrichmentTest, FetchIfNeeded)
{
    preferences.setValue(QLatin1String(PrivacySettings::kRichLinkPreviewsEnabledKey), true);
    start();
    ClipboardItem fetched = clip("https://example.com/done", 10);
    fetched.type = ClipboardType::link;
    fetched.extras.edit().linkPreviewRevision = 2;
    ClipboardItem older = clip("https://example.com/older", 9);
    older.type = ClipboardType::link;
    older.extras.edit().linkPreviewRevision = 1;
    ClipboardItem text = clip("https://example.com/not-a-link-clip", 8);
    manager->setItems({fetched, older, text});
    for (const auto& item : manager->items())
        manager->fetchLinkPreviewIfNeeded(item);
    ASSERT_EQ(linkMetadata.requests.size(), 1);
    EXPECT_EQ(linkMetadata.requests[0].linkText, "https://example.com/older");
    manager->fetchLinkPreviewIfNeeded(manager->items()[1]); // in flight
    EXPECT_EQ(linkMetadata.requests.size(), 1);
}

TEST_F(EnrichmentTest, SecretAndOneTimeLinksAreNeverFetched)
{
    preferences.setValue(QLatin1String(PrivacySettings::kRichLinkPreviewsEnabledKey), true);
    start();
    ClipboardItem secret = clip("https://example.com/reset?key=abc", 10);
    secret.type = ClipboardType::link;
    secret.isSensitive = true;
    ClipboardItem oneTime = clip("https://example.com/login/once/8d2f", 9);
    oneTime.type = ClipboardType::link;
    oneTime.isOneTimeCode = true;
    manager->setItems({secret, oneTime});
    for (const auto& item : manager->items()) {
        manager->fetchLinkPreviewIfNeeded(item);
        manager->prepareLinkPreview(item.id);
        manager->fetchLinkPreview(item.id, item.content);
    }
    EXPECT_TRUE(linkMetadata.requests.isEmpty());
    EXPECT_TRUE(manager->inFlightLinkFetches().isEmpty());
    // The offline preview, made without the network, is still there.
    EXPECT_TRUE(first().extras->linkTitle.has_value());
}

TEST_F(EnrichmentTest, AFetchForAClipRemovedMeanwhileWritesNothing)
{
    preferences.setValue(QLatin1String(PrivacySettings::kRichLinkPreviewsEnabledKey), true);
    start();
    captureLink("https://example.com/a");
    const QUuid id = first().id;
    manager->removeItemsPermanently({id});
    LinkMetadata page;
    page.title = "late";
    page.imageData = QByteArray("bytes");
    linkMetadata.answer(page);
    EXPECT_TRUE(manager->inFlightLinkFetches().isEmpty());
    EXPECT_TRUE(manager->items().isEmpty());
    EXPECT_FALSE(QFile::exists(mediaPath("meta_" + uuidText(id) + ".png")));
}

TEST_F(EnrichmentTest, AnswersAfterTheStoreIsGoneAreIgnored)
{
    preferences.setValue(QLatin1String(PrivacySettings::kRichLinkPreviewsEnabledKey), true);
    start();
    captureLink("https://example.com/a");
    manager.reset();
    linkMetadata.answer(LinkMetadata{QStringLiteral("t"), {}, {}, {}, {}});
    SUCCEED();
}

} // namespace

namespace {

class LinkMediaTest : public EnrichmentTest { };

// What cannot be written: the preview image is dropped with its old file, the
// icon keeps what it had.
TEST_F(LinkMediaTest, UnwritableMediaFiles)
{
    preferences.setValue(QLatin1String(PrivacySettings::kRichLinkPreviewsEnabledKey), true);
    start();
    captureLink("https://example.com/a");
    const QUuid id = first().id;
    const QString upper = uuidText(id);
    LinkMetadata page;
    page.imageData = QByteArray("first image");
    page.iconData = QByteArray("first icon");
    linkMetadata.answer(page);
    ASSERT_EQ(first().extras->linkIconFileName, "icon_" + upper + ".png");

    // A folder in the way of each file makes both writes fail.
    for (const QString& name : {"meta_" + upper + ".png", "icon_" + upper + ".png"}) {
        ASSERT_TRUE(QFile::remove(mediaPath(name)));
        ASSERT_TRUE(QDir().mkdir(mediaPath(name)));
    }
    page.imageData = QByteArray("second image");
    page.iconData = QByteArray("second icon");
    manager->fetchLinkPreview(id, "https://example.com/a");
    linkMetadata.answer(page);
    EXPECT_EQ(first().extras->linkMetadataImageUrl, std::nullopt);
    EXPECT_EQ(first().extras->linkIconFileName, "icon_" + upper + ".png");
    EXPECT_EQ(first().extras->linkPreviewRevision, 2);
}

} // namespace
