#include "ui/IconRegistry.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QSvgRenderer>

#include "ui/DesignTokens.h"

#include <memory>
#include <mutex>

namespace pindra {

namespace {

// Symbol name -> bootstrap icon name (file name without ".svg").
// Nearest picture by meaning; filled variants map to "-fill" icons.
const QHash<QString, QString>& table()
{
    static const QHash<QString, QString> map = [] {
        static const char* const pairs[][2] = {
#include "ui/IconTable.inc"
        };
        QHash<QString, QString> result;
        for (const auto& pair : pairs)
            result.insert(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
        return result;
    }();
    return map;
}

// Files' bytes read ahead on a worker, each taken by its first parse; files
// parsed already are not read again.
struct ReadAhead {
    std::mutex mutex;
    QHash<QString, QByteArray> bytes;
    QSet<QString> parsed;
};

ReadAhead& readAheadStore()
{
    static ReadAhead store;
    return store;
}

// Parsed SVGs by file; symbols are drawn on the main thread only.
QSvgRenderer* renderer(const QString& file)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto it = renderers.find(file);
    if (it == renderers.end()) {
        QByteArray bytes;
        {
            ReadAhead& store = readAheadStore();
            const std::lock_guard lock(store.mutex);
            bytes = store.bytes.take(file);
            store.parsed.insert(file);
        }
        auto loaded = bytes.isEmpty() ? std::make_shared<QSvgRenderer>(file) : std::make_shared<QSvgRenderer>(bytes);
        it = renderers.insert(file, loaded->isValid() ? loaded : nullptr);
    }
    return it->get();
}

} // namespace

QString IconRegistry::iconDirectory()
{
    return QStringLiteral("/usr/share/bootstrap-icons/svg");
}

QStringList IconRegistry::symbolNames()
{
    QStringList names = table().keys();
    names.sort();
    return names;
}

bool IconRegistry::contains(const QString& symbolName)
{
    return table().contains(symbolName);
}

std::optional<QString> IconRegistry::iconName(const QString& symbolName)
{
    const auto it = table().constFind(symbolName);
    if (it == table().constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> IconRegistry::iconFile(const QString& symbolName)
{
    const std::optional<QString> name = iconName(symbolName);
    if (!name)
        return std::nullopt;
    return iconDirectory() + QLatin1Char('/') + *name + QLatin1String(".svg");
}

void IconRegistry::readAhead()
{
    ReadAhead& store = readAheadStore();
    QSet<QString> files;
    for (const QString& name : table())
        files.insert(iconDirectory() + QLatin1Char('/') + name + QLatin1String(".svg"));
    {
        const std::lock_guard lock(store.mutex);
        files.subtract(store.parsed);
    }
    QHash<QString, QByteArray> read;
    for (const QString& file : std::as_const(files)) {
        QFile in(file);
        if (in.open(QIODevice::ReadOnly))
            read.insert(file, in.readAll());
    }
    const std::lock_guard lock(store.mutex);
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        if (!store.parsed.contains(it.key()))
            store.bytes.insert(it.key(), it.value());
    }
}

QPixmap IconRegistry::pixmap(const QString& symbolName, qreal side, const QColor& tint, qreal devicePixelRatio)
{
    const std::optional<QString> file = iconFile(symbolName);
    QSvgRenderer* svg = file ? renderer(*file) : nullptr;
    if (svg == nullptr || side <= 0)
        return {};
    const int pixels = qMax(1, qCeil(side * devicePixelRatio));
    // Rows and buttons draw the same few symbols on every paint; rendering
    // the SVG each time cost more than the rest of a row's drawing.
    const QString key = QStringLiteral("pindra-symbol|%1|%2|%3|%4")
                            .arg(*file)
                            .arg(pixels)
                            .arg(tint.rgba(), 0, 16)
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QSizeF size = svg->defaultSize();
        if (size.isEmpty())
            size = QSizeF(16, 16);
        size.scale(pixels, pixels, Qt::KeepAspectRatio);
        const QRectF target((pixels - size.width()) / 2, (pixels - size.height()) / 2, size.width(), size.height());
        svg->render(&p, target);
        // The icons are drawn in one colour; keep their coverage, take the tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), tint);
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

bool IconRegistry::paint(QPainter& painter, const QRectF& rect, const QString& symbolName, const QColor& tint)
{
    const qreal side = qMin(rect.width(), rect.height());
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap picture = pixmap(symbolName, side, tint, ratio);
    if (picture.isNull())
        return false;
    const QPointF topLeft(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.drawPixmap(QRectF(topLeft, QSizeF(side, side)), picture, QRectF(picture.rect()));
    return true;
}

qreal IconRegistry::sideForPointSize(qreal pointSize)
{
    // A symbol stands as tall as the font's capitals plus its overshoot,
    // close to the font's ascent.
    return QFontMetricsF(systemFont(pointSize)).ascent();
}

} // namespace pindra
