#pragma once

#include "platform/ImageLimits.h"
#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>

namespace pindra {

// What the clipboard held: every type its owner offered, as MIME types (X's
// own text targets as "text/plain"), and the bytes of those that were read
// (text as UTF-8 under "text/plain").
struct SelectionContents {
    QStringList types;
    QHash<QString, QByteArray> data;
    // Types read but left out for their size, under their stored names.
    QStringList leftOut;
    // The plain text decoded on the reading thread: a copy of megabytes
    // costs the thread that takes it no decoding.
    std::optional<QString> text;
};

// Decodes the plain text that was read, if any, into `contents.text`.
void decodePlainText(SelectionContents& contents);
// Lets go of what a read holds, on a worker when that is a copy of
// megabytes: giving its pages back would hold up the calling thread.
void letGo(SelectionContents&& contents);
// What the readers hand over: the contents with their plain text decoded.
inline std::optional<SelectionContents> withDecodedText(std::optional<SelectionContents> contents)
{
    if (contents)
        decodePlainText(*contents);
    return contents;
}

// The limits of one read of another client's clipboard. Each request to the
// owner has a time limit, and each format a size limit; an owner that misses
// a time limit gets the whole read dropped.
struct SelectionReadLimits {
    std::chrono::milliseconds perRequest{1000};
    // A larger format is left out of the result.
    qsizetype maxFormatBytes = kMaxClipboardFormatBytes;
};

// X11's names of plain text (also offered by Wayland clients for XWayland).
bool isX11TextTarget(const QString& name);

// What a read of the clipboard takes from the types its owner offers.
struct SelectionPlan {
    // The offered types as capture sees them: X's text names as
    // "text/plain", each once, in the owner's order.
    QStringList types;
    // What to read, in capture's order: (offered name, stored as). Empty
    // when a marker type says the copy must not be kept.
    QList<std::pair<QString, QString>> wanted;
};

// `offered`: the owner's type names, without protocol targets.
SelectionPlan planSelectionRead(const QStringList& offered);
// The same with only the plain text to read: what a read of the primary
// selection needs.
SelectionPlan planSelectionTextRead(const QStringList& offered);

// The text a read found (none: the read failed).
SelectedText selectedText(const std::optional<SelectionContents>& contents);

// The types one offer names, as its owner announces them one at a time:
// each once, and no more than kMaxTypes, so that an owner announcing
// thousands costs the reading thread no more than a few hundred. An offer
// that named more (or a longer name than any real type) is overflowed: a
// marker type may be among those left out, so nothing of it is kept.
class OfferedTypes {
public:
    static constexpr qsizetype kMaxTypes = 256;
    static constexpr qsizetype kMaxNameBytes = 255;

    void add(QByteArrayView name);
    const QStringList& list() const { return m_list; }
    bool overflowed() const { return m_overflowed; }

private:
    QStringList m_list;
    QSet<QString> m_seen;
    bool m_overflowed = false;
};

} // namespace pindra
