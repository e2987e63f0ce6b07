#include "ui/IconRegistry.h"

#include "ui/BoardIconCatalog.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace pindra {
namespace {

TEST(IconRegistryTest, everyMappedFileExists)
{
    const QStringList names = IconRegistry::symbolNames();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const std::optional<QString> file = IconRegistry::iconFile(name);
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
        EXPECT_FALSE(IconRegistry::pixmap(name, 16, Qt::black).isNull()) << name.toStdString();
    }
}

TEST(IconRegistryTest, unknownNamesHaveNoPicture)
{
    for (const char* name : {"", "no.such.symbol", "😀", "Pin.fill"}) {
        EXPECT_FALSE(IconRegistry::contains(QString::fromUtf8(name))) << name;
        EXPECT_FALSE(IconRegistry::iconFile(QString::fromUtf8(name)).has_value()) << name;
        EXPECT_TRUE(IconRegistry::pixmap(QString::fromUtf8(name), 16, Qt::black).isNull()) << name;
    }
}

TEST(IconRegistryTest, symbolsArePaintedInTheTint)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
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
            EXPECT_EQ(pixel.green(), 0);
            EXPECT_EQ(pixel.blue(), 0);
        }
    }
    EXPECT_GT(covered, 50);
}

} // namespace
} // namespace pindra
