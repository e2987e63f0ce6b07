#include "ui/DSDropDown.h"

#include "ui/WheelFocus.h"

namespace pindra {

DSDropDown::DSDropDown(const QString& accessibleName, QWidget* parent)
    : QComboBox(parent)
{
    if (!accessibleName.isEmpty())
        setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    takeWheelOnlyWithFocus(*this);
}

} // namespace pindra
