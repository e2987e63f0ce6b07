/*
 * Tests the shelf as real widgets over a real clipboard manager: keys and clicks go in, and the
 * tests check the cards, chips, overlays, menus and colours that come out, along with what reaches
 * the pasteboard and the callbacks. The shelf updates its widgets later than its model, so after
 * most input a test calls settle() before it looks at them. Animations are never waited for:
 * finishTransitions() takes them to their end, or a test sets their clock by hand to look at them
 * part way. The last tests render whole shelves to pictures and check those.
 */
#include "panels/shelf/NewPinboardDialog.h"
#include "panels/shelf/PasteCardView.h"
#include "panels/shelf/PasteShelfView.h"
#include "panels/shelf/ShelfCardList.h"
#include "panels/shelf/ShelfPreviewCard.h"

#include "content/views/LinkPreviewThumbnail.h"
#include "core/PrivacySettings.h"
#include "panels/shelf/ShelfPainting.h"
#include "support/HistoryFixture.h"
#include "ui/AppearancePalette.h"
#include "ui/Gallery.h"
#include "ui/SensitiveMask.h"
#include "panels/AccessibleTree.h"
#include "panels/OpaquePanelGallery.h"
#include "ui/SharedAppearanceGuard.h"
#include "ui/Transitions.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace pindra {
namespace {

// Members are destroyed from the last to the first, so the services go before the manager and the
// privacy settings they refer to. The views made by makeView() are locals of the tests and go
// before all of these.
class PasteShelfViewTest : public test::HistoryFixture {
protected:
    void SetUp() override
    {
        clock.set(Date::fromReferenceSeconds(1000));
        privacySettings = std::make_unique<PrivacySettings>(preferences);
        // The base fixture's plain pointer is set before makeManager() runs; the object itself
        // stays owned here and is declared ahead of the manager, so it outlives it.
        privacy = privacySettings.get();
        manager = makeManager();
        services = std::make_unique<PasteShelfServices>(
            PasteShelfServices{clock, *privacySettings, preferences, &pasteboard, &sounds, {}});
    }

    // Gives a shelf that counts as shown but opens no window, with its first cards already built.
    // It is ready to be clicked or asked for its cards without a call to settle().
    std::unique_ptr<PasteShelfView> makeView(QSize size = {1200, 280})
    {
        PasteShelfView::Callbacks callbacks;
        callbacks.onPaste = [this](const ClipboardItem& item) { pasted << item.content; };
        callbacks.onClose = [this] { closed++; };
        auto view = std::make_unique<PasteShelfView>(*manager, QStringLiteral("Editor"), callbacks, *services);
        // Has to be set before show(). The widget then reports itself visible and lays itself out,
        // so isVisible() and geometry can be checked.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(size);
        view->show();
        view->refreshNow();
        return view;
    }

    PasteShelfView* shelfInHost(QWidget& host);

    void setClips(const QStringList& texts)
    {
        QList<ClipboardItem> items;
        // The first text is the newest: times run 990, 989, 988 against a clock at 1000.
        double time = 990;
        for (const QString& text : texts)
            items.append(clip(text, time--));
        manager->setItems(items);
    }

    // Lets deferred refreshes and retired widgets settle.
    static void settle(PasteShelfView& view)
    {
        // First runs what was queued, then refreshes in case nothing was queued yet.
        QCoreApplication::processEvents();
        view.refreshNow();
        // processEvents() does not deliver deferred deletes, so they are sent by hand. A pointer
        // to a widget that the refresh has retired must not be used after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<PrivacySettings> privacySettings;
    std::unique_ptr<ClipboardManager> manager;
    std::unique_ptr<PasteShelfServices> services;
    QStringList pasted;
    int closed = 0;
};

TEST_F(PasteShelfViewTest, SearchFieldFiltersAndItsKeysMoveAndPaste)
{
    setClips({"alpha", "beta", "gamma"});
    auto view = makeView();
    ShelfCardList* list = view->cardList();
    EXPECT_EQ(list->items().size(), 3);
    ASSERT_TRUE(list->cardAt(0));
    EXPECT_TRUE(list->cardAt(0)->isSelected());
    EXPECT_FALSE(view->clearSearchButton()->isVisibleTo(view.get()));

    // The arrow key goes to the text field but has to move the cards, which is why the field's own
    // text is checked to be untouched.
    QTest::keyClick(view->searchField(), Qt::Key_Right);
    settle(*view);
    EXPECT_EQ(view->model().selectedIndex(), 1);
    EXPECT_EQ(view->searchField()->text(), "");
    EXPECT_TRUE(list->cardAt(1)->isSelected());

    // Only "beta" contains "ta". The selection was on index 1, so its return to 0 comes from
    // typing, and Return then pastes the one clip left.
    QTest::keyClicks(view->searchField(), "ta");
    settle(*view);
    EXPECT_EQ(view->model().selectedIndex(), 0);
    EXPECT_EQ(list->items().size(), 1);
    EXPECT_TRUE(view->clearSearchButton()->isVisibleTo(view.get()));
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    EXPECT_EQ(pasted, QStringList{"beta"});

    view->clearSearchButton()->click();
    settle(*view);
    EXPECT_EQ(list->items().size(), 3);
}

TEST_F(PasteShelfViewTest, ClickingACardSelectsAndPastesIt)
{
    setClips({"alpha", "beta", "gamma"});
    auto view = makeView();
    PasteCardView* card = view->cardList()->cardAt(2);
    // A card that is not built gives null here, so the test stops before it uses it.
    ASSERT_TRUE(card);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(95, 20));
    settle(*view);
    EXPECT_EQ(pasted, QStringList{"gamma"});
    EXPECT_EQ(view->model().selectedIndex(), 2);
    EXPECT_TRUE(view->cardList()->cardAt(2)->isSelected());
    EXPECT_FALSE(view->cardList()->cardAt(0)->isSelected());
}

TEST_F(PasteShelfViewTest, OnlyTheCardsInViewAreBuilt)
{
    QStringList texts;
    for (int i = 0; i < 300; ++i)
        texts << QStringLiteral("clip %1").arg(i);
    setClips(texts);
    auto view = makeView({1000, 280});
    ShelfCardList* list = view->cardList();
    // The cards are kept by their index in the list, and only those in or near the view exist. For
    // 300 clips in a view 1000 wide at most 7 may be there, both at the start and after a long
    // jump.
    EXPECT_LE(list->cards().size(), 7);
    EXPECT_TRUE(list->cards().contains(0));

    // Arrow keys in the list bring the new card to the centre.
    view->model().setSelectedIndex(99);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Right);
    settle(*view);
    // The scroll is animated; without ending it the card's position would be read on the way.
    list->finishScrolling();
    EXPECT_EQ(view->model().selectedIndex(), 100);
    PasteCardView* card = list->cardAt(100);
    ASSERT_TRUE(card);
    EXPECT_NEAR(card->geometry().center().x(), list->viewport()->width() / 2, 2);
    EXPECT_LE(list->cards().size(), 7);
}

