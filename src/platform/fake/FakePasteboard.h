#pragma once

#include "platform/MimePasteboard.h"

#include <QMimeData>

#include <memory>
#include <utility>

namespace pindra {

// A clipboard in memory with the rules of the real one. Tests put content on
// it with the copy...() calls as if another application had copied; those
// bump the change count like any change.
class FakePasteboard final : public MimePasteboard {
public:
    void copyData(const QList<PasteboardData>& formats)
    {
        auto mime = std::make_unique<QMimeData>();
        for (const PasteboardData& format : formats)
            mime->setData(format.type, format.bytes);
        copy(std::move(mime));
    }
    void copyString(const QString& text) { copyData({{PasteboardType::plainText, text.toUtf8()}}); }
    // A copy whose `leftOut` types are offered but were too large to read.
    void copyLeavingOut(QList<PasteboardData> formats, const QStringList& leftOut)
    {
        for (const QString& type : leftOut)
            formats.append({type, QByteArray()});
        copyData(formats);
        m_leftOut = leftOut;
    }
    QStringList typesLeftOut() const override { return m_leftOut; }

    // While set, reads of the whole content wait for answerSnapshots(), as
    // with an owner that is slow to answer.
    bool holdsSnapshots = false;
    void readSnapshot(SnapshotHandler done) override
    {
        if (!holdsSnapshots) {
            done(this);
            return;
        }
        m_heldSnapshots.append(std::move(done));
    }
    // Answers the waiting reads with the content, or with nothing as after a
    // time-out.
    void answerSnapshots(bool readable = true)
    {
        const QList<SnapshotHandler> held = std::exchange(m_heldSnapshots, {});
        for (const SnapshotHandler& done : held)
            done(readable ? this : nullptr);
    }
    // What reads of the primary selection find; each read is counted.
    SelectedText primarySelection;
    int primaryReads = 0;
    void readPrimarySelection(SelectionHandler done) override
    {
        ++primaryReads;
        done(primarySelection);
    }

    // Takes any content, e.g. one holding a QImage or URL objects.
    void copy(std::unique_ptr<QMimeData> mime)
    {
        m_contents = std::move(mime);
        m_leftOut.clear();
        bumpChangeCount();
        if (m_tellsChanges)
            tellChanged();
    }

    // Off by default: only tests that ask for it are told of copies, at once.
    void setTellsChanges(bool tells) { m_tellsChanges = tells; }
    using MimePasteboard::hasChangeHandler;

protected:
    const QMimeData* contents() const override
    {
        return m_contents && !m_contents->formats().isEmpty() ? m_contents.get() : nullptr;
    }
    void setContents(QMimeData* data) override
    {
        m_contents.reset(data);
        m_leftOut.clear();
    }

private:
    std::unique_ptr<QMimeData> m_contents;
    QList<SnapshotHandler> m_heldSnapshots;
    QStringList m_leftOut;
    bool m_tellsChanges = false;
};

} // namespace pindra
