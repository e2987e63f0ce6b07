#pragma once

#include "mcp/MCPApprovalCenter.h"
#include "mcp/MCPClient.h"
#include "mcp/MCPClientSetup.h"
#include "mcp/MCPLogEntry.h"

#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/Preferences.h"
#include "platform/Scheduler.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pindra {

class MCPLogStore;
class MCPSettings;

// What the AI tools page shows and does, without widgets: the tabs, the
// status texts, the AI applications with their connection states (read
// again every 4 s while shown), adding our entry to one, the remembered
// permissions and the activity record. Main thread only.
class AIToolsModel : public QObject {
    Q_OBJECT
public:
    static constexpr auto kTabKey = "aiTools.tab";
    static constexpr double kRefreshInterval = 4.0;
    static constexpr qsizetype kActivityShown = 100;

    enum class Tab { connect, permissions, activity };
    // The three tabs in order.
    static QList<Tab> tabs();
    static QString rawValue(Tab tab);
    static QString title(Tab tab);
    static QString symbol(Tab tab);

    // The last state read of each client, with its file's modification
    // date; kept for the life of the process, beyond one page.
    struct ConnectionCache {
        struct Entry {
            QDateTime modified;
            MCPClient::Connection state = MCPClient::Connection::unknown;
        };
        QHash<QString, Entry> entries;
        // How many configuration files were read and interpreted.
        int reads = 0;
    };

    enum class StatusColor { off, green, amber };

    struct ConnectionLook {
        QString word;
        enum class Dot { green, amber, tertiary } dot = Dot::tertiary;
        bool wordGreen = false;
    };

    struct AddButton {
        QString title;
        QString symbol;
        bool prominent = true;
    };

    struct OutcomeBadge {
        QString text;
        bool allowed = false;
    };

    struct Dependencies {
        MCPSettings& settings;
        MCPLogStore& log;
        MCPApprovalCenter& approvals;
        MCPClientSetup& setup;
        Preferences& preferences;
        Scheduler& scheduler;
        ConnectionCache& cache;
        const Clock& clock = SystemClock::instance();
        QLocale locale = QLocale();
    };

    explicit AIToolsModel(Dependencies deps, QObject* parent = nullptr);
    ~AIToolsModel() override;

    // The page came on screen: applications read again, then their states
    // every 4 s until it goes away.
    void appear();
    // Shown again by the dashboard: the first application again, no
    // message and no question left from before (the tab stays), then as
    // `appear`.
    void startAfresh();
    void disappear();

    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    // The number shown on a tab's row; none for 0 and for connect.
    std::optional<qsizetype> badge(Tab tab) const;

    const QList<MCPClient>& clients() const { return m_clients; }
    const QString& clientID() const { return m_clientID; }
    const QHash<QString, MCPClient::Connection>& connections() const { return m_connections; }
    MCPClient::Connection connection(const MCPClient& client) const;
    const QString& installMessage() const { return m_installMessage; }
    MCPClientSetup& setup() const { return m_deps.setup; }

    MCPClient selectedClient() const;
    QList<MCPClient> connectedClients() const;
    bool hasAllowedRequest() const;
    bool isEnabled() const;
    void setEnabled(bool on);

    QString statusLine() const;
    QString statusDetail() const;
    StatusColor statusColor() const;
    static QString hostName(const QString& label);

    void refreshClients();
    void refreshConnections();
    MCPClient::Connection cachedConnection(const MCPClient& client);
    QHash<QString, MCPClient::Connection> currentConnections();

    // Connect tab.
    static ConnectionLook connectionLook(MCPClient::Connection state);
    static QString tryItPrompt();
    bool isSetUp() const;
    QString connectTitle() const;
    QString stepTwoTitle() const;
    QString tryItLead() const;
    AddButton addButton() const;
    // The brown warning of an outdated entry; none otherwise.
    std::optional<QString> outdatedWarning() const;
    // "Add this to ~/a and ~/b:"
    QString byHandText() const;
    // Moves the selection (an animated change) and drops the last add's text.
    void selectClient(const MCPClient& client);
    void add(const MCPClient& client);

    // Permissions tab.
    QList<MCPApprovalCenter::Permission> permissions() const;
    QString grantText(const MCPApprovalCenter::Permission& permission) const;
    void revoke(const MCPApprovalCenter::Permission& permission);

    // Activity tab.
    QList<MCPLogEntry> activity() const;
    QString detailsLine(const MCPLogEntry& entry) const;
    static OutcomeBadge outcomeBadge(MCPLogEntry::Outcome outcome);
    bool confirmClear() const { return m_confirmClear; }
    void askToClear();
    void answerClear(bool clear);

    // Texts formatted with ICU for the model's locale.
    QString listText(const QStringList& items) const;
    QString relativeText(Date date) const;

    // What kind of change `changed` announces: choosing a client moves the
    // selection with an animation; every other change shows at once.
    enum class Change { plain, clientSelection };
    Change change() const { return m_change; }

Q_SIGNALS:
    void changed();

private:
    Dependencies m_deps;
    Change m_change = Change::plain;
    Tab m_tab = Tab::connect;
    QList<MCPClient> m_clients;
    QString m_clientID;
    QString m_installMessage;
    bool m_confirmClear = false;
    QHash<QString, MCPClient::Connection> m_connections;
    // Until the event loop turns after construction: the clients and their
    // connections were read just now.
    bool m_justRead = true;
    Scheduler::TimerId m_refreshTimer = Scheduler::kNoTimer;
};

} // namespace pindra
