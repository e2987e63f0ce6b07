#include "ui/AppIcon.h"

#include "ui/DesignTokens.h"
#include "ui/IconRegistry.h"
#include "ui/Painting.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace pindra::AppIcon {

QImage image(int side)
{
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The tile keeps a margin of a sixteenth, as desktop icons do; tiny
    // sizes fill their square so the symbol keeps its pixels.
    const qreal margin = side >= 32 ? side / 16.0 : 0;
    const QRectF tile(margin, margin, side - 2 * margin, side - 2 * margin);
    const QColor accent = Color::dsAccent().light();
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, accent.lighter(115));
    fill.setColorAt(1, accent.darker(110));
    painter.fillPath(continuousRoundedRect(tile, tile.width() * 0.225), fill);
    const qreal symbol = tile.width() * (side >= 32 ? 0.6 : 0.74);
    const QRectF where(tile.center().x() - symbol / 2, tile.center().y() - symbol / 2, symbol, symbol);
    IconRegistry::paint(painter, where, QStringLiteral("paperclip"), Qt::white);
    return picture;
}

QIcon icon()
{
    QIcon all;
    for (const int side : kSides)
        all.addPixmap(QPixmap::fromImage(image(side)));
    return all;
}

namespace {

// The largest side handed to the window manager by such a window.
constexpr int kLargestSmallSide = 48;

// The application's window icon up to kLargestSmallSide, made again only
// when that icon changes.
QIcon smallWindowIcon()
{
    static qint64 madeFrom = 0;
    static QIcon small;
    const QIcon full = QGuiApplication::windowIcon();
    if (full.cacheKey() != madeFrom) {
        madeFrom = full.cacheKey();
        small = QIcon();
        for (const QSize& size : full.availableSizes()) {
            if (size.width() <= kLargestSmallSide && size.height() <= kLargestSmallSide)
                small.addPixmap(full.pixmap(size, 1.0));
        }
    }
    return small;
}

} // namespace

void useSmallWindowIcon(QWidget& window)
{
    if (!window.parentWidget() && window.windowType() != Qt::Tool)
        return;
    if (const QIcon small = smallWindowIcon(); !small.isNull())
        window.setWindowIcon(small);
}

} // namespace pindra::AppIcon
