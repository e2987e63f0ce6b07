#include "platform/linux/wayland/WaylandPasteboard.h"

#include "platform/linux/SnapshotPasteboard.h"
#include "platform/linux/wayland/DataControlClipboard.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>

namespace pindra {

namespace {

using Formats = QList<std::pair<QString, QByteArray>>;

// Qt's name for an image it holds as a QImage.
constexpr QLatin1StringView qtImageFormat{"application/x-qt-image"};

void addFormat(Formats& formats, const QString& type, const QByteArray& bytes)
{
    for (const auto& [offered, ignored] : formats) {
        if (offered == type)
            return;
    }
    formats.append({type, bytes});
}

// What other clients are offered for a content: text under the names
// Wayland and XWayland clients ask for, a QImage as PNG, the rest as is.
Formats offeredFormats(const QMimeData& mime)
{
    Formats formats;
    for (const QString& type : mime.formats()) {
        if (type == qtImageFormat) {
            const QImage image = qvariant_cast<QImage>(mime.imageData());
            QByteArray png;
            QBuffer buffer(&png);
            if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"))
                addFormat(formats, PasteboardType::png, png);
        } else if (type == PasteboardType::plainText || type == PasteboardType::plainTextUtf8) {
            const QByteArray text = mime.data(type);
            for (const char* name : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "TEXT", "STRING"})
                addFormat(formats, QLatin1String(name), text);
        } else {
            addFormat(formats, type, mime.data(type));
        }
    }
    return formats;
}

} // namespace

// The clipboard's thread stops first (it is the last member to go), so no
// answer of it reaches a half-gone object; answers already posted go with
// the object.
WaylandPasteboard::~WaylandPasteboard()
{
    m_clipboard.reset();
}

std::unique_ptr<WaylandPasteboard> WaylandPasteboard::connect(const QByteArray& display, SelectionReadLimits limits)
{
    std::unique_ptr<WaylandPasteboard> pasteboard(new WaylandPasteboard());
    WaylandPasteboard* self = pasteboard.get();
    pasteboard->m_clipboard = std::make_unique<DataControlClipboard>(
        display,
        [self] {
            QMetaObject::invokeMethod(
                self, [self] { self->otherClientChanged(); }, Qt::QueuedConnection);
        },
        limits);
    if (!pasteboard->m_clipboard->isAvailable())
        return nullptr;
    return pasteboard;
}

void WaylandPasteboard::readSnapshot(SnapshotHandler done)
{
    m_clipboard->read([this, done = std::move(done)](std::optional<SelectionContents> contents) mutable {
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done), contents = std::move(contents)]() mutable {
                if (!contents) {
                    done(nullptr);
                    return;
                }
                if (!m_own) {
                    // The bytes alone are kept: the decoded text of a copy of
                    // megabytes would double what stays held.
                    m_lastRead = std::make_unique<SnapshotMimeData>(
                        SelectionContents{contents->types, contents->data, contents->leftOut, std::nullopt});
                }
                const SnapshotPasteboard snapshot(std::move(*contents));
                done(&snapshot);
            },
            Qt::QueuedConnection);
    });
}

void WaylandPasteboard::readPrimarySelection(SelectionHandler done)
{
    m_clipboard->readPrimary([this, done = std::move(done)](std::optional<SelectionContents> contents) mutable {
        QMetaObject::invokeMethod(
            this, [done = std::move(done), selected = selectedText(contents)] { done(selected); },
            Qt::QueuedConnection);
    });
}

const QMimeData* WaylandPasteboard::contents() const
{
    const QMimeData* mime = m_own ? m_own.get() : m_lastRead.get();
    if (!mime || mime->formats().isEmpty())
        return nullptr;
    return mime;
}

void WaylandPasteboard::setContents(QMimeData* data)
{
    m_own.reset(data);
    m_lastRead.reset();
    m_clipboard->write(data ? offeredFormats(*data) : Formats{});
}

void WaylandPasteboard::otherClientChanged()
{
    m_own.reset();
    m_lastRead.reset();
    bumpChangeCount();
    tellChanged();
}

} // namespace pindra
