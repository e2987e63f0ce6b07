#pragma once

#include "boards/KeptBoardMatches.h"
#include "core/ClipboardCollection.h"
#include "core/ClipboardItem.h"
#include "platform/Clock.h"
#include "ui/DesignTokens.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>

namespace pindra {

class ClipboardManager;

// What the host does with the shelf's choices; it closes the shelf first.
struct PasteShelfCallbacks {
    std::function<void(const ClipboardItem&)> onPaste;
    std::function<void()> onOpenDashboard;
    std::function<void()> onOpenSettings;
    std::function<void()> onClose;
};

// One chip of the board strip: the whole clipboard (no id) or one board.
struct ShelfBoardChip {
    std::optional<QUuid> id;
    QString name;
    QColor color;
    bool isSelected = false;
    qsizetype count = 0;

    bool operator==(const ShelfBoardChip&) const = default;
};

// One entry of the options menu.
struct ShelfMenuEntry {
    enum class Action { openDashboard, openSettings, divider, toggleIncognito, clearHistory };
    Action action = Action::divider;
    QString title;
    QString symbol;
    bool destructive = false;

    bool operator==(const ShelfMenuEntry&) const = default;
};

// How a change of the shelf's state is animated.
enum class ShelfTransition {
    none, // shown at once
    quickLook, // the preview's spring (response 0.25, damping 0.8)
    standard, // the toolkit's default animation
    dialogOpening, // an ease-in-out of 0.15 s
    boardChange, // an ease-in-out of 0.12 s
};
// The timing of a transition; a spring gives way to the quick ease-out
// under Reduce Motion.
Animation shelfAnimation(ShelfTransition transition, bool reduceMotion);

// The state of one showing of the paste shelf and every rule of it: the clip
// list by board and search text, the selection, the board strip, the options
// menu, the two key tables, the preview and the New Pinboard dialog. Nothing
// here is kept between showings: the host makes a new one each time. Main
// thread only.
class PasteShelfModel : public QObject {
    Q_OBJECT
public:
    // The colours a new board can take, six hex digits without "#".
    static const QStringList& collectionColorChoices();
    static constexpr auto kDefaultCollectionIcon = "folder.fill";
    static constexpr auto kDefaultCollectionColor = "007AFF";

    PasteShelfModel(ClipboardManager& manager, Clock& clock, QString targetAppName, PasteShelfCallbacks callbacks,
                    QObject* parent = nullptr);

    ClipboardManager& manager() const { return m_manager; }
    const QString& targetAppName() const { return m_targetAppName; }
    Date now() const { return m_clock.now(); }

    // The clips the card list shows.
    QList<ClipboardItem> filteredItems() const;
    // The clip at the selected index; none when the index is outside the list.
    std::optional<ClipboardItem> selectedItem() const;

    const QString& searchText() const { return m_searchText; }
    // A new text selects the first card.
    void setSearchText(const QString& text);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    const std::optional<QUuid>& selectedCollectionID() const { return m_selectedCollectionID; }
    // Shows a board's clips (none: the whole clipboard) from the first card.
    void selectCollection(const std::optional<QUuid>& id);
    // The shelf came on screen.
    void appear();

    // A smart board's count is the one its kept matches give, worked out on
    // a worker over a long history; `changed` tells when it comes in.
    QList<ShelfBoardChip> boardChips() const;

    QList<ShelfMenuEntry> optionsMenuEntries() const;
    void trigger(ShelfMenuEntry::Action action);

    // Return: pastes the selected clip; false when none is selected.
    bool pasteSelected();
    // Delete: moves the selected clip to the trash and keeps the selection
    // inside the shorter list; false when none is selected.
    bool deleteSelected();
    // Key tables: whether the key was handled. Keys are Qt key codes;
    // modifiers play no part.
    bool handleSearchFieldKey(int key);
    bool handleCardListKey(int key);

    // The card list: a click (and the card's paste entry) selects the card
    // and pastes it; Quick Look selects it and flips the preview.
    void selectAndPaste(const ClipboardItem& item, int index);
    void toggleQuickLook(int index);
    // The preview's paste button: the clip as it is, selection unchanged.
    void paste(const ClipboardItem& item);
    void close();

    bool showQuickLook() const { return m_showQuickLook; }
    void setShowQuickLook(bool show, ShelfTransition transition = ShelfTransition::none);
    // The preview's close button and its copy: closes with the default
    // animation.
    void closePreview();
    // The preview is shown only while a clip is selected.
    bool isPreviewShown() const { return m_showQuickLook && selectedItem().has_value(); }
    // "Clipboard history is empty" or "No matching items", by search text.
    QString emptyStateText() const;

    // New Pinboard dialog.
    bool showNewCollectionDialog() const { return m_showNewCollectionDialog; }
    const QString& newCollectionName() const { return m_newCollectionName; }
    const QString& newCollectionIcon() const { return m_newCollectionIcon; }
    const QString& newCollectionColor() const { return m_newCollectionColor; }
    void setNewCollectionName(const QString& name);
    void setNewCollectionColor(const QString& hex);
    bool canCreateCollection() const { return !m_newCollectionName.isEmpty(); }
    void openNewCollectionDialog();
    void closeNewCollectionDialog();
    // Adds a manual board with the typed name (as typed) and the chosen
    // colour; nothing while the name is empty. The selection stays.
    void createCollection();

    // How the latest change is to be animated. Taking it leaves `none`, so
    // a later change nobody animated (a store update) shows at once.
    ShelfTransition transition() const { return m_transition; }
    ShelfTransition takeTransition() { return std::exchange(m_transition, ShelfTransition::none); }

Q_SIGNALS:
    // Any state of the shelf or of the history it shows changed.
    void changed();
    // The card list should bring the card of `index` to its centre.
    void scrollToCardRequested(int index);
    // The preview or the dialog was opened or closed.
    void overlaysChanged();

private:
    void moveSelection(int step, bool scroll);
    // The clips a board lists, in its order.
    QList<ClipboardItem> boardList(const ClipboardCollection& board, const QList<ClipboardItem>& visible) const;

    ClipboardManager& m_manager;
    Clock& m_clock;
    QString m_targetAppName;
    PasteShelfCallbacks m_callbacks;

    QString m_searchText;
    int m_selectedIndex = 0;
    std::optional<QUuid> m_selectedCollectionID;
    ShelfTransition m_transition = ShelfTransition::none;
    bool m_showQuickLook = false;
    bool m_showNewCollectionDialog = false;
    QString m_newCollectionName;
    QString m_newCollectionIcon = QString::fromLatin1(kDefaultCollectionIcon);
    QString m_newCollectionColor = QString::fromLatin1(kDefaultCollectionColor);

    // The list and the board strip's counts as last worked out, with what
    // they came from: the card list, the selection and the preview read
    // them several times per change, and each reading went through the
    // whole history.
    struct ListMemo {
        quint64 itemsRevision = 0;
        QList<ClipboardCollection> collections;
        QSet<QUuid> hidden;
        std::optional<QUuid> board;
        QString searchText;
        // The moment, for a board whose rules read the time.
        std::optional<Date> at;
        QList<ClipboardItem> items;
    };
    mutable std::optional<ListMemo> m_listMemo;
    struct CountMemo {
        quint64 itemsRevision = 0;
        QSet<QUuid> hidden;
        qsizetype untrashed = 0;
        QHash<QUuid, qsizetype> byBoard;
    };
    mutable std::optional<CountMemo> m_countMemo;
    mutable BoardCountKeeper m_boardCounts;
};

} // namespace pindra
