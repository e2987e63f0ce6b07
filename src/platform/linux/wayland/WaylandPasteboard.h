#pragma once

#include "platform/MimePasteboard.h"
#include "platform/linux/SelectionContents.h"

#include <QObject>

#include <memory>

namespace pindra {

class DataControlClipboard;

// The clipboard of a Wayland session through data-control, which needs no
// focused window. Nothing is read on the main thread: the content reads as
// our own while it is ours, else as what the last snapshot found.
class WaylandPasteboard final : public QObject, public MimePasteboard {
    Q_OBJECT
public:
    ~WaylandPasteboard() override;

    // A pasteboard on `display` (empty: $WAYLAND_DISPLAY); null when the
    // compositor offers no data-control protocol.
    static std::unique_ptr<WaylandPasteboard> connect(const QByteArray& display = {}, SelectionReadLimits limits = {});

    void readSnapshot(SnapshotHandler done) override;
    void readPrimarySelection(SelectionHandler done) override;

protected:
    const QMimeData* contents() const override;
    void setContents(QMimeData* data) override;

private:
    // Only connect() makes one: it has a clipboard then.
    WaylandPasteboard() = default;
    void otherClientChanged();

    std::unique_ptr<DataControlClipboard> m_clipboard;
    // Our own content while no other client replaced it.
    std::unique_ptr<QMimeData> m_own;
    // What the last snapshot read, once another client owns the clipboard.
    std::unique_ptr<QMimeData> m_lastRead;
};

} // namespace pindra
