/*
 * Checks how snippet content with placeholders in braces turns into the text to paste and a caret
 * offset. Most tests go through the local render helper, which fixes the moment to kDate and
 * defaults to British English in UTC, so that a row in a table states just what differs. One test
 * uses the overload that reads a pasteboard and a clock instead of ready values, and the last one
 * ties the menu's example texts to what the renderer really produces.
 */
#include "snippets/SnippetRenderer.h"

#include "platform/fake/FakePasteboard.h"
#include "platform/fake/ManualScheduler.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace pindra {
namespace {

using SnippetRenderer::Context;
using SnippetRenderer::Rendered;

// 28 September 2026, 14:30:05 UTC: a Monday.
const Date kDate = Date::fromDateTime(QDateTime(QDate(2026, 9, 28), QTime(14, 30, 5), QTimeZone::utc()));

Context context(const char* locale, const char* zone)
{
    return {QLocale(QString::fromLatin1(locale)), QTimeZone(zone)};
}

// The result depends on nothing but the arguments and kDate: the locale and zone are passed in, so
// the machine's own settings don't matter. Leaving out the clipboard stands for a pasteboard
// without text.
Rendered render(const QString& content, std::optional<QString> clipboard = std::nullopt,
                const Context& in = context("en_GB", "UTC"))
{
    return SnippetRenderer::render(content, clipboard, kDate, in);
}

TEST(SnippetRendererTest, Placeholders)
{
    struct Case {
        QString content;
        QString text;
        // Counted back from the end of the rendered text to the caret: in "Hi , thanks" the caret
        // sits before ", thanks", which is 8 characters. It is 0 both without a marker and with
        // the marker at the very end.
        qsizetype offset;
    };
    // With two markers the first sets the caret and both are removed, so "ABC" has B and C after
    // it, giving 2. The offset counts characters as a reader sees them, not code units: the joined
    // family emoji, the space, the e with its combining accent and the exclamation mark make 4. It
    // is measured on the finished text, so {date:yyyy} after the marker counts as the 4 digits of
    // 2026.
    const Case cases[] = {
        {QStringLiteral("{date:yyyy}-{date:MM}"), QStringLiteral("2026-09"), 0},
        {QStringLiteral("{date:yyyy-MM-dd HH:mm}"), QStringLiteral("2026-09-28 14:30"), 0},
        {QStringLiteral("{date:d MMMM yyyy}"), QStringLiteral("28 September 2026"), 0},
        {QStringLiteral("{date:EEEE 'at' h a}"), QStringLiteral("Monday at 2 pm"), 0},
        {QStringLiteral("{date}"), QStringLiteral("28 Sept 2026"), 0},
        {QStringLiteral("{time}"), QStringLiteral("14:30"), 0},
        {QStringLiteral("{datetime}"), QStringLiteral("28 Sept 2026 14:30"), 0},
        {QStringLiteral("On {weekday}."), QStringLiteral("On Monday."), 0},
        // Not placeholders: left as written.
        {QStringLiteral("{date:}"), QStringLiteral("{date:}"), 0},
        {QStringLiteral("{Date} {TIME} {name} {date"), QStringLiteral("{Date} {TIME} {name} {date"), 0},
        {QStringLiteral("Hi {cursor}, thanks"), QStringLiteral("Hi , thanks"), 8},
        {QStringLiteral("A{cursor}B{cursor}C"), QStringLiteral("ABC"), 2},
        {QStringLiteral("Done{cursor}"), QStringLiteral("Done"), 0},
        {QStringLiteral("{cursor}\U0001F468\u200D\U0001F469\u200D\U0001F467 e\u0301!"),
         QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 e\u0301!"), 4},
        {QStringLiteral("{cursor}{date:yyyy}"), QStringLiteral("2026"), 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render(c.content), (Rendered{c.text, c.offset})) << c.content.toStdString();
}

TEST(SnippetRendererTest, ClipboardText)
{
    struct Case {
        std::optional<QString> clipboard;
        QString text;
        qsizetype offset;
    };
    // A missing clipboard and an empty one both give an empty text, with just the closing bracket
    // after the caret. In the last row the content becomes "[a{cursor}b{cursor}]"; the marker that
    // came from the clipboard is first, so "b]" follows the caret and the offset is 2.
    const Case cases[] = {
        {std::nullopt, QStringLiteral("[]"), 1},
        {QString(), QStringLiteral("[]"), 1},
        {QStringLiteral("copied"), QStringLiteral("[copied]"), 1},
        // Clipboard text is pasted as it is, after the dates are done.
        {QStringLiteral("{date:yyyy}"), QStringLiteral("[{date:yyyy}]"), 1},
        // ... but before the caret marker is looked for.
        {QStringLiteral("a{cursor}b"), QStringLiteral("[ab]"), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render(QStringLiteral("[{clipboard}{cursor}]"), c.clipboard), (Rendered{c.text, c.offset}))
            << c.clipboard.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(SnippetRendererTest, DatesFollowTheLocaleAndTimeZone)
{
    struct Case {
        Context context;
        QString content;
        QString text;
    };
    // The zone can move the day as well as the hour. 14:30 UTC is 23:30 in Tokyo (9 hours ahead)
    // and 07:30 in Los Angeles (7 behind in September), but in Kiritimati, 14 hours ahead, it is
    // already 04:30 on Tuesday the 29th.
    const Case cases[] = {
        {context("en_US", "UTC"), QStringLiteral("{date}"), QStringLiteral("Sep 28, 2026")},
        {context("de_DE", "UTC"), QStringLiteral("{weekday}, {date}"), QStringLiteral("Montag, 28.09.2026")},
        {context("de_DE", "UTC"), QStringLiteral("{date:d MMMM}"), QStringLiteral("28 September")},
        {context("fr_FR", "UTC"), QStringLiteral("{date:EEEE d MMMM}"), QStringLiteral("lundi 28 septembre")},
        {context("en_GB", "Asia/Tokyo"), QStringLiteral("{weekday} {time}"), QStringLiteral("Monday 23:30")},
        {context("en_GB", "America/Los_Angeles"), QStringLiteral("{date:yyyy-MM-dd HH:mm}"),
         QStringLiteral("2026-09-28 07:30")},
        {context("en_GB", "Pacific/Kiritimati"), QStringLiteral("{weekday} {date:d}"), QStringLiteral("Tuesday 29")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render(c.content, std::nullopt, c.context).text, c.text)
            << c.context.locale.name().toStdString() << " " << c.content.toStdString();

    // The time text is the locale's own; {datetime} is always date, space, time.
    const Context us = context("en_US", "UTC");
    EXPECT_EQ(render(QStringLiteral("{datetime}"), std::nullopt, us).text,
              render(QStringLiteral("{date}"), std::nullopt, us).text + u' '
                  + render(QStringLiteral("{time}"), std::nullopt, us).text);
}

TEST(SnippetRendererTest, TakesTheClipboardTextFromThePasteboardAndNowFromTheClock)
{
    FakePasteboard pasteboard;
    FakeClock clock(kDate);
    const Context utc = context("en_GB", "UTC");
    const QString content = QStringLiteral("{date:yyyy} <{clipboard}>");
    EXPECT_EQ(SnippetRenderer::render(content, pasteboard, clock, utc).text, QStringLiteral("2026 <>"));
    pasteboard.copyString(QStringLiteral("hello"));
    // 366 days after 28 September 2026 is 29 September 2027, so the year must change. The second
    // render uses the same two fakes, which shows that both are read again on each call.
    clock.advance(366 * 86400.0);
    EXPECT_EQ(SnippetRenderer::render(content, pasteboard, clock, utc).text, QStringLiteral("2027 <hello>"));
}

TEST(SnippetRendererTest, MenuEntriesInTheirOrder)
{
    QStringList tokens;
    for (const auto& placeholder : SnippetRenderer::placeholders())
        tokens.append(placeholder.token + u'=' + placeholder.label);
    EXPECT_EQ(tokens, QStringList({QStringLiteral("{date}=Today\u2019s date"), QStringLiteral("{time}=Current time"),
                                   QStringLiteral("{weekday}=Day of the week"),
                                   QStringLiteral("{clipboard}=What I last copied"),
                                   QStringLiteral("{cursor}=Put the cursor here")}));
    // Each example is what its own token gives for that day.
    const Date example = Date::fromDateTime(QDateTime(QDate(2026, 9, 28), QTime(14, 30), QTimeZone::utc()));
    const auto examples = SnippetRenderer::dateFormatExamples();
    // Fatal on purpose: first() below needs a list that isn't empty.
    ASSERT_EQ(examples.size(), 5);
    EXPECT_EQ(examples.first().token, QStringLiteral("{date:yyyy-MM-dd}"));
    for (const auto& entry : examples)
        EXPECT_EQ(SnippetRenderer::render(entry.token, std::nullopt, example, context("en_GB", "UTC")).text,
                  entry.example);
}

} // namespace
} // namespace pindra
