// The detail pane's action row, Actions card and kind sections as widgets:
// what a click runs, how they follow the stored clip, what screen readers
// hear, and their pictures in build/gallery.

#include "dashboard/views/detail/actions/ActionsPanelView.h"
#include "dashboard/views/detail/actions/ClipActionRowView.h"
#include "dashboard/views/detail/actions/KindSections.h"

#include "core/PrivacySettings.h"
#include "dashboard/ClipDisplayTexts.h"
#include "ui/ClipImage.h"
#include "ui/DSButtons.h"
#include "ui/Gallery.h"
#include "ui/SensitiveMask.h"

#include "dashboard_actions/ActionTestSupport.h"
#include "support/HistoryFixture.h"
#include "support/Images.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

namespace pindra {

namespace {

using test::HistoryFixture;

// Drives the detail pane's widgets over a clipboard manager with handlers that only record, so a
// test clicks a button and then compares the strings in ran and menus. Clips enter through store
// and change through update. The widgets are expected to follow the manager while they live, so
// tests read their buttons again after a change. The gallery tests further down reuse the same
// set-up to render whole columns in light and dark.
class DetailActionsViewTest : public HistoryFixture {
protected:
    // Members are initialised before SetUp runs, so whatever makeManager and preferences need must
    // be ready when the base class constructor ends.
    std::unique_ptr<ClipboardManager> manager = makeManager();
    PrivacySettings privacy{preferences};
    QStringList ran;
    QStringList menus;

    // The lambdas capture this, so a widget holding these handlers must not outlive the test
    // object. The tests keep their widgets local to the test body.
    DetailActionHandlers handlers()
    {
        DetailActionHandlers h;
        // The action is recorded as its enum number, so expected strings such as "row 2 Image"
        // depend on the order of the Action values. The content is substituted last, so a percent
        // sign in it can't be taken for a placeholder.
        h.rowAction = [this](ClipActionButton::Action action, const ClipboardItem& item) {
            ran << QStringLiteral("row %1 %2").arg(int(action)).arg(item.content);
        };
        h.panelAction = [this](const ActionsPanelRow& row, const ClipboardItem& item) {
            ran << row.title + " " + item.content;
        };
        // One entry is added so that a test can see that the menu it gets back is the one filled
        // here.
        h.fillMenu = [this](QMenu& menu, const ActionsPanelRow& row, const ClipboardItem&) {
            menus << row.title;
            menu.addAction(QStringLiteral("UPPERCASE"));
        };
        return h;
    }

