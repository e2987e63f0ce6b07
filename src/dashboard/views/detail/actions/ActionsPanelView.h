#pragma once

#include "dashboard/views/detail/actions/DetailActionHandlers.h"

#include <QAbstractButton>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <optional>

class QMenu;
class QVBoxLayout;

namespace pindra {

class ClipboardManager;
class PrivacySettings;

// One row of the Actions card: a symbol, a title and a subtitle on one
// line each. The symbol turns accent blue while the pointer is over it. A
// menu row ends in a chevron; the recognised text's menu row is drawn as a
// filled, outlined tile. Screen readers get the title as its name and the
// subtitle as its description.
class ActionRowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ActionRowButton(const ActionsPanelRow& row, QWidget* parent = nullptr);

    const ActionsPanelRow& row() const { return m_row; }
    bool isHovering() const { return m_hovering; }
    // The recognised text's menu row has a look of its own.
    bool isTile() const { return m_row.action == PanelAction::extractedTextMenu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ActionsPanelRow m_row;
    bool m_hovering = false;
};

// The rows of the Actions card for one clip, stacked without spacing. They
// follow the stored clip: recognised text arriving, a reveal or a new mask
// rebuild them.
class ActionsPanelView : public QWidget {
    Q_OBJECT
public:
    ActionsPanelView(ClipboardManager& manager, PrivacySettings* privacy, const ClipboardItem& item,
                     DetailActionHandlers handlers, QWidget* parent = nullptr);

    const QList<ActionsPanelRow>& rows() const { return m_rows; }
    QList<ActionRowButton*> buttons() const;
    // The menu a menu row opened last; null before.
    QMenu* lastMenu() const { return m_menu; }

private:
    void refresh();
    void rebuild();
    void trigger(const ActionsPanelRow& row, ActionRowButton* button);

    ClipboardManager& m_manager;
    PrivacySettings* m_privacy;
    ClipboardItem m_item;
    DetailActionHandlers m_handlers;
    QList<ActionsPanelRow> m_rows;
    QVBoxLayout* m_layout;
    QMenu* m_menu = nullptr;
};

// The pane's "Actions" section: the group label over a rounded card (white,
// #18181B in dark, a 1-point border inside its edge) that holds the panel
// inset by 4 points.
class ActionsSection : public QWidget {
    Q_OBJECT
public:
    ActionsSection(ClipboardManager& manager, PrivacySettings* privacy, const ClipboardItem& item,
                   DetailActionHandlers handlers, QWidget* parent = nullptr);

    ActionsPanelView* panel() const { return m_panel; }

private:
    ActionsPanelView* m_panel;
};

// Whether a clip is masked now: sensitive, hidden, and not revealed.
bool isMaskedNow(PrivacySettings* privacy, const ClipboardItem& item);

} // namespace pindra
