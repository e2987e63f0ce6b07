#pragma once

#include "core/ClipboardItem.h"
#include "platform/Error.h"
#include "platform/Pasteboard.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace pindra {

// What the history store needs of its neighbours. The application wires in
// the real ones; each may be missing, and then its calls do nothing.

class HotKeyRegistrar {
public:
    virtual ~HotKeyRegistrar() = default;
    virtual void registerHotKeys() = 0;
};

// The desktop search index of clips.
class ClipSearchIndexing {
public:
    virtual ~ClipSearchIndexing() = default;
    virtual void rebuildIndex(const QList<ClipboardItem>& items) = 0;
    // Adds or replaces the clip's entry when the privacy settings allow it.
    virtual void indexClip(const ClipboardItem&) {}
    virtual void removeClip(const ClipboardItem& item) = 0;
    // Deletes every entry; `done` gets the error, if any.
    virtual void deleteAllItems(std::function<void(std::optional<Error>)> done) = 0;
};

// One clip text for meaning search.
struct SemanticIndexEntry {
    QUuid id;
    QString text;

    bool operator==(const SemanticIndexEntry&) const = default;
};

// Meaning search over the clip texts.
class SemanticIndexing {
public:
    virtual ~SemanticIndexing() = default;
    // Hands over the texts of every clip that can be searched by meaning, in
    // history order; returns at once, the index catches up in the background.
    virtual void index(const QList<SemanticIndexEntry>& entries) = 0;
};

// Offline text services used to repair clips of older files.
class ClipContentServices {
public:
    struct LinkText {
        QString title;
        QString description;
    };
    virtual ~ClipContentServices() = default;
    // Title and one-line description of a web address, without the network;
    // none when the text is no usable address.
    virtual std::optional<LinkText> offlineLinkText(const QString& urlString) = 0;
    // The code language of a text, or none when it does not look like code.
    virtual std::optional<QString> detectCodeLanguage(const QString& text) = 0;
};

// The kept pasteboard formats of clips.
class ClipFormattingStore {
public:
    virtual ~ClipFormattingStore() = default;
    virtual void removeClipFormatting(const QUuid& clipID) = 0;
    // Writes the clip's kept formats with `text` to the clipboard; false
    // when it has none that can be read (nothing is written then).
    virtual bool restoreClipFormatting(const QUuid&, const QString&, Pasteboard&) { return false; }
};

// The per-application rules, as far as expiry needs them.
class AppRuleLookup {
public:
    virtual ~AppRuleLookup() = default;
    // The erase time of the first rule for this application, if it has one.
    virtual std::optional<qint64> eraseAfterMinutes(const QString& bundleID) const = 0;
};

// Stores of other areas that "erase all data" empties, called in this order.
class DataEraseTargets {
public:
    virtual ~DataEraseTargets() = default;
    virtual void eraseSnippets() = 0;
    virtual void resetAppRules() = 0;
    virtual void deleteBackupKey() = 0;
    virtual void clearAIActivityLog() = 0;
    virtual void resetAIApprovals() = 0; // grants and always-allowed, then saved
    virtual void disableAIAccess() = 0;
};

struct HistoryServices {
    HotKeyRegistrar* hotKeys = nullptr;
    ClipSearchIndexing* searchIndex = nullptr;
    SemanticIndexing* semanticIndex = nullptr;
    ClipContentServices* content = nullptr;
    ClipFormattingStore* formatting = nullptr;
    DataEraseTargets* eraseTargets = nullptr;
    AppRuleLookup* appRules = nullptr;
};

} // namespace pindra
