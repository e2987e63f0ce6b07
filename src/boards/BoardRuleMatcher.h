#pragma once

#include "core/BoardRules.h"
#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "search/SearchContext.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <optional>

namespace pindra {

// One smart-board condition turned into a test over clips. Everything the
// rule alone decides (parsed value, expression, threshold) is worked out
// once here, not per clip.
class BoardRuleMatcher {
public:
    // `context` gives now, the locale (weekend days, phone region) and the
    // time zone of the day, hour and "today" rules.
    BoardRuleMatcher(const BoardRule& rule, const QList<ClipboardCollection>& collections,
                     const SearchContext& context);
    // The system's locale and time zone at `now`.
    BoardRuleMatcher(const BoardRule& rule, const QList<ClipboardCollection>& collections, Date now);

    bool test(const ClipboardItem& item) const { return m_test(item); }
    bool operator()(const ClipboardItem& item) const { return m_test(item); }

    // The text comparison; an absent text passes only notContains.
    static bool compareText(const std::optional<QString>& text, BoardRule::Op op, const QString& value);
    // The number comparison; an empty or unreadable value holds for every n.
    static bool compareNumber(qint64 n, BoardRule::Op op, const QString& value, BoardRule::Field field);
    // The moment a time value ("today", "7d", "12h", "2w", "3m") stands for.
    static Date threshold(const QString& value, const SearchContext& context);
    // An optional sign and decimal digits within 64 bits; nothing else.
    static std::optional<qint64> parseWholeNumber(QStringView text);

    static const QRegularExpression& emailPattern();
    static const QRegularExpression& numberPattern();
    static const QRegularExpression& hexColorPattern();

private:
    std::function<bool(const ClipboardItem&)> m_test;
};

// Whether the clip's text holds that kind of content; only the first 5000
// characters are looked at. `locale` names the region of phone numbers.
bool hasContentKind(const ClipboardItem& item, BoardRule::ContentKind kind, const QLocale& locale = QLocale());

// The number of lines of a text: one more than its line feeds, so a break
// of carriage return and line feed counts like a line feed.
qsizetype lineCount(const QString& text);
// The number of user-perceived characters.
qsizetype characterCount(const QString& text);

} // namespace pindra
