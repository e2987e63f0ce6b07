/*
 * Turns a snippet's content into the text to paste and the distance from its end back to the
 * caret. Each step of render() works on the result of the one before: custom date formats, the
 * fixed tokens, the clipboard text and last the caret marker. Dates go through ICU with the locale
 * and time zone of the given context, and the formatting helpers return empty text when no
 * formatter can be made.
 */
#include "snippets/SnippetRenderer.h"

#include "content/Graphemes.h"
#include "platform/IcuText.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace pindra::SnippetRenderer {

namespace {

QString format(icu::DateFormat* formatter, Date date, const Context& context)
{
    if (!formatter)
        return {};
    const QByteArray zoneID = context.timeZone.id();
    // The formatter takes ownership of the new zone, so it is not deleted here.
    formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID.constData())));
    icu::UnicodeString text;
    // ICU counts milliseconds since the epoch: 1.5 seconds become 1500.
    formatter->format(date.unixSeconds() * 1000.0, text);
    return qtText(text);
}

QString formatPattern(const QString& pattern, Date date, const Context& context)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icuText(pattern), icuLocale(context.locale), status);
    // With empty text returned, a custom date token simply disappears from the result.
    if (U_FAILURE(status))
        return {};
    return format(&formatter, date, context);
}

QString formatStyle(icu::DateFormat::EStyle dateStyle, icu::DateFormat::EStyle timeStyle, Date date,
                    const Context& context)
{
    // The factory hands over ownership and may return null, which format() checks.
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, icuLocale(context.locale)));
    return format(formatter.get(), date, context);
}

QString tr(const char* text)
{
    return QCoreApplication::translate("SnippetRenderer", text);
}

} // namespace

// A token listed here works only if render() replaces the same string.
QList<Placeholder> placeholders()
{
    return {
        {QStringLiteral("{date}"), tr("Today\u2019s date")},
        {QStringLiteral("{time}"), tr("Current time")},
        {QStringLiteral("{weekday}"), tr("Day of the week")},
        {QStringLiteral("{clipboard}"), tr("What I last copied")},
        {QStringLiteral("{cursor}"), tr("Put the cursor here")},
    };
}

// The examples are fixed text, not computed from their tokens, so a new entry needs both halves
// written to agree. They all show 28 September 2026, 14:30.
QList<DateFormatExample> dateFormatExamples()
{
    return {
        {QStringLiteral("2026-09-28"), QStringLiteral("{date:yyyy-MM-dd}")},
        {QStringLiteral("28/09/2026"), QStringLiteral("{date:dd/MM/yyyy}")},
        {QStringLiteral("09/28/2026"), QStringLiteral("{date:MM/dd/yyyy}")},
        {QStringLiteral("28 September 2026"), QStringLiteral("{date:d MMMM yyyy}")},
        {QStringLiteral("2026-09-28 14:30"), QStringLiteral("{date:yyyy-MM-dd HH:mm}")},
    };
}

Rendered render(const QString& content, const std::optional<QString>& clipboard, Date date, const Context& context)
{
    QString text = content;

    // Custom formats first, from the last match back, so earlier positions
    // stay valid.
    static const QRegularExpression customFormat(QStringLiteral("\\{date:([^}]+)\\}"));
    // In "{date:yyyy} {date:MM}" the matches start at 0 and 12. Replacing the first one first
    // would shrink 11 characters to 4 and leave position 12 wrong.
    QList<QRegularExpressionMatch> matches;
    for (auto it = customFormat.globalMatch(content); it.hasNext();)
        matches.append(it.next());
    for (auto match = matches.crbegin(); match != matches.crend(); ++match)
        text.replace(match->capturedStart(), match->capturedLength(), formatPattern(match->captured(1), date, context));

    const QString dateText = formatStyle(icu::DateFormat::kMedium, icu::DateFormat::kNone, date, context);
    const QString timeText = formatStyle(icu::DateFormat::kNone, icu::DateFormat::kShort, date, context);
    const QString weekday = formatPattern(QStringLiteral("EEEE"), date, context);
    text.replace(QStringLiteral("{date}"), dateText);
    text.replace(QStringLiteral("{time}"), timeText);
    text.replace(QStringLiteral("{datetime}"), dateText + u' ' + timeText);
    text.replace(QStringLiteral("{weekday}"), weekday);
    // Inserted after the dates, so a "{date}" inside copied text stays as it is.
    text.replace(QStringLiteral("{clipboard}"), clipboard.value_or(QString()));

    static const QString marker = QStringLiteral("{cursor}");
    const qsizetype first = text.indexOf(marker);
    // Offset 0 also results from a marker at the very end; either way the caret stays put.
    if (first < 0)
        return {text, 0};
    // Measured without further markers, which are removed as well: "Dear {cursor}, Bo{cursor}"
    // leaves ", Bo" behind the caret, an offset of 4.
    QString after = text.mid(first + marker.size());
    after.remove(marker);
    text.remove(marker);
    return {text, graphemes(after).size()};
}

Rendered render(const QString& content, const Pasteboard& pasteboard, const Clock& clock, const Context& context)
{
    return render(content, pasteboard.string(), clock.now(), context);
}

} // namespace pindra::SnippetRenderer
