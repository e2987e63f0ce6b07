/*
 * Draws the colour tokens, button styles, clipboard panel, labels and selection controls as
 * sheets, each saved in a light and a dark picture that are then checked. The builder functions
 * return new parentless widgets, because gallery::render calls its factory once per appearance and
 * its canvas takes the widget over. States such as selected, checked or disabled are set while a
 * sheet is built. Hovered and pressed are applied by a prepare step once the sheet is shown, after
 * which render waits 400 ms for the transitions to end. clipRow is shared by the panel and the
 * selection sheet.
 */
#include "Gallery.h"

#include "ui/DSButtons.h"
#include "ui/DSLabels.h"
#include "ui/DSPanel.h"
#include "ui/DSSelection.h"
#include "ui/KeyGlyphs.h"
#include "ui/Painting.h"
#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QIcon>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QImage>

namespace pindra {
namespace {

// The palette and the adaptive tokens as swatches, with a few symbols.
class TokenSwatches : public QWidget {
public:
    // The widget has no layout to derive a size hint from, so the size is fixed by hand to fit
    // what paintEvent draws: fourteen swatches end at x = 8 + 13 * 39 + 32 = 547, and the symbols
    // end at y = 164.
    TokenSwatches() { setFixedSize(560, 200); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Looked up at each paint rather than in the constructor, since the widget joins the
        // canvas that carries the appearance only after it was built.
        const QString appearance = appearanceName(this);
        const Color colors[] = {
            Color::dsAccent(),
            Color::dsAccentDeep(),
            Color::dsGray50(),
            Color::dsGray100(),
            Color::dsGray200(),
            Color::dsGray300(),
            Color::dsGray700(),
            Color::dsGray800(),
            Color::dsGray850(),
            Color::dsGray900(),
            Color::dsGray950(),
            Color::dsGray975(),
            Color::dsIndigo(),
            Color::dsViolet(),
            Color::dsSky(),
            Color::dsSkyDeep(),
            Color::dsGreen(),
            Color::dsAmber(),
            Color::dsCream(),
            Color::dsBrown(),
            Color::dsRed(),
            Color::dsBorder(),
            Color::dsSubtleFill(),
            Color::dsAccentTint(),
            Color::dsHoverFill(),
            Color::dsShelfSurface(),
            Color::dsPanelFill(),
            Color::dsBackdropTop(),
            Color::dsBackdropMiddle(),
            Color::dsBackdropBottom(),
            Color::dsGlowBlue(),
            Color::dsGlowSky(),
            Color::dsInk(),
            Color::dsInkSecondary(),
            Color::dsInkFaint(),
            Color::dsGlassFill(),
            Color::dsGlassFillFaint(),
            Color::dsWindowBackground(),
        };
        int i = 0;
        for (const Color& color : colors) {
            // Fourteen cells to a row, 39 pixels apart; i = 15 is column 1 of row 1 and lands at
            // (47, 47). The 38 colours fill three rows, down to y = 118. From the 43rd colour on,
            // a fourth row would span 125 to 157 and run into the symbols at 140, which would then
            // have to move down.
            const QRectF cell(8 + (i % 14) * 39, 8 + (i / 14) * 39, 32, 32);
            // The outline keeps a swatch visible when its fill matches the canvas, as the window
            // background does.
            painter.setPen(QPen(Color::dsBorder().resolved(appearance), 1));
            painter.setBrush(color.resolved(appearance));
            painter.drawRoundedRect(cell, 6, 6);
            ++i;
        }
        const char* symbols[] = {"doc.on.doc",        "pin.fill", "magnifyingglass",
                                 "xmark.circle.fill", "link",     "folder.fill"};
        int x = 8;
        for (const char* symbol : symbols) {
            IconRegistry::paint(painter, QRectF(x, 140, 24, 24), QString::fromLatin1(symbol),
                                Color::labelColor().resolved(appearance));
            x += 36;
        }
    }
};

TEST(GalleryTest, tokens)
{
    EXPECT_TRUE(
        gallery::checkPictures(gallery::renderBoth(QStringLiteral("tokens"), [] { return new TokenSwatches; })));
}

// A failed check does not end the test, so the buttons test still writes its remaining sheets when
// one of them is bad.
void expectGalleryPictures(const QStringList& paths)
{
    EXPECT_TRUE(gallery::checkPictures(paths));
}

// Every button style in each size, then at rest, hovered, pressed and disabled.
QWidget* buttonSheet(const std::function<void(DSButton*, int column)>& setState)
{
    auto* sheet = new QWidget;
    auto* grid = new QGridLayout(sheet);
    grid->setSpacing(10);
    // Each entry holds a function of the size instead of a finished style, because the loop below
    // makes every style anew for small, regular and large.
    const std::pair<const char*, std::function<DSButtonStyle(DSButtonSize)>> styles[] = {
        {"Primary", [](DSButtonSize s) { return DSButtonStyle::primary(false, s); }},
        {"Accent", [](DSButtonSize s) { return DSButtonStyle::accent(false, s); }},
        {"Secondary", [](DSButtonSize s) { return DSButtonStyle::secondary(false, s); }},
        {"Delete", [](DSButtonSize s) { return DSButtonStyle::destructive(false, s); }},
        {"Ghost", [](DSButtonSize s) { return DSButtonStyle::ghost(s); }},
    };
    int row = 0;
    for (const auto& [label, make] : styles) {
        int column = 0;
        for (DSButtonSize size : {DSButtonSize::small, DSButtonSize::regular, DSButtonSize::large}) {
            auto* button = new DSButton(QString::fromLatin1(label), make(size));
            // Only the regular size, in the middle column, gets a symbol, so each style is seen
            // with and without one.
            if (column == 1)
                button->setSymbol(QStringLiteral("doc.on.doc"));
            grid->addWidget(button, row, column++);
            // Calling an empty std::function throws, so a sheet that needs no extra state can pass
            // {}.
            if (setState)
                setState(button, column);
        }
        ++row;
    }
    // After the loop row is 5, one past the five styles. The four icon buttons fill that row, and
    // the full-width button spans all four columns of row 6.
    int column = 0;
    for (const char* symbol : {"xmark", "pin.fill", "trash", "magnifyingglass"}) {
        // Of the four icon buttons only the last, the magnifying glass, is given a colour; the
        // others pass nullopt.
        auto* button = new DSButton(
            QString(), DSButtonStyle::icon(28, column == 3 ? std::optional(Color::dsAccent()) : std::nullopt));
        button->setSymbol(QString::fromLatin1(symbol));
        grid->addWidget(button, row, column++);
        if (setState)
            setState(button, column);
    }
    auto* wide = new DSButton(QStringLiteral("Full width"), DSButtonStyle::primary(true, DSButtonSize::small));
    grid->addWidget(wide, row + 1, 0, 1, 4);
    return sheet;
}

// Sends the enter event directly to one widget, which allows many to be hovered at the same time,
// something a real pointer cannot do. The event has been handled when this returns.
void hoverWidget(QWidget* widget)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &enter);
}

