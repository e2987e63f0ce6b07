/*
 * Checks what AIToolsModel reports for the AI tools page: status lines, tabs, connection states,
 * setup texts, permissions and the request log. The tests change the stores (settings, log,
 * approvals, preferences, client config files) and then read the model back, so they cover how it
 * follows its sources as well as its wording. Time moves by hand: the clock stands still at a set
 * date, and refreshes happen when the scheduler is advanced. The model is built on the first call
 * of model(), so whatever its first reading should find has to be in place before that call.
 */
#include "mcp/AIToolsModel.h"
#include "mcp/MCPServer.h"

#include "AIToolsFixture.h"

#include "mcp/MCPLogStore.h"
#include "mcp/MCPSettings.h"

#include "core/SecureStore.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"
#include "support/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace pindra {
namespace {

using Connection = MCPClient::Connection;
using Tab = AIToolsModel::Tab;
using test::kAIToolsCommand;

// Takes the date from the caller because the status texts depend on an entry's age. The request
// text is the same for all entries, so tests tell them apart by client, outcome, date and clip
// count.
MCPLogEntry entry(const QString& client, MCPLogEntry::Outcome outcome, Date date, qint64 clips = 0)
{
    MCPLogEntry e;
    e.client = client;
    e.request = QStringLiteral("Read one clip in full");
    e.outcome = outcome;
    e.date = date;
    e.clipCount = clips;
    return e;
}

class AIToolsModelTest : public test::AIToolsFixture {
protected:
    void SetUp() override
    {
        AIToolsFixture::SetUp();
        // A set noon in UTC keeps the relative wording stable: 120 seconds back is still the same
        // UTC day, and 86400 seconds back falls on the day before.
        clock.set(Date::fromDateTime(QDateTime(QDate(2026, 9, 28), QTime(12, 0), QTimeZone::utc())));
    }

    // Builds the model on first use and hands out the same one afterwards. Resetting m_model makes
    // the next call build another over the same stores, preferences and cache, which is how a test
    // checks what survives a model.
    AIToolsModel& model()
    {
        if (!m_model) {
            m_model = std::make_unique<AIToolsModel>(AIToolsModel::Dependencies{
                settings, log, approvals, setup, preferences, scheduler, cache, clock, QLocale(QLocale::English)});
        }
        return *m_model;
    }
    // Marks Claude as installed and writes its config with the given command. The default is the
    // command the setup was made with, which reads as connected; another path, such as
    // /old/pindra, reads as outdated.
    void connectClaude(const QString& command = kAIToolsCommand)
    {
        installed << QStringLiteral("claude-desktop");
        write(".config/Claude/claude_desktop_config.json",
              QStringLiteral(R"({"mcpServers": {"pindra": {"command": "%1"}}})").arg(command).toUtf8());
    }

