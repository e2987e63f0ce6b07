#pragma once

#include "platform/MimePasteboard.h"

#include <QObject>

class QClipboard;

namespace pindra {

// The desktop clipboard (not the X11 mouse selection), through QClipboard.
// Needs a QGuiApplication and is used on the main thread only.
class QtPasteboard final : public QObject, public MimePasteboard {
    Q_OBJECT
public:
    explicit QtPasteboard(QObject* parent = nullptr);

protected:
    const QMimeData* contents() const override;
    void setContents(QMimeData* data) override;

private:
    void onDataChanged();

    QClipboard* m_clipboard;
    // Qt reports our own writes as changes too; the write counts itself.
    bool m_writing = false;
};

} // namespace pindra