TEST_F(PasteShelfViewTest, PreviewOpensOverTheCardListInsideThePanel)
{
    setClips({"alpha", "beta"});
    auto view = makeView();
    view->cardList()->setFocus();
    QTest::keyClick(view->cardList(), Qt::Key_Space);
    settle(*view);
    ShelfPreviewCard* preview = view->previewCard();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->item().content, "alpha");
    EXPECT_EQ(preview->title(), "Text");
    EXPECT_TRUE(view->rect().contains(preview->geometry()));
    // The card list sits deeper in the widget tree, so its corner is mapped into the shelf's
    // coordinates, in which the preview's geometry is given. The two rectangles can be compared
    // only then.
    const QRect list(view->cardList()->mapTo(view.get(), QPoint(0, 0)), view->cardList()->size());
    EXPECT_TRUE(preview->geometry().intersects(list));

    // The paste button pastes and leaves the preview open; Copy closes it.
    preview->pasteButton()->click();
    EXPECT_EQ(pasted, QStringList{"alpha"});
    settle(*view);
    // The preview is fetched again after each refresh, because the shelf decides there whether it
    // still exists.
    ASSERT_TRUE(view->previewCard());
    view->previewCard()->copyButton()->click();
    settle(*view);
    EXPECT_FALSE(view->previewCard());
    EXPECT_EQ(pasteboard.string(), QString("alpha"));

    // With the preview gone, Escape reaches the shelf itself and calls the close callback.
    QTest::keyClick(view->cardList(), Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
}

TEST_F(PasteShelfViewTest, SensitiveClipsStayMaskedInCardAndPreviewUntilShown)
{
    // Masking needs both this setting and the flag on the clip, so the two are set before the view
    // is built.
    privacySettings->setHideSensitiveClips(true);
    QList<ClipboardItem> items = {clip("hunter2-secret", 5)};
    items[0].isSensitive = true;
    manager->setItems(items);
    auto view = makeView();
    PasteCardView* card = view->cardList()->cardAt(0);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->mask()->isMasked());
    EXPECT_FALSE(card->bodyWidget()->isVisible());
    // Hiding the body is not enough: the secret text must not be found anywhere else under the
    // shelf either. After Show is clicked the same call returns true, which proves that it can
    // find the text at all.
    EXPECT_FALSE(test::exposes(view.get(), "hunter2"));

    view->model().setShowQuickLook(true);
    settle(*view);
    ASSERT_TRUE(view->previewCard());
    EXPECT_TRUE(view->previewCard()->mask()->isMasked());
    EXPECT_FALSE(view->previewCard()->body()->isVisible());
    EXPECT_FALSE(test::exposes(view.get(), "hunter2"));

    // The card and the preview have a mask each, and this button belongs to the preview's. Nothing
    // here says that the card is unmasked along with it.
    view->previewCard()->mask()->showButton()->click();
    EXPECT_FALSE(view->previewCard()->mask()->isMasked());
    EXPECT_TRUE(view->previewCard()->body()->isVisible());
    EXPECT_TRUE(test::exposes(view.get(), "hunter2"));
}