TEST(GalleryTest, buttons)
{
    expectGalleryPictures(gallery::renderBoth(QStringLiteral("buttons-rest"), [] { return buttonSheet({}); }));
    expectGalleryPictures(gallery::renderBoth(
        QStringLiteral("buttons-hovered"), [] { return buttonSheet({}); }, {},
        [](QWidget* sheet) {
            // The search is recursive and goes by type, so it also finds the icon buttons and the
            // full-width one. The pressed sheet relies on the same search.
            for (DSButton* button : sheet->findChildren<DSButton*>())
                hoverWidget(button);
        }));
    expectGalleryPictures(gallery::renderBoth(
        QStringLiteral("buttons-pressed"), [] { return buttonSheet({}); }, {},
        [](QWidget* sheet) {
            // Holds the button down without a mouse event, and nothing releases it before the
            // picture is taken.
            for (DSButton* button : sheet->findChildren<DSButton*>())
                button->setDown(true);
        }));
    expectGalleryPictures(gallery::renderBoth(QStringLiteral("buttons-disabled"), [] {
        QWidget* sheet = buttonSheet({});
        // Qt disables the children along with their parent, so one call on the sheet covers every
        // button.
        sheet->setEnabled(false);
        return sheet;
    }));
}

// A row of a clip list: check box, text and its quick-paste key.
QWidget* clipRow(const QString& text, int number, bool selected, bool checked)
{
    // The row is given a builder instead of a finished widget, and the builder is told whether the
    // row is hovered. It captures by value, so the text and the flags remain valid if it is called
    // after clipRow has returned.
    return new DSListRow(selected, checked, 8, [=](bool hovering) {
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(8, 6, 8, 6);
        row->addWidget(new DSCheckbox(checked));
        row->addWidget(new DSText(text, systemFont(12), Color::labelColor()));
        // Pushes what follows to the right edge, so the keycaps of all rows line up whatever the
        // length of the text.
        row->addStretch();
        // The extra word exists only in the hovered content, which makes it plain in the picture
        // that the row was built for that state.
        if (hovering)
            row->addWidget(new DSText(QStringLiteral("hovered"), systemFont(10), Color::tertiaryLabelColor()));
        row->addWidget(new DSKeycap(linuxShortcutText(QStringLiteral("⌘") + QString::number(number))));
        return content;
    });
}

