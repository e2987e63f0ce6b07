#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace pindra {

// A stretch of text with one look. A run without a font (`pointSize` 0)
// has no style at all, as text from a reader that gave none.
struct StyledRun {
    QString text;
    double pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool monospace = false;
    // The link target as text; none when the run links nowhere.
    std::optional<QString> link;

    bool hasFont() const { return pointSize > 0; }
    bool operator==(const StyledRun&) const = default;
};

// One paragraph. A list item starts with its marker text between tabs
// ("\t•\t", "\t\t2.\t"), and a forced line break inside it is U+2028.
struct StyledParagraph {
    QList<StyledRun> runs;

    QString text() const
    {
        QString all;
        for (const StyledRun& run : runs)
            all += run.text;
        return all;
    }
    bool operator==(const StyledParagraph&) const = default;
};

// Rich text as read from the clipboard's HTML or RTF, paragraph by
// paragraph, without the paragraph breaks themselves.
struct StyledText {
    QList<StyledParagraph> paragraphs;

    bool operator==(const StyledText&) const = default;
};

} // namespace pindra
