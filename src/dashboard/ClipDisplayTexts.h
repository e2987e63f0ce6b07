#pragma once

#include "core/ClipboardItem.h"
#include "platform/Date.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace pindra {

// The short texts every clip of the dashboard is shown through, so one clip
// reads the same in rows, cards and the detail pane. None fails.

// What stands in for a text taken from a masked clip's content.
inline constexpr auto kMaskedText = "••••••••••••";
QString maskedText(const QString& text, bool masked);

// Lines of a display text: CR LF, CR, LF and the other line breaks each end
// one line; empty lines count.
qsizetype displayLineCount(const QString& text);

QString displayTitle(const ClipboardItem& item);
// The clip's age as every view shows it (search/DateFormatting.h).
QString relativeTimeText(const ClipboardItem& item, Date now, const QLocale& locale = QLocale());
// The host of a link without a leading "www.", or the domain of an e-mail
// address; the trimmed text when neither can be read.
QString displayHost(const QString& text);
// The non-empty trimmed lines of the first 4,000 characters.
QStringList previewLines(const QString& text);
// The second line of a list row: the source label (a page's host, a
// document's name) and the subtitle. A masked clip's subtitle is masked.
// `spoken` gives the subtitle screen readers hear (spokenSubtitle).
QString rowSubtitle(const ClipboardItem& item, const std::optional<QString>& sourceLabel, bool masked,
                    bool spoken = false);
// "12 bytes", "3 KB", "1.2 MB" for texts and stored images; "—" otherwise.
QString sizeText(const ClipboardItem& item, const QString& mediaFolder, const QLocale& locale = QLocale());
QString byteCountText(qint64 bytes, const QLocale& locale = QLocale());
// A kind and a fact about the content, on one line.
QString clipSubtitle(const ClipboardItem& item, const QLocale& locale = QLocale());
// The subtitle as screen readers hear it, never cut: a text's second line
// whole where the row shows its first 300 characters, and for a text of
// one long line its counts ("12 words · 80 characters") where the row
// shows a piece from its middle. Otherwise the subtitle.
QString spokenSubtitle(const ClipboardItem& item, const QLocale& locale = QLocale());
// "12 words · 80 characters", or "25,000 characters" for a long text.
QString textCounts(const ClipboardItem& item, const QLocale& locale = QLocale());

// The information section of the detail pane.
struct InfoRow {
    QString label;
    QString value;
    bool highlighted = false;
    // The "Source App" row shows the application's icon.
    std::optional<QString> bundleID;
    bool isSourceApp = false;

    bool operator==(const InfoRow&) const = default;
};
// "Text Information", "Email Information", "Link Information", ...
QString informationTitle(const ClipboardItem& item);
// The header's one button: "Visit Site" or "Send Email" with the address
// it opens.
struct InfoButton {
    enum class Kind { visitSite, sendEmail };
    Kind kind = Kind::visitSite;
    QString title;
    QString symbol;
    QString url;

    bool operator==(const InfoButton&) const = default;
};
std::optional<InfoButton> informationButton(const ClipboardItem& item);
// The rows for the clip's kind, then "Source App". Values taken from a
// masked clip's content are masked.
QList<InfoRow> informationRows(const ClipboardItem& item, bool masked);

// Between the parts of a clip's details.
inline const QString kDetailsDot = QStringLiteral(" \u00B7 ");
// An http or https address with a host, as a browser would be handed it.
bool isWebAddress(const QString& address);
// What follows the first "@", or nothing.
QString afterFirstAt(const QString& text);
// A path's last part, trailing slashes aside; the root stays "/".
QString lastPathComponent(const QString& path);

} // namespace pindra
