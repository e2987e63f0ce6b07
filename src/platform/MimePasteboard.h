#pragma once

#include "platform/Pasteboard.h"

class QMimeData;

namespace pindra {

// Reads and writes a pasteboard through QMimeData, so the real clipboard and
// the in-memory one follow the same rules; subclasses only hold the content.
class MimePasteboard : public Pasteboard {
public:
    qint64 changeCount() const final { return m_changeCount; }
    bool holdsOwnWrite() const final { return m_ownWriteCount == m_changeCount; }

    QStringList types() const final;
    std::optional<QString> string() const final;
    QList<QUrl> fileURLs() const final;
    QImage image() const final;
    QByteArray data(const QString& type) const final;

    void clearContents() final;
    void writeString(const QString& text) final;
    void writeFileURLs(const QList<QUrl>& urls) final;
    void writeImage(const QImage& image) final;
    void writeData(const QList<PasteboardData>& formats) final;

    // Kept here; subclasses that hear of other clients' changes run it
    // through tellChanged().
    void setChangeHandler(std::function<void()> handler) final { m_changeHandler = std::move(handler); }

protected:
    // The current content; null when the clipboard is empty.
    virtual const QMimeData* contents() const = 0;
    // Takes ownership of `data`; null empties the clipboard. Must not bump
    // the change count: the caller does that once per write.
    virtual void setContents(QMimeData* data) = 0;

    void bumpChangeCount() { ++m_changeCount; }
    bool hasChangeHandler() const { return bool(m_changeHandler); }
    void tellChanged() const
    {
        if (m_changeHandler)
            m_changeHandler();
    }

private:
    void replaceContents(QMimeData* data);

    qint64 m_changeCount = 0;
    // The change count our last write left; every other change bumps past it.
    qint64 m_ownWriteCount = -1;
    std::function<void()> m_changeHandler;
};

} // namespace pindra
