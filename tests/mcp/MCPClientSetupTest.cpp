/*
 * Checks the code that enters Pindra as an MCP server in the configuration of other applications,
 * and that reads back whether the entry is there. Tests work in a temporary home folder: they
 * write a configuration file, call addServer, then compare the bytes of the file, its ".backup"
 * and the result of connectionStatus. The set-up object is built anew for nearly every call, so
 * what carries over from one call to the next is what lies on disk. Parameterised suites cover
 * files that can't be used, the states of an entry, and user settings that have to survive.
 */
#include "mcp/MCPClientSetup.h"

#include "mcp/MCPClientSecrets.h"
#include "platform/fake/InMemoryPreferences.h"

#include "support/Files.h"
#include "support/CaseNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <rapidjson/document.h>

#include <gtest/gtest.h>

namespace pindra {
namespace {

using test::contentsOf;
using test::modeOf;
using test::writePlain;
using Connection = MCPClient::Connection;

// The command that counts as ours: an entry holding this path is connected, one with another path
// is outdated. The tests create no file there, so the path is handled as plain text.
const QString kSetupCommand = QStringLiteral("/opt/pindra/bin/pindra");

// Looks a client up by id. An unknown id fails the test without stopping it, and the last client
// is returned because a reference has to come back.
const MCPClient& client(const char* id)
{
    for (const MCPClient& c : MCPClient::knownClients()) {
        if (c.id == QLatin1StringView(id))
            return c;
    }
    ADD_FAILURE() << "no client " << id;
    return MCPClient::knownClients().last();
}

class MCPClientSetupTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, which would otherwise build its paths
    // from an empty home folder.
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    // Builds a set-up on the temporary home. The lambda looks into installedIDs when it is asked,
    // so a test can change the set at any time. No secret source is given, which is why the
    // entries expected by most tests have no "env".
    MCPClientSetup setup(const QString& command = kSetupCommand) const
    {
        return MCPClientSetup({home.path(), command, [this](const QString& id) { return installedIDs.contains(id); }});
    }
    QString path(const QString& relative) const { return QDir(home.path()).filePath(relative); }
    // Creates the parent folders too, so a test can name a file deep in a home that is still
    // empty.
    void write(const QString& relative, const QByteArray& data)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).path()));
        writePlain(path(relative), data);
    }
    QByteArray read(const QString& relative) const { return contentsOf(path(relative)); }

    // Ids in the order the set-up gives them; the tests compare that order as well.
    QStringList installedNames() const
    {
        QStringList ids;
        for (const MCPClient& c : setup().installedClients())
            ids << c.id;
        return ids;
    }

    QTemporaryDir home;
    // Application ids that the set-up is told are installed; empty unless a test fills it.
    QSet<QString> installedIDs;
};

TEST_F(MCPClientSetupTest, KnownClientsUseTheLinuxConfigurationHomes)
{
    // The complete list in its order. The fallback of client() relies on the list not being empty.
    QStringList ids;
    for (const MCPClient& c : MCPClient::knownClients())
        ids << c.id;
    EXPECT_EQ(ids, (QStringList{"claude", "claude-code", "codex", "cursor", "vscode", "antigravity", "windsurf", "zed",
                                "other"}));
    // Paths in the table are relative to the home folder; configURLs makes them absolute, as the
    // last check here shows.
    EXPECT_EQ(client("claude").configPaths, QStringList{".config/Claude/claude_desktop_config.json"});
    EXPECT_EQ(client("vscode").configPaths, QStringList{".config/Code/User/mcp.json"});
    // The format holds the name of the member that contains the servers, and a flag that is true
    // for the client whose entry carries a "type".
    EXPECT_EQ(client("vscode").format, MCPClient::Format::json("servers", true));
    EXPECT_EQ(client("zed").format, MCPClient::Format::json("context_servers", false));
    EXPECT_EQ(setup().configURLs(client("antigravity")),
              (QStringList{path(".gemini/antigravity/mcp_config.json"), path(".gemini/config/mcp_config.json")}));
}

TEST_F(MCPClientSetupTest, InstalledClientsComeFromApplicationsAndMarkers)
{
    // The "other" entry is listed with nothing installed, as it stands for setting up by hand.
    EXPECT_EQ(installedNames(), QStringList{"other"});

    write(".claude.json", "{}");
    EXPECT_EQ(installedNames(), (QStringList{"claude-code", "other"}));

    // An empty folder is enough of a marker here, as the file was for the client before.
    ASSERT_TRUE(QDir().mkpath(path(".codex")));
    installedIDs = {QStringLiteral("code-insiders"), QStringLiteral("dev.zed.Zed")};
    EXPECT_EQ(installedNames(), (QStringList{"claude-code", "codex", "vscode", "zed", "other"}));
    // Gives the id that matched, one of possibly several for a client.
    EXPECT_EQ(setup().findInstalledClient(client("vscode")), QStringLiteral("code-insiders"));
    // This client was recognised by its folder and not as an application, so it is listed as
    // installed while no application id is found.
    EXPECT_EQ(setup().findInstalledClient(client("codex")), std::nullopt);
}

