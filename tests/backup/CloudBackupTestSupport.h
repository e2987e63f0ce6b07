/*
 * Builds a whole simulated computer around CloudBackup, with fake keyring, clock and preferences
 * and with executors that run only when told to. The constructor creates the stores, start() puts
 * a new controller over them, and settle() drives its work to the end on the test's thread.
 * Prompts are answered from a queue, and the status texts are collected as they change. Hooks for
 * salt and key derivation must be set before start(), whereas whileWaiting may change later.
 */
#pragma once

#include "backup/BackupPrompts.h"
#include "backup/CloudBackup.h"
#include "backup/BackupTestSupport.h"
#include "paste/AppRuleStore.h"
#include "snippets/SnippetStore.h"
#include "support/HistoryFixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <deque>
#include <memory>

namespace pindra::test {

// Answers the backup's questions from a script and records them.
class ScriptedBackupPrompts final : public BackupPrompts {
public:
    struct Question {
        QString title;
        QString message;
        bool confirm = false;
    };
    // One entry answers one prompt, from the front; an empty optional, like an empty queue, means
    // the user cancelled.
    std::deque<std::optional<QString>> passwords;
    bool confirmDeletion = true;
    QList<Question> asked;
    int deletionQuestions = 0;

    std::optional<QString> askBackupPassword(const QString& title, const QString& message, bool confirm) override
    {
        // Recorded before the answer is looked up, so cancelled prompts show up in asked as well.
        asked.append({title, message, confirm});
        if (passwords.empty())
            return std::nullopt;
        std::optional<QString> answer = passwords.front();
        passwords.pop_front();
        return answer;
    }
    bool confirmBackupDeletion(const QString&, const QString&) override
    {
        ++deletionQuestions;
        return confirmDeletion;
    }
};

// The password every backup of the tests is made with.
inline const QString kPassword = QStringLiteral("a long enough password");

// A quick stand-in for the 310000 rounds, so flows run in milliseconds.
inline Result<QByteArray> quickKey(const QString& password, const QByteArray& salt)
{
    // Two rounds still mix in both password and salt, so a wrong password or another salt gives a
    // different key.
    return BackupFiles::pbkdf2Sha256(password.toUtf8(), salt, 2, BackupFiles::kKeySize);
}

// One computer: its own history, snippets, rules, keyring and preferences,
// with the backup controller over a synced folder it may share with others.
class Computer {
public:
    // The order of these members matters: later ones hold references to earlier ones, and
    // destruction in reverse order keeps those valid.
    QTemporaryDir dir;
    FakeSecretStore secrets;
    SecureStore secureStore{secrets};
    InMemoryPreferences preferences;
    FakeClock clock;
    ManualScheduler scheduler{clock};
    ManualExecutor storage;
    ManualExecutor worker;
    NotificationCenter notifications;
    RecordingHistoryServices recorder;
    std::unique_ptr<ClipboardManager> history;
    std::unique_ptr<SnippetStore> snippets;
    std::unique_ptr<AppRuleStore> rules;
    ScriptedBackupPrompts prompts;
    QString cloudFolder;
    CloudBackup::SaltMaker makeSalt = &BackupFiles::makeBackupSalt;
    CloudBackup::KeyDeriver deriveKey = &quickKey;
    // Runs at each wait for a synced file (the sync service at work).
    std::function<void()> whileWaiting;
    std::unique_ptr<CloudBackup> backup;
    QStringList statuses;

    explicit Computer(const QString& cloud)
        : cloudFolder(cloud)
    {
        // Must come first, because the snippet store needs the history's folder.
        startHistory();
        snippets = std::make_unique<SnippetStore>(
            SnippetStore::Dependencies{preferences, secureStore, scheduler, storage, clock, history->storeFolder()});
    }

    // The history and its rules as at launch, from the files.
    void startHistory()
    {
        // Torn down from user to used: the controller points to rules and history, and the rules
        // refer to the history.
        backup.reset();
        rules.reset();
        history.reset();
        // Writes still queued must reach the files before the new history reads them.
        storage.runAll();
        history = std::make_unique<ClipboardManager>(ClipboardManager::Dependencies{
            preferences, secureStore, clock, scheduler, storage, notifications, dir.path(), recorder.services()});
        rules = std::make_unique<AppRuleStore>(preferences, *history);
    }
    ~Computer()
    {
        // The queued storage work is run here while the stores and the folder it may use still
        // exist.
        backup.reset();
        storage.runAll();
    }

    // Also plays a restart of the app: stores and preferences stay, the controller is new, and
    // statuses keeps its earlier entries.
    CloudBackup& start()
    {
        backup.reset();
        CloudBackup::Dependencies deps{
            .preferences = preferences, .secrets = secrets, .prompts = prompts, .clock = clock, .worker = worker};
        deps.stores = {history.get(), snippets.get(), rules.get()};
        deps.secureStore = &secureStore;
        deps.cloudFolder = cloudFolder;
        deps.wait = {3, [this] {
                         if (whileWaiting)
                             whileWaiting();
                     }};
        deps.makeSalt = makeSalt;
        deps.deriveKey = deriveKey;
        backup = std::make_unique<CloudBackup>(deps);
        // With the controller as context object, the connection ends with it.
        QObject::connect(backup.get(), &CloudBackup::changed, backup.get(), [this] {
            if (backup->status() && (statuses.isEmpty() || statuses.last() != *backup->status()))
                statuses << *backup->status();
        });
        return *backup;
    }

    // Runs the background work and its hand-back until nothing is left.
    void settle()
    {
        // A finished job may post its result to this thread, and handling that may queue more
        // work, so the three steps repeat. The limit of 20 rounds turns a stuck flow into a
        // failure instead of a hang. Needs a prior start(), as backup is dereferenced.
        for (int round = 0; round < 20; ++round) {
            worker.runAll();
            QCoreApplication::processEvents();
            storage.runAll();
            if (worker.pendingCount() == 0 && !backup->isWorking())
                return;
        }
        ADD_FAILURE() << "the backup did not settle";
    }

    // Times rise by one second per clip: two texts from 1000 get 1000 and 1001. Existing clips are
    // kept.
    void addClips(const QStringList& texts, double firstTime)
    {
        QList<ClipboardItem> items = history->items();
        double time = firstTime;
        for (const QString& text : texts) {
            ClipboardItem item;
            item.content = text;
            item.timestamp = Date::fromReferenceSeconds(time++);
            items.append(item);
        }
        ClipboardManager::sortIntoHistoryOrder(items);
        history->setItems(items);
    }

    QStringList clipTexts() const
    {
        QStringList texts;
        for (const ClipboardItem& item : history->items())
            texts << item.content;
        // Sorted by text, so comparisons don't depend on the history's order; clips in the trash
        // are included.
        texts.sort();
        return texts;
    }

    std::optional<QByteArray> storedKey() const
    {
        // Asks the fake keyring directly, so the answer doesn't depend on what the controller
        // believes.
        return secrets.secret(CloudBackup::kKeyService, CloudBackup::kKeyAccount);
    }
};

} // namespace pindra::test