    // Puts the clip in front of those already stored. Changes made to the returned clip afterwards
    // have to be passed to update before the manager knows of them.
    ClipboardItem store(ClipboardItem item)
    {
        QList<ClipboardItem> items = manager->items();
        items.prepend(item);
        manager->setItems(items);
        return item;
    }
    static ClipboardItem clip(ClipboardType type, const QString& content) { return test::clipOf(type, content); }
    // Replaces the stored clip with the same id and keeps its place in the list. An id that isn't
    // stored changes no clip, so store has to come first.
    void update(const ClipboardItem& item)
    {
        QList<ClipboardItem> items = manager->items();
        for (ClipboardItem& stored : items) {
            if (stored.id == item.id)
                stored = item;
        }
        manager->setItems(items);
    }
};

// The title has to match exactly, including the single ellipsis character of menu rows. A miss
// records a failure that names the title and returns null, without ending the test.
ActionRowButton* rowButton(const ActionsPanelView& panel, const QString& title)
{
    for (ActionRowButton* button : panel.buttons()) {
        if (button->row().title == title)
            return button;
    }
    ADD_FAILURE() << "no row " << title.toStdString();
    return nullptr;
}

// Every name, description and value screen readers get from the widget and
// everything inside it, hidden widgets included.
QStringList spokenTexts(QWidget* root)
{
    QStringList texts;
    // findChildren searches all levels but leaves out the widget it is called on, hence the root
    // is added by hand.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        if (!node)
            continue;
        for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
            texts << node->text(kind);
        // Tool tips are gathered too, so text that appears on hover is held to the same checks as
        // spoken text.
        texts << widget->toolTip();
    }
    // An empty QString equals a null one, so this drops both kinds and leaves only texts that say
    // something.
    texts.removeAll(QString());
    return texts;
}

TEST_F(DetailActionsViewTest, RowsRunTheirActionOrOpenTheirMenu)
{
    const ClipboardItem item = store(clip(ClipboardType::text, "hello"));
    ActionsPanelView panel(*manager, &privacy, item, handlers());
    rowButton(panel, "Copy in UPPERCASE")->click();
    rowButton(panel, "Paste into Current App")->click();
    EXPECT_EQ(ran, QStringList({"Copy in UPPERCASE hello", "Paste into Current App hello"}));

    // Menu rows go through fillMenu and not panelAction. The test carries on straight after click,
    // so the menu has to open without waiting for a choice.
    rowButton(panel, "Transform text…")->click();
    rowButton(panel, "Share…")->click();
    EXPECT_EQ(menus, QStringList({"Transform text…", "Share…"}));
    ASSERT_NE(panel.lastMenu(), nullptr);
    EXPECT_EQ(panel.lastMenu()->actions().size(), 1);
    // A menu row runs nothing by itself.
    EXPECT_EQ(ran.size(), 2);
}

// A row whose subtitle shows the start of what it copies is described to
// screen readers by all of it.
TEST_F(DetailActionsViewTest, RowDescriptionsAreWhole)
{
    // At 50 characters this is longer than the subtitle keeps. A text short enough to fit would
    // make the size comparison below fail.
    const QString text = QStringLiteral("the meeting moves to thursday at noon in room four");
    const ClipboardItem item = store(clip(ClipboardType::text, text));
    ActionsPanelView panel(*manager, &privacy, item, handlers());
    ActionRowButton* upper = rowButton(panel, "Copy in UPPERCASE");
    ASSERT_NE(upper, nullptr);
    EXPECT_LT(upper->row().subtitle.size(), text.size());
    // The description is in capitals because it tells what the row would copy, not what is stored.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(upper)->text(QAccessible::Description), text.toUpper());
    EXPECT_EQ(rowButton(panel, "Paste into Current App")->accessibleDescription(), "Direct automatic Ctrl+V");
}

// The same panel object is kept throughout: first the stored clip changes, then the privacy state.
// Buttons are looked up again after each change, since a rebuilt panel may have replaced them.
TEST_F(DetailActionsViewTest, PanelFollowsRecognisedTextAndReveals)
{
    ClipboardItem image = clip(ClipboardType::image, "Image");
    image.isSensitive = true;
    image.extras.edit().barcodePayload = QStringLiteral("https://vault.example.com/k9Qz");
    store(image);
    ActionsPanelView panel(*manager, &privacy, image, handlers());
    EXPECT_EQ(panel.buttons().first()->row().title, "Extract Text from Image");
    // The QR payload is content as well, so while the clip is masked its row is described by the
    // mask text.
    EXPECT_EQ(rowButton(panel, "Copy QR Code Content")->accessibleDescription(), QString::fromUtf8(kMaskedText));

    image.extras.edit().extractedText = QStringLiteral("Total 12");
    // Editing the local clip isn't enough. The panel learns of the recognised text when the
    // manager's list is set, and its first row then turns from extracting into copying.
    update(image);
    EXPECT_EQ(panel.buttons().first()->row().title, "Copy Extracted Text");

    // Revealing touches only the privacy settings. The clip stays marked sensitive, yet its
    // payload may now be read out.
    privacy.revealClip(image.id);
    EXPECT_EQ(rowButton(panel, "Copy QR Code Content")->accessibleDescription(), *image.extras->barcodePayload);
    // The row acts on the clip as stored now.
    rowButton(panel, "Copy Extracted Text")->click();
    EXPECT_EQ(ran, QStringList({"Copy Extracted Text Image"}));
}

TEST_F(DetailActionsViewTest, AMaskedClipTellsScreenReadersNothingOfItsContent)
{
    // Each secret is a fragment that must not occur in any spoken text. Fragments are compared
    // without regard to case, so a lower-cased copy of the content is caught too.
    struct Case {
        ClipboardItem item;
        QStringList secrets;
    };
    // The link's title carries a secret of its own, so a title read out in place of the address
    // fails as well.
    ClipboardItem link = clip(ClipboardType::link, "https://vault.example.com/reset?token=k9Qz");
    link.extras.edit().linkTitle = QStringLiteral("Reset k9Qz");
    // The colour case also bans "rgb(" and "hsl(". A converted form such as rgb(18, 58, 188) would
    // give away #123abc without containing its hex digits.
    const QList<Case> cases{
        {link, {"vault", "k9Qz"}},
        {clip(ClipboardType::text, "k9qz@vault.example.org"), {"k9qz", "vault"}},
        {clip(ClipboardType::color, "#123abc"), {"123abc", "rgb(", "hsl("}},
        {clip(ClipboardType::file, "/home/ada/k9Qz/vault.kdbx"), {"k9Qz", "vault"}},
        {clip(ClipboardType::text, "password k9Qz"), {"password", "k9Qz"}},
    };
    // Taken by value because the sensitive flag is set on the copy while the list itself is const.
    for (Case c : cases) {
        c.item.isSensitive = true;
        store(c.item);
        // The host owns both views and is destroyed at the end of each round, so no view of an
        // earlier clip is left. It needn't be shown, since spokenTexts reads hidden widgets too.
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(new ClipActionRowView(*manager, c.item, DashboardCategory::all, handlers()));
        layout->addWidget(new ActionsSection(*manager, &privacy, c.item, handlers()));
        const QStringList spoken = spokenTexts(&host);
        // These two checks prove that texts were gathered at all. With an empty list the loops
        // below would pass without testing anything.
        EXPECT_TRUE(spoken.contains("Actions"));
        EXPECT_TRUE(spoken.contains("Share…"));
        for (const QString& secret : c.secrets) {
            for (const QString& text : spoken)
                EXPECT_FALSE(text.contains(secret, Qt::CaseInsensitive)) << text.toStdString();
        }
        // The QR action has to be missing for each masked clip, the link among them.
        EXPECT_FALSE(spoken.contains("Show QR Code"));
    }
}

TEST_F(DetailActionsViewTest, ActionRowRunsItsButtonsAndFollowsThePin)
{
    const ClipboardItem item = store(clip(ClipboardType::image, "Image"));
    ClipActionRowView row(*manager, item, DashboardCategory::all, handlers());
    QStringList names;
    // Name and tool tip are joined by a bar, so "Paste|" means a button with a visible label and
    // no tool tip, while "Pin|Pin" is a symbol whose tool tip repeats its name.
    for (DSButton* button : row.buttons())
        names << button->accessibleName() + "|" + button->toolTip();
    EXPECT_EQ(names, QStringList({"Paste|", "Copy|", "Pin|Pin", "Rename|Rename", "Move to Trash|Move to Trash"}));
    // Five controls and nothing more; the labelled two keep their symbols.
    EXPECT_EQ(row.findChildren<QAbstractButton*>().size(), 5);
    EXPECT_FALSE(row.buttons()[0]->symbol().isEmpty());
    EXPECT_FALSE(row.buttons()[1]->symbol().isEmpty());
    // It fits the detail column (340 points less its padding).
    EXPECT_LE(row.minimumSizeHint().width(), 300);

    // Pinned from the keyboard, the new pin button keeps the focus.
    row.setAttribute(Qt::WA_DontShowOnScreen);
    row.show();
    row.buttons()[2]->setFocus();
    // Checks the starting point: if the focus weren't on the pin button here, the check after
    // pinning would prove nothing.
    ASSERT_EQ(row.focusWidget(), row.buttons()[2]);
    // Pinning makes the row follow the stored clip, which may replace its buttons. The size is
    // asserted first because the third button is then read anew by index.
    manager->togglePin(item.id);
    ASSERT_EQ(row.buttons().size(), 5);
    DSButton* pin = row.buttons()[2];
    EXPECT_EQ(row.focusWidget(), pin);
    EXPECT_EQ(pin->accessibleName(), "Unpin");
    EXPECT_EQ(pin->symbol(), "pin.fill");
    EXPECT_EQ(pin->buttonStyle().tint, Color::dsAmber());

    // The handlers only record, so clicking Unpin or Move to Trash changes no clip, and the row
    // stays as it is while the loop runs through it.
    for (DSButton* button : row.buttons())
        button->click();
    EXPECT_EQ(ran, QStringList({"row 0 Image", "row 1 Image", "row 2 Image", "row 3 Image", "row 4 Image"}));
}

TEST_F(DetailActionsViewTest, TrashRowHoldsTwoButtonsOfEqualWidth)
{
    const ClipboardItem item = store(clip(ClipboardType::text, "old"));
    ClipActionRowView row(*manager, item, DashboardCategory::trash, handlers());
    // The row gets a fixed size and the waiting layout events are processed before any width is
    // read. Otherwise the widths might not yet be those of the final layout.
    row.resize(300, 40);
    row.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(row.buttons().size(), 2);
    EXPECT_EQ(row.buttons()[0]->text(), "Restore");
    EXPECT_EQ(row.buttons()[1]->text(), "Delete forever");
    // The labels differ in length, so equal widths show that the layout shares the space evenly
    // and doesn't follow the text.
    EXPECT_EQ(row.buttons()[0]->width(), row.buttons()[1]->width());
    EXPECT_EQ(row.findChildren<QAbstractButton*>().size(), 2);
}

TEST_F(DetailActionsViewTest, KindSectionsCopyWhatIsStored)
{
    QStringList copied;
    // The lambda refers to the local list, which is declared before the widgets and so is
    // destroyed after them.
    const auto copy = [&copied](const QString& text) { copied << text; };
    std::unique_ptr<QWidget> colour(makeColorFormatRow(clip(ClipboardType::color, "rgb(255, 0, 0)"), copy));
    colour->findChild<AccentTextButton*>()->click();

    ClipboardItem image = clip(ClipboardType::image, "Image");
    // The blank space around the text is there to be trimmed: the button has to copy "Total 12".
    image.extras.edit().extractedText = QStringLiteral("\n  Total 12 \n");
    ImagePreviewWithText preview(*manager, image, copy);
    preview.findChild<DSButton*>()->click();
    EXPECT_EQ(copied, QStringList({"rgb(255, 0, 0)", "Total 12"}));

    // Blank text shows the picture alone, until recognition stores a text.
    image.extras.edit().extractedText = QStringLiteral(" \n ");
    // This clip has to be in the manager, unlike the one before, because update only replaces a
    // clip that is already stored.
    store(image);
    ImagePreviewWithText bare(*manager, image, copy);
    EXPECT_EQ(bare.textBox(), nullptr);
    image.extras.edit().extractedText = QStringLiteral("Total 14");
    update(image);
    ASSERT_NE(bare.textBox(), nullptr);
    // The button is searched for inside the text box that has just appeared, so the click tests
    // the new box and not some other part of the preview.
    bare.textBox()->findChild<DSButton*>()->click();
    EXPECT_EQ(copied.last(), "Total 14");

    // Without a domain the subtitle falls back to a plain label, so no separator is left hanging.
    EXPECT_EQ(emailSectionSubtitle(""), "Email address");
    EXPECT_EQ(emailSectionSubtitle("example.org"), "Email · example.org");
}

TEST_F(DetailActionsViewTest, AnImageFilePlaysWhenAnimatedStandsStillOtherwiseAndIsLeftOutWhenUnreadable)
{
    writeFile("moving.gif", test::twoFrameGIF());
    // At 40 by 20 the picture is twice as wide as it is high, which is why a width of 200 has to
    // ask for a height of 100 below.
    writeFile("still.png", test::png(40, 20));
    writeFile("broken.png", "not a picture");
    std::unique_ptr<QWidget> moving(makeFileImagePreview(storePath("moving.gif")));
    ASSERT_NE(moving, nullptr);
    // The class of the returned widget tells the two cases apart: a file with several frames gets
    // the animated view, a single picture doesn't.
    EXPECT_NE(qobject_cast<AnimatedImageView*>(moving.get()), nullptr);
    std::unique_ptr<QWidget> still(makeFileImagePreview(storePath("still.png")));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(qobject_cast<AnimatedImageView*>(still.get()), nullptr);
    // A still picture keeps its proportions.
    EXPECT_EQ(still->heightForWidth(200), 100);
    // One file exists but can't be decoded, the other doesn't exist. Both give null, so a caller
    // has to check before adding the preview to a layout.
    EXPECT_EQ(makeFileImagePreview(storePath("broken.png")), nullptr);
    EXPECT_EQ(makeFileImagePreview(storePath("missing.png")), nullptr);
}

// A still or animated image file's picture has the pane's rounded corners:
// the corner of the drawn picture shows the page, its middle the picture.
TEST_F(DetailActionsViewTest, AnImageFilePictureIsClippedToItsRoundedRectangle)
{
    writeFile("still.png", test::png(300, 150));
    // The animated view draws any picture its movie reads, still ones too.
    auto animated = std::make_unique<AnimatedImageView>(storePath("still.png"));
    // A view constructed directly needs its radius set here, while makeFileImagePreview returns a
    // widget that is already rounded.
    animated->setCornerRadius(12);
    std::unique_ptr<QWidget> still(makeFileImagePreview(storePath("still.png")));
    ASSERT_NE(still, nullptr);
    for (QWidget* preview : {still.get(), static_cast<QWidget*>(animated.get())}) {
        SCOPED_TRACE(preview->metaObject()->className());
        // This is the picture's own size, so the picture fills the widget and each probed point
        // lies on it unless it is clipped away.
        preview->setFixedSize(300, 150);
        QImage drawn(preview->size(), QImage::Format_ARGB32);
        drawn.fill(Qt::white);
        // Only children are drawn along with the widget, not the window background, so clipped
        // corners keep the white filled in before.
        preview->render(&drawn, {}, {}, QWidget::DrawChildren);
        const QColor picture = QColor(Qt::darkCyan);
        // The middle and two opposite corners show the rounding. The point at (150, 0) lies on the
        // top edge between the corners and would be white if the picture were merely drawn
        // smaller.
        EXPECT_EQ(drawn.pixelColor(150, 75), picture);
        EXPECT_EQ(drawn.pixelColor(0, 0), QColor(Qt::white)) << "a square corner";
        EXPECT_EQ(drawn.pixelColor(299, 149), QColor(Qt::white)) << "a square corner";
        EXPECT_EQ(drawn.pixelColor(150, 0), picture) << "the edge between the corners is the picture's";
    }
    EXPECT_TRUE(gallery::checkPictures(gallery::renderBoth(
        "detail-image-file-preview", [&] { return makeFileImagePreview(storePath("still.png")); }, QSize(300, 150))));
}

// MARK: - Pictures

class DetailActionsGalleryTest : public DetailActionsViewTest {
protected:
    // The detail column: its width less the pane's padding, on its fill.
    static constexpr int kColumnWidth = 300;

