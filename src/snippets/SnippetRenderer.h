#pragma once

#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/Pasteboard.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace pindra {

// Fills in a snippet's placeholders: dates in several forms, the clipboard
// text and the caret marker. Stateless; safe from any thread.
namespace SnippetRenderer {

struct Placeholder {
    QString token;
    QString label;
};

struct DateFormatExample {
    QString example;
    QString token;
};

// The locale and time zone dates are written in; tests pass fixed ones.
struct Context {
    QLocale locale;
    QTimeZone timeZone;

    static Context current() { return {QLocale(), QTimeZone::systemTimeZone()}; }
};

struct Rendered {
    QString text;
    // User-perceived characters between the first "{cursor}" and the end.
    qsizetype cursorOffset = 0;

    bool operator==(const Rendered&) const = default;
};

// The Insert menu's entries, in menu order.
QList<Placeholder> placeholders();
QList<DateFormatExample> dateFormatExamples();

Rendered render(const QString& content, const std::optional<QString>& clipboard, Date date,
                const Context& context = Context::current());
// With the clipboard's plain text and the clock's now.
Rendered render(const QString& content, const Pasteboard& pasteboard, const Clock& clock = SystemClock::instance(),
                const Context& context = Context::current());

} // namespace SnippetRenderer

} // namespace pindra