    // Held in the derived class, so it is destroyed before the stores in the base fixture that it
    // was built over.
    std::unique_ptr<AIToolsModel> m_model;
};

TEST_F(AIToolsModelTest, StatusLinesFollowAccessConnectionsAndTheLog)
{
    // Off wins over everything.
    connectClaude();
    // An allowed request and a connected client are both in place before the model exists, so the
    // off state has something to win over.
    log.append(entry(QStringLiteral("Claude"), MCPLogEntry::Outcome::allowed, clock.now()));
    model().appear();
    EXPECT_EQ(model().statusLine(), QStringLiteral("AI access is off"));
    EXPECT_EQ(model().statusColor(), AIToolsModel::StatusColor::off);

    // With access on, a connected client decides the line, although the log also holds a request
    // that could have given a "used by" line.
    settings.setEnabled(true);
    EXPECT_EQ(model().statusLine(), QStringLiteral("On · connected to Claude"));
    EXPECT_EQ(model().statusColor(), AIToolsModel::StatusColor::green);

    // An empty log changes the detail text, while the client stays connected.
    log.clear();
    EXPECT_EQ(model().statusDetail(), QStringLiteral("No requests yet. Ask your AI app about something you copied."));
    // Two names are joined by "and" alone; from three on there are commas, with one before the
    // "and" as well.
    EXPECT_EQ(model().listText({"Claude", "Cursor"}), QStringLiteral("Claude and Cursor"));
    EXPECT_EQ(model().listText({"A", "B", "C"}), QStringLiteral("A, B, and C"));
}

// The page is made and shown in one go: it is built over what the model read
// when made, and showing it reads nothing again nor rebuilds it. Shown again
// later, it reads afresh.
TEST_F(AIToolsModelTest, AModelShownAsSoonAsMadeStandsOnItsFirstReading)
{
    // The config has to exist before the first model() call, since the reading made at
    // construction is the one under test.
    connectClaude();
    const MCPClient& claude = MCPClient::knownClients().first();
    EXPECT_EQ(model().connection(claude), Connection::connected);
    // Counted after construction, so a difference later on can only come from startAfresh().
    const int reads = cache.reads;
    QSignalSpy changes(&model(), &AIToolsModel::changed);
    model().startAfresh();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(cache.reads, reads);
    EXPECT_EQ(model().selectedClient().id, claude.id);

    // Ends the first showing and lets queued events run. The next startAfresh() then counts as a
    // later showing and has to notice that the config is gone.
    model().disappear();
    QCoreApplication::processEvents();
    QFile::remove(setup.configURLs(claude).first());
    model().startAfresh();
    EXPECT_EQ(model().connection(claude), Connection::notConnected);
    EXPECT_GT(changes.count(), 0);
}

TEST_F(AIToolsModelTest, UsedByTheHostOfTheNewestRequest)
{
    // Access is on but no client is installed or connected and the log is empty, which gives the
    // amber waiting state.
    settings.setEnabled(true);
    model().appear();
    EXPECT_EQ(model().statusLine(), QStringLiteral("On · waiting for an AI app"));
    EXPECT_EQ(model().statusDetail(), QStringLiteral("Connect an app below to finish setting up."));
    EXPECT_EQ(model().statusColor(), AIToolsModel::StatusColor::amber);

    // A denied request still counts as use, so the line turns green, but hasAllowedRequest() stays
    // false. The host is the part after " in ": "Claude Code in Terminal" gives Terminal.
    log.append(entry(QStringLiteral("Claude Code in Terminal"), MCPLogEntry::Outcome::denied,
                     clock.now().addingSeconds(-120)));
    EXPECT_EQ(model().statusLine(), QStringLiteral("On · used by Terminal"));
    EXPECT_EQ(model().statusDetail(), QStringLiteral("Last request 2 minutes ago. You approve every request."));
    EXPECT_EQ(model().statusColor(), AIToolsModel::StatusColor::green);
    EXPECT_FALSE(model().hasAllowedRequest());

    // This entry is dated a day earlier than the Terminal one but appended after it, and the line
    // moves to Zed. Newest therefore means last appended, not latest date. A request allowed by a
    // grant counts as allowed.
    log.append(entry(QStringLiteral("Zed"), MCPLogEntry::Outcome::allowedByGrant, clock.now().addingSeconds(-86400)));
    EXPECT_EQ(model().statusLine(), QStringLiteral("On · used by Zed"));
    EXPECT_EQ(model().statusDetail(), QStringLiteral("Last request yesterday. You approve every request."));
    EXPECT_TRUE(model().hasAllowedRequest());

    // A name a client gave itself never passes for the application it runs in.
    const QList<std::pair<QString, QString>> labels{
        {MCPServer::clientLabel("Helper in Claude", std::nullopt),
         MCPServer::clientLabel("Helper in Claude", std::nullopt)},
        {MCPServer::clientLabel("Helper in Claude", QStringLiteral("Code")), "\u2068Code\u2069"},
        {MCPServer::clientLabel("Agent", QStringLiteral("Konsole in disguise")), "\u2068Konsole in disguise\u2069"},
    };
    // Without a host, "Helper in Claude" is shown whole instead of being cut down to Claude. With
    // a host, the name between the isolate marks U+2068 and U+2069 is taken complete, so "Konsole
    // in disguise" is not split at its own " in ".
    for (const auto& [label, host] : labels) {
        log.append(entry(label, MCPLogEntry::Outcome::denied, clock.now()));
        EXPECT_EQ(model().statusLine(), QStringLiteral("On · used by ") + host) << label.toStdString();
    }
}

TEST_F(AIToolsModelTest, TabsComeFromThePreferenceAndCarryBadges)
{
    const struct {
        const char* stored;
        Tab tab;
    } cases[] = {{"activity", Tab::activity}, {"permissions", Tab::permissions}, {"nonsense", Tab::connect}};
    // An unknown stored word falls back to the connect tab. The model is thrown away in each round
    // so that the next one starts from the value just stored.
    for (const auto& c : cases) {
        preferences.setValue(QString::fromLatin1(AIToolsModel::kTabKey), QString::fromLatin1(c.stored));
        m_model.reset();
        EXPECT_EQ(model().tab(), c.tab) << c.stored;
    }
    // Choosing a tab writes its word under the same key the cases above read from, so a later
    // model opens on it.
    model().setTab(Tab::permissions);
    EXPECT_EQ(preferences.text(QString::fromLatin1(AIToolsModel::kTabKey)), QStringLiteral("permissions"));

    EXPECT_FALSE(model().badge(Tab::activity));
    // The activity badge counts log entries whatever their outcome, so one allowed and one failed
    // request make 2. An empty log gives no badge, not a zero.
    log.append(entry(QStringLiteral("Claude"), MCPLogEntry::Outcome::allowed, clock.now()));
    log.append(entry(QStringLiteral("Claude"), MCPLogEntry::Outcome::failed, clock.now()));
    EXPECT_EQ(model().badge(Tab::activity), 2);
    EXPECT_FALSE(model().badge(Tab::connect));
    EXPECT_FALSE(model().badge(Tab::permissions));
}

TEST_F(AIToolsModelTest, ConnectionStatesAreReadOnlyWhenTheFileChanged)
{
    // The entry is there but names another command than the setup's, which makes it outdated and
    // not missing.
    connectClaude(QStringLiteral("/old/pindra"));
    model().appear();
    EXPECT_EQ(model().connection(MCPClient::knownClients().first()), Connection::outdated);
    EXPECT_EQ(AIToolsModel::connectionLook(Connection::outdated).word, QStringLiteral("Needs update"));
    // The cache counts file readings. Two refresh ticks over an untouched config must leave the
    // count where it was.
    const int reads = cache.reads;
    scheduler.advance(AIToolsModel::kRefreshInterval);
    scheduler.advance(AIToolsModel::kRefreshInterval);
    EXPECT_EQ(cache.reads, reads) << "an unchanged file is read again";

    // The button and warning of an outdated entry, then an add.
    model().selectClient(MCPClient::knownClients().first());
    EXPECT_EQ(model().addButton().title, QStringLiteral("Update Claude"));
    EXPECT_EQ(model().outdatedWarning(),
              QStringLiteral("Claude points at an older copy of Pindra. Update it so requests reach this one."));
    // The add writes this model's own command into the config. The new state is checked further
    // down, after a refresh tick has seen the changed file.
    model().add(model().selectedClient());
    EXPECT_EQ(model().installMessage(),
              QStringLiteral("Added. Then quit and reopen Claude. Pindra shows up in its tools."));
    // A file rewritten within the same second is still noticed by size or
    // date; make the date differ for certain.
    const QString config = setup.configURLs(model().selectedClient()).first();
    // Opening with ReadWrite keeps the contents, so only the modification time changes. Five
    // seconds ahead differs from the time of the add even where file times are coarse.
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    file.close();
    scheduler.advance(AIToolsModel::kRefreshInterval);
    EXPECT_EQ(model().connection(model().selectedClient()), Connection::connected);
    EXPECT_EQ(model().addButton().title, QStringLiteral("Add Again"));
    EXPECT_FALSE(model().addButton().prominent);
    // Choosing the client that is already chosen still clears the line left by the last add.
    model().selectClient(model().selectedClient());
    EXPECT_TRUE(model().installMessage().isEmpty());

    // A missing file is looked at on every tick.
    QFile::remove(config);
    // With no file there is nothing to compare against, so two ticks cost two readings. After
    // disappear() the ticks stop, and a third advance adds none.
    const int before = cache.reads;
    scheduler.advance(AIToolsModel::kRefreshInterval);
    scheduler.advance(AIToolsModel::kRefreshInterval);
    EXPECT_EQ(cache.reads, before + 2);
    EXPECT_EQ(model().connection(model().selectedClient()), Connection::notConnected);
    model().disappear();
    scheduler.advance(AIToolsModel::kRefreshInterval);
    EXPECT_EQ(cache.reads, before + 2);
}

TEST_F(AIToolsModelTest, ConnectStepsAndByHandTexts)
{
    model().appear();
    // With nothing installed, the list still holds the catch-all entry "other", whose connection
    // state is unknown because there is no config to look into.
    ASSERT_EQ(model().clients().size(), 1);
    EXPECT_EQ(model().selectedClient().id, QStringLiteral("other"));
    EXPECT_EQ(model().connectTitle(), QStringLiteral("Set up in three steps"));
    EXPECT_EQ(model().stepTwoTitle(), QStringLiteral("Connect your AI app"));
    EXPECT_EQ(model().tryItLead(), QStringLiteral("Try this in your AI app:"));
    EXPECT_EQ(model().connection(model().selectedClient()), Connection::unknown);

    // The newly found client comes first in the list, yet the refresh must not move the selection
    // away from "other".
    installed << QStringLiteral("antigravity");
    model().refreshClients();
    EXPECT_EQ(model().selectedClient().id, QStringLiteral("other")) << "a known selection is kept";
    model().selectClient(model().clients().first());
    EXPECT_EQ(
        model().byHandText(),
        QStringLiteral("Add this to ~/.gemini/antigravity/mcp_config.json and ~/.gemini/config/mcp_config.json:"));
    EXPECT_EQ(model().addButton().title, QStringLiteral("Add to Antigravity"));

    // A connected client, access switched on and one allowed request together turn the page from
    // first setup into upkeep, which changes both titles.
    connectClaude();
    settings.setEnabled(true);
    log.append(entry(QStringLiteral("Claude"), MCPLogEntry::Outcome::allowed, clock.now(), 1));
    model().refreshClients();
    EXPECT_EQ(model().connectTitle(), QStringLiteral("Connected apps"));
    EXPECT_EQ(model().stepTwoTitle(), QStringLiteral("Connect another app, or update one"));
}

TEST_F(AIToolsModelTest, PermissionRowsShowTheLabelAndRevokeTheKey)
{
    const MCPCaller caller{QStringLiteral("Claude"),
                           MCPCaller::grantKeyOf(QStringLiteral("Claude"), QStringLiteral("claude-desktop"))};
    // The request has to be pending before it can be answered: answer() takes no id and settles
    // the one that is waiting. The callback is empty because only the stored grant matters here.
    approvals.requestApproval(caller, QStringLiteral("Read one clip in full"), false,
                              [](MCPApprovalCenter::Decision) {});
    approvals.answer(MCPApprovalCenter::Decision::allowAlways);
    // The grant is kept under a key made from name and application id, while the row shows the
    // plain name. Revoking the row has to find that key again.
    const auto rows = model().permissions();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().label(), QStringLiteral("Claude"));
    EXPECT_EQ(model().grantText(rows.first()), QStringLiteral("Always: reads and changes"));
    EXPECT_EQ(model().badge(Tab::permissions), 1);
    model().revoke(rows.first());
    EXPECT_TRUE(model().permissions().isEmpty());

