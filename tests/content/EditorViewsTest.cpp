#include "content/views/ClipEditSheet.h"
#include "content/ClipTextLimit.h"
#include "content/views/CreateClipModalView.h"
#include "content/views/EditorControls.h"
#include "content/views/LinkCardView.h"
#include "content/views/LinkPreviewThumbnail.h"
#include "content/views/QRCodeSheet.h"
#include "content/views/TagFlowLayout.h"
#include "core/PrivacySettings.h"
#include "platform/fake/FakeAppearance.h"
#include "platform/fake/FakeFileChooser.h"
#include "platform/fake/ScriptedLanguageModel.h"
#include "platform/linux/UnavailableLanguageModel.h"
#include "support/HistoryFixture.h"
#include "ui/DSButtons.h"
#include "ui/DSSelection.h"
#include "ui/Gallery.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QAccessible>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace pindra;
using namespace pindra::test;

namespace {

void expectWritten(const QStringList& paths)
{
    ASSERT_EQ(paths.size(), 2);
    for (const QString& path : paths) {
        ASSERT_FALSE(path.isEmpty());
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
}

void settle(QWidget* = nullptr)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void render(const char* name, const std::function<QWidget*()>& make, const std::function<void(QWidget*)>& prepare = {})
{
    expectWritten(gallery::renderBoth(
        QString::fromLatin1(name), make, {},
        [prepare](QWidget* widget) {
            if (prepare)
                prepare(widget);
            settle();
        },
        gallery::Settle::byPrepare));
}

QImage pagePicture(QSize size, QColor top, QColor bottom)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QColor(255, 255, 255, 200));
    painter.setFont(systemFont(40, QFont::Bold));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Release notes"));
    return image;
}

QImage siteIcon()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(36, 41, 47));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(4, 4, 56, 56);
    return image;
}

class EditorViewsTest : public HistoryFixture {
protected:
    std::unique_ptr<ClipboardManager> manager = makeManager();
    UnavailableLanguageModel noModel;
    ScriptedLanguageModel scripted;
    FakePasteboard clipboard;
    PrivacySettings privacy{preferences};
    std::vector<std::unique_ptr<ScriptedLanguageModel>> models;

    // One model per picture: each sheet gets its own script.
    ScriptedLanguageModel& freshModel()
    {
        models.push_back(std::make_unique<ScriptedLanguageModel>());
        return *models.back();
    }

    ClipboardItem stored(const QString& content, ClipboardType type, std::optional<QString> title = std::nullopt)
    {
        ClipboardItem item = clip(content, 10);
        item.type = type;
        item.extras.edit().title = title;
        QList<ClipboardItem> items = manager->items();
        items.prepend(item);
        manager->setItems(items);
        return item;
    }
    void boards()
    {
        ClipboardCollection work;
        work.name = QStringLiteral("Work");
        work.icon = QStringLiteral("briefcase.fill");
        ClipboardCollection trips;
        trips.name = QStringLiteral("Trips");
        trips.icon = QStringLiteral("\U0001F30D");
        manager->setCollections({work, trips});
    }
};

// MARK: - Gallery