TEST_F(PasteShelfViewTest, NewPinboardDialogCreatesABoardFromTheStrip)
{
    auto view = makeView();
    ASSERT_EQ(view->boardChipButtons().size(), 1);
    EXPECT_EQ(view->boardChipButtons()[0]->chip().name, "Clipboard");
    view->newBoardButton()->click();
    settle(*view);
    NewPinboardDialog* dialog = view->newPinboardDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(view->backdrop()->isVisible());
    EXPECT_TRUE(view->rect().contains(dialog->geometry()));
    EXPECT_EQ(dialog->nameField()->text(), "");
    EXPECT_FALSE(dialog->createButton()->isEnabled());
    // Counting the rings shows that exactly one colour is marked; the line after the count shows
    // that it is the first.
    int ringed = 0;
    for (ColorSwatch* swatch : dialog->swatches())
        ringed += swatch->isRinged();
    EXPECT_EQ(ringed, 1);
    EXPECT_TRUE(dialog->swatches()[0]->isRinged());

    QTest::keyClicks(dialog->nameField(), "Work");
    dialog->swatches()[2]->click();
    settle(*view);
    EXPECT_TRUE(dialog->swatches()[2]->isRinged());
    EXPECT_FALSE(dialog->swatches()[0]->isRinged());
    EXPECT_TRUE(dialog->createButton()->isEnabled());
    // Return in the name field creates no board, even with a valid name, and must not fall through
    // to the shelf's own Return, which would paste a clip.
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    settle(*view);
    EXPECT_TRUE(manager->collections().isEmpty());
    EXPECT_TRUE(pasted.isEmpty());

    dialog->createButton()->click();
    settle(*view);
    // The dialog leaves with a fade and the backdrop fades along with it, so the backdrop is still
    // visible until the transitions are brought to their end.
    view->finishTransitions();
    ASSERT_EQ(manager->collections().size(), 1);
    // The third swatch was clicked, so its colour has to be the one stored.
    EXPECT_EQ(manager->collections()[0].colorHex, "34C759");
    EXPECT_FALSE(view->newPinboardDialog());
    EXPECT_FALSE(view->backdrop()->isVisible());
    ASSERT_EQ(view->boardChipButtons().size(), 2);
    EXPECT_EQ(view->boardChipButtons()[1]->chip().name, "Work");

    // A click on the backdrop closes without creating.
    view->newBoardButton()->click();
    settle(*view);
    QTest::mouseClick(view->backdrop(), Qt::LeftButton, {}, QPoint(5, 5));
    settle(*view);
    EXPECT_FALSE(view->newPinboardDialog());
    view->finishTransitions();
    EXPECT_FALSE(view->backdrop()->isVisible());
    EXPECT_EQ(manager->collections().size(), 1);
}

// Gives the effect that fades a preview or a dialog. The cast is unchecked, so it may be used only
// on those overlay cards, whose graphics effect is of this type; a widget without an effect gives
// null.
ShelfOverlayEffect* overlayEffect(QWidget* card)
{
    return static_cast<ShelfOverlayEffect*>(card->graphicsEffect());
}

