#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QLineEdit;

namespace pindra {

class PasteShelfModel;
class ShelfPillButton;

// One colour of the New Pinboard dialog, ringed while it is the chosen one.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ColorSwatch(const QString& hex, QWidget* parent = nullptr);

    QString hex() const { return m_hex; }
    void setRinged(bool ringed);
    bool isRinged() const { return m_ringed; }
    QColor color() const;

    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_hex;
    bool m_ringed = false;
};

// The small card inside the shelf that creates a manual board: a name, one
// of seven colours, "Cancel" and "Create". It shows the shelf's dialog
// fields and writes every change back to them.
class NewPinboardDialog : public QWidget {
    Q_OBJECT
public:
    explicit NewPinboardDialog(PasteShelfModel& model, QWidget* parent = nullptr);

    // Shows the shelf's fields again.
    void refresh();

    QLineEdit* nameField() const { return m_name; }
    const QList<ColorSwatch*>& swatches() const { return m_swatches; }
    ShelfPillButton* cancelButton() const { return m_cancel; }
    ShelfPillButton* createButton() const { return m_create; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyFieldColors();

    PasteShelfModel& m_model;
    QLineEdit* m_name;
    QList<ColorSwatch*> m_swatches;
    ShelfPillButton* m_cancel;
    ShelfPillButton* m_create;
};

} // namespace pindra