    // Built by hand with an end half an hour ahead and not stored in the approval center. A grant
    // with an end covers reads, unlike the lasting one above, which covers reads and changes.
    MCPApprovalCenter::Permission grant{QStringLiteral("Zed"), clock.now().addingSeconds(1800)};
    EXPECT_TRUE(model().grantText(grant).startsWith(QStringLiteral("Reads until ")));
}

TEST_F(AIToolsModelTest, ActivityShowsTheNewestHundredWithClipCounts)
{
    for (int i = 0; i < 250; ++i)
        log.append(entry(QStringLiteral("Claude"), MCPLogEntry::Outcome::denied, clock.now()));
    // The cap applies to what the page lists. The log itself keeps all 250 entries, as the count
    // after the cancelled clear shows.
    EXPECT_EQ(model().activity().size(), 100);

    const struct {
        MCPLogEntry::Outcome outcome;
        qint64 clips;
        const char* ending;
    } cases[] = {
        {MCPLogEntry::Outcome::allowed, 0, " · 0 clips shared"},
        {MCPLogEntry::Outcome::allowedByGrant, 1, " · 1 clip shared"},
        {MCPLogEntry::Outcome::allowed, 3, " · 3 clips shared"},
        {MCPLogEntry::Outcome::denied, 3, "PM"},
        {MCPLogEntry::Outcome::timedOut, 3, "PM"},
    };
    // Clips are mentioned for allowed outcomes alone: a denied entry with a count of 3 must not
    // claim that anything was shared. Zero and three take the plural, one takes the singular.
    for (const auto& c : cases) {
        const QString line = model().detailsLine(entry(QStringLiteral("Claude"), c.outcome, clock.now(), c.clips));
        EXPECT_TRUE(line.startsWith(QStringLiteral("Claude · "))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QString::fromUtf8(c.ending)) || !MCPLogEntry::wasAllowed(c.outcome))
            << line.toStdString();
        EXPECT_EQ(line.contains(QStringLiteral("shared")), MCPLogEntry::wasAllowed(c.outcome)) << line.toStdString();
    }
    EXPECT_EQ(AIToolsModel::outcomeBadge(MCPLogEntry::Outcome::blockedOff).text, QStringLiteral("Blocked: off"));
    EXPECT_EQ(AIToolsModel::outcomeBadge(MCPLogEntry::Outcome::allowedByGrant).text,
              QStringLiteral("Allowed automatically"));

    // Clearing takes two steps. Answering no leaves the log alone; answering yes empties it and
    // takes the question down.
    model().askToClear();
    model().answerClear(false);
    EXPECT_EQ(log.entries().size(), 250);
    model().askToClear();
    EXPECT_TRUE(model().confirmClear());
    model().answerClear(true);
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_FALSE(model().confirmClear());
}

