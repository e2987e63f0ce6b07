/*
 * Builds the dashboard frame, clip cards, masks, board tiles, the icon picker, form controls and
 * clip images from fixed sample data and draws them as light and dark PNGs. Each test gives
 * gallery::renderBoth a factory that runs once per appearance, so it must return a new parentless
 * widget at each call; the canvas's layout adopts that widget and it dies with the canvas. Data
 * the factories capture by reference is therefore declared outside them and outlives both runs.
 * The checks afterwards only prove that something was drawn and that the two pictures differ; how
 * it looks is for a person to judge.
 */
#include "Gallery.h"

#include "core/PrivacySettings.h"
#include "platform/fake/InMemoryPreferences.h"
#include "support/HistoryFixture.h"
#include "ui/BoardGlyph.h"
#include "ui/BoardIconPicker.h"
#include "ui/ClipCardChrome.h"
#include "ui/ClipImage.h"
#include "ui/DSButtons.h"
#include "ui/DSDropDown.h"
#include "ui/Painting.h"
#include "ui/DSSelection.h"
#include "ui/DashboardShell.h"
#include "ui/SensitiveMask.h"
#include "support/Transitions.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace pindra {
namespace {

// Delivers the enter event straight to the widget, so no real pointer has to move. sendEvent
// returns after the event was handled and does not take ownership, which is why the event can live
// on the stack. No leave event is sent here afterwards.
void hover(QWidget* widget)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(widget, &enter);
}

// No widget size is passed on, so the light and dark pictures are compared only with each other in
// size. EXPECT lets a test go on after a bad pair, so the icon picker test still renders its
// second icon when the first fails.
void expectPictures(const QStringList& paths)
{
    EXPECT_TRUE(gallery::checkPictures(paths));
}

// Text in the label colour of the appearance it is drawn in.
class Text : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // The colour is resolved at paint time because the label is built before it joins a canvas,
    // and the canvas carries the appearance. The base class must paint last, since it takes the
    // text colour from the palette set just before.
    void paintEvent(QPaintEvent* event) override
    {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, Color::labelColor().resolved(this));
        setPalette(colours);
        QLabel::paintEvent(event);
    }
};

QLabel* textLabel(const QString& words)
{
    auto* label = new Text(words);
    label->setWordWrap(true);
    label->setMargin(12);
    return label;
}

// The dashboard frame: backdrop, rail, sidebar rows and the content card.
QWidget* dashboard()
{
    auto* shell = new DashboardShell;
    auto* row = new QHBoxLayout(shell);
    row->setContentsMargins(8, 12, 12, 12);
    row->setSpacing(8);

    auto* rail = new QVBoxLayout;
    rail->setSpacing(6);
    // Clips sets the first flag, Boards a red colour, Pinned the second flag and Search nothing,
    // so each variation can be compared with a plain button.
    RailButtonFields clips{"Clips", "doc.on.doc", std::nullopt, true, false, std::nullopt, std::nullopt};
    RailButtonFields boards{"Boards", "square.grid.2x2", std::nullopt, false, false, Color::dsRed(), std::nullopt};
    RailButtonFields pinned{"Pinned", "pin.fill", std::nullopt, false, true, std::nullopt, std::nullopt};
    RailButtonFields search{"Search", "magnifyingglass", std::nullopt, false, false, std::nullopt, std::nullopt};
    for (const RailButtonFields& fields : {clips, boards, pinned, search})
        rail->addWidget(new RailButton(fields, {}));
    // The stretch takes the spare height and keeps the buttons packed at the top.
    rail->addStretch();
    row->addLayout(rail);

    auto* sidebar = new QVBoxLayout;
    sidebar->setSpacing(2);
    // Sets the fields the sample rows have in common. The accessory and the icon tint keep their
    // defaults unless a row changes them afterwards, as the locked one does.
    const auto nav = [](QString title, QString icon, qint64 count, bool selected, bool targeted) {
        NavRowFields fields;
        fields.title = std::move(title);
        fields.icon = std::move(icon);
        fields.count = count;
        fields.isSelected = selected;
        fields.isTargeted = targeted;
        return fields;
    };
    // Between them the rows cover a selected row with a five-digit count, a plain one, a drop
    // target, a hovered one with emoji, accessory and tint, and one with no icon and a count of
    // zero.
    sidebar->addWidget(new DSNavRow(nav("All clips", "doc.on.doc", 12345, true, false), {}));
    sidebar->addWidget(new DSNavRow(nav("Links", "link", 42, false, false), {}));
    sidebar->addWidget(new DSNavRow(nav("Drop here", "folder.fill", 7, false, true), {}));
    // The emoji lies beyond 16 bits, so it is one UCS-4 unit going in but two QChars in the
    // string; the length 1 counts the input.
    NavRowFields locked = nav("Secrets", QString::fromUcs4(U"\U0001F511", 1), 3, false, false);
    locked.accessory = "lock.fill";
    locked.iconTint = Color::dsAmber();
    auto* hovered = new DSNavRow(locked, {});
    sidebar->addWidget(hovered);
    sidebar->addWidget(new DSNavRow(nav("Empty board", "", 0, false, false), {}));
    sidebar->addStretch();
    // A layout cannot be given a fixed width, so the sidebar's layout is wrapped in a widget that
    // can.
    auto* sidebarBox = new QWidget;
    sidebarBox->setLayout(sidebar);
    sidebarBox->setFixedWidth(230);
    row->addWidget(sidebarBox);

    // With the only stretch factor in the row, the card takes the width that is left: 660 less 20
    // for margins, 16 for the two gaps and 230 for the sidebar makes 394, shared with the rail.
    row->addWidget(new DashboardCardChrome(dashboardCardFill(), textLabel("Content area of the dashboard")), 1);
    shell->setFixedSize(660, 320);
    // Done while building, so both pictures get the hovered row. As no prepare step is passed for
    // this sheet, render takes the picture without its 400 ms wait.
    hover(hovered);
    return shell;
}