QWidget* panelContent()
{
    auto* content = new QWidget;
    // No margins and no spacing, so that header, chips, rows and hint bar meet edge to edge; the
    // inset around the rows comes from their own layout.
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* close = new DSButton(QString(), DSButtonStyle::icon(24));
    close->setSymbol(QStringLiteral("xmark"));
    column->addWidget(new DSPanelHeader(QStringLiteral("Clipboard"), QStringLiteral("Firefox"), close));
    column->addWidget(new DSFilterChips({QStringLiteral("All"), QStringLiteral("Pinned"), QStringLiteral("Text"),
                                         QStringLiteral("Images"), QStringLiteral("Links"), QStringLiteral("Code")},
                                        QStringLiteral("All")));
    auto* rows = new QWidget;
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(8, 8, 8, 8);
    list->setSpacing(2);
    // The first row is selected and the third checked. The second is left plain, as it is the one
    // the panels test hovers in the floating picture.
    list->addWidget(clipRow(QStringLiteral("git commit -m \"Fix the build\""), 1, true, false));
    list->addWidget(clipRow(QStringLiteral("https://example.org/docs"), 2, false, false));
    list->addWidget(clipRow(QStringLiteral("Meeting notes, Monday"), 3, false, true));
    list->addWidget(clipRow(QStringLiteral("#1877F2"), 4, false, false));
    list->addStretch();
    // The rows hold the only stretch factor, so they take the height the other parts leave of the
    // fixed 340 and the hint bar stays at the bottom. The stretch inside their own list keeps the
    // four rows together at the top.
    column->addWidget(rows, 1);
    column->addWidget(new DSKeyHintBar({{QStringLiteral("Enter"), QStringLiteral("Paste")},
                                        {QStringLiteral("↑↓"), QStringLiteral("Move")},
                                        {QStringLiteral("esc"), QStringLiteral("Close")}},
                                       QStringLiteral("4 clips")));
    content->setFixedSize(380, 340);
    return content;
}

TEST(GalleryTest, panels)
{
    // The header shows the application's icon; the tests have none of their own.
    QApplication::setWindowIcon(
        QIcon(IconRegistry::pixmap(QStringLiteral("doc.on.clipboard"), 40, Color::dsAccent().light())));
    // Receives the whole chrome and searches it for rows. They come in the order they were added,
    // so index 1 is the row with the link; with fewer than two rows nothing is hovered.
    const auto hoverSecondRow = [](QWidget* panel) {
        const QList<DSListRow*> rows = panel->findChildren<DSListRow*>();
        if (rows.size() > 1)
            hoverWidget(rows[1]);
    };
    expectGalleryPictures(gallery::renderBoth(
        QStringLiteral("panel-floating"),
        [] { return new PanelChrome(PanelChrome::Context::floating, 20, panelContent()); }, {}, hoverSecondRow));
    // Rendered without a prepare step, so no row is hovered here and render does not wait before
    // it takes the picture.
    expectGalleryPictures(gallery::renderBoth(QStringLiteral("panel-embedded"), [] {
        return new PanelChrome(PanelChrome::Context::embedded, 20, panelContent());
    }));
}