TEST_F(AIToolsModelTest, OnlyChoosingAClientIsAnAnimatedChange)
{
    using Change = AIToolsModel::Change;
    // One installed client gives the list a second entry beside "other", so choosing the last one
    // is a real change of selection.
    installed << QStringLiteral("cursor");
    model().appear();
    const MCPClient other = model().clients().last();
    struct Case {
        const char* name;
        std::function<void()> act;
        Change change;
    };
    // The cases share one model and run in this order. The second depends on the first having
    // selected the same client, and shows that choosing it again is still announced as a
    // selection.
    const Case cases[] = {
        {"choosing a client", [&] { model().selectClient(other); }, Change::clientSelection},
        {"choosing the same client again", [&] { model().selectClient(other); }, Change::clientSelection},
        {"an add", [&] { model().add(other); }, Change::plain},
        {"a tab", [&] { model().setTab(AIToolsModel::Tab::activity); }, Change::plain},
        {"the access switch", [&] { model().setEnabled(true); }, Change::plain},
        {"a refresh", [&] { model().refreshClients(); }, Change::plain},
        {"a new log entry",
         [&] { log.append(entry(QStringLiteral("Cursor"), MCPLogEntry::Outcome::allowed, clock.now())); },
         Change::plain},
        {"asking to clear", [&] { model().askToClear(); }, Change::plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Change> seen;
        // The connection lives as long as this object. It is declared after `seen`, so it goes
        // first at the end of a round and no later signal can write to a variable that is gone.
        QObject context;
        // The kind of change has to be read inside the signal, because it is back to plain once
        // the action returns. Only the first announcement of an action is kept.
        QObject::connect(&model(), &AIToolsModel::changed, &context, [&] {
            if (!seen)
                seen = model().change();
        });
        c.act();
        ASSERT_TRUE(seen.has_value()) << "the change was announced";
        EXPECT_EQ(*seen, c.change);
        EXPECT_EQ(model().change(), Change::plain) << "nothing is left marked afterwards";
    }
}

} // namespace
} // namespace pindra
