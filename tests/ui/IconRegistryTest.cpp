#include "ui/IconRegistry.h"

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
    // The design system's own symbols, then the board icons a user can pick.
    const char* names[] = {
        "xmark",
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
        "folder.fill",
        "tray.full.fill",
        "archivebox.fill",
        "square.stack.fill",
        "star.fill",
        "heart.fill",
        "bookmark.fill",
        "flag.fill",
        "tag.fill",
        "bolt.fill",
        "flame.fill",
        "sparkles",
        "lightbulb.fill",
        "briefcase.fill",
        "building.2.fill",
        "house.fill",
        "cart.fill",
        "creditcard.fill",
        "banknote.fill",
        "gift.fill",
        "person.fill",
        "person.2.fill",
        "envelope.fill",
        "phone.fill",
        "message.fill",
        "bubble.left.and.bubble.right.fill",
        "globe",
        "doc.text.fill",
        "doc.richtext.fill",
        "book.fill",
        "newspaper.fill",
        "pencil",
        "paintbrush.fill",
        "camera.fill",
        "camera.viewfinder",
        "film.fill",
        "music.note",
        "terminal.fill",
        "number",
        "key.fill",
        "lock.fill",
        "shield.fill",
        "gearshape.fill",
        "hammer.fill",
        "wrench.and.screwdriver.fill",
        "cpu.fill",
        "server.rack",
        "cloud.fill",
        "airplane",
        "car.fill",
        "map.fill",
        "calendar",
        "clock.fill",
        "checklist",
        "graduationcap.fill",
        "leaf.fill",
        "pawprint.fill",
        "gamecontroller.fill",
        "terminal",
    };
    for (const char* name : names) {
        EXPECT_TRUE(IconRegistry::contains(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(IconRegistry::pixmap(QString::fromLatin1(name), 16, Qt::black).isNull()) << name;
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