TEST_F(MCPClientSetupTest, SnippetsForEveryFormat)
{
    const MCPClientSetup s = setup();
    // The snippet puts "command" before "args" and keeps the list on one line. The file addServer
    // writes has sorted members and a line for each list item, so the two texts differ although
    // they mean the same.
    EXPECT_EQ(s.configSnippet(client("cursor")), QStringLiteral("{\n  \"mcpServers\": {\n    \"pindra\": {\n"
                                                                "      \"command\": \"/opt/pindra/bin/pindra\",\n"
                                                                "      \"args\": [\"--mcp\"]\n    }\n  }\n}"));
    EXPECT_EQ(s.configSnippet(client("vscode")), QStringLiteral("{\n  \"servers\": {\n    \"pindra\": {\n"
                                                                "      \"type\": \"stdio\",\n"
                                                                "      \"command\": \"/opt/pindra/bin/pindra\",\n"
                                                                "      \"args\": [\"--mcp\"]\n    }\n  }\n}"));
    EXPECT_EQ(s.configSnippet(client("codex")),
              QStringLiteral("[mcp_servers.pindra]\ncommand = \"/opt/pindra/bin/pindra\"\nargs = [\"--mcp\"]"));
    // This client is set up by running a command, so the snippet is a shell line and not a piece
    // of configuration.
    EXPECT_EQ(s.configSnippet(client("claude-code")),
              QStringLiteral("claude mcp add pindra --scope user -- \"/opt/pindra/bin/pindra\" --mcp"));
    EXPECT_EQ(s.configSnippet(client("other")), QStringLiteral("\"/opt/pindra/bin/pindra\" --mcp"));
}

// Paths that would break the configuration or the command line if written
// as they are.
class MCPClientEscapingTest : public MCPClientSetupTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(MCPClientEscapingTest, PathsSurviveEveryFormat)
{
    const QString command = QString::fromUtf8(GetParam());
    const MCPClientSetup s = setup(command);

    // Reading the snippet back proves the escaping without repeating its rules: a parser has to
    // arrive at the very path that went in.
    rapidjson::Document snippet;
    const QByteArray json = s.configSnippet(client("vscode")).toUtf8();
    snippet.Parse(json.constData(), json.size());
    ASSERT_FALSE(snippet.HasParseError()) << json.constData();
    EXPECT_EQ(QString::fromUtf8(snippet["servers"]["pindra"]["command"].GetString()), command);
    EXPECT_EQ(MCPClientSetup::codexTOMLCommand(s.configSnippet(client("codex"))), command);

    // These three cover the plain JSON entry, the one with a type, and TOML. The status check then
    // reads the path back from the file and compares it with the unescaped command.
    for (const char* id : {"cursor", "vscode", "codex"}) {
        // The first seven characters are the part shared by the success messages; what follows
        // differs from client to client.
        EXPECT_EQ(s.addServer(client(id)).left(7), QStringLiteral("Added. ")) << id;
        EXPECT_EQ(s.connectionStatus(client(id)), Connection::connected) << id;
    }
    // The TOML entry is one table of three lines whatever the path holds.
    EXPECT_EQ(read(".codex/config.toml").count('\n'), 4);

    // In the shell command nothing of the path expands.
    const QString shell = s.configSnippet(client("other"));
    // Each of these characters in the path must have a backslash before it in the shell line. For
    // the path with $(id) and `x` that makes one escaped dollar sign and two escaped backticks.
    // The quotes around the whole path have no backslash and aren't counted.
    for (const QChar special : {u'$', u'`', u'"'}) {
        const qsizetype count = command.count(special);
        EXPECT_EQ(shell.count(QString(u'\\') + special), count) << shell.toStdString();
    }
}

// The "\n" and "\t" in these literals are a real line break and a real tab, whereas "\\" is a
// single backslash in the path.
INSTANTIATE_TEST_SUITE_P(Paths, MCPClientEscapingTest,
                         ::testing::Values("/home/a \"quoted\"/pindra", "C:\\odd\\path\\pindra",
                                           "/home/new\nline/pindra", "/home/tab\there/$(id)/`x`/pindra",
                                           "/home/ünï/pindra"),
                         [](const auto& info) { return test::numberedCaseName(info.index, std::string(info.param)); });

