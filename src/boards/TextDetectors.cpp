/*
 * Answers whether a text holds a link, a phone number or a date, with one independent function for
 * each. Links and dates are searched with regular expressions built on first use and kept for
 * later calls, while phone numbers go to libphonenumber's matcher. The look-around checks at the
 * edges of both patterns do much of the work: they keep pieces of longer tokens from counting as
 * hits.
 */
#include "boards/TextDetectors.h"

#include <QRegularExpression>

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

namespace pindra {

namespace {

const QRegularExpression& linkPattern()
{
    // Not after a word character, "@", "." or "/" so that the domain of an
    // e-mail address or the tail of a longer token is never taken as a link.
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![\w@.\-/])(?:)"
                       R"([a-z][a-z0-9+.\-]*://[^\s<>"]+)"
                       R"(|www\.[a-z0-9\-]+(?:\.[a-z0-9\-]+)+)"
                       R"(|[a-z0-9](?:[a-z0-9\-]*[a-z0-9])?(?:\.[a-z0-9](?:[a-z0-9\-]*[a-z0-9])?)*)"
                       R"(\.(?:com|org|net|edu|gov|io|dev|app|info|biz|me|co|ai|uk|de|fr|nl|eu|ca|au|jp|ch|it|es))"
                       R"((?![\w@\-]))"
                       R"())"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Alternatives are joined as text, so each shared piece brings its own group. The closing check
// makes a short reading give way to a longer one: in "March 2024" the day reading "March 20" is
// refused because "2" follows, and the month and year form takes it. "13.5" is no date, since dots
// need a year.
const QRegularExpression& datePattern()
{
    static const QString month = QStringLiteral(
        "(?:jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?"
        "|sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)\\.?");
    static const QString weekday = QStringLiteral("(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday)");
    static const QString day = QStringLiteral("(?:[12]\\d|3[01]|0?[1-9])(?:st|nd|rd|th)?");
    static const QString numericDay = QStringLiteral("(?:[12]\\d|3[01]|0?[1-9])");
    static const QString numericMonth = QStringLiteral("(?:1[0-2]|0?[1-9])");
    static const QString year = QStringLiteral("(?:\\d{4}|'\\d{2})");
    static const QRegularExpression pattern(
        QStringLiteral("(?<![\\w.:/-])(?:")
            // 2024-03-12
            + QStringLiteral("\\d{4}-") + numericMonth + u'-'
            + numericDay
            // 12/3, 3/12/2024, 12.03.2024 (a year is needed with dots)
            + u'|' + QStringLiteral("(?:") + numericMonth + u'/' + numericDay + u'|' + numericDay + u'/' + numericMonth
            + QStringLiteral(")(?:/(?:\\d{4}|\\d{2}))?") + u'|' + QStringLiteral("(?:") + numericMonth
            + QStringLiteral("\\.") + numericDay + u'|' + numericDay + QStringLiteral("\\.") + numericMonth
            + QStringLiteral(")\\.(?:\\d{4}|\\d{2})")
            // March 12, 12 March 2024, March 2024
            + u'|' + month + QStringLiteral("\\s+") + day + QStringLiteral("(?:,?\\s+") + year + u')' + u'?' + u'|'
            + day + QStringLiteral("\\s+(?:of\\s+)?") + month + QStringLiteral("(?:,?\\s+") + year + u')' + u'?' + u'|'
            + month + QStringLiteral("\\s+\\d{4}") + u'|' + QStringLiteral("(?:(?:next|last|this)\\s+)?") + weekday
            + QStringLiteral("|today|tomorrow|yesterday|tonight|noon|midnight")
            + QStringLiteral("|(?:next|last)\\s+(?:week|month|year)")
            // 10:30, 9:05:12 pm, 3pm
            + QStringLiteral("|(?:[01]?\\d|2[0-3]):[0-5]\\d(?::[0-5]\\d)?(?:\\s*[ap]\\.?m\\.?)?")
            + QStringLiteral("|(?:1[0-2]|0?[1-9])\\s*[ap]\\.?m\\.?") + QStringLiteral(")(?![\\w:/-])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

bool containsLink(const QString& text)
{
    QRegularExpressionMatchIterator it = linkPattern().globalMatch(text);
    while (it.hasNext()) {
        const QString found = it.next().captured();
        // A skipped "mailto:" hit doesn't end the search, so a real link later in the text still
        // counts.
        if (!found.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool containsPhoneNumber(const QString& text, const QString& region)
{
    using namespace i18n::phonenumbers;
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    const std::string code = region.isEmpty() ? std::string("ZZ") : region.toUpper().toStdString();
    // VALID drops candidates that merely look like numbers, and the largest int as the try limit
    // keeps a text with many false candidates from ending the search early.
    PhoneNumberMatcher matcher(util, text.toStdString(), code, PhoneNumberMatcher::VALID,
                               std::numeric_limits<int>::max());
    return matcher.HasNext();
}

bool containsDateExpression(const QString& text)
{
    return datePattern().match(text).hasMatch();
}

} // namespace pindra
