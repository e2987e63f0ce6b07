/*
 * Holds the state behind the AI tools page: the chosen tab, the installed clients with their
 * connection states, and the texts drawn from settings, log and approvals. appear() reads the
 * clients and starts a repeating timer that checks their connections until disappear() cancels it.
 * Connection states pass through a cache keyed by client and file time, so an unchanged config
 * file is not read on each tick. Views listen to changed(), which also forwards the signals of the
 * settings, the log and the approvals, and then ask the getters again.
 */
#include "mcp/AIToolsModel.h"

#include "core/RelativeTime.h"
#include "mcp/MCPLogStore.h"
#include "mcp/MCPSettings.h"

#include "platform/IcuText.h"

#include <QFileInfo>
#include <QTimer>

#include <unicode/datefmt.h>
#include <unicode/listformatter.h>

#include <memory>

namespace pindra {

namespace {

// The selected id while no client is installed. selectedClient() then finds no match and falls
// back to the last known client.
const QString kOther = QStringLiteral("other");

} // namespace

AIToolsModel::AIToolsModel(Dependencies deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
    // A missing or unrecognised value matches no tab and leaves m_tab at its initial value.
    const std::optional<QString> stored = m_deps.preferences.text(QString::fromLatin1(kTabKey));
    for (Tab tab : tabs()) {
        if (stored && *stored == rawValue(tab))
            m_tab = tab;
    }
    m_clients = m_deps.setup.installedClients();
    m_clientID = m_clients.isEmpty() ? kOther : m_clients.first().id;
    // Needs m_clients filled, since it walks that list.
    m_connections = currentConnections();
    // The flag falls on the next turn of the event loop, so an appear() within the same turn can
    // use the reading made above, while a later one reads again.
    QTimer::singleShot(0, this, [this] { m_justRead = false; });
    connect(&m_deps.settings, &MCPSettings::enabledChanged, this, &AIToolsModel::changed);
    connect(&m_deps.log, &MCPLogStore::entriesChanged, this, &AIToolsModel::changed);
    connect(&m_deps.approvals, &MCPApprovalCenter::grantsChanged, this, &AIToolsModel::changed);
    connect(&m_deps.approvals, &MCPApprovalCenter::alwaysAllowedChanged, this, &AIToolsModel::changed);
}

AIToolsModel::~AIToolsModel()
{
    // The timer's callback holds a bare `this`, so it must not outlive the model.
    m_deps.scheduler.cancel(m_refreshTimer);
}

QList<AIToolsModel::Tab> AIToolsModel::tabs()
{
    return {Tab::connect, Tab::permissions, Tab::activity};
}

// These strings are stored as the tab preference and compared at construction; changing one makes
// a saved choice unrecognised.
QString AIToolsModel::rawValue(Tab tab)
{
    switch (tab) {
    case Tab::connect:
        return QStringLiteral("connect");
    case Tab::permissions:
        return QStringLiteral("permissions");
    case Tab::activity:
        return QStringLiteral("activity");
    }
    return {};
}

QString AIToolsModel::title(Tab tab)
{
    switch (tab) {
    case Tab::connect:
        return QStringLiteral("Connect");
    case Tab::permissions:
        return QStringLiteral("Permissions");
    case Tab::activity:
        return QStringLiteral("Activity");
    }
    return {};
}

QString AIToolsModel::symbol(Tab tab)
{
    switch (tab) {
    case Tab::connect:
        return QStringLiteral("link");
    case Tab::permissions:
        return QStringLiteral("hand.raised.fill");
    case Tab::activity:
        return QStringLiteral("list.bullet");
    }
    return {};
}

void AIToolsModel::appear()
{
    // A page shown as soon as it is made stands on what it was made from,
    // rather than being built a second time over the same reading.
    if (!m_justRead)
        refreshClients();
    // The first reading is good for one appearance; a second appear() reads the clients again even
    // in the same turn.
    m_justRead = false;
    // Cancelling first keeps a single timer running when appear() is called twice without
    // disappear() between.
    m_deps.scheduler.cancel(m_refreshTimer);
    // A tick checks the connections of the clients already listed. Newly installed apps are found
    // by refreshClients() instead.
    m_refreshTimer = m_deps.scheduler.scheduleRepeating(kRefreshInterval, [this] { refreshConnections(); });
}

void AIToolsModel::startAfresh()
{
    // Just made, it is fresh already.
    if (!m_justRead) {
        // An emptied id matches no listed client, so refreshClients(), reached through appear()
        // below, selects the first one. This has to come before appear(), whose changed() shows
        // the cleared state.
        m_clientID.clear();
        m_installMessage.clear();
        m_confirmClear = false;
    }
    appear();
}

void AIToolsModel::disappear()
{
    m_deps.scheduler.cancel(m_refreshTimer);
    // Forgets the cancelled timer, so a later cancel does not name it again.
    m_refreshTimer = Scheduler::kNoTimer;
}

void AIToolsModel::setTab(Tab tab)
{
    // Saved before the comparison, so choosing the tab already shown still replaces a missing or
    // unrecognised preference.
    m_deps.preferences.setValue(QString::fromLatin1(kTabKey), rawValue(tab));
    if (m_tab == tab)
        return;
    m_tab = tab;
    Q_EMIT changed();
}

std::optional<qsizetype> AIToolsModel::badge(Tab tab) const
{
    qsizetype count = 0;
    if (tab == Tab::permissions)
        count = m_deps.approvals.permissions().size();
    else if (tab == Tab::activity)
        count = m_deps.log.entries().size();
    // A count of zero gives no badge. The connect tab leaves the count at zero and so has none.
    return count > 0 ? std::optional(count) : std::nullopt;
}

MCPClient::Connection AIToolsModel::connection(const MCPClient& client) const
{
    return m_connections.value(client.id, MCPClient::Connection::unknown);
}

MCPClient AIToolsModel::selectedClient() const
{
    // An id that is no longer listed falls back to the last installed client, and with nothing
    // installed to the last known one, so knownClients() must not be empty.
    for (const MCPClient& client : m_clients) {
        if (client.id == m_clientID)
            return client;
    }
    if (!m_clients.isEmpty())
        return m_clients.last();
    return MCPClient::knownClients().last();
}

QList<MCPClient> AIToolsModel::connectedClients() const
{
    QList<MCPClient> list;
    for (const MCPClient& client : m_clients) {
        if (m_connections.value(client.id, MCPClient::Connection::notConnected) == MCPClient::Connection::connected)
            list.append(client);
    }
    return list;
}

bool AIToolsModel::hasAllowedRequest() const
{
    for (const MCPLogEntry& entry : m_deps.log.entries()) {
        if (MCPLogEntry::wasAllowed(entry.outcome))
            return true;
    }
    return false;
}

bool AIToolsModel::isEnabled() const
{
    return m_deps.settings.isEnabled();
}

void AIToolsModel::setEnabled(bool on)
{
    m_deps.settings.setEnabled(on);
}

// A connected client takes precedence over the log, so an app that has made requests but is not
// connected is named only when no client is connected.
QString AIToolsModel::statusLine() const
{
    if (!isEnabled())
        return QStringLiteral("AI access is off");
    const QList<MCPClient> connected = connectedClients();
    if (!connected.isEmpty()) {
        QStringList names;
        for (const MCPClient& client : connected)
            names.append(client.name);
        return QStringLiteral("On · connected to ") + listText(names);
    }
    if (!m_deps.log.entries().isEmpty())
        return QStringLiteral("On · used by ") + hostName(m_deps.log.entries().first().client);
    return QStringLiteral("On · waiting for an AI app");
}

QString AIToolsModel::statusDetail() const
{
    if (!isEnabled())
        return QStringLiteral(
            "AI apps can't search your clipboard. Turn this on to let them ask, one request at a time.");
    // Here the log comes before the connections, the reverse of statusLine(). The first entry is
    // read as the latest request, which relies on the log keeping its newest entry in front.
    if (!m_deps.log.entries().isEmpty()) {
        return QStringLiteral("Last request ") + relativeText(m_deps.log.entries().first().date)
               + QStringLiteral(". You approve every request.");
    }
    if (!connectedClients().isEmpty())
        return QStringLiteral("No requests yet. Ask your AI app about something you copied.");
    return QStringLiteral("Connect an app below to finish setting up.");
}

AIToolsModel::StatusColor AIToolsModel::statusColor() const
{
    if (!isEnabled())
        return StatusColor::off;
    if (!connectedClients().isEmpty() || !m_deps.log.entries().isEmpty())
        return StatusColor::green;
    // Amber means on, but with no connected client and an empty log.
    return StatusColor::amber;
}

QString AIToolsModel::hostName(const QString& label)
{
    // Only the calling application the server named counts; an " in …" in
    // the text a client gave as its name (set inside an isolate) does not.
    const qsizetype calling = label.lastIndexOf(QStringLiteral(" in \u2068"));
    // Skips the four characters of " in " and keeps the isolate mark: in "helper in " followed by
    // U+2068 and "Terminal", the match is at 6 and the result starts at 10, on the mark.
    if (calling >= 0)
        return label.mid(calling + 4);
    // An isolate without " in " before it holds the client's own text, so the label stays whole
    // rather than being split inside it.
    if (label.contains(QChar(0x2068)))
        return label;
    // Without an isolate, "helper in Terminal" gives "Terminal", and a label with no " in " comes
    // back unchanged.
    return label.split(QStringLiteral(" in ")).last();
}

void AIToolsModel::refreshClients()
{
    m_clients = m_deps.setup.installedClients();
    // The selection survives a refresh as long as its client is still installed.
    const bool known = std::any_of(m_clients.cbegin(), m_clients.cend(),
                                   [&](const MCPClient& client) { return client.id == m_clientID; });
    if (!known)
        m_clientID = m_clients.isEmpty() ? kOther : m_clients.first().id;
    refreshConnections();
    // Emitted even when the connections are equal, because the list or the selection may have
    // changed. When the connections differ too, listeners are called twice.
    Q_EMIT changed();
}

QHash<QString, MCPClient::Connection> AIToolsModel::currentConnections()
{
    QHash<QString, MCPClient::Connection> fresh;
    for (const MCPClient& client : std::as_const(m_clients))
        fresh.insert(client.id, cachedConnection(client));
    return fresh;
}

void AIToolsModel::refreshConnections()
{
    QHash<QString, MCPClient::Connection> fresh = currentConnections();
    // Keeps the timer quiet: a tick that finds nothing new does not make the views rebuild.
    if (fresh == m_connections)
        return;
    m_connections = std::move(fresh);
    Q_EMIT changed();
}

MCPClient::Connection AIToolsModel::cachedConnection(const MCPClient& client)
{
    const QStringList urls = m_deps.setup.configURLs(client);
    // A client without a config path has nothing to check, and shows as "Set up by hand".
    if (urls.isEmpty())
        return MCPClient::Connection::unknown;
    const QFileInfo info(urls.first());
    // The time is taken before the status is read. A write between the two leaves the older time
    // in the cache, so the next call sees a difference and reads again.
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    if (modified.isValid()) {
        const auto found = m_deps.cache.entries.constFind(client.id);
        if (found != m_deps.cache.entries.cend() && found->modified == modified)
            return found->state;
    }
    const MCPClient::Connection state = m_deps.setup.connectionStatus(client);
    // Counts the status checks the cache could not answer.
    ++m_deps.cache.reads;
    // Without a valid file time there is nothing to compare later, so the state is not cached and
    // the next call checks again.
    if (modified.isValid())
        m_deps.cache.entries.insert(client.id, {modified, state});
    return state;
}

AIToolsModel::ConnectionLook AIToolsModel::connectionLook(MCPClient::Connection state)
{
    switch (state) {
    case MCPClient::Connection::connected:
        return {QStringLiteral("Connected"), ConnectionLook::Dot::green, true};
    case MCPClient::Connection::outdated:
        return {QStringLiteral("Needs update"), ConnectionLook::Dot::amber, false};
    case MCPClient::Connection::notConnected:
        return {QStringLiteral("Not connected"), ConnectionLook::Dot::tertiary, false};
    case MCPClient::Connection::unknown:
        return {QStringLiteral("Set up by hand"), ConnectionLook::Dot::tertiary, false};
    }
    return {};
}

QString AIToolsModel::tryItPrompt()
{
    return QStringLiteral("Search my Pindra clipboard for the invoice number I copied yesterday.");
}

bool AIToolsModel::isSetUp() const
{
    // Can turn false again: switching access off or clearing the log brings the three steps back.
    return isEnabled() && !connectedClients().isEmpty() && hasAllowedRequest();
}

QString AIToolsModel::connectTitle() const
{
    return isSetUp() ? QStringLiteral("Connected apps") : QStringLiteral("Set up in three steps");
}

QString AIToolsModel::stepTwoTitle() const
{
    return isSetUp() ? QStringLiteral("Connect another app, or update one") : QStringLiteral("Connect your AI app");
}

QString AIToolsModel::tryItLead() const
{
    const MCPClient client = selectedClient();
    // A manual entry stands for no particular app, so its name would not fit the sentence.
    const QString name = client.format.kind == MCPClient::Format::Kind::manual ? QStringLiteral("your AI app")
                                                                               : client.name;
    return QStringLiteral("Try this in ") + name + QStringLiteral(":");
}

AIToolsModel::AddButton AIToolsModel::addButton() const
{
    const MCPClient client = selectedClient();
    switch (connection(client)) {
    case MCPClient::Connection::connected:
        return {QStringLiteral("Add Again"), QStringLiteral("plus.circle"), false};
    case MCPClient::Connection::outdated:
        return {QStringLiteral("Update ") + client.name, QStringLiteral("arrow.triangle.2.circlepath"), true};
    // A client with no recorded connection counts as unknown, so it is offered "Add to" as well.
    case MCPClient::Connection::notConnected:
    case MCPClient::Connection::unknown:
        break;
    }
    return {QStringLiteral("Add to ") + client.name, QStringLiteral("plus.circle"), true};
}

std::optional<QString> AIToolsModel::outdatedWarning() const
{
    const MCPClient client = selectedClient();
    if (connection(client) != MCPClient::Connection::outdated)
        return std::nullopt;
    switch (client.format.kind) {
    case MCPClient::Format::Kind::json:
    case MCPClient::Format::Kind::codexTOML:
        return client.name
               + QStringLiteral(" points at an older copy of Pindra. Update it so requests reach this one.");
    case MCPClient::Format::Kind::command:
        return QStringLiteral("Claude Code points at an older copy of Pindra. Run `claude mcp remove pindra`, then the "
                              "command above.");
    // A manual client gets no warning, even if its state were outdated.
    case MCPClient::Format::Kind::manual:
        break;
    }
    return std::nullopt;
}

QString AIToolsModel::byHandText() const
{
    QStringList paths;
    for (const QString& url : m_deps.setup.configURLs(selectedClient()))
        paths.append(m_deps.setup.displayPath(url));
    return QStringLiteral("Add this to ") + paths.join(QStringLiteral(" and ")) + QStringLiteral(":");
}

void AIToolsModel::selectClient(const MCPClient& client)
{
    m_clientID = client.id;
    m_installMessage.clear();
    // Set just for the emission, so a directly connected slot can tell a new selection from other
    // changes. A queued slot would already find `plain`.
    m_change = Change::clientSelection;
    Q_EMIT changed();
    m_change = Change::plain;
}

void AIToolsModel::add(const MCPClient& client)
{
    // Stored before the refresh, which may itself emit changed(), so listeners see the message
    // with the new state. The emission below covers the case where no connection changed.
    m_installMessage = m_deps.setup.addServer(client);
    refreshConnections();
    Q_EMIT changed();
}

QList<MCPApprovalCenter::Permission> AIToolsModel::permissions() const
{
    return m_deps.approvals.permissions();
}

QString AIToolsModel::grantText(const MCPApprovalCenter::Permission& permission) const
{
    // A permission without an end time is a standing one and covers changes too; one with an end
    // covers reads until then, shown in local time.
    if (!permission.until)
        return QStringLiteral("Always: reads and changes");
    return QStringLiteral("Reads until ")
           + m_deps.locale.toString(permission.until->toDateTime().toLocalTime().time(), QLocale::ShortFormat);
}

void AIToolsModel::revoke(const MCPApprovalCenter::Permission& permission)
{
    // No changed() here; the constructor forwards the approval centre's own signals.
    m_deps.approvals.revoke(permission.client);
}

QList<MCPLogEntry> AIToolsModel::activity() const
{
    // mid() stops at the end of a shorter log, so no length check is needed.
    return m_deps.log.entries().mid(0, kActivityShown);
}

QString AIToolsModel::detailsLine(const MCPLogEntry& entry) const
{
    // The abbreviated date and the short time ("Dec 14, 2026, 10:31 PM").
    QString when;
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kMedium, icu::DateFormat::kShort, icuLocale(m_deps.locale)));
    if (format) {
        icu::UnicodeString out;
        // ICU counts dates in milliseconds: 1.5 seconds becomes 1500.
        format->format(UDate(entry.date.unixSeconds() * 1000.0), out);
        when = qtText(out);
    } else {
        // If ICU can't make a formatter, Qt's short format is used so the line still has a date.
        when = m_deps.locale.toString(entry.date.toDateTime().toLocalTime(), QLocale::ShortFormat);
    }
    QString line = entry.client + QStringLiteral(" · ") + when;
    if (MCPLogEntry::wasAllowed(entry.outcome)) {
        // One clip reads "1 clip shared"; zero takes the plural, "0 clips shared".
        line += QStringLiteral(" · %1 clip%2 shared").arg(entry.clipCount).arg(entry.clipCount == 1 ? "" : "s");
    }
    return line;
}

