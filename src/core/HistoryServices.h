#pragma once

#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "content/LinkPageParser.h"
#include "platform/Error.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"

#include <QByteArray>
#include <QList>
#include <QMap>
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
    virtual void indexClip(const ClipboardItem&) { }
    virtual void removeClip(const ClipboardItem& item) = 0;
    // Deletes every entry; `done` gets the error, if any.
    virtual void deleteAllItems(std::function<void(std::optional<Error>)> done) = 0;
};

// One clip text for meaning search.
struct SemanticIndexEntry {
    QUuid id;
    ClipText text; // shares the clip's own text when that is all it is

    bool operator==(const SemanticIndexEntry&) const = default;
};

// Meaning search over the clip texts.
class SemanticIndexing {
public:
    virtual ~SemanticIndexing() = default;
    // Hands over the texts of the clips that are new to meaning search or
    // whose text changed, and the ids of the clips it no longer searches;
    // returns at once, the index catches up in the background.
    virtual void update(const QList<SemanticIndexEntry>& changed, const QList<QUuid>& removed) = 0;
    // True once the index knows it will never take texts (no model): the
    // history then reads none out for it.
    virtual bool isUnavailable() const { return false; }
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

// The kept clipboard formats of a clip: MIME type to the bytes offered.
using ClipFlavors = QMap<QString, QByteArray>;

// The kept pasteboard formats of clips.
class ClipFormattingStore {
public:
    virtual ~ClipFormattingStore() = default;
    // The formats worth keeping from the clipboard; none when it offers no
    // rich one (plain text alone is kept in the clip itself).
    virtual std::optional<ClipFlavors> captureClipFormatting(const Pasteboard&) { return std::nullopt; }
    // Stores the formats for the clip; failures are only logged.
    virtual void saveClipFormatting(const ClipFlavors&, const QUuid&) { }
    // "Rich Text", "HTML" or none.
    virtual std::optional<QString> formattingLabel(const ClipFlavors&) const { return std::nullopt; }
    virtual void removeClipFormatting(const QUuid& clipID) = 0;
    // Writes the clip's kept formats with `text` to the clipboard; false
    // when it has none that can be read (nothing is written then).
    virtual bool restoreClipFormatting(const QUuid&, const QString&, Pasteboard&) { return false; }
};

// The per-application rules, as far as capture and expiry need them.
class AppRuleLookup {
public:
    virtual ~AppRuleLookup() = default;
    // The erase time of the first rule for this application, if it has one.
    virtual std::optional<qint64> eraseAfterMinutes(const QString& bundleID) const = 0;
    // Whether the application's rule keeps its images out of the history.
    virtual bool skipsImages(const std::optional<QString>&) const { return false; }
    // Whether the application's rule asks for tracking parameters to go.
    virtual bool cleansLinks(const std::optional<QString>&) const { return false; }
    // Applies the rule of the clip's source application to a new clip.
    virtual void applyRule(ClipboardItem&, const QList<ClipboardCollection>&) const { }
};

// Where inside its application a clip was copied: the page or document
// address and the window title.
struct ClipSource {
    std::optional<QString> url;
    std::optional<QString> title;

    bool operator==(const ClipSource&) const = default;
};

// Looks up the window a copy was made in.
class ClipSourceResolving {
public:
    virtual ~ClipSourceResolving() = default;
    // Calls `completion` exactly once, on the main thread, with nothing or
    // with the source of the application's front window.
    virtual void resolveClipSource(const std::optional<RunningApplication>& app,
                                   std::function<void(const std::optional<ClipSource>&)> completion)
        = 0;
};

// Page metadata of link clips.
class LinkMetadataSource {
public:
    virtual ~LinkMetadataSource() = default;
    // Calls `completion` exactly once, on the main thread, with nothing when
    // the page gave nothing worth showing.
    virtual void fetchLinkMetadata(const QString& linkText,
                                   std::function<void(const std::optional<LinkMetadata>&)> completion)
        = 0;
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
    // None: clips record no window address or title.
    ClipSourceResolving* clipSources = nullptr;
    // None: link clips keep their offline preview.
    LinkMetadataSource* linkMetadata = nullptr;
};

} // namespace pindra
