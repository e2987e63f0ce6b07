/*
 * Checks the icon registry in two stages: names first resolve to existing files and non-null
 * pixmaps, then the pixels are read back to judge tint, size and coverage. The name lists come
 * from the registry itself, from BoardIconCatalog and from a fixed list. Two tests deal with state
 * that outlives a call: pictures kept after drawing, and file bytes read ahead on a second thread.
 * QPixmap needs a running QGuiApplication, so one must exist before these tests start.
 */
#include "ui/IconRegistry.h"

#include "ui/BoardIconCatalog.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QtMath>

#include <thread>

namespace pindra {
namespace {

TEST(IconRegistryTest, everyMappedFileExists)
{
    const QStringList names = IconRegistry::symbolNames();
    // An empty list would let the loop pass without checking a single file.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const std::optional<QString> file = IconRegistry::iconFile(name);
        // This must be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(file.has_value()) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(*file)) << name.toStdString() << " -> " << file->toStdString();
    }
}

TEST(IconRegistryTest, symbolsTheViewsNameResolve)
{
    // The design system's own symbols, then every board icon a user can pick.
    QStringList names{"xmark",
                      "checkmark",
                      "list.bullet",
                      "square.grid.2x2",
                      "app.fill",
                      "doc.on.doc",
                      "pin.fill",
                      "magnifyingglass",
                      "xmark.circle.fill",
                      "tray",
                      "curlybraces",
                      "text.alignleft",
                      "photo.fill",
                      "paintpalette.fill",
                      "link",
                      "chevron.left.forwardslash.chevron.right",
                      "terminal"};
    names += BoardIconCatalog::symbolNames();
    for (const QString& name : names) {
        EXPECT_TRUE(IconRegistry::contains(name)) << name.toStdString();
        // A name can be known while its file fails to draw, so the symbol is also rendered and
        // must give a real pixmap.
        EXPECT_FALSE(IconRegistry::pixmap(name, 16, Qt::black).isNull()) << name.toStdString();
    }
}

TEST(IconRegistryTest, unknownNamesHaveNoPicture)
{
    // "Pin.fill" differs from the valid "pin.fill" by one capital, which holds the lookup to exact
    // case.
    for (const char* name : {"", "no.such.symbol", "😀", "Pin.fill"}) {
        EXPECT_FALSE(IconRegistry::contains(QString::fromUtf8(name))) << name;
        EXPECT_FALSE(IconRegistry::iconFile(QString::fromUtf8(name)).has_value()) << name;
        EXPECT_TRUE(IconRegistry::pixmap(QString::fromUtf8(name), 16, Qt::black).isNull()) << name;
    }
}

TEST(IconRegistryTest, symbolsArePaintedInTheTint)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixels uninitialised; only after this fill does alpha 0 mean "not
    // painted".
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        ASSERT_TRUE(IconRegistry::paint(painter, QRectF(0, 0, 32, 32), QStringLiteral("pin.fill"), QColor(255, 0, 0)));
    }
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                continue;
            ++covered;
            // Pure red over transparent stays free of green and blue at any alpha, so antialiased
            // edges can be held to exactly 0 too.
            EXPECT_EQ(pixel.green(), 0);
            EXPECT_EQ(pixel.blue(), 0);
        }
    }
    EXPECT_GT(covered, 50);
}

// Symbols are kept once drawn: each size, tint and pixel ratio still gets
// its own picture, the same as one drawn afresh.
TEST(IconRegistryTest, keptSymbolsMatchTheirSizeTintAndRatio)
{
    struct Case {
        qreal side;
        QColor tint;
        qreal ratio;
    };
    // The second to fifth cases each change tint, tint alpha, side or ratio against the first. The
    // last is 10.5 * 1.5 = 15.75, rounded up to 16 pixels: as wide as the first case, yet with
    // another ratio.
    const Case cases[] = {
        {16, QColor(255, 0, 0), 1}, {16, QColor(0, 0, 255), 1}, {16, QColor(0, 0, 255, 128), 1},
        {24, QColor(255, 0, 0), 1}, {16, QColor(255, 0, 0), 2}, {10.5, QColor(0, 128, 0), 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(c.side).arg(c.tint.name(QColor::HexArgb)).arg(c.ratio).toStdString());
        // Asked twice, with the others kept in between.
        for (int round = 0; round < 2; ++round) {
            const QPixmap kept = IconRegistry::pixmap(QStringLiteral("pin.fill"), c.side, c.tint, c.ratio);
            EXPECT_EQ(kept.width(), qCeil(c.side * c.ratio));
            EXPECT_EQ(kept.devicePixelRatio(), c.ratio);
            const QImage image = kept.toImage();
            int covered = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Premultiplied colour gets coarse as alpha falls: at alpha 64 one stored step
                    // is worth about 255 / 64, or 4 levels, which is the tolerance used below.
                    // Fainter pixels are skipped.
                    if (pixel.alpha() < 64)
                        continue;
                    ++covered;
                    EXPECT_NEAR(pixel.red(), c.tint.red(), 4);
                    EXPECT_NEAR(pixel.green(), c.tint.green(), 4);
                    EXPECT_NEAR(pixel.blue(), c.tint.blue(), 4);
                    // Coverage can only lower the tint's alpha, so with the tint of alpha 128 no
                    // pixel may exceed 128.
                    EXPECT_LE(pixel.alpha(), c.tint.alpha());
                }
            }
            EXPECT_GT(covered, 10);
        }
    }
    // The kept pictures are those a fresh drawing gives.
    for (const Case& c : cases) {
        const QImage kept = IconRegistry::pixmap(QStringLiteral("pin.fill"), c.side, c.tint, c.ratio).toImage();
        // With QPixmapCache emptied, the second picture cannot come from there. The first was
        // already turned into a QImage, so it survives the clearing.
        QPixmapCache::clear();
        EXPECT_TRUE(IconRegistry::pixmap(QStringLiteral("pin.fill"), c.side, c.tint, c.ratio).toImage() == kept);
    }
}

// Files read ahead on another thread, some symbols drawn meanwhile: every
// symbol is drawn whole, from the bytes read ahead or from its file.
TEST(IconRegistryTest, symbolsReadAheadOnAnotherThreadAllDraw)
{
    const QStringList names = IconRegistry::symbolNames();
    // Counts the pixels that are not fully clear. A null pixmap gives an empty image and so a
    // count of 0, which fails the checks below.
    auto drawn = [](const QString& name) {
        const QImage image = IconRegistry::pixmap(name, 20, Qt::black).toImage();
        int covered = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                covered += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
        }
        return covered;
    };
    std::thread reader([] { IconRegistry::readAhead(); });
    // The first quarter is drawn while the reader may still be running. These are EXPECTs because
    // an early return from an ASSERT would destroy a joinable std::thread, which ends the process.
    for (qsizetype i = 0; i < names.size() / 4; ++i)
        EXPECT_GT(drawn(names[i]), 0) << names[i].toStdString();
    // After the join the reading is over, so this second pass over all names draws with nothing
    // running beside it.
    reader.join();
    for (const QString& name : names)
        EXPECT_GT(drawn(name), 0) << name.toStdString();
}

} // namespace
} // namespace pindra
