#pragma once

#include "core/ClipboardItem.h"
#include "paste/Separators.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>

namespace pindra {

class Clock;
class ClipboardManager;
class NotificationCenter;
class Pasteboard;
class Preferences;
class PrivacySettings;
class Sounds;

// What the combine sheet does with several chosen clips, without widgets:
// their order, the separators, the merged text and the four actions. Main
// thread only.
class CombineSheetModel : public QObject {
    Q_OBJECT
public:
    enum class Mode { stack, merge };

    struct Dependencies {
        ClipboardManager& history;
        Preferences& preferences;
        NotificationCenter& notifications;
        Clock& clock;
        Pasteboard* pasteboard = nullptr;
        Sounds* sounds = nullptr;
        // Which sensitive clips are masked; none: nothing is.
        PrivacySettings* privacy = nullptr;
    };

    static inline const QString kPasteNotification = QStringLiteral("PasteToActiveAppNotification");

    // `itemIDs`: the chosen clips, oldest first. The separators start from
    // their saved choices.
    CombineSheetModel(Dependencies deps, QList<QUuid> itemIDs, Mode initialMode, QObject* parent = nullptr);

    // Closes the sheet; run on Cancel, before either paste is posted and
    // after Save as Clip.
    void setOnDone(std::function<void()> onDone) { m_onDone = std::move(onDone); }

    const QList<QUuid>& order() const { return m_order; }
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    StackSeparator stackSeparator() const { return m_stackSeparator; }
    // Saved at once, also when the sheet is then cancelled.
    void setStackSeparator(StackSeparator separator);
    MergeSeparator mergeSeparator() const { return m_mergeSeparator; }
    void setMergeSeparator(MergeSeparator separator);
    bool didCopy() const { return m_didCopy; }

    // The clips of the order still in the visible history (not trashed, not
    // on a locked board), in order.
    QList<ClipboardItem> orderedItems() const;
    QString mergedText() const;
    static QString rowTitle(const ClipboardItem& item);

    QString title() const;
    QString subtitle() const;
    // "Paste <n> Clips" of the stack footer.
    QString pasteStackTitle() const;

    // Leave-out buttons work while the order holds two ids or more.
    bool canLeaveOut() const { return m_order.size() >= 2; }
    void reverseOrder();
    void leaveOut(const QUuid& id);
    // The rows at `sourceOffsets` move before the row at `destination` (an
    // offset into the order before the move; the order's size for the end).
    void moveItems(const QList<qsizetype>& sourceOffsets, qsizetype destination);

    // Sensitive clips stay masked in the rows and the preview until shown.
    bool isMasked(const ClipboardItem& item) const;
    bool isPreviewMasked() const;
    // Shows every masked clip of the sheet.
    void revealAll();

    void pasteStack();
    void pasteMerged();
    // Writes the merged text to the clipboard; the sheet stays open.
    void copyMerged();
    // Adds the merged text as a new clip at the top of the history.
    void saveAsClip();
    void cancel();

Q_SIGNALS:
    void changed();

private:
    void finish();

    Dependencies m_deps;
    QList<QUuid> m_order;
    Mode m_mode;
    StackSeparator m_stackSeparator;
    MergeSeparator m_mergeSeparator;
    bool m_didCopy = false;
    std::function<void()> m_onDone;
};

QString label(CombineSheetModel::Mode mode);
QString symbol(CombineSheetModel::Mode mode);
// The rows of the stack separator choices.
QString stackSeparatorSubtitle(StackSeparator separator);

} // namespace pindra
