/*
 * Judges from a clip's text, plus the copying application's id for short codes, whether it reads
 * as a credential or as a one-time verification code. The credential check goes from specific
 * evidence to vague: private-key markers anywhere, then token prefixes and a name-and-value
 * assignment on the first line, then the character mix of a single-line text. The code check
 * matches the whole of a very short text first, and otherwise looks for a keyword together with
 * exactly one number. Both trim the text before anything else. The expressions are function-local
 * statics, compiled on first use and shared by later calls.
 */
#include "core/SensitiveContent.h"

#include "core/CompiledExpression.h"

#include "content/Graphemes.h"
#include "core/ClipboardItem.h"
#include "platform/Text.h"

#include <QRegularExpression>
#include <QSet>

#include <array>

// ICU's \s and \S; PCRE2's \s also takes VT and NEL, which ICU does not.
#define PINDRA_ICU_SPACE "\\t\\n\\f\\r\\p{Z}"
// ICU's \w. Its \b also looks through combining marks and format characters
// (Grapheme_Extend, Cf) on either side, so those are spelt out where \b was.
#define PINDRA_ICU_WORD "\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\x{200C}\\x{200D}"
#define PINDRA_ICU_TRANSPARENT "\\p{Grapheme_Extend}\\p{Cf}"

namespace pindra {

namespace {

// The begin lines of PKCS #8, traditional RSA and EC, OpenSSH and OpenPGP
// private keys, without their dashes.
constexpr std::array<QLatin1StringView, 5> kPrivateKeyMarkers{
    QLatin1StringView("BEGIN PRIVATE KEY"),           QLatin1StringView("BEGIN RSA PRIVATE KEY"),
    QLatin1StringView("BEGIN OPENSSH PRIVATE KEY"),   QLatin1StringView("BEGIN EC PRIVATE KEY"),
    QLatin1StringView("BEGIN PGP PRIVATE KEY BLOCK"),
};

// Compared case-sensitively with the start of the trimmed first line. The prefix alone decides;
// what follows it is not examined. Any hit gives the same answer, so the order carries no meaning.
constexpr std::array<QLatin1StringView, 25> kTokenPrefixes{
    QLatin1StringView("sk-"), // AI model providers' secret keys
    QLatin1StringView("sk_live_"), // Stripe
    QLatin1StringView("sk_test_"), QLatin1StringView("pk_live_"),    QLatin1StringView("rk_live_"),
    QLatin1StringView("ghp_"), // GitHub
    QLatin1StringView("gho_"),     QLatin1StringView("ghu_"),        QLatin1StringView("ghs_"),
    QLatin1StringView("ghr_"),     QLatin1StringView("github_pat_"),
    QLatin1StringView("AKIA"), // AWS
    QLatin1StringView("ASIA"),
    QLatin1StringView("xoxb-"), // Slack
    QLatin1StringView("xoxp-"),    QLatin1StringView("xapp-"),       QLatin1StringView("xoxa-"),
    QLatin1StringView("AIza"), // Google
    QLatin1StringView("ya29."),
    QLatin1StringView("glpat-"), // GitLab
    QLatin1StringView("npm_"),
    QLatin1StringView("dop_v1_"), // DigitalOcean
    QLatin1StringView("shpat_"), // Shopify
    QLatin1StringView("Bearer "),
    QLatin1StringView("eyJ"), // Base64url of a JWT header's leading {"<letter>
};

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The standard and the URL-safe Base64 alphabets together, with the padding sign; hex digits are a
// subset. Spaces, dots and colons are missing, so a sentence or a dotted name fails the random-key
// test.
bool isKeyCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_'
           || c == u'=' || c == u'+' || c == u'/';
}

// Text before the first line feed; CR LF is one character and does not end
// the line.
QStringView firstLine(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // For "a\r\nb" the whole text comes back, while "a\nb" gives "a". The test for index 0
        // keeps the look behind inside the text.
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            return text.left(i);
    }
    return text;
}

bool looksLikeRandomKey(const QString& text)
{
    // Only ASCII passes the character test, so the length is the character count.
    if (text.size() < 32 || text.size() > 512)
        return false;
    // A slash is a key character, so a long absolute path could otherwise pass the loop below.
    if (text.startsWith(QLatin1StringView("http"), Qt::CaseInsensitive) || text.startsWith(u'/')
        || text.startsWith(QLatin1StringView("~/")) || text.contains(QLatin1StringView("://")))
        return false;
    bool digit = false;
    bool lower = false;
    bool upper = false;
    bool allHex = true;
    for (const QChar c : text) {
        if (!isKeyCharacter(c))
            return false;
        digit = digit || (c >= u'0' && c <= u'9');
        lower = lower || (c >= u'a' && c <= u'z');
        upper = upper || (c >= u'A' && c <= u'Z');
        allHex = allHex && isHexDigit(c);
    }
    // One character of each class is enough at any permitted length, with or without hex digits
    // only.
    if (digit && lower && upper)
        return true;
    const qsizetype n = text.size();
    // Hex that lacks one of the classes, such as a lowercase digest, counts only at these exact
    // lengths: 40 lowercase hex digits pass, 41 do not. Digits alone are hex too, so 32 decimal
    // digits pass.
    return allHex && (n == 32 || n == 40 || n == 64 || n == 128);
}