TEST_F(PasteShelfViewTest, PreviewScalesAndFadesInAndOutWithTheTimingOfItsCause)
{
    setClips({"alpha", "beta"});
    auto view = makeView();
    view->cardList()->setFocus();
    // Space closes with the same animation it opens with, while Escape and the close button use
    // the standard one of 350 ms. The durations are compared because the shelf's state ends up the
    // same in all three.
    const struct {
        const char* cause;
        std::function<void()> close;
        int durationMs;
    } closings[] = {
        {"Space", [&] { QTest::keyClick(view->cardList(), Qt::Key_Space); },
         shelfAnimation(ShelfTransition::quickLook, false).durationMs},
        {"Escape", [&] { QTest::keyClick(view->cardList(), Qt::Key_Escape); }, 350},
        {"the close button", [&] { view->previewCard()->closeButton()->click(); }, 350},
    };
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing.cause);
        // Each round opens the preview anew, since the round before ended with it gone.
        QTest::keyClick(view->cardList(), Qt::Key_Space);
        settle(*view);
        ShelfPreviewCard* preview = view->previewCard();
        ASSERT_TRUE(preview);
        ShelfOverlayEffect* effect = overlayEffect(preview);
        ASSERT_TRUE(effect->isEntering());
        EXPECT_EQ(effect->presenceValue().clock().duration(),
                  shelfAnimation(ShelfTransition::quickLook, false).durationMs);
        // Moves the animation's clock to 30 ms by hand, which puts it strictly between its ends
        // whatever the speed of the machine.
        effect->presenceValue().clock().setCurrentTime(30);
        EXPECT_GT(effect->presence(), 0.0);
        EXPECT_LT(effect->presence(), 1.0);
        effect->finish();
        EXPECT_DOUBLE_EQ(effect->presence(), 1.0);

        closing.close();
        settle(*view);
        // Gone from the shelf's state at once, still on screen while it goes.
        EXPECT_FALSE(view->previewCard());
        // The same widget that was the preview is now listed as leaving, so the pointer and its
        // effect stay valid through the checks below.
        ASSERT_EQ(view->leavingOverlays(), QList<QWidget*>{preview});
        EXPECT_TRUE(effect->isLeaving());
        // While it fades out it must not catch clicks meant for the cards under it.
        EXPECT_TRUE(preview->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(effect->presenceValue().clock().duration(), closing.durationMs);
        effect->presenceValue().clock().setCurrentTime(30);
        EXPECT_GT(effect->presence(), 0.0);
        EXPECT_LT(effect->presence(), 1.0);
        view->finishTransitions();
        EXPECT_TRUE(view->leavingOverlays().isEmpty());
        // Finishing hides the widget at once but deletes it only later, so this has to be read
        // before the deferred deletes are sent.
        EXPECT_TRUE(preview->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The Escape in the second round was used up by the preview and never asked the shelf to
    // close.
    EXPECT_EQ(closed, 0);
}

TEST_F(PasteShelfViewTest, PreviewFollowsTheSelectionAtOnceAndGoesAtOnceWithItsClip)
{
    setClips({"alpha", "beta"});
    auto view = makeView();
    view->model().setShowQuickLook(true);
    settle(*view);
    ASSERT_TRUE(view->previewCard());
    // Ends the first entrance, so that isEntering() below can only be true if the change of clip
    // started a second one.
    view->finishTransitions();

    // An arrow key swaps the clip without a second entrance.
    view->searchField()->setFocus();
    QTest::keyClick(view->searchField(), Qt::Key_Right);
    settle(*view);
    ASSERT_TRUE(view->previewCard());
    EXPECT_EQ(view->previewCard()->item().content, "beta");
    EXPECT_FALSE(overlayEffect(view->previewCard())->isEntering());
    EXPECT_DOUBLE_EQ(overlayEffect(view->previewCard())->presence(), 1.0);
    EXPECT_TRUE(view->leavingOverlays().isEmpty());

    // The history emptied under it: nobody animated that, so it just goes.
    manager->clearHistory();
    settle(*view);
    EXPECT_FALSE(view->previewCard());
    EXPECT_TRUE(view->leavingOverlays().isEmpty());
}

TEST_F(PasteShelfViewTest, ReduceMotionEntersThePreviewWithTheQuickEaseOut)
{
    // Has to live as long as the view does, because the durations are looked up when each
    // animation starts.
    test::SharedAppearanceGuard shared(false, true);
    setClips({"alpha"});
    auto view = makeView();
    view->cardList()->setFocus();
    QTest::keyClick(view->cardList(), Qt::Key_Space);
    settle(*view);
    ASSERT_TRUE(view->previewCard());
    // The value that shelfAnimation() gives for quickLook with reduce motion on, in place of the
    // spring's own settling time.
    EXPECT_EQ(overlayEffect(view->previewCard())->presenceValue().clock().duration(), 120);

    // The cards' own spring gives way too.
    PasteCardView* card = view->cardList()->cardAt(0);
    ASSERT_TRUE(card);
    // The first card is selected when the shelf opens, so taking the selection away changes its
    // look and starts the transition that is measured next.
    card->setSelected(false);
    EXPECT_EQ(card->lookTransition().clock().duration(), 120);
}

TEST_F(PasteShelfViewTest, NewPinboardDialogAndBackdropFadeInAndOut)
{
    auto view = makeView();
    view->newBoardButton()->click();
    settle(*view);
    NewPinboardDialog* dialog = view->newPinboardDialog();
    ASSERT_TRUE(dialog);
    auto* backdrop = view->backdrop();
    ShelfOverlayEffect* effect = overlayEffect(dialog);
    EXPECT_EQ(effect->presenceValue().clock().duration(), 150);
    // Half of 150 ms. The curve is symmetric about its middle, so half the time gives a presence
    // of about 0.5.
    effect->presenceValue().clock().setCurrentTime(75);
    EXPECT_NEAR(effect->presence(), 0.5, 0.05);
    // Completes the entrance, so the 350 ms read after Cancel belong to the way out.
    view->finishTransitions();

    dialog->cancelButton()->click();
    settle(*view);
    EXPECT_FALSE(view->newPinboardDialog());
    // The shelf no longer has a dialog, but the old widget is still there while it fades, so its
    // effect can still be asked for the duration.
    EXPECT_EQ(view->leavingOverlays(), QList<QWidget*>{dialog});
    EXPECT_EQ(effect->presenceValue().clock().duration(), 350);
    // The backdrop fades with the dialog and lets clicks through meanwhile.
    EXPECT_TRUE(backdrop->isVisible());
    EXPECT_TRUE(backdrop->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Opening again while the old card still goes shows a fresh dialog.
    view->newBoardButton()->click();
    settle(*view);
    ASSERT_TRUE(view->newPinboardDialog());
    // The old dialog still existed when the new one was made, so the two cannot share an address
    // and comparing the pointers is enough.
    EXPECT_NE(view->newPinboardDialog(), dialog);
    EXPECT_FALSE(backdrop->testAttribute(Qt::WA_TransparentForMouseEvents));
    view->finishTransitions();
    // Finishing the old dialog's exit must not hide the backdrop, which by now serves the new
    // dialog.
    EXPECT_TRUE(backdrop->isVisible());
    EXPECT_TRUE(view->leavingOverlays().isEmpty());
    EXPECT_TRUE(view->newPinboardDialog()->isVisible());
}

TEST_F(PasteShelfViewTest, BoardChipsMoveBetweenTheirLooksWhenTheSelectionChanges)
{
    ClipboardCollection work;
    work.name = QStringLiteral("Work");
    manager->setCollections({work});
    setClips({"alpha", "beta"});
    // The clips are taken back from the manager to put "beta" on the board, since setClips() files
    // them nowhere.
    QList<ClipboardItem> items = manager->items();
    items[1].collectionID = work.id;
    manager->setItems(items);
    auto view = makeView();
    const QList<ShelfBoardChipButton*> chips = view->boardChipButtons();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_DOUBLE_EQ(chips[0]->selection(), 1.0);
    EXPECT_DOUBLE_EQ(chips[1]->selection(), 0.0);
    // Kept to compare with later: the chip grows when its name turns bold and has to come back to
    // exactly this width.
    const int restingWidth = chips[1]->sizeHint().width();

    chips[1]->click();
    settle(*view);
    // The same chips, part way to their new looks.
    ASSERT_EQ(view->boardChipButtons(), chips);
    // The chip's state has already switched, while its drawn selection is still on the way from 0
    // to 1. Both are checked because they are meant to differ at this moment.
    EXPECT_TRUE(chips[1]->chip().isSelected);
    EXPECT_FALSE(chips[0]->chip().isSelected);
    EXPECT_LT(chips[1]->selection(), 1.0);
    EXPECT_GT(chips[0]->selection(), 0.0);
    // The board's cards come in with the same timing.
    PasteCardView* card = view->cardList()->cardAt(0);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->item().content, "beta");
    EXPECT_TRUE(card->opacity().isRunning());
    // The 120 ms of the boardChange transition, the same for the cards as for the chips.
    EXPECT_EQ(card->opacity().clock().duration(), 120);
    card->opacity().finish();
    EXPECT_DOUBLE_EQ(card->opacity().value(), 1.0);
    view->finishTransitions();
    EXPECT_DOUBLE_EQ(chips[1]->selection(), 1.0);
    EXPECT_DOUBLE_EQ(chips[0]->selection(), 0.0);
    // The bold name is wider.
    EXPECT_GT(chips[1]->sizeHint().width(), restingWidth);

    // Going back runs the same change the other way, from the looks that finishTransitions() has
    // just completed.
    chips[0]->click();
    settle(*view);
    EXPECT_LT(chips[0]->selection(), 1.0);
    EXPECT_GT(chips[1]->selection(), 0.0);
    view->finishTransitions();
    EXPECT_EQ(chips[1]->sizeHint().width(), restingWidth);

    // A search narrows the row at once.
    view->model().setSearchText(QStringLiteral("beta"));
    settle(*view);
    ASSERT_TRUE(view->cardList()->cardAt(0));
    EXPECT_EQ(view->cardList()->cardAt(0)->item().content, "beta");
    EXPECT_FALSE(view->cardList()->cardAt(0)->opacity().isRunning());

    // A new board rebuilds the strip at rest.
    ClipboardCollection trips;
    trips.name = QStringLiteral("Trips");
    manager->setCollections({work, trips});
    // The strip is read anew after this, because the chips held above belong to the strip as it
    // was with two.
    settle(*view);
    ASSERT_EQ(view->boardChipButtons().size(), 3);
    EXPECT_DOUBLE_EQ(view->boardChipButtons()[0]->selection(), 1.0);
}

TEST_F(PasteShelfViewTest, LinkCardsShowTheSharedLinkTileOrTheirOwnFallback)
{
    const struct {
        QString content;
        std::optional<QString> host; // none: no usable address, the card's own banner
    } cases[] = {
        {"https://github.com/pindra/pindra", "github.com"},
        {"www.example.org/docs", "example.org"},
        {"not a link", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        ClipboardItem item = clip(c.content, 5);
        // Set by hand for every case, including the text that is no address, so that it is the
        // address and not the clip's type that decides between the tile and the fallback.
        item.type = ClipboardType::link;
        // Fetched pictures are not drawn on the card.
        item.extras.edit().linkIconFileName = QStringLiteral("icon_%1.png")
                                                  .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        // The card is built alone, without a shelf or a parent, and lives on the stack for one
        // round of the loop.
        PasteCardView card(item, *manager, false, QStringLiteral("Editor"), {}, *services);
        const QList<LinkPreviewThumbnail*> tiles = card.findChildren<LinkPreviewThumbnail*>();
        if (!c.host) {
            EXPECT_TRUE(tiles.isEmpty());
            continue;
        }
        ASSERT_EQ(tiles.size(), 1);
        LinkPreviewThumbnail* tile = tiles[0];
        EXPECT_EQ(tile->preview().host, *c.host);
        // The clip names an icon file, yet the tile shows a plain tint: the card does not pass the
        // fetched picture on.
        EXPECT_EQ(tile->content(), LinkTileContent::tint);
        EXPECT_EQ(tile->geometry(), QRect(0, 0, PasteCard::kSide, PasteCard::kLinkBannerHeight));
        EXPECT_EQ(tile->parentWidget(), card.bodyWidget());
        // The tile covers the top of the card over its full width, so clicks have to pass through
        // it to reach the card that pastes.
        EXPECT_TRUE(tile->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

TEST_F(PasteShelfViewTest, OptionsMenuTogglesIncognitoThroughThePause)
{
    auto view = makeView();
    // The caller owns the menu, hence the smart pointer.
    std::unique_ptr<QMenu> menu(view->makeOptionsMenu());
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << action->text();
    EXPECT_EQ(titles,
              (QStringList{"Open Full Dashboard", "Settings\u2026", "", "Enable Incognito Mode", "Clear All History"}));
    // Index 2 is the entry without a title, so the incognito entry is number 3.
    menu->actions()[3]->trigger();
    EXPECT_TRUE(manager->isPaused());
    EXPECT_TRUE(manager->isIncognitoMode());
    // The titles are fixed when the menu is built, so a new one is needed to see the changed
    // wording.
    menu.reset(view->makeOptionsMenu());
    EXPECT_EQ(menu->actions()[3]->text(), "Disable Incognito");
}

TEST_F(PasteShelfViewTest, CardMenuFilesOnBoardsAndCopiesRecognizedText)
{
    ClipboardCollection books;
    books.name = QStringLiteral("Books");
    // An emoji icon is put in front of the name in the menu, as in "📚 Books". A symbol name such
    // as "folder.fill" is not text to read, so "Work" stands there alone.
    books.icon = QString::fromUtf8("📚");
    ClipboardCollection work;
    work.name = QStringLiteral("Work");
    work.icon = QStringLiteral("folder.fill");
    manager->setCollections({books, work});
    QList<ClipboardItem> items = {clip("Image Content", 5)};
    items[0].type = ClipboardType::image;
    // Blanks and a line break around the text show that it is trimmed before it is copied: the
    // pasteboard gets "Invoice 42".
    items[0].extras.edit().extractedText = QStringLiteral("  Invoice 42 \n");
    manager->setItems(items);
    auto view = makeView();
    PasteCardView* card = view->cardList()->cardAt(0);
    ASSERT_TRUE(card);

    std::unique_ptr<QMenu> menu(card->makeContextMenu());
    QMenu* boards = nullptr;
    QAction* ocr = nullptr;
    for (QAction* action : menu->actions()) {
        // The boards are the only submenu looked for, so it is found by having a menu and not by
        // its title.
        if (action->menu())
            boards = action->menu();
        if (action->text() == "Copy Recognized Text (OCR)")
            ocr = action;
    }
    ASSERT_TRUE(boards);
    ASSERT_TRUE(ocr);
    QStringList boardTitles;
    for (QAction* action : boards->actions())
        boardTitles << action->text();
    EXPECT_EQ(boardTitles, (QStringList{"None / Remove", "", QString::fromUtf8("📚 Books"), "Work"}));
    // Entry 0 takes the clip off its board, 1 has no title, 2 is Books and 3 is Work.
    boards->actions()[3]->trigger();
    EXPECT_EQ(manager->items()[0].collectionID, work.id);

    // Copying recognized text is not a use of the clip, so the count is read before and compared
    // after.
    const qint64 uses = manager->items()[0].useCount;
    ocr->trigger();
    EXPECT_EQ(pasteboard.string(), QString("Invoice 42"));
    EXPECT_EQ(sounds.played, QStringList{"Purr"});
    EXPECT_EQ(manager->items()[0].useCount, uses);
}

// Written with the alpha in front, so two colours that differ only in opacity do not compare
// equal, and a failed check prints readable values.
std::string hex(const QColor& color)
{
    return color.name(QColor::HexArgb).toStdString();
}

// Lightness of the lightest and the darkest pixel.
std::pair<float, float> lightnessRange(const QImage& image)
{
    // Each starts at the far end, so the first pixel replaces both. An image without pixels gives
    // 0 and 1, which passes neither of the contrast checks below.
    float lightest = 0;
    float darkest = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const float lightness = image.pixelColor(x, y).lightnessF();
            lightest = std::max(lightest, lightness);
            darkest = std::min(darkest, lightness);
        }
    }
    return {lightest, darkest};
}

// The shelf as the application hosts it: built on its own, then put into
// the host's panel.
PasteShelfView* PasteShelfViewTest::shelfInHost(QWidget& host)
{
    host.setAttribute(Qt::WA_DontShowOnScreen);
    // Adding it to the layout makes the host its parent, so the host deletes it and the test must
    // not.
    auto* view = new PasteShelfView(*manager, QStringLiteral("Editor"), {}, *services);
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(view);
    view->setFixedSize(1200, 280);
    return view;
}

TEST_F(PasteShelfViewTest, SearchFieldAndScrollBarsFollowTheShelfsAppearance)
{
    setClips({"alpha", "beta"});
    QWidget host;
    PasteShelfView* view = shelfInHost(host);
    host.show();
    settle(*view);
    QLineEdit* field = view->searchField();
    QWidget* box = field->parentWidget();
    const QList<QScrollBar*> bars = view->findChildren<QScrollBar*>();
    // Two scrolling areas with a horizontal and a vertical bar each make at least four.
    ASSERT_GE(bars.size(), 4) << "the card row's and the board strip's";

    // Switching back and forth: palettes fixed at one moment would stay behind.
    for (const QString& appearance : {darkAppearanceName, lightAppearanceName, darkAppearanceName}) {
        SCOPED_TRACE(appearance.toStdString());
        // The appearance is set on the host, not on the shelf, so the shelf's widgets have to pick
        // it up from the window they were put into.
        setWidgetAppearance(host, appearance);
        const QPalette wanted = appearancePalette(appearance);
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::PlaceholderText})
            EXPECT_EQ(hex(field->palette().color(role)), hex(wanted.color(role))) << role;
        for (QScrollBar* bar : bars) {
            for (const QPalette::ColorRole role :
                 {QPalette::Window, QPalette::Button, QPalette::Light, QPalette::Mid, QPalette::Dark, QPalette::Shadow})
                EXPECT_EQ(hex(bar->palette().color(role)), hex(wanted.color(role))) << role;
        }

        // What is drawn: the typed text stands out from the box, and the field
        // lays no fill of its own over the box's.
        field->setText(QStringLiteral("WWWW"));
        const QImage drawn = box->grab().toImage();
        // The picture is of the whole box, so the field's rectangle is mapped into the box before
        // that part is cut out.
        const QRect inField(field->mapTo(box, QPoint(0, 0)), field->size());
        const auto [lightest, darkest] = lightnessRange(drawn.copy(inField));
        // In the dark appearance the letters are the lightest pixels, in the light one the
        // darkest, so a different end of the range is checked in each.
        if (appearance == darkAppearanceName)
            EXPECT_GT(lightest, 0.7f);
        else
            EXPECT_LT(darkest, 0.3f);
        // Both points lie to the right of the short text: one just inside the field, the other in
        // the box's padding outside it. If the field painted a background of its own, the two
        // would differ.
        const QPoint fieldPoint(inField.right() - 2, inField.center().y());
        const QPoint padPoint(box->width() - 5, inField.center().y());
        EXPECT_EQ(hex(drawn.pixelColor(fieldPoint)), hex(drawn.pixelColor(padPoint)));
        field->clear();
    }
}

TEST_F(PasteShelfViewTest, NewPinboardNameFieldFollowsAChangeOfAppearanceWhileOpen)
{
    QWidget host;
    PasteShelfView* view = shelfInHost(host);
    setWidgetAppearance(host, lightAppearanceName);
    host.show();
    // The dialog opens in the light appearance and stays open. The switch to dark and back then
    // has to reach a widget that already exists.
    view->model().openNewCollectionDialog();
    settle(*view);
    view->finishTransitions();
    NewPinboardDialog* dialog = view->newPinboardDialog();
    ASSERT_TRUE(dialog);
    for (const QString& appearance : {darkAppearanceName, lightAppearanceName}) {
        SCOPED_TRACE(appearance.toStdString());
        setWidgetAppearance(host, appearance);
        EXPECT_EQ(hex(dialog->nameField()->palette().color(QPalette::Text)),
                  hex(Color::labelColor().resolved(appearance)));
        EXPECT_EQ(hex(dialog->nameField()->palette().color(QPalette::Base)),
                  hex(Color::dsShelfSurface().resolved(appearance)));
    }
}

TEST_F(PasteShelfViewTest, CardTextStandsOutFromItsBodyInEitherAppearance)
{
    const struct {
        const char* source;
    } sources[] = {{"Notes"}, {"Text Editor"}};
    for (const auto& source : sources) {
        for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
            SCOPED_TRACE(std::string(source.source) + " " + appearance.toStdString());
            QWidget host;
            setWidgetAppearance(host, appearance);
            ClipboardItem item = clip("Meeting notes\n\nDiscuss the roadmap for next quarter", 5);
            item.sourceAppName = QString::fromLatin1(source.source);
            auto* card = new PasteCardView(item, *manager, false, QStringLiteral("Editor"), {}, *services, &host);
            const QImage body = card->bodyWidget()->grab().toImage();
            // Taken 3 pixels in from the lower right corner, which the short text does not reach,
            // so it gives the colour of the surface behind the text.
            const float surface = body.pixelColor(body.width() - 3, body.height() - 3).lightnessF();
            // Counts pixels whose lightness is more than 0.45 away from the surface, lighter or
            // darker, so one rule serves both appearances. Asking for over 40 of them needs whole
            // letters and not a few stray pixels.
            int strong = 0;
            for (int y = 0; y < body.height(); ++y) {
                for (int x = 0; x < body.width(); ++x)
                    strong += std::abs(body.pixelColor(x, y).lightnessF() - surface) > 0.45f;
            }
            EXPECT_GT(strong, 40) << "text pixels against the surface";
        }
    }
}

