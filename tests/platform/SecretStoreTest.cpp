#include "platform/SecretStore.h"

#include "platform/linux/FileSecretStore.h"
#include "platform/linux/LibsecretStore.h"

#include "support/Files.h"
#include "support/Keyring.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <functional>

#include <libsecret/secret.h>
#include <rapidjson/document.h>

#include <signal.h>
#include <sys/stat.h>

namespace pindra {

// GoogleTest finds this through the namespace of the argument's type, so it has to sit in pindra
// and not in the unnamed namespace below. Failures then show a name where they would show raw
// bytes.
static void PrintTo(SecretStore::LookupStatus status, std::ostream* out)
{
    // Indexed by the numeric value of the status, so the order here must follow the enum and a new
    // status needs an entry.
    const char* names[] = {"Found", "NotFound", "Failed"};
    *out << names[int(status)];
}

namespace {

using Status_ = SecretStore::LookupStatus;
using test::contentsOf;
using test::writePlain;

// 32 bytes as a key is made of, with zero bytes inside and at the end.
QByteArray binaryKey(char seed)
{
    QByteArray key(32, '\0');
    // Indexes divisible by three stay zero, beginning with index 0, so code that treats the key as
    // a C string would see it as empty. With seed 'a', index 1 holds 97 + 7 = 104. Different seeds
    // give different keys, and the same seed gives the same key each time.
    for (int i = 0; i < key.size(); ++i)
        key[i] = char(i % 3 == 0 ? 0 : seed + i * 7);
    return key;
}

class FileSecretStoreTest : public ::testing::Test {
protected:
    // The store folder does not exist until the first secret is stored.
    QString folder() const { return m_home.path() + QStringLiteral("/Pindra"); }
    QString file() const { return folder() + QStringLiteral("/secrets.json"); }
    void seed(const QByteArray& json)
    {
        // The folder has to be made here because no store has written to it yet. The bytes then go
        // in as given, which lets a test plant content the store itself would not write.
        QDir().mkpath(folder());
        writePlain(file(), json);
    }

    // Each test gets its own fixture and so its own directory, which is deleted with the fixture.
    QTemporaryDir m_home;
};

TEST_F(FileSecretStoreTest, StoresBinarySecretsAsBase64InAPrivateFile)
{
    FileSecretStore store(folder());
    const QByteArray key = binaryKey('a');
    ASSERT_TRUE(store.store(QStringLiteral("com.pindra.app"), QStringLiteral("history"), key).ok());
    ASSERT_TRUE(store.store(QStringLiteral("com.pindra.app"), QStringLiteral("snippets"), "s").ok());
    ASSERT_TRUE(store.store(QStringLiteral("other"), QStringLiteral("history"), "o").ok());

    // Parses the file independently of the store, so the layout on disk is pinned as well: one
    // object per service, holding one Base64 string per account.
    rapidjson::Document document;
    const QByteArray json = contentsOf(file());
    document.Parse(json.constData(), size_t(json.size()));
    ASSERT_FALSE(document.HasParseError());
    ASSERT_TRUE(document.IsObject());
    ASSERT_EQ(document.MemberCount(), 2u);
    const auto& app = document["com.pindra.app"];
    ASSERT_TRUE(app.IsObject());
    ASSERT_EQ(app.MemberCount(), 2u);
    EXPECT_EQ(QByteArray(app["history"].GetString()), key.toBase64());
    // The single byte 's' is 0x73. Its bits split into 28 and 48, which Base64 writes as "cw", and
    // two padding signs complete the group of four.
    EXPECT_STREQ(app["snippets"].GetString(), "cw==");
    EXPECT_STREQ(document["other"]["history"].GetString(), "bw==");

    struct stat info { };
    ::stat(QFile::encodeName(file()).constData(), &info);
    // The mask drops the file type bits but keeps the special mode bits, so exactly owner read and
    // write must be set and nothing else.
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));

