/*
 * These tests cover one row of the popover's list: the text and tile it derives from a clip, the
 * accessories at its end, and what clicking, copying, hovering and dragging do.
 * popoverPreviewText(), rowTile() and rowDragPayload() are checked as plain functions of a clip,
 * while the other tests drive a real row. The rows share the fixture's manager, pasteboard,
 * sounds, settings and scheduler, so effects are read back from those. Time passes only when a
 * test advances the scheduler or sets an animation's current time, which makes each intermediate
 * state repeatable.
 */
#include "panels/popover/ClipboardItemRow.h"

#include "PopoverFixture.h"
#include "support/Images.h"
#include "ui/DSPanel.h"
#include "ui/Transitions.h"
#include "ui/SensitiveMask.h"
#include "ui/SharedAppearanceGuard.h"

#include <QHBoxLayout>
#include <QTest>

namespace pindra {
namespace {

using namespace pindra::test;

class ClipboardItemRowTest : public PopoverFixture {
protected:
    // Counts the callback that makeRow() gives to its rows. It tells a copy that is reported to
    // the popover from one that is not.
    int copiedCalls = 0;

    // The pasteboard, the sounds and the scheduler belong to the fixture, so a test can see what a
    // row wrote or played and can decide when its delayed work runs.
    ClipboardItemRow::Services rowServices()
    {
        return {privacySettings, scheduler, clock, preferences, &pasteboard, &sounds};
    }
    // The callback captures the fixture, so a row must not outlive the test. The tests keep the
    // returned pointer in a local variable for that reason.
    std::unique_ptr<ClipboardItemRow> makeRow(const ClipboardItem& item, std::optional<int> number = std::nullopt,
                                              bool selected = false)
    {
        return std::make_unique<ClipboardItemRow>(
            item, *manager, number, selected, [this] { ++copiedCalls; }, rowServices());
    }
    // Without a text argument the clip has no recognised text at all, which differs from text that
    // is present but blank. Both cases occur below.
    ClipboardItem imageClip(bool withFile, const std::optional<QString>& text = std::nullopt)
    {
        ClipboardItem item = storedImage("Image", 1000, withFile ? png(200, 100) : QByteArray());
        item.extras.edit().extractedText = text;
        return item;
    }
    // The accessories after the spacer, in order.
    static QList<QWidget*> accessories(const ClipboardItemRow& row)
    {
        // Parts the row does not have at the moment are null and are left out. Sorting by x makes
        // the result tell the order on screen, whatever the order of the list below, so the layout
        // must have run first.
        QList<QWidget*> shown;
        // The cast gives the braced list a single element type, without which the loop could not
        // deduce it.
        for (QWidget* part :
             {row.copyTextButton(), row.pinMark(), static_cast<QWidget*>(row.keycap()), row.copiedCheck()}) {
            if (part)
                shown << part;
        }
        std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        return shown;
    }
};

TEST_F(ClipboardItemRowTest, PreviewTextByKind)
{
    // Fifty characters is the longest clip text shown whole. With one more, the first fifty are
    // kept and "..." follows. For recognised text in images the limit is 45.
    const QString fifty(50, QLatin1Char('a'));
    const QString fortyFive(45, QLatin1Char('b'));
    ClipboardItem titled = clip("content", 1);
    // A title that is set but empty still wins over the content, so the expected preview is empty
    // and not "content".
    titled.extras.edit().title = QString();
    ClipboardItem linkWithTitle = typed(ClipboardType::link, "https://example.com/a");
    linkWithTitle.extras.edit().linkTitle = QStringLiteral("Example page");
    // This address has 100 characters, twice the limit for text, and is still expected whole:
    // links are not cut here.
    const QString longLink = "https://example.com/" + QString(80, QLatin1Char('x'));
    ClipboardItem mailCode = typed(ClipboardType::code, "  mailto:someone@example.com \n");
    ClipboardItem blankText = imageClip(false, QStringLiteral("  \n "));
    // Each line break becomes one space and the ends are trimmed. In "one\ntwo\n\nthree" the empty
    // line therefore leaves two spaces before "three".
    const std::pair<ClipboardItem, QString> cases[] = {
        {clip(fifty, 1), fifty},
        {clip(fifty + "c", 1), fifty + "..."},
        {clip("  one\ntwo\n\nthree  ", 1), "one two  three"},
        {titled, ""},
        {mailCode, "mailto:someone@example.com"},
        {linkWithTitle, "Example page"},
        {typed(ClipboardType::link, longLink), longLink},
        {imageClip(false, fortyFive), fortyFive},
        {imageClip(false, fortyFive + "z"), fortyFive + "..."},
        {imageClip(false, QStringLiteral("line one\nline two")), "line one line two"},
        {imageClip(false), "Captured Image"},
        {blankText, "Captured Image"},
        {typed(ClipboardType::color, "#ff0000"), "Red \u00B7 #FF0000"},
        {typed(ClipboardType::file, "/tmp/a.txt\n/tmp/b.txt"), "/tmp/a.txt /tmp/b.txt"},
    };
    for (const auto& [item, expected] : cases)
        EXPECT_EQ(popoverPreviewText(item), expected) << item.content.toStdString();
    // Characters as a reader sees them: a flag is one.
    const QString flags = QString(49, QLatin1Char('a')) + QStringLiteral("\U0001F1EB\U0001F1F7");
    // The flag consists of two code points, or four UTF-16 units, so the string's size is 53.
    // Counted as a reader does it is 50, which just fits. A cut by size() would shorten it and
    // could split the flag.
    EXPECT_EQ(popoverPreviewText(clip(flags, 1)), flags);
}

TEST_F(ClipboardItemRowTest, LeadingTileByKind)
{
    QTemporaryDir files;
    const QString existing = files.filePath("note.txt");
    QFile file(existing);
    // An empty file is enough, as the file tile only needs a path that exists. The directory
    // removes it at the end of the test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ClipboardItem remoteImage = typed(ClipboardType::link, "https://example.com");
    // The clip has a web address for its picture and an icon name with a path in it. The tile must
    // stay a link tile, and the checks at the end show that neither is loaded.
    remoteImage.extras.edit().linkMetadataImageUrl = QStringLiteral("https://cdn.example.com/cover.png");
    remoteImage.extras.edit().linkIconFileName = QStringLiteral("../../etc/icon.png");

    // For tiles that are not symbols the expected symbol is the empty string. An empty tint means
    // that the tile sets no colour of its own.
    struct Case {
        const char* name;
        ClipboardItem item;
        RowTile::Kind kind;
        QString symbol;
        std::optional<Color> tint;
    };
    const Case cases[] = {
        {"e-mail text", typed(ClipboardType::text, "a@b.co"), RowTile::Kind::symbol, "envelope", Color::dsViolet()},
        {"e-mail link", typed(ClipboardType::link, "mailto:a@b.co"), RowTile::Kind::symbol, "envelope",
         Color::dsViolet()},
        {"text", clip("hello", 1), RowTile::Kind::symbol, "text.alignleft", std::nullopt},
        {"image without file", imageClip(false), RowTile::Kind::symbol, "photo", std::nullopt},
        {"image", imageClip(true), RowTile::Kind::thumbnail, "", std::nullopt},
        {"colour", typed(ClipboardType::color, "#00ff00"), RowTile::Kind::colorSwatch, "", std::nullopt},
        {"no link", typed(ClipboardType::link, "not a link"), RowTile::Kind::symbol, "link", Color::dsAccent()},
        {"link", remoteImage, RowTile::Kind::link, "", std::nullopt},
        {"code", typed(ClipboardType::code, "x = 1"), RowTile::Kind::symbol, "chevron.left.forwardslash.chevron.right",
         Color::dsIndigo()},
        {"one file", typed(ClipboardType::file, existing), RowTile::Kind::fileIcon, "", std::nullopt},
        {"two files", typed(ClipboardType::file, existing + "\n" + existing), RowTile::Kind::symbol, "folder",
         Color::dsGreen()},
        {"missing file", typed(ClipboardType::file, files.filePath("gone")), RowTile::Kind::symbol, "folder",
         Color::dsGreen()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowTile tile = rowTile(*manager, c.item);
        EXPECT_EQ(tile.kind, c.kind);
        EXPECT_EQ(tile.symbol, c.symbol);
        EXPECT_EQ(tile.tint, c.tint);
    }
    // The thumbnail is a small one, never the whole picture.
    const QImage thumbnail = rowTile(*manager, imageClip(true)).image;
    // The stored picture is 200 by 100, so the longer side has to shrink to 64 or less.
    EXPECT_LE(qMax(thumbnail.width(), thumbnail.height()), 64);
    EXPECT_EQ(rowTile(*manager, typed(ClipboardType::color, "#00ff00")).swatch, QColor(0, 255, 0));
    // A colour that does not parse still gets a swatch, in the light variant of gray.
    EXPECT_EQ(rowTile(*manager, typed(ClipboardType::color, "greenish")).swatch, Color::gray().light());
    // Names with a "/" are not media of the store: nothing is read for them.
    const RowTile link = rowTile(*manager, remoteImage);
    EXPECT_TRUE(link.image.isNull());
    EXPECT_TRUE(link.icon.isNull());
}

TEST_F(ClipboardItemRowTest, AccessoriesInOrderAfterAClick)
{
    ClipboardItem item = imageClip(true, QStringLiteral(" scanned words "));
    item.isPinned = true;
    // The manager has to hold the clip as well, because the click's use count is read back from
    // there.
    manager->setItems({item});
    auto row = makeRow(item, 1, true);
    row->resize(360, 44);
    row->show();
    EXPECT_EQ(row->keycap()->label(), "Ctrl+1");
    EXPECT_EQ(row->copiedCheck(), nullptr);

    // The point is in the left part of the row, away from the accessories at its end. On the copy
    // text button the click would go to that button instead.
    QTest::mouseClick(row.get(), Qt::LeftButton, {}, QPoint(60, 20));
    // The check is added by the click and has no position until the layout runs. Without
    // activate() the sorting by x below could compare stale places.
    row->layout()->activate();
    const QList<QWidget*> shown = accessories(*row);
    EXPECT_EQ(shown, (QList<QWidget*>{row->copyTextButton(), row->pinMark(), row->keycap(), row->copiedCheck()}));
    EXPECT_EQ(copiedCalls, 1);
    EXPECT_EQ(manager->items().first().useCount, 1);

    // No key cap from the tenth row on.
    row->refresh(item, std::nullopt, false);
    // Refreshing without a number removes the key cap of the living row but leaves the check from
    // the earlier click in place.
    EXPECT_EQ(row->keycap(), nullptr);
    EXPECT_NE(row->copiedCheck(), nullptr);
}

TEST_F(ClipboardItemRowTest, CopiedCheckGoesAfterItsFirstCopy)
{
    manager->setItems({clip("hello", 1)});
    auto row = makeRow(manager->items().first());
    row->copyItem();
    // The first copy is due to reset at 1.2 s and the second, made at 1.0 s, at 2.2 s. The next
    // step of 0.2 s reaches only the first reset, and that already clears the mark.
    scheduler.advance(1.0);
    row->copyItem();
    EXPECT_TRUE(row->isCopied());
    // The first copy's reset is not cancelled by the second.
    scheduler.advance(0.2);
    EXPECT_FALSE(row->isCopied());
    scheduler.advance(1.0);
    EXPECT_FALSE(row->isCopied());
    EXPECT_EQ(copiedCalls, 2);

    // A row gone before its reset is left alone.
    row->copyItem();
    row.reset();
    // The scheduler still holds the reset of the copy just made when the row is destroyed. Running
    // past its time shows that the callback does not touch the dead row.
    scheduler.advance(2);
}

TEST_F(ClipboardItemRowTest, CopiedCheckScalesAndFadesInAndOut)
{
    // The check keeps its ease-in-out under Reduce Motion: it is no spring.
    SharedAppearanceGuard reduced(false, true);
    manager->setItems({clip("hello", 1)});
    auto row = makeRow(manager->items().first(), 1);
    PresenceTransition& check = row->copiedCheckTransition();

    row->copyItem();
    ASSERT_NE(row->copiedCheck(), nullptr);
    EXPECT_EQ(check.timing().kind, Animation::Kind::timingCurve);
    EXPECT_EQ(check.timing().durationMs, 150);
    // The widget exists as soon as the copy is made, but its presence starts at 0 and grows from
    // there.
    EXPECT_NEAR(check.presence(), 0, 1e-6);
    // 38 of 150 ms is about a quarter of the time. Linear progress would give 0.25, so a value
    // below 0.2 shows the slow start.
    check.animation().setCurrentTime(38);
    // Eased in: slower than linear at first, half way at half time.
    EXPECT_LT(check.presence(), 0.2);
    check.animation().setCurrentTime(75);
    EXPECT_NEAR(check.presence(), 0.5, 0.01);
    check.finish();
    EXPECT_EQ(check.presence(), 1);

    // After 1.2 s it shrinks and fades, and stays in the row until it has gone.
    scheduler.advance(ClipboardItemRow::kCopiedSeconds);
    // The copied state ends at once while the widget lives on for the animation. Code that asks
    // whether the row is copied must not go by the widget.
    EXPECT_FALSE(row->isCopied());
    ASSERT_NE(row->copiedCheck(), nullptr);
    check.animation().setCurrentTime(75);
    EXPECT_NEAR(check.presence(), 0.5, 0.01);
    // A copy while it leaves brings it back from where it stands.
    row->copyItem();
    // The presence is the same before and after the copy, so turning round causes no jump.
    EXPECT_NEAR(check.presence(), 0.5, 0.01);
    check.finish();
    EXPECT_NE(row->copiedCheck(), nullptr);

    scheduler.advance(ClipboardItemRow::kCopiedSeconds);
    check.finish();
    // The widget is removed only when the leaving transition has finished. The key cap beside it
    // is not affected.
    EXPECT_EQ(row->copiedCheck(), nullptr);
    EXPECT_NE(row->keycap(), nullptr);
}

TEST_F(ClipboardItemRowTest, SelectionFadesToItsColourInThePanelAnimation)
{
    struct Case {
        bool reduceMotion;
        Animation::Kind kind;
    };
    for (const Case& c : {Case{false, Animation::Kind::spring}, Case{true, Animation::Kind::easeOut}}) {
        SharedAppearanceGuard appearance(false, c.reduceMotion);
        auto row = makeRow(clip("a", 1), 1, false);
        // The colours are resolved against the row, since their value depends on the appearance of
        // the widget that paints them.
        const QColor clear = Color::clear().resolved(row.get());
        const QColor tint = Color::dsAccentTint().resolved(row.get());
        EXPECT_EQ(row->paintedFill(), clear);

        // The same clip and number are passed again, so the selection is the only thing that
        // changes.
        row->refresh(row->item(), 1, true);
        EXPECT_EQ(row->selectionTiming().kind, c.kind);
        // The selection itself has moved; the colour follows.
        EXPECT_TRUE(row->isSelected());
        EXPECT_EQ(row->paintedFill().alpha(), clear.alpha());
        // The animation is moved by hand to its middle and then to its end. Half way the fill only
        // has to be stronger than clear, which holds for both timing curves, and at the end it
        // must equal the tint.
        row->selectionAnimation().setCurrentTime(row->selectionAnimation().duration() / 2);
        EXPECT_GT(row->paintedFill().alpha(), clear.alpha());
        row->selectionAnimation().setCurrentTime(row->selectionAnimation().duration());
        EXPECT_EQ(row->paintedFill(), tint);

        // Moving away fades from the tint; the pointer arriving ends the fade at once.
        row->refresh(row->item(), 1, false);
        EXPECT_EQ(row->paintedFill(), tint);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // sendEvent() delivers the event directly and returns when it is handled, so no real
        // pointer is needed. The hover fill must be there without any animation time passing.
        QCoreApplication::sendEvent(row.get(), &enter);
        EXPECT_EQ(row->paintedFill(), Color::dsSubtleFill().resolved(row.get()));
    }
}

TEST_F(ClipboardItemRowTest, CopyTextWritesTheTextStraightToTheClipboard)
{
    const ClipboardItem item = imageClip(true, QStringLiteral("  scanned words\n"));
    manager->setItems({item});
    auto row = makeRow(item);
    ASSERT_NE(row->copyTextButton(), nullptr);
    static_cast<QAbstractButton*>(row->copyTextButton())->click();
    EXPECT_EQ(pasteboard.string(), "scanned words");
    EXPECT_EQ(sounds.played, QStringList{"Purr"});
    // Copying the recognised text does not count as a use of the clip, unlike a click on the row.
    EXPECT_EQ(manager->items().first().useCount, 0);
    // The popover stays open.
    EXPECT_EQ(copiedCalls, 0);
    EXPECT_TRUE(row->isCopied());

    // The setting is read when the copy happens, so the row made before the change obeys it too.
    // The list still holds the one earlier sound.
    preferences.setValue("playSounds", false);
    row->copyRecognizedText("again");
    EXPECT_EQ(sounds.played, QStringList{"Purr"});

    // No button without recognised text.
    EXPECT_EQ(makeRow(imageClip(true, QStringLiteral(" \n")))->copyTextButton(), nullptr);
    EXPECT_EQ(makeRow(clip("text", 1))->copyTextButton(), nullptr);
}

TEST_F(ClipboardItemRowTest, SensitiveTitleIsMaskedAndCarriesNothingWhenDragged)
{
    ClipboardItem secret = clip("hunter2", 1);
    secret.isSensitive = true;
    auto row = makeRow(secret);
    ASSERT_NE(row->titleMask(), nullptr);
    EXPECT_TRUE(row->titleMask()->isMasked());
    EXPECT_TRUE(row->titleText()->isHidden());
    // The caller works out whether the clip is masked and passes the answer in. The same call
    // further down carries the text, because revealing the title changed what shouldMask()
    // returns.
    EXPECT_TRUE(rowDragPayload(*manager, secret, privacySettings.shouldMask(secret)).isEmpty());

    // Showing it does not copy it.
    row->titleMask()->showButton()->click();
    EXPECT_FALSE(row->titleMask()->isMasked());
    EXPECT_EQ(copiedCalls, 0);
    EXPECT_FALSE(pasteboard.string());
    EXPECT_EQ(rowDragPayload(*manager, secret, privacySettings.shouldMask(secret)).text, "hunter2");
}

TEST_F(ClipboardItemRowTest, DragCarriesTheImageFileOrTheText)
{
    const ClipboardItem image = imageClip(true);
    const RowDragPayload picture = rowDragPayload(*manager, image, false);
    ASSERT_TRUE(picture.fileURL);
    // An image is dragged as the manager's own stored file and without text, so a drop target gets
    // exactly one of the two forms.
    EXPECT_EQ(picture.fileURL->toLocalFile(), *manager->imageFileURL(image));
    EXPECT_FALSE(picture.text);
    EXPECT_EQ(rowDragPayload(*manager, clip("words", 1), false).text, "words");
}

TEST_F(ClipboardItemRowTest, SelectionColourWinsOverHover)
{
    auto row = makeRow(clip("a", 1), 1, true);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(row.get(), &enter);
    EXPECT_TRUE(row->isHovering());
    EXPECT_EQ(row->backgroundFill(), Color::dsAccentTint());
    // The pointer is still over the row, so losing the selection uncovers the hover fill and not
    // the clear one.
    row->refresh(row->item(), 1, false);
    EXPECT_EQ(row->backgroundFill(), Color::dsSubtleFill());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row.get(), &leave);
    EXPECT_EQ(row->backgroundFill(), Color::clear());
}

TEST_F(ClipboardItemRowTest, SourceLineNamesTheApplicationAndTheAge)
{
    ClipboardItem item = clip("hello", 0);
    // 300 seconds is five minutes, measured from the fixture's clock. The check below looks only
    // for the "5" and leaves the wording of the age open.
    item.timestamp = clock.now().addingSeconds(-300);
    item.sourceAppName = QStringLiteral("Text Editor");
    auto row = makeRow(item);
    EXPECT_TRUE(row->sourceText()->text().startsWith("Text Editor \u00B7 "));
    EXPECT_TRUE(row->sourceText()->text().contains("5"));
    item.sourceAppName.reset();
    row->refresh(item, std::nullopt, false);
    // Without an application name the separator must go too, or the line would start with a stray
    // dot.
    EXPECT_FALSE(row->sourceText()->text().contains("\u00B7"));
}

} // namespace
} // namespace pindra
