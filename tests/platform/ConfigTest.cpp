/*
 * Checks .env parsing, the lookup of settings in the environment, a .env file and a default, and
 * the backend address built on that lookup. The parse tests hand text straight to parseDotEnv,
 * while the lookup tests use a fake environment and files in a temporary folder, both owned by
 * their fixture. A lookup reads its file once, so files are written before the lookup is made
 * unless a late write is the point of the test. Only the last test goes through the real process
 * environment.
 */
#include "platform/Config.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace pindra {
namespace {

using Map = QHash<QString, QString>;

QHash<QString, QString> parsed(const QString& text)
{
    Map map;
    parseDotEnv(text, map);
    return map;
}

TEST(ConfigParseTest, LineGrammar)
{
    struct Case {
        QString line;
        Map expected;
    };
    // Leading equals signs are skipped and the line is split at the first one left: "==A=B" gives
    // A the value "B", and "=value" has none left, so it defines nothing. One pair of matching
    // quotes is removed and the blanks inside it stay. A lone quote, as in KEY=', counts as both
    // ends. An unquoted empty value defines no key, but "" defines an empty one. A # starts a
    // comment only at the start of a line.
    const std::vector<Case> cases = {
        {"KEY=value", {{"KEY", "value"}}},
        {"KEY = value", {{"KEY", "value"}}},
        {"KEY==V", {{"KEY", "=V"}}},
        {"=A=B", {{"A", "B"}}},
        {"==A=B", {{"A", "B"}}},
        {"A==", {{"A", "="}}},
        {"A = b # c", {{"A", "b # c"}}},
        {"KEY = 'a b'", {{"KEY", "a b"}}},
        {"KEY = ' a '", {{"KEY", " a "}}},
        {"KEY = \"\"", {{"KEY", ""}}},
        {"KEY='", {{"KEY", ""}}},
        {"KEY=\"a'", {{"KEY", "\"a'"}}},
        {"KEY=\"\"a\"\"", {{"KEY", "\"a\""}}},
        {"export KEY=1", {{"export KEY", "1"}}},
        {QStringLiteral("\u00A0\tKEY\u3000=\u2003v\u00A0"), {{"KEY", "v"}}},
        {"KEY=", {}},
        {"KEY", {}},
        {"==", {}},
        {"=value", {}},
        {"# KEY=1", {}},
        {"   # KEY=1", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(parsed(c.line), c.expected);
    }
}

TEST(ConfigParseTest, EveryNewlineCharacterSeparatesLines)
{
    for (const char16_t separator : {u'\n', u'\r', u'\v', u'\f', u'\u0085', u'\u2028', u'\u2029'}) {
        SCOPED_TRACE(int(separator));
        // A character that did not split would leave one key, A, with a value running on through
        // "B=2". The parentheses around Map keep its commas from being taken for macro arguments.
        EXPECT_EQ(parsed(QStringLiteral("A=1") + QChar(separator) + QStringLiteral("B=2")),
                  (Map{{"A", "1"}, {"B", "2"}}));
    }
}

TEST(ConfigParseTest, FileWithCommentsBlankLinesAndCrlf)
{
    // A repeated key takes its last value, keys differ by case, and the # inside abc#def belongs
    // to the value.
    const QString text = QStringLiteral("# deployment\n\n  # indented comment\nBACKEND_URL = \"https://x.example/\"\n"
                                        "BACKEND_KEY=abc#def\nBACKEND_KEY=later\nbackend_key=lower\n");
    const Map expected{{"BACKEND_URL", "https://x.example/"}, {"BACKEND_KEY", "later"}, {"backend_key", "lower"}};
    EXPECT_EQ(parsed(text), expected);

    // No value may keep the carriage return, and the \r\n pairs must add no entries.
    QString crlf = text;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(parsed(crlf), expected);
}

TEST(ConfigParseTest, AddsToAndReplacesInTheTarget)
{
    // Parsing merges into the map: keys the text does not name stay, so the caller has to pass an
    // empty map to get the file's keys alone.
    Map target{{"KEPT", "1"}, {"REPLACED", "old"}};
    parseDotEnv(QStringLiteral("REPLACED=new\nADDED=2"), target);
    EXPECT_EQ(target, (Map{{"KEPT", "1"}, {"REPLACED", "new"}, {"ADDED", "2"}}));
}

class ConfigLookupTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A second write replaces the whole file. QFile closes at the end of the function, so the
    // bytes are on hand before a lookup opens the file. A failed ASSERT leaves only this helper,
    // and the test goes on.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    ConfigLookup lookup(QStringList candidates)
    {
        // The reader captures the fixture and looks into the map at each call, so a test can
        // change the environment after making the lookup. The lookup must not outlive the fixture.
        return ConfigLookup(
            [this](const QString& key) -> std::optional<QString> {
                ++environmentReads;
                const auto found = environment.constFind(key);
                // A key that is absent gives nullopt, while one set to an empty string gives that
                // string; the lookup has to treat the second as unset by itself.
                return found == environment.constEnd() ? std::nullopt : std::optional<QString>(*found);
            },
            std::move(candidates));
    }

    ConfigLookup lookupOfDotEnv() { return lookup({path(".env")}); }

    Map environment;
    int environmentReads = 0;

private:
    QTemporaryDir m_dir;
};

TEST_F(ConfigLookupTest, EnvironmentThenDotEnvThenDefault)
{
    write(".env", "IN_BOTH=file\nFILE_ONLY=file\nEMPTY_IN_ENV=file\nBLANK_IN_ENV=file\n");
    // An empty variable falls through to the file, but one holding two blanks is a value and wins
    // over it.
    environment = {{"IN_BOTH", "env"}, {"EMPTY_IN_ENV", ""}, {"BLANK_IN_ENV", "  "}};
    ConfigLookup config = lookupOfDotEnv();

    EXPECT_EQ(config.value("IN_BOTH", "default"), "env");
    EXPECT_EQ(config.value("FILE_ONLY", "default"), "file");
    EXPECT_EQ(config.value("EMPTY_IN_ENV", "default"), "file");
    EXPECT_EQ(config.value("BLANK_IN_ENV", "default"), "  ");
    EXPECT_EQ(config.value("NOWHERE", "default"), "default");
}

TEST_F(ConfigLookupTest, EnvironmentIsReadAtEveryLookup)
{
    ConfigLookup config = lookupOfDotEnv();
    EXPECT_EQ(config.value("KEY", "default"), "default");
    environment.insert("KEY", "set later");
    EXPECT_EQ(config.value("KEY", "default"), "set later");
}

TEST_F(ConfigLookupTest, EmptyQuotedFileValueIsReturnedNotTheDefault)
{
    // The quotes matter: a bare KEY= would define nothing and the default would come back.
    write(".env", "KEY=\"\"\n");
    ConfigLookup config = lookupOfDotEnv();
    const QString value = config.value("KEY", "default");
    EXPECT_TRUE(value.isEmpty());
}

TEST_F(ConfigLookupTest, DotEnvIsReadOnceEvenWhenMissing)
{
    ConfigLookup config = lookupOfDotEnv();
    EXPECT_EQ(config.value("KEY", "default"), "default");

    // The failed first read is remembered too, so a file that appears later is not picked up.
    write(".env", "KEY=added while running\n");
    EXPECT_EQ(config.value("KEY", "default"), "default");
}

TEST_F(ConfigLookupTest, DotEnvIsReadOnceAndEditsWaitForTheNextStart)
{
    write(".env", "KEY=first\n");
    ConfigLookup config = lookupOfDotEnv();
    EXPECT_EQ(config.value("KEY", "default"), "first");

    // Neither the changed value nor the added key may show, as the lookup answers from its first
    // read.
    write(".env", "KEY=edited\nOTHER=new\n");
    EXPECT_EQ(config.value("KEY", "default"), "first");
    EXPECT_EQ(config.value("OTHER", "default"), "default");
}

TEST_F(ConfigLookupTest, FirstReadableCandidateWins)
{
    struct Case {
        const char* name;
        QByteArray first;
        QString expected;
    };
    // One bad byte sequence rules out the whole file, even where the key itself is readable. In
    // the third case \xc3 announces a second byte that never comes.
    const std::vector<Case> cases = {
        {"valid first file", "KEY=first\n", "first"},
        {"invalid UTF-8", "KEY=\xff\xfe bad\n", "second"},
        {"UTF-8 cut off at the end", "KEY=caf\xc3", "second"},
        {"missing", QByteArray(), "second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the previous case would otherwise still be there for the "missing" case,
        // which writes none.
        QFile::remove(path("first.env"));
        // A default-made QByteArray is null and stands for no file at all, which an empty file
        // would not.
        if (!c.first.isNull())
            write("first.env", c.first);
        write("second.env", "KEY=second\n");
        ConfigLookup config = lookup({path("first.env"), path("second.env")});
        EXPECT_EQ(config.value("KEY", "default"), c.expected);
    }
}

TEST_F(ConfigLookupTest, InvalidUtf8IsTreatedAsMissing)
{
    // \xc3 needs a continuation byte after it, and \x28 is a plain parenthesis.
    write(".env", "KEY=\xc3\x28\n");
    EXPECT_TRUE(lookupOfDotEnv().loadDotEnv().isEmpty());
    ConfigLookup config = lookupOfDotEnv();
    EXPECT_EQ(config.value("KEY", "default"), "default");
}

TEST_F(ConfigLookupTest, NonAsciiUtf8IsRead)
{
    write(".env", "KEY=caf\xc3\xa9 \xe2\x9c\x93\n");
    ConfigLookup config = lookupOfDotEnv();
    EXPECT_EQ(config.value("KEY", "default"), QStringLiteral("café ✓"));
}

TEST_F(ConfigLookupTest, BackendUrl)
{
    struct Case {
        const char* name;
        std::optional<QString> environmentValue;
        QByteArray dotEnv;
        QString expected; // empty: the placeholder
        // The error is logged only when no address was given or it was empty. A malformed one,
        // such as blanks only, gets the placeholder without a log entry.
        bool logged;
    };
    const std::vector<Case> cases = {
        {"from environment", "https://api.example.com/v1/", "", "https://api.example.com/v1/", false},
        {"from .env", std::nullopt, "BACKEND_URL=https://file.example.com/", "https://file.example.com/", false},
        {"not configured", std::nullopt, "", {}, true},
        {"empty quotes in .env", std::nullopt, "BACKEND_URL=\"\"", {}, true},
        {"blanks only", "   ", "", {}, false},
        {"no scheme", "api.example.com", "", {}, false},
        {"not a URL", "https://exa mple.com/", "", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        environment.clear();
        if (c.environmentValue)
            environment.insert("BACKEND_URL", *c.environmentValue);
        // Written even when empty, so that the address from the previous case does not linger.
        write(".env", c.dotEnv);
        ConfigLookup config = lookupOfDotEnv();

        test::LogCapture capture;
        const QUrl url = backendURL(config);

        if (c.expected.isEmpty()) {
            EXPECT_EQ(url.scheme(), "https");
            // The .invalid top-level domain is reserved and never resolves, so requests to the
            // placeholder reach no server.
            EXPECT_TRUE(url.host().endsWith(".invalid")) << url.toString().toStdString();
        } else {
            EXPECT_EQ(url, QUrl(c.expected));
        }
        const auto entries = capture.entries("com.pindra.app");
        if (c.logged) {
            ASSERT_EQ(entries.size(), 1);
            EXPECT_EQ(entries[0].type, QtCriticalMsg);
            EXPECT_EQ(entries[0].message, "BACKEND_URL is not configured");
        } else {
            EXPECT_TRUE(entries.isEmpty());
        }
    }
}

TEST(ConfigProcessTest, ReadsTheProcessEnvironment)
{
    const char* key = "PINDRA_CONFIG_TEST_VALUE";
    qputenv(key, "from the environment");
    EXPECT_EQ(configValue(key, "default"), "from the environment");
    // An empty variable must act like an unset one here as well. The qunsetenv below also keeps
    // the key from leaking into later tests of the same process.
    qputenv(key, "");
    EXPECT_EQ(configValue(key, "default"), "default");
    qunsetenv(key);
    EXPECT_EQ(configValue(key, "default"), "default");
}

} // namespace
} // namespace pindra
