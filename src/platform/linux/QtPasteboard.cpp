#include "platform/linux/QtPasteboard.h"

#include "platform/linux/SnapshotPasteboard.h"
#include "platform/linux/X11SelectionReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace pindra {

QtPasteboard::QtPasteboard(QObject* parent)
    : QObject(parent)
    , m_clipboard(QGuiApplication::clipboard())
{
    connect(m_clipboard, &QClipboard::dataChanged, this, &QtPasteboard::onDataChanged);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        m_reader = std::make_unique<X11SelectionReader>();
}

// The reader stops first, so no answer of it is delivered to a half-gone
// object; answers already posted go with the object.
QtPasteboard::~QtPasteboard() = default;

void QtPasteboard::readSnapshot(SnapshotHandler done)
{
    if (!m_reader) {
        done(this);
        return;
    }
    m_reader->read([this, done = std::move(done)](std::optional<SelectionContents> contents) mutable {
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done), contents = std::move(contents)]() mutable {
                if (!contents) {
                    done(nullptr);
                    return;
                }
                const SnapshotPasteboard snapshot(std::move(*contents));
                done(&snapshot);
            },
            Qt::QueuedConnection);
    });
}

void QtPasteboard::readPrimarySelection(SelectionHandler done)
{
    if (!m_reader) {
        done({});
        return;
    }
    if (!m_primaryReader)
        m_primaryReader = std::make_unique<X11SelectionReader>(QByteArray(), SelectionReadLimits{},
                                                               X11SelectionReader::Selection::primary);
    m_primaryReader->read([this, done = std::move(done)](std::optional<SelectionContents> contents) mutable {
        QMetaObject::invokeMethod(
            this, [done = std::move(done), selected = selectedText(contents)] { done(selected); },
            Qt::QueuedConnection);
    });
}

const QMimeData* QtPasteboard::contents() const
{
    const QMimeData* mime = m_clipboard->mimeData(QClipboard::Clipboard);
    // An owner that offers nothing reads as empty.
    if (!mime || mime->formats().isEmpty())
        return nullptr;
    return mime;
}

void QtPasteboard::setContents(QMimeData* data)
{
    m_writing = true;
    if (data)
        m_clipboard->setMimeData(data, QClipboard::Clipboard);
    else
        m_clipboard->clear(QClipboard::Clipboard);
    m_writing = false;
}

void QtPasteboard::onDataChanged()
{
    if (m_writing)
        return;
    bumpChangeCount();
    // On the next turn of the event loop, not inside Qt's event handling.
    if (hasChangeHandler())
        QMetaObject::invokeMethod(
            this, [this] { tellChanged(); }, Qt::QueuedConnection);
}

} // namespace pindra