TEST_F(MCPClientSetupTest, AddingToAMissingFileCreatesItsFolder)
{
    EXPECT_EQ(setup().addServer(client("cursor")),
              QStringLiteral("Added. Then reopen Cursor and turn on Pindra under Settings → MCP."));
    // Written with two spaces of indent and the members in alphabetical order, so "args" comes
    // first.
    EXPECT_EQ(read(".cursor/mcp.json"), QByteArray("{\n  \"mcpServers\": {\n    \"pindra\": {\n      \"args\": [\n"
                                                   "        \"--mcp\"\n      ],\n"
                                                   "      \"command\": \"/opt/pindra/bin/pindra\"\n    }\n  }\n}"));
    // There was no file before, so there is nothing to back up.
    EXPECT_FALSE(QFile::exists(path(".cursor/mcp.json.backup")));
    EXPECT_EQ(setup().connectionStatus(client("cursor")), Connection::connected);
}

TEST_F(MCPClientSetupTest, AddingKeepsOtherServersAndMembersAndBacksUp)
{
    // Holds members out of order, another server, an old entry of ours with an extra "env", and a
    // letter outside ASCII. The raw literal contains a real line break, which the backup has to
    // reproduce.
    const QByteArray before = R"({"zeta": 1, "mcpServers": {"other": {"command": "/bin/other", "url": "http://x/y"},
        "pindra": {"command": "/old/pindra", "env": {"A": "1"}}}, "alpha": [{"b": 2, "a": 1}], "name": "ü"})";
    write(".config/Claude/claude_desktop_config.json", before);
    EXPECT_EQ(setup().addServer(client("claude")),
              QStringLiteral("Added. Then quit and reopen Claude. Pindra shows up in its tools."));
    EXPECT_EQ(read(".config/Claude/claude_desktop_config.json.backup"), before);
    // Members are sorted at each level, so "alpha" moves to the front and "a" comes before "b".
    // Our entry is replaced as a whole, which drops its old "env", while the other server keeps
    // both of its members. Slashes and the "ü" are written unescaped.
    EXPECT_EQ(read(".config/Claude/claude_desktop_config.json"),
              QByteArray("{\n  \"alpha\": [\n    {\n      \"a\": 1,\n      \"b\": 2\n    }\n  ],\n"
                         "  \"mcpServers\": {\n    \"other\": {\n      \"command\": \"/bin/other\",\n"
                         "      \"url\": \"http://x/y\"\n    },\n    \"pindra\": {\n      \"args\": [\n"
                         "        \"--mcp\"\n      ],\n      \"command\": \"/opt/pindra/bin/pindra\"\n    }\n  },\n"
                         "  \"name\": \"ü\",\n  \"zeta\": 1\n}"));
}

// Numbers the reader once got wrong (0E53 became 1.2e27) come back as read.
TEST_F(MCPClientSetupTest, NumbersOfOtherMembersKeepTheirValues)
{
    // The value of "f" is the largest unsigned 64-bit integer and "b" is about ten times that, so
    // "b" can only be held as a double. "d" is the smallest positive double.
    write(".cursor/mcp.json", R"({"a": 0E53, "b": 184467440737095516155, "c": 3.141592653589793, "d": 5e-324,)"
                              R"( "e": -7, "f": 18446744073709551615})");
    ASSERT_TRUE(setup().addServer(client("cursor")).startsWith(QStringLiteral("Added.")));
    const QByteArray written = read(".cursor/mcp.json");
    // Values are kept, not spelling: 0E53 comes back as 0.0, and "b" as the shortest digits that
    // give the same double. Integers that fit stay integers. The comma in each pattern makes sure
    // the number ends there.
    for (const char* number : {"\"a\": 0.0,", "\"b\": 184467440737095500000.0,", "\"c\": 3.141592653589793,",
                               "\"d\": 5e-324,", "\"e\": -7,", "\"f\": 18446744073709551615,"})
        EXPECT_TRUE(written.contains(number)) << number << "\n" << written.constData();
}

TEST_F(MCPClientSetupTest, OnlyVSCodeEntriesCarryTheStdioType)
{
    for (const MCPClient& c : MCPClient::knownClients()) {
        // Clients set up through TOML, a command or by hand have no JSON entry to look at.
        if (c.format.kind != MCPClient::Format::Kind::json)
            continue;
        ASSERT_EQ(setup().addServer(c).left(7), QStringLiteral("Added. "));
        rapidjson::Document document;
        const QByteArray bytes = read(c.configPaths.first());
        document.Parse(bytes.constData(), bytes.size());
        // The member that holds the servers differs between clients, so its name is taken from the
        // format.
        const auto& entry = document[c.format.key.toUtf8().constData()]["pindra"];
        EXPECT_EQ(entry.HasMember("type"), c.id == QStringLiteral("vscode")) << c.id.toStdString();
    }
}

