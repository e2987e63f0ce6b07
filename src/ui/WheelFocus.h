#pragma once

class QWidget;

namespace pindra {

// Spin boxes and sliders take the mouse wheel only while they
// have the keyboard focus. Without it the wheel passes on to the page around
// them, which scrolls, so a pointer merely crossing a control while the page
// scrolls never changes a value. Focus then comes from a click or Tab, never
// from the wheel itself.
void takeWheelOnlyWithFocus(QWidget& control);

} // namespace pindra
