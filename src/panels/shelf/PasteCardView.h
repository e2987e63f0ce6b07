#pragma once

#include "core/ClipboardItem.h"
#include "panels/shelf/PasteCardModel.h"
#include "panels/shelf/PasteShelfServices.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;

namespace pindra {

class ClipboardManager;
class ClipImage;
class SensitiveMask;
class AnimatedValue;

// One clip of the paste shelf as a square card: a header tinted by the
// source application above a body laid out for the clip's kind. A click
// reports `onSelect`; the context menu pastes, copies, previews, files the
// clip on a board or trashes it. The card never changes the selection.
class PasteCardView : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onSelect;
        std::function<void()> onPaste;
        std::function<void()> onQuickLook;
    };

    PasteCardView(const ClipboardItem& item, ClipboardManager& manager, bool isSelected, const QString& targetAppName,
                  Callbacks callbacks, const PasteShelfServices& services, QWidget* parent = nullptr);

    const ClipboardItem& item() const { return m_item; }
    void setItem(const ClipboardItem& item);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    bool isHovering() const { return m_hovering; }
    PasteCard::Body body() const { return m_body; }
    // The look drawn now (part way while a change animates).
    PasteCard::Look displayedLook() const;
    // The move to a new look after a change of selection or hover.
    AnimatedValue& lookTransition() const { return *m_lookProgress; }
    // Fades the card in with `timing` (a card that comes with a new list).
    void fadeIn(const Animation& timing);
    // 0 to 1 while the card fades in.
    AnimatedValue& opacity() const { return *m_opacity; }
    SensitiveMask* mask() const { return m_mask; }
    QWidget* bodyWidget() const { return m_bodyWidget; }

    // The context menu as it opens now; the caller owns it.
    QMenu* makeContextMenu();
    // Writes the text to the clipboard as plain text, past the history
    // store (no use is counted), and plays "Purr" when sounds are on.
    void copyRecognizedText(const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Body;
    class Lift;

    void rebuildBody();
    void lookChanged();
    QPainterPath cardShape() const;

    ClipboardItem m_item;
    ClipboardManager& m_manager;
    bool m_selected;
    QString m_targetAppName;
    Callbacks m_callbacks;
    const PasteShelfServices& m_services;
    bool m_hovering = false;
    bool m_pressed = false;
    PasteCard::Body m_body = PasteCard::Body::text;
    PasteCard::Look m_fromLook;
    // 0 to 1 from `m_fromLook` to the look of the current state.
    AnimatedValue* m_lookProgress;
    AnimatedValue* m_opacity;
    SensitiveMask* m_mask = nullptr;
    QWidget* m_bodyWidget = nullptr;
};

// A small filled pill of a symbol and a text, drawn in one colour.
class ShelfPillButton : public QAbstractButton {
    Q_OBJECT
public:
    ShelfPillButton(const QString& symbol, const QString& text, QWidget* parent = nullptr);

    void setColors(const Color& foreground, const Color& fill);
    void setFont(const QFont& font)
    {
        m_font = font;
        updateGeometry();
    }
    void setPadding(qreal horizontal, qreal vertical);
    void setCornerRadius(qreal radius) { m_radius = radius; }
    // -1: a capsule.
    void setSpacing(qreal spacing) { m_spacing = spacing; }
    void setStretches(bool stretches);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QFont m_font;
    Color m_foreground;
    Color m_fill;
    qreal m_padX = 6;
    qreal m_padY = 2.5;
    qreal m_radius = 4;
    qreal m_spacing = 3;
    bool m_stretches = false;
};

} // namespace pindra