TEST_F(EditorViewsTest, GalleryOfTheEditSheet)
{
    const ClipboardItem text = stored(QStringLiteral("Hi team,\n\nthe release is on friday. please check teh notes "
                                                     "before standup and let me know if anything is missing."),
                                      ClipboardType::text, QStringLiteral("Release note"));
    const ClipboardItem code = stored(QStringLiteral("func greet(_ name: String) -> String {\n    return \"Hello, "
                                                     "\\(name)!\"\n}"),
                                      ClipboardType::code);
    const ClipboardItem image = stored(QStringLiteral("Image Content"), ClipboardType::image);
    render("clip-edit-text", [&] { return new ClipEditSheet(*manager, noModel, text, {}); });
    render("clip-edit-code", [&] { return new ClipEditSheet(*manager, noModel, code, {}); });
    render("clip-edit-rename", [&] { return new ClipEditSheet(*manager, noModel, image, {}); });

    // A rewrite under way after one that came back, and one that failed.
    render("clip-edit-running", [&] {
        ScriptedLanguageModel& model = freshModel();
        model.setHolding(true);
        model.answer(QStringLiteral("Hi team,\n\nThe release is on Friday. Please check the notes before "
                                    "stand-up and let me know if anything is missing."));
        auto* sheet = new ClipEditSheet(*manager, model, text, {});
        sheet->model().runAI(ClipAIAction::fixGrammar);
        model.releaseNext();
        sheet->model().runAI(ClipAIAction::summarise);
        return sheet;
    });
    render("clip-edit-failed", [&] {
        ScriptedLanguageModel& model = freshModel();
        model.setHolding(true);
        model.fail(Error{QStringLiteral("Model"), 2, QStringLiteral("The model stopped before it finished.")});
        auto* sheet = new ClipEditSheet(*manager, model, text, {});
        sheet->model().runAI(ClipAIAction::shorten);
        model.releaseNext();
        return sheet;
    });
}

TEST_F(EditorViewsTest, GalleryOfTheNewClipCard)
{
    boards();
    render("new-clip-empty", [&] { return new CreateClipModalView(*manager, std::nullopt, {}); });
    render("new-clip-text", [&] {
        auto* card = new CreateClipModalView(*manager, manager->collections().first().id, {});
        card->textEditor()->setPlainText(QStringLiteral("Meeting moved to 3 pm \U0001F4C5\nRoom 4B, same link."));
        return card;
    });
    render("new-clip-code", [&] {
        auto* card = new CreateClipModalView(*manager, std::nullopt, {});
        card->model().setSelectedCategory(NewClipCategory::code);
        card->model().setSelectedLanguage(QStringLiteral("Python"));
        card->codeEditor()->setPlainText(QStringLiteral("def total(rows):\n    return sum(r.amount for r in rows)\n"));
        return card;
    });
    render("new-clip-too-long", [&] {
        auto* card = new CreateClipModalView(*manager, std::nullopt, {});
        card->textEditor()->setPlainText((QString(79, 'a') + QLatin1Char('\n')).repeated(2501));
        return card;
    });
    render("new-clip-color", [&] {
        auto* card = new CreateClipModalView(*manager, std::nullopt, {});
        card->model().setSelectedCategory(NewClipCategory::color);
        card->model().setHexString(QStringLiteral("#0EA5E9"));
        return card;
    });
    render("new-clip-link", [&] {
        auto* card = new CreateClipModalView(*manager, manager->collections().last().id, {});
        card->model().setSelectedCategory(NewClipCategory::link);
        card->model().setLinkURL(QStringLiteral("intranet"));
        card->model().suggestTitle();
        return card;
    });
}

TEST_F(EditorViewsTest, GalleryOfTheLinkViews)
{
    const LinkPreview preview = *LinkPreview::fromURLString(
        QStringLiteral("https://github.com/pindra/pindra/releases"));
    const QString title = QStringLiteral("Release 2.4: faster search, smart boards and a new shelf for everyone");
    const QString summary = QStringLiteral(
        "Search is now twice as fast on large histories. Smart boards gather clips by rule, and the shelf keeps "
        "your stack within reach while you paste into another window.");
    render("link-card-compact", [&] {
        auto* card = new LinkCardView(preview, title, summary, QStringLiteral("GitHub"), {}, siteIcon(), false);
        card->setFixedWidth(320);
        return card;
    });
    render("link-card-loading", [&] {
        auto* card = new LinkCardView(preview, preview.title, std::nullopt, std::nullopt, {}, {}, true);
        card->setFixedWidth(320);
        return card;
    });
    render("link-card-wide", [&] {
        auto* card = new LinkCardView(preview, title, summary, QStringLiteral("GitHub"),
                                      pagePicture({1200, 628}, QColor(24, 119, 242), QColor(139, 92, 246)), siteIcon(),
                                      false);
        card->setFixedWidth(320);
        return card;
    });
}