TEST(GalleryComponentsTest, dashboardShell)
{
    expectPictures(gallery::renderBoth("dashboard-shell", dashboard));
}

TEST(GalleryComponentsTest, clipCards)
{
    expectPictures(gallery::renderBoth(
        "clip-cards",
        [] {
            auto* box = new QWidget;
            auto* row = new QHBoxLayout(box);
            row->setSpacing(18);
            const struct {
                const char* label;
                bool selected;
                bool pinned;
                bool hovered;
            } cards[] = {{"Plain", false, false, false},
                         {"Selected", true, false, false},
                         {"Pinned", false, true, false},
                         {"Hovered", false, false, true}};
            for (const auto& c : cards) {
                auto* card = new ClipCardChrome(c.selected, c.pinned, textLabel(c.label));
                card->setFixedSize(120, 80);
                // Carries the flag from the factory to the prepare step below, which is handed
                // nothing but the finished box.
                card->setProperty("hovered", c.hovered);
                row->addWidget(card);
            }
            return box;
        },
        {},
        [](QWidget* box) {
            // Hovered once shown, the hover brought to rest.
            for (auto* card : box->findChildren<ClipCardChrome*>()) {
                if (card->property("hovered").toBool())
                    hover(card);
            }
            // Must come after the hovers, as it settles what they started. Settle::byPrepare makes
            // render skip its timed wait, so a transition still running here would be caught
            // halfway.
            test::finishTransitions(box);
        },
        gallery::Settle::byPrepare));
}

TEST(GalleryComponentsTest, sensitiveMask)
{
    InMemoryPreferences preferences;
    PrivacySettings privacy(preferences);
    ClipboardItem item;
    // Both masks share this one sensitive item and differ in their text and in the flag passed
    // after the item.
    item.isSensitive = true;
    expectPictures(gallery::renderBoth("sensitive-mask", [&] {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->addWidget(new SensitiveMask(textLabel("sk-live-0123456789"), item, true, privacy));
        auto* secret = textLabel("password: hunter2\nserver: db.internal.example\nuser: admin");
        column->addWidget(new SensitiveMask(secret, item, false, privacy));
        // Gives the word-wrapped labels a definite width to wrap at; with the canvas margins the
        // picture is 352 pixels wide.
        box->setFixedWidth(320);
        return box;
    }));
}

TEST(GalleryComponentsTest, boardGlyphsAndTiles)
{
    expectPictures(gallery::renderBoth("board-tiles", [] {
        auto* box = new QWidget;
        auto* grid = new QGridLayout(box);
        grid->setSpacing(12);
        // Besides ordinary pairs there is an empty icon, a colour that is not hex, one with eight
        // digits and a symbol name that does not exist. The test asks only that the sheet is
        // drawn, not which fallback appears.
        const std::pair<QString, QString> tiles[] = {
            {"folder.fill", "1877F2"},
            {QString::fromUcs4(U"\U0001F525", 1), "F97316"},
            {"", "10B981"},
            {"star.fill", "zzz"},
            {"link", "8B5CF680"},
            {"no.such.symbol", "EC4899"},
        };
        int column = 0;
        // One pair feeds both widgets of a column: the tile takes the hex text itself, the glyph
        // below it the colour boardTint makes of that text.
        for (const auto& [icon, hex] : tiles) {
            grid->addWidget(new BoardIconTile(icon, hex, 56), 0, column);
            grid->addWidget(new BoardGlyph(icon, boardTint(hex), 12), 1, column, Qt::AlignCenter);
            ++column;
        }
        return box;
    }));
}