    // A second store object does the reading, so the key has to come back from disk and not from
    // memory held by the first.
    const SecretStore::Lookup read = FileSecretStore(folder()).read(QStringLiteral("com.pindra.app"),
                                                                    QStringLiteral("history"));
    EXPECT_EQ(read.status, Status_::Found);
    EXPECT_EQ(read.secret, key);
}

TEST_F(FileSecretStoreTest, ReadTellsNotFoundFromFailed)
{
    struct Case {
        const char* name;
        // No value means the file does not exist, while an empty array means it exists with no
        // content. The two are expected to give different results.
        std::optional<QByteArray> file;
        Status_ expected;
    };
    // NotFound is expected only when the file is absent or well formed without the entry; whatever
    // cannot be understood is Failed. The "not JSON" text lacks its last closing brace. "AAEC"
    // decodes to the bytes 0, 1 and 2.
    const Case cases[] = {
        {"no file", std::nullopt, Status_::NotFound},
        {"other service", QByteArray(R"({"other": {"history": "AAEC"}})"), Status_::NotFound},
        {"other account", QByteArray(R"({"svc": {"other": "AAEC"}})"), Status_::NotFound},
        {"present", QByteArray(R"({"svc": {"history": "AAEC"}})"), Status_::Found},
        {"not JSON", QByteArray(R"({"svc": {"history": "AAEC"})"), Status_::Failed},
        {"empty file", QByteArray(""), Status_::Failed},
        {"top level is an array", QByteArray(R"([{"svc": {"history": "AAEC"}}])"), Status_::Failed},
        {"service is a text", QByteArray(R"({"svc": "AAEC"})"), Status_::Failed},
        // Even a malformed entry of another service makes the file untrustworthy.
        {"other service malformed", QByteArray(R"({"svc": {}, "x": 1})"), Status_::Failed},
        {"secret is a number", QByteArray(R"({"svc": {"history": 12}})"), Status_::Failed},
        {"secret not Base64", QByteArray(R"({"svc": {"history": "**not base64**"}})"), Status_::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case wrote, so a case without a file really runs without one.
        QFile::remove(file());
        if (c.file)
            seed(*c.file);
        const SecretStore::Lookup lookup = FileSecretStore(folder()).read(QStringLiteral("svc"),
                                                                          QStringLiteral("history"));
        EXPECT_EQ(lookup.status, c.expected);
        if (c.expected == Status_::Found) {
            // The length is given explicitly because the first byte is zero and would otherwise
            // end the literal at once.
            EXPECT_EQ(lookup.secret, QByteArray("\x00\x01\x02", 3));
        }
        if (c.expected == Status_::Failed) {
            EXPECT_FALSE(lookup.errorMessage.isEmpty());
        }
    }
}

TEST_F(FileSecretStoreTest, ChangesAreRefusedWhenTheFileCannotBeUnderstood)
{
    // The first text is cut short and does not parse. The second is valid JSON, but its service
    // holds an array where an object is needed.
    const QByteArray corrupt[] = {
        R"({"svc": {"history": "AAEC"})",
        R"({"svc": ["AAEC"]})",
    };
    for (const QByteArray& original : corrupt) {
        SCOPED_TRACE(original.toStdString());
        seed(original);
        FileSecretStore store(folder());
        EXPECT_FALSE(store.store(QStringLiteral("svc"), QStringLiteral("history"), "new").ok());
        EXPECT_FALSE(store.remove(QStringLiteral("svc"), QStringLiteral("history")).ok());
        // A byte for byte comparison shows that the refused store and remove did not even rewrite
        // the file.
        EXPECT_EQ(contentsOf(file()), original);
    }
}

TEST_F(FileSecretStoreTest, ChangesKeepEveryOtherEntryAsItWas)
{
    // An entry that is not valid Base64 still belongs to someone: kept verbatim.
    seed(R"({"a": {"one": "AAEC", "two": "??"}, "b": {"one": "b25l"}})");
    FileSecretStore store(folder());

    ASSERT_TRUE(store.store(QStringLiteral("b"), QStringLiteral("one"), "replaced").ok());
    ASSERT_TRUE(store.store(QStringLiteral("c"), QStringLiteral("new"), "added").ok());
    ASSERT_TRUE(store.remove(QStringLiteral("a"), QStringLiteral("one")).ok());

    EXPECT_EQ(store.read(QStringLiteral("a"), QStringLiteral("one")).status, Status_::NotFound);
    // The malformed text fails only when that entry is read; the other entries in the same file
    // stay readable and changeable.
    EXPECT_EQ(store.read(QStringLiteral("a"), QStringLiteral("two")).status, Status_::Failed);
    EXPECT_EQ(store.read(QStringLiteral("b"), QStringLiteral("one")).secret, "replaced");
    EXPECT_EQ(store.read(QStringLiteral("c"), QStringLiteral("new")).secret, "added");
    // The pattern includes the space after the colon, so it also depends on how the store formats
    // its JSON.
    EXPECT_TRUE(contentsOf(file()).contains(R"("two": "??")"));

    // The last account of a service takes the service with it.
    ASSERT_TRUE(store.remove(QStringLiteral("c"), QStringLiteral("new")).ok());
    // Looks for the quoted name, since a bare letter c could turn up in other text.
    EXPECT_FALSE(contentsOf(file()).contains(R"("c")"));
}

// Starts with no file at all: remove must report success, and it must not create an empty file as
// a side effect.
TEST_F(FileSecretStoreTest, RemovingWhatIsNotThereSucceedsWithoutWriting)
{
    FileSecretStore store(folder());
    EXPECT_TRUE(store.remove(QStringLiteral("svc"), QStringLiteral("history")).ok());
    EXPECT_FALSE(QFile::exists(file()));
}

TEST(SecretStoreFactoryTest, ConfigurationChoosesTheBackend)
{
    const QByteArray previous = qgetenv("PINDRA_SECRET_STORE");
    // qgetenv returns an empty array both for an unset variable and for an empty one, so this flag
    // is needed to put back the right state.
    const bool wasSet = qEnvironmentVariableIsSet("PINDRA_SECRET_STORE");

    qputenv("PINDRA_SECRET_STORE", "file");
    const auto file = makeSecretStore(QStringLiteral("/nonexistent/Pindra"));
    qputenv("PINDRA_SECRET_STORE", "keyring");
    const auto keyring = makeSecretStore(QStringLiteral("/nonexistent/Pindra"));

    // The environment belongs to the whole process and is restored before the assertions, because
    // a failed ASSERT returns at once and would leave later tests with the changed value.
    if (wasSet)
        qputenv("PINDRA_SECRET_STORE", previous);
    else
        qunsetenv("PINDRA_SECRET_STORE");

    // Fatal on purpose: the next check casts and dereferences the same pointer.
    ASSERT_NE(dynamic_cast<FileSecretStore*>(file.get()), nullptr);
    EXPECT_EQ(static_cast<FileSecretStore*>(file.get())->path(), QStringLiteral("/nonexistent/Pindra/secrets.json"));
    EXPECT_NE(dynamic_cast<LibsecretStore*>(keyring.get()), nullptr);
}

// These talk to a real Secret Service: scripts/with-keyring.sh starts a
// private, unlocked gnome-keyring and sets PINDRA_KEYRING_TEST=1, or points
// the session bus nowhere and sets PINDRA_KEYRING_TEST=none.
bool keyringTestIs(const char* mode)
{
    // An unset variable reads as empty and matches neither mode, so a plain test run skips the
    // keyring tests.
    return qgetenv("PINDRA_KEYRING_TEST") == mode;
}

class LibsecretStoreTest : public ::testing::Test {
protected:
    // Skipping here also keeps the test body from running, including in the fixture derived from
    // this one. The store member already exists by then, as members are constructed before SetUp.
    void SetUp() override
    {
        if (!keyringTestIs("1"))
            GTEST_SKIP() << "needs scripts/with-keyring.sh";
    }

    // A service of its own per test, so runs never see each other's items.
    const QString m_service = QStringLiteral("com.pindra.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    LibsecretStore m_store;
};

TEST_F(LibsecretStoreTest, BinarySecretRoundTripsAndIsReplaced)
{
    const QByteArray first = binaryKey('a');
    const QByteArray second = binaryKey('q');

    ASSERT_TRUE(m_store.store(m_service, QStringLiteral("history"), first).ok());
    SecretStore::Lookup read = m_store.read(m_service, QStringLiteral("history"));
    ASSERT_EQ(read.status, Status_::Found) << read.errorMessage.toStdString();
    EXPECT_EQ(read.secret, first);

    // Storing under an existing service and account must succeed and overwrite, unlike add, which
    // is checked in the next test.
    const Status replaced = m_store.store(m_service, QStringLiteral("history"), second);
    ASSERT_TRUE(replaced.ok()) << replaced.error().description.toStdString();
    read = m_store.read(m_service, QStringLiteral("history"));
    EXPECT_EQ(read.status, Status_::Found);
    EXPECT_EQ(read.secret, second);

    EXPECT_EQ(m_store.read(m_service, QStringLiteral("snippets")).status, Status_::NotFound);
    // The longer service name shares its beginning with the stored one, so this shows that names
    // are matched whole and not by prefix.
    EXPECT_EQ(m_store.read(m_service + QStringLiteral(".other"), QStringLiteral("history")).status, Status_::NotFound);
}

TEST_F(LibsecretStoreTest, AddNeverReplacesADifferentSecret)
{
    ASSERT_TRUE(m_store.add(m_service, QStringLiteral("history"), binaryKey('a')).ok());
    // Adding an equal secret again counts as success, so a caller may repeat an add; only a
    // different value is refused.
    EXPECT_TRUE(m_store.add(m_service, QStringLiteral("history"), binaryKey('a')).ok());
    EXPECT_FALSE(m_store.add(m_service, QStringLiteral("history"), binaryKey('b')).ok());
    EXPECT_EQ(m_store.read(m_service, QStringLiteral("history")).secret, binaryKey('a'));
}

TEST_F(LibsecretStoreTest, RemoveDeletesOnlyThatAccountAndToleratesAbsence)
{
    ASSERT_TRUE(m_store.store(m_service, QStringLiteral("history"), binaryKey('a')).ok());
    ASSERT_TRUE(m_store.store(m_service, QStringLiteral("snippets"), binaryKey('b')).ok());

    EXPECT_TRUE(m_store.remove(m_service, QStringLiteral("history")).ok());
    EXPECT_EQ(m_store.read(m_service, QStringLiteral("history")).status, Status_::NotFound);
    EXPECT_EQ(m_store.read(m_service, QStringLiteral("snippets")).secret, binaryKey('b'));
    // The item is already gone, and removing it again still succeeds. The last remove then clears
    // the other account.
    EXPECT_TRUE(m_store.remove(m_service, QStringLiteral("history")).ok());
    EXPECT_TRUE(m_store.remove(m_service, QStringLiteral("snippets")).ok());
}

// Run on a keyring of its own: the collection stays locked afterwards, as
// only a prompt (which nobody can answer here) could unlock it again.
class LibsecretStoreLockedTest : public LibsecretStoreTest { };

// A locked item is found and reported as locked: never "not found", never
// replaced, never removed. The unlock is asked for on a thread of the
// store's own; nobody can answer the prompt here, so it ends dismissed and
// the store does not ask again.
TEST_F(LibsecretStoreLockedTest, ALockedItemIsUnavailableAndNeverReplaced)
{
    ASSERT_TRUE(m_store.store(m_service, QStringLiteral("history"), binaryKey('a')).ok());
    // Taken before locking as the reference for the end of the test, where equality shows that no
    // refused call changed, replaced or removed the item.
    const QMap<QString, guint64> before = test::keyringItems(m_service, QStringLiteral("history"));
    ASSERT_EQ(before.size(), 1);
    // A fatal failure inside a helper only returns from that helper. This wrapper stops the test
    // as well, which would otherwise go on with an unlocked keyring.
    ASSERT_NO_FATAL_FAILURE(test::lockDefaultCollection());

    // Atomic because the handler may run on the store's own thread while this one polls the value.
    std::atomic<int> handled{0};
    m_store.setUnlockHandler([&] { ++handled; });
    const SecretStore::Lookup read = m_store.read(m_service, QStringLiteral("history"));
    EXPECT_EQ(read.status, Status_::Failed);
    EXPECT_FALSE(read.errorMessage.isEmpty());

    EXPECT_FALSE(m_store.add(m_service, QStringLiteral("history"), binaryKey('b')).ok());
    EXPECT_FALSE(m_store.store(m_service, QStringLiteral("history"), binaryKey('b')).ok());
    EXPECT_FALSE(m_store.remove(m_service, QStringLiteral("history")).ok());

    // The prompt fails without a desktop; the handler hears of it.
    QDeadlineTimer deadline(20000);
    // Waits for both signs, the end of the prompt and the call of the handler, since one may be
    // seen before the other. The deadline keeps a lost call from hanging the test.
    while ((m_store.isAskingTheUser() || handled.load() == 0) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_FALSE(m_store.isAskingTheUser());
    EXPECT_EQ(handled.load(), 1);
    EXPECT_EQ(m_store.read(m_service, QStringLiteral("history")).status, Status_::Failed);
    // The read just above would be the trigger for a second prompt; the pause gives one time to
    // show up before the check.
    QThread::msleep(200);
    EXPECT_FALSE(m_store.isAskingTheUser()) << "asked again after a dismissed prompt";

    EXPECT_EQ(test::keyringItems(m_service, QStringLiteral("history")), before);
    // The handler refers to a local counter, while the store belongs to the fixture and outlives
    // this function.
    m_store.setUnlockHandler({});
}

// The desktop's prompter, showing a prompt that nobody answers: it takes
// the prompter's name on the bus and never replies to a call.
class SilentPrompter {
public:
    SilentPrompter()
    {
        // Opens a connection of its own instead of the shared session one, so the destructor can
        // close it without cutting off other users of the bus in this process.
        m_connection = g_dbus_connection_new_for_address_sync(
            g_getenv("DBUS_SESSION_BUS_ADDRESS"),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                 | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &m_error);
        if (!m_connection)
            return;
        // Installed before the name is requested, so there is no moment in which a call to the
        // prompter could slip past it.
        g_dbus_connection_add_filter(
            m_connection,
            [](GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) -> GDBusMessage* {
                // The filter owns the message it is given: it either passes it on or releases it
                // and returns null, which drops it. Only incoming method calls are dropped;
                // replies must get through, or the name request below would time out.
                if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
                    g_object_unref(message);
                    return nullptr;
                }
                return message;
            },
            nullptr, nullptr);
        GVariant* reply = g_dbus_connection_call_sync(
            m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.gnome.keyring.SystemPrompter", 4u), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &m_error);
        if (reply) {
            guint32 result = 0;
            g_variant_get(reply, "(u)", &result);
            // Any other result leaves m_owned false without setting m_error, which is when error()
            // falls back to its fixed text.
            m_owned = result == 1;
            g_variant_unref(reply);
        }
    }
    ~SilentPrompter()
    {
        if (m_error)
            g_error_free(m_error);
        if (m_connection) {
            // Closing the connection makes the bus release the name, so a later test can claim it
            // again.
            g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
            g_object_unref(m_connection);
        }
    }
    bool owned() const { return m_owned; }
    const char* error() const { return m_error ? m_error->message : "the name is taken"; }

private:
    // Shared by both calls in the constructor. The second runs only if the first succeeded, so it
    // is still null then, as GLib requires.
    GError* m_error = nullptr;
    GDBusConnection* m_connection = nullptr;
    bool m_owned = false;
};

// While the prompt is up nothing waits for it: calls come back at once,
// no second prompt is asked for, and the store goes away without waiting.
TEST_F(LibsecretStoreLockedTest, NothingWaitsWhileThePromptIsUp)
{
    ASSERT_TRUE(m_store.store(m_service, QStringLiteral("history"), binaryKey('a')).ok());
    const auto before = test::keyringItems(m_service, QStringLiteral("history"));
    ASSERT_NO_FATAL_FAILURE(test::lockDefaultCollection());
    {
        // Has to own the name before the store asks for an unlock. The store is destroyed inside
        // this scope, while the prompter is still there.
        SilentPrompter prompter;
        ASSERT_TRUE(prompter.owned()) << prompter.error();

        // Held by pointer so that its destruction can be started and timed separately from the end
        // of the test.
        auto store = std::make_unique<LibsecretStore>();
        for (int attempt = 0; attempt < 3; ++attempt) {
            QElapsedTimer call;
            call.start();
            const SecretStore::Lookup read = store->read(m_service, QStringLiteral("history"));
            EXPECT_EQ(read.status, Status_::Failed);
            EXPECT_FALSE(store->add(m_service, QStringLiteral("history"), binaryKey('b')).ok());
            // One limit for the read and the add together. A call that waited for the unanswered
            // prompt would exceed it.
            EXPECT_LT(call.elapsed(), 1000);
            QThread::msleep(300);
            // Checked after the pause in each of the three rounds, so the prompt must come up in
            // the first and still be up in the later ones.
            EXPECT_TRUE(store->isAskingTheUser()) << "the prompt is no longer up";
        }

        EXPECT_EQ(test::keyringItems(m_service, QStringLiteral("history")), before);

        // Quitting withdraws the prompt and does not wait for it.
        QElapsedTimer quit;
        quit.start();
        store.reset();
        EXPECT_LT(quit.elapsed(), 1000);
    }
}

// The whole application (PINDRA_EXECUTABLE) on this keyring: started with
// the keyring locked and the prompt up, it still quits at SIGTERM, and
// neither its key nor its history changes.
TEST_F(LibsecretStoreLockedTest, TheApplicationQuitsWhileThePromptIsUp)
{
    const QString executable = qEnvironmentVariable("PINDRA_EXECUTABLE");
    ASSERT_FALSE(executable.isEmpty()) << "PINDRA_EXECUTABLE names the application";
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Data and configuration go to the temporary home, so the run neither reads nor changes the
    // user's own files.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // An inherited value could select the file store, and then the locked keyring would not be
    // involved at all.
    environment.remove(QStringLiteral("PINDRA_SECRET_STORE"));
    // Runs the application until it has started, calls `whileRunning`, then
    // stops it with SIGTERM; how long it took to quit, or -1. `log` gets
    // what it wrote until it had started.
    QByteArray log;
    const auto runAndTerminate = [&](const std::function<void()>& whileRunning) {
        QProcess app;
        app.setProcessEnvironment(environment);
        // Merges both output channels, so the awaited texts are found whichever one they are
        // written to.
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(executable, {});
        log.clear();
        QDeadlineTimer started(20000);
        // Ends on the start message, after 20 seconds, or when the process exits early. Output is
        // collected before searching because the message may arrive split over two reads.
        while (!log.contains("Pindra started") && !started.hasExpired() && app.state() != QProcess::NotRunning) {
            app.waitForReadyRead(100);
            log += app.readAll();
        }
        EXPECT_TRUE(log.contains("Pindra started")) << log.toStdString();
        QThread::msleep(500);
        whileRunning();
        QElapsedTimer quit;
        quit.start();
        ::kill(pid_t(app.processId()), SIGTERM);
        // Waits longer than the 5 seconds accepted at the end, so a slow exit is still measured
        // and not just reported as hung.
        const bool ended = app.waitForFinished(10000);
        EXPECT_TRUE(ended) << "still running after SIGTERM";
        if (!ended) {
            // Ends the process by force and waits for it, so no running application is left behind
            // for the next run.
            app.kill();
            app.waitForFinished();
            return qint64(-1);
        }
        // A process that SIGTERM simply kills is reported as a crash, so this requires the
        // application to catch the signal and leave in its normal way.
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0) << (log + app.readAll()).toStdString();
        return quit.elapsed();
    };

    runAndTerminate([] {}); // makes the key and the files
    const QString history = home.filePath(QStringLiteral("data/Pindra/history.json"));
    const QByteArray files = test::contentsOf(history);
    ASSERT_FALSE(files.isEmpty());
    // A function because the items are listed twice: once for reference and once while the
    // application is running against the locked keyring.
    const auto keyItems = [] {
        return test::keyringItems(QStringLiteral("com.pindra.app.storage"),
                                  QStringLiteral("pindra.history_encryption_key"));
    };
    const auto key = keyItems();
    // Without exactly one key from the first run, the later comparison would prove nothing.
    ASSERT_EQ(key.size(), 1);

    ASSERT_NO_FATAL_FAILURE(test::lockDefaultCollection());
    SilentPrompter prompter;
    ASSERT_TRUE(prompter.owned()) << prompter.error();
    // Checked while the prompt is up: a prompt withdrawn from a prompter
    // that never answers takes this test's keyring daemon down with it.
    const qint64 quitTime = runAndTerminate([&] {
        EXPECT_EQ(keyItems(), key);
        EXPECT_EQ(test::contentsOf(history), files);
    });
    // The log is cleared at the start of each run, so this text comes from the second one, started
    // with the keyring locked.
    EXPECT_TRUE(log.contains("could not access its encryption key")) << log.toStdString();
    // Needed beside the upper limit, because the -1 of a run that had to be killed would also be
    // below 5000.
    EXPECT_GE(quitTime, 0);
    EXPECT_LT(quitTime, 5000);
    EXPECT_EQ(test::contentsOf(history), files);
}

// Nothing is made in a locked keyring without asking; no item appears
// while the prompt cannot be answered.
TEST_F(LibsecretStoreLockedTest, NothingIsAddedToALockedKeyring)
{
    ASSERT_NO_FATAL_FAILURE(test::lockDefaultCollection());
    // No item matches, so the answer is NotFound although the collection is locked. A locked item
    // that does exist gives Failed in the tests above.
    EXPECT_EQ(m_store.read(m_service, QStringLiteral("history")).status, Status_::NotFound);
    EXPECT_FALSE(m_store.add(m_service, QStringLiteral("history"), binaryKey('a')).ok());
    QDeadlineTimer deadline(20000);
    // Lets a prompt started by the add run its course first, so an item created late would still
    // be seen by the check below.
    while (m_store.isAskingTheUser() && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(test::keyringItems(m_service, QStringLiteral("history")).isEmpty());
}

TEST(LibsecretStoreWithoutServiceTest, EveryOperationFails)
{
    if (!keyringTestIs("none"))
        GTEST_SKIP() << "needs scripts/with-keyring.sh --no-service";
    LibsecretStore store;
    const SecretStore::Lookup read = store.read(QStringLiteral("com.pindra.test"), QStringLiteral("history"));
    // Failed and not NotFound: with no service to ask, the store cannot know whether the secret
    // exists, and a caller must not take this for a missing key.
    EXPECT_EQ(read.status, Status_::Failed);
    EXPECT_FALSE(read.errorMessage.isEmpty());
    EXPECT_FALSE(store.store(QStringLiteral("com.pindra.test"), QStringLiteral("history"), "x").ok());
    EXPECT_FALSE(store.remove(QStringLiteral("com.pindra.test"), QStringLiteral("history")).ok());
}

} // namespace
} // namespace pindra