AIToolsModel::OutcomeBadge AIToolsModel::outcomeBadge(MCPLogEntry::Outcome outcome)
{
    switch (outcome) {
    case MCPLogEntry::Outcome::allowed:
        return {QStringLiteral("Allowed"), true};
    case MCPLogEntry::Outcome::allowedByGrant:
        return {QStringLiteral("Allowed automatically"), true};
    case MCPLogEntry::Outcome::denied:
        return {QStringLiteral("Denied"), false};
    case MCPLogEntry::Outcome::timedOut:
        return {QStringLiteral("No answer"), false};
    case MCPLogEntry::Outcome::blockedOff:
        return {QStringLiteral("Blocked: off"), false};
    case MCPLogEntry::Outcome::failed:
        return {QStringLiteral("Failed"), false};
    }
    return {};
}

void AIToolsModel::askToClear()
{
    m_confirmClear = true;
    Q_EMIT changed();
}

void AIToolsModel::answerClear(bool clear)
{
    // Lowered before the log is cleared, so listeners called by the log's signal already find the
    // question closed. The emission below also serves the answer "no", which leaves the log alone.
    m_confirmClear = false;
    if (clear)
        m_deps.log.clear();
    Q_EMIT changed();
}

QString AIToolsModel::listText(const QStringList& items) const
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::ListFormatter> formatter(
        icu::ListFormatter::createInstance(icuLocale(m_deps.locale), ULISTFMT_TYPE_AND, ULISTFMT_WIDTH_WIDE, status));
    // The fallback joins with commas alone: "A, B, C", without the locale's word for "and".
    if (U_FAILURE(status) || !formatter)
        return items.join(QStringLiteral(", "));
    std::vector<icu::UnicodeString> texts;
    for (const QString& item : items)
        texts.push_back(icuText(item));
    icu::UnicodeString out;
    formatter->format(texts.data(), int32_t(texts.size()), out, status);
    // Formatting can fail after the formatter was made, so the status is checked a second time.
    return U_FAILURE(status) ? items.join(QStringLiteral(", ")) : qtText(out);
}

QString AIToolsModel::relativeText(Date date) const
{
    // Measured against the model's clock at the moment of the call; the text does not age until it
    // is asked for again.
    return relativeTimeText(date, m_deps.clock.now(), icuLocale(m_deps.locale));
}

} // namespace pindra