// The tile of a link without a page image, as drawn on a white page and on
// the dark page: the faint tint of the host, its kind symbol in the host's
// hue never under 10 points, the site icon on a neutral tile, and an edge.
TEST_F(EditorViewsTest, LinkTilesWithoutAPageImage)
{
    const LinkPreview preview = *LinkPreview::fromURLString(QStringLiteral("https://github.com/pindra"));
    const auto draw = [&](const QString& appearance, int side, const QImage& icon) {
        gallery::Canvas canvas(appearance, Color(Color::white().light(), QColor(24, 24, 27)));
        auto* layout = new QVBoxLayout(&canvas);
        layout->setContentsMargins(4, 4, 4, 4);
        auto* tile = new LinkPreviewThumbnail(preview, 2, true, {}, icon);
        tile->setFixedSize(side, side);
        layout->addWidget(tile);
        canvas.show();
        QCoreApplication::processEvents();
        return canvas.grab().toImage().copy(4, 4, side, side);
    };
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6
               && std::abs(a.blue() - b.blue()) <= 6;
    };
    const auto over = [](const QColor& ground, const QColor& ink, qreal alpha) {
        return QColor::fromRgbF(ground.redF() * (1 - alpha) + ink.redF() * alpha,
                                ground.greenF() * (1 - alpha) + ink.greenF() * alpha,
                                ground.blueF() * (1 - alpha) + ink.blueF() * alpha);
    };
    for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
        SCOPED_TRACE(appearance.toStdString());
        const QColor page = appearance == lightAppearanceName ? QColor(Qt::white) : QColor(24, 24, 27);
        const QColor ink = linkSymbolColor(preview).resolved(appearance);
        for (const int side : {64, 16}) {
            SCOPED_TRACE(side);
            const QImage tile = draw(appearance, side, {});
            // The tint, faint, in the corner the symbol leaves free.
            EXPECT_TRUE(near(tile.pixelColor(2, 2), over(page, linkTileTint(preview), kLinkTintOpacity)))
                << tile.pixelColor(2, 2).name().toStdString();
            // The symbol in the host's hue, as wide as its point size asks:
            // the pixels standing out from the tint, its strongest one in the ink.
            const QColor ground = tile.pixelColor(2, 2);
            int left = side;
            int right = -1;
            QColor strongest = ground;
            const auto distance = [](const QColor& a, const QColor& b) {
                return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            };
            for (int y = 2; y < side - 2; ++y) {
                for (int x = 2; x < side - 2; ++x) {
                    const QColor seen = tile.pixelColor(x, y);
                    if (distance(seen, ground) < 60)
                        continue;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    if (distance(seen, ground) > distance(strongest, ground))
                        strongest = seen;
                }
            }
            ASSERT_GE(right, left) << "no symbol";
            EXPECT_LE(std::abs(strongest.hsvHue() - ink.hsvHue()), 12)
                << strongest.name().toStdString() << " " << ink.name().toStdString();
            // Deeper than the tint in light, brighter in dark.
            EXPECT_EQ(strongest.valueF() < ground.valueF(), appearance == lightAppearanceName);
            EXPECT_GE(right - left + 1, int(IconRegistry::sideForPointSize(linkSymbolPoints(side)) * 0.5));
        }
        EXPECT_EQ(linkSymbolPoints(16), 10.0) << "the symbol's floor";
        // A site icon sits on the neutral tile, whose edge shows on the page.
        const QImage withIcon = draw(appearance, 64, siteIcon());
        EXPECT_TRUE(near(withIcon.pixelColor(32, 4), linkIconTileFill().resolved(appearance)));
        if (appearance == lightAppearanceName) {
            EXPECT_LT(withIcon.pixelColor(32, 0).lightnessF(), withIcon.pixelColor(32, 4).lightnessF())
                << "no edge around a white tile on a white page";
        }
    }
    for (const QString& name : {QStringLiteral("link-tile-symbol"), QStringLiteral("link-tile-site-icon")}) {
        const bool icon = name.endsWith("icon");
        QStringList paths;
        for (const QString& appearance : {lightAppearanceName, darkAppearanceName}) {
            paths << gallery::render(
                name, appearance,
                [&] {
                    auto* row = new QWidget;
                    auto* line = new QHBoxLayout(row);
                    for (const int side : {64, 36, 16}) {
                        auto* tile = new LinkPreviewThumbnail(preview, side / 6.0, true, {},
                                                              icon ? siteIcon() : QImage());
                        tile->setFixedSize(side, side);
                        line->addWidget(tile, 0, Qt::AlignVCenter);
                    }
                    return row;
                },
                {}, {}, Color(Color::white().light(), QColor(24, 24, 27)));
        }
        expectWritten(paths);
    }
}

