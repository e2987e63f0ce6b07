#pragma once

#include "core/ClipboardCollection.h"
#include "ui/DesignTokens.h"

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <optional>

class QMenu;

namespace pindra {

class MainDashboardModel;

// What a toolbar menu's label shows, left to right: a coloured dot or a
// symbol, a text, and a chevron; on a subtle rounded fill, or bare.
struct MenuLabelContent {
    std::optional<Color> dot;
    QString symbol;
    qreal symbolPointSize = 10;
    Color symbolColor = Color::tertiaryLabelColor();
    QString text;
    bool chevron = true;
    bool filled = true;
    qreal spacing = 6;

    bool operator==(const MenuLabelContent&) const = default;
};

// A toolbar button that opens a menu filled when it opens; the whole label
// takes clicks. Its text is its accessible name unless one is given.
class ToolbarMenuButton : public QAbstractButton {
    Q_OBJECT
public:
    using Filler = std::function<void(QMenu& menu)>;
    ToolbarMenuButton(const MenuLabelContent& content, Filler filler, QWidget* parent = nullptr);

    void setContent(const MenuLabelContent& content);
    MenuLabelContent content() const { return m_content; }
    // The menu as a click would open it, for the caller to show or read.
    QMenu* makeMenu(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void openMenu();

    MenuLabelContent m_content;
    Filler m_filler;
    bool m_hovering = false;
};

// The menus' contents, from the model's state when they open.
void fillPauseMenu(QMenu& menu, MainDashboardModel& model);
void fillSortMenu(QMenu& menu, MainDashboardModel& model);
void fillBoardOptionsMenu(QMenu& menu, MainDashboardModel& model, const ClipboardCollection& board);

// The labels: the capture state pill, the current order, the "more" dots.
MenuLabelContent captureStatePill(bool paused);
MenuLabelContent sortMenuLabel(const QString& optionTitle);
MenuLabelContent boardOptionsMenuLabel();

} // namespace pindra
