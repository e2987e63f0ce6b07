#include "platform/MimePasteboard.h"

#include <QBuffer>
#include <QMimeData>

#include <algorithm>

namespace pindra {

namespace {

// Qt's own name for "an image in any format"; other applications see it as
// the image types Qt converts it to, PNG first.
constexpr QLatin1StringView qtImageType{"application/x-qt-image"};

bool isImageType(const QString& type)
{
    return type.startsWith(QLatin1StringView("image/"));
}

// X11 protocol targets that some owners list among their types.
bool isProtocolTarget(const QString& type)
{
    static const QStringList targets = {QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"),
                                        QStringLiteral("TIMESTAMP"), QStringLiteral("SAVE_TARGETS")};
    return targets.contains(type);
}

} // namespace

QStringList MimePasteboard::types() const
{
    const QMimeData* mime = contents();
    if (!mime)
        return {};
    QStringList result;
    bool hasQtImage = false;
    for (const QString& format : mime->formats()) {
        if (format == qtImageType)
            hasQtImage = true;
        else if (!isProtocolTarget(format) && !result.contains(format))
            result.append(format);
    }
    if (hasQtImage && std::none_of(result.cbegin(), result.cend(), isImageType))
        result.append(PasteboardType::png);
    return result;
}

std::optional<QString> MimePasteboard::string() const
{
    const QMimeData* mime = contents();
    // hasText() would also say yes for a bare URL list.
    if (!mime || !(mime->hasFormat(PasteboardType::plainTextUtf8) || mime->hasFormat(PasteboardType::plainText)))
        return std::nullopt;
    return mime->text();
}

QList<QUrl> MimePasteboard::fileURLs() const
{
    const QMimeData* mime = contents();
    if (!mime || !mime->hasUrls())
        return {};
    QList<QUrl> result;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            result.append(url);
    }
    return result;
}

QImage MimePasteboard::image() const
{
    const QMimeData* mime = contents();
    if (!mime)
        return {};
    if (mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        if (!image.isNull())
            return image;
    }
    // Image bytes put on as plain data (as the in-memory pasteboard does)
    // are not an "image" to QMimeData.
    for (const QString& format : mime->formats()) {
        if (!isImageType(format))
            continue;
        const QImage image = QImage::fromData(mime->data(format));
        if (!image.isNull())
            return image;
    }
    return {};
}

QByteArray MimePasteboard::data(const QString& type) const
{
    const QMimeData* mime = contents();
    if (!mime)
        return {};
    if (mime->hasFormat(type))
        return mime->data(type);
    // Our own image writes hold a QImage; encode it only when asked.
    if (type == PasteboardType::png && mime->hasFormat(qtImageType)) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"))
            return bytes;
    }
    return {};
}

void MimePasteboard::clearContents()
{
    replaceContents(nullptr);
}

void MimePasteboard::writeString(const QString& text)
{
    auto* mime = new QMimeData;
    mime->setText(text);
    replaceContents(mime);
}

void MimePasteboard::writeFileURLs(const QList<QUrl>& urls)
{
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    // GNOME-family file managers paste files only from their own type.
    QByteArray copied("copy");
    QStringList paths;
    for (const QUrl& url : urls) {
        copied += '\n' + url.toEncoded();
        paths.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    }
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    // A text field takes the paths, one a line.
    mime->setText(paths.join(QLatin1Char('\n')));
    replaceContents(mime);
}

void MimePasteboard::writeImage(const QImage& image)
{
    auto* mime = new QMimeData;
    mime->setImageData(image);
    replaceContents(mime);
}

void MimePasteboard::writeData(const QList<PasteboardData>& formats)
{
    auto* mime = new QMimeData;
    for (const PasteboardData& format : formats)
        mime->setData(format.type, format.bytes);
    replaceContents(mime);
}

void MimePasteboard::replaceContents(QMimeData* data)
{
    setContents(data);
    bumpChangeCount();
    m_ownWriteCount = m_changeCount;
}

} // namespace pindra