TEST_F(PasteShelfViewTest, GalleryWithoutACompositor)
{
    QList<ClipboardItem> items{clip("Meeting notes\n\nDiscuss the roadmap", 990), clip("sk_live_1234567890", 980)};
    items[1].isSensitive = true;
    manager->setItems(items);
    privacySettings->setHideSensitiveClips(true);
    const auto make = [&]() -> QWidget* {
        auto* view = new PasteShelfView(*manager, QStringLiteral("Text Editor"), PasteShelfView::Callbacks{},
                                        *services);
        view->refreshNow();
        return view;
    };
    // Hides the fixture's settle() inside this test, because the renderer hands over a plain
    // QWidget. The cast holds since make() builds nothing but shelves.
    const auto settle = [](QWidget* widget) {
        auto* view = static_cast<PasteShelfView*>(widget);
        view->refreshNow();
        view->finishTransitions();
    };
    for (const QString& path : test::renderWithoutCompositor("shelf-no-compositor", QSize(1000, 280), make, settle)) {
        ASSERT_FALSE(path.isEmpty());
        // The strip around the card is opaque too.
        const QImage picture(path);
        // Two opposite corners are looked at; with no compositor to blend the panel, a pixel with
        // alpha below 255 there would mean that the shelf left part of its window unpainted.
        EXPECT_EQ(qAlpha(picture.pixel(2, 2)), 255) << path.toStdString();
        EXPECT_EQ(qAlpha(picture.pixel(picture.width() - 2, picture.height() - 2)), 255) << path.toStdString();
    }
}