TEST(GalleryTest, labelsAndEmptyStates)
{
    expectGalleryPictures(gallery::renderBoth(
        QStringLiteral("labels"),
        [] {
            auto* sheet = new QWidget;
            auto* column = new QVBoxLayout(sheet);
            column->setSpacing(12);
            // Section headers and empty states both appear with their optional second text and
            // without it, so a change that disturbs either arrangement can be seen side by side.
            column->addWidget(new DSSectionHeader(QStringLiteral("AI access"),
                                                  QStringLiteral("Which assistants may read your clips")));
            column->addWidget(new DSSectionHeader(QStringLiteral("Without a subtitle"), std::nullopt));
            column->addWidget(new DSGroupLabel(QStringLiteral("Group label, never upper-cased")));
            auto* states = new QHBoxLayout;
            states->addWidget(new DSEmptyState(
                QStringLiteral("magnifyingglass"), QStringLiteral("No results"),
                QStringLiteral("Nothing in your history matches these words. Try fewer words or another filter.")));
            states->addWidget(new DSEmptyState(QStringLiteral("tray"), QStringLiteral("No clips yet"), std::nullopt));
            column->addLayout(states);
            return sheet;
        },
        QSize(520, 380)));
}

TEST(GalleryTest, selectionControls)
{
    expectGalleryPictures(gallery::renderBoth(
        QStringLiteral("selection"),
        [] {
            auto* sheet = new QWidget;
            auto* column = new QVBoxLayout(sheet);
            column->setSpacing(12);
            auto* segments = new QHBoxLayout;
            // The first field of an option is the value that the control's second argument is
            // matched with: a bool here, an int in the controls below. Both icon controls share
            // this list, and they differ in the chosen value and the final flag.
            const QList<DSSegmentOption> layout{{false, QString(), QStringLiteral("list.bullet")},
                                                {true, QString(), QStringLiteral("square.grid.2x2")}};
            segments->addWidget(new DSSegmented(layout, true, true));
            segments->addWidget(new DSSegmented(layout, false, false));
            segments->addWidget(new DSSegmented({{0, QStringLiteral("Newline"), std::nullopt},
                                                 {1, QStringLiteral("Space"), std::nullopt},
                                                 {2, QStringLiteral("Comma"), std::nullopt}},
                                                1, false));
            segments->addStretch();
            column->addLayout(segments);
            auto* boxes = new QHBoxLayout;
            // The value 7 belongs to neither option, which shows what the control draws when its
            // value is not among its choices.
            boxes->addWidget(new DSSegmented(
                {{0, QStringLiteral("None"), std::nullopt}, {1, QStringLiteral("Selected"), std::nullopt}}, 7, true));
            boxes->addWidget(new DSCheckbox(false));
            boxes->addWidget(new DSCheckbox(true));
            boxes->addStretch();
            column->addLayout(boxes);
            auto* chips = new DSFilterChips({QStringLiteral("All"), QStringLiteral("Pinned"), QStringLiteral("Text"),
                                             QStringLiteral("Images"), QStringLiteral("Links"), QStringLiteral("Code")},
                                            QStringLiteral("Text"));
            column->addWidget(chips);
            // The same row in its selected, checked and plain forms. None is hovered, since this
            // sheet has no prepare step; the hovered form is in the floating panel's picture.
            column->addWidget(clipRow(QStringLiteral("Selected row"), 1, true, false));
            column->addWidget(clipRow(QStringLiteral("Checked row"), 2, false, true));
            column->addWidget(clipRow(QStringLiteral("Plain row"), 3, false, false));
            return sheet;
        },
        QSize(520, 280)));
}

} // namespace
} // namespace pindra
