#pragma once

#include <QComboBox>

namespace pindra {

// The design system's drop-down: every pop-up picker of the pages and sheets
// is one. It takes the wheel only while it has the keyboard focus.
class DSDropDown : public QComboBox {
    Q_OBJECT
public:
    explicit DSDropDown(const QString& accessibleName = {}, QWidget* parent = nullptr);
};

} // namespace pindra