TEST_F(EditorViewsTest, GalleryOfTheQRCodeSheet)
{
    render("qr-code-sheet",
           [&] { return new QRCodeSheet(QStringLiteral("https://example.com/menu?table=12"), {}, clipboard); });
    render("qr-code-too-long", [&] { return new QRCodeSheet(QString(3000, QLatin1Char('x')), {}, clipboard); });
    ClipboardItem secret = stored(QStringLiteral("ghp_9f8e7d6c5b4a3210fedcba9876543210abcd"), ClipboardType::text);
    secret.isSensitive = true;
    render("qr-code-masked", [&] { return new QRCodeSheet(secret.content, {}, clipboard, &privacy, secret); });
}

TEST_F(EditorViewsTest, GalleryOfTheTagFlow)
{
    render("tag-flow", [] {
        auto* box = new QWidget();
        box->setFixedWidth(260);
        auto* flow = new TagFlowLayout(5, box);
        for (const char* name : {"work", "invoices", "q3", "follow up", "design review", "clients", "urgent", "a"}) {
            auto* chip = new DSButton(QString::fromLatin1(name), DSButtonStyle::secondary(false, DSButtonSize::small));
            flow->addWidget(chip);
        }
        return box;
    });
}

// MARK: - Behaviour

TEST_F(EditorViewsTest, TheFlowWrapsChipsAtTheirIdealSizes)
{
    QWidget box;
    auto* flow = new TagFlowLayout(8, &box);
    QList<QWidget*> chips;
    for (int i = 0; i < 3; ++i) {
        auto* chip = new QWidget();
        chip->setFixedSize(40, 20);
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        flow->addWidget(chip);
        chips << chip;
    }
    EXPECT_EQ(flow->heightForWidth(100), 48);
    flow->setGeometry(QRect(0, 0, 100, 48));
    EXPECT_EQ(chips[1]->geometry(), QRect(48, 0, 40, 20));
    EXPECT_EQ(chips[2]->geometry(), QRect(0, 28, 40, 20));

    // A hidden chip takes neither room nor spacing.
    chips[1]->hide();
    EXPECT_EQ(flow->heightForWidth(100), 20);
    flow->setGeometry(QRect(0, 0, 100, 20));
    EXPECT_EQ(chips[2]->geometry(), QRect(48, 0, 40, 20));
}