TEST(GalleryComponentsTest, boardIconPicker)
{
    for (const QString& icon : {QStringLiteral("star.fill"), QString::fromUcs4(U"\U0001F525", 1)}) {
        // The picker reads and writes these two strings through the getter and setter lambdas,
        // which hold references, so they must outlive renderBoth. Being declared inside the loop,
        // they start afresh for each icon.
        QString boardIcon = icon;
        QString colorHex = "F97316";
        // The file name is made from this name and the appearance, so a shared name would let the
        // emoji pictures overwrite the symbol ones.
        const QString name = icon == "star.fill" ? "board-icon-picker-symbols" : "board-icon-picker-emoji";
        expectPictures(gallery::renderBoth(
            name,
            [&] {
                return new BoardIconPicker({[&] { return boardIcon; }, [&](const QString& t) { boardIcon = t; }},
                                           {[&] { return colorHex; }, [&](const QString& t) { colorHex = t; }});
            },
            QSize(340, 230)));
    }
}

// One drop-down, one segmented control and the filled buttons, enabled and
// disabled, with the three text colours on the window's canvas.
TEST(GalleryComponentsTest, designControls)
{
    expectPictures(gallery::renderBoth(
        "design-controls",
        [] {
            auto* box = new QWidget;
            auto* grid = new QGridLayout(box);
            grid->setSpacing(12);
            auto* dropDown = new DSDropDown(QStringLiteral("Keep history for"));
            dropDown->addItems({QStringLiteral("Unlimited"), QStringLiteral("1 Year"), QStringLiteral("1 Month")});
            auto* off = new DSDropDown(QStringLiteral("Off"));
            off->addItem(QStringLiteral("Disabled"));
            off->setEnabled(false);
            grid->addWidget(dropDown, 0, 0);
            grid->addWidget(off, 0, 1);
            grid->addWidget(new DSSegmented({{0, QStringLiteral("Symbols"), std::nullopt},
                                             {1, QStringLiteral("Emoji"), std::nullopt}},
                                            0, false),
                            0, 2);
            int column = 0;
            // Each style gets a column of its own, with the enabled button in row 1 directly above
            // the disabled one in row 2.
            for (const DSButtonStyle& style : {DSButtonStyle::accent(false, DSButtonSize::regular),
                                               DSButtonStyle::destructive(false, DSButtonSize::regular),
                                               DSButtonStyle::primary(false, DSButtonSize::regular)}) {
                grid->addWidget(new DSButton(QStringLiteral("Enabled"), style), 1, column);
                auto* disabled = new DSButton(QStringLiteral("Disabled"), style);
                disabled->setEnabled(false);
                grid->addWidget(disabled, 2, column);
                ++column;
            }
            grid->addWidget(new DSText(QStringLiteral("Primary text"), systemFont(11), Color::labelColor()), 3, 0);
            grid->addWidget(new DSText(QStringLiteral("Secondary text"), systemFont(11), Color::secondaryLabelColor()),
                            3, 1);
            grid->addWidget(new DSText(QStringLiteral("Tertiary text"), systemFont(11), Color::tertiaryLabelColor()), 3,
                            2);
            return box;
        },
        QSize(460, 200)));
}

class GalleryImagesTest : public test::HistoryFixture { };

TEST_F(GalleryImagesTest, clipImages)
{
    auto manager = makeManager();
    // A new QImage has undefined pixels; the gradient below covers the whole rectangle, so none of
    // them remain. The painter's block closes before the image is encoded, which ends the painting
    // first.
    QImage picture(160, 100, QImage::Format_RGB32);
    {
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 160, 100);
        gradient.setColorAt(0, QColor(24, 119, 242));
        gradient.setColorAt(1, QColor(245, 158, 11));
        painter.fillRect(picture.rect(), gradient);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, because a buffer has no file suffix to tell it from.
    picture.save(&buffer, "PNG");
    ClipboardItem still = clip("still", 1);
    still.type = ClipboardType::image;
    // Stored under the name the clip itself gives, as ClipImage is handed only the manager and the
    // clip.
    writeFile("Media/" + *still.imageFileName(), bytes);

    // A GIF of one frame still takes the animated path and shows the badge.
    QByteArray gif("GIF89a\x02\x00\x02\x00\x80\x00\x00\x18\x77\xf2\xf5\x9e\x0b"
                   "\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x84\x51\x00\x3b",
                   32);
    ClipboardItem animated = clip("gif", 2);
    animated.type = ClipboardType::image;
    writeFile("Media/" + *animated.imageFileName(), gif);

    expectPictures(gallery::renderBoth("clip-images", [&] {
        auto* box = new QWidget;
        auto* row = new QHBoxLayout(box);
        // The 160 by 100 picture matches neither the 160 by 120 box nor the square one, so both
        // content modes have to deal with a difference in proportions.
        auto* fit = new ClipImage(*manager, still, ContentMode::fit);
        fit->setFixedSize(160, 120);
        auto* fill = new ClipImage(*manager, still, ContentMode::fill);
        fill->setFixedSize(120, 120);
        auto* moving = new ClipImage(*manager, animated, ContentMode::fit);
        moving->setFixedSize(120, 120);
        row->addWidget(fit);
        row->addWidget(fill);
        row->addWidget(moving);
        return box;
    }));
}

} // namespace
} // namespace pindra