TEST_F(PasteShelfViewTest, GalleryOfTheShelf)
{
    ClipboardCollection work;
    work.name = QStringLiteral("Work");
    work.colorHex = QStringLiteral("FF9500");
    ClipboardCollection books;
    books.name = QStringLiteral("Reading");
    books.colorHex = QStringLiteral("34C759");
    manager->setCollections({work, books});
    QList<ClipboardItem> items;
    // Takes an age in seconds and turns it into a time before 1000. It returns the index and not a
    // reference, because a later append may move the clips in memory.
    const auto add = [&](const QString& content, ClipboardType type, double age) {
        ClipboardItem item = clip(content, 1000 - age);
        item.type = type;
        items.append(item);
        return qsizetype(items.size() - 1);
    };
    const auto text = add("Meeting notes\n\nDiscuss the roadmap for next quarter\nand the hiring plan",
                          ClipboardType::text, 30);
    items[text].sourceAppName = QStringLiteral("Notes");
    items[text].isPinned = true;
    add("mailto:ann@example.com", ClipboardType::text, 120);
    const auto link = add("https://github.com/pindra/pindra", ClipboardType::link, 400);
    items[link].extras.edit().linkTitle = QStringLiteral("Pindra on GitHub");
    const auto code = add("fn main() {\n    println!(\"hello\");\n}", ClipboardType::code, 3600);
    items[code].language = QStringLiteral("rust");
    add("#1877F2", ClipboardType::color, 7200);
    add("/home/ann/Documents/report.pdf\n/home/ann/Documents/notes.txt", ClipboardType::file, 90000);
    add("Image Content", ClipboardType::image, 100000);
    const auto secret = add("sk_live_1234567890", ClipboardType::text, 200000);
    items[secret].isSensitive = true;
    items[0].collectionID = work.id;
    manager->setItems(items);
    privacySettings->setHideSensitiveClips(true);

    // Runs anew for each picture, so a search or an open dialog in one does not carry over to the
    // next.
    const auto make = [&]() -> QWidget* {
        PasteShelfView::Callbacks callbacks;
        auto* view = new PasteShelfView(*manager, QStringLiteral("Text Editor"), callbacks, *services);
        view->refreshNow();
        return view;
    };
    // Runs once the shelf is on screen (which selects the first card).
    const auto after = [](std::function<void(PasteShelfView&)> change) {
        // Wraps a change to a shelf into the form the renderer takes. An empty change is allowed
        // and skipped, as for the plain "shelf" picture.
        return [change](QWidget* widget) {
            auto* view = static_cast<PasteShelfView*>(widget);
            if (change)
                change(*view);
            QCoreApplication::processEvents();
            view->refreshNow();
            // The resting state: no timed wait follows.
            view->finishTransitions();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // A dialog still fading in would make the picture depend on timing, so it has to be
            // fully present. The pictures without a dialog skip this check.
            if (NewPinboardDialog* dialog = view->newPinboardDialog()) {
                EXPECT_TRUE(dialog->isVisible());
                EXPECT_DOUBLE_EQ(overlayEffect(dialog)->presence(), 1.0);
            }
            EXPECT_TRUE(view->leavingOverlays().isEmpty());
        };
    };
    // The sizes are used twice, for rendering and for checking the result. The empty shelf gets
    // its look from a search that no clip matches, not from an empty history.
    const struct {
        QString name;
        QSize size;
        std::function<void(PasteShelfView&)> change;
    } pictures[] = {
        {"shelf", {1400, 280}, {}},
        {"shelf-preview",
         {1400, 280},
         [](PasteShelfView& view) {
             // Card 3 is the code clip, after the note, the mail address and the link.
             view.model().setSelectedIndex(3);
             view.model().setShowQuickLook(true);
         }},
        {"shelf-new-pinboard",
         {1400, 280},
         [](PasteShelfView& view) {
             view.model().openNewCollectionDialog();
             view.model().setNewCollectionName(QStringLiteral("Travel"));
         }},
        {"shelf-empty", {900, 280}, [](PasteShelfView& view) { view.model().setSearchText(QStringLiteral("zzz")); }},
    };
    for (const auto& picture : pictures) {
        EXPECT_TRUE(gallery::checkPictures(
            gallery::renderBoth(picture.name, make, picture.size, after(picture.change), gallery::Settle::byPrepare),
            picture.size))
            << picture.name.toStdString();
    }
}

} // namespace
} // namespace pindra
