#pragma once

#include "platform/MimePasteboard.h"

#include <QObject>

#include <memory>

class QClipboard;

namespace pindra {

class X11SelectionReader;

// The desktop clipboard (not the X11 mouse selection), through QClipboard.
// Needs a QGuiApplication and is used on the main thread only. On X11 a
// snapshot is read on a connection and thread of its own (QClipboard would
// wait on the main thread for an owner that may never answer).
class QtPasteboard final : public QObject, public MimePasteboard {
    Q_OBJECT
public:
    explicit QtPasteboard(QObject* parent = nullptr);
    ~QtPasteboard() override;

    // Changes are told through the X selection-change events (XFixes) Qt
    // follows.
    void readSnapshot(SnapshotHandler done) override;
    // On X11 PRIMARY, on the same kind of connection of its own; elsewhere
    // Qt reads the primary selection only while one of our windows has the
    // keyboard, so nothing is read.
    void readPrimarySelection(SelectionHandler done) override;

protected:
    const QMimeData* contents() const override;
    void setContents(QMimeData* data) override;

private:
    void onDataChanged();

    QClipboard* m_clipboard;
    std::unique_ptr<X11SelectionReader> m_reader;
    // Made on the first read of PRIMARY.
    std::unique_ptr<X11SelectionReader> m_primaryReader;
    // Qt reports our own writes as changes too; the write counts itself.
    bool m_writing = false;
};

} // namespace pindra
