#pragma once

#include "core/ClipboardItem.h"
#include "panels/ClipRowChrome.h"
#include "panels/cursor/HUDRowPresenter.h"
#include "search/views/SearchViewModel.h"
#include "snippets/Snippet.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace pindra {

class ClipboardManager;
class DSButton;
class DSKeycap;
class LinkPreviewThumbnail;
class PrivacySettings;
class SensitiveMask;
class Transition;

// An application's icon in a rounded square; the grey "app.fill" symbol when
// the provider finds none.
class HUDAppIcon : public QWidget {
    Q_OBJECT
public:
    HUDAppIcon(const AppIconLookup& icons, const std::optional<QString>& bundleID,
               const std::optional<QString>& appName, qreal size, QWidget* parent = nullptr);
    bool showsPlaceholder() const { return m_icon.isNull(); }
    void setApp(const AppIconLookup& icons, const std::optional<QString>& bundleID,
                const std::optional<QString>& appName);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
    qreal m_size;
};

// The 30-point tile at the start of a clip row: a thumbnail, a colour
// swatch, the shared link tile, a file's icon or the kind's symbol.
class HUDKindBadge : public QWidget {
    Q_OBJECT
public:
    HUDKindBadge(ClipboardManager& manager, const ClipboardItem& item, QWidget* parent = nullptr);
    void setItem(ClipboardManager& manager, const ClipboardItem& item);
    HUDBadgeKind kind() const { return m_kind; }
    const HUDGenericBadge& generic() const { return m_generic; }
    // The link tile over the badge's base, when the clip gives a preview.
    LinkPreviewThumbnail* linkThumbnail() const { return m_link; }
    QSize sizeHint() const override { return {ClipRowChrome::kTileSide, ClipRowChrome::kTileSide}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClipboardItem m_item;
    HUDBadgeKind m_kind;
    HUDGenericBadge m_generic;
    QImage m_thumbnail;
    LinkPreviewThumbnail* m_link = nullptr;
    QIcon m_fileIcon;
};

// A row of the cursor popup's list. It keeps only its hover flag; the list
// handles clicks and selection.
class HUDRow : public ClipRowChrome {
    Q_OBJECT
Q_SIGNALS:
    // A single click anywhere on the row, with the modifiers held.
    void tapped(Qt::KeyboardModifiers modifiers);

protected:
    using ClipRowChrome::ClipRowChrome;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// One clip of the cursor popup's list.
class HUDClipRow : public HUDRow {
    Q_OBJECT
public:
    HUDClipRow(const ClipboardItem& item, ClipboardManager& manager, PrivacySettings& privacy, bool isSelected,
               std::optional<int> shortcutNumber, std::optional<int> stackPosition,
               std::function<bool(const ClipboardItem&)> canOpenSource,
               std::function<void(const ClipboardItem&)> onOpenSource, AppIconLookup appIcons = themeAppIcon,
               QWidget* parent = nullptr);

    const ClipboardItem& item() const { return m_item; }
    // Shows another clip in place, as a new row for it would: a list whose
    // results change keeps its rows instead of making and showing new ones.
    void setContent(const ClipboardItem& item, bool isSelected, std::optional<int> stackPosition);
    std::optional<int> stackPosition() const { return m_stackPosition; }
    // The position circle scales and fades in or out with `animation` (the
    // key cap fades), or changes at once without one.
    void setStackPosition(std::optional<int> position, const std::optional<Animation>& animation);
    HUDKindBadge* badge() const { return m_badge; }
    SensitiveMask* previewMask() const { return m_mask; }
    ElidedLine* previewLabel() const { return m_preview; }
    ElidedLine* sourceLabel() const { return m_source; }
    // None when the row shows its stack position or is past the ninth.
    DSKeycap* shortcutKeycap() const { return m_keycap; }
    QWidget* stackBadge() const { return m_stackBadge; }
    QAbstractButton* openSourceButton() const;
    // The blue outline of a stacked clip, 0 to 1; between while it fades.
    qreal outlineStrength() const;

protected:
    void hoverChanged() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void addTrailingBadge();
    void showItem();

    ClipboardItem m_item;
    ClipboardManager& m_manager;
    AppIconLookup m_appIcons;
    std::optional<int> m_shortcutNumber;
    std::optional<int> m_stackPosition;
    std::function<bool(const ClipboardItem&)> m_canOpenSource;
    HUDKindBadge* m_badge;
    SensitiveMask* m_mask;
    ElidedLine* m_preview;
    HUDAppIcon* m_appIcon;
    ElidedLine* m_source;
    ElidedLine* m_time;
    DSKeycap* m_keycap = nullptr;
    QWidget* m_stackBadge = nullptr;
    DSButton* m_openSource;
    Transition* m_outline;
};

// One snippet of the cursor popup's list.
class HUDSnippetRow : public HUDRow {
    Q_OBJECT
public:
    HUDSnippetRow(const Snippet& snippet, bool isSelected, QWidget* parent = nullptr);
    const Snippet& snippet() const { return m_snippet; }
    ElidedLine* contentLabel() const { return m_content; }

private:
    Snippet m_snippet;
    ElidedLine* m_content;
};

} // namespace pindra
