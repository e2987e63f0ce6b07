#pragma once

#include <QComboBox>

namespace pindra {

// The design system's drop-down: every pop-up picker of the pages and sheets
// is one, drawn as a rounded bezel with the chosen title and a chevron in
// both themes. A closed drop-down changes only through a choice in its open
// menu: the wheel passes on to the page, and the keys that would step the
// choice open the menu instead, focused or not.
class DSDropDown : public QComboBox {
    Q_OBJECT
public:
    explicit DSDropDown(const QString& accessibleName = {}, QWidget* parent = nullptr);

    // The widest item's title, its padding and the chevron.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Gives the pop-up list the box's font, then opens it.
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The pop-up list's frame, once the combo box has made it.
    QWidget* popupFrame() const;
};

} // namespace pindra
