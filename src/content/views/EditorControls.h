#pragma once

#include "ui/DesignTokens.h"

#include "ui/DSDropDown.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace pindra {

class DSText;

// The controls of the clip editors, drawn in the design system's colours
// for the appearance they sit in.

// A borderless one-line field whose text and placeholder follow the
// appearance; meant to sit in a TextFieldChrome.
class PlainLineEdit : public QLineEdit {
    Q_OBJECT
public:
    PlainLineEdit(const QFont& font, const QString& placeholder, QWidget* parent = nullptr);
    // Writes the text only when it differs, so typing keeps its cursor.
    void showText(const QString& text);

protected:
    bool event(QEvent* event) override;

private:
    void applyColors();
    bool m_applying = false;
};

// A borderless multi-line plain-text editor: no rich text, and no typing
// substitutions of any kind (quotes, dashes and words stay as typed).
class PlainTextEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    PlainTextEditor(bool monospaced, QWidget* parent = nullptr);
    // Replaces the text only when it differs, so the cursor and the typing
    // undo history survive ordinary typing.
    void showText(const QString& text);

Q_SIGNALS:
    // Ctrl+Enter: the editor's own Return breaks the line.
    void submitRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyColors();
    bool m_applying = false;
};

// A pop-up menu: the chosen title and a chevron on a rounded bezel. Items
// carry their value as data.
class EditorMenuPicker : public DSDropDown {
    Q_OBJECT
public:
    EditorMenuPicker(const QString& accessibleName, int width, QWidget* parent = nullptr);
    // Replaces the items when they changed and selects the one carrying `value`.
    void showChoices(const QList<std::pair<QString, QVariant>>& choices, const QVariant& value);

private:
    QList<std::pair<QString, QVariant>> m_choices;
};

// The small indeterminate progress indicator: eight spokes fading around,
// on a circle of thin material when padded.
class ProgressSpokes : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpokes(int side = 16, QWidget* parent = nullptr, int padding = 0);
    QSize sizeHint() const override { return {m_side + 2 * m_padding, m_side + 2 * m_padding}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_side;
    int m_padding;
    int m_timer = 0;
    int m_step = 0;
};

// A 1-point line in the hairline colour across the full width.
class EditorHairline : public QWidget {
public:
    explicit EditorHairline(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The surface of the editors' sheets and cards: white, or the darkest
// surface grey in the dark appearance.
Color editorSurface();

// Escape runs `cancel`; Return, Enter and their Ctrl forms run `save`,
// while the focus is inside `sheet` (a text editor keeps its own Return).
void addSheetKeys(QWidget* sheet, std::function<void()> cancel, std::function<void()> save);

// Appends "Cancel" (secondary) and the primary `saveTitle` button to `row`,
// wired to `cancel` and `save`; returns both, Cancel first.
std::pair<class DSButton*, class DSButton*> addCancelAndSave(QHBoxLayout* row, QWidget* parent,
                                                             const QString& saveTitle, std::function<void()> cancel,
                                                             std::function<void()> save);

// Shows `text` in a label and gives it to screen readers too.
void setLabelText(DSText* label, const QString& text);

// Draws `widget` faded while it is disabled (for styles that have no
// disabled look of their own).
void dimWhenDisabled(QWidget* widget);

// "#RRGGBB" of a colour as a style sheet writes it.
QString styleColor(const QColor& color);

} // namespace pindra