TEST_F(MCPClientSetupTest, AServersMemberThatIsNoObjectIsReplaced)
{
    // The servers member is a list, which cannot take a named entry. It gives way to an object
    // that holds our entry alone, while "keep" stays and the backup still has the list.
    write(".cursor/mcp.json", R"({"mcpServers": ["x"], "keep": true})");
    EXPECT_EQ(setup().addServer(client("cursor")).left(7), QStringLiteral("Added. "));
    rapidjson::Document document;
    const QByteArray bytes = read(".cursor/mcp.json");
    document.Parse(bytes.constData(), bytes.size());
    EXPECT_TRUE(document["keep"].GetBool());
    EXPECT_EQ(document["mcpServers"].MemberCount(), 1u);
    EXPECT_EQ(read(".cursor/mcp.json.backup"), QByteArray(R"({"mcpServers": ["x"], "keep": true})"));
}

// Files that are there but cannot be used are reported and never replaced.
struct UnusableCase {
    // Also the name of the test, so it has to be unique and made of characters GoogleTest accepts.
    const char* name;
    const char* client;
    const char* file;
    QByteArray contents; // empty: a folder stands where the file should be
    // The complete text shown to the user, with the name of the file but not its folder.
    const char* message;
};

class MCPClientUnusableTest : public MCPClientSetupTest, public ::testing::WithParamInterface<UnusableCase> { };

TEST_P(MCPClientUnusableTest, FileIsLeftAlone)
{
    const UnusableCase& c = GetParam();
    // A folder at that path makes reading fail for root as well, which taking away read permission
    // would not.
    if (c.contents.isEmpty())
        ASSERT_TRUE(QDir().mkpath(path(c.file)));
    else
        write(c.file, c.contents);
    EXPECT_EQ(setup().addServer(client(c.client)), QString::fromUtf8(c.message));
    // Checked after addServer: the folder is still a folder, or the file still has the same bytes.
    if (c.contents.isEmpty())
        EXPECT_TRUE(QFileInfo(path(c.file)).isDir());
    else
        EXPECT_EQ(read(c.file), c.contents);
    // An unusable file reads as having no entry; the status has no separate value for it.
    EXPECT_EQ(setup().connectionStatus(client(c.client)), Connection::notConnected);
}

// Comments and trailing commas are not JSON, a list has no place for members, and the byte FF
// never occurs in UTF-8. TOML is refused for bad UTF-8 too. The last two cases leave the contents
// empty and so get a folder.
INSTANTIATE_TEST_SUITE_P(
    Files, MCPClientUnusableTest,
    ::testing::Values(UnusableCase{"comments", "zed", ".config/zed/settings.json", "// mine\n{\"theme\": \"One\"}",
                                   "Couldn't read settings.json (it may contain comments). Use “Set it up by hand”."},
                      UnusableCase{"trailingComma", "windsurf", ".codeium/windsurf/mcp_config.json", "{\"a\": 1,}",
                                   "Couldn't read mcp_config.json (it may contain comments). Use “Set it up by hand”."},
                      UnusableCase{"notAnObject", "cursor", ".cursor/mcp.json", "[1, 2]",
                                   "Couldn't read mcp.json (it may contain comments). Use “Set it up by hand”."},
                      UnusableCase{"badUtf8Json", "cursor", ".cursor/mcp.json", "{\"a\": \"\xff\"}",
                                   "Couldn't read mcp.json (it may contain comments). Use “Set it up by hand”."},
                      UnusableCase{"badUtf8Toml", "codex", ".codex/config.toml", "model = \"\xff\"\n",
                                   "Couldn't read config.toml (it may contain comments). Use “Set it up by hand”."},
                      // Crafted numbers and deep nesting once crashed the reader.
                      UnusableCase{"numberOutOfRange", "cursor", ".cursor/mcp.json",
                                   "{\"a\": 0.1234567890123456789e-330}",
                                   "Couldn't read mcp.json (it may contain comments). Use “Set it up by hand”."},
                      UnusableCase{"deepNesting", "cursor", ".cursor/mcp.json",
                                   "{\"a\": " + QByteArray(200000, '[') + QByteArray(200000, ']') + "}",
                                   "Couldn't read mcp.json (it may contain comments). Use “Set it up by hand”."},
                      UnusableCase{"unreadableJson",
                                   "cursor",
                                   ".cursor/mcp.json",
                                   {},
                                   "Couldn't read mcp.json (it may contain comments). Use “Set it up by hand”."},
                      UnusableCase{"unreadableToml",
                                   "codex",
                                   ".codex/config.toml",
                                   {},
                                   "Couldn't read config.toml (it may contain comments). Use “Set it up by hand”."}),
    [](const ::testing::TestParamInfo<UnusableCase>& info) { return std::string(info.param.name); });