TEST_F(EditorViewsTest, TheEditSheetBindsItsModel)
{
    const ClipboardItem item = stored(QStringLiteral("draft"), ClipboardType::code, QStringLiteral("Old"));
    int done = 0;
    ClipEditSheet sheet(*manager, noModel, item, [&] { ++done; });
    EXPECT_EQ(sheet.width(), 540);
    EXPECT_EQ(sheet.contentEditor()->font().family(), monospacedSystemFont(13).family());
    EXPECT_FALSE(sheet.aiMenuButton()->isEnabled());
    EXPECT_EQ(sheet.aiCaption()->text(), *sheet.model().unavailableReason());
    EXPECT_TRUE(sheet.undoButton()->isHidden());

    sheet.show();
    sheet.contentEditor()->setFocus();
    sheet.contentEditor()->moveCursor(QTextCursor::End);
    // Return breaks the line in the editor; straight quotes and hyphens stay as typed.
    QTest::keyClick(sheet.contentEditor(), Qt::Key_Return);
    QTest::keyClicks(sheet.contentEditor(), QStringLiteral("\"a\" -- b"));
    EXPECT_EQ(sheet.model().content(), QStringLiteral("draft\n\"a\" -- b"));
    EXPECT_EQ(done, 0);

    sheet.contentEditor()->selectAll();
    QTest::keyClick(sheet.contentEditor(), Qt::Key_Delete);
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    QTest::keyClicks(sheet.contentEditor(), QStringLiteral("new"));
    QTest::keyClick(sheet.contentEditor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(manager->items().first().content, QStringLiteral("new"));
}

TEST_F(EditorViewsTest, EscapeCancelsTheEditSheet)
{
    const ClipboardItem item = stored(QStringLiteral("draft"), ClipboardType::image);
    ClipEditDialog dialog(*manager, noModel, item, {});
    EXPECT_EQ(dialog.sheet()->width(), 400);
    EXPECT_FALSE(dialog.sheet()->contentEditor());
    dialog.show();
    QTest::keyClicks(dialog.sheet()->titleField(), QStringLiteral("Chart"));
    QTest::keyClick(dialog.sheet()->titleField(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(manager->items().first().extras->title);
}

TEST_F(EditorViewsTest, TheRewriteOverlayShowsItsProgressText)
{
    const ClipboardItem item = stored(QStringLiteral("text"), ClipboardType::text);
    scripted.setHolding(true);
    scripted.answer(QStringLiteral("Text."));
    ClipEditSheet sheet(*manager, scripted, item, {});
    sheet.show();
    ASSERT_EQ(sheet.aiMenu()->actions().size(), 6);
    sheet.aiMenu()->actions()[1]->trigger();
    EXPECT_TRUE(sheet.progressOverlay()->isVisible());
    EXPECT_TRUE(sheet.contentEditor()->isReadOnly());
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    scripted.releaseNext();
    EXPECT_FALSE(sheet.progressOverlay()->isVisible());
    EXPECT_EQ(sheet.contentEditor()->toPlainText(), QStringLiteral("Text."));
    EXPECT_TRUE(sheet.undoButton()->isVisible());
    sheet.undoButton()->click();
    EXPECT_EQ(sheet.contentEditor()->toPlainText(), QStringLiteral("text"));
}

TEST_F(EditorViewsTest, TheNewClipCardSavesFromTheKeyboardOnlyWhenItCan)
{
    boards();
    int dismissed = 0;
    CreateClipModalView card(*manager, manager->collections().first().id, [&] { ++dismissed; });
    card.show();
    settle();
    EXPECT_EQ(card.width(), CreateClipModalView::kWidth);
    EXPECT_EQ(card.boardMenu()->currentText(), QStringLiteral("Work"));
    EXPECT_EQ(card.boardMenu()->itemText(2), QStringLiteral("\U0001F30D Trips"));
    EXPECT_FALSE(card.saveButton()->isEnabled());
    QTest::keyClick(card.textEditor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dismissed, 0);

    QTest::keyClicks(card.textEditor(), QStringLiteral("a  b"));
    QTest::keyClick(card.textEditor(), Qt::Key_Return);
    QTest::keyClicks(card.textEditor(), QStringLiteral("c"));
    EXPECT_EQ(card.countText()->text(), QStringLiteral("6 characters \u00B7 3 words"));
    EXPECT_TRUE(card.saveButton()->isEnabled());
    QTest::keyClick(card.textEditor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dismissed, 1);
    ASSERT_EQ(manager->items().size(), 1);
    EXPECT_EQ(manager->items().first().content, QStringLiteral("a  b\nc"));
    EXPECT_EQ(manager->items().first().collectionID, manager->collections().first().id);
}

TEST_F(EditorViewsTest, TheNewClipCardSaysWhenItsTextIsTooLong)
{
    CreateClipModalView card(*manager, std::nullopt, {});
    card.show();
    settle();
    EXPECT_TRUE(card.limitNoticeText()->isHidden());
    // In lines, as pasted text mostly is: one line of this length takes the
    // editor seconds to lay out, and the limit counts characters either way.
    const QString tooLong = QString(QStringLiteral("%1\n").arg(QString(79, 'a'))).repeated(kClipTextLimit / 80 + 1);
    ASSERT_GT(tooLong.size(), kClipTextLimit);
    for (const NewClipCategory category : {NewClipCategory::text, NewClipCategory::code}) {
        card.model().setSelectedCategory(category);
        (category == NewClipCategory::text ? card.textEditor() : card.codeEditor())->setPlainText(tooLong);
        settle();
        EXPECT_FALSE(card.limitNoticeText()->isHidden());
        EXPECT_EQ(card.limitNoticeText()->text(), QStringLiteral("That text is too long to save as a clip."));
        EXPECT_FALSE(card.saveButton()->isEnabled());
    }
    card.codeEditor()->setPlainText(QStringLiteral("short"));
    settle();
    EXPECT_TRUE(card.limitNoticeText()->isHidden());
    EXPECT_TRUE(card.saveButton()->isEnabled());
}

TEST_F(EditorViewsTest, TheNewClipCardFollowsItsCategoryAndHeight)
{
    CreateClipModalView card(*manager, std::nullopt, {});
    card.show();
    settle();
    const int textHeight = card.height();
    card.categoryControl()->setSelection(int(NewClipCategory::color));
    Q_EMIT card.categoryControl()->selectionChanged(int(NewClipCategory::color));
    settle();
    EXPECT_TRUE(card.hexField()->isVisible());
    EXPECT_FALSE(card.textEditor()->isVisible());
    EXPECT_NE(card.height(), textHeight);
    EXPECT_EQ(card.hexField()->parentWidget()->width(), 110);

    QTest::keyClicks(card.hexField(), QStringLiteral("x"));
    card.hexField()->selectAll();
    QTest::keyClicks(card.hexField(), QStringLiteral("ff0000"));
    EXPECT_EQ(card.model().selectedColor(), QColor(255, 0, 0));
    EXPECT_EQ(card.hexField()->text(), QStringLiteral("#FF0000"));

    card.colorWell()->click();
    ASSERT_TRUE(card.colorWell()->panel());
    EXPECT_FALSE(card.colorWell()->panel()->testOption(QColorDialog::ShowAlphaChannel));
    card.colorWell()->panel()->setCurrentColor(QColor(0, 128, 255));
    EXPECT_EQ(card.hexField()->text(), QStringLiteral("#0080FF"));
    card.colorWell()->panel()->close();

    QTest::keyClick(card.hexField(), Qt::Key_Escape);
}

TEST_F(EditorViewsTest, TheSuggestButtonFollowsTheAddress)
{
    CreateClipModalView card(*manager, std::nullopt, {});
    card.model().setSelectedCategory(NewClipCategory::link);
    card.show();
    EXPECT_FALSE(card.suggestButton()->isEnabled());
    QTest::keyClicks(card.urlField(), QStringLiteral("   "));
    EXPECT_FALSE(card.suggestButton()->isEnabled());
    card.urlField()->clear();
    QTest::keyClicks(card.urlField(), QStringLiteral("word"));
    card.suggestButton()->click();
    EXPECT_TRUE(card.fetchErrorText()->isVisible());
    card.urlField()->selectAll();
    QTest::keyClicks(card.urlField(), QStringLiteral("example.com/blog/my-first-post"));
    card.suggestButton()->click();
    EXPECT_FALSE(card.fetchErrorText()->isVisible());
    EXPECT_EQ(card.urlField()->text(), QStringLiteral("https://example.com/blog/my-first-post"));
    EXPECT_EQ(card.linkTitleField()->text(), QStringLiteral("My First Post"));
}

TEST_F(EditorViewsTest, TheLinkCardChoosesItsLayoutAndItsTexts)
{
    const LinkPreview preview = *LinkPreview::fromURLString(QStringLiteral("https://github.com/pindra"));
    LinkCardView card(preview, QStringLiteral("Pindra"), QString(), QString(), {}, {}, true);
    EXPECT_FALSE(card.isWide());
    EXPECT_EQ(card.texts().siteName, preview.host);
    EXPECT_FALSE(card.texts().host);
    EXPECT_FALSE(card.texts().summary);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(card.thumbnail())->text(QAccessible::Name),
              QStringLiteral("Link preview for github.com"));
    card.show();
    EXPECT_TRUE(card.spinner()->isVisible());

    const LinkCardTexts named = linkCardTexts(preview, QStringLiteral("GitHub"), QStringLiteral("Code"));
    EXPECT_EQ(named.siteName, QStringLiteral("GitHub"));
    EXPECT_EQ(named.host, QStringLiteral("\u00B7 ") + preview.host);

    for (bool reduceMotion : {true, false}) {
        FakeAppearance appearance(false, reduceMotion);
        Appearance::setShared(&appearance);
        card.setImage({});
        card.setImage(pagePicture({400, 200}, Qt::blue, Qt::red));
        EXPECT_TRUE(card.isWide());
        EXPECT_FALSE(card.spinner()->isVisible()); // the spinner belongs to the compact card
        ASSERT_TRUE(card.layoutAnimation());
        EXPECT_EQ(card.layoutAnimation()->kind, reduceMotion ? Animation::Kind::easeOut : Animation::Kind::spring);
        Appearance::setShared(nullptr);
    }
}

TEST_F(EditorViewsTest, TheQRSheetClosesOnReturnAndSavesWhereItIsTold)
{
    int done = 0;
    QTemporaryDir dir;
    QRCodeSheet sheet(
        QStringLiteral("https://example.com"), [&] { ++done; }, clipboard);
    FakeFileChooser chooser;
    sheet.setFileChooser(&chooser);
    sheet.show();
    // Cancelled: nothing is written.
    sheet.saveButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(chooser.requests.size(), 1);
    EXPECT_EQ(chooser.requests[0].proposedName, QStringLiteral("QR Code.png"));
    EXPECT_EQ(chooser.requests[0].patterns, QStringList{QStringLiteral("*.png")});
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    // The chosen file is written once the chooser answers, not before.
    chooser.choice = dir.filePath(QStringLiteral("code.png"));
    sheet.saveButton()->click();
    EXPECT_FALSE(QFile::exists(*chooser.choice));
    QCoreApplication::processEvents();
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("code.png"))).size(), sheet.model().image().size());
    sheet.copyButton()->click();
    EXPECT_EQ(sheet.copyButton()->text(), QStringLiteral("Copied"));
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(done, 1);

    // One byte past what a code holds: the message instead of the code.
    QRCodeSheet tooLong(QString(kQRCodeCapacityBytes + 1, QLatin1Char('x')), {}, clipboard);
    EXPECT_EQ(tooLong.tooLongText()->text(), QStringLiteral("This clip is too long for a QR code."));
    EXPECT_FALSE(tooLong.tooLongText()->isHidden());
    EXPECT_TRUE(tooLong.codeView()->isHidden());
    EXPECT_FALSE(tooLong.saveButton()->isEnabled());
    EXPECT_FALSE(tooLong.copyButton()->isEnabled());
    QRCodeSheet fits(QString(kQRCodeCapacityBytes, QLatin1Char('x')), {}, clipboard);
    EXPECT_TRUE(fits.tooLongText()->isHidden());
}

TEST_F(EditorViewsTest, AMaskedQRSheetExposesOnlyTheMask)
{
    ClipboardItem secret = stored(QStringLiteral("ghp_9f8e7d6c5b4a3210fedcba9876543210abcd"), ClipboardType::text);
    secret.isSensitive = true;
    QRCodeSheet sheet(secret.content, {}, clipboard, &privacy, secret);
    EXPECT_FALSE(sheet.textLine()->text().contains(QLatin1String("ghp_")));
    EXPECT_FALSE(sheet.textLine()->accessibleName().contains(QLatin1String("ghp_")));
    EXPECT_FALSE(sheet.copyButton()->isEnabled());
    privacy.revealClip(secret.id);
    EXPECT_EQ(sheet.textLine()->accessibleName(), secret.content);
    EXPECT_TRUE(sheet.copyButton()->isEnabled());
}

} // namespace
