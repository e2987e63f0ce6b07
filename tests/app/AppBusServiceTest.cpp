// The application's objects on a private session bus: a dbus-daemon of the
// test's own, the service on one connection and a caller on another.
#include "app/AppBusService.h"

#include "support/HistoryFixture.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace pindra;
using namespace pindra::test;

namespace {

// Upper bound in milliseconds for the waits on the daemon and on replies. A wait ends as soon as
// its condition holds, so the full length is spent only by a test that is about to fail.
constexpr int kWaitMs = 10000;

// Answers no from inside confirm() itself, so a request that needs consent is settled without a
// dialog or another turn of the event loop. The counter tells a test how many requests got as far
// as asking.
class DecliningConfirmation final : public IntentConfirmation {
public:
    int asked = 0;
    void confirm(const QString&, std::function<void(bool)> answer) override
    {
        ++asked;
        answer(false);
    }
};

// Gives each test a bus, a service and a history of its own. The service and the caller live on
// the same thread, so a test must reach the service through call(), which keeps events running
// while it waits.
class AppBusServiceTest : public HistoryFixture {
protected:
    void SetUp() override
    {
        // With --print-address=1 the daemon writes its address to standard output, where QProcess
        // can read it. Because of --nofork the daemon stays the child process itself, so the
        // terminate() in TearDown reaches it.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=" PINDRA_TEST_BUS_CONFIG),
                                                     QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon.waitForStarted(kWaitMs));
        // canReadLine() turns true once a whole line has arrived, so the address is not read half
        // written.
        ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.canReadLine(); }, kWaitMs));
        const QString address = QString::fromUtf8(daemon.readLine().trimmed());
        // QtDBus keeps connections by name for the whole process and hands back the existing one
        // when a name is used again. The counter makes the names differ between tests: server1 and
        // client1, then server2 and client2.
        static int round = 0;
        suffix = QString::number(++round);
        // The service and the caller get separate connections so that messages really pass through
        // the daemon, as between two programs.
        server = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "server" + suffix));
        client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "client" + suffix));
        ASSERT_TRUE(server->isConnected() && client->isConnected());

        // The service is not given the manager: it finds the history through the shared pointer,
        // which therefore has to be set before a call arrives.
        manager = makeManager();
        ClipboardManager::setShared(manager.get());
        service = std::make_unique<AppBusService>(notifications, confirmation, &pasteboard);
        ASSERT_TRUE(service->registerOn(*server));
    }

    void TearDown() override
    {
        // The order matters. The service goes while its connection still exists, and the shared
        // pointer is cleared before the manager dies with the fixture. The two connection handles
        // are dropped before the disconnects, because QtDBus keeps a named connection open while a
        // handle to it is left. The daemon ends last. This also runs after a failed SetUp, when
        // some of the pointers are still null.
        service.reset();
        ClipboardManager::setShared(nullptr);
        server.reset();
        client.reset();
        QDBusConnection::disconnectFromBus("server" + suffix);
        QDBusConnection::disconnectFromBus("client" + suffix);
        daemon.terminate();
        daemon.waitForFinished(kWaitMs);
    }

    // Calls through the bus while this thread keeps serving the objects (a
    // QDBusInterface would introspect with a blocking call first).
    QDBusMessage call(const char* path, const char* interface, const QString& method,
                      const QList<QVariant>& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(AppBus::kServiceName),
                                                              QString::fromLatin1(path), QString::fromLatin1(interface),
                                                              method);
        message.setArguments(arguments);
        QDBusPendingCall pending = client->asyncCall(message);
        // On a timeout this records a failure naming the method, and the reply returned below is
        // an invalid message, so a caller's check of the reply type fails as well.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, kWaitMs)) << method.toStdString();
        return pending.reply();
    }
    QDBusMessage intents(const QString& method, const QList<QVariant>& arguments = {})
    {
        return call(AppBus::kIntentsPath, AppBus::kIntentsInterface, method, arguments);
    }

    // An error reply is recorded as a failure without stopping the test. A reply with no arguments
    // gives an empty list, since first() must not be called on one.
    static QList<QVariantMap> maps(const QDBusMessage& reply)
    {
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        if (reply.arguments().isEmpty())
            return {};
        // A list of maps arrives still marshalled as a QDBusArgument, and qdbus_cast unpacks it.
        return qdbus_cast<QList<QVariantMap>>(reply.arguments().first());
    }

    QProcess daemon;
    QString suffix;
    std::unique_ptr<QDBusConnection> server;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<ClipboardManager> manager;
    // Declared before the service, which is built with a reference to it, so it is destroyed after
    // the service.
    DecliningConfirmation confirmation;
    std::unique_ptr<AppBusService> service;
};

