#pragma once

#include "core/ClipText.h"
#include "platform/Text.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

namespace pindra {

// The code point at `i`, a surrogate pair read as one; `i` moves past it.
char32_t codePointAt(QStringView text, qsizetype& i);

// A combining mark of any kind (non-spacing, spacing or enclosing).
inline bool isMark(char32_t point)
{
    const auto category = QChar::category(point);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
           || category == QChar::Mark_Enclosing;
}

// The one comparison form of the clip filter: compatibility decomposition,
// combining marks dropped, case folded, recomposed. "Café", "CAFE" and
// "cafe" all become "cafe".
QString searchFolded(QStringView text);
// The same into a buffer the caller reuses, so plain ASCII text costs no
// allocation once the buffer has grown.
void searchFold(QStringView text, QString& out);
// Appends the folded text to `out`.
void appendSearchFolded(QStringView text, QString& out);
// The same for a clip's text, read where it is stored.
void appendSearchFolded(const ClipText& text, QString& out);
// A clip's text folded a slice at a time, each of about `sliceUnits` and cut
// only before an ASCII character, whose folding neither reads nor changes
// its neighbours: the slices joined are the text folded whole, and a text of
// megabytes is never held folded. False, with nothing handed on, for a text
// with no such cut where one is needed.
bool forEachSearchFoldedSlice(const ClipText& text, qsizetype sliceUnits,
                              const std::function<void(QStringView)>& slice);
// The same slices of a clip's text as they are, not folded.
bool forEachClipTextSlice(const ClipText& text, qsizetype sliceUnits, const std::function<void(QStringView)>& slice);

// One character of folded text as a number: its code point, or for a
// character of several code points (a letter with a spacing mark) a hash
// of them with the top bit set.
using CharacterKey = std::uint64_t;
// Appends the characters of folded text: a code point with the marks that
// follow it.
void appendCharacterKeys(QStringView folded, std::vector<CharacterKey>& out);

// Makes the tables folding reads, once per process. They take thousands of
// small allocations, which the first search would otherwise make on all its
// workers at once while the window's thread waits for the allocator.
void prepareSearchFolding();

} // namespace pindra