TEST_F(MCPClientSetupTest, AFailedWriteIsReported)
{
    // With a plain file named ".cursor" the folder cannot be created. The configuration inside it
    // counts as missing and not as unreadable, so the message speaks of writing.
    write(".cursor", "a file where the folder belongs");
    EXPECT_EQ(setup().addServer(client("cursor")), QStringLiteral("Couldn't write mcp.json. Use “Set it up by hand”."));
    EXPECT_EQ(read(".cursor"), QByteArray("a file where the folder belongs"));
}

TEST_F(MCPClientSetupTest, CodexTableIsReplacedAndTheRestKept)
{
    // Our table is followed directly by a sub-table with the user's own variable, and the file
    // ends without a line feed.
    write(".codex/config.toml", "# my settings\nmodel = \"o3\"\n\n[mcp_servers.pindra]\ncommand = \"/old\"\n"
                                "args = [\"--mcp\"]\n[mcp_servers.pindra.env]\nKEY = \"v\"\n\n[other]\nx = 1");
    EXPECT_EQ(setup().addServer(client("codex")),
              QStringLiteral("Added. Then restart Codex, in the ChatGPT app or in Terminal."));
    // The header, command and args are cut out, leaving an extra blank line, and the sub-table
    // stays where it was. The last line gets its line feed, then come a blank line and the new
    // table. TOML allows a table to be defined after its sub-table.
    EXPECT_EQ(read(".codex/config.toml"),
              QByteArray("# my settings\nmodel = \"o3\"\n\n\n[mcp_servers.pindra.env]\nKEY = \"v\"\n\n[other]\nx = 1\n"
                         "\n[mcp_servers.pindra]\ncommand = \"/opt/pindra/bin/pindra\"\nargs = [\"--mcp\"]\n"));
    // The mask leaves the permission bits, without the file type. The new file must not be more
    // open or more closed than the backup.
    EXPECT_EQ(modeOf(path(".codex/config.toml")) & 0777, modeOf(path(".codex/config.toml.backup")) & 0777);
    EXPECT_EQ(setup().connectionStatus(client("codex")), Connection::connected);
}

TEST_F(MCPClientSetupTest, CodexMissingFileGetsTheTableAfterABlankLine)
{
    EXPECT_EQ(setup().addServer(client("codex")).left(7), QStringLiteral("Added. "));
    // The blank line that sets the table apart is written even when nothing comes before it.
    EXPECT_EQ(read(".codex/config.toml"),
              QByteArray("\n[mcp_servers.pindra]\ncommand = \"/opt/pindra/bin/pindra\"\nargs = [\"--mcp\"]\n"));
}

TEST_F(MCPClientSetupTest, AntigravityWritesBothFilesAndReadsTheFirst)
{
    EXPECT_EQ(setup().addServer(client("antigravity")).left(7), QStringLiteral("Added. "));
    EXPECT_TRUE(QFile::exists(path(".gemini/antigravity/mcp_config.json")));
    EXPECT_TRUE(QFile::exists(path(".gemini/config/mcp_config.json")));
    // With the second file gone the status is still connected, so it is read from the first path
    // alone.
    QFile::remove(path(".gemini/config/mcp_config.json"));
    EXPECT_EQ(setup().connectionStatus(client("antigravity")), Connection::connected);
}

TEST_F(MCPClientSetupTest, CommandAndManualClientsWriteNothing)
{
    // Success here means that the user has been told what to run; the message begins with "Added."
    // although no file changes.
    EXPECT_EQ(setup().addServer(client("claude-code")),
              QStringLiteral("Added. Run it once in Terminal. Claude Code picks it up in new sessions."));
    EXPECT_FALSE(QFile::exists(path(".claude.json")));
    EXPECT_EQ(setup().addServer(client("other")),
              QStringLiteral("Added. Add a local (stdio) MCP server that runs this command."));
    // Hidden entries have to be asked for, because the configuration files in question start with
    // a dot.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
}

