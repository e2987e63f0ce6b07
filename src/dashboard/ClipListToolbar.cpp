/*
 * Supplies the wording and small decisions behind the dashboard's headers, search field, capture
 * menu and board summaries, and turns a search into a board. Each function works from its
 * arguments alone; the only data kept between calls is a pair of constant lookup tables. The text
 * of a board's rules is built in layers: rulesSummary asks ruleDescription for each rule it shows,
 * and that joins the field and operator labels with the wording from valueWording. Going the other
 * way, smartBoardFromSearch builds rules from the search and puts a rule for the current category
 * in front.
 */
#include "dashboard/ClipListToolbar.h"

#include "boards/BoardRuleVocabulary.h"
#include "boards/BoardTemplates.h"
#include "content/CodeLanguageDetector.h"

#include <cmath>

namespace pindra {

// The order of the tests is the priority. A titled page wins over everything and the Trash wins
// over a selected board, so trash with boardSelected true still gives trash, while links with it
// true gives board.
ContentHeaderForm contentHeaderForm(DashboardCategory category, bool boardSelected)
{
    if (pageHeaderText(category))
        return ContentHeaderForm::titled;
    if (category == DashboardCategory::trash)
        return ContentHeaderForm::trash;
    return boardSelected ? ContentHeaderForm::board : ContentHeaderForm::clip;
}

// contentHeaderForm tests this result to recognise a titled page, so a category given a text here
// also changes its header form and stops reacting to a selected board.
std::optional<PageHeaderText> pageHeaderText(DashboardCategory category)
{
    switch (category) {
    case DashboardCategory::settings:
        return PageHeaderText{QStringLiteral("Settings"), QStringLiteral("Shortcuts, privacy and appearance")};
    case DashboardCategory::stats:
        return PageHeaderText{QStringLiteral("Analytics"), QStringLiteral("What you copy, and where from")};
    case DashboardCategory::snippets:
        return PageHeaderText{QStringLiteral("Snippets"), QStringLiteral("Type an abbreviation anywhere to expand it")};
    case DashboardCategory::pasteRules:
        return PageHeaderText{QStringLiteral("App Rules"), QStringLiteral("How Pindra works in each app")};
    case DashboardCategory::aiTools:
        return PageHeaderText{QStringLiteral("AI Tools"),
                              QStringLiteral("Let AI apps search your clipboard, with your approval")};
    default:
        return std::nullopt;
    }
}

QString formattedCount(qsizetype count, const QLocale& locale)
{
    // The cast names one integer overload of toString, whatever type qsizetype is on the platform.
    // Should the locale return no text, the plain digits are used, so a header never shows an
    // empty count.
    const QString text = locale.toString(qlonglong(count));
    return text.isEmpty() ? QString::number(count) : text;
}

QString searchPlaceholder(DashboardCategory category)
{
    switch (category) {
    case DashboardCategory::all:
        return QStringLiteral("Search clips, or filter by app, site, type or date");
    case DashboardCategory::pinned:
        return QStringLiteral("Search pinned clips");
    case DashboardCategory::text:
        return QStringLiteral("Search text and notes");
    case DashboardCategory::links:
        return QStringLiteral("Search links and sites");
    case DashboardCategory::images:
        return QStringLiteral("Search images and screenshots");
    case DashboardCategory::colors:
        return QStringLiteral("Search colors");
    case DashboardCategory::code:
        return QStringLiteral("Search code");
    case DashboardCategory::trash:
        return QStringLiteral("Search deleted clips");
    // Reached by the pages that have a title of their own, such as Settings and Analytics, which
    // get the bare prompt.
    default:
        return QStringLiteral("Search");
    }
}

QString boardSearchPlaceholder(const ClipboardCollection& board)
{
    return QStringLiteral("Search in ") + board.name;
}

QString restoreSelectedLabel(qsizetype count)
{
    return QStringLiteral("Restore ") + QString::number(count);
}

QString deleteSelectedForeverLabel(qsizetype count)
{
    return QStringLiteral("Delete ") + QString::number(count) + QStringLiteral(" forever");
}

QString captureStateTitle(bool paused)
{
    return paused ? QStringLiteral("Paused") : QStringLiteral("Capturing");
}

QString captureMenuHelp(bool paused)
{
    return paused ? QStringLiteral("Clipboard capture is paused") : QStringLiteral("Pause clipboard capture");
}

// The four pause entries are offered in both states, so a running pause can be replaced by another
// one. Resuming and its divider come first and only while paused, which makes six entries instead
// of four.
QList<PauseMenuItem> pauseMenuItems(bool paused)
{
    using A = PauseMenuItem::Action;
    QList<PauseMenuItem> items;
    if (paused) {
        items.append({A::resume, QStringLiteral("Resume capturing clips"), std::nullopt});
        items.append({A::divider, QString(), std::nullopt});
    }
    items.append({A::pauseFor, QStringLiteral("Pause for 15 minutes"), 15});
    items.append({A::pauseFor, QStringLiteral("Pause for 1 hour"), 60});
    // No minutes are stored here because the length depends on the time of day;
    // minutesUntilTomorrow works it out from a context.
    items.append({A::pauseUntilTomorrow, QStringLiteral("Pause until tomorrow"), std::nullopt});
    items.append({A::pauseIndefinitely, QStringLiteral("Pause until I turn it back on"), std::nullopt});
    return items;
}

// Part minutes are cut off: at 22:30:30 there are 89.5 minutes left and the result is 89. The
// lower bound wins close to midnight: at 23:50 the result is 15, not 10, so a pause of that length
// ends at 00:05.
qint64 minutesUntilTomorrow(const SearchContext& context)
{
    // startOfDay gives the first moment that exists on that date in the zone, which matters where
    // a clock change skips midnight itself.
    const QDateTime midnight = context.today().addDays(1).startOfDay(context.timeZone);
    const double now = context.now.unixSeconds();
    // Both times must be in seconds, hence the division of the milliseconds. Without a valid
    // midnight the target is 24 hours ahead, which gives 1440 minutes.
    const double target = midnight.isValid() ? double(midnight.toMSecsSinceEpoch()) / 1000.0 : now + 86400;
    return std::max<qint64>(15, qint64(std::trunc((target - now) / 60)));
}

namespace {

QString typeWording(const QString& value)
{
    static const QHash<QString, QString> words{
        {QStringLiteral("text"), QStringLiteral("Text")},    {QStringLiteral("image"), QStringLiteral("Images")},
        {QStringLiteral("color"), QStringLiteral("Colors")}, {QStringLiteral("link"), QStringLiteral("Links")},
        {QStringLiteral("code"), QStringLiteral("Code")},    {QStringLiteral("file"), QStringLiteral("Files")}};
    // The value doubles as the fallback, so one that is not in the table is shown as it is stored.
    // The lookup is case-sensitive.
    return words.value(value, value);
}

QString contentKindWording(const QString& value)
{
    static const QHash<QString, QString> words{{QStringLiteral("email"), QStringLiteral("email address")},
                                               {QStringLiteral("url"), QStringLiteral("web address")},
                                               {QStringLiteral("phone"), QStringLiteral("phone number")},
                                               {QStringLiteral("address"), QStringLiteral("street address")},
                                               {QStringLiteral("date"), QStringLiteral("date")},
                                               {QStringLiteral("number"), QStringLiteral("number")},
                                               {QStringLiteral("hexColor"), QStringLiteral("hex color")},
                                               {QStringLiteral("json"), QStringLiteral("json")}};
    return words.value(value, value);
}

// Turns a rule's stored value into words. Identifiers of applications and boards are looked up in
// the two lists, so the wording depends on what the caller passes in and not on the rule alone.
QString valueWording(const BoardRule& rule, const QList<ClipboardItem>& visibleItems,
                     const QList<ClipboardCollection>& collections)
{
    using F = BoardRule::Field;
    switch (rule.field) {
    case F::type:
        return typeWording(rule.value);
    case F::contentKind:
        return contentKindWording(rule.value);
    case F::app:
        for (const ClipboardItem& item : visibleItems) {
            // The first clip from the application decides: if it has no name, the identifier is
            // shown even when a later clip has one. The identifier is also the result when no
            // visible clip comes from that application.
            if (item.sourceAppBundleID == rule.value)
                return item.sourceAppName && !item.sourceAppName->isEmpty() ? *item.sourceAppName : rule.value;
        }
        return rule.value;
    case F::language:
        return languageDisplayName(rule.value);
    case F::board:
        for (const ClipboardCollection& board : collections) {
            // The rule holds the board's id as text, so the id is converted before comparing. A
            // board that is not in the list ends up as "no board" below.
            if (uuidText(board.id) == rule.value)
                return board.name;
        }
        return QStringLiteral("no board");
    case F::day:
        // Any value other than "weekend" reads as a weekday, including an empty one.
        return rule.value == QStringLiteral("weekend") ? QStringLiteral("the weekend") : QStringLiteral("a weekday");
    case F::pinned:
    case F::sensitive:
    case F::richText:
        // For these fields the field and operator labels make up the whole description. The space
        // left before the empty value is removed by trimSpaces in ruleDescription.
        return QString();
    default:
        return rule.value;
    }
}

// Spaces and tabs, not line breaks.
QString trimSpaces(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // isSpace also accepts line breaks, so they are excluded by name. A text ending in a line
    // break and then a space loses the space and keeps the break.
    const auto blank = [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r'; };
    // The bound start < end stops the loop on a text of blanks only; the second loop then has
    // nothing to do and the result is empty.
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString ruleDescription(const BoardRule& rule, const QList<ClipboardItem>& visibleItems,
                        const QList<ClipboardCollection>& collections)
{
    // Only the ends are trimmed, so blanks inside a value stay as they are.
    return trimSpaces(label(rule.field) + u' ' + label(rule.op, rule.field) + u' '
                      + valueWording(rule, visibleItems, collections));
}

QString rulesSummary(bool matchAll, const QList<BoardRule>& rules, const QList<ClipboardItem>& visibleItems,
                     const QList<ClipboardCollection>& collections)
{
    if (rules.isEmpty())
        return QStringLiteral("No rules yet");
    QStringList parts;
    // The template argument gives the literal 3 and the list's size one common type, which
    // std::min requires.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, rules.size()); ++i)
        parts.append(ruleDescription(rules.at(i), visibleItems, collections));
    QString summary = parts.join(matchAll ? QStringLiteral(" \u00B7 ") : QStringLiteral(" or "));
    // With five rules, three are spelled out and the tail reads "+2 more"; with exactly three
    // there is no tail. The tail is set off by a dot even when the rules are joined by "or".
    if (rules.size() > 3)
        summary += QStringLiteral(" \u00B7 +") + QString::number(rules.size() - 3) + QStringLiteral(" more");
    return summary;
}

ButtonLabel editBoardButtonLabel(const ClipboardCollection& board)
{
    if (board.rules)
        return {QStringLiteral("Edit Rules…"), QStringLiteral("slider.horizontal.3")};
    return {QStringLiteral("Edit…"), QStringLiteral("pencil")};
}

namespace {

// Maps a plural category to the singular value a type rule holds, for example links to "link".
// These are the same strings typeWording looks up, so both must change together. Categories such
// as all and pinned have no kind and add no rule to a new board.
std::optional<QString> kindValue(DashboardCategory category)
{
    switch (category) {
    case DashboardCategory::text:
        return QStringLiteral("text");
    case DashboardCategory::links:
        return QStringLiteral("link");
    case DashboardCategory::images:
        return QStringLiteral("image");
    case DashboardCategory::colors:
        return QStringLiteral("color");
    case DashboardCategory::code:
        return QStringLiteral("code");
    default:
        return std::nullopt;
    }
}

// "invoice notes" → "Invoice Notes".
QString capitalisedWords(const QString& text)
{
    // Everything is lowered first, so capitals inside a word are lost: "JSON api" becomes "Json
    // Api".
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar& c : result) {
        // Only white space starts a new word, so "follow-up" becomes "Follow-up".
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return result;
}

} // namespace

ClipboardCollection smartBoardFromSearch(const SearchQuery& query, DashboardCategory category,
                                         const SearchContext& context)
{
    BoardRules rules = boardRulesFromSearch(query.text, query.tokens);
    if (const std::optional<QString> kind = kindValue(category)) {
        BoardRule rule;
        rule.field = BoardRule::Field::type;
        rule.op = BoardRule::Op::equals;
        rule.value = *kind;
        // Goes to the front so that the kind is read first and is among the three rules
        // rulesSummary spells out.
        rules.rules.prepend(rule);
    }
    ClipboardCollection board;
    // The first chip names the board even if there is free text as well. Without chips the trimmed
    // text is used, and a search with neither leaves the name empty. The context serves only to
    // word the chip's label.
    board.name = query.tokens.isEmpty() ? capitalisedWords(query.text.trimmed()) : query.tokens.first().label(context);
    board.icon = QStringLiteral("sparkles");
    board.colorHex = QStringLiteral("8B5CF6");
    board.isLocked = false;
    board.keepsClips = true;
    board.note.clear();
    board.showInPopup = true;
    board.rules = rules;
    return board;
}

} // namespace pindra
