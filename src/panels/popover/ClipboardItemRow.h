#pragma once

#include "content/LinkPreview.h"
#include "core/ClipboardItem.h"
#include "panels/ClipRowChrome.h"
#include "panels/RecognizedText.h"
#include "ui/DesignTokens.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace pindra {

class Clock;
class ClipboardManager;
class DSKeycap;
class Pasteboard;
class Preferences;
class PresenceTransition;
class PrivacySettings;
class Scheduler;
class SensitiveMask;
class Sounds;

// ---- What a row shows, without a display -------------------------------

// The one-line title of a clip in the popover.
QString popoverPreviewText(const ClipboardItem& item);

// The 30-point tile at the row's leading end.
struct RowTile {
    enum class Kind { symbol, thumbnail, colorSwatch, link, fileIcon };
    Kind kind = Kind::symbol;
    QString symbol; // symbol: its name
    std::optional<Color> tint; // symbol: none draws the neutral tile
    QImage image; // thumbnail; link: the page image
    QImage icon; // link: the site icon
    QColor swatch; // colorSwatch
    std::optional<LinkPreview> link;
    QString filePath; // fileIcon: the one existing path
};
// Asks the store for a 64-pixel thumbnail, never the full image, and for
// link media only under names the store gave them.
RowTile rowTile(ClipboardManager& manager, const ClipboardItem& item);

// "Ctrl+1" for the first row: the number's shortcut in this desktop's notation.
QString rowKeycapLabel(int number);

// What dragging the row carries: an image clip's file, else its text;
// nothing while the clip is masked.
struct RowDragPayload {
    std::optional<QUrl> fileURL;
    std::optional<QString> text;
    bool isEmpty() const { return !fileURL && !text; }
};
RowDragPayload rowDragPayload(ClipboardManager& manager, const ClipboardItem& item, bool masked);

// ---- The row -------------------------------------------------------------

// One clip of the popover's list: tile, title, source and age, then the
// "Copy Text" button, pin, key cap and copied check. A click copies the clip
// through the store; the row has no keys of its own.
class ClipboardItemRow : public ClipRowChrome {
    Q_OBJECT
public:
    struct Services {
        PrivacySettings& privacy;
        Scheduler& scheduler;
        Clock& clock;
        Preferences& preferences;
        // The general clipboard, for the recognised text; none leaves the
        // button without effect.
        Pasteboard* pasteboard = nullptr;
        Sounds* sounds = nullptr;
    };

    static constexpr double kCopiedSeconds = 1.2;
    // The copied check comes and goes with a scale and a fade in an
    // ease-in-out of 0.15 s, with or without Reduce Motion.
    static Animation copiedCheckAnimation();

    ClipboardItemRow(const ClipboardItem& item, ClipboardManager& manager, std::optional<int> shortcutNumber,
                     bool isSelected, std::function<void()> onCopied, Services services, QWidget* parent = nullptr);

    // The list shows the same clip again (changed, moved or reselected);
    // the copied check and hover stay. A change of selection fades the
    // background to its new colour in the panel animation.
    void refresh(const ClipboardItem& item, std::optional<int> shortcutNumber, bool isSelected);

    const ClipboardItem& item() const { return m_item; }
    std::optional<int> shortcutNumber() const { return m_shortcutNumber; }
    bool isCopied() const { return m_isCopied; }
    QString previewText() const { return popoverPreviewText(m_item); }

    void copyItem();
    void copyRecognizedText(const QString& text);

    // The background as painted now: between the old and the new selection
    // colour while the selection moves.
    QColor paintedFill() const;
    // Runs from 0 to 1 over a selection change; tests drive it.
    QVariantAnimation& selectionAnimation() { return m_fillAnimation; }
    const Animation& selectionTiming() const { return m_fillTiming; }
    // The copied check's presence; the check stays in the row until it has
    // left.
    PresenceTransition& copiedCheckTransition() { return *m_checkPresence; }

    // Parts, for tests and the gallery.
    QWidget* tile() const { return m_tile; }
    ElidedLine* titleText() const { return m_title; }
    SensitiveMask* titleMask() const { return m_mask; }
    ElidedLine* sourceText() const { return m_source; }
    QWidget* copyTextButton() const { return m_copyText; }
    QWidget* pinMark() const { return m_pin; }
    DSKeycap* keycap() const { return m_keycap; }
    QWidget* copiedCheck() const { return m_check; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hoverChanged() override;

private:
    void rebuild();
    void rebuildAccessories();
    void setCopied(bool copied);
    void scheduleCopiedReset();
    void startDrag();

    ClipboardItem m_item;
    ClipboardManager& m_manager;
    std::optional<int> m_shortcutNumber;
    std::function<void()> m_onCopied;
    Services m_services;
    bool m_isCopied = false;
    std::optional<QPoint> m_pressPosition;
    PresenceTransition* m_checkPresence = nullptr;
    QVariantAnimation m_fillAnimation;
    Animation m_fillTiming;
    QColor m_fillFrom;

    QWidget* m_tile = nullptr;
    ElidedLine* m_title = nullptr;
    SensitiveMask* m_mask = nullptr;
    QWidget* m_sourceLine = nullptr;
    QWidget* m_appIcon = nullptr;
    ElidedLine* m_source = nullptr;
    QWidget* m_accessories = nullptr;
    QWidget* m_copyText = nullptr;
    QWidget* m_pin = nullptr;
    DSKeycap* m_keycap = nullptr;
    QWidget* m_check = nullptr;
};

} // namespace pindra