// Set-up hands each application a fresh secret in its configuration (one for
// all of its files), which names that application to the server and no
// other; setting it up again retires the old one. Only a digest is kept.
TEST_F(MCPClientSetupTest, SetUpWritesASecretThatNamesTheApplication)
{
    InMemoryPreferences preferences;
    MCPClientSecrets secrets(preferences);
    // Ids in the order secrets were asked for, so the end of the test can tell how often that
    // happened.
    QStringList issued;
    // The installed check is left empty, as this test doesn't ask which clients are installed.
    MCPClientSetup::Environment environment{home.path(), kSetupCommand, {}};
    // Set before the set-up is built from the environment. It refers to issued and secrets, which
    // are declared earlier and so outlive the set-up.
    environment.issueSecret = [&](const QString& id) {
        issued << id;
        return secrets.issue(id);
    };
    const MCPClientSetup withSecrets(environment);
    // Takes the secret from the "env" of our entry. The text is copied into a QString before the
    // document it points into is destroyed.
    const auto jsonSecret = [&](const QString& file) {
        rapidjson::Document document;
        const QByteArray bytes = read(file);
        document.Parse(bytes.constData(), bytes.size());
        const rapidjson::Value& env = document["mcpServers"]["pindra"]["env"];
        return QString::fromUtf8(env[MCPClientSecrets::kEnvironmentName].GetString());
    };

    EXPECT_EQ(withSecrets.addServer(client("antigravity")).left(7), QStringLiteral("Added. "));
    const QString first = jsonSecret(".gemini/antigravity/mcp_config.json");
    // The same secret in both files: issuing one for each would retire the first at once.
    EXPECT_EQ(jsonSecret(".gemini/config/mcp_config.json"), first);
    EXPECT_GE(first.size(), 40);
    EXPECT_EQ(secrets.clientOf(first), QStringLiteral("antigravity"));
    // The "env" member has no part in the status, which goes by the command.
    EXPECT_EQ(withSecrets.connectionStatus(client("antigravity")), Connection::connected);

    EXPECT_EQ(withSecrets.addServer(client("codex")).left(7), QStringLiteral("Added. "));
    // In TOML the secret is an inline table on a line of its own. The pattern also limits it to
    // letters, digits, "-" and "_", which need no escaping in either format.
    const QRegularExpressionMatch toml = QRegularExpression(
                                             QStringLiteral(
                                                 "\\nenv = \\{ PINDRA_MCP_SECRET = \"([A-Za-z0-9_-]+)\" \\}\\n"))
                                             .match(QString::fromUtf8(read(".codex/config.toml")));
    ASSERT_TRUE(toml.hasMatch()) << read(".codex/config.toml").constData();
    EXPECT_EQ(secrets.clientOf(toml.captured(1)), QStringLiteral("codex"));
    EXPECT_EQ(withSecrets.connectionStatus(client("codex")), Connection::connected);

    // Again: a new secret, and the old one names nobody.
    EXPECT_EQ(withSecrets.addServer(client("antigravity")).left(7), QStringLiteral("Added. "));
    const QString second = jsonSecret(".gemini/antigravity/mcp_config.json");
    EXPECT_NE(second, first);
    EXPECT_EQ(secrets.clientOf(second), QStringLiteral("antigravity"));
    EXPECT_EQ(secrets.clientOf(first), std::nullopt);
    EXPECT_EQ(secrets.clientOf(QString()), std::nullopt);
    // Looks for the secret itself among the stored values; it must not be there in plain text.
    EXPECT_FALSE(preferences.value(MCPClientSecrets::kPreferenceKey).toMap().values().contains(second));

    // A client set up by hand or by its own command gets none.
    EXPECT_EQ(withSecrets.addServer(client("claude-code")).left(7), QStringLiteral("Added. "));
    // One entry for each run of addServer and not for each file: "antigravity" has two files and
    // ran twice, which gives two entries. The client set up by command doesn't appear.
    EXPECT_EQ(issued, (QStringList{"antigravity", "codex", "antigravity"}));
}

struct StatusCase {
    const char* name;
    const char* client;
    const char* file;
    // No value means the file isn't created, whereas an empty value creates an empty file.
    std::optional<QByteArray> contents;
    Connection expected;
};

class MCPClientStatusTest : public MCPClientSetupTest, public ::testing::WithParamInterface<StatusCase> { };

TEST_P(MCPClientStatusTest, StateFromTheFirstFile)
{
    const StatusCase& c = GetParam();
    // Without contents the home folder stays empty, and the status has to cope with a missing
    // file.
    if (c.contents)
        write(c.file, *c.contents);
    EXPECT_EQ(setup().connectionStatus(client(c.client)), c.expected);
}

