#include "content/ClipTextLimit.h"

#include <QTextBoundaryFinder>

namespace pindra {

bool isTooLongForAClip(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    // Every character takes at least one UTF-16 unit.
    if (trimmed.size() <= kClipTextLimit)
        return false;
    // Whether there is a break before a position depends only on what comes
    // before it and the character there, so the breaks inside a start of the
    // text are its own: a start twice the limit long settles nearly every
    // text. The start grows only for texts made mostly of combining marks.
    for (qsizetype length = 2 * kClipTextLimit;; length *= 2) {
        const QStringView start = trimmed.first(qMin(length, trimmed.size()));
        const bool whole = start.size() == trimmed.size();
        // Short of the cut a surrogate pair may lose its second half.
        const qsizetype settled = whole ? start.size() : start.size() - 1;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, start);
        qsizetype breaks = 0;
        qsizetype position;
        while ((position = finder.toNextBoundary()) > 0 && position < settled) {
            // The breaks inside and the end make one character more.
            if (++breaks >= kClipTextLimit)
                return true;
        }
        if (whole)
            return false;
    }
}

} // namespace pindra
