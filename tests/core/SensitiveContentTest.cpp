#include "core/ClipboardItem.h"
#include "core/SensitiveContent.h"

#include <gtest/gtest.h>

#include <optional>

using namespace pindra;

namespace {

struct SensitiveCase {
    QString text;
    bool expected;
};

QString repeated(QStringView unit, qsizetype count)
{
    return unit.toString().repeated(count);
}

// A word of `length` characters with digits, lower- and upper-case letters.
QString mixedWord(qsizetype length)
{
    return repeated(u"aB3", length).left(length);
}

TEST(SensitiveContentTest, SecretDetection)
{
    const SensitiveCase cases[] = {
        {QStringLiteral(""), false},
        {QStringLiteral("  \n\t \r\n "), false},
        {QStringLiteral("Image Content"), false},
        // Private-key blocks, anywhere in the text.
        {QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIIEvQ\n-----END PRIVATE KEY-----"), true},
        {QStringLiteral("notes\nmore notes\n-----BEGIN RSA PRIVATE KEY-----"), true},
        {QStringLiteral("x BEGIN OPENSSH PRIVATE KEY x"), true},
        {QStringLiteral("see below\n-----BEGIN EC PRIVATE KEY-----"), true},
        {QStringLiteral("a\n-----BEGIN PGP PRIVATE KEY BLOCK-----"), true},
        {QStringLiteral("-----BEGIN PUBLIC KEY-----\nMIIBIj"), false},
        {QStringLiteral("please begin rsa private key rotation"), false},
        // Vendor prefixes on the first line only.
        {QStringLiteral("ghp_abc\nsecond line\nthird"), true},
        {QStringLiteral("  \t ghp_abc  "), true},
        {QStringLiteral("note\nghp_abc"), false},
        {QStringLiteral("GHP_abc"), false},
        {QStringLiteral("Bearer abc.def"), true},
        {QStringLiteral("bearer abc.def"), false},
        {QStringLiteral("Bearer"), false},
        {QStringLiteral("eyJhbGciOiJIUzI1NiJ9.e30.sig"), true},
        {QStringLiteral("sk-ant-api03-x"), true},
        {QStringLiteral("sk_live_x"), true},
        {QStringLiteral("AKIAIOSFODNN7EXAMPLE"), true},
        {QStringLiteral("akiaiosfodnn7example"), false},
        // NAME = value of at least eight non-blank characters.
        {QStringLiteral("DB_PASSWORD=hunter22"), true},
        {QStringLiteral("db_Password=hunter2"), false},
        {QStringLiteral("password : 12345678"), true},
        {QStringLiteral("app.secret_key: abcdefgh\nport: 80"), true},
        {QStringLiteral("API_KEY=\u00A0abcdefgh"), true}, // a no-break space is ICU white space
        {QStringLiteral("API_KEY=\vabcdefg"), true}, // a vertical tab is not
        {QStringLiteral("github.token=abc defgh"), false},
        {QStringLiteral("my api_key=abcdefgh"), false},
        {QStringLiteral("TOKEN=") + repeated(u"a", 294), true},
        {QStringLiteral("TOKEN=") + repeated(u"a", 295), false},
        // One long random-looking word.
        {repeated(u"a", 40).replace(0, 10, QStringLiteral("0123456789")), true},
        {repeated(u"f", 32), true},
        {repeated(u"F0", 32), true},
        {repeated(u"a", 128), true},
        {repeated(u"a", 39), false},
        {repeated(u"a", 41), false},
        {repeated(u"a", 48), false},
        {mixedWord(48), true},
        {mixedWord(48).toLower(), false},
        {mixedWord(31), false},
        {mixedWord(32), true},
        {mixedWord(512), true},
        {mixedWord(513), false},
        {mixedWord(600), false},
        {mixedWord(40) + QStringLiteral(" ") + mixedWord(40), false},
        {mixedWord(40) + QStringLiteral("\n") + mixedWord(40), false},
        {mixedWord(40) + QStringLiteral("\r\n") + mixedWord(40), false},
        {mixedWord(40) + QStringLiteral(".") + mixedWord(4), false},
        {QStringLiteral("https://example.com/") + mixedWord(40), false},
        {QStringLiteral("HTTPExampleValue") + mixedWord(30), false},
        {QStringLiteral("/") + mixedWord(39), false},
        {QStringLiteral("~/") + mixedWord(38), false},
        {QStringLiteral("a/") + mixedWord(38), true},
        {QStringLiteral("   ") + mixedWord(40) + QStringLiteral("\n\n"), true},
    };
    for (const SensitiveCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(looksLikeSecret(c.text), c.expected);
        EXPECT_EQ(ClipboardItem::looksLikeSecret(c.text), c.expected);
    }
}

TEST(SensitiveContentTest, EveryCredentialPrefixIsASecret)
{
    const char* const prefixes[] = {"sk-",     "sk_live_", "sk_test_", "pk_live_",    "rk_live_", "ghp_",   "gho_",
                                    "ghu_",    "ghs_",     "ghr_",     "github_pat_", "AKIA",     "ASIA",   "xoxb-",
                                    "xoxp-",   "xapp-",    "xoxa-",    "AIza",        "ya29.",    "glpat-", "npm_",
                                    "dop_v1_", "shpat_",   "Bearer ",  "eyJ"};
    for (const char* prefix : prefixes) {
        const QString text = QString::fromLatin1(prefix) + QStringLiteral("x1\nand a second line");
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(looksLikeSecret(text));
    }
}

struct CodeCase {
    QString text;
    std::optional<QString> app;
    bool expected;
};

TEST(SensitiveContentTest, OneTimeCodeDetection)
{
    const QString sms = QStringLiteral("com.apple.MobileSMS");
    const QString sentence = QStringLiteral("Your verification code is 482913");
    const CodeCase cases[] = {
        {QStringLiteral(""), sms, false},
        {QStringLiteral(" \n\t "), sms, false},
        // Whole-text forms.
        {QStringLiteral("482913"), {}, true},
        {QStringLiteral("  48291307\n"), {}, true},
        {QStringLiteral("20240115"), {}, false}, // a date
        {QStringLiteral("19000101"), {}, false},
        {QStringLiteral("21001231"), {}, false},
        {QStringLiteral("21010101"), {}, true}, // year past 2100
        {QStringLiteral("20241315"), {}, true}, // no month 13
        {QStringLiteral("20240100"), {}, true}, // no day 0
        {QStringLiteral("20240231"), {}, false}, // any day up to 31 counts
        {QStringLiteral("AB-482913"), {}, true},
        {QStringLiteral("AB-20240115"), {}, false},
        {QStringLiteral("ABCD-482913"), {}, false},
        {QStringLiteral("ab-482913"), {}, false},
        {QStringLiteral("123456789"), {}, false},
        {QStringLiteral("123 456"), {}, true},
        {QStringLiteral("123-456"), {}, true},
        {QStringLiteral("123.456"), {}, false},
        {QStringLiteral("\u0664\u0668\u0662\u0669\u0661\u0663"), {}, true}, // Arabic-Indic digits
        {QStringLiteral("\u0662\u0660\u0662\u0664\u0660\u0661\u0661\u0665"), {}, false},
        // Short codes count only from the listed applications.
        {QStringLiteral("4821"), sms, true},
        {QStringLiteral("48213"), QStringLiteral("org.telegram.desktop"), true},
        {QStringLiteral("4821"), QStringLiteral("thunderbird"), true},
        {QStringLiteral("4821"), QStringLiteral("com.apple.mobilesms"), false},
        {QStringLiteral("4821"), QStringLiteral("org.gnome.TextEditor"), false},
        {QStringLiteral("4821"), {}, false},
        {QStringLiteral("482"), sms, false},
        // Sentences: a keyword and exactly one number.
        {sentence, {}, true},
        {QStringLiteral("Your code: 123 456."), {}, true},
        {QStringLiteral("PIN: 4821, valid until 10:30"), {}, true},
        {QStringLiteral("Sign-in code: 482913"), {}, true},
        {QStringLiteral("Sign-in code G-482913"), {}, false}, // a hyphen before the digits
        {QStringLiteral("PIN 4821"), {}, true},
        {QStringLiteral("Pa\u00DFcode: 482913"), {}, true},
        {QStringLiteral("Your veri\uFB01cation number 482913"), {}, true},
        {sentence + QStringLiteral(". Order 5521"), {}, false},
        {QStringLiteral("Meeting room 482913"), {}, false},
        {QStringLiteral("Barcode 482913"), {}, false},
        {QStringLiteral("Pinned message 482913"), {}, false},
        {QStringLiteral("\u00E9code 482913"), {}, false}, // é is a word character
        {QStringLiteral("code\u0301 482913"), {}, false}, // so is a combining mark
        {QStringLiteral("\u200Bcode 482913"), {}, true}, // a format character is not one,
        {QStringLiteral("x\u200Bcode 482913"), {}, false}, // but the boundary looks through it
        {QStringLiteral("Update the code to v1.2024"), {}, false},
        {QStringLiteral("code 2024-01-15"), {}, false},
        {QStringLiteral("code 12345678901"), {}, false},
        {QStringLiteral("Your code is 482913\n\nThanks"), {}, false},
        {QStringLiteral("Your code is 482913\nThanks"), {}, true},
        {QStringLiteral("Code 482913 ") + repeated(u"x", 228), {}, true},
        {QStringLiteral("Code 482913 ") + repeated(u"x", 229), {}, false},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " from " + c.app.value_or(QStringLiteral("-")).toStdString());
        EXPECT_EQ(looksLikeOneTimeCode(c.text, c.app), c.expected);
        EXPECT_EQ(ClipboardItem::looksLikeOneTimeCode(c.text, c.app), c.expected);
    }
}

TEST(SensitiveContentTest, ShortCodeSourceApps)
{
    const char* const apps[] = {
        "com.apple.MobileSMS",
        "com.apple.mail",
        "com.apple.Passwords",
        "com.authy.authy-mac",
        "com.google.Gmail",
        "com.readdle.smartemail-Mac",
        "com.microsoft.Outlook",
        "com.superhuman.electron",
        "com.mimestream.Mimestream",
        "org.gnome.Evolution",
        "thunderbird",
        "org.kde.kmail2",
        "org.gnome.Geary",
        "org.telegram.desktop",
        "signal-desktop",
        "sm.puri.Chatty",
        "org.keepassxc.KeePassXC",
        "com.belmoussaoui.Authenticator",
    };
    for (const char* app : apps) {
        SCOPED_TRACE(app);
        EXPECT_TRUE(isOneTimeCodeSourceApp(QString::fromLatin1(app)));
    }
    for (const char* app : {"", "firefox", "Thunderbird", "org.gnome.evolution", "com.slack.Slack"}) {
        SCOPED_TRACE(app);
        EXPECT_FALSE(isOneTimeCodeSourceApp(QString::fromLatin1(app)));
    }
}

} // namespace
