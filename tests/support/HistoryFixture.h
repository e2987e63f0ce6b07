/*
 * Runs a real clipboard history store against fakes, so a test decides what time it is, when
 * storage work runs and what each neighbour answers. One recorder stands in for five neighbour
 * interfaces and writes their calls into a single list, which keeps the order across them. The
 * fixture owns the fakes and a temporary folder, and makeManager() wires them into a new store.
 * Tests then check the store from two sides: through the manager's own lists, or by reading and
 * decrypting the files below the folder with the same secrets.
 */
#pragma once

#include "core/ClipboardManager.h"
#include "core/SecureStore.h"
#include "platform/NotificationCenter.h"
#include "platform/fake/FakeAuthenticator.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeSessionEvents.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/RecordingSounds.h"
#include "platform/fake/InMemoryPreferences.h"
#include "platform/fake/ManualExecutor.h"
#include "platform/fake/ManualScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pindra::test {

// Records every call the history store makes into its neighbours, in order.
class RecordingHistoryServices final : public HotKeyRegistrar,
                                       public ClipSearchIndexing,
                                       public SemanticIndexing,
                                       public ClipFormattingStore,
                                       public DataEraseTargets {
public:
    // One line per recorded call: the method's name, followed by a clip's text or a count where
    // there is one. restoreClipFormatting() and isUnavailable() leave no line here.
    QStringList calls;
    // Handed to the callback of deleteAllItems(); unset means the clearing succeeded. Set it
    // before the store erases.
    std::optional<Error> clearError;

    void registerHotKeys() override { calls << "registerHotKeys"; }
    void rebuildIndex(const QList<ClipboardItem>& items) override
    {
        // The number of items is logged, not their texts: three clips give "rebuildIndex 3".
        calls << QStringLiteral("rebuildIndex %1").arg(items.size());
    }
    void indexClip(const ClipboardItem& item) override { calls << "indexClip " + item.content; }
    void removeClip(const ClipboardItem& item) override { calls << "removeClip " + item.content; }
    void deleteAllItems(std::function<void(std::optional<Error>)> done) override
    {
        calls << "deleteAllItems";
        // Answers before returning, so the caller's callback runs inside its own call to
        // deleteAllItems().
        done(clearError);
    }
    // What the meaning index holds once the changes are applied.
    QList<SemanticIndexEntry> semanticEntries;
    void update(const QList<SemanticIndexEntry>& changed, const QList<QUuid>& removed) override
    {
        // Drops the removed entries and also the old version of each changed one, so that
        // appending below replaces an entry instead of doubling its id. Holding A and B, a change
        // of B and C with A removed leaves B and C.
        semanticEntries.removeIf([&](const SemanticIndexEntry& entry) {
            return removed.contains(entry.id) || std::any_of(changed.begin(), changed.end(), [&](const auto& next) {
                       return next.id == entry.id;
                   });
        });
        semanticEntries += changed;
        // The count is what the index holds after the change, not how many entries were passed:
        // the example above logs "semantic 2".
        calls << QStringLiteral("semantic %1").arg(semanticEntries.size());
    }
    bool semanticUnavailable = false;
    bool isUnavailable() const override { return semanticUnavailable; }
    void removeClipFormatting(const QUuid&) override { calls << "removeClipFormatting"; }
    // Kept formats, when a test says there are some: HTML beside the text.
    bool hasFormatting = false;
    bool restoreClipFormatting(const QUuid&, const QString& text, Pasteboard& pasteboard) override
    {
        // False leaves the pasteboard untouched, so the caller can tell that nothing was written.
        if (!hasFormatting)
            return false;
        // The HTML is derived from the text, so a test can tell which format was used: "hi" is
        // written as "<b>hi</b>" beside plain "hi".
        pasteboard.writeData({{QString(PasteboardType::html), "<b>" + text.toUtf8() + "</b>"},
                              {QString(PasteboardType::plainTextUtf8), text.toUtf8()}});
        return true;
    }
    void eraseSnippets() override { calls << "eraseSnippets"; }
    void resetAppRules() override { calls << "resetAppRules"; }
    void deleteBackupKey() override { calls << "deleteBackupKey"; }
    void clearAIActivityLog() override { calls << "clearAIActivityLog"; }
    void resetAIApprovals() override { calls << "resetAIApprovals"; }
    void disableAIAccess() override { calls << "disableAIAccess"; }

    HistoryServices services()
    {
        // The pointers refer to this recorder, which must outlive any store built with them. The
        // content and appRules entries are filled in by makeManager().
        HistoryServices s;
        s.hotKeys = this;
        s.searchIndex = this;
        s.semanticIndex = this;
        s.formatting = this;
        s.eraseTargets = this;
        return s;
    }
};