struct OneTimeCodePatterns {
    QRegularExpression keyword;
    QRegularExpression number;
    QSet<QString> sourceApps;
};

// Built once, on the first call, and kept for the rest of the program, so the returned reference
// stays valid. The initialization of a local static is thread-safe, which the promise in the
// header relies on.
const OneTimeCodePatterns& oneTimeCodePatterns()
{
    static const OneTimeCodePatterns patterns = [] {
        OneTimeCodePatterns p;
        // ICU folds "ß" to "ss" and "ﬁ" to "fi" in caseless matching; PCRE2
        // folds single characters only, so those two spellings are listed.
        p.keyword = compiledExpression(
            QStringLiteral("(?:^|(?![" PINDRA_ICU_TRANSPARENT "])[^" PINDRA_ICU_WORD "])[" PINDRA_ICU_TRANSPARENT "]*"
                           "(?:code|otp|pa(?:ss|\u00DF)code|veri(?:fi|\uFB01)cation|verify|one[- ]time|2fa|pin"
                           "|security code|login code|sign[- ]in)"
                           "(?![" PINDRA_ICU_TRANSPARENT "]|[" PINDRA_ICU_WORD "])"),
            QRegularExpression::CaseInsensitiveOption);
        // The lookarounds refuse pieces of longer figures. In "2024-05-17" the 2024 is followed by
        // a hyphen and a digit, and the later parts are too short. A separator with no digit after
        // it is allowed, so "482913." at the end of a sentence still matches.
        p.number = compiledExpression(QStringLiteral("(?<![\\d.,/:-])(\\d{4,8}|\\d{3}[ -]\\d{3})(?![\\d.,/:-]?\\d)"),
                                      {});
        // Looked up by exact, case-sensitive equality, so each spelling of an application's id
        // needs its own entry.
        p.sourceApps = {
            // macOS
            QStringLiteral("com.apple.MobileSMS"),
            QStringLiteral("com.apple.mail"),
            QStringLiteral("com.apple.Passwords"),
            QStringLiteral("com.authy.authy-mac"),
            QStringLiteral("com.google.Gmail"),
            QStringLiteral("com.readdle.smartemail-Mac"),
            QStringLiteral("com.microsoft.Outlook"),
            QStringLiteral("com.superhuman.electron"),
            QStringLiteral("com.mimestream.Mimestream"),
            // Linux mail clients
            QStringLiteral("org.gnome.Evolution"),
            QStringLiteral("thunderbird"),
            QStringLiteral("org.mozilla.Thunderbird"),
            QStringLiteral("net.thunderbird.Thunderbird"),
            QStringLiteral("org.kde.kmail2"),
            QStringLiteral("org.gnome.Geary"),
            QStringLiteral("mailspring"),
            QStringLiteral("com.getmailspring.Mailspring"),
            // Linux SMS and messengers that carry login codes
            QStringLiteral("org.kde.kdeconnect.sms"),
            QStringLiteral("sm.puri.Chatty"),
            QStringLiteral("org.kde.spacebar"),
            QStringLiteral("org.telegram.desktop"),
            QStringLiteral("signal-desktop"),
            QStringLiteral("org.signal.Signal"),
            // Linux password managers and authenticators
            QStringLiteral("org.keepassxc.KeePassXC"),
            QStringLiteral("bitwarden"),
            QStringLiteral("com.bitwarden.desktop"),
            QStringLiteral("1password"),
            QStringLiteral("org.gnome.World.Secrets"),
            QStringLiteral("com.belmoussaoui.Authenticator"),
            QStringLiteral("authy"),
        };
        return p;
    }();
    return patterns;
}

// Eight digits that read as year (1900-2100), month (1-12), day (1-31).
bool digitsFormDate(const QList<int>& digits)
{
    // 20240517 splits into 2024, 5 and 17 and is a date; 20241317 has month 13 and is not. The day
    // is not checked against the month, so 20230231 counts as a date as well.
    if (digits.size() != 8)
        return false;
    auto number = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i)
            value = value * 10 + digits[i];
        return value;
    };
    const int year = number(0, 4);
    const int month = number(4, 2);
    const int day = number(6, 2);
    return year >= 1900 && year <= 2100 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Goes by code point, not UTF-16 unit, so a digit outside the basic plane yields one value.
// Letters and hyphens are dropped: "G-12345678" gives eight digits, and digitsFormDate sees the
// number without its prefix.
QList<int> decimalDigits(const QString& text)
{
    QList<int> digits;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::category(c) == QChar::Number_DecimalDigit)
            digits.append(QChar::digitValue(c));
    }
    return digits;
}

