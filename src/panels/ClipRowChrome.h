#pragma once

#include "ui/DesignTokens.h"
#include "ui/ElidedLine.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace pindra {

class ClipboardManager;

// A link's stored page image or site icon for a row's tile. Only names the
// store gave its media folder are looked up: a path or an address gives none.
QImage linkMediaImage(ClipboardManager& manager, const std::optional<QString>& name);

// The chrome a clip row has in both the popover and the cursor popup: a
// horizontal stack (tile, text column, accessories) on a rounded background
// that takes the accent tint when selected and a subtle fill when hovered.
// Subclasses fill rowLayout() and may react to hover changes.
class ClipRowChrome : public QWidget {
    Q_OBJECT
public:
    // The square tile at the row's leading end.
    static constexpr int kTileSide = 30;
    static constexpr qreal kTileRadius = 8;
    static constexpr qreal kRadius = 8;

    bool isSelected() const { return m_isSelected; }
    bool isHovering() const { return m_isHovering; }
    void setHovering(bool hovering);

    // The background: accent tint when selected, subtle fill when hovered.
    static Color fill(bool isSelected, bool hovering);
    Color backgroundFill() const { return fill(m_isSelected, m_isHovering); }

    static QFont titleFont();
    static QFont metaFont();
    static Color metaColor();
    // The title-over-meta column, without margins.
    static QVBoxLayout* newTextColumn(QWidget* parent = nullptr);

protected:
    explicit ClipRowChrome(bool isSelected, QWidget* parent = nullptr);

    QHBoxLayout* rowLayout() const { return m_layout; }
    void setSelected(bool isSelected);
    virtual void hoverChanged() { }

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QHBoxLayout* m_layout;
    bool m_isSelected;
    bool m_isHovering = false;
};

} // namespace pindra