// Outdated needs an entry of ours with another path; if the entry can't be found or read, the
// state is notConnected. In "deepNesting" the right entry comes first, but the file has to parse
// as a whole. "wrongKey" has the entry under a member this client doesn't use. The client set up
// by command is still read from its file, and "manual" has no file to read, so its state is
// unknown.
INSTANTIATE_TEST_SUITE_P(
    States, MCPClientStatusTest,
    ::testing::Values(
        StatusCase{"samePath", "cursor", ".cursor/mcp.json",
                   R"({"mcpServers": {"pindra": {"command": "/opt/pindra/bin/pindra"}}})", Connection::connected},
        StatusCase{"otherPath", "cursor", ".cursor/mcp.json",
                   R"({"mcpServers": {"pindra": {"command": "/usr/bin/pindra"}}})", Connection::outdated},
        StatusCase{"emptyFile", "cursor", ".cursor/mcp.json", "", Connection::notConnected},
        StatusCase{"deepNesting", "cursor", ".cursor/mcp.json",
                   R"({"mcpServers": {"pindra": {"command": "/opt/pindra/bin/pindra"}}, "a": )"
                       + QByteArray(200000, '[') + QByteArray(200000, ']') + "}",
                   Connection::notConnected},
        StatusCase{"missingFile", "cursor", ".cursor/mcp.json", std::nullopt, Connection::notConnected},
        StatusCase{"commandNotText", "zed", ".config/zed/settings.json",
                   R"({"context_servers": {"pindra": {"command": ["x"]}}})", Connection::notConnected},
        StatusCase{"wrongKey", "vscode", ".config/Code/User/mcp.json",
                   R"({"mcpServers": {"pindra": {"command": "/opt/pindra/bin/pindra"}}})", Connection::notConnected},
        StatusCase{"claudeCodeServers", "claude-code", ".claude.json",
                   R"({"projects": {}, "mcpServers": {"pindra": {"command": "/opt/pindra/bin/pindra"}}})",
                   Connection::connected},
        StatusCase{"codexOutdated", "codex", ".codex/config.toml", "[mcp_servers.pindra]\ncommand = \"/old\"\n",
                   Connection::outdated},
        StatusCase{"codexWithoutTable", "codex", ".codex/config.toml", "model = \"o3\"\n", Connection::notConnected},
        StatusCase{"manual", "other", "", std::nullopt, Connection::unknown}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// What a user had stays after one add and after a second: only our own
// entry changes, and the ".backup" keeps the file as the user left it.
struct KeepCase {
    const char* name;
    const char* client;
    const char* file;
    // The file as the user had it; the backup has to match it byte for byte.
    QByteArray before;
    // The same file with our entry added, expected again after the later adds.
    QByteArray after;
};

class MCPClientKeepsConfigurationTest : public MCPClientSetupTest, public ::testing::WithParamInterface<KeepCase> { };

TEST_P(MCPClientKeepsConfigurationTest, UsersSettingsSurviveEveryAdd)
{
    const KeepCase& c = GetParam();
    write(c.file, c.before);
    ASSERT_TRUE(setup().addServer(client(c.client)).startsWith(QStringLiteral("Added. ")));
    // An exact comparison, so a lost comment or a changed blank line in TOML fails as well.
    EXPECT_EQ(read(c.file), c.after);
    EXPECT_EQ(read(QString::fromLatin1(c.file) + QStringLiteral(".backup")), c.before);
    // A second add (from another copy of the application) changes only the
    // entry and leaves the first backup alone.
    ASSERT_TRUE(
        setup(QStringLiteral("/other/pindra")).addServer(client(c.client)).startsWith(QStringLiteral("Added. ")));
    // Back to the usual command. The result has to equal the first one byte for byte, so adding
    // again may not pile up blank lines or tables.
    ASSERT_TRUE(setup().addServer(client(c.client)).startsWith(QStringLiteral("Added. ")));
    EXPECT_EQ(read(c.file), c.after);
    EXPECT_EQ(read(QString::fromLatin1(c.file) + QStringLiteral(".backup")), c.before);
    EXPECT_EQ(setup().connectionStatus(client(c.client)), Connection::connected);
}

// Our table as it is written, with its final line feed. The cases put a blank line before it.
const QByteArray kTable = "[mcp_servers.pindra]\ncommand = \"/opt/pindra/bin/pindra\"\nargs = [\"--mcp\"]\n";

// In the first two cases our header stands in a comment or inside a multi-line string, so it is
// text of the user's and stays, and the table goes at the end. In "ourTableBetweenOthers" the
// spaces and quotes in the header still spell the same key in TOML: the old table is cut out, one
// blank line stays in its place, and the new table is added last.
INSTANTIATE_TEST_SUITE_P(
    Cases, MCPClientKeepsConfigurationTest,
    ::testing::Values(
        KeepCase{"commentNamingTheHeader", "codex", ".codex/config.toml",
                 "[settings]\n# later: [mcp_servers.pindra]\nmodel = \"o3\"\napproval = \"never\"\n\n[other]\nx = 1\n",
                 "[settings]\n# later: [mcp_servers.pindra]\nmodel = \"o3\"\napproval = \"never\"\n\n[other]\nx = 1\n\n"
                     + kTable},
        KeepCase{"headerInsideAMultiLineString", "codex", ".codex/config.toml",
                 "notes = \"\"\"\n[mcp_servers.pindra]\nkeep me\n\"\"\"\nmodel = \"o3\"\n",
                 "notes = \"\"\"\n[mcp_servers.pindra]\nkeep me\n\"\"\"\nmodel = \"o3\"\n\n" + kTable},
        KeepCase{"otherTables", "codex", ".codex/config.toml",
                 "model = \"o3\"\n\n[mcp_servers.github]\ncommand = \"gh\"\n\n[profiles.fast]\nmodel = \"mini\"\n",
                 "model = \"o3\"\n\n[mcp_servers.github]\ncommand = \"gh\"\n\n[profiles.fast]\nmodel = \"mini\"\n\n"
                     + kTable},
        KeepCase{"ourTableBetweenOthers", "codex", ".codex/config.toml",
                 "[a]\nx = 1\n  [ mcp_servers . \"pindra\" ]  # ours\ncommand = \"/old\"\n[b]\ny = 2\n",
                 "[a]\nx = 1\n\n[b]\ny = 2\n\n" + kTable},
        KeepCase{
            "jsonWithOtherServers", "cursor", ".cursor/mcp.json",
            R"({"mcpServers": {"github": {"command": "gh", "args": ["mcp"]}}, "theme": "dark"})",
            "{\n  \"mcpServers\": {\n    \"github\": {\n      \"args\": [\n        \"mcp\"\n      ],\n"
            "      \"command\": \"gh\"\n    },\n    \"pindra\": {\n      \"args\": [\n        \"--mcp\"\n      ],\n"
            "      \"command\": \"/opt/pindra/bin/pindra\"\n    }\n  },\n  \"theme\": \"dark\"\n}"}),
    [](const ::testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.name); });

TEST_F(MCPClientSetupTest, ConfigPathsFollowTheConfigHome)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // The fourth value is the configuration folder, here one outside the home folder.
    MCPClientSetup::Environment env{home.path(), kSetupCommand, {}, config.path()};
    const MCPClientSetup withConfigHome(env);
    // The leading ".config" of the path in the table is replaced by that folder, which leaves
    // "zed/settings.json" below it.
    EXPECT_EQ(withConfigHome.configURLs(client("zed")), QStringList{QDir(config.path()).filePath("zed/settings.json")});
    // Files kept directly under the home folder stay there.
    EXPECT_EQ(withConfigHome.configURLs(client("cursor")), QStringList{path(".cursor/mcp.json")});
    EXPECT_TRUE(withConfigHome.addServer(client("vscode")).startsWith(QStringLiteral("Added. ")));
    EXPECT_TRUE(QFile::exists(QDir(config.path()).filePath("Code/User/mcp.json")));
    // Nothing may be left at the default place, or the application would have two configurations.
    EXPECT_FALSE(QFile::exists(path(".config/Code/User/mcp.json")));
    EXPECT_EQ(withConfigHome.connectionStatus(client("vscode")), Connection::connected);
    // The home folder is shortened to "~"; a path outside it is shown unchanged.
    EXPECT_EQ(withConfigHome.displayPath(path(".cursor/mcp.json")), QStringLiteral("~/.cursor/mcp.json"));
    EXPECT_EQ(withConfigHome.displayPath(QStringLiteral("/etc/x")), QStringLiteral("/etc/x"));
}

