#include "content/ClipTextLimit.h"

#include <gtest/gtest.h>

namespace pindra {
namespace {

QString repeated(const QString& character, qsizetype count)
{
    return character.repeated(count);
}

// Characters are counted as people see them, over the text without the
// white space around it, however the text is built.
TEST(ClipTextLimitTest, CountsCharactersAsPeopleDo)
{
    const qsizetype limit = kClipTextLimit;
    const QString accent = QStringLiteral("e\u0301");
    const QString emoji = QStringLiteral("\U0001F600");
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    const QString stacked = QStringLiteral("a") + QString(7, QChar(0x0301));
    const struct {
        const char* name;
        QString text;
        bool tooLong;
    } cases[] = {
        {"empty", QString(), false},
        {"letters at the limit", QString(limit, 'a'), false},
        {"letters one over", QString(limit + 1, 'a'), true},
        {"letters far over", QString(30 * 1000 * 1000, 'a'), true},
        {"white space around does not count", QString(1000, ' ') + QString(limit, 'a') + QString(1000, '\n'), false},
        {"accents at the limit", repeated(accent, limit), false},
        {"accents one over", repeated(accent, limit + 1), true},
        {"emoji at the limit", repeated(emoji, limit), false},
        {"emoji one over", repeated(emoji, limit + 1), true},
        // Two units each, so the first look cuts a character in half.
        {"letters then emoji at the limit", QStringLiteral("a") + repeated(emoji, limit - 1), false},
        {"letters then emoji one over", QStringLiteral("a") + repeated(emoji, limit), true},
        {"families at the limit", repeated(family, limit), false},
        {"families one over", repeated(family, limit + 1), true},
        {"flags at the limit", repeated(flag, limit), false},
        {"flags one over", repeated(flag, limit + 1), true},
        // Longer than twice the limit in units: the look reaches further.
        {"stacked marks at the limit", repeated(stacked, limit), false},
        {"stacked marks one over", repeated(stacked, limit + 1), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isTooLongForAClip(c.text), c.tooLong) << c.name;
}

} // namespace
} // namespace pindra
