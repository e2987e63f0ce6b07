#pragma once

#include "ui/DesignTokens.h"

#include <QAbstractButton>
#include <QCheckBox>
#include "ui/DSDropDown.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace pindra {

class BoardIconTile;
class DSCheckbox;
class DSText;
class Transition;

// The controls of the board editor sheet, drawn in the design system's
// colours for the appearance they sit in.

// A section title: 13 points semibold in the secondary label colour.
DSText* boardEditorSectionTitle(const QString& text);

// A continuous rounded rectangle in the subtle fill around a column.
class RoundedCard : public QWidget {
    Q_OBJECT
public:
    RoundedCard(int padding, int spacing, qreal radius = 10, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
    qreal m_radius;
};

// A text field: the design system's rounded field, or borderless for the
// sheet's header. Its colours follow the appearance.
class InputField : public QLineEdit {
    Q_OBJECT
public:
    enum class Chrome { bordered, borderless };
    InputField(Chrome chrome, const QFont& font, const Color& textColor, QWidget* parent = nullptr);
    // Writes the text only when it differs, so typing keeps its cursor.
    void showText(const QString& text);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors();

    Chrome m_chrome;
    Color m_textColor;
    bool m_applying = false;
};

// A pop-up picker: the chosen title and a chevron on a rounded bezel. The
// items carry the value text they stand for as their data.
class PopupPicker : public DSDropDown {
    Q_OBJECT
public:
    explicit PopupPicker(const QString& accessibleName, QWidget* parent = nullptr);
    // Replaces the items when they changed; selects the one carrying
    // `value`, or none.
    // A separator goes before the item at `separatorBefore`.
    void showChoices(const QList<std::pair<QString, QVariant>>& choices, const QVariant& value,
                     int separatorBefore = -1);

private:
    QList<std::pair<QString, QVariant>> m_choices;
};

// The rule row's field menu button: the field's symbol and label, then a
// chevron; its menu is set by the caller.
class MenuButton : public QPushButton {
    Q_OBJECT
public:
    explicit MenuButton(QWidget* parent = nullptr);
    void showField(const QString& symbol, const QString& label);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
};

// A check box with a title and an optional hint under it; the whole row
// toggles it.
class CheckRow : public QCheckBox {
    Q_OBJECT
public:
    CheckRow(const QString& title, const QString& hint = {}, QWidget* parent = nullptr);
    void setHint(const QString& hint);
    QString hint() const { return m_hint; }
    void showChecked(bool checked);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    DSCheckbox* m_box;
    QString m_hint;
};

// A plain symbol button, such as a rule's remove button.
class RuleSymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    RuleSymbolButton(const QString& symbol, qreal pointSize, const Color& tint, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    qreal m_pointSize;
    Color m_tint;
    bool m_hovering = false;
};

// The board's tile in the header, as a button.
class BoardTileButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit BoardTileButton(qreal side, QWidget* parent = nullptr);
    void showBoard(const QString& icon, const QString& colorHex);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BoardIconTile* m_tile;
    qreal m_side;
};

// "Icon & Color" with "Change" or "Done" and a chevron that turns.
class DisclosureRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit DisclosureRow(const QString& title, QWidget* parent = nullptr);
    // With a timing the chevron turns in it; otherwise at once.
    void setOpen(bool open, const std::optional<Animation>& timing = {});
    bool isOpen() const { return m_open; }
    // The timing of the chevron's turn while it runs.
    std::optional<Animation> runningAnimation() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_open = false;
    Transition* m_turn;
    Animation m_timing;
};

// One of the two cards of "How clips get here".
class KindCard : public QAbstractButton {
    Q_OBJECT
public:
    KindCard(const QString& symbol, const QString& title, const QString& detail, QWidget* parent = nullptr);
    // With a timing the card's colours move to the new state in it.
    void setSelected(bool selected, const std::optional<Animation>& timing = {});
    bool isSelected() const { return isChecked(); }
    // The timing of the change of colours while it runs.
    std::optional<Animation> runningAnimation() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    QRectF detailRect(int width) const;
    // How selected the card looks now, from 0 to 1.
    qreal selectedness() const;

    QString m_symbol;
    QString m_detail;
    Transition* m_selection;
    Animation m_timing;
};

// A template's card: its tile, name and one-line summary.
class TemplateCard : public QAbstractButton {
    Q_OBJECT
public:
    TemplateCard(const QString& icon, const QString& colorHex, const QString& name, const QString& summary,
                 QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BoardIconTile* m_tile;
    QString m_summary;
};

} // namespace pindra
