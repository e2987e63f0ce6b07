#pragma once

#include "platform/MimePasteboard.h"
#include "platform/linux/SelectionContents.h"

#include <QMimeData>

#include <memory>

namespace pindra {

// What a read of another client's clipboard found, as QMimeData: every
// offered type is listed, and only the ones read hold bytes.
class SnapshotMimeData final : public QMimeData {
public:
    explicit SnapshotMimeData(SelectionContents contents)
        : m_contents(std::move(contents))
    {
    }
    ~SnapshotMimeData() override { letGo(std::move(m_contents)); }

    const SelectionContents& selection() const { return m_contents; }
    QStringList formats() const override { return m_contents.types; }
    bool hasFormat(const QString& type) const override { return m_contents.types.contains(type); }

protected:
    QVariant retrieveData(const QString& type, QMetaType asked) const override
    {
        // The text decoded on the reading thread, shared rather than decoded again.
        if (m_contents.text && asked == QMetaType::fromType<QString>() && type == PasteboardType::plainText)
            return *m_contents.text;
        const auto found = m_contents.data.constFind(type);
        return found == m_contents.data.cend() ? QVariant() : QVariant(*found);
    }

private:
    SelectionContents m_contents;
};

// A snapshot read as a pasteboard, handed to readSnapshot's callers.
class SnapshotPasteboard final : public MimePasteboard {
public:
    explicit SnapshotPasteboard(SelectionContents contents)
        : m_mime(std::make_unique<SnapshotMimeData>(std::move(contents)))
    {
    }

    QStringList typesLeftOut() const override
    {
        const auto* snapshot = dynamic_cast<const SnapshotMimeData*>(m_mime.get());
        return snapshot ? snapshot->selection().leftOut : QStringList();
    }

protected:
    const QMimeData* contents() const override
    {
        return m_mime && !m_mime->formats().isEmpty() ? m_mime.get() : nullptr;
    }
    void setContents(QMimeData* data) override { m_mime.reset(data); }

private:
    std::unique_ptr<QMimeData> m_mime;
};

} // namespace pindra
