#include "platform/linux/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace pindra {

QtPasteboard::QtPasteboard(QObject* parent)
    : QObject(parent)
    , m_clipboard(QGuiApplication::clipboard())
{
    connect(m_clipboard, &QClipboard::dataChanged, this, &QtPasteboard::onDataChanged);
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
    if (!m_writing)
        bumpChangeCount();
}

} // namespace pindra