TEST_F(AppBusServiceTest, IntentsAnswerThroughTheBus)
{
    manager->setItems({clip("pinned", 5, true), clip("older invoice", 4)});

    // The spaces around the text are trimmed before it is stored: "  new invoice " is saved as
    // "new invoice". The new clip goes below the pinned one, which is why its id is looked for at
    // index 1.
    const QDBusMessage saved = intents("SaveClip", {QStringLiteral("  new invoice ")});
    ASSERT_EQ(saved.type(), QDBusMessage::ReplyMessage) << saved.errorMessage().toStdString();
    const QVariantMap entity = qdbus_cast<QVariantMap>(saved.arguments().first());
    EXPECT_EQ(entity.value("content"), "new invoice");
    EXPECT_EQ(entity.value("kind"), "Text");
    EXPECT_EQ(entity.value("sourceApp"), "Clipboard");
    EXPECT_EQ(entity.value("subtitle"), QStringLiteral("Text \u00B7 Clipboard"));
    EXPECT_EQ(entity.value("id"), uuidText(manager->items()[1].id));
    EXPECT_EQ(contents(manager->items()), (QStringList{"pinned", "new invoice", "older invoice"}));

    QStringList recent;
    // The limit of 2 cuts the three clips to the first two in history order, so "older invoice" is
    // left out.
    for (const auto& map : maps(intents("GetRecentClips", {2, QString()})))
        recent << map.value("content").toString();
    EXPECT_EQ(recent, (QStringList{"pinned", "new invoice"}));

    QStringList found;
    // The search ignores case: "Invoice" finds both clips that hold "invoice", and "pinned" does
    // not match.
    for (const auto& map : maps(intents("SearchClips", {QStringLiteral("Invoice"), 10})))
        found << map.value("content").toString();
    EXPECT_EQ(found, (QStringList{"new invoice", "older invoice"}));

    // Copies by the id that SaveClip answered with, which shows that a caller can hand an id from
    // one answer to the next call.
    const QDBusMessage copied = intents("CopyClip", {entity.value("id"), false});
    EXPECT_EQ(copied.type(), QDBusMessage::ReplyMessage) << copied.errorMessage().toStdString();
    EXPECT_EQ(pasteboard.string(), "new invoice");

    EXPECT_EQ(intents("SetIncognito", {true}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(manager->isPaused());
}

TEST_F(AppBusServiceTest, FailuresComeBackWithTheirMessages)
{
    struct Case {
        QString method;
        QList<QVariant> arguments;
        QString errorName;
        QString errorMessage;
    };
    // An id that is well formed but matches no clip and a text that is no id at all give the same
    // error. White space alone counts as no text. The last row needs consent, which
    // DecliningConfirmation refuses, so it comes back as cancelled.
    const QList<Case> table{
        {"CopyClip",
         {uuidText(QUuid::createUuid()), false},
         "com.pindra.app.Error.ClipNotFound",
         "That clip is no longer in your history."},
        {"CopyClip",
         {QStringLiteral("not an id"), true},
         "com.pindra.app.Error.ClipNotFound",
         "That clip is no longer in your history."},
        {"SaveClip", {QStringLiteral(" \n ")}, "com.pindra.app.Error.EmptyText", "There was no text to save."},
        {"SaveClip",
         {QString(200001, 'x')},
         "com.pindra.app.Error.TextTooLong",
         "That text is too long to save as a clip."},
        {"GetRecentClips",
         {5, QStringLiteral("Colour")},
         "org.freedesktop.DBus.Error.InvalidArgs",
         "Unknown kind: Colour"},
        {"ClearHistory", {}, "com.pindra.app.Error.Cancelled", "The request was cancelled."},
    };
    // One clip that has to survive all the rows, the refused ClearHistory included.
    manager->setItems({clip("kept", 4)});
    for (const auto& row : table) {
        const QDBusMessage reply = intents(row.method, row.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << row.method.toStdString();
        EXPECT_EQ(reply.errorName(), row.errorName);
        EXPECT_EQ(reply.errorMessage(), row.errorMessage);
    }
    // Six rows were sent and one of them asked for consent, so the other failures are found
    // without troubling the user.
    EXPECT_EQ(confirmation.asked, 1);
    EXPECT_EQ(contents(manager->items()), QStringList{"kept"});

    // The objects stay registered on the bus without a shared manager, and a call then gets an
    // error reply instead of a timeout.
    ClipboardManager::setShared(nullptr);
    const QDBusMessage reply = intents("SearchClips", {QStringLiteral("kept"), 10});
    EXPECT_EQ(reply.errorName(), "com.pindra.app.Error.NotRunning");
    EXPECT_EQ(reply.errorMessage(), "Pindra isn't running. Open it and try again.");
}

// Any program of the user can call the bus, so no answer may carry a secret:
// every method of the intents object is called here, and a method added
// later without a row below fails the test.
TEST_F(AppBusServiceTest, NoAnswerCarriesTheTextOfASensitiveClip)
{
    const QString secret = QStringLiteral("ghp_SECRETTOKEN1234567890abcdef");
    // The secret is put in the content, the link title and the extracted text, so an answer built
    // from one of these fields alone would still show it.
    ClipboardItem sensitive = clip(QStringLiteral("token ") + secret, 9);
    sensitive.isSensitive = true;
    sensitive.extras.edit().linkTitle = QStringLiteral("token ") + secret;
    sensitive.extras.edit().extractedText = QStringLiteral("token ") + secret;
    // All three clips hold the word "token", so a search for it would also return the sensitive
    // one if nothing kept it out.
    manager->setItems({clip("token list", 10), sensitive, clip("plain token", 8)});
    const QString secretID = uuidText(sensitive.id);
    QStringList everyID;
    for (const auto& item : manager->items())
        everyID << uuidText(item.id);

    struct Case {
        QString method;
        QList<QVariant> arguments;
    };
    // The sensitive clip is asked for by its id, by a word it shares with its neighbours, by the
    // secret itself, and for copying with either flag.
    const QList<Case> reads{
        {"Clips", {everyID}},
        {"Clips", {QStringList{secretID}}},
        {"SuggestedClips", {}},
        {"ClipKinds", {}},
        {"GetRecentClips", {50, QString()}},
        {"GetRecentClips", {50, QStringLiteral("text")}},
        {"SearchClips", {QStringLiteral("token"), 50}},
        {"SearchClips", {secret, 50}},
        {"CopyClip", {secretID, false}},
        {"CopyClip", {secretID, true}},
    };
    // These change the history or capture and answer with nothing of it.
    const QSet<QString> writes{"SaveClip", "SetIncognito", "ClearHistory"};

    // Starts with the writes, which the loop does not call. Each row then adds its method, and the
    // result is compared with what the object offers.
    QSet<QString> covered = writes;
    for (const auto& row : reads) {
        covered.insert(row.method);
        const QDBusMessage reply = intents(row.method, row.arguments);
        // The error text is searched too, since a refusal could quote the clip it refuses.
        QStringList texts{reply.errorMessage()};
        for (const QVariant& argument : reply.arguments()) {
            // A marshalled value has to be unpacked first: toString() on it gives an empty text,
            // and a secret inside would go unnoticed.
            if (argument.canConvert<QDBusArgument>()) {
                for (const QVariantMap& map : qdbus_cast<QList<QVariantMap>>(argument)) {
                    for (const QVariant& value : map)
                        texts << value.toString();
                }
            } else {
                texts << argument.toString();
            }
        }
        // The line break between the parts is not in the secret, so two neighbouring values cannot
        // form it by chance.
        EXPECT_FALSE(texts.join('\n').contains(secret)) << row.method.toStdString();
    }
    EXPECT_NE(pasteboard.string(), std::optional(sensitive.content));
    // A sensitive clip gets the same error name as an id that is not in the history, so the caller
    // does not learn that it exists.
    EXPECT_EQ(intents("CopyClip", {secretID, false}).errorName(), "com.pindra.app.Error.ClipNotFound");

    // Every method the object offers has a row.
    const QDBusMessage introspection = call(AppBus::kIntentsPath, "org.freedesktop.DBus.Introspectable", "Introspect");
    const QString xml = introspection.arguments().value(0).toString();
    // Introspection lists the standard D-Bus interfaces as well. The text is cut from the opening
    // of this interface to the next closing tag, so that their methods are not counted.
    const QString interface = xml.mid(xml.indexOf(QStringLiteral("<interface name=\"com.pindra.app.Intents\"")));
    static const QRegularExpression methodName(QStringLiteral("<method name=\"([^\"]+)\""));
    QSet<QString> offered;
    for (const auto& match : methodName.globalMatch(interface.left(interface.indexOf(QStringLiteral("</interface>")))))
        offered.insert(match.captured(1));
    // Without this check a failed introspection would leave an empty set, and the next line would
    // pass for nothing.
    EXPECT_FALSE(offered.isEmpty());
    // subtract() changes the set in place, so the names printed on a failure are just those
    // without a row.
    EXPECT_TRUE(offered.subtract(covered).isEmpty()) << offered.values().join(", ").toStdString();
}

TEST_F(AppBusServiceTest, ServicesAndShellPostAndReturnText)
{
    QSignalSpy posted(&notifications, &NotificationCenter::posted);
    // The tracking parameter goes and the other one stays. The call posts nothing, as the list of
    // names checked below shows.
    const QDBusMessage cleaned = call(AppBus::kServicesPath, AppBus::kServicesInterface, "removeLinkTracking",
                                      {QStringLiteral("https://example.com/?utm_source=x&q=1")});
    ASSERT_EQ(cleaned.type(), QDBusMessage::ReplyMessage) << cleaned.errorMessage().toStdString();
    EXPECT_EQ(cleaned.arguments().first().toString(), "https://example.com/?q=1");

    call(AppBus::kServicesPath, AppBus::kServicesInterface, "pasteFromPindra");
    call(AppBus::kShellPath, AppBus::kShellInterface, "ToggleShelf");
    call(AppBus::kShellPath, AppBus::kShellInterface, "ShowShelf");
    QStringList names;
    for (const auto& signal : posted)
        names << signal[0].toString();
    EXPECT_EQ(names, (QStringList{"ToggleCursorPopup", "ToggleShelf", "ShowShelf"}));

    // The test waits for the clip itself, as the reply may come before the text is in the history.
    call(AppBus::kServicesPath, AppBus::kServicesInterface, "saveToPindra", {QStringLiteral("selected")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager->items().isEmpty(); }, kWaitMs));
    EXPECT_EQ(contents(manager->items()), QStringList{"selected"});

    // No text, as a desktop key calls them: the selection's, answered once read.
    pasteboard.primarySelection = {QStringLiteral("https://example.com/?utm_source=x&q=1")};
    const QDBusMessage selected = call(AppBus::kServicesPath, AppBus::kServicesInterface, "removeLinkTracking",
                                       {QString()});
    ASSERT_EQ(selected.type(), QDBusMessage::ReplyMessage) << selected.errorMessage().toStdString();
    EXPECT_EQ(selected.arguments().value(0).toString(), "https://example.com/?q=1");
    pasteboard.primarySelection = {QStringLiteral("selected on screen")};
    const QDBusMessage saved = call(AppBus::kServicesPath, AppBus::kServicesInterface, "saveToPindra", {QString()});
    EXPECT_EQ(saved.type(), QDBusMessage::ReplyMessage) << saved.errorMessage().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager->items().size() == 2; }, kWaitMs));
    EXPECT_EQ(contents(manager->items()), (QStringList{"selected on screen", "selected"}));
    // Two calls came without text and the selection was read twice, so the earlier calls that
    // brought their own text did not touch it.
    EXPECT_EQ(pasteboard.primaryReads, 2);
}