    // Builds the column anew for each appearance and returns both results, light first.
    // kindSection is called on each build and so must return a new widget every time. Left empty,
    // it yields a column with only the action row and the Actions card.
    QStringList render(const QString& name, const ClipboardItem& item, DashboardCategory category,
                       std::function<QWidget*()> kindSection = {})
    {
        const Color background = Color::adaptive(Color::dsGray50(), Color(Color::rgb(0x14, 0x14, 0x16)));
        const auto make = [&]() -> QWidget* {
            auto* column = new QWidget;
            column->setFixedWidth(kColumnWidth);
            auto* layout = new QVBoxLayout(column);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(16);
            layout->addWidget(new ClipActionRowView(*manager, item, category, handlers()));
            // The preview, as the pane shows it: under the full mask while
            // the clip is masked.
            if (kindSection && item.isSensitive)
                layout->addWidget(new SensitiveMask(kindSection(), item, false, privacy));
            else if (kindSection)
                layout->addWidget(kindSection());
            layout->addWidget(new ActionsSection(*manager, &privacy, item, handlers()));
            // As tall as the column needs at its width, as in the pane's
            // scroll area (a window is held to the screen's height).
            column->setFixedHeight(column->hasHeightForWidth() ? column->heightForWidth(kColumnWidth)
                                                               : column->sizeHint().height());
            return column;
        };
        return {gallery::render(name, lightAppearanceName, make, {}, {}, background),
                gallery::render(name, darkAppearanceName, make, {}, {}, background)};
    }
};

TEST_F(DetailActionsGalleryTest, EveryKindLightAndDarkMaskedAndRevealed)
{
    ClipboardItem link = clip(ClipboardType::link, "https://www.example.com/docs/getting-started?utm_source=news");
    link.extras.edit().linkTitle = QStringLiteral("Getting started with the example toolkit");
    ClipboardItem image = clip(ClipboardType::image, "Image");
    image.extras.edit().extractedText = QStringLiteral("Invoice 2041\nTotal due: 128.40 EUR");
    image.extras.edit().barcodePayload = QStringLiteral("https://pay.example.com/i/2041");
    ClipboardItem bareImage = clip(ClipboardType::image, "Image");
    ClipboardItem code = clip(ClipboardType::code, "func greet() {\n    print(\"hi\")\n}");
    code.language = QStringLiteral("swift");
    // The last field says whether a section of the clip's own kind goes between the action row and
    // the Actions card.
    struct Kind {
        const char* name;
        ClipboardItem item;
        bool hasKindSection;
    };
    const QList<Kind> kinds{
        {"link", link, false},
        {"email", clip(ClipboardType::text, "ada.lovelace@analytical.example.org"), true},
        {"image", image, true},
        {"image-bare", bareImage, true},
        {"color", clip(ClipboardType::color, "#1877F2"), true},
        {"code", code, false},
        {"file", clip(ClipboardType::file, "/home/ada/Documents/Quarterly report (final).pdf"), false},
        {"text", clip(ClipboardType::text, "The quick brown fox jumps over the lazy dog, twice."), false},
    };
    for (const Kind& kind : kinds) {
        for (const bool sensitive : {false, true}) {
            ClipboardItem item = kind.item;
            // A new id for each variant makes the plain and the masked clip separate entries in
            // the manager, although both come from the same template.
            item.id = QUuid::createUuid();
            item.isSensitive = sensitive;
            if (item.type == ClipboardType::image) {
                // The file must be on disk under the clip's own image name before the preview is
                // built. The name is read after the id has been replaced, so it belongs to this
                // variant.
                const QImage picture = test::picture(640, 360);
                ASSERT_TRUE(picture.save(storePath("Media/" + *item.imageFileName()), "PNG"));
            }
            store(item);
            std::function<QWidget*()> section;
            if (kind.hasKindSection) {
                // Anything that is neither a colour nor an image is drawn as an email, so a
                // further kind with a section needs a branch of its own here.
                section = [this, item]() -> QWidget* {
                    if (item.type == ClipboardType::color)
                        return makeColorFormatRow(item, {});
                    if (item.type == ClipboardType::image)
                        return new ImagePreviewWithText(*manager, item, {});
                    // The domain is everything after the first @, here "analytical.example.org".
                    return makeEmailSection(item.content, item.content.section(u'@', 1));
                };
            }
            // The name keeps the variants apart, as in "detail-actions-link" and
            // "detail-actions-link-masked". Two kinds with one name would share their pictures.
            const QString name = QStringLiteral("detail-actions-%1%2")
                                     .arg(QString::fromUtf8(kind.name), sensitive ? "-masked" : "");
            EXPECT_TRUE(gallery::checkPictures(render(name, item, DashboardCategory::all, section)))
                << name.toStdString();
        }
    }
    // The pointer over a row tints its symbol.
    const ClipboardItem hovered = store(clip(ClipboardType::code, "let x = 1"));
    const auto makePanel = [&]() -> QWidget* {
        auto* section = new ActionsSection(*manager, &privacy, hovered, handlers());
        section->setFixedWidth(kColumnWidth);
        return section;
    };
    // The enter event is sent straight to the first button, so no real pointer is needed. The cast
    // holds because this is only used with makePanel, which returns an ActionsSection.
    const auto hover = [](QWidget* section) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(static_cast<ActionsSection*>(section)->panel()->buttons().first(), &enter);
    };
    const QStringList states{gallery::render("detail-actions-hover", lightAppearanceName, makePanel, {}, hover),
                             gallery::render("detail-actions-hover", darkAppearanceName, makePanel, {}, hover)};
    EXPECT_TRUE(gallery::checkPictures(states));

    // Here the category makes the difference, not the clip: the trash row is drawn for an ordinary
    // text clip, without a kind section.
    const ClipboardItem trashed = store(clip(ClipboardType::text, "An old note"));
    EXPECT_TRUE(gallery::checkPictures(render("detail-actions-trash", trashed, DashboardCategory::trash)));
}

} // namespace
} // namespace pindra
