/*
 * Builds the sentence that describes a tool call, choosing the wording by tool name and filling it
 * from the arguments. Text the application supplies passes through the helpers for outside text,
 * which take a length, before it joins the sentence. Calls that act on an existing clip get their
 * object from clipPhrase, which looks the clip up in the history and withholds its content when
 * the clip is sensitive or on a locked board. The reading calls share filterSuffix for their
 * filters.
 */
#include "mcp/MCPRequestSummary.h"

#include "mcp/OutsideText.h"
#include "core/ClipboardManager.h"

#include <QStringList>

namespace pindra {

namespace {

// How much of a text the application supplies the summary shows.
constexpr qsizetype kQueryLength = 60;
constexpr qsizetype kNameLength = 40;
// Wide enough for the fixed period phrases, of which "last 30 days" is the longest with 12
// characters.
constexpr qsizetype kWordLength = 20;

// A word or name the application supplies, inside the summary's own words.
QString outside(const QString& text, qsizetype length)
{
    // Shortened first and isolated second, so the isolation encloses the text as it is shown.
    return bidiIsolated(oneLineOutsideText(text, length));
}

// " (from Mail, pdf clips only, last 7 days)" or nothing.
QString filterSuffix(const MCPToolArguments& arguments)
{
    // The result brings its own leading space, so callers append it without asking whether there
    // are filters. With app "Mail" alone it is " (from Mail)".
    QStringList parts;
    if (const auto app = arguments.nonEmptyText("app"))
        parts << QStringLiteral("from ") + outside(*app, kNameLength);
    if (const auto type = arguments.nonEmptyText("type"))
        parts << outside(*type, kWordLength) + QStringLiteral(" clips only");
    // periodPhrase passes an unknown value through unchanged, so its result is still treated as
    // outside text.
    if (const auto since = arguments.nonEmptyText("since"))
        parts << outside(periodPhrase(*since), kWordLength);
    if (parts.isEmpty())
        return {};
    return QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

QString periodPhrase(const QString& since)
{
    if (since == u"hour")
        return QStringLiteral("last hour");
    if (since == u"week")
        return QStringLiteral("last 7 days");
    if (since == u"month")
        return QStringLiteral("last 30 days");
    // "today", "yesterday" and anything else read as they are.
    return since;
}

QString clipPhrase(const MCPToolArguments& arguments, const ClipboardManager* history)
{
    const auto idText = arguments.text("id");
    // A missing id becomes the null id, which the next check turns into "a clip" without a search.
    const QUuid id = idText ? parseUuid(*idText) : QUuid();
    if (id.isNull() || history == nullptr)
        return QStringLiteral("a clip");
    for (const ClipboardItem& item : history->items()) {
        if (item.id != id)
            continue;
        // The card and the activity log must not show what the masks hide.
        if (item.isSensitive)
            return QStringLiteral("a sensitive clip");
        if (history->isInLockedBoard(item))
            return QStringLiteral("a clip on a locked board");
        return QStringLiteral("the clip ") + quotedClipText(item.content, kNameLength);
    }
    // An id the history does not hold reads the same as no id at all.
    return QStringLiteral("a clip");
}

QString approvalSummary(const QString& tool, const MCPToolArguments& arguments, const ClipboardManager* history)
{
    if (tool == u"search_clips") {
        return QStringLiteral("Search for ") + quotedOutsideText(arguments.trimmedText("query"), kQueryLength)
               + QStringLiteral(", up to ") + QString::number(arguments.limit(10, 25)) + QStringLiteral(" clips")
               + filterSuffix(arguments);
    }
    if (tool == u"list_recent_clips")
        return QStringLiteral("Read your ") + QString::number(arguments.limit(10, 50))
               + QStringLiteral(" most recent clips") + filterSuffix(arguments);
    if (tool == u"get_clip")
        return QStringLiteral("Read one clip in full");
    if (tool == u"list_boards")
        return QStringLiteral("See the names of your boards");
    if (tool == u"save_clip") {
        // Collected first so that the brackets appear only when there is something to put in them:
        // pinned with a board gives "(pinned, on ...)", neither gives no brackets.
        QStringList extras;
        if (arguments.boolean("pinned") == true)
            extras << QStringLiteral("pinned");
        if (const auto board = arguments.nonEmptyText("board"))
            extras << QStringLiteral("on ") + quotedOutsideText(*board, kNameLength);
        QString summary = QStringLiteral("Save a new clip: ")
                          + quotedOutsideText(arguments.trimmedText("text"), kQueryLength);
        if (!extras.isEmpty())
            summary += QStringLiteral(" (") + extras.join(QStringLiteral(", ")) + QLatin1Char(')');
        return summary;
    }
    // Compared with false rather than negated, so anything but a plain false, an empty optional
    // included, reads as "Pin".
    if (tool == u"pin_clip")
        return (arguments.boolean("pinned") == false ? QStringLiteral("Unpin ") : QStringLiteral("Pin "))
               + clipPhrase(arguments, history);
    if (tool == u"add_to_board")
        return QStringLiteral("Put ") + clipPhrase(arguments, history) + QStringLiteral(" on the board ")
               + quotedOutsideText(arguments.text("board").value_or(QString()), kNameLength);
    if (tool == u"delete_clip")
        return QStringLiteral("Move ") + clipPhrase(arguments, history) + QStringLiteral(" to Trash");
    // A tool without a branch above is shown by its bare name, cut to 40, so a tool added to the
    // catalogue needs its own sentence here.
    return outside(tool, kNameLength);
}

} // namespace pindra