// Anchors the pattern at both ends, so that a match covers the entire text and not just a part of
// it.
QRegularExpression wholeText(const QString& pattern)
{
    return compiledExpression(QRegularExpression::anchoredPattern(pattern), {});
}

} // namespace

bool looksLikeSecret(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Searched in the whole text, not only the first line, so a key block pasted below other lines
    // is still found.
    for (const QLatin1StringView marker : kPrivateKeyMarkers) {
        if (trimmed.contains(marker))
            return true;
    }
    // A view into `trimmed`, which must stay alive and unchanged while `line` is in use.
    const QStringView line = trimmedSpacesAndTabs(firstLine(trimmed));
    for (const QLatin1StringView prefix : kTokenPrefixes) {
        if (line.startsWith(prefix))
            return true;
    }
    if (!hasMoreGraphemesThan(line.toString(), 300)) {
        // "password: hunter2x" matches, its value having the required eight characters; "password:
        // hunter2" has seven and does not. The name may continue on both sides of the keyword, as
        // in "MY_TOKEN_2=". Longer lines skip this test but still reach the one below.
        static const QRegularExpression assignment = compiledExpression(
            QStringLiteral("^[A-Za-z0-9_.-]*(SECRET|TOKEN|PASSWORD|PASSWD|APIKEY|API_KEY|PRIVATE_KEY|ACCESS_KEY)"
                           "[A-Za-z0-9_.-]*[" PINDRA_ICU_SPACE "]*[:=][" PINDRA_ICU_SPACE "]*[^" PINDRA_ICU_SPACE
                           "]{8,}"),
            QRegularExpression::CaseInsensitiveOption);
        if (assignment.match(line).hasMatch())
            return true;
    }
    // Several lines are not one key. A CR LF text can come through, since firstLine does not split
    // it, but looksLikeRandomKey then rejects the carriage return.
    if (line != trimmed)
        return false;
    return looksLikeRandomKey(trimmed);
}

bool isOneTimeCodeSourceApp(const QString& bundleID)
{
    return oneTimeCodePatterns().sourceApps.contains(bundleID);
}

bool looksLikeOneTimeCode(const QString& text, const std::optional<QString>& bundleID)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || hasMoreGraphemesThan(trimmed, 240))
        return false;
    // Twelve is the longest form matched here: three letters, a hyphen and eight digits. A short
    // text that fits none of the three, such as "PIN 4821", goes on to the keyword search below
    // and is accepted there.
    if (!hasMoreGraphemesThan(trimmed, 12)) {
        static const QRegularExpression digits = wholeText(QStringLiteral("(?:[A-Z]{1,3}-)?\\d{6,8}"));
        static const QRegularExpression split = wholeText(QStringLiteral("\\d{3}[ -]\\d{3}"));
        static const QRegularExpression shortDigits = wholeText(QStringLiteral("\\d{4,5}"));
        // Final either way: "20240517" is refused as a date here and does not get a second chance
        // below.
        if (digits.match(trimmed).hasMatch())
            return !digitsFormDate(decimalDigits(trimmed));
        if (split.match(trimmed).hasMatch())
            return true;
        // Four or five bare digits are too common to count by themselves, so an absent or unlisted
        // application id means no.
        if (shortDigits.match(trimmed).hasMatch())
            return bundleID && isOneTimeCodeSourceApp(*bundleID);
    }
    // Two adjacent line feeds mean separate paragraphs, which is taken as more than a short code
    // message.
    if (trimmed.contains(QLatin1StringView("\n\n")))
        return false;
    const OneTimeCodePatterns& patterns = oneTimeCodePatterns();
    // The short forms above do not use these two expressions and are already decided when one of
    // them fails to compile.
    if (!patterns.keyword.isValid() || !patterns.number.isValid())
        return false;
    if (!patterns.keyword.match(trimmed).hasMatch())
        return false;
    // Stops at the second number, since two already settle the answer. "Your code is 482913, valid
    // 10 minutes" has one, as 10 is too short to match; "Order 48291, code 773920" has two and is
    // ambiguous. The same code written twice also counts as two.
    QRegularExpressionMatchIterator numbers = patterns.number.globalMatch(trimmed);
    int count = 0;
    while (numbers.hasNext() && count < 2) {
        numbers.next();
        ++count;
    }
    return count == 1;
}

// The namespace qualifier is needed: the bare name would find this member first and call itself
// without end.
bool ClipboardItem::looksLikeSecret(const QString& text)
{
    return pindra::looksLikeSecret(text);
}

bool ClipboardItem::looksLikeOneTimeCode(const QString& text, const std::optional<QString>& bundleID)
{
    return pindra::looksLikeOneTimeCode(text, bundleID);
}

} // namespace pindra
