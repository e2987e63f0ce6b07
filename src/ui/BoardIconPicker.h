#pragma once

#include "ui/BoardIconCatalog.h"
#include "ui/DSSelection.h"
#include "ui/DesignTokens.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class QButtonGroup;
#include <QColorDialog>
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace pindra {

// A text the caller owns, read and written through two functions.
struct StringBinding {
    std::function<QString()> get;
    std::function<void(const QString&)> set;

    QString value() const { return get ? get() : QString(); }
    void assign(const QString& text) const
    {
        if (set)
            set(text);
    }
};

// The shared colour chooser behind "Custom color": one dialog for the
// process, reporting each colour picked to the handler of its last opener.
// The handler is held for its owner only: once the owner is gone (or has let
// go), colours picked later reach nobody.
class SystemColorPanel : public QObject {
    Q_OBJECT
public:
    static SystemColorPanel& shared();

    // Replaces the handler, then shows the dialog with `color` (no alpha).
    void open(const QColor& color, QObject* owner, std::function<void(const QColor&)> onChange);
    // Drops the handler when `owner` holds it.
    void release(const QObject* owner);
    // Hands a picked colour to the handler, while its owner lives.
    void changed(const QColor& color);

    QColorDialog* dialog() const { return m_dialog; }
    bool hasHandler() const { return m_onChange && m_owner; }

private:
    SystemColorPanel() = default;

    QPointer<QColorDialog> m_dialog;
    QPointer<QObject> m_owner;
    std::function<void(const QColor&)> m_onChange;
};

// A round colour button of the picker's colour row: one swatch, or the
// custom colour button (a colour wheel with the board's colour as a dot).
class ColorSwatchButton : public QAbstractButton {
    Q_OBJECT
public:
    // `hex` empty: the custom colour button.
    explicit ColorSwatchButton(const QString& hex, QWidget* parent = nullptr);

    QString hex() const { return m_hex; }
    bool isCustom() const { return m_hex.isEmpty(); }
    void setState(bool selected, const QColor& boardColor);
    bool isSelectedSwatch() const { return m_selected; }

    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    QString m_hex;
    bool m_selected = false;
    QColor m_boardColor;
};

// The cells of the icon list, drawn in one widget so that the emoji
// catalogue costs no widget per entry.
class IconGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCell = 34;
    static constexpr int kSpacing = 6;
    static constexpr int kPadding = 1;

    explicit IconGrid(QWidget* parent = nullptr);

    void setItems(const QStringList& items, BoardIconKind kind, const QString& selected, const QColor& boardColor);
    const QStringList& items() const { return m_items; }
    QString selectedItem() const { return m_selected; }
    // Picks the item of a cell, as a click on it does.
    void pick(int index);
    // The cell the keyboard is on: arrows move it, Return and Space pick
    // it; the selected item's (else the first) until the keys move it.
    int currentIndex() const;
    int columns() const;
    QRect cellRect(int index) const;
    int indexAt(const QPoint& pos) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void picked(const QString& item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    int columnsFor(int width) const;
    void moveCurrent(int index);

    QStringList m_items;
    BoardIconKind m_kind = BoardIconKind::symbols;
    QString m_selected;
    QColor m_boardColor;
    int m_current = -1;
    // The ring shows for focus from the keyboard, not after a click.
    bool m_ring = false;
};

// The inline editor of a board's icon and colour. Every pick writes straight
// into the caller's bindings; nothing else is ever written.
class BoardIconPicker : public QWidget {
    Q_OBJECT
public:
    BoardIconPicker(StringBinding icon, StringBinding colorHex, QWidget* parent = nullptr);
    ~BoardIconPicker() override;

    BoardIconKind kind() const { return m_kind; }
    void setKind(BoardIconKind kind);
    QString search() const;
    void setSearch(const QString& text);
    // Reads the bindings again (after the caller changed them).
    void refresh();

    // The board colour the picker draws with.
    QColor boardColor() const;
    // The list shown, after the search.
    QStringList shownItems() const;

    const QList<ColorSwatchButton*>& colorButtons() const { return m_colorButtons; }
    QLineEdit* searchField() const { return m_searchField; }
    // "Symbols | Emoji".
    DSSegmented* kindPicker() const { return m_kindPicker; }
    IconGrid* grid() const { return m_grid; }
    QLabel* noMatchLabel() const { return m_noMatch; }
    bool showsNoMatch() const;

private:
    void openCustomColor();
    void pickIcon(const QString& item);

    StringBinding m_icon;
    StringBinding m_colorHex;
    BoardIconKind m_kind;
    QList<ColorSwatchButton*> m_colorButtons;
    DSSegmented* m_kindPicker;
    QLineEdit* m_searchField;
    QStackedWidget* m_iconArea;
    QScrollArea* m_scroll;
    IconGrid* m_grid;
    QLabel* m_noMatch;
};

} // namespace pindra
