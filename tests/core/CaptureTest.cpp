#include "CaptureFixture.h"

#include "platform/WorkerPool.h"
#include "support/ThreadPriority.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>

using namespace pindra;
using namespace pindra::test;

namespace {

class CaptureTest : public CaptureFixture {
public:
    QByteArray mediaFile(const QString& name) const
    {
        QFile file(QDir(manager->mediaURL()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // One white pixel.
    static QByteArray gifBytes()
    {
        static const unsigned char bytes[] = {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                              0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                              0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
        return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
};

TEST_F(CaptureTest, WhatACopyBecomes)
{
    struct Case {
        const char* name;
        std::function<void(CaptureTest&)> copy;
        ClipboardType type;
        QString content;
        std::optional<QString> linkTitle;
    };
    const Case cases[] = {
        {"one file", [](CaptureTest& t) { t.copyFiles({"/home/me/notes/plan.txt"}); }, ClipboardType::file,
         "/home/me/notes/plan.txt", QStringLiteral("plan.txt")},
        {"a folder", [](CaptureTest& t) { t.copyFiles({"/home/me/notes/"}); }, ClipboardType::file, "/home/me/notes/",
         QStringLiteral("notes")},
        {"three files",
         [](CaptureTest& t) {
             t.copyFiles({"/a/1", "/a/2", "/b/3"});
         },
         ClipboardType::file, "/a/1\n/a/2\n/b/3", QStringLiteral("3 items")},
        {"an image", [](CaptureTest& t) { t.copyImage(picture()); }, ClipboardType::image, "Image Content",
         std::nullopt},
        {"an image with a string", [](CaptureTest& t) { t.copyImage(picture(), "caption"); }, ClipboardType::image,
         "Image Content", std::nullopt},
        {"a text kept untrimmed", [](CaptureTest& t) { t.pasteboard.copyString("  hello\n"); }, ClipboardType::text,
         "  hello\n", std::nullopt},
        {"a colour", [](CaptureTest& t) { t.pasteboard.copyString("#FFAA00"); }, ClipboardType::color, "#FFAA00",
         std::nullopt},
        {"a link", [](CaptureTest& t) { t.pasteboard.copyString("https://example.com/docs/start"); },
         ClipboardType::link, "https://example.com/docs/start", QStringLiteral("Start")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        c.copy(*this);
        poll();
        ASSERT_EQ(manager->items().size(), 1);
        EXPECT_EQ(first().type, c.type);
        EXPECT_EQ(first().content, c.content);
        EXPECT_EQ(first().extras->linkTitle, c.linkTitle);
        EXPECT_EQ(first().sourceAppName, QStringLiteral("Text Editor"));
        EXPECT_EQ(first().sourceAppBundleID, QStringLiteral("org.gnome.TextEditor"));
        EXPECT_EQ(first().timestamp, clock.now());
        EXPECT_TRUE(manager->hasPendingSave());
        manager->clearHistory();
    }
}

TEST_F(CaptureTest, BlankTextsAndEmptyClipboardsGiveNothing)
{
    start();
    for (const QString& text : {QStringLiteral(""), QStringLiteral(" \n\t "), QString(QChar(0x2003))}) {
        copyAndPoll(text);
        EXPECT_TRUE(manager->items().isEmpty()) << text.toStdString();
    }
    pasteboard.copyData({{"application/x-other", "bytes"}});
    poll();
    EXPECT_TRUE(manager->items().isEmpty());
}

TEST_F(CaptureTest, ImageFilesHoldPNGOrTheGIFBytes)
{
    start();
    copyImage(picture(qRgb(200, 0, 0)));
    poll();
    const auto name = first().imageFileName();
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(QImage::fromData(mediaFile(*name), "PNG").pixel(0, 0), qRgb(200, 0, 0));
    // Not sealed, so readable by the owner alone.
    EXPECT_EQ(QFileInfo(storePath("Media/" + *name)).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    const QByteArray gif = gifBytes();
    ASSERT_FALSE(gif.isEmpty());
    pasteboard.copyData({{"image/gif", gif}, {"image/png", "not a picture"}});
    poll();
    ASSERT_EQ(manager->items().size(), 2);
    EXPECT_EQ(mediaFile(*first().imageFileName()), gif);
    EXPECT_TRUE(first().imageFileName()->endsWith(".png"));
}

// A PNG of `width` × `height` pixels whose header alone says so: enough for
// whoever reads the size first.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(1, 1, QImage::Format_RGB32).save(&buffer, "PNG");
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(width >> (24 - 8 * i));
        png[20 + i] = char(height >> (24 - 8 * i));
    }
    // The header's checksum covers its type and data.
    quint32 crc = 0xFFFFFFFF;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(png[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    crc = ~crc;
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    return png;
}

QByteArray encodedPNG(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100);
    return png;
}

// Images up to the cap are kept whatever their pixel count, as they came;
// one over it is refused with a notice, and the text beside it is not
// taken instead.
TEST_F(CaptureTest, ImagesAroundTheCap)
{
    start();
    QStringList notices;
    manager->setNoticeShower([&](const QString& text) { notices << text; });
    QImage square(6000, 6000, QImage::Format_RGB888);
    square.fill(qRgb(30, 160, 90));
    QImage atCap(8192, 8192, QImage::Format_Grayscale8);
    atCap.fill(200);
    struct Case {
        const char* name;
        QByteArray png;
        QStringList leftOut;
        bool kept;
    };
    const Case cases[] = {
        {"a 6,000 px square", encodedPNG(square), {}, true},
        {"as many pixels as the cap has bytes", encodedPNG(atCap), {}, true},
        {"one row over", pngHeaderOnly(8192, 8193), {}, false},
        {"far over", pngHeaderOnly(100000, 100000), {}, false},
        {"too large to read", {}, {"image/png"}, false},
    };
    square = {};
    atCap = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setItems({});
        notices.clear();
        QList<PasteboardData> formats{{"text/plain", "caption"}};
        if (!c.png.isEmpty())
            formats.append({"image/png", c.png});
        pasteboard.copyLeavingOut(formats, c.leftOut);
        poll();
        if (c.kept) {
            EXPECT_TRUE(notices.isEmpty());
            ASSERT_EQ(manager->items().size(), 1);
            EXPECT_EQ(first().type, ClipboardType::image);
            EXPECT_EQ(mediaFile(*first().imageFileName()), c.png);
            EXPECT_FALSE(manager->thumbnail(first(), 64).isNull());
        } else {
            EXPECT_EQ(notices, QStringList{"That image is too large to keep as a clip."});
            EXPECT_TRUE(manager->items().isEmpty());
        }
    }
}

TEST_F(CaptureTest, TheSameImageTwiceGivesTwoClipsAndTwoFiles)
{
    start();
    copyImage(picture());
    poll();
    copyImage(picture());
    poll();
    ASSERT_EQ(manager->items().size(), 2);
    EXPECT_NE(manager->items()[0].id, manager->items()[1].id);
    EXPECT_FALSE(mediaFile(*manager->items()[0].imageFileName()).isEmpty());
    EXPECT_FALSE(mediaFile(*manager->items()[1].imageFileName()).isEmpty());
}

TEST_F(CaptureTest, ARuleThatSkipsImagesCapturesTheString)
{
    rules.rules["org.gnome.TextEditor"].skipImages = true;
    start();
    copyImage(picture(), "the caption");
    poll();
    ASSERT_EQ(manager->items().size(), 1);
    EXPECT_EQ(first().type, ClipboardType::text);
    EXPECT_EQ(first().content, "the caption");
}

TEST_F(CaptureTest, ImageSource)
{
    const QString own = "com.pindra.app";
    struct Case {
        const char* name;
        std::optional<RunningApplication> front;
        QList<RunningApplication> running;
        std::optional<QString> sourceName;
        std::optional<QString> sourceID;
    };
    RunningApplication unnamed;
    unnamed.bundleIdentifier = "org.example.Viewer";
    RunningApplication noIdentity;
    noIdentity.localizedName = "Mystery";
    const Case cases[] = {
        {"an application", fakeApplication("org.gnome.Loupe", "Image Viewer"), {}, "Image Viewer", "org.gnome.Loupe"},
        // Only a screenshot tool's picture is a screenshot; one from an
        // unknown source is shown as an image.
        {"no front application", std::nullopt, {}, std::nullopt, std::nullopt},
        {"a front application without a name", unnamed, {}, std::nullopt, "org.example.Viewer"},
        {"a name holding screenshot",
         fakeApplication("org.example.shot", "My SCREENSHOT tool"),
         {},
         "Screenshot",
         "com.apple.screencapture"},
        {"the desktop's screenshot tool",
         fakeApplication("org.gnome.Screenshot", "Screenshot"),
         {},
         "Screenshot",
         "org.gnome.Screenshot"},
        {"Flameshot",
         fakeApplication("org.flameshot.Flameshot", "Flameshot"),
         {},
         "Screenshot",
         "org.flameshot.Flameshot"},
        {"ourselves, another regular application running",
         fakeApplication(own, "Pindra"),
         {fakeApplication("org.kde.plasmashell", "Plasma", false), fakeApplication(own, "Pindra"),
          fakeApplication("org.gimp.GIMP", "GIMP"), fakeApplication("firefox", "Firefox")},
         "GIMP",
         "org.gimp.GIMP"},
        {"ourselves, an application without identity counts as another",
         fakeApplication(own, "Pindra"),
         {noIdentity},
         "Mystery",
         std::nullopt},
        {"ourselves alone",
         fakeApplication(own, "Pindra"),
         {fakeApplication(own, "Pindra")},
         std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        workspace.front = c.front;
        workspace.running = c.running;
        start();
        copyImage(picture());
        poll();
        ASSERT_EQ(manager->items().size(), 1);
        EXPECT_EQ(first().sourceAppName, c.sourceName);
        EXPECT_EQ(first().sourceAppBundleID, c.sourceID);
        EXPECT_EQ(first().sourceDisplayName(), c.sourceName.value_or(QStringLiteral("Image")));
        manager->clearHistory();
    }
}

// MARK: - Equal clips

TEST_F(CaptureTest, Deduplication)
{
    const QString composed = QStringLiteral("caf\u00E9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    struct Step {
        enum Kind { text, files, image } kind;
        QString content;
    };
    struct Case {
        const char* name;
        QList<Step> steps;
        QStringList expected; // contents, newest first
        QList<ClipboardType> types;
    };
    const Case cases[] = {
        {"the same text twice",
         {{Step::text, "a"}, {Step::text, "b"}, {Step::text, "a"}},
         {"a", "b"},
         {ClipboardType::text, ClipboardType::text}},
        {"a leading blank makes another text",
         {{Step::text, "a"}, {Step::text, " a"}},
         {" a", "a"},
         {ClipboardType::text, ClipboardType::text}},
        {"letter case counts",
         {{Step::text, "Word"}, {Step::text, "word"}},
         {"word", "Word"},
         {ClipboardType::text, ClipboardType::text}},
        {"canonically equivalent spellings are one clip",
         {{Step::text, composed}, {Step::text, "x"}, {Step::text, decomposed}},
         {composed, "x"},
         {ClipboardType::text, ClipboardType::text}},
        {"a text equal to a file clip moves it and makes it text",
         {{Step::files, "/tmp/x"}, {Step::text, "y"}, {Step::text, "/tmp/x"}},
         {"/tmp/x", "y"},
         {ClipboardType::text, ClipboardType::text}},
        {"files equal to a text clip are a new clip",
         {{Step::text, "/tmp/x"}, {Step::files, "/tmp/x"}},
         {"/tmp/x", "/tmp/x"},
         {ClipboardType::file, ClipboardType::text}},
        {"the same files twice",
         {{Step::files, "/a\n/b"}, {Step::text, "t"}, {Step::files, "/a\n/b"}},
         {"/a\n/b", "t"},
         {ClipboardType::file, ClipboardType::text}},
        {"a text reading like an image clip's stand-in leaves the picture alone",
         {{Step::image, {}}, {Step::text, "Image Content"}},
         {"Image Content", "Image Content"},
         {ClipboardType::text, ClipboardType::image}},
        {"a kind follows the new copy",
         {{Step::text, "#FFF"}, {Step::text, "z"}, {Step::text, "#FFF"}},
         {"#FFF", "z"},
         {ClipboardType::color, ClipboardType::text}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        for (const auto& step : c.steps) {
            clock.advance(1);
            if (step.kind == Step::text)
                pasteboard.copyString(step.content);
            else if (step.kind == Step::files)
                copyFiles(step.content.split('\n'));
            else
                copyImage(picture());
            poll();
        }
        EXPECT_EQ(contents(), c.expected);
        QList<ClipboardType> types;
        for (const auto& item : manager->items())
            types << item.type;
        EXPECT_EQ(types, c.types);
        manager->clearHistory();
    }
}

TEST_F(CaptureTest, AMovedClipComesBackFromTheTrashAndKeepsWhatItHad)
{
    manager.reset();
    start();
    ClipboardCollection board;
    board.name = "Board";
    manager->setCollections({board});
    ClipboardItem old = clip("keep me", clock.now().referenceSeconds() - 100);
    old.extras.edit().title = "My title";
    old.isDeleted = true;
    old.useCount = 3;
    old.collectionID = board.id;
    old.tags = {ClipTag{QUuid::createUuid(), "tag", "FF0000"}};
    old.sourceAppName = "Old App";
    old.sourceAppBundleID = "org.old.App";
    manager->setHistoryLimit(1); // a move never trims
    manager->setItems({clip("newer", clock.now().referenceSeconds() - 10), old});
    rules.applied.clear();

    workspace.front = RunningApplication{}; // a front application without name or identity
    copyAndPoll("keep me");
    ASSERT_EQ(contents(), (QStringList{"keep me", "newer"}));
    const ClipboardItem& moved = first();
    EXPECT_EQ(moved.id, old.id);
    EXPECT_FALSE(moved.isDeleted);
    EXPECT_EQ(moved.timestamp, clock.now());
    EXPECT_EQ(moved.extras->title, QStringLiteral("My title"));
    EXPECT_EQ(moved.useCount, 3);
    EXPECT_EQ(moved.collectionID, board.id);
    EXPECT_EQ(moved.tags, old.tags);
    EXPECT_EQ(moved.sourceAppName, QStringLiteral("Old App"));
    EXPECT_EQ(moved.sourceAppBundleID, QStringLiteral("org.old.App"));
    EXPECT_TRUE(rules.applied.isEmpty());
    EXPECT_TRUE(recorder.calls.contains("removeClip keep me"));
    EXPECT_EQ(recorder.calls.last(), "indexClip keep me");
}

TEST_F(CaptureTest, ClipsOnLockedBoardsTakeNoPart)
{
    authenticator.available = true;
    start();
    ClipboardCollection locked;
    locked.name = "Locked";
    locked.isLocked = true;
    ClipboardCollection open;
    open.name = "Open";
    manager->setCollections({locked, open});
    ClipboardItem hidden = clip("secret note", clock.now().referenceSeconds() - 10);
    hidden.collectionID = locked.id;
    ClipboardItem onOpen = clip("open note", clock.now().referenceSeconds() - 20);
    onOpen.collectionID = open.id;
    ClipboardItem orphan = clip("orphan note", clock.now().referenceSeconds() - 30);
    orphan.collectionID = QUuid::createUuid(); // names no board: takes part
    manager->setItems({hidden, onOpen, orphan});

    for (const QString& text :
         {QStringLiteral("secret note"), QStringLiteral("open note"), QStringLiteral("orphan note")})
        copyAndPoll(text);
    EXPECT_EQ(manager->items().size(), 4);
    EXPECT_EQ(manager->items().last().id, hidden.id);
    EXPECT_NE(find("open note"), nullptr);
    EXPECT_EQ(find("open note")->id, onOpen.id);
    EXPECT_EQ(find("orphan note")->id, orphan.id);
}

TEST_F(CaptureTest, OneTimeCodes)
{
    start();
    copyAndPoll("482913");
    EXPECT_TRUE(first().isOneTimeCode);
    EXPECT_TRUE(first().isSensitive);
    clock.advance(1);
    copyAndPoll("482913"); // copied again: still a code
    ASSERT_EQ(manager->items().size(), 1);
    EXPECT_TRUE(first().isOneTimeCode);

    copyAndPoll("4821"); // four digits from an editor: no code
    EXPECT_FALSE(first().isOneTimeCode);
    EXPECT_FALSE(first().isSensitive);
    workspace.front = fakeApplication("com.apple.mail", "Mail");
    clock.advance(1);
    copyAndPoll("4821"); // from mail it is
    ASSERT_EQ(manager->items().size(), 2);
    EXPECT_TRUE(first().isOneTimeCode);
    EXPECT_TRUE(first().isSensitive);
    EXPECT_EQ(first().sourceAppBundleID, QStringLiteral("com.apple.mail"));
}

TEST_F(CaptureTest, SecretsAreMarkedAndRulesApplyToNewClipsOnly)
{
    ClipboardCollection board;
    board.name = "Work";
    rules.rules["org.gnome.TextEditor"] = {false, false, true, true, QStringLiteral("Work"), board.id};
    start();
    manager->setCollections({board});
    copyAndPoll("plain words");
    ASSERT_EQ(manager->items().size(), 1);
    EXPECT_TRUE(first().isSensitive);
    EXPECT_TRUE(first().isPinned);
    EXPECT_EQ(first().collectionID, board.id);
    ASSERT_EQ(first().tags.size(), 1);
    EXPECT_EQ(rules.applied, QStringList{"plain words"});

    workspace.front = fakeApplication("org.other.App", "Other");
    copyAndPoll("-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQ\n-----END OPENSSH "
                "PRIVATE KEY-----");
    EXPECT_TRUE(manager->items()[1].isSensitive); // after the pinned clip
    EXPECT_FALSE(manager->items()[1].isPinned);
}

TEST_F(CaptureTest, KeptFormatsFollowTheLatestCopy)
{
    start();
    pasteboard.copyData({{"text/plain", "styled"}, {"text/html", "<b>styled</b>"}});
    poll();
    ASSERT_EQ(manager->items().size(), 1);
    const QUuid id = first().id;
    EXPECT_TRUE(first().hasRichText);
    EXPECT_EQ(first().richTextLabel, QStringLiteral("HTML"));
    EXPECT_EQ(formatting.saved.value(id).value("text/html"), "<b>styled</b>");

    copyAndPoll("styled"); // plain this time: the kept formats go
    EXPECT_FALSE(first().hasRichText);
    EXPECT_EQ(first().richTextLabel, std::nullopt);
    EXPECT_EQ(formatting.removed, QList<QUuid>{id});
}

TEST_F(CaptureTest, LinkCleaning)
{
    struct Case {
        const char* name;
        bool setting;
        bool rule;
        QString copied;
        QString captured;
        bool written; // the cleaned link replaced the clipboard's content
    };
    const Case cases[] = {
        {"setting on", true, false, "https://example.com/a?utm_source=x&id=3", "https://example.com/a?id=3", true},
        {"rule only", false, true, "https://example.com/a?fbclid=1", "https://example.com/a", true},
        {"neither", false, false, "https://example.com/a?utm_source=x", "https://example.com/a?utm_source=x", false},
        {"nothing to remove", true, false, "https://example.com/a?id=3", "https://example.com/a?id=3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        preferences.setValue(QLatin1String(PrivacySettings::kCleanLinksKey), c.setting);
        rules.rules["org.gnome.TextEditor"].cleanLinks = c.rule;
        start();
        pasteboard.copyData({{"text/plain", c.copied.toUtf8()}, {"text/html", "<a>link</a>"}});
        poll();
        ASSERT_EQ(manager->items().size(), 1);
        EXPECT_EQ(first().content, c.captured);
        EXPECT_EQ(first().hasRichText, !c.written);
        EXPECT_EQ(manager->lastChangeCount(), pasteboard.changeCount());
        if (c.written) {
            EXPECT_EQ(pasteboard.types(), QStringList{"text/plain"});
        }
        EXPECT_EQ(pasteboard.string(), c.captured);
        // The write of the cleaned link is not captured again.
        poll();
        EXPECT_EQ(manager->items().size(), 1);
        manager->clearHistory();
    }
}

TEST_F(CaptureTest, TextsFromTheServicesMenu)
{
    preferences.setValue(QLatin1String(PrivacySettings::kCleanLinksKey), true);
    start();
    manager->pause();
    workspace.front = fakeApplication("com.bitwarden.desktop", "Bitwarden");
    const qint64 count = pasteboard.changeCount();
    manager->addTextFromService("from a service");
    manager->addTextFromService("https://example.com/?utm_medium=mail");
    manager->addTextFromService(" \n ");
    settle();
    EXPECT_EQ(contents(), (QStringList{"https://example.com/", "from a service"}));
    EXPECT_EQ(pasteboard.changeCount(), count);
}

// Classification runs on a worker: a long text that takes a while to
// classify still lands before the short ones copied after it, and nothing
// is added until the main thread takes the results.
TEST_F(CaptureTest, TextsAreClassifiedOffTheMainThreadInTheOrderOfTheCopies)
{
    start();
    const QString code = QStringLiteral("func a() ").repeated(2200) + QStringLiteral("\npackage main\n");
    manager->addTextFromService(code);
    manager->addTextFromService(QStringLiteral("#FF8800"));
    manager->addTextFromService(QStringLiteral("short note"));
    manager->waitForBackgroundWork();
    EXPECT_TRUE(manager->items().isEmpty());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(contents(), (QStringList{"short note", "#FF8800", code}));
    EXPECT_EQ(manager->items()[1].type, ClipboardType::color);
    EXPECT_EQ(manager->items()[2].type, ClipboardType::code);
    EXPECT_EQ(manager->items()[2].language, QStringLiteral("go"));
}

TEST_F(CaptureTest, HistoryLimit)
{
    struct Case {
        const char* name;
        qint64 limit;
        QStringList expected;
    };
    const Case cases[] = {
        {"three", 3, {"pinned", "new", "u5", "u4"}},
        {"no limit", 0, {"pinned", "new", "u5", "u4", "u3", "u2", "u1"}},
        {"negative is no limit", -2, {"pinned", "new", "u5", "u4", "u3", "u2", "u1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        manager->setHistoryLimit(0);
        const double now = clock.now().referenceSeconds();
        QList<ClipboardItem> items{clip("pinned", now - 100, true)};
        for (int i = 5; i >= 1; --i)
            items << clip(QStringLiteral("u%1").arg(i), now - 10 * (6 - i));
        manager->setItems(items);
        manager->setHistoryLimit(c.limit);
        // One change of the history, also when it trims: whatever follows
        // the history goes over it once per copy.
        QSignalSpy changes(manager.get(), &ClipboardManager::itemsChanged);
        copyAndPoll("new");
        EXPECT_EQ(contents(), c.expected);
        EXPECT_EQ(changes.count(), 1);
        manager->clearHistory();
        manager->emptyTrash();
    }
}

TEST_F(CaptureTest, TrashedClipsCountAndKeepingBoardsSpare)
{
    start();
    ClipboardCollection keeping;
    keeping.keepsClips = true;
    ClipboardCollection plain;
    plain.keepsClips = false;
    manager->setCollections({keeping, plain});
    const double now = clock.now().referenceSeconds();
    ClipboardItem kept = clip("kept", now - 50);
    kept.collectionID = keeping.id;
    ClipboardItem onPlain = clip("on plain board", now - 40);
    onPlain.collectionID = plain.id;
    ClipboardItem trashed = clip("trashed", now - 10);
    trashed.isDeleted = true;
    manager->setItems({trashed, onPlain, kept});
    manager->setHistoryLimit(2);
    copyAndPoll("new");
    EXPECT_EQ(contents(), (QStringList{"new", "trashed", "kept"}));
}

TEST_F(CaptureTest, TrimmedClipsLoseTheirFiles)
{
    start();
    copyImage(picture());
    poll();
    const QString image = *first().imageFileName();
    ASSERT_FALSE(mediaFile(image).isEmpty());
    manager->setHistoryLimit(1);
    clock.advance(1);
    copyAndPoll("newer");
    EXPECT_EQ(contents(), QStringList{"newer"});
    EXPECT_TRUE(mediaFile(image).isEmpty());
}

// MARK: - Source look-up

TEST_F(CaptureTest, SourcesAreLookedUpWhenRecordingIsOn)
{
    preferences.setValue(QLatin1String(PrivacySettings::kRecordClipSourcesKey), true);
    start();
    copyAndPoll("from a page");
    ASSERT_EQ(sources.requests.size(), 1);
    EXPECT_EQ(sources.requests[0].app, workspace.front);
    QSignalSpy changed(manager.get(), &ClipboardManager::itemsChanged);
    sources.requests[0].completion(ClipSource{QStringLiteral("https://example.com/page"), std::nullopt});
    EXPECT_EQ(first().sourceURL, QStringLiteral("https://example.com/page"));
    EXPECT_EQ(first().sourceTitle, std::nullopt);
    EXPECT_EQ(changed.count(), 1);

    // A second answer with nothing changes nothing; the move looks up again.
    copyAndPoll("from a page");
    ASSERT_EQ(sources.requests.size(), 2);
    sources.requests[1].completion(std::nullopt);
    EXPECT_EQ(first().sourceURL, QStringLiteral("https://example.com/page"));

    // An answer for a clip removed meanwhile is dropped.
    copyAndPoll("short-lived");
    const QUuid gone = first().id;
    manager->removeItemsPermanently({gone});
    sources.requests[2].completion(ClipSource{QStringLiteral("file:///x"), QStringLiteral("x")});
    EXPECT_EQ(manager->items().size(), 1);
}

TEST_F(CaptureTest, NoSourceLookUpWhenOffOrForScreenshots)
{
    start();
    copyAndPoll("not recorded");
    EXPECT_TRUE(sources.requests.isEmpty());

    preferences.setValue(QLatin1String(PrivacySettings::kRecordClipSourcesKey), true);
    workspace.front = fakeApplication("org.kde.spectacle", "Spectacle");
    copyImage(picture());
    poll();
    EXPECT_TRUE(sources.requests.isEmpty());
    workspace.front = fakeApplication("org.gimp.GIMP", "GIMP");
    copyImage(picture());
    poll();
    EXPECT_EQ(sources.requests.size(), 1);
}

// MARK: - The index of clip texts

TEST_F(CaptureTest, EqualClipsAreFoundAfterEveryChangeOfTheHistory)
{
    // Longer than the lists indexed at once, newest last.
    auto longHistory = [] {
        QList<ClipboardItem> items;
        for (int i = 0; i < 3000; ++i)
            items << clip(QStringLiteral("long %1").arg(i), 10 + i * 0.01);
        return items;
    };
    struct Case {
        const char* name;
        std::function<void(ClipboardManager&)> change;
        QString copied;
        bool moves; // the copy moves an existing clip rather than adding one
    };
    const Case cases[] = {
        {"handed a list", [](ClipboardManager& m) { m.setItems({clip("given", 10)}); }, "given", true},
        {"handed an unsorted list",
         [](ClipboardManager& m) {
             m.setItems({clip("old", 10), clip("new", 20), clip("mid", 15)});
         },
         "old", true},
        {"edited: the old text", [](ClipboardManager& m) { m.updateContent("after", m.items().first().id); }, "before",
         false},
        {"edited: the new text", [](ClipboardManager& m) { m.updateContent("after", m.items().first().id); }, "after",
         true},
        {"deleted for good", [](ClipboardManager& m) { m.removeItemsPermanently({m.items().first().id}); }, "before",
         false},
        {"in the trash", [](ClipboardManager& m) { m.deleteItem(m.items().first().id); }, "before", true},
        {"trash emptied",
         [](ClipboardManager& m) {
             m.deleteItem(m.items().first().id);
             m.emptyTrash();
         },
         "before", false},
        {"trimmed",
         [](ClipboardManager& m) {
             m.setHistoryLimit(1);
             m.setHistoryLimit(100);
         },
         "oldest", false},
        {"history cleared", [](ClipboardManager& m) { m.clearHistory(); }, "before", false},
        {"pinned clip deleted",
         [](ClipboardManager& m) {
             m.togglePin(m.items().last().id);
             m.deleteItem(m.items().first().id); // unpinned where it stands
         },
         "oldest", true},
        {"merged from a backup", [](ClipboardManager& m) { m.mergeBackup({clip("restored", 5)}, {}); }, "restored",
         true},
        {"erased", [](ClipboardManager& m) { m.resetAllData(); }, "before", false},
        // A long list has its index built on a worker.
        {"handed a long list", [&](ClipboardManager& m) { m.setItems(longHistory()); }, "long 1234", true},
        {"handed a long list, then edited",
         [&](ClipboardManager& m) {
             m.setItems(longHistory());
             m.updateContent("after", m.items().first().id);
         },
         "after", true},
    };
    // The index files texts by hash: also right when every text, or every
    // text of one length, has the same hash.
    const std::pair<const char*, ContentIndex::Hash> hashes[] = {
        {"seeded hash", nullptr},
        {"one hash for all", [](QStringView) { return quint64(7); }},
        {"hash by length", [](QStringView key) { return quint64(key.size()); }},
    };
    for (const auto& [hashName, hash] : hashes) {
        SCOPED_TRACE(hashName);
        ContentIndex::setDefaultHash(hash);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            start();
            manager->setItems({});
            copyAndPoll("oldest");
            clock.advance(1);
            copyAndPoll("before");
            clock.advance(1);
            c.change(*manager);
            settle();
            const qsizetype before = manager->items().size();
            clock.advance(1);
            copyAndPoll(c.copied);
            EXPECT_EQ(manager->items().size(), c.moves ? before : before + 1);
            EXPECT_EQ(first().content, c.copied);
            // Whatever happened, the list is in history order.
            auto sorted = manager->items();
            ClipboardManager::sortIntoHistoryOrder(sorted);
            EXPECT_EQ(sorted, manager->items());
            manager->setItems({});
        }
    }
    ContentIndex::setDefaultHash(nullptr);
}

// The index of a long history is built below the windows' thread, on a
// thread of its own: the worker pool, whose tasks the main thread waits for
// (a popup's caret, a page's figures), keeps the priority it had.
TEST_F(CaptureTest, TheIndexOfALongHistoryLeavesTheWorkerPoolsPriorityAlone)
{
    const test::ThreadPriority starter = test::priorityOfThisThread();
    if (starter.niceness >= 19)
        GTEST_SKIP() << "already at the lowest priority";
    QList<ClipboardItem> items;
    for (int i = 0; i < 3000; ++i)
        items << clip(QStringLiteral("indexed %1").arg(i), 10 + i * 0.01);
    start();
    manager->setItems(items);
    clock.advance(1);
    copyAndPoll(QStringLiteral("indexed 1234"));
    EXPECT_EQ(manager->items().size(), items.size()) << "the copy moves the equal clip";

    // Every thread of the pool at once, the one any build ran on among them.
    const int threads = workerPool().maxThreadCount();
    QSemaphore running;
    QSemaphore go;
    QMutex lock;
    QList<test::ThreadPriority> seen;
    for (int i = 0; i < threads; ++i) {
        workerPool().start([&] {
            running.release();
            go.acquire();
            QMutexLocker locker(&lock);
            seen.append(test::priorityOfThisThread());
        });
    }
    ASSERT_TRUE(running.tryAcquire(threads, 10000));
    go.release(threads);
    workerPool().waitForDone();
    ASSERT_EQ(seen.size(), threads);
    for (const test::ThreadPriority& priority : std::as_const(seen))
        EXPECT_EQ(priority.niceness, starter.niceness);
}

// A long text is made ready off the main thread with the hash of its
// normal form, and kept by that hash: it is found again, and left out once
// gone, as a short one is, whatever the hash.
TEST_F(CaptureTest, LongTextsAreFoundAgainAfterEveryChange)
{
    const QString filler(ClipText::kLongTextBytes, u'x');
    const QString longText = QStringLiteral("long ") + filler;
    const QString composed = QStringLiteral("caf\u00E9 ") + filler;
    const QString decomposed = QStringLiteral("cafe\u0301 ") + filler;
    const auto none = [](ClipboardManager&, const QUuid&) {};
    struct Case {
        const char* name;
        QString kept;
        std::function<void(ClipboardManager&, const QUuid&)> change;
        QString copied;
        bool moves;
    };
    const Case cases[] = {
        {"the same text again", longText, none, longText, true},
        {"canonically equivalent spellings", composed, none, decomposed, true},
        {"another last character", longText, none, longText + QStringLiteral("!"), false},
        {"deleted for good", longText, [](ClipboardManager& m, const QUuid& id) { m.removeItemsPermanently({id}); },
         longText, false},
        {"in the trash", longText, [](ClipboardManager& m, const QUuid& id) { m.deleteItem(id); }, longText, true},
        {"edited", longText, [](ClipboardManager& m, const QUuid& id) { m.updateContent(QStringLiteral("short"), id); },
         longText, false},
        {"handed back in a list", longText, [](ClipboardManager& m, const QUuid&) { m.setItems(m.items()); }, longText,
         true},
    };
    const std::pair<const char*, ContentIndex::Hash> hashes[] = {
        {"seeded hash", nullptr},
        {"one hash for all", [](QStringView) { return quint64(7); }},
    };
    for (const auto& [hashName, hash] : hashes) {
        SCOPED_TRACE(hashName);
        ContentIndex::setDefaultHash(hash);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            start();
            copyAndPoll(QStringLiteral("short before"));
            clock.advance(1);
            copyAndPoll(c.kept);
            ASSERT_TRUE(first().content.isLong());
            c.change(*manager, first().id);
            settle();
            const qsizetype before = manager->items().size();
            clock.advance(1);
            copyAndPoll(QStringLiteral("short after"));
            clock.advance(1);
            copyAndPoll(c.copied);
            EXPECT_EQ(manager->items().size(), c.moves ? before + 1 : before + 2);
            // An equal clip keeps its own spelling.
            EXPECT_EQ(first().content, c.moves ? c.kept : c.copied);
            manager->setItems({});
        }
    }
    ContentIndex::setDefaultHash(nullptr);
}

TEST_F(CaptureTest, ALongClipDeletedForGoodIsLetGoOf)
{
    start();
    copyAndPoll(QStringLiteral("long ") + QString(4 * ClipText::kLongTextBytes, u'x'));
    const ClipText held = first().content;
    ASSERT_FALSE(held.storedBytes().isDetached());
    manager->removeItemsPermanently({first().id});
    settle();
    executor.runAll();
    settle();
    // Nothing but this test holds the text any more.
    EXPECT_TRUE(held.storedBytes().isDetached());
}

TEST_F(CaptureTest, EqualClipsAreFoundAfterLoading)
{
    start();
    copyAndPoll("saved once");
    clock.advance(1);
    copyAndPoll("saved twice");
    manager->saveHistory(true);
    executor.runAll();
    start();
    ASSERT_EQ(manager->items().size(), 2);
    copyAndPoll("saved once");
    EXPECT_EQ(contents(), (QStringList{"saved once", "saved twice"}));
}

TEST_F(CaptureTest, AMovedPinnedClipStaysAmongThePinned)
{
    start();
    const double now = clock.now().referenceSeconds();
    manager->setItems({clip("pinned a", now - 5, true), clip("pinned b", now - 50, true), clip("loose", now - 1)});
    copyAndPoll("pinned b");
    EXPECT_EQ(contents(), (QStringList{"pinned b", "pinned a", "loose"}));
    copyAndPoll("fresh");
    EXPECT_EQ(contents(), (QStringList{"pinned b", "pinned a", "fresh", "loose"}));
}

TEST_F(CaptureTest, CaptureIsPublishedAndSavedWithTheSemanticIndex)
{
    start();
    QSignalSpy changed(manager.get(), &ClipboardManager::itemsChanged);
    pasteboard.copyString("indexed text");
    manager->checkPasteboard();
    EXPECT_EQ(changed.count(), 0); // the list changes on the next turn of the event loop
    settle();
    EXPECT_EQ(changed.count(), 1);
    copyImage(picture());
    poll();
    scheduler.advance(ClipboardManager::kSaveDelaySeconds);
    EXPECT_EQ(recorder.semanticEntries, (QList<SemanticIndexEntry>{{find("indexed text")->id, "indexed text"}}));
    executor.runAll();
    EXPECT_EQ(storedItems().size(), 2);
}

} // namespace

namespace {

class HistoryLimitTest : public CaptureFixture { };

// The number of clips that count towards the limit is kept between captures;
// every change of pins, boards or the list must show in the next trim.
TEST_F(HistoryLimitTest, TrimsRightAfterEveryChange)
{
    struct Case {
        const char* name;
        std::function<void(ClipboardManager&, const QUuid& keeping, const QUuid& plain)> change;
        int expectedAfterCapture;
    };
    const Case cases[] = {
        {"nothing", [](ClipboardManager&, const QUuid&, const QUuid&) {}, 3},
        {"a clip pinned", [](ClipboardManager& m, const QUuid&, const QUuid&) { m.togglePin(m.items().last().id); }, 4},
        {"clips pinned",
         [](ClipboardManager& m, const QUuid&, const QUuid&) {
             m.setPinned(true, {m.items()[1].id, m.items()[2].id});
         },
         4},
        {"a clip put on a keeping board",
         [](ClipboardManager& m, const QUuid& keeping, const QUuid&) { m.setCollection(keeping, m.items()[1].id); }, 4},
        {"clips put on a plain board",
         [](ClipboardManager& m, const QUuid&, const QUuid& plain) { m.setCollection(plain, {m.items()[1].id}); }, 3},
        {"the plain board starts keeping",
         [](ClipboardManager& m, const QUuid&, const QUuid& plain) {
             m.setCollection(plain, m.items()[1].id);
             m.setKeepsClips(true, plain);
         },
         4},
        {"the keeping board stops keeping",
         [](ClipboardManager& m, const QUuid& keeping, const QUuid&) {
             m.setCollection(keeping, m.items()[1].id);
             m.setKeepsClips(false, keeping);
         },
         3},
        {"the keeping board deleted",
         [](ClipboardManager& m, const QUuid& keeping, const QUuid&) {
             m.setCollection(keeping, m.items()[1].id);
             m.deleteCollection(keeping);
         },
         3},
        {"a clip deleted for good",
         [](ClipboardManager& m, const QUuid&, const QUuid&) { m.removeItemsPermanently({m.items()[1].id}); }, 3},
        {"a pinned clip to the trash",
         [](ClipboardManager& m, const QUuid&, const QUuid&) {
             m.togglePin(m.items()[1].id);
             m.deleteItem(m.items().first().id);
         },
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        ClipboardCollection keeping;
        ClipboardCollection plain;
        plain.keepsClips = false;
        manager->setCollections({keeping, plain});
        manager->setHistoryLimit(3);
        for (const QString& text : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}) {
            clock.advance(1);
            copyAndPoll(text);
        }
        c.change(*manager, keeping.id, plain.id);
        clock.advance(1);
        copyAndPoll("four");
        EXPECT_EQ(manager->items().size(), c.expectedAfterCapture);
        manager->setItems({});
    }
}

} // namespace
