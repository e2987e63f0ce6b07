#include "mcp/MCPRequestSummary.h"

#include "content/Graphemes.h"
#include "core/ClipboardManager.h"

#include <QStringList>

namespace pindra {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

QString quoted(const QString& text)
{
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

// " (from Mail, pdf clips only, last 7 days)" or nothing.
QString filterSuffix(const MCPToolArguments& arguments)
{
    QStringList parts;
    if (const auto app = arguments.nonEmptyText("app"))
        parts << QStringLiteral("from ") + *app;
    if (const auto type = arguments.nonEmptyText("type"))
        parts << *type + QStringLiteral(" clips only");
    if (const auto since = arguments.nonEmptyText("since"))
        parts << periodPhrase(*since);
    if (parts.isEmpty())
        return {};
    return QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The first `count` characters, with an ellipsis when anything was cut.
QString shortened(const QString& text, qsizetype count)
{
    const QString kept = leadingGraphemes(text, count);
    return kept.size() < text.size() ? kept + kEllipsis : kept;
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
        QString text = item.content.trimmed();
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return QStringLiteral("the clip ") + quoted(shortened(text, 40));
    }
    return QStringLiteral("a clip");
}

QString approvalSummary(const QString& tool, const MCPToolArguments& arguments, const ClipboardManager* history)
{
    if (tool == u"search_clips") {
        const QString query = leadingGraphemes(arguments.trimmedText("query"), 80);
        return QStringLiteral("Search for ") + quoted(query) + QStringLiteral(", up to ")
               + QString::number(arguments.limit(10, 25)) + QStringLiteral(" clips") + filterSuffix(arguments);
    }
    if (tool == u"list_recent_clips")
        return QStringLiteral("Read your ") + QString::number(arguments.limit(10, 50))
               + QStringLiteral(" most recent clips") + filterSuffix(arguments);
    if (tool == u"get_clip")
        return QStringLiteral("Read one clip in full");
    if (tool == u"list_boards")
        return QStringLiteral("See the names of your boards");
    if (tool == u"save_clip") {
        QStringList extras;
        if (arguments.boolean("pinned") == true)
            extras << QStringLiteral("pinned");
        if (const auto board = arguments.nonEmptyText("board"))
            extras << QStringLiteral("on ") + quoted(*board);
        QString summary = QStringLiteral("Save a new clip: ") + quoted(shortened(arguments.trimmedText("text"), 60));
        if (!extras.isEmpty())
            summary += QStringLiteral(" (") + extras.join(QStringLiteral(", ")) + QLatin1Char(')');
        return summary;
    }
    if (tool == u"pin_clip")
        return (arguments.boolean("pinned") == false ? QStringLiteral("Unpin ") : QStringLiteral("Pin "))
               + clipPhrase(arguments, history);
    if (tool == u"add_to_board")
        return QStringLiteral("Put ") + clipPhrase(arguments, history) + QStringLiteral(" on the board ")
               + quoted(arguments.text("board").value_or(QString()));
    if (tool == u"delete_clip")
        return QStringLiteral("Move ") + clipPhrase(arguments, history) + QStringLiteral(" to Trash");
    return tool;
}

} // namespace pindra