TEST(MCPClientTOMLTest, CommandOfTheServerTable)
{
    const struct {
        const char* toml;
        std::optional<QString> command;
    } cases[] = {
        {"[mcp_servers.pindra]\ncommand = \"/a/b\"\nargs = [\"--mcp\"]", QStringLiteral("/a/b")},
        {"x = 1\n[mcp_servers.pindra]\n\n  \tcommand=\"/a b\"  \n", QStringLiteral("/a b")},
        {"[mcp_servers.pindra]\nargs = []\n[other]\ncommand = \"/not/this\"", std::nullopt},
        {"[mcp_servers.other]\ncommand = \"/a\"", std::nullopt},
        {"[mcp_servers.pindra]\ncommand = '/lit\\eral'", QStringLiteral("/lit\\eral")},
        {"[mcp_servers.pindra]\ncommand = \"/q\\\"uote\\\\d\\n\\u00fc\" # note", QStringLiteral("/q\"uote\\d\nü")},
        {"[mcp_servers.pindra]\ncommand = /bare\"", QStringLiteral("/bare")},
        {"# [mcp_servers.pindra]\ncommand = \"/in/comment\"", std::nullopt},
        {"x = \"[mcp_servers.pindra]\"\ncommand = \"/in/value\"", std::nullopt},
        {"[[mcp_servers.pindra]]\ncommand = \"/array\"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MCPClientSetup::codexTOMLCommand(QString::fromUtf8(c.toml)), c.command) << c.toml;
}

TEST(MCPClientEnvironmentTest, CommandIsThisExecutable)
{
    // This test program, where the build put it; the build folder may be
    // reached through a link.
    const MCPClientSetup::Environment env = MCPClientSetup::Environment::current();
    EXPECT_EQ(env.serverCommandPath, QFileInfo(QStringLiteral(PINDRA_TEST_EXECUTABLE)).canonicalFilePath());
    // Depends on the name of the test program, so renaming the build target means changing this
    // too.
    EXPECT_TRUE(env.serverCommandPath.endsWith(QStringLiteral("/test_mcp")));
    EXPECT_EQ(env.homeFolder, qEnvironmentVariable("HOME"));
}

} // namespace
} // namespace pindra
