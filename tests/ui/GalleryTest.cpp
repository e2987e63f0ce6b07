#include "Gallery.h"

#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"

#include <gtest/gtest.h>

#include <QFileInfo>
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

} // namespace
} // namespace pindra