// Where the desktop gives no global keys, the compositor's key bindings call
// these: each posts what its hot key posts.
TEST_F(AppBusServiceTest, ShellOffersEachHotKeyAction)
{
    QList<std::pair<QString, QVariant>> posted;
    QObject::connect(&notifications, &NotificationCenter::posted, [&](const QString& name, const QVariant& object) {
        posted << std::pair{name, object};
    });
    // Sent one after the other, each waiting for its reply, so the order of the posts is fixed and
    // can be compared as a list.
    for (const char* method : {"ToggleCursorPopup", "TogglePopover", "ToggleIncognito", "ToggleQuickSearch"}) {
        const QDBusMessage reply = call(AppBus::kShellPath, AppBus::kShellInterface, method);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method << reply.errorMessage().toStdString();
    }
    // Positions count from 1 on the bus and from 0 in the post: 1 becomes 0 and 10 becomes 9. The
    // calls with 0 and 11 lie outside that range and post nothing.
    for (int position : {1, 10, 0, 11})
        call(AppBus::kShellPath, AppBus::kShellInterface, "QuickPasteRecent", {position});
    const QList<std::pair<QString, QVariant>> expected{
        {QStringLiteral("ToggleCursorPopup"), {}}, {QStringLiteral("TogglePopover"), {}},
        {QStringLiteral("ToggleIncognito"), {}},   {QStringLiteral("ToggleQuickSearch"), {}},
        {QStringLiteral("QuickPasteRecent"), 0},   {QStringLiteral("QuickPasteRecent"), 9}};
    EXPECT_EQ(posted, expected);
}

} // namespace