// A history store over a temporary data folder, fake secrets, preferences,
// time and a storage executor that runs when the test says so.
class HistoryFixture : public ::testing::Test {
public:
    // Declaration order matters from here on: secureStore is built from secrets and scheduler from
    // clock, so each must come after what it uses.
    QTemporaryDir dir;
    FakeSecretStore secrets;
    SecureStore secureStore{secrets};
    InMemoryPreferences preferences;
    FakeClock clock;
    ManualScheduler scheduler{clock};
    ManualExecutor executor;
    NotificationCenter notifications;
    RecordingHistoryServices recorder;
    // This pointer, appRules and privacy are read when makeManager() runs; setting them later does
    // not change a store already built. The fixture does not own what they point to.
    ClipContentServices* content = nullptr;
    AppRuleLookup* appRules = nullptr;
    FakePasteboard pasteboard;
    RecordingSounds sounds;
    FakeAuthenticator authenticator;
    FakeSessionEvents sessionEvents;
    PrivacySettings* privacy = nullptr;
    // The front application of each copy; none unless a test sets one.
    FakeWorkspace desktop;

    QString dataHome() const { return dir.path(); }
    // The manager is given dataHome(), while the file helpers look in this subfolder of it, so the
    // name must match the folder the store itself uses.
    QString storeFolder() const { return dir.filePath(QStringLiteral("Pindra")); }
    QString storePath(const QString& name) const { return QDir(storeFolder()).filePath(name); }

    std::unique_ptr<ClipboardManager> makeManager(SealedFilePrefetch* historyPrefetch = nullptr)
    {
        // Each call builds another store over the same folder, secrets and preferences, so a
        // second one can meet what the first left behind. The stores refer to the fixture's
        // members and must be gone before it is.
        HistoryServices services = recorder.services();
        services.content = content;
        services.appRules = appRules;
        // Filled by position, so the order here must follow the fields of Dependencies.
        return std::make_unique<ClipboardManager>(ClipboardManager::Dependencies{
            preferences, secureStore, clock, scheduler, executor, notifications, dataHome(), services, &pasteboard,
            &sounds, &authenticator, &sessionEvents, privacy, &desktop, nullptr, historyPrefetch});
    }

    // The texts of clips, in order: what most assertions compare.
    static QStringList contents(const QList<ClipboardItem>& items)
    {
        QStringList list;
        for (const auto& item : items)
            list << item.content;
        return list;
    }

    // The board as the store holds it now; an empty one once it is gone.
    static ClipboardCollection storedBoard(const ClipboardManager& manager, const QUuid& id)
    {
        for (const ClipboardCollection& board : manager.collections()) {
            if (board.id == id)
                return board;
        }
        return {};
    }
    // The id of the first clip with this text; null when there is none.
    static QUuid idOfClip(const ClipboardManager& manager, const QString& content)
    {
        for (const ClipboardItem& item : manager.items()) {
            if (item.content == content)
                return item.id;
        }
        return {};
    }

    static ClipboardItem clip(const QString& content, double time, bool pinned = false)
    {
        ClipboardItem item;
        item.content = content;
        item.timestamp = Date::fromReferenceSeconds(time);
        item.isPinned = pinned;
        return item;
    }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        // Makes the parent of the file, not just the store folder, so a name such as "Media/a.png"
        // works too.
        QDir().mkpath(QFileInfo(storePath(name)).path());
        QFile file(storePath(name));
        // A failure here ends this helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // An image clip; given `bytes`, its picture is in the store.
    ClipboardItem storedImage(const QString& content, double time, const QByteArray& bytes = {})
    {
        ClipboardItem item = clip(content, time);
        item.type = ClipboardType::image;
        // The clip supplies the file name, so the picture lies where its own record points.
        // Without bytes no file is written, which gives a clip whose picture is missing.
        if (!bytes.isEmpty())
            writeFile("Media/" + *item.imageFileName(), bytes);
        return item;
    }
    // Sealed with the fixture's own secureStore, the one the manager gets, so the store can open
    // what a test seeds.
    void writeSealed(const QString& name, const QByteArray& json) { writeFile(name, *secureStore.encrypt(json)); }

    QByteArray readFile(const QString& name) const
    {
        QFile file(storePath(name));
        // A missing file and an empty one both give empty bytes; exists() tells them apart.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The plain JSON of a sealed file, or empty when it does not open.
    QByteArray openFile(const QString& name)
    {
        auto plain = secureStore.decrypt(readFile(name));
        return plain.ok() ? *plain : QByteArray();
    }
    QList<ClipboardItem> storedItems(const QString& name = QStringLiteral("history.json"))
    {
        // A file that is missing, does not decrypt or does not decode gives an empty list, just as
        // an empty history does. A test that expects no clips should also check that the file
        // opens.
        auto decoded = decodeClipboardItems(openFile(name));
        return decoded.ok() ? *decoded : QList<ClipboardItem>();
    }
    bool exists(const QString& name) const { return QFile::exists(storePath(name)); }
    // Files directly in the store folder, hidden ones included, sorted by name; subfolders such as
    // Media and their contents are not listed.
    QStringList storeEntries() const { return QDir(storeFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

} // namespace pindra::test
