#include "Gallery.h"

#include "ui/DSButtons.h"
#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>

namespace pindra {
namespace {

// The palette and the adaptive tokens as swatches, with a few symbols.
class TokenSwatches : public QWidget {
public:
    TokenSwatches() { setFixedSize(560, 200); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QString appearance = appearanceName(this);
        const Color colors[] = {
            Color::dsAccent(),     Color::dsAccentDeep(),  Color::dsGray50(),      Color::dsGray100(),
            Color::dsGray200(),    Color::dsGray300(),     Color::dsGray700(),     Color::dsGray800(),
            Color::dsGray850(),    Color::dsGray900(),     Color::dsGray950(),     Color::dsGray975(),
            Color::dsIndigo(),     Color::dsViolet(),      Color::dsSky(),         Color::dsSkyDeep(),
            Color::dsGreen(),      Color::dsAmber(),       Color::dsCream(),       Color::dsBrown(),
            Color::dsRed(),        Color::dsBorder(),      Color::dsSubtleFill(),  Color::dsAccentTint(),
            Color::dsHoverFill(),  Color::dsShelfSurface(), Color::dsPanelFill(),  Color::dsBackdropTop(),
            Color::dsBackdropMiddle(), Color::dsBackdropBottom(), Color::dsGlowBlue(), Color::dsGlowSky(),
            Color::dsInk(),        Color::dsInkSecondary(), Color::dsInkFaint(),   Color::dsGlassFill(),
            Color::dsGlassFillFaint(), Color::dsWindowBackground(),
        };
        int i = 0;
        for (const Color& color : colors) {
            const QRectF cell(8 + (i % 14) * 39, 8 + (i / 14) * 39, 32, 32);
            painter.setPen(QPen(Color::dsBorder().resolved(appearance), 1));
            painter.setBrush(color.resolved(appearance));
            painter.drawRoundedRect(cell, 6, 6);
            ++i;
        }
        const char* symbols[] = {"doc.on.doc", "pin.fill", "magnifyingglass", "xmark.circle.fill", "link", "folder.fill"};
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
    for (const QString& path : gallery::renderBoth(QStringLiteral("tokens"), [] { return new TokenSwatches; })) {
        ASSERT_FALSE(path.isEmpty());
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
}

void expectWritten(const QStringList& paths)
{
    ASSERT_EQ(paths.size(), 2);
    for (const QString& path : paths) {
        ASSERT_FALSE(path.isEmpty());
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
}

// Every button style in each size, then at rest, hovered, pressed and disabled.
QWidget* buttonSheet(const std::function<void(DSButton*, int column)>& setState)
{
    auto* sheet = new QWidget;
    auto* grid = new QGridLayout(sheet);
    grid->setSpacing(10);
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
            if (column == 1)
                button->setSymbol(QStringLiteral("doc.on.doc"));
            grid->addWidget(button, row, column++);
            if (setState)
                setState(button, column);
        }
        ++row;
    }
    int column = 0;
    for (const char* symbol : {"xmark", "pin.fill", "trash", "magnifyingglass"}) {
        auto* button = new DSButton(QString(), DSButtonStyle::icon(28, column == 3 ? std::optional(Color::dsAccent()) : std::nullopt));
        button->setSymbol(QString::fromLatin1(symbol));
        grid->addWidget(button, row, column++);
        if (setState)
            setState(button, column);
    }
    auto* wide = new DSButton(QStringLiteral("Full width"), DSButtonStyle::primary(true, DSButtonSize::small));
    grid->addWidget(wide, row + 1, 0, 1, 4);
    return sheet;
}

void hover(QWidget* widget)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &enter);
}

TEST(GalleryTest, buttons)
{
    expectWritten(gallery::renderBoth(QStringLiteral("buttons-rest"), [] { return buttonSheet({}); }));
    expectWritten(gallery::renderBoth(QStringLiteral("buttons-hovered"), [] { return buttonSheet({}); }, {}, [](QWidget* sheet) {
        for (DSButton* button : sheet->findChildren<DSButton*>())
            hover(button);
    }));
    expectWritten(gallery::renderBoth(QStringLiteral("buttons-pressed"), [] { return buttonSheet({}); }, {}, [](QWidget* sheet) {
        for (DSButton* button : sheet->findChildren<DSButton*>())
            button->setDown(true);
    }));
    expectWritten(gallery::renderBoth(QStringLiteral("buttons-disabled"), [] {
        QWidget* sheet = buttonSheet({});
        sheet->setEnabled(false);
        return sheet;
    }));
}

} // namespace
} // namespace pindra
